/*
 * Renders strings to single-channel coverage textures and keeps them by text, size, wrap width and
 * alignment. Get() answers from m_entries or has Layout() split the text into lines and
 * single-font runs, then draws those runs into one bitmap and uploads it. Fonts are opened on
 * demand per role and pixel size and shared by measuring and drawing, so Prepare() sets their
 * state before each use. EndFrame() advances the frame count that entries age by, and drops those
 * long unused. Textures are made and deleted here, so the GL context must be current.
 */
#include "platform/sdl/TextCache.h"

#include <SDL_ttf.h>
#include <fribidi.h>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "platform/Log.h"

namespace {
// Steers which font is tried first, where CJK lines may break and which script the shaper is told.
enum class Script { Neutral, Latin, Cyrillic, Greek, Cjk, Arabic };

// Tests block ranges, not exact letter properties. Fullwidth forms and the ideographic space count
// as CJK, as does everything from 0x20000 up.
Script ScriptOf(char32_t c) {
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return Script::Arabic;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x9FFF) ||
        (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000)
        return Script::Cjk;
    if (c >= 0x0400 && c <= 0x052F) return Script::Cyrillic;
    if (c >= 0x0370 && c <= 0x03FF) return Script::Greek;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c <= 0x024F)) return Script::Latin;
    return Script::Neutral;  // spaces, digits, punctuation: they follow their neighbours
}

bool IsSpace(char32_t c) { return c == ' ' || c == 0x3000 || c == 0x00A0 || c == '\t'; }

// CJK text breaks between any two characters, but not before closing marks.
bool NoBreakBefore(char32_t c) {
    static const std::u32string marks =
        U"。，、．！？：；）」』】〉》〕ー・々ぁぃぅぇぉっゃゅょァィゥェォッャュョ%％!?,.:;)";
    return marks.find(c) != std::u32string::npos;
}

// A line may end after position i (before i + 1).
bool BreakAfter(const std::u32string& s, std::size_t i) {
    // Order matters: a gap breaks only after its last space, so "a  b" may break after the second
    // space but not the first. The closing mark test then overrides the CJK rule: in "日本。" a line
    // may end after 日, but not between 本 and 。.
    if (i + 1 >= s.size()) return true;
    if (IsSpace(s[i]) && !IsSpace(s[i + 1])) return true;
    if (NoBreakBefore(s[i + 1]) || IsSpace(s[i + 1])) return false;
    return ScriptOf(s[i]) == Script::Cjk || ScriptOf(s[i + 1]) == Script::Cjk;
}

// utf32to8 throws on an invalid code point. Callers pass pieces of text that Layout() has already
// cleaned.
std::string ToUtf8(const std::u32string& s) {
    std::string out;
    utf8::utf32to8(s.begin(), s.end(), std::back_inserter(out));
    return out;
}

// Returns the four-letter tag the shaper expects. One font serves Latin, Cyrillic and Greek, so
// there the first Cyrillic or Greek letter decides for the whole run: "5 Ж" gives "Cyrl", and a
// run with neither gives "Latn".
const char* ScriptTag(int role, const std::string& utf8) {
    if (role == TextCache::kArabic) return "Arab";
    if (role == TextCache::kCjk) return "Hani";
    std::u32string s;
    utf8::utf8to32(utf8.begin(), utf8.end(), std::back_inserter(s));
    for (char32_t c : s) {
        if (ScriptOf(c) == Script::Cyrillic) return "Cyrl";
        if (ScriptOf(c) == Script::Greek) return "Grek";
    }
    return "Latn";
}
}  // namespace

// Indexed by font role, so the rows must stay in the order of the role constants.
const std::array<TextCache::FontFiles, TextCache::kRoleCount>& TextCache::Fonts() {
    static const std::array<FontFiles, kRoleCount> fonts{{
        {"Latin, Greek and Cyrillic",
         "fonts-dejavu-core",
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}},
        {"Chinese, Japanese and Korean", "fonts-wqy-microhei", {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}},
        {"Arabic", "fonts-kacst-one", {"/usr/share/fonts/truetype/kacst-one/KacstOne.ttf"}},
    }};
    return fonts;
}

TextCache::TextCache() {
    m_ttfInit = TTF_Init() == 0;
    if (!m_ttfInit) {
        Log::Error(std::string("text: the font library could not start (") + TTF_GetError() +
                   "); labels are not drawn");
        // Keeps Font() from reporting the missing Latin font as a second error for the same cause.
        m_reported = true;
        return;
    }
    std::error_code ec;
    for (int role = 0; role < kRoleCount; ++role) {
        for (const char* f : Fonts()[role].files)
            if (std::filesystem::is_regular_file(f, ec)) {
                // The first file that exists wins, so the list is in order of preference.
                m_fontFile[role] = f;
                break;
            }
        // A missing Latin font is left for Font() to report, as an error, because without it Get()
        // draws no text at all.
        if (m_fontFile[role].empty() && role != kLatin)
            Log::Warning(std::string("text: no font for ") + Fonts()[role].what + " letters (install " +
                         Fonts()[role].package + ": " + Fonts()[role].files[0] + "); they are drawn as boxes");
    }
}

TextCache::~TextCache() {
    // Entries that rendered to nothing hold texture 0, which glDeleteTextures ignores. Fonts must
    // be closed before TTF_Quit.
    for (auto& [k, e] : m_entries) glDeleteTextures(1, &e.tex.texture);
    for (auto& [s, f] : m_fonts)
        if (f) TTF_CloseFont(f);
    if (m_ttfInit) TTF_Quit();
}

// Returns null when the role has no usable font at this size. The null is stored too, so a file
// that fails to open is not tried again at that size.
TTF_Font* TextCache::Font(int role, int pixelSize) {
    auto it = m_fonts.find({role, pixelSize});
    if (it != m_fonts.end()) return it->second;
    TTF_Font* f = nullptr;
    const std::string& file = m_fontFile[role];
    if (m_ttfInit && !file.empty()) f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f && role == kLatin && !m_reported) {
        m_reported = true;
        Log::Error(file.empty()
                       ? std::string("text: no font found (install fonts-dejavu-core: ") + Fonts()[kLatin].files[0] +
                             "); labels are not drawn"
                       : "text: the font " + file + " cannot be opened (" + TTF_GetError() + "); labels are not drawn");
    }
    m_fonts[{role, pixelSize}] = f;
    return f;
}

// `previous` is the role chosen for the character before, or -1 at the start of a paragraph. For a
// digit after Arabic letters that is kArabic, and the digit stays there if that font has the
// glyph; otherwise the roles are tried in the order set by the character's script.
int TextCache::FontFor(char32_t c, int previous, int pixelSize) {
    auto has = [&](int role) {
        TTF_Font* f = Font(role, pixelSize);
        return f && TTF_GlyphIsProvided32(f, c);
    };
    Script script = ScriptOf(c);
    // A neutral character stays in its neighbour's run, so a word gap or a
    // digit does not split the shaping of an Arabic phrase.
    if (script == Script::Neutral && previous >= 0 && has(previous)) return previous;
    int order[kRoleCount] = {kLatin, kCjk, kArabic};
    if (script == Script::Cjk) std::swap(order[0], order[1]);
    if (script == Script::Arabic) order[0] = kArabic, order[1] = kLatin, order[2] = kCjk;
    for (int role : order)
        if (has(role)) return role;
    return previous >= 0 ? previous : kLatin;  // nothing has it: the box of the nearest font
}

// Direction and script are state of the shared font and outlast the call. Skipping this would
// shape a run with the settings of whichever run used the font last.
void TextCache::Prepare(TTF_Font* font, const Run& run) {
    TTF_SetFontDirection(font, run.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, ScriptTag(run.font, run.utf8));
}

// Goes through Prepare() just as drawing does, so shaped widths agree with what is rendered. A
// missing font, an empty run or an SDL_ttf failure counts as width 0.
int TextCache::Measure(const Run& run, int pixelSize) {
    TTF_Font* font = Font(run.font, pixelSize);
    if (!font || run.utf8.empty()) return 0;
    Prepare(font, run);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, run.utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Works one paragraph at a time: a font for each character, line ranges by wrapping, then for each
// line the bidi levels, the runs and their left-to-right placing. Wrapping has to come before
// reordering, since the visual order depends on where a line ends.
std::vector<TextCache::Line> TextCache::Layout(const std::string& text, int pixelSize, int wrapWidth) {
    std::u32string all;
    {
        std::string valid;
        // utf8to32 throws on malformed input, so bad sequences are replaced first.
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
        utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(all));
    }
    std::vector<Line> lines;
    std::size_t start = 0;
    // The <= lets a final newline produce its empty line: "a\n" gives two lines, and empty text
    // gives one.
    while (start <= all.size()) {
        std::size_t end = all.find(U'\n', start);
        if (end == std::u32string::npos) end = all.size();
        std::u32string para = all.substr(start, end - start);
        start = end + 1;

        std::vector<int> fonts(para.size());
        int prev = -1;
        for (std::size_t i = 0; i < para.size(); ++i) prev = fonts[i] = FontFor(para[i], prev, pixelSize);

        // Logical runs of one font, for measuring pieces.
        auto width = [&](std::size_t from, std::size_t to) {
            // Bidi levels are not known until the lines are, so direction is taken from the font
            // here. The final widths are measured again per run.
            int w = 0;
            for (std::size_t i = from; i < to;) {
                std::size_t j = i;
                while (j < to && fonts[j] == fonts[i]) ++j;
                Run r{ToUtf8(para.substr(i, j - i)), fonts[i], fonts[i] == kArabic};
                w += Measure(r, pixelSize);
                i = j;
            }
            return w;
        };

        // Greedy wrapping over break opportunities; trailing spaces do not count.
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        if (wrapWidth <= 0 || para.empty()) {
            ranges.emplace_back(0, para.size());
        } else {
            // A piece is the text between two break points. With a wrap width of 100 and three
            // pieces 40 wide, each followed by a space of 5, the line grows to 45 and then 90; 90
            // + 40 is over 100, so the third piece starts a new line.
            std::size_t lineStart = 0, pieceStart = 0;
            int lineWidth = 0;
            for (std::size_t i = 0; i < para.size(); ++i) {
                if (!BreakAfter(para, i)) continue;
                std::size_t pieceEnd = i + 1, visibleEnd = pieceEnd;
                while (visibleEnd > pieceStart && IsSpace(para[visibleEnd - 1])) --visibleEnd;
                int visible = width(pieceStart, visibleEnd);
                // The lineWidth > 0 test keeps a piece wider than the limit from leaving an empty
                // line before it; such a piece gets a line to itself and sticks out.
                if (lineWidth > 0 && lineWidth + visible > wrapWidth) {
                    ranges.emplace_back(lineStart, pieceStart);
                    lineStart = pieceStart;
                    lineWidth = 0;
                }
                // The spaces were left out of the fit test, but they count once something follows
                // them.
                lineWidth += visible + width(visibleEnd, pieceEnd);
                pieceStart = pieceEnd;
            }
            ranges.emplace_back(lineStart, para.size());
        }

        // Spaces at the end of each line are cut, so they do not shift right-aligned or centred
        // text. A line left empty is still added and keeps its height.
        for (auto [from, to] : ranges) {
            while (to > from && IsSpace(para[to - 1])) --to;
            Line line;
            const std::size_t n = to - from;
            if (n > 0) {
                std::vector<FriBidiChar> chars(para.begin() + from, para.begin() + to);
                std::vector<FriBidiCharType> types(n);
                std::vector<FriBidiBracketType> brackets(n);
                std::vector<FriBidiLevel> levels(n);
                // Each line takes the direction of its first letter, so a sign
                // alone ("<" on a button) is not mirrored and "0 ms" reads
                // as written; lines with no letter read left to right.
                FriBidiParType base = FRIBIDI_PAR_ON;
                // The three fribidi calls build on each other: bracket types need the character
                // types, and the levels need both.
                fribidi_get_bidi_types(chars.data(), static_cast<FriBidiStrIndex>(n), types.data());
                fribidi_get_bracket_types(chars.data(), static_cast<FriBidiStrIndex>(n), types.data(), brackets.data());
                // A return of 0 means failure; every level then becomes 0 and the line reads left
                // to right.
                if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), static_cast<FriBidiStrIndex>(n),
                                                         &base, levels.data()))
                    std::fill(levels.begin(), levels.end(), 0);
                // Runs of one font and one level, in logical order.
                std::vector<std::pair<Run, int>> runs;
                for (std::size_t i = 0; i < n;) {
                    std::size_t j = i;
                    while (j < n && fonts[from + j] == fonts[from + i] && levels[j] == levels[i]) ++j;
                    // An odd level means right to left. The text stays in logical order, and the
                    // shaper gets the direction through Prepare().
                    Run r{ToUtf8(para.substr(from + i, j - i)), fonts[from + i], (levels[i] & 1) != 0};
                    runs.emplace_back(std::move(r), levels[i]);
                    i = j;
                }
                // Visual order: from the highest level down to the lowest odd
                // one, reverse every stretch of runs at that level or above.
                int highest = 0, lowestOdd = 255;
                for (auto& [r, level] : runs) {
                    highest = std::max(highest, level);
                    if (level & 1) lowestOdd = std::min(lowestOdd, level);
                }
                // With runs A B C D at levels 0 1 2 1, level 2 reverses C alone and level 1
                // reverses B C D, giving A D C B. Without an odd level, lowestOdd stays 255 and
                // nothing is moved.
                for (int level = highest; level >= lowestOdd && level > 0; --level)
                    for (std::size_t i = 0; i < runs.size();) {
                        if (runs[i].second < level) {
                            ++i;
                            continue;
                        }
                        std::size_t j = i;
                        while (j < runs.size() && runs[j].second >= level) ++j;
                        std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                                     runs.begin() + static_cast<std::ptrdiff_t>(j));
                        i = j;
                    }
                for (auto& [r, level] : runs) {
                    // Positions are summed after reordering, so x is the distance from the line's
                    // left edge on screen.
                    r.x = line.width;
                    r.width = Measure(r, pixelSize);
                    line.width += r.width;
                    line.runs.push_back(std::move(r));
                }
            }
            lines.push_back(std::move(line));
        }
        if (end == all.size()) break;
    }
    return lines;
}

// Returns null for empty text, text that renders to nothing, or no Latin font. The pointer leads
// into the cache entry, so it is good only until that entry is evicted by a later Get() or by
// EndFrame().
const TextTexture* TextCache::Get(const std::string& text, int pixelSize, int wrapWidth, TextAnchor alignment) {
    if (text.empty()) return nullptr;
    // Both values are limited before the key is built, so sizes 2 and 4 share an entry, as do all
    // negative wrap widths with 0.
    pixelSize = std::clamp(pixelSize, 4, 512);
    wrapWidth = std::max(wrapWidth, 0);
    Key key{text, pixelSize, wrapWidth, static_cast<int>(alignment)};
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        it->second.lastUsed = m_frame;
        return it->second.tex.texture ? &it->second.tex : nullptr;
    }
    Entry e;
    e.lastUsed = m_frame;
    if (TTF_Font* latin = Font(kLatin, pixelSize)) {
        std::vector<Line> lines = Layout(text, pixelSize, wrapWidth);
        // Each line as tall as its tallest font, runs on one baseline.
        struct Metrics {
            int ascent, height;
        };
        std::vector<Metrics> metrics;
        int width = 0, height = 0;
        for (const Line& line : lines) {
            // The Latin font sets the least height, so empty lines have one too. SDL_ttf gives the
            // descent as a negative number. With Latin at 15 and -4 and CJK at 17 and -3, the line
            // gets ascent 17 and height 21, and Latin runs start 2 pixels lower to share the
            // baseline.
            int ascent = TTF_FontAscent(latin), descent = -TTF_FontDescent(latin);
            for (const Run& r : line.runs)
                if (TTF_Font* f = Font(r.font, pixelSize)) {
                    ascent = std::max(ascent, TTF_FontAscent(f));
                    descent = std::max(descent, -TTF_FontDescent(f));
                }
            metrics.push_back({ascent, ascent + descent});
            width = std::max(width, line.width);
            height += ascent + descent;
        }
        std::vector<unsigned char> alpha(static_cast<std::size_t>(width) * height, 0);
        bool drawn = false;
        int top = 0;
        SDL_Color white{255, 255, 255, 255};
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            // In a block 200 wide, a line of 150 starts at 0 for Left, at 50 for Right and at 25
            // for any other anchor.
            int offset = alignment == TextAnchor::Left    ? 0
                         : alignment == TextAnchor::Right ? width - line.width
                                                          : (width - line.width) / 2;
            for (const Run& r : line.runs) {
                TTF_Font* f = Font(r.font, pixelSize);
                if (!f) continue;
                Prepare(f, r);
                SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.utf8.c_str(), white);
                if (!s) continue;
                // On a little-endian machine this format lies in memory as R, G, B, A, so byte 3
                // of a pixel is its alpha. Rows are stepped by pitch, which may be more than 4
                // bytes times the width.
                SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
                SDL_FreeSurface(s);
                if (!rgba) continue;
                int y0 = top + metrics[li].ascent - TTF_FontAscent(f), x0 = offset + r.x;
                SDL_LockSurface(rgba);
                for (int y = 0; y < rgba->h; ++y) {
                    int ty = y0 + y;
                    // Glyphs can reach past the measured box; pixels outside it are dropped, here
                    // and for columns below.
                    if (ty < 0 || ty >= height) continue;
                    auto* row =
                        static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
                    for (int x = 0; x < rgba->w; ++x) {
                        int tx = x0 + x;
                        if (tx < 0 || tx >= width) continue;
                        unsigned char& a = alpha[static_cast<std::size_t>(ty) * width + tx];
                        // The larger value wins, so the transparent edge of one run does not wipe
                        // out a neighbour it overlaps.
                        a = std::max(a, row[x * 4 + 3]);
                        drawn = true;
                    }
                }
                SDL_UnlockSurface(rgba);
                SDL_FreeSurface(rgba);
            }
            top += metrics[li].height;
        }
        // Text that renders to nothing (only spaces) is remembered as such.
        if (drawn && width > 0 && height > 0) {
            glGenTextures(1, &e.tex.texture);
            glBindTexture(GL_TEXTURE_2D, e.tex.texture);
            // Rows of one byte per pixel are packed tightly. With the default alignment of 4, a 13
            // pixel wide row would be read as 16 bytes and the image would slant.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            e.tex.width = width;
            e.tex.height = height;
        }
    }
    // Makes room before inserting, so the map does not grow beyond kMaxEntries. Blank results take
    // up places as well.
    if (m_entries.size() >= kMaxEntries) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](auto& a, auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        glDeleteTextures(1, &oldest->second.tex.texture);
        m_entries.erase(oldest);
    }
    // The result must point at the map's copy, not at the local `e`. Copying an entry copies only
    // the texture's name, and ownership rests with the map.
    auto& slot = m_entries[key] = e;
    return slot.tex.texture ? &slot.tex : nullptr;
}

// Call once per frame. The age is checked before the count goes up, so an entry last used in frame
// 10 is dropped at the end of frame 10 + kKeepFrames.
void TextCache::EndFrame() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (m_frame - it->second.lastUsed >= kKeepFrames) {
            glDeleteTextures(1, &it->second.tex.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    ++m_frame;
}
