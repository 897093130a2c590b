/*
 * Loads a replay from JSON, checks it, saves it, and turns its presses into input events. Load
 * reads the file and hands the text to Parse, which stops at the first fault with a message naming
 * the file and the place in it. Parse also sorts the presses and moves frames recorded at another
 * rate onto 1/60 s steps. Events relies on that: it treats frame numbers as steps and does not
 * look at dt.
 */
#include "platform/Replay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/StepClock.h"
#include "platform/WholeFile.h"

using nlohmann::json;

namespace {
// "/" and the key with "~" and "/" escaped: a pointer to that key.
std::string PointerStep(const std::string& key) { return (json::json_pointer() / key).to_string(); }

// A frame of `dt` seconds to the step of 1/60 s it starts in.
long long ToStep(long long frame, double dt) {
    // Frames count from 1, so frame n starts at (n - 1) * dt. At dt = 1/30, frame 3 starts at 2/30
    // s, four whole steps in, which gives step 5. The 1e-6 keeps a quotient such as 3.9999999 from
    // being floored to 3.
    return static_cast<long long>(std::floor((frame - 1) * dt / StepClock::kStep + 1e-6)) + 1;
}

std::optional<Vec2> ReadPoint(const json& c) {
    if (!c.is_array() || c.size() != 2 || !c[0].is_number() || !c[1].is_number()) return std::nullopt;
    // Checked as doubles: a value beyond float range has no float to become.
    const double x = c[0].get<double>(), y = c[1].get<double>();
    // Written as a negated "within range" so that NaN fails as well.
    if (!(std::fabs(x) <= 1e6) || !(std::fabs(y) <= 1e6)) return std::nullopt;
    return Vec2{static_cast<float>(x), static_cast<float>(y)};
}

// A frame number a run can reach: 1 to Replay::kMaxFrame (0 too with `zero`).
bool FrameNumber(const json& v, bool zero = false) {
    // A number written as 5.0 is a float to the JSON library and is refused, even though its value
    // is whole.
    if (!v.is_number_integer()) return false;
    const long long least = zero ? 0 : 1;
    // Compared as unsigned, since a value above the signed 64-bit range would change if read as
    // long long.
    if (v.is_number_unsigned())
        return v.get<unsigned long long>() >= static_cast<unsigned long long>(least) &&
               v.get<unsigned long long>() <= static_cast<unsigned long long>(Replay::kMaxFrame);
    return v.get<long long>() >= least && v.get<long long>() <= Replay::kMaxFrame;
}
}  // namespace

// On failure the reason is written through error unconditionally, here and in Parse, so it must
// point to a string.
std::optional<Replay> Replay::Load(const std::string& file, std::string* error) {
    std::string text;
    if (auto why = WholeFile::Read(file, text)) {
        *error = file + ": the replay file " + *why;
        return std::nullopt;
    }
    return Parse(text, file, error);
}

std::optional<Replay> Replay::Parse(const std::string& text, const std::string& fileName, std::string* error) {
    // Returns nullopt so that each check can report and leave in one statement.
    auto fail = [&](const std::string& where, const std::string& what) {
        *error = fileName + ": " + where + ": " + what;
        return std::nullopt;
    };
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        // parse_error, and out_of_range for a number too large for a double.
        return fail("/", std::string("not valid JSON: ") + e.what());
    }
    if (!j.is_object()) return fail("/", "a replay is a JSON object");
    Replay r;
    auto frameNumber = [](const json& v) { return FrameNumber(v); };
    // The JSON library keeps object keys sorted, so with several faults the one under the
    // alphabetically first key is reported, whatever the order in the file. Checks that involve
    // more than one key wait until after this loop.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "level") {
            if (!v.is_string() || v.get<std::string>().empty()) return fail("/level", "expected a scene name");
            r.level = v.get<std::string>();
        } else if (k == "scene") {
            if (!v.is_string()) return fail("/scene", "expected a scene name");
            r.scene = v.get<std::string>();
        } else if (k == "endFrame") {
            // Zero is allowed here but not for presses, so a run that ends at frame 0 can hold
            // none.
            if (!FrameNumber(v, true))
                return fail("/endFrame", "expected a frame number from 0 to " + std::to_string(kMaxFrame));
            r.endFrame = v.get<long long>();
        } else if (k == "dt") {
            if (!v.is_number() || !(v.get<double>() > 0) || !std::isfinite(v.get<double>()) || v.get<double>() > 1)
                return fail("/dt", "expected a time step in seconds (0 < dt <= 1)");
            r.dt = v.get<double>();
        } else if (k == "prefs") {
            if (!v.is_object()) return fail("/prefs", "expected an object of preference values");
            for (auto p = v.begin(); p != v.end(); ++p) {
                const json& x = p.value();
                const std::string at = "/prefs/" + p.key();
                // The way a number is written picks the stored type: 3 becomes an int, 3.0 a
                // float. The range is tested before narrowing, so 2147483648 is an error rather
                // than a wrapped value.
                if (x.is_number_integer()) {
                    if (x.is_number_unsigned() ? x.get<unsigned long long>() > INT32_MAX
                                               : (x.get<long long>() < INT32_MIN || x.get<long long>() > INT32_MAX))
                        return fail(at, "out of 32-bit range");
                    r.prefs[p.key()] = static_cast<int>(x.get<long long>());
                } else if (x.is_number_float()) {
                    double d = x.get<double>();
                    // The limit lies just under the largest float, so the cast below stays finite.
                    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) return fail(at, "out of range for a number");
                    r.prefs[p.key()] = static_cast<float>(d);
                } else if (x.is_boolean()) {
                    r.prefs[p.key()] = x.get<bool>();
                } else if (x.is_string()) {
                    r.prefs[p.key()] = x.get<std::string>();
                } else {
                    return fail(at, "expected an integer, a number, true/false or a text");
                }
            }
        } else if (k == "presses") {
            if (!v.is_array()) return fail("/presses", "expected an array of presses");
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string at = "/presses/" + std::to_string(i);
                const json& p = v[i];
                // The frame is read ahead of the other keys because the release check below
                // compares against it.
                if (!p.is_object() || !p.contains("frame") || !frameNumber(p["frame"]))
                    return fail(at, "a press needs a \"frame\" from 1 to " + std::to_string(kMaxFrame));
                ReplayPress press;
                press.frame = p["frame"].get<long long>();
                for (auto f = p.begin(); f != p.end(); ++f) {
                    const std::string& name = f.key();
                    if (name == "frame") continue;
                    if (name == "canvas" || name == "releaseCanvas") {
                        auto point = ReadPoint(f.value());
                        if (!point) return fail(at + "/" + name, "expected [x, y] on the reference canvas");
                        (name == "canvas" ? press.canvas : press.releaseCanvas) = point;
                    } else if (name == "key") {
                        if (!f.value().is_string() || f.value().get<std::string>().empty())
                            return fail(at + "/key", "expected a key name");
                        press.key = f.value().get<std::string>();
                    } else if (name == "release") {
                        // Releasing on the press's own frame is allowed. Valid frames start at 1,
                        // which leaves a release of 0 free to mean that none was given.
                        if (!frameNumber(f.value()) || f.value().get<long long>() < press.frame)
                            return fail(at + "/release", "expected the press's frame or a later one");
                        press.release = f.value().get<long long>();
                    } else {
                        return fail(at + PointerStep(name), "unknown key");
                    }
                }
                // An empty key marks a pointer press, and only those may carry positions.
                if (!press.key.empty() && (press.canvas || press.releaseCanvas))
                    return fail(at, "a key press has no position");
                r.presses.push_back(press);
            }
        } else {
            return fail(PointerStep(k), "unknown key");
        }
    }
    if (!j.contains("endFrame")) return fail("/", "a replay needs an \"endFrame\"");
    // The overlap check and the end frame check both need the presses in frame order. Presses on
    // the same frame keep their order from the file.
    std::stable_sort(r.presses.begin(), r.presses.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    // A pointer (or a key) must be let go before it is pressed again.
    auto overlap = [&](const char* after) -> std::optional<std::string> {
        // The latest press seen for each key; pointer presses all share the empty key, so they are
        // checked against one another. A press at frame 10 with no release ends at 11, so the same
        // key can go down again at 12 at the earliest, not at 11.
        std::map<std::string, const ReplayPress*> last;
        for (const ReplayPress& p : r.presses) {
            const ReplayPress*& before = last[p.key];
            if (before && p.frame <= before->releaseFrame())
                return "presses at frames " + std::to_string(before->frame) + " and " + std::to_string(p.frame) +
                       " overlap" + after + " (" +
                       (before->release ? "the first is released at frame " + std::to_string(before->release)
                                        : std::string("a press is released on the next frame")) +
                       ")";
            before = &p;
        }
        return std::nullopt;
    };
    if (auto why = overlap("")) return fail("/presses", *why);
    if (!r.presses.empty() && r.presses.back().frame > r.endFrame)
        return fail("/presses", "a press comes after the end frame");
    // Conversion never reorders presses, but it can bring them together. At dt = 1/120, presses of
    // one key at frames 1 and 3 pass the first check, then land on steps 1 and 2; the first is
    // released on step 2, so the second check refuses them.
    if (std::fabs(r.dt - StepClock::kStep) > 1e-6) {
        for (ReplayPress& p : r.presses) {
            // Must come before the frame is overwritten, as it still needs the recorded number. A
            // release of 0 stays 0, so such a press lasts one step at the new rate, not one
            // recorded frame.
            if (p.release) p.release = std::max(ToStep(p.release, r.dt), ToStep(p.frame, r.dt));
            p.frame = ToStep(p.frame, r.dt);
        }
        // Unlike a press, the end is a duration and rounds up, so a partly covered step still
        // counts: 100 frames at 1/144 s make 41.67 steps, stored as 42. The 1e-6 stops rounding
        // noise from adding a step.
        r.endFrame = static_cast<long long>(std::ceil(r.endFrame * r.dt / StepClock::kStep - 1e-6));
        r.dt = StepClock::kStep;
        // Presses a step apart at a finer rate can meet once on 1/60 s steps.
        if (auto why = overlap(" on steps of 1/60 s")) return fail("/presses", *why);
    }
    return r;
}

std::string Replay::ToJson() const {
    // One press a line: long runs stay readable and diff well.
    nlohmann::ordered_json head;
    if (!scene.empty()) head["scene"] = scene;
    if (!level.empty()) head["level"] = level;
    // Written even when 0, because Parse refuses a replay without it, while the empty fields
    // around it are left out.
    head["endFrame"] = endFrame;
    head["dt"] = dt;
    if (!prefs.empty()) {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        // Each value is written in its own JSON type, so an int and a float come back from Parse
        // as the types they were.
        for (const auto& [k, v] : prefs) std::visit([&, key = k](const auto& x) { p[key] = x; }, v);
        head["prefs"] = p;
    }
    std::string out = "{\n";
    // Every line can end with a comma because the presses array always follows.
    for (auto it = head.begin(); it != head.end(); ++it)
        out += " " + nlohmann::json(it.key()).dump() + ": " + it.value().dump() + ",\n";
    out += " \"presses\": [";
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const ReplayPress& p = presses[i];
        nlohmann::ordered_json e;
        e["frame"] = p.frame;
        if (!p.key.empty()) e["key"] = p.key;
        if (p.canvas) e["canvas"] = {p.canvas->x, p.canvas->y};
        // Left out when it is the next frame, which is what a missing release means. A release on
        // the press's own frame is written.
        if (p.release && p.release != p.frame + 1) e["release"] = p.release;
        // Left out when it equals the press position, since Events falls back to that.
        if (p.releaseCanvas && (!p.canvas || !(*p.releaseCanvas == *p.canvas)))
            e["releaseCanvas"] = {p.releaseCanvas->x, p.releaseCanvas->y};
        out += (i ? ",\n  " : "\n  ") + e.dump();
    }
    out += presses.empty() ? "]\n}\n" : "\n ]\n}\n";
    return out;
}

bool Replay::Save(const std::string& file, std::string* error) const {
    if (auto why = AtomicFile::Write(file, ToJson())) {
        // Here error may be null when the caller needs only the result.
        if (error) *error = *why;
        return false;
    }
    return true;
}

std::vector<InputEvent> Replay::Events(long long firstStep) const {
    std::vector<InputEvent> out;
    // Makes frame 1 fall on firstStep: with firstStep 100, a press at frame 3 goes down on step
    // 102.
    const long long base = firstStep - 1;
    for (const ReplayPress& p : presses) {
        InputEvent down, up;
        down.step = base + p.frame;
        up.step = base + p.releaseFrame();
        if (!p.key.empty()) {
            down.kind = InputEvent::Kind::KeyDown;
            up.kind = InputEvent::Kind::KeyUp;
            down.key = up.key = p.key;
        } else {
            down.kind = InputEvent::Kind::PointerDown;
            up.kind = InputEvent::Kind::PointerUp;
            down.canvas = p.canvas;
            // Without a release position of its own, the pointer is let go where it was pressed.
            up.canvas = p.releaseCanvas ? p.releaseCanvas : p.canvas;
        }
        // Down goes in before up, so the stable sort keeps that order when a press is released on
        // its own frame.
        out.push_back(std::move(down));
        out.push_back(std::move(up));
    }
    // By step. Presses of one pointer or key never overlap, so within a step
    // the order of the presses holds.
    std::stable_sort(out.begin(), out.end(), [](const InputEvent& a, const InputEvent& b) { return a.step < b.step; });
    return out;
}
