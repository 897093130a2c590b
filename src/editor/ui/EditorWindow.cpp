/*
 * Draws the level editor's panels with ImGui over the game's own window and turns clicks, keys and
 * script lines into LevelEditor commands. RunEditorWindow opens the level, creates the World and
 * the window, queues a script if there is one and enters the run loop. On each frame the play head
 * and queued script lines are handled first, then the panels are drawn and read the mouse. A
 * successful edit ends in Edited(), which raises a version number and builds the World again from
 * the document; the cached component values compare that number to know when to reread. A
 * test-play borrows the same World, so leaving it means building the idle view anew.
 */
#include "editor/ui/EditorWindow.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "editor/LevelEditor.h"
#include "motion/Easing.h"
#include "motion/EasingVector3ByDistanceData.h"
#include "motion/PathToMoveData.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Reflection.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OggVorbis.h"
#include "platform/render/Camera.h"
#include "platform/sdl/SdlRunner.h"
#include "platform/sdl/WindowOverlay.h"
#include "play/GameController.h"

namespace fs = std::filesystem;

namespace {
using PlainJson = nlohmann::json;

// Both tables are indexed by an element's kind, which is also its lane number on the timeline, so
// their order must match each other and the palette's kinds 0 to 3.
const char* kKindNames[] = {"Tile", "Enemy", "Midground", "Trigger"};
const ImU32 kKindColours[] = {IM_COL32(90, 170, 255, 255), IM_COL32(255, 90, 90, 255), IM_COL32(150, 220, 120, 255),
                              IM_COL32(255, 200, 60, 255)};

// Peak level per slice of the clip (Ogg Vorbis or 16-bit PCM WAV).
std::vector<float> Peaks(const std::string& file, double sliceSeconds, double* seconds) {
    // Each failure returns an empty list and leaves *seconds as the caller set it. The timeline
    // takes an empty list to mean that there is no waveform to draw.
    std::vector<float> out;
    std::vector<std::int16_t> pcm;
    int rate = 0, channels = 0;
    if (oggvorbis::Looks(file)) {
        // Decode reports success by returning something empty; anything else is treated as a
        // failure.
        if (!oggvorbis::Decode(file, pcm, rate, channels).empty()) return out;
    } else {
        SDL_AudioSpec format;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV(file.c_str(), &format, &buf, &len)) return out;
        // Samples of another size are not converted: rate and channels stay 0 and the check after
        // this block returns no peaks.
        if (SDL_AUDIO_BITSIZE(format.format) == 16) {
            pcm.resize(len / 2);
            std::memcpy(pcm.data(), buf, pcm.size() * 2);
            rate = format.freq;
            channels = format.channels;
        }
        // The samples have been copied into pcm by now, so SDL's buffer is released whichever
        // sample size was found.
        SDL_FreeWAV(buf);
    }
    if (channels <= 0 || rate <= 0) return out;
    const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
    // Frames per slice: a 0.01 s slice at 48000 Hz is 480 frames. The minimum of 1 keeps the loop
    // below moving forward when a slice would be shorter than one frame.
    const std::size_t per = std::max<std::size_t>(1, static_cast<std::size_t>(sliceSeconds * rate));
    for (std::size_t f = 0; f < frames; f += per) {
        int peak = 0;
        // The samples of one frame lie side by side, one per channel, and the loudest of them
        // counts. The last slice may be shorter than the others, hence the min with the frame
        // count.
        for (std::size_t i = f; i < std::min(frames, f + per); ++i)
            for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(int(pcm[i * channels + c])));
        // Dividing by 32768, the largest magnitude a 16-bit sample can have, gives 0 to 1: a peak
        // of 16384 becomes 0.5. The samples are widened to int first, because the magnitude of
        // -32768 does not fit in 16 bits.
        out.push_back(peak / 32768.0f);
    }
    *seconds = static_cast<double>(frames) / rate;
    return out;
}

// The overlay has two modes, told apart by m_testPlay: editing, where the World is an idle picture
// of the document, and test-play, where the game runs in it and gets the input. It owns neither
// the World nor the LevelEditor, so both must outlive it.
class EditorWindow : public WindowOverlay {
public:
    // RebuildView has to come before LoadWaveform, which looks for the music's AudioSource among
    // the objects just built. The view begins 5 units ahead of the start so that the first
    // elements are not stuck to the edge.
    EditorWindow(World& world, LevelEditor& editor) : m_world(world), m_ed(editor) {
        m_playHead = editor.startZ();
        m_viewFrom = editor.startZ() - 5;
        m_viewLength = 100;
        RebuildView();
        LoadWaveform();
    }

    // WindowOverlay
    bool Open(SDL_Window* window, void* glContext) override {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // the layout is fixed; nothing written beside the level
        ImGui::StyleColorsDark();
        // The second backend is only started when the first succeeded. m_open keeps the joint
        // result, and Draw does nothing while it is false.
        m_open = ImGui_ImplSDL2_InitForOpenGL(window, glContext) && ImGui_ImplOpenGL3_Init("#version 330 core");
        return m_open;
    }

    // Takes things down in the reverse order of Open: the renderer, the SDL backend, then the
    // context both depend on. Clearing m_open makes a second call return at once.
    void Close() override {
        if (!m_open) return;
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        m_open = false;
    }

    bool QuitRequested() const override { return m_quit; }
    std::array<int, 2> ViewCorner() const override { return m_viewCorner; }

    // With unsaved edits the answer is no for now, and m_askQuit makes QuitPopup open its question
    // in the next drawn frame. The popup's buttons then set m_quit themselves, without coming back
    // here.
    bool AllowQuit() override {
        if (!m_ed.dirty()) return true;
        m_askQuit = true;
        return false;
    }

    // ImGui gets each event first, in both modes, so that its picture of mouse and keyboard stays
    // complete. The result tells the caller whether the event is used up: false lets it through to
    // the game or to the window's own keys.
    bool Handle(const SDL_Event& e) override {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_QUIT) {
            // The event counts as handled even when quitting is put off; the decision is read from
            // QuitRequested instead.
            if (AllowQuit()) m_quit = true;
            return true;
        }
        if (m_testPlay) {
            // Escape is the one key the editor keeps for itself here. The editing shortcuts
            // further down are not reached during a test-play, so P or Delete cannot disturb the
            // run.
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
                StopTestPlay();
                return true;
            }
            return false;  // the game plays
        }
        // The window's own keys (fullscreen, screenshot) work in the editor too.
        if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_F11 || e.key.keysym.sym == SDLK_F12)) return false;
        ImGuiIO& io = ImGui::GetIO();
        // While a text field has the keyboard, letters belong to it. Without this test, typing an
        // "r" into a name would also turn the selected element.
        if (e.type == SDL_KEYDOWN && !io.WantCaptureKeyboard) Key(e.key.keysym);
        // Outside a test-play the game takes no input at all.
        return e.type != SDL_WINDOWEVENT;
    }

    void Draw(World&, int, int) override {
        if (!m_open) return;
        if (!m_testPlay) {
            // Listen moves the play head with the music, and FollowPlayHead then carries the
            // camera to it. The other way round, the camera would trail by a frame.
            Listen();
            FollowPlayHead();
        }
        // Script lines run between frames, before any panel is laid out. An edit they make is
        // therefore complete when the panels read the document, and a pointer they move is seen in
        // this same frame. Positions they need come from the layout of the frame before.
        RunQueued();
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // The scripted pointer is written after the SDL backend has had its chance to report the
        // real mouse, and before ImGui::NewFrame, which works out clicks and releases from these
        // values.
        if (m_scriptMouse) {
            ImGuiIO& io = ImGui::GetIO();
            io.MousePos = m_scriptMousePos;
            io.MouseDown[0] = m_scriptMouseDown;
        }
        ImGui::NewFrame();
        Menu();
        // m_testPlay is read again because the menu just drawn may have started a test-play.
        if (!m_testPlay) {
            Palette();
            Inspector();
            Timeline();
            PathHandles3D();
        } else {
            TestPlayBar();
        }
        QuitPopup();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    // Lines of a scripted session. Those before the first "mouse" or "wait"
    // run at once; from there on one line is taken per frame, so that the
    // panels see the pointer move, press and let go as a hand would:
    // "mouse Z LANE [down|up]" puts the pointer over the timeline at z in a
    // lane (0 tile .. 3 trigger, -1 the ruler), "wait N" lets N frames pass.
    void Queue(const std::string& line) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        // As soon as one line is waiting, all later ones wait behind it, even plain commands, so
        // the script keeps its order. "mouse-point" starts the waiting as well.
        if (m_queue.empty() && cmd != "mouse" && cmd != "mouse-point" && cmd != "wait") {
            std::string r = Script(line);
            if (!r.empty()) Log::Info("editor: " + line + " -> " + r);
            return;
        }
        m_queue.push_back(line);
    }

    // A line of a scripted session: the editor's commands, plus the panels'
    // own "select I", "playhead Z", "brush KIND ID", "division N" and
    // "inspect POINTER" (a scene object in the Scene tab).
    std::string Script(const std::string& line) {
        // An empty reply stands for a blank line or a "#" comment, which the callers do not log. A
        // line that is none of the panels' own commands is passed on to LevelEditor::Execute.
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd.empty() || cmd[0] == '#') return "";
        if (cmd == "select") {
            m_selection.clear();
            // The last number becomes the element shown in the inspector: "select 3 5" selects
            // both and leaves m_selected at 5.
            for (int i; in >> i;) {
                m_selected = i;
                m_selection.insert(i);
            }
            return "ok";
        }
        if (cmd == "playhead") {
            in >> m_playHead;
            // Puts the play head 30% into the view: at z 200 with 100 units shown, the view runs
            // from 170 to 270.
            m_viewFrom = m_playHead - m_viewLength * 0.3;
            return "ok";
        }
        if (cmd == "brush") {
            int kind = 0, id = 0;
            in >> kind >> id;
            // m_brush is a place in the palette list, not the brush's id. A pair that is not in
            // the palette leaves the brush as it was.
            for (std::size_t i = 0; i < LevelEditor::Palette().size(); ++i)
                if (LevelEditor::Palette()[i].kind == kind && LevelEditor::Palette()[i].id == id) m_brush = int(i);
            return "ok";
        }
        if (cmd == "division") {
            in >> m_division;
            return "ok";
        }
        if (cmd == "inspect") {
            in >> m_object;
            // Both flags are requests to the next Inspector draw: one brings the Scene tab
            // forward, the other opens the tree nodes above the object.
            m_sceneFront = m_revealObject = true;
            return "ok";
        }
        if (cmd == "listen") {
            // Only the flag is set; Listen starts the music when the next editing frame is drawn.
            m_listening = true;
            return "ok";
        }
        if (cmd == "testplay") {
            StartTestPlay();
            return "ok";
        }
        std::string r = m_ed.Execute(line);
        // The reply is plain text and is not examined, so the view is rebuilt after each such
        // command, also one that failed or only saved. That costs a rebuild but can never leave
        // the view behind the document.
        Edited();
        return r;
    }

private:
    // Plain commands run back to back within one frame. A "mouse", "mouse-point" or "wait" line
    // ends the frame's share, because the panels must be drawn once with the new pointer before
    // the next line can build on it.
    void RunQueued() {
        // The frame that reads "wait 2" stops there, the next two count 2 down to 0, and the line
        // after it runs in the frame that follows them.
        if (m_wait > 0) {
            --m_wait;
            return;
        }
        while (!m_queue.empty()) {
            std::string line = m_queue.front();
            std::istringstream in(line);
            std::string cmd;
            in >> cmd;
            if (cmd == "wait") {
                in >> m_wait;
                m_queue.pop_front();
                return;
            }
            if (cmd == "mouse-point") {
                int i = 0;
                float dx = 0, dy = 0;
                std::string button;
                in >> i >> dx >> dy >> button;
                // The point's place on the screen is noted at its first use, and later offsets are
                // measured from that place although the point itself moves. So "mouse-point 3 0 0
                // down" followed by "mouse-point 3 0 -40 up" drags point 3 up by 40 pixels.
                if (!m_scriptPointAt.count(i)) {
                    // Returning without removing the line keeps it at the front, to be tried again
                    // next frame. The lines behind it wait too.
                    if (i < 0 || i >= int(m_pathHandles.size())) return;  // not drawn yet
                    m_scriptPointAt[i] = m_pathHandles[std::size_t(i)];
                }
                m_scriptMouse = true;
                m_scriptMousePos = {m_scriptPointAt[i].x + dx, m_scriptPointAt[i].y + dy};
                m_scriptMouseDown = button == "down";
                Log::Info("editor: " + line);
                m_queue.pop_front();
                return;
            }
            if (cmd == "mouse") {
                // m_laneWidth stays 0 until Timeline has run once. The line is left in the queue
                // and tried again in the next frame.
                if (m_laneWidth <= 0) return;  // the timeline is not laid out yet
                double z = 0;
                int lane = 0;
                std::string button;
                in >> z >> lane >> button;
                m_scriptMouse = true;
                // Uses the layout remembered from the last drawn timeline. A lane is hit at its
                // middle: lane 2 with lanes of 30 pixels is 75 below m_lanesTop. A negative lane
                // lands 10 pixels above the lanes, in the waveform, where a press moves the play
                // head.
                m_scriptMousePos = {ZToX(z, m_laneLeft, m_laneWidth),
                                    lane < 0 ? m_lanesTop - 10 : m_lanesTop + (lane + 0.5f) * m_laneHeight};
                // Anything but "down", also no word at all, means the button is up. A drag is thus
                // one line with "down", any number of further "down" lines along the way, and a
                // last one without it.
                m_scriptMouseDown = button == "down";
                Log::Info("editor: " + line);
                m_queue.pop_front();
                return;
            }
            std::string r = Script(line);
            if (!r.empty()) Log::Info("editor: " + line + " -> " + r);
            m_queue.pop_front();
        }
    }

    // The view: the level as it stands, idle, the camera at the play head.
    void ClearWorld() {
        // The roots are gathered before the first is destroyed, so that the world's object list is
        // not being walked while it changes.
        std::vector<GameObject*> roots;
        for (GameObject* g : m_world.objects())
            if (!g->parent()) roots.push_back(g);
        for (GameObject* g : roots) m_world.DestroyImmediate(g);
    }

    void RebuildView() {
        ClearWorld();
        // The camera belonged to the world that was just cleared. It is forgotten before the
        // build, so that after a failed build FollowPlayHead and PathHandles3D find null and do
        // nothing, rather than use a destroyed object.
        m_camera = nullptr;
        try {
            // The document goes through text to get from the editor's JSON type to the plain
            // nlohmann::json the scene loader is given.
            SceneFile::BuildScene(m_world, PlainJson::parse(m_ed.document().dump()), m_ed.file(),
                                  m_world.scenes().activeSceneHandle());
        } catch (const std::exception& e) {
            m_status = std::string("the level does not load: ") + e.what();
            return;
        }
        for (Camera* c : m_world.FindObjectsOfType<Camera>(false))
            if (c->isMain) m_camera = &c->gameObject();
        // The camera's own place in the level, kept as the base from which FollowPlayHead works
        // out each position.
        if (m_camera) m_cameraStart = m_camera->position();
    }

    // Space plays the music from the play head, which then runs with it.
    void Listen() {
        // Brings the player in line with m_listening on each editing frame, instead of starting
        // and stopping it where the flag is changed. This also picks the music up again after an
        // edit has replaced the world and its AudioSource with it.
        AudioSource* music = nullptr;
        for (AudioSource* a : m_world.FindObjectsOfType<AudioSource>(false))
            if (!a->clipPath.empty()) music = a;
        if (!music) return;
        if (m_listening && !music->isPlaying()) {
            // A play head before the level's start would give a negative time, so the clip is
            // started at 0 there.
            music->SetTime(std::max(0.0, m_ed.TimeOfZ(m_playHead)));
            music->Play();
        } else if (!m_listening && music->isPlaying()) {
            music->Stop();
        }
        if (m_listening) {
            // From here the music's clock is the master and the play head follows it. Once the
            // head passes 80% of the view, the view jumps so that it stands at 20%: with 100 units
            // shown and the head at 181, a view from 100 moves to 161.
            m_playHead = m_ed.ZOfTime(music->time());
            // Keep the play head in view.
            if (m_playHead > m_viewFrom + m_viewLength * 0.8) m_viewFrom = m_playHead - m_viewLength * 0.2;
            if (m_playHead >= m_ed.endZ()) m_listening = false;
        }
    }

    // Without `add` the selection becomes just `i`, or empty for -1. With `add` the element is
    // toggled, and when it is taken out the lowest remaining index becomes the main one: Select(7,
    // true) on {4, 7, 9} leaves {4, 9} with m_selected at 4.
    void Select(int i, bool add = false) {
        if (!add) m_selection.clear();
        if (i >= 0) {
            if (add && m_selection.count(i)) {
                m_selection.erase(i);
                i = m_selection.empty() ? -1 : *m_selection.begin();
            } else {
                m_selection.insert(i);
            }
        }
        m_selected = i;
    }

    // The position is worked out from m_cameraStart each time and not added to the current one, so
    // nothing builds up over the frames. Only z changes: a play head 40 units past the start puts
    // the camera 40 units further on.
    void FollowPlayHead() {
        if (!m_camera) return;
        Vec3 p = m_cameraStart;
        p.z += static_cast<float>(m_playHead - m_ed.startZ());
        m_camera->SetPosition(p);
    }

    // To be called after each change to the document. The new version number makes Inspected and
    // SceneInspector drop their cached values; without it the panels would go on showing, and
    // writing back, the old ones.
    void Edited() {
        ++m_version;
        RebuildView();
    }

    void StartTestPlay() {
        m_listening = false;
        // LevelEditor::StartTestPlay builds into an empty world, so the idle view is cleared
        // first. If the level does not run, that view has to be built again, as the failure branch
        // does.
        ClearWorld();
        std::string why;
        if (!m_ed.StartTestPlay(m_world, m_playHead, &why)) {
            m_status = "test-play: " + why;
            RebuildView();
            return;
        }
        m_testPlay = true;
        m_status = "test-play from z " + Num(m_playHead) + " (Esc returns)";
    }

    // The play changed only the World, not the document, so a rebuild is enough and the version
    // stays. The status is set before it, so that a load error reported by RebuildView is not
    // written over.
    void StopTestPlay() {
        m_testPlay = false;
        m_status = "back at z " + Num(m_playHead);
        RebuildView();
    }

    static std::string Num(double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", v);
        return b;
    }

    void Save() {
        std::string why;
        m_status = m_ed.Save(&why) ? "saved " + m_ed.file() : why;
    }

    // Reached only while no ImGui widget wants the keyboard. The Ctrl combinations are tested
    // first; the plain keys below them do not look at Ctrl, so a new Ctrl shortcut on one of their
    // letters must stand above them.
    void Key(const SDL_Keysym& k) {
        bool ctrl = (k.mod & KMOD_CTRL) != 0, shift = (k.mod & KMOD_SHIFT) != 0;
        if (ctrl && k.sym == SDLK_z) {
            if (shift ? m_ed.Redo() : m_ed.Undo()) Edited();
        } else if (ctrl && k.sym == SDLK_y) {
            if (m_ed.Redo()) Edited();
        } else if (ctrl && k.sym == SDLK_s) {
            Save();
        } else if (ctrl && k.sym == SDLK_q) {
            if (AllowQuit()) m_quit = true;
        } else if (m_selected >= 0 && k.sym == SDLK_r) {
            if (m_ed.Rotate(std::size_t(m_selected), shift ? -90.f : 90.f)) Edited();
        } else if (m_selected >= 0 && k.sym == SDLK_d) {
            // The copy goes one beat on. BeatLength is in seconds and the speed turns it into z:
            // at 120 beats a minute and speed 10 that is 0.5 s, or 5 units.
            long n = m_ed.Duplicate(std::size_t(m_selected), m_ed.beats().BeatLength() * m_ed.speed());
            if (n >= 0) {
                Select(int(n));
                Edited();
            }
        } else if (m_selected >= 0 && (k.sym == SDLK_DELETE || k.sym == SDLK_BACKSPACE)) {
            // The whole selection goes to Delete in one call and so becomes one undo step. The
            // selection is cleared afterwards because the indices behind a removed element now
            // name other elements.
            std::vector<std::size_t> all(m_selection.begin(), m_selection.end());
            if (all.empty()) all.push_back(std::size_t(m_selected));
            if (m_ed.Delete(all)) {
                Select(-1);
                Edited();
            }
        } else if (k.sym == SDLK_SPACE) {
            m_listening = !m_listening;
        } else if (k.sym == SDLK_p || k.sym == SDLK_F5) {
            StartTestPlay();
        } else if (k.sym == SDLK_1 || k.sym == SDLK_2 || k.sym == SDLK_4) {
            m_division = k.sym == SDLK_1 ? 1 : k.sym == SDLK_2 ? 2 : 4;
        }
    }

    void Menu() {
        if (!ImGui::BeginMainMenuBar()) return;
        // Right of the palette, below this bar.
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        // ImGui measures in window units while the corner is given in framebuffer pixels, hence
        // the scale, with 0.5 added to round. On a display with scale 2 the 230 wide palette gives
        // 460.
        m_viewCorner = {static_cast<int>(kPaletteWidth * scale.x + 0.5f),
                        static_cast<int>(ImGui::GetWindowSize().y * scale.y + 0.5f)};
        if (ImGui::BeginMenu("File")) {
            if (ImGui::MenuItem("Save", "Ctrl+S")) Save();
            if (ImGui::MenuItem("Reload from disk")) {
                std::string why;
                if (m_ed.Reload(&why)) Edited();
                m_status = why;
            }
            // AllowQuit is asked only after a click, since with unsaved edits the mere question
            // brings up the popup.
            if (ImGui::MenuItem("Quit", "Ctrl+Q") && AllowQuit()) m_quit = true;
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Edit")) {
            std::string u = "Undo " + m_ed.UndoName();
            // MenuItem returns true only when it is clicked, and Undo runs only then. The view is
            // rebuilt only if Undo did something.
            if (ImGui::MenuItem(u.c_str(), "Ctrl+Z", false, m_ed.CanUndo()) && m_ed.Undo()) Edited();
            if (ImGui::MenuItem("Redo", "Ctrl+Y", false, m_ed.CanRedo()) && m_ed.Redo()) Edited();
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Play")) {
            if (ImGui::MenuItem("Test-play from the play head", "P")) StartTestPlay();
            ImGui::EndMenu();
        }
        ImGui::Separator();
        ImGui::Text("%s%s", fs::path(m_ed.file()).filename().c_str(), m_ed.dirty() ? " *" : "");
        ImGui::Separator();
        ImGui::Text("%.0f bpm  |  play head z %.2f = %.3f s  |  snap 1/%d beat", m_ed.beats().tempo, m_playHead,
                    m_ed.TimeOfZ(m_playHead), m_division);
        if (!m_status.empty()) {
            ImGui::Separator();
            ImGui::TextUnformatted(m_status.c_str());
        }
        ImGui::EndMainMenuBar();
    }

    void Palette() {
        ImGuiIO& io = ImGui::GetIO();
        ImGui::SetNextWindowPos({0, 20}, ImGuiCond_Always);
        ImGui::SetNextWindowSize({kPaletteWidth, io.DisplaySize.y - 20 - kTimelineHeight}, ImGuiCond_Always);
        ImGui::Begin("Brushes", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        int lastKind = -1;
        const auto& pal = LevelEditor::Palette();
        for (std::size_t i = 0; i < pal.size(); ++i) {
            // A heading is drawn whenever the kind changes, which relies on the palette being
            // sorted by kind. The kind is then used directly as an index into the name and colour
            // tables.
            if (pal[i].kind != lastKind) {
                lastKind = pal[i].kind;
                ImGui::PushStyleColor(ImGuiCol_Text, kKindColours[lastKind]);
                ImGui::TextUnformatted(kKindNames[lastKind]);
                ImGui::PopStyleColor();
            }
            // Shows the last part of the path; without a slash the whole path is shown, as rfind's
            // "not found" plus one is 0. ImGui hides what follows "##" but uses it for the
            // widget's identity, so brushes with equal file names stay separate.
            std::string label = pal[i].path.substr(pal[i].path.rfind('/') + 1) + "##" + std::to_string(i);
            // Clicking the brush already in hand puts it down again, and -1 lets clicks on empty
            // lane space draw a selection box.
            if (ImGui::Selectable(label.c_str(), m_brush == int(i))) m_brush = m_brush == int(i) ? -1 : int(i);
        }
        ImGui::Separator();
        ImGui::TextWrapped("Pick a brush, click a lane of the timeline to place it on the beat.");
        ImGui::End();
    }

    // Palette and Inspector subtract this from the window height to end where the timeline begins,
    // so the three must share it.
    static constexpr float kTimelineHeight = 250;

    // XToZ and ZToX undo each other, and both drawing and mouse handling go through them. With
    // left 80, width 1000 and a view of 100 units from z 195, x 580 is half way along and gives z
    // 245.
    double XToZ(float x, float left, float width) const { return m_viewFrom + (x - left) / width * m_viewLength; }
    float ZToX(double z, float left, float width) const {
        return left + static_cast<float>((z - m_viewFrom) / m_viewLength) * width;
    }

    // The strip is drawn first, from the state the last frame left, and the mouse is read
    // afterwards. A drag changes only the member variables while the button is down; the document
    // gets one command on release, so a drag is one undo step and the world is not rebuilt in
    // every frame.
    void Timeline() {
        ImGuiIO& io = ImGui::GetIO();
        ImGui::SetNextWindowPos({0, io.DisplaySize.y - kTimelineHeight}, ImGuiCond_Always);
        ImGui::SetNextWindowSize({io.DisplaySize.x, kTimelineHeight}, ImGuiCond_Always);
        ImGui::Begin("Timeline", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        ImGui::SetNextItemWidth(160);
        float from = static_cast<float>(m_viewFrom);
        // The slider works on a float copy. Copying back only after a change keeps the double from
        // being rounded each frame.
        if (ImGui::DragFloat("view from z", &from, 0.5f)) m_viewFrom = from;
        ImGui::SameLine();
        ImGui::SetNextItemWidth(120);
        float len = static_cast<float>(m_viewLength);
        // ImGui's own limits apply to dragging, but a typed number can pass them, so the length is
        // clamped again. It also must not reach 0, since ZToX divides by it.
        if (ImGui::DragFloat("units shown", &len, 0.5f, 10, 2000)) m_viewLength = std::clamp<double>(len, 10, 2000);
        ImGui::SameLine();
        ImGui::RadioButton("beat", &m_division, 1);
        ImGui::SameLine();
        ImGui::RadioButton("half", &m_division, 2);
        ImGui::SameLine();
        ImGui::RadioButton("quarter", &m_division, 4);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(240);
        if (ImGui::InputText("command", m_command, sizeof m_command, ImGuiInputTextFlags_EnterReturnsTrue)) {
            m_status = Script(m_command);
            m_command[0] = 0;
        }

        ImVec2 origin = ImGui::GetCursorScreenPos();
        ImVec2 avail = ImGui::GetContentRegionAvail();
        // The 80 pixels to the left hold the lane names. The lower limit of 50 keeps the width
        // positive in a very narrow window, as XToZ divides by it.
        float left = origin.x + 80, width = std::max(50.f, avail.x - 90);
        const float ruler = 22, wave = 46, lane = 30;
        float top = origin.y;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled({left, top}, {left + width, top + ruler + wave + 4 * lane}, IM_COL32(25, 25, 32, 255));
        // Kept for RunQueued, which needs to know next frame where a z and a lane are on the
        // screen.
        m_laneLeft = left;
        m_laneWidth = width;
        m_lanesTop = top + ruler + wave;
        m_laneHeight = lane;

        // Waveform of the music under the path.
        if (!m_peaks.empty()) {
            float mid = top + ruler + wave / 2;
            // One vertical line per pixel column, showing the one slice that lies at the column's
            // left edge. Columns before the clip's start or after its end are left blank.
            for (float x = left; x < left + width; x += 1) {
                double t = m_ed.TimeOfZ(XToZ(x, left, width));
                if (t < 0 || t >= m_clipSeconds) continue;
                // The slice number is the time over kSlice, cut to a whole number: 1.234 s falls
                // into slice 123. The bounds check in the next line covers a rounding past the
                // last slice.
                std::size_t i = static_cast<std::size_t>(t / kSlice);
                float a = i < m_peaks.size() ? m_peaks[i] * wave / 2 : 0;
                dl->AddLine({x, mid - a}, {x, mid + a}, IM_COL32(110, 110, 150, 255));
            }
        }
        // Beat grid: bars numbered, beats, and the snap division.
        double beatZ = m_ed.beats().BeatLength() * m_ed.speed();
        // The z of beat 0, which is the level's start moved on by the music's offset. The grid
        // lines are counted from here and not from the start itself.
        double originZ = m_ed.ZOfTime(m_ed.beats().offset);
        // n counts grid lines of the chosen division, not beats. With half beats, n = 8 is beat 4,
        // which begins the second bar: 8 / 2 / 4 + 1 = 2 is the number written there. A bar is
        // taken to have four beats.
        long first = static_cast<long>(std::floor((m_viewFrom - originZ) / beatZ * m_division));
        long last = static_cast<long>(std::ceil((m_viewFrom + m_viewLength - originZ) / beatZ * m_division));
        // Nothing is drawn ahead of beat 0. Starting at 0 also keeps the remainders and bar
        // numbers below from going negative.
        for (long n = std::max(0L, first); n <= last; ++n) {
            double z = originZ + n * beatZ / m_division;
            float x = ZToX(z, left, width);
            bool beat = n % m_division == 0, bar = beat && (n / m_division) % 4 == 0;
            ImU32 c = bar    ? IM_COL32(230, 230, 230, 200)
                      : beat ? IM_COL32(160, 160, 160, 120)
                             : IM_COL32(90, 90, 90, 90);
            dl->AddLine({x, top + (bar ? 0 : ruler * 0.5f)}, {x, top + ruler + wave + 4 * lane}, c);
            if (bar) {
                char b[24];
                std::snprintf(b, sizeof b, "%ld", n / m_division / 4 + 1);
                dl->AddText({x + 3, top + 2}, IM_COL32(255, 255, 255, 255), b);
            }
        }
        // Lanes and their elements.
        for (int k = 0; k < 4; ++k) {
            float y = top + ruler + wave + k * lane;
            dl->AddText({origin.x, y + 7}, kKindColours[k], kKindNames[k]);
            dl->AddLine({left, y}, {left + width, y}, IM_COL32(60, 60, 70, 255));
        }
        // Read after the command box, which may just have changed the document, so that drawing
        // and hit tests in this frame use the current indices.
        auto elements = m_ed.Elements();
        for (const EditorElement& e : elements) {
            if (e.kind < 0 || e.kind > 3) continue;
            // A tile is shown with its real length, so a z scale of 3 reaches 1.5 to each side,
            // but never less than 0.2, to stay visible and clickable. Other kinds get a fixed 0.4.
            // The click and box tests below repeat this rule and have to change with it.
            double half = e.kind == 0 ? std::max(0.2, std::abs(double(e.scale.z)) / 2) : 0.4;
            double z0 = e.position.z - half, z1 = e.position.z + half;
            // While a drag is going on, only the picture moves. If the dragged element is part of
            // the selection, all selected ones are drawn with the same offset, which is how Shift
            // will move them on release.
            if (m_dragging >= 0 &&
                (m_dragging == int(e.index) || (m_selection.count(m_dragging) && m_selection.count(int(e.index))))) {
                double dz = m_dragZ - m_dragStart;
                z0 += dz;
                z1 += dz;
            }
            float y = top + ruler + wave + e.kind * lane;
            ImVec2 a{ZToX(z0, left, width), y + 4}, b{ZToX(z1, left, width), y + lane - 4};
            // Boxes wholly outside the view are skipped before clamping; clamped first, they would
            // collapse into slivers at the edge.
            if (b.x < left || a.x > left + width) continue;
            a.x = std::max(a.x, left);
            b.x = std::min(b.x, left + width);
            dl->AddRectFilled(a, b, kKindColours[e.kind], 3);
            if (m_selection.count(int(e.index)) || int(e.index) == m_selected)
                dl->AddRect(a, b, IM_COL32(255, 255, 255, 255), 3, 0, 2);
        }
        CurvePreview(dl, left, width, top + ruler + wave + 3 * lane, lane);
        // Drawn over waveform and lanes, and its result is needed below: a control point under the
        // pointer takes the click before any element does.
        int pathHit = PathProfile(dl, left, width, top + ruler, wave + 4 * lane, io.MousePos);
        // The play head.
        float px = ZToX(m_playHead, left, width);
        dl->AddLine({px, top}, {px, top + ruler + wave + 4 * lane}, IM_COL32(255, 230, 0, 255), 2);

        // Mouse: ruler and waveform move the play head, lanes select, drag
        // and place; the wheel zooms.
        ImGui::SetCursorScreenPos({left, top});
        // One invisible button covers ruler, waveform and lanes, so ImGui reports hover and clicks
        // for the strip as a whole and the code below sorts out what was hit.
        ImGui::InvisibleButton("timeline", {width, ruler + wave + 4 * lane});
        bool hovered = ImGui::IsItemHovered();
        ImVec2 m = io.MousePos;
        double mz = XToZ(m.x, left, width);
        // -1 stands for the ruler and the waveform, otherwise this is the lane and so the kind.
        int laneAt = m.y < top + ruler + wave ? -1 : int((m.y - top - ruler - wave) / lane);
        if (hovered && io.MouseWheel != 0) {
            double f = io.MouseWheel > 0 ? 0.8 : 1.25;
            double newLen = std::clamp(m_viewLength * f, 10.0, 2000.0);
            // Keeps the z under the pointer where it is. Pointing at z 50 in a view of 0 to 100,
            // one step in gives 80 units from 50 - 50 * 80 / 100 = 10, and 50 is still in the
            // middle. The old length is needed here, so it is replaced only afterwards.
            m_viewFrom = mz - (mz - m_viewFrom) * newLen / m_viewLength;
            m_viewLength = newLen;
        }
        if (ImGui::IsItemClicked() && pathHit >= 0) {
            m_pathDrag = pathHit;
        } else if (ImGui::IsItemClicked()) {
            if (laneAt < 0) {
                m_scrubbing = true;
            } else {
                // The loop does not stop at the first match. The last one wins, which is the one
                // drawn on top where elements overlap.
                int hit = -1;
                for (const EditorElement& e : elements) {
                    double half = e.kind == 0 ? std::max(0.2, std::abs(double(e.scale.z)) / 2) : 0.4;
                    if (e.kind == laneAt && mz >= e.position.z - half && mz <= e.position.z + half) hit = int(e.index);
                }
                if (hit >= 0) {
                    bool ctrl = io.KeyCtrl;
                    // A plain click on an element that is already selected leaves the group alone,
                    // so that the group can be dragged. A click on any other selects just that
                    // one, and Ctrl toggles without starting a drag.
                    if (ctrl || !m_selection.count(hit)) Select(hit, ctrl);
                    m_selected = hit;
                    m_dragging = ctrl ? -1 : hit;
                    // `hit` is an element index and is used here as a place in the list, so
                    // Elements() must hold entry i at place i.
                    m_dragZ = m_dragStart = elements[std::size_t(hit)].position.z;
                    // How far from the element's centre it was grabbed. Taking this off the
                    // pointer's z later keeps the element from jumping to centre itself under the
                    // pointer.
                    m_dragGrab = mz - m_dragZ;
                } else if (m_brush >= 0 && LevelEditor::Palette()[std::size_t(m_brush)].kind == laneAt) {
                    const PaletteBrush& b = LevelEditor::Palette()[std::size_t(m_brush)];
                    double z = m_ed.SnapZ(mz, m_division);
                    // The timeline has no x or height, so x is 0 and the height is that of the
                    // nearest tile. A brush is only placed in the lane of its own kind; elsewhere
                    // the click starts a box.
                    long n = m_ed.Place(b.kind, b.id, {0, GroundYNear(elements, z), static_cast<float>(z)});
                    if (n >= 0) {
                        Select(int(n));
                        Edited();
                    }
                } else {
                    // A box over the lanes selects what it touches.
                    Select(-1);
                    m_boxing = true;
                    m_boxFrom = m;
                }
            }
        }
        // This does not ask whether the strip is hovered, so scrubbing goes on when the pointer
        // slips off it and ends only with the button. The play head is held at or after the
        // level's start.
        if (m_scrubbing) {
            m_playHead = std::max(m_ed.startZ(), mz);
            if (!io.MouseDown[0]) m_scrubbing = false;
        }
        if (m_pathDrag >= 0 && !io.MouseDown[0]) {
            // The dragged point is in the inspected record already: write its field.
            if (m_pathField && m_selected >= 0) {
                // The field is written whole, as text turned into the editor's JSON, and only on
                // release. Until then m_version stays the same, so Inspected keeps returning the
                // record that holds the moved point.
                PlainJson j = SceneFile::ValueToJson(*m_pathField->type, m_pathFieldValue);
                if (m_ed.SetField(std::size_t(m_selected), m_pathField->name, EditorJson::parse(j.dump()))) Edited();
            }
            m_pathDrag = -1;
        }
        if (m_boxing) {
            dl->AddRect(m_boxFrom, m, IM_COL32(255, 255, 255, 200));
            dl->AddRectFilled(m_boxFrom, m, IM_COL32(255, 255, 255, 30));
            if (!io.MouseDown[0]) {
                // The corners are sorted, because a box can be drawn in any direction.
                double za = XToZ(std::min(m_boxFrom.x, m.x), left, width),
                       zb = XToZ(std::max(m_boxFrom.x, m.x), left, width);
                float ya = std::min(m_boxFrom.y, m.y), yb = std::max(m_boxFrom.y, m.y);
                for (const EditorElement& e : elements) {
                    if (e.kind < 0 || e.kind > 3) continue;
                    float ly = top + ruler + wave + e.kind * lane;
                    double half = e.kind == 0 ? std::max(0.2, std::abs(double(e.scale.z)) / 2) : 0.4;
                    // Skips an element only if it lies wholly to one side of the box; touching it
                    // is enough to be selected.
                    if (ly + lane < ya || ly > yb || e.position.z + half < za || e.position.z - half > zb) continue;
                    // Select toggles when adding, but the press that began the box emptied the
                    // selection and each element comes up once, so here it only adds.
                    Select(int(e.index), true);
                }
                m_boxing = false;
            }
        }
        if (m_dragging >= 0) {
            // The element's centre is snapped, not the pointer, after taking off the distance from
            // the grab.
            m_dragZ = m_ed.SnapZ(mz - m_dragGrab, m_division);
            if (!io.MouseDown[0]) {
                double dz = m_dragZ - m_dragStart;
                // If the snapped z is the one it started from, nothing is written, so no empty
                // step lands in the undo history.
                if (std::abs(dz) > 1e-6) {
                    // Several elements are moved by the same distance in one command and keep
                    // their spacing. A single one is given its new z outright, with x and y as
                    // they were.
                    if (m_selection.size() > 1) {
                        m_ed.Shift(std::vector<std::size_t>(m_selection.begin(), m_selection.end()), dz);
                    } else if (auto e = m_ed.Element(std::size_t(m_dragging))) {
                        Vec3 p = e->position;
                        p.z = static_cast<float>(m_dragZ);
                        m_ed.Move(e->index, p);
                    }
                    Edited();
                }
                m_dragging = -1;
            }
        }
        ImGui::End();
    }

    // The selected trigger's distance-driven easings, drawn over the z where
    // the runner drives them (distance = runner z - trigger z).
    void CurvePreview(ImDrawList* dl, float left, float width, float laneTop, float lane) {
        // Collects the easings first and draws them afterwards. The pointers lead into the record
        // held by m_inspected, which lasts through this call because nothing here edits the level.
        auto e = m_selected >= 0 ? m_ed.Element(std::size_t(m_selected)) : std::nullopt;
        if (!e) return;
        Component* c = Inspected(*e);
        const TypeDesc* t = c ? c->Type() : nullptr;
        if (!t) return;
        std::vector<const EasingVector3ByDistanceData*> found;
        std::function<void(const TypeDesc&, void*)> walk = [&](const TypeDesc& type, void* v) {
            // A type is recognised by the address of its one descriptor. A match is not searched
            // further; otherwise the walk goes down through records and set optionals. Lists are
            // not entered.
            if (&type == &EasingVector3ByDistanceData::Reflect()) {
                found.push_back(static_cast<const EasingVector3ByDistanceData*>(v));
                return;
            }
            if (type.kind == Kind::Record)
                type.ForEachField(v, [&](const FieldDesc& f, void* owner) { walk(*f.type, f.address(owner)); });
            else if (type.kind == Kind::Optional && type.has(v))
                walk(*type.item, type.at(v, 0));
        };
        walk(*t, t->fromComponent(c));
        for (const EasingVector3ByDistanceData* d : found) {
            // A trigger at z 50 with distances 2 and 10 has its curve drawn from z 52 to 60. A
            // range that is empty or runs backwards is skipped.
            double z0 = e->position.z + d->m_startDistance, z1 = e->position.z + d->m_endDistance;
            if (z1 <= z0) continue;
            ImVec2 prev;
            // 49 points make 48 line pieces; the first point only gives the line its start. Value
            // 0 is drawn 3 pixels above the lane's bottom and value 1 the same distance below its
            // top.
            for (int i = 0; i <= 48; ++i) {
                float u = i / 48.0f;
                float v = Easing::EasingFloat(u, 0, 1, 1, d->m_easeType);
                ImVec2 p{ZToX(z0 + (z1 - z0) * u, left, width), laneTop + lane - 3 - v * (lane - 6)};
                if (i) dl->AddLine(prev, p, IM_COL32(255, 255, 255, 220), 2);
                prev = p;
            }
        }
    }

    // The path in the selected element's inspected record, if it has one;
    // m_pathField names the field that holds it.
    PathToMoveData* SelectedPath(const EditorElement& e) {
        // Besides returning the path, this notes the top-level field that contains it, however
        // deep the path sits, because SetField writes whole top-level fields. The path pointer and
        // m_pathFieldValue lead into m_inspected and hold only until Inspected builds another
        // component.
        m_pathField = nullptr;
        Component* c = Inspected(e);
        const TypeDesc* t = c ? c->Type() : nullptr;
        if (!t) return nullptr;
        PathToMoveData* path = nullptr;
        std::function<bool(const TypeDesc&, void*)> find = [&](const TypeDesc& type, void* v) {
            if (&type == &PathToMoveData::Reflect()) {
                path = static_cast<PathToMoveData*>(v);
                return true;
            }
            bool hit = false;
            if (type.kind == Kind::Record)
                type.ForEachField(v, [&](const FieldDesc& f, void* owner) {
                    // ForEachField offers no early stop, so fields after the first match are
                    // passed over by this test.
                    if (!hit) hit = find(*f.type, f.address(owner));
                });
            else if (type.kind == Kind::Optional && type.has(v))
                hit = find(*type.item, type.at(v, 0));
            return hit;
        };
        void* rec = t->fromComponent(c);
        t->ForEachField(rec, [&](const FieldDesc& f, void* owner) {
            // The first field that contains a path wins, and the ones after it are not searched.
            if (!m_pathField && find(*f.type, f.address(owner))) {
                m_pathField = &f;
                m_pathFieldValue = f.address(owner);
            }
        });
        // A path without points is reported as none, so callers may use the first point without
        // asking.
        return path && path->positions && !path->positions->empty() ? path : nullptr;
    }

    // Scale, then rotation, then position; WorldToElement undoes them in the opposite order.
    // Without rotation, a local z of 3 in an element at z 10 with scale 2 is at 16, and (16 - 10)
    // / 2 leads back to 3.
    static Vec3 ElementToWorld(const EditorElement& e, Vec3 p) {
        return Quat::Euler(e.rotation) * Vec3{p.x * e.scale.x, p.y * e.scale.y, p.z * e.scale.z} + e.position;
    }
    static Vec3 WorldToElement(const EditorElement& e, Vec3 w) {
        Vec3 l = Quat::Euler(e.rotation).Inverse() * (w - e.position);
        // An axis scaled to 0 cannot be undone, so the value is passed on undivided instead of
        // becoming infinite and ending up in the level file.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        return Vec3{div(l.x, e.scale.x), div(l.y, e.scale.y), div(l.z, e.scale.z)};
    }

    // The selected path's control points over the level's view: each can be
    // taken and dragged; it moves upright along the run (its x kept), where
    // the camera's ray through the pointer meets the point's x.
    void PathHandles3D() {
        ImGuiIO& io = ImGui::GetIO();
        auto e = m_selected >= 0 ? m_ed.Element(std::size_t(m_selected)) : std::nullopt;
        PathToMoveData* path = e && m_camera ? SelectedPath(*e) : nullptr;
        Camera* cam = m_camera ? m_camera->GetComponent<Camera>() : nullptr;
        if (!path || !cam) {
            // If the selection loses its path or the camera is gone, the drag is dropped, so that
            // it cannot carry on with a point of some other path.
            m_viewDrag = -1;
            return;
        }
        std::vector<Vec3>& pts = *path->positions;
        const float W = io.DisplaySize.x, H = io.DisplaySize.y;
        auto toScreen = [&](Vec3 w, bool* front) {
            Vec3 v = cam->WorldToViewportPoint(w);
            *front = v.z > 0;
            // Viewport height counts upwards from 0 to 1 while screen y counts downwards, hence
            // the 1 - y. The way back from the mouse below flips it likewise.
            return ImVec2{v.x * W, (1 - v.y) * H};
        };
        // The drag is applied before the points are drawn, so the handle is under the pointer in
        // the same frame.
        if (m_viewDrag >= 0 && m_viewDrag < int(pts.size())) {
            Vec3 w = ElementToWorld(*e, pts[std::size_t(m_viewDrag)]);
            float vx = io.MousePos.x / W, vy = 1 - io.MousePos.y / H;
            Vec3 o = cam->transform().position();
            Vec3 d = cam->ViewportToWorldPoint({vx, vy, 1}) - o;
            // Solves o.x + t * d.x = w.x for the ray. With the camera at x 5, the point at x 0 and
            // d.x at -0.5, t is 10. A ray almost parallel to that plane has no usable answer and
            // gets -1.
            float t = std::abs(d.x) > 1e-4f ? (w.x - o.x) / d.x : -1;
            // If the plane is missed or lies behind the camera, the point is kept at the depth it
            // had when it was grabbed. Either way only y and z are taken from the hit.
            Vec3 hit = t > 0 ? o + d * t : cam->ViewportToWorldPoint({vx, vy, m_viewDragDepth});
            pts[std::size_t(m_viewDrag)] = WorldToElement(*e, {w.x, hit.y, hit.z});
        }
        m_pathHandles.clear();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        int hover = -1;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            bool front = false, nextFront = false;
            ImVec2 a = toScreen(ElementToWorld(*e, pts[i]), &front);
            // Points behind the camera are noted far off the screen instead of being left out, so
            // that entry i still belongs to point i for "mouse-point" lines.
            m_pathHandles.push_back(front ? a : ImVec2{-1e6f, -1e6f});
            if (!front) continue;
            if (i + 1 < pts.size()) {
                ImVec2 b = toScreen(ElementToWorld(*e, pts[i + 1]), &nextFront);
                if (nextFront) dl->AddLine(a, b, IM_COL32(200, 120, 255, 220), 2);
            }
            float dx = io.MousePos.x - a.x, dy = io.MousePos.y - a.y;
            // Within 8 pixels, compared as squares to save the root.
            bool near = dx * dx + dy * dy < 64;
            if (near) hover = int(i);
            bool on = near || int(i) == m_viewDrag;
            dl->AddCircleFilled(a, on ? 7.f : 5.f,
                                i % 3 == 0 ? IM_COL32(230, 160, 255, 255) : IM_COL32(160, 90, 220, 255));
            dl->AddCircle(a, on ? 7.f : 5.f, IM_COL32(20, 10, 30, 255));
        }
        // WantCaptureMouse is set while the pointer is over a panel, so a click there does not
        // take hold of a point that happens to lie behind it.
        if (m_viewDrag < 0 && hover >= 0 && !io.WantCaptureMouse && ImGui::IsMouseClicked(0)) {
            m_viewDrag = hover;
            m_viewDragDepth = cam->WorldToViewportPoint(ElementToWorld(*e, pts[std::size_t(hover)])).z;
        }
        // As with the timeline's drag, the field is written once, when the button is let go.
        if (m_viewDrag >= 0 && !io.MouseDown[0]) {
            m_viewDrag = -1;
            if (m_pathField) {
                PlainJson j = SceneFile::ValueToJson(*m_pathField->type, m_pathFieldValue);
                if (m_ed.SetField(e->index, m_pathField->name, EditorJson::parse(j.dump()))) Edited();
            }
        }
    }

    // The selected path's control points seen from the side (z along the
    // timeline, height up the band), each draggable. Returns the point under
    // `mouse`, or -1. While a point is dragged it follows the mouse in z and y.
    int PathProfile(ImDrawList* dl, float left, float width, float bandTop, float bandHeight, ImVec2 mouse) {
        auto e = m_selected >= 0 ? m_ed.Element(std::size_t(m_selected)) : std::nullopt;
        PathToMoveData* path = e ? SelectedPath(*e) : nullptr;
        if (!path || !path->positions || path->positions->empty()) return -1;
        std::vector<Vec3>& pts = *path->positions;
        auto toWorld = [&](Vec3 p) { return ElementToWorld(*e, p); };
        auto toLocal = [&](Vec3 w) { return WorldToElement(*e, w); };
        // The height range, with one unit to spare on both sides, is held still during a drag. If
        // it followed the points, the scale would change under the pointer while the point is
        // being moved.
        if (m_pathDrag < 0) {
            m_pathYMin = 1e30f;
            m_pathYMax = -1e30f;
            for (Vec3 p : pts) {
                float y = toWorld(p).y;
                m_pathYMin = std::min(m_pathYMin, y - 1);
                m_pathYMax = std::max(m_pathYMax, y + 1);
            }
        }
        auto toScreen = [&](Vec3 w) {
            // The lower limit on the range guards the division.
            float v = (w.y - m_pathYMin) / std::max(0.01f, m_pathYMax - m_pathYMin);
            return ImVec2{ZToX(w.z, left, width), bandTop + bandHeight - 4 - v * (bandHeight - 8)};
        };
        if (m_pathDrag >= 0 && m_pathDrag < int(pts.size())) {
            Vec3 w = toWorld(pts[std::size_t(m_pathDrag)]);
            w.z = static_cast<float>(XToZ(mouse.x, left, width));
            // The reverse of toScreen, with the same 4 pixels left free at the top and bottom of
            // the band. In a range of 0 to 4, a pointer half way up gives height 2. The point's
            // world x is kept.
            float v = (bandTop + bandHeight - 4 - mouse.y) / (bandHeight - 8);
            w.y = m_pathYMin + v * (m_pathYMax - m_pathYMin);
            pts[std::size_t(m_pathDrag)] = toLocal(w);
        }
        int hit = -1;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            ImVec2 a = toScreen(toWorld(pts[i]));
            if (i + 1 < pts.size()) dl->AddLine(a, toScreen(toWorld(pts[i + 1])), IM_COL32(200, 120, 255, 200), 1.5f);
            bool anchor = i % 3 == 0;
            dl->AddCircleFilled(a, anchor ? 5.f : 3.5f,
                                anchor ? IM_COL32(230, 160, 255, 255) : IM_COL32(160, 90, 220, 255));
            float dx = mouse.x - a.x, dy = mouse.y - a.y;
            // Within 7 pixels. Where points lie on top of each other the later one is taken, being
            // drawn last.
            if (dx * dx + dy * dy < 49) hit = int(i);
        }
        return hit;
    }

    // The nearest tile is judged by z alone. The first one wins a tie, and a level without tiles
    // gives height 0.
    static float GroundYNear(const std::vector<EditorElement>& els, double z) {
        float y = 0;
        double best = 1e30;
        for (const EditorElement& e : els)
            if (e.kind == 0 && std::abs(e.position.z - z) < best) {
                best = std::abs(e.position.z - z);
                y = e.position.y;
            }
        return y;
    }

    void Inspector() {
        ImGuiIO& io = ImGui::GetIO();
        ImGui::SetNextWindowPos({io.DisplaySize.x - 330, 20}, ImGuiCond_Always);
        ImGui::SetNextWindowSize({330, io.DisplaySize.y - 20 - kTimelineHeight}, ImGuiCond_Always);
        ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        if (ImGui::BeginTabBar("inspect")) {
            // A pick on the timeline brings its element to the front.
            bool front = m_selected >= 0 && m_selected != m_shownElement;
            // Remembering the shown element means the tab is forced forward only in the frame the
            // selection changes; after that the user can switch tabs freely. A new pick also
            // cancels a waiting request for the Scene tab.
            m_shownElement = m_selected;
            if (front) m_sceneFront = false;
            if (ImGui::BeginTabItem("Element", nullptr, front ? ImGuiTabItemFlags_SetSelected : 0)) {
                ElementInspector();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Scene", nullptr, m_sceneFront ? ImGuiTabItemFlags_SetSelected : 0)) {
                SceneInspector();
                ImGui::EndTabItem();
                // Cleared only once the tab's contents have been drawn, so the request stays up
                // until ImGui has really switched to it.
                m_sceneFront = false;
            }
            ImGui::EndTabBar();
        }
        ImGui::End();
    }

    void ElementInspector() {
        // An undo may have removed the element this index stood for; Element() then returns
        // nothing and the hint is shown.
        auto e = m_selected >= 0 ? m_ed.Element(std::size_t(m_selected)) : std::nullopt;
        if (!e) {
            ImGui::TextWrapped(
                "Select an element on the timeline (drag a box, or Ctrl+click, for several). R turns it, D "
                "duplicates it a beat on, Delete removes it. Space plays the music from the play head, P "
                "test-plays from there. The Scene tab holds the camera, light, controllers, grids and "
                "scenery.");
            return;
        }
        // Room for the field names beside their widgets.
        ImGui::PushItemWidth(-110);
        ImGui::TextUnformatted(e->name.c_str());
        ImGui::TextDisabled("%s", e->templatePath.empty() ? "(written out in full)" : e->templatePath.c_str());
        float pos[3] = {e->position.x, e->position.y, e->position.z};
        ImGui::DragFloat3("position", pos, 0.05f);
        if (ImGui::IsItemDeactivatedAfterEdit() && m_ed.Move(e->index, {pos[0], pos[1], pos[2]})) Edited();
        ImGui::Text("rotation %.1f %.1f %.1f", e->rotation.x, e->rotation.y, e->rotation.z);
        ImGui::SameLine();
        if (ImGui::SmallButton("+90") && m_ed.Rotate(e->index, 90)) Edited();
        ImGui::Separator();
        Component* c = Inspected(*e);
        const TypeDesc* t = c ? c->Type() : nullptr;
        if (!t) {
            ImGui::TextDisabled("no element component");
            ImGui::PopItemWidth();
            return;
        }
        ImGui::Text("%s", t->name.c_str());
        void* rec = t->fromComponent(c);
        t->ForEachField(rec, [&](const FieldDesc& f, void* owner) {
            if (f.name == "m_grid" || f.name == "point" || f.name == "m_id") return;  // kept by the editor
            // The inspected component never has its references filled in, so the widget for them
            // reads the raw value from the file instead.
            if (f.type->kind == Kind::ObjectRef || f.type->kind == Kind::ComponentRef) {
                ReferencePicker(*e, f.name);
                return;
            }
            void* v = f.address(owner);
            // The widgets change the cached record directly, and the file is written only when
            // Value says the edit is done. Edited() does not free that record; the next Inspected
            // call does, so `rec` holds until this loop is through.
            if (Value(f.name.c_str(), *f.type, v)) {
                PlainJson j = SceneFile::ValueToJson(*f.type, v);
                if (m_ed.SetField(e->index, f.name, EditorJson::parse(j.dump()))) Edited();
            }
        });
        ImGui::PopItemWidth();
    }

    // Every object that is not an element, as a tree, and the picked one's
    // own values and components.
    void SceneInspector() {
        // The object list and the component values read from the file are refreshed together.
        // Keeping the values after an edit or an undo would show fields the document no longer
        // has.
        if (m_objectsVersion != m_version) {
            m_objects = m_ed.Objects();
            m_objectsVersion = m_version;
            m_objectScratch.clear();
        }
        ImGui::BeginChild("objects", {0, ImGui::GetContentRegionAvail().y * 0.4f}, true);
        // The tree is a flat list in depth-first order, so a closed node hides what follows it
        // until an entry of its own depth or less appears. With depths 0, 1, 2, 1 and the second
        // entry closed, the third is skipped and the fourth is shown.
        int hiddenBelow = -1;  // depth under which a closed node hides its children
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            const EditorObject& o = m_objects[i];
            if (hiddenBelow >= 0 && o.depth > hiddenBelow) continue;
            hiddenBelow = -1;
            // In depth-first order an object has children exactly when the next entry is deeper.
            bool parent = i + 1 < m_objects.size() && m_objects[i + 1].depth > o.depth;
            ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_OpenOnArrow |
                                       ImGuiTreeNodeFlags_SpanAvailWidth;
            if (!parent) flags |= ImGuiTreeNodeFlags_Leaf;
            if (o.pointer == m_object) flags |= ImGuiTreeNodeFlags_Selected;
            ImGui::Indent(float(o.depth) * 10);
            // An object picked by a script shows with its parents opened.
            if (m_revealObject && parent && m_object.rfind(o.pointer + "/", 0) == 0) ImGui::SetNextItemOpen(true);
            // The pointer is the node's identity, as several objects may share a name. The nodes
            // push nothing on ImGui's stack, so there is no TreePop and the indentation is done by
            // hand.
            bool open = ImGui::TreeNodeEx(o.pointer.c_str(), flags, "%s", o.name.c_str());
            // A click on the arrow only opens or closes the node and does not change the picked
            // object.
            if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) m_object = o.pointer;
            ImGui::Unindent(float(o.depth) * 10);
            if (parent && !open) hiddenBelow = o.depth;
        }
        ImGui::EndChild();
        m_revealObject = false;
        // The pick is held as a pointer string and looked up each frame, so an object that has
        // gone from the file simply brings back the hint.
        const EditorObject* o = nullptr;
        for (const EditorObject& each : m_objects)
            if (each.pointer == m_object) o = &each;
        if (!o) {
            ImGui::TextWrapped("Pick an object to see its values and components.");
            return;
        }
        ImGui::PushItemWidth(-110);
        ImGui::PushID(o->pointer.c_str());
        const EditorJson& entry = m_ed.document()[EditorJson::json_pointer(o->pointer)];
        // A refused value leaves the document alone, and its reason goes to the menu bar.
        auto set = [&](const std::string& key, const EditorJson& v) {
            std::string why;
            if (m_ed.SetObjectValue(o->pointer, key, v, &why))
                Edited();
            else
                m_status = why;
        };
        char name[128];
        std::snprintf(name, sizeof name, "%s", entry.value("name", "").c_str());
        ImGui::InputText("name", name, sizeof name);
        if (ImGui::IsItemDeactivatedAfterEdit()) set("name", std::string(name));
        bool active = entry.value("active", true);
        if (ImGui::Checkbox("active", &active)) set("active", active);
        for (const char* key : {"position", "rotation", "scale"}) {
            Vec3 v = std::string(key) == "scale" ? Vec3::One() : Vec3{};
            ReadEditorVec(entry, key, v);
            float f[3] = {v.x, v.y, v.z};
            ImGui::DragFloat3(key, f, 0.05f);
            if (ImGui::IsItemDeactivatedAfterEdit()) set(key, EditorJson::array({f[0], f[1], f[2]}));
        }
        if (!o->templatePath.empty()) ImGui::TextDisabled("components from %s", o->templatePath.c_str());
        for (std::size_t c = 0; c < o->components.size(); ++c) {
            // An object can carry two components of the same type; numbering them keeps their
            // widgets apart.
            ImGui::PushID(int(c));
            if (ImGui::CollapsingHeader(o->components[c].c_str(), ImGuiTreeNodeFlags_DefaultOpen))
                ComponentFields(*o, c, entry["components"][c]);
            ImGui::PopID();
        }
        ImGui::PopID();
        ImGui::PopItemWidth();
    }

    // A component's values as the file writes them, onto a fresh one to show;
    // references are left out and a value that does not read keeps its default.
    static void ApplyFields(const TypeDesc& t, void* rec, const PlainJson& fields, const std::string& pointer) {
        if (!fields.is_object()) return;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            void* owner = nullptr;
            // Keys that are not fields of this type are passed over.
            const FieldDesc* f = t.FindField(it.key(), rec, &owner);
            if (!f || f->type->kind == Kind::ObjectRef || f->type->kind == Kind::ComponentRef) continue;
            // Each value is tried on its own, so one that does not read costs only that field and
            // the rest are still filled in.
            try {
                SceneFile::ValueFromJson(*f->type, f->address(owner), it.value(), pointer, "");
            } catch (const std::exception&) {
            }
        }
    }

    // A component of a scene object: its type's fields with the file's values.
    void ComponentFields(const EditorObject& o, std::size_t c, const EditorJson& written) {
        const TypeDesc* t = ComponentRegistry::Find(o.components[c]);
        if (!t || !t->create) {
            ImGui::TextDisabled("no such component type");
            return;
        }
        // The filled component is kept between frames under the object's pointer and the
        // component's number, because the widgets edit it in place over many frames.
        // SceneInspector empties the map when the version changes, and then it is read from the
        // file again.
        auto& scratch = m_objectScratch[o.pointer + "#" + std::to_string(c)];
        if (!scratch) {
            scratch = t->create();
            ApplyFields(*t, t->fromComponent(scratch.get()), PlainJson::parse(written.dump()), o.pointer);
        }
        void* rec = t->fromComponent(scratch.get());
        t->ForEachField(rec, [&](const FieldDesc& f, void* owner) {
            std::string why;
            if (f.type->kind == Kind::ObjectRef || f.type->kind == Kind::ComponentRef) {
                // Taken from the file's own text, as ApplyFields leaves references out of the
                // record. A missing or non-text entry shows as an empty box.
                const std::string now = written.contains(f.name) && written[f.name].is_string()
                                            ? written[f.name].get<std::string>()
                                            : std::string();
                char buf[128];
                std::snprintf(buf, sizeof buf, "%s", now.c_str());
                if (ImGui::InputText(f.name.c_str(), buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue) &&
                    buf != now) {
                    if (m_ed.SetComponentField(o.pointer, c, f.name, std::string(buf), &why))
                        Edited();
                    else
                        m_status = why;
                }
                return;
            }
            void* v = f.address(owner);
            // A list of 64 items still gets widgets, one of 65 only this line. Drawing thousands
            // of them each frame would slow the window down.
            if (f.type->kind == Kind::List && f.type->size(v) > kLongList) {
                ImGui::TextDisabled("%s: %zu items (edit in the file)", f.name.c_str(), f.type->size(v));
                return;
            }
            if (Value(f.name.c_str(), *f.type, v)) {
                PlainJson j = SceneFile::ValueToJson(*f.type, v);
                if (m_ed.SetComponentField(o.pointer, c, f.name, EditorJson::parse(j.dump()), &why))
                    Edited();
                else
                    m_status = why;
            }
        });
    }

    // A reference: what it names in the file, and any object with an id to
    // name instead (or a "#id/child" path typed in).
    void ReferencePicker(const EditorElement& e, const std::string& field) {
        EditorJson now = m_ed.FieldValue(e.index, field);
        std::string current = now.is_string() ? now.get<std::string>() : "(none)";
        std::string picked;
        // The "path" box below has the same label for each reference, so the field's name is added
        // to tell them apart.
        ImGui::PushID(field.c_str());
        if (ImGui::BeginCombo(field.c_str(), current.c_str())) {
            for (const std::string& t : m_ed.ReferenceTargets())
                if (ImGui::Selectable(t.c_str(), t == current)) picked = t;
            ImGui::EndCombo();
        }
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s", now.is_string() ? current.c_str() : "");
        if (ImGui::InputText("path", buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) picked = buf;
        ImGui::PopID();
        // Only a real change is written, so picking the current target again makes no undo step.
        // An empty box counts as no pick.
        if (!picked.empty() && picked != current && m_ed.SetField(e.index, field, picked)) Edited();
    }

    // The element's component with its template's values and the file's
    // overrides, rebuilt after every edit; references are left out.
    Component* Inspected(const EditorElement& e) {
        // Holds one component, for one element at one version. The timeline, the path handles and
        // the inspector all call this in a frame and must get the same object, since a drag
        // changes the values inside it before they are written.
        if (m_inspectedIndex == int(e.index) && m_inspectedVersion == m_version && m_inspected)
            return m_inspected.get();
        m_inspected.reset();
        m_inspectedIndex = int(e.index);
        m_inspectedVersion = m_version;
        const TypeDesc* t = ComponentRegistry::Find(e.elementType);
        if (!t || !t->create) return nullptr;
        m_inspected = t->create();
        void* rec = t->fromComponent(m_inspected.get());
        auto apply = [&](const PlainJson& fields) { ApplyFields(*t, rec, fields, e.pointer); };
        // The order gives the precedence: type defaults, then the template's values, then this
        // element's overrides. A field that is 1 in the template and 3 in the overrides shows 3.
        if (!e.templatePath.empty()) {
            // A template that is missing or does not parse leaves the defaults in place, and the
            // overrides are still applied on top.
            if (auto text = Resources::LoadText(e.templatePath, ".json")) try {
                    PlainJson tj = PlainJson::parse(*text);
                    for (const auto& comp : tj["object"].value("components", PlainJson::array()))
                        if (comp.value("type", "") == e.elementType) apply(comp);
                } catch (const std::exception&) {
                }
            const EditorJson& entry = m_ed.document()[EditorJson::json_pointer(e.pointer)];
            if (entry.contains("overrides") && entry["overrides"].contains(e.elementType))
                apply(PlainJson::parse(entry["overrides"][e.elementType].dump()));
        } else {
            const EditorJson& entry = m_ed.document()[EditorJson::json_pointer(e.pointer)];
            // An element written out in full has no overrides; its values stand in its own list of
            // components.
            for (const auto& comp : entry.value("components", EditorJson::array()))
                if (comp.value("type", "") == e.elementType) apply(PlainJson::parse(comp.dump()));
        }
        return m_inspected.get();
    }

    // One reflected value with the widget its type wants; true once an edit is done.
    bool Value(const char* label, const TypeDesc& t, void* v) {
        // Changes go straight into `v` while the user is still dragging or typing, but true comes
        // back only when the edit ends. Callers write the file on true, so one drag makes one undo
        // step. Records, lists and optionals call this again for their parts.
        ImGui::PushID(label);
        bool done = false;
        // Takes `n` floats in a row starting at `f`, so the vector types passed in must hold their
        // components next to each other in the order shown.
        auto drag = [&](float* f, int n) {
            switch (n) {
                case 1:
                    ImGui::DragFloat(label, f, 0.05f);
                    break;
                case 2:
                    ImGui::DragFloat2(label, f, 0.05f);
                    break;
                case 3:
                    ImGui::DragFloat3(label, f, 0.05f);
                    break;
                default:
                    ImGui::DragFloat4(label, f, 0.05f);
            }
            return ImGui::IsItemDeactivatedAfterEdit();
        };
        switch (t.kind) {
            case Kind::Bool:
                done = ImGui::Checkbox(label, static_cast<bool*>(v));
                break;
            case Kind::Int32:
                ImGui::InputInt(label, static_cast<std::int32_t*>(v));
                done = ImGui::IsItemDeactivatedAfterEdit();
                break;
            case Kind::Float:
                done = drag(static_cast<float*>(v), 1);
                break;
            case Kind::Double: {
                float f = static_cast<float>(*static_cast<double*>(v));
                if (drag(&f, 1)) {
                    *static_cast<double*>(v) = f;
                    done = true;
                }
                break;
            }
            case Kind::Vec2:
                done = drag(&static_cast<Vec2*>(v)->x, 2);
                break;
            case Kind::Vec3:
                done = drag(&static_cast<Vec3*>(v)->x, 3);
                break;
            case Kind::Vec4:
                done = drag(&static_cast<Vec4*>(v)->x, 4);
                break;
            case Kind::Color:
                ImGui::ColorEdit4(label, &static_cast<Color*>(v)->r);
                done = ImGui::IsItemDeactivatedAfterEdit();
                break;
            case Kind::String: {
                auto* s = static_cast<std::string*>(v);
                char buf[256];
                std::snprintf(buf, sizeof buf, "%s", s->c_str());
                if (ImGui::InputText(label, buf, sizeof buf)) *s = buf;
                done = ImGui::IsItemDeactivatedAfterEdit();
                break;
            }
            case Kind::Enum: {
                // A number without a name shows as "?" and stays as it is until a named one is
                // picked. A pick is a finished edit at once.
                std::int32_t cur = t.getEnum(v);
                const char* name = t.EnumName(cur);
                if (ImGui::BeginCombo(label, name ? name : "?")) {
                    for (const auto& [n, val] : t.enumerators)
                        if (ImGui::Selectable(n.c_str(), val == cur)) {
                            t.setEnum(v, val);
                            done = true;
                        }
                    ImGui::EndCombo();
                }
                break;
            }
            case Kind::Optional: {
                // Ticking the box creates a value and unticking removes it. Whether there is one
                // is asked again below, so that the item's widgets appear or vanish in this same
                // frame.
                bool has = t.has(v);
                if (ImGui::Checkbox((std::string(label) + " set").c_str(), &has)) {
                    if (has)
                        t.emplace(v);
                    else
                        t.reset(v);
                    done = true;
                }
                if (t.has(v)) {
                    ImGui::Indent();
                    // The call stands to the left of || on purpose: the other way round, a
                    // finished edit would skip it and the item would not be drawn in that frame.
                    // The list and record cases do the same.
                    done = Value(label, *t.item, t.at(v, 0)) || done;
                    ImGui::Unindent();
                }
                break;
            }
            case Kind::List: {
                std::size_t n = t.size(v);
                if (ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_DefaultOpen, "%s (%zu)", label, n)) {
                    // Items are labelled "[i]": their widgets take the room a name would.
                    ImGui::PushItemWidth(-40);
                    for (std::size_t i = 0; i < n; ++i) {
                        std::string item = "[" + std::to_string(i) + "]";
                        done = Value(item.c_str(), *t.item, t.at(v, i)) || done;
                    }
                    ImGui::PopItemWidth();
                    // The list is resized only after its items are drawn, as the loop runs to the
                    // old count. "+" adds at the end and "-" takes the last item off.
                    if (ImGui::SmallButton("+")) {
                        t.resize(v, n + 1);
                        done = true;
                    }
                    ImGui::SameLine();
                    if (n > 0 && ImGui::SmallButton("-")) {
                        t.resize(v, n - 1);
                        done = true;
                    }
                    ImGui::TreePop();
                }
                break;
            }
            case Kind::Record:
                if (ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_DefaultOpen)) {
                    t.ForEachField(v, [&](const FieldDesc& f, void* owner) {
                        done = Value(f.name.c_str(), *f.type, f.address(owner)) || done;
                    });
                    ImGui::TreePop();
                }
                break;
            case Kind::ObjectRef:
            case Kind::ComponentRef:
                ImGui::TextDisabled("%s: a reference (set in the file)", label);
                break;
            // Kinds without a widget are shown as JSON text and cannot be changed here.
            default:
                ImGui::TextDisabled("%s: %s", label, SceneFile::ValueToJson(t, v).dump().c_str());
        }
        ImGui::PopID();
        return done;
    }

    void TestPlayBar() {
        ImGui::SetNextWindowPos({10, 30}, ImGuiCond_Always);
        ImGui::Begin("Test-play", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
        ImGui::Text("Tap: Space or click.  Esc: back to the editor at z %.2f", m_playHead);
        // No controller in the world means no run state to show, so that line is left out.
        if (GameController* gc = GameController::Instance.Get()) {
            const char* s[] = {"idle", "running", "failed", "won"};
            // The clamp keeps the index inside the four names whatever number the state holds.
            ImGui::Text("run: %s", s[std::clamp(int(gc->m_state), 0, 3)]);
        }
        ImGui::End();
    }

    void QuitPopup() {
        // AllowQuit can be called from event handling, outside any ImGui frame, so it only leaves
        // a flag. OpenPopup has to be called here, at the same place in ImGui's ID stack as
        // BeginPopupModal. Clearing the flag makes it a single request.
        if (m_askQuit) {
            ImGui::OpenPopup("Unsaved changes");
            m_askQuit = false;
        }
        if (ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::Text("%s has changes that are not saved.", fs::path(m_ed.file()).filename().c_str());
            if (ImGui::Button("Save and quit")) {
                std::string why;
                // If saving fails the window stays open with the edits still in memory, and the
                // reason appears in the menu bar.
                if (m_ed.Save(&why))
                    m_quit = true;
                else
                    m_status = why;
                ImGui::CloseCurrentPopup();
            }
            ImGui::SameLine();
            if (ImGui::Button("Quit without saving")) {
                m_quit = true;
                ImGui::CloseCurrentPopup();
            }
            ImGui::SameLine();
            if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
    }

    // Takes the first audio source that names a clip. Called once, from the constructor, so the
    // peaks are not computed again at each rebuild of the world. Without a readable clip m_peaks
    // stays empty.
    void LoadWaveform() {
        for (AudioSource* a : m_world.FindObjectsOfType<AudioSource>(true))
            if (!a->clipPath.empty()) {
                if (auto clip = AudioClip::Load(a->clipPath)) m_peaks = Peaks(clip->file, kSlice, &m_clipSeconds);
                break;
            }
    }

    // Seconds per peak. Peaks is given it and Timeline divides by it, so both must use this one
    // value. It makes 100 peaks a second, or 18000 for a three-minute song.
    static constexpr double kSlice = 0.01;

    World& m_world;
    LevelEditor& m_ed;
    bool m_open = false, m_quit = false, m_askQuit = false, m_testPlay = false, m_scrubbing = false;
    // -1 means none for the selected element, the brush and the dragged element. m_division is the
    // number of grid lines to a beat.
    int m_selected = -1, m_brush = -1, m_division = 1, m_dragging = -1;
    std::set<int> m_selection;  // the box or Ctrl selection; m_selected is in it
    bool m_boxing = false, m_listening = false;
    int m_pathDrag = -1;  // control point being dragged in the timeline
    // Set by SelectedPath together with m_pathFieldValue, which points into m_inspected. They are
    // used to write the field when a dragged point is released.
    const FieldDesc* m_pathField = nullptr;
    void* m_pathFieldValue = nullptr;
    float m_pathYMin = 0, m_pathYMax = 1;
    ImVec2 m_boxFrom;
    // All but the view's length are z positions or distances in the level: where the dragged
    // element is now, where it began, and how far from its centre it was taken.
    double m_playHead = 0, m_viewFrom = 0, m_viewLength = 100, m_dragZ = 0, m_dragStart = 0, m_dragGrab = 0;
    std::vector<float> m_peaks;
    double m_clipSeconds = 0;
    // Belongs to the world and is found anew at each rebuild; null when the level has no main
    // camera or did not load.
    GameObject* m_camera = nullptr;
    Vec3 m_cameraStart;
    std::string m_status;
    char m_command[256] = {};
    // Counts the edits. The caches compare their own copy with it, and those copies start at -1,
    // so the first use always reads the document.
    long m_version = 0;
    std::unique_ptr<Component> m_inspected;
    int m_shownElement = -1;
    bool m_sceneFront = false, m_revealObject = false;
    std::array<int, 2> m_viewCorner{0, 0};
    static constexpr float kPaletteWidth = 230;
    // The Scene tab: its objects as of m_objectsVersion, the picked one, and
    // each shown component's values read from the file.
    std::vector<EditorObject> m_objects;
    long m_objectsVersion = -1;
    std::string m_object;
    std::map<std::string, std::unique_ptr<Component>> m_objectScratch;
    // Lists longer than this are not drawn item by item (a grid's cells).
    static constexpr std::size_t kLongList = 64;
    int m_inspectedIndex = -1;
    long m_inspectedVersion = -1;
    int m_viewDrag = -1;  // control point being dragged in the level's view
    // Distance from the camera at which the point was grabbed, the fallback when the pointer's ray
    // misses the plane of the point's x.
    float m_viewDragDepth = 10;
    std::vector<ImVec2> m_pathHandles;  // where the selected path's points were last drawn
    // Where each point was when a script first named it; offsets in later lines start from here.
    std::map<int, ImVec2> m_scriptPointAt;
    // A scripted session's pending lines and pointer.
    std::deque<std::string> m_queue;
    int m_wait = 0;
    bool m_scriptMouse = false, m_scriptMouseDown = false;
    ImVec2 m_scriptMousePos;
    float m_laneLeft = 0, m_laneWidth = 0, m_lanesTop = 0, m_laneHeight = 0;  // the timeline as last drawn
};
}  // namespace

int RunEditorWindow(const EditorRunOptions& o) {
    fs::path file = o.scene;
    // The scene may be a path or a bare name: a name that is not an existing file is looked up
    // under the content root with ".json" added.
    if (!fs::exists(file)) file = Resources::ContentRoot() / (o.scene + ".json");
    LevelEditor editor;
    std::string why;
    if (!editor.Open(file.string(), &why)) {
        std::fprintf(stderr, "hopbeat: cannot edit %s: %s\n", o.scene.c_str(), why.c_str());
        return 2;
    }
    // The editor and the world are declared before the window, which keeps references to both, so
    // the window is destroyed first.
    World world;
    EditorWindow window(world, editor);
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        if (!in) {
            std::fprintf(stderr, "hopbeat: the editor script %s cannot be read\n", o.script.c_str());
            return 2;
        }
        // Lines ahead of the first pointer or wait line already run here, before the window
        // exists. The rest are taken up by Draw as the frames go by.
        for (std::string line; std::getline(in, line);) window.Queue(line);
    }
    WindowOptions w;
    w.overlay = &window;
    w.debugDrawing = true;  // colliders, arcs and paths while editing
    w.stop = o.stop;
    w.frames = o.frames;
    w.screenshotPath = o.screenshotPath;
    // A run that ends in a screenshot advances by a fixed step, so the picture does not depend on
    // how fast the frames were drawn.
    if (!o.screenshotPath.empty()) w.fixedDt = 1.0 / 60.0;
    return RunWindowed(world, w);
}
