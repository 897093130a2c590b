/*
 * Builds and runs the scrolling list from which the player starts a level or one of their own
 * songs. OnCreate wires the template's fixed buttons; OnOpen and ShowSongs then run Fill, which
 * makes a Node per shown row or song and has ScrollTo place the visible window. A tap hands the
 * level id or song file to the loading state and then activates that state. m_nodes, m_showSongs
 * and m_first are shared by these steps: switching the list or the difficulty destroys the entries
 * and fills again, so locks and records are read anew.
 */
#include "screens/SelectViewModule.h"

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "app/StateManager.h"
#include "app/ViewTools.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/EditorLink.h"
#include "screens/LevelRecords.h"
#include "screens/LoadingSelectToGameState.h"
#include "screens/RunShell.h"
#include "screens/ScreenTexts.h"
#include "screens/TextIds.h"
#include "tables/LocalDataManager.h"

HB_REGISTER_VIEW_MODULE(SelectViewModule, 2);

namespace {
const char* const kTemplate = "UI/SelectUI";

// A name the template lacks gives null, which the callers test or put in a Ref.
GameObject* Named(const std::map<std::string, GameObject*>& objects, const std::string& name) {
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : it->second;
}

// The loading state takes the tapped row, so the level shown is the level played.
void LoadLevel(int levelID) {
    Log::Info("OnClickButtonHandle");
    if (auto loading =
            StateManager::Instance().GetState<LoadingSelectToGameState>(StateNames::LoadingSelectToGameState))
        loading->RequestLevel(levelID);
    // Activated after the request is stored, so the loading state already knows its level when it
    // starts.
    StateManager::Instance().ActiveState(StateNames::LoadingSelectToGameState);
}
}  // namespace

// The table row must not be null, since it is read without a test; Fill skips null rows before it
// gets here.
SelectViewModule::Node::Node(GameObject& obj, std::shared_ptr<Levels_table> table)
    : m_sceneObject(obj), m_table(std::move(table)) {
    auto objects = ViewTools::CollectAllSceneObjects(obj);
    m_text.Reset(ViewTools::GetComponentByName<Text>(objects, "Text"));
    if (m_text)
        ScreenTexts::Show(*m_text, TextIds::kLevelSelectEntry, {std::to_string(m_table->id), m_table->levelName.str()});
    m_button.Reset(obj.GetComponent<Button>());
    // Sets m_locked and the button's interactable flag. The click listener added below does not
    // look at the lock itself, so a locked entry depends on that flag to refuse taps.
    ShowRecord(obj);
    if (m_button) {
        // The id, not this entry: entries move when the list grows.
        const int levelID = m_table->id;
        m_button->onClick.AddListener([levelID] { LoadLevel(levelID); });
    }
    // "Edit" opens the level's scene in the editor, locked or not.
    if (GameObject* edit = obj.Find("Edit")) {
        auto* button = edit->GetComponent<Button>();
        // The template's button is hidden when it has no Button component or no editor can be
        // reached.
        edit->SetActive(button && EditorLink::Available());
        if (button) {
            const std::string scene = "Scenes/" + m_table->levelName.str();
            button->onClick.AddListener([scene] { EditorLink::Open(scene); });
        }
    }
}

// Works out whether the entry is locked, then sets its label and button to match. The records are
// read once, when the entry is made; a later win shows only after the list is filled again.
void SelectViewModule::Node::ShowRecord(GameObject& obj) {
    // Which levels the player has reached: the first shown one, any played
    // before, and the one after a level won.
    const std::string name = m_table->levelName.str();
    LevelRecords records = LevelRecords::Current();
    bool reached = records.Reached(name);
    if (!reached) {
        std::string previous;
        bool first = true;
        const auto& rows =
            LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance().GetAllElements();
        // Walks the table in file order, remembering the closest shown row before this one. Hidden
        // rows are passed over and block nothing: with rows 1 (shown), 2 (hidden) and 3 (shown),
        // level 3 opens once level 1 is won.
        for (const auto& row : rows) {
            if (!row || row->isShow != 1) continue;
            if (row->id == m_table->id) {
                // The first shown level is open without any record. A preceding row with an empty
                // name unlocks nothing, as no win can be looked up for it.
                reached = first || (!previous.empty() && records.Wins(previous) > 0);
                break;
            }
            first = false;
            previous = row->levelName;
        }
    }
    m_locked = !reached;
    if (GameObject* best = obj.Find("Best"))
        if (auto* text = best->GetComponent<Text>())
            ScreenTexts::Show(*text,
                              m_locked                 ? TextIds::kLocked
                              : records.Wins(name) > 0 ? TextIds::kComplete
                                                       : TextIds::kBest,
                              {std::to_string(records.Best(name))});
    if (auto* button = obj.GetComponent<Button>()) button->interactable = !m_locked;
}

namespace {
void LoadSong(const std::string& file) {
    Log::Info("OnClickButtonHandle " + file);
    if (auto loading =
            StateManager::Instance().GetState<LoadingSelectToGameState>(StateNames::LoadingSelectToGameState))
        loading->RequestSong(file);
    StateManager::Instance().ActiveState(StateNames::LoadingSelectToGameState);
}
}  // namespace

// m_table stays null and m_locked stays false for a song, so code that walks over the entries must
// test m_table before using it.
SelectViewModule::Node::Node(GameObject& obj, const ISongLevels::Song& song) : m_sceneObject(obj), m_song(song.file) {
    auto objects = ViewTools::CollectAllSceneObjects(obj);
    m_text.Reset(ViewTools::GetComponentByName<Text>(objects, "Text"));
    if (m_text) {
        // A song's title is its own, in no language.
        m_text->textId = 0;
        m_text->text = song.title;
    }
    m_button.Reset(obj.GetComponent<Button>());
    // A song's level is made, not authored: there is nothing to open in the editor.
    if (GameObject* edit = obj.Find("Edit")) edit->SetActive(false);
    // A song's records are kept under its level's scene, which names the song's bytes.
    // Each difficulty makes its own level, with its own records.
    std::string scene = ISongLevels::Installed()
                            ? ISongLevels::Installed()->SceneNameOf(song.file, ISongLevels::Chosen())
                            : std::string();
    if (GameObject* best = obj.Find("Best"))
        if (auto* text = best->GetComponent<Text>()) {
            LevelRecords records = LevelRecords::Current();
            // The cases go from strongest to weakest: an empty scene name, which is also what a
            // missing song source gives, then a win, then any attempt, then a song not tried yet.
            // A song with three attempts, no win and a best of 47 shows the best text with 47.
            if (scene.empty())
                ScreenTexts::Show(*text, TextIds::kSongUnreadable);
            else if (records.Wins(scene) > 0)
                ScreenTexts::Show(*text, TextIds::kComplete);
            else if (records.Attempts(scene) > 0)
                ScreenTexts::Show(*text, TextIds::kBest, {std::to_string(records.Best(scene))});
            else
                ScreenTexts::Show(*text, TextIds::kSongNew);
        }
    if (m_button) {
        // The song is only borrowed for this call, so the listener keeps its own copy of the file
        // name.
        const std::string file = song.file;
        m_button->onClick.AddListener([file] { LoadSong(file); });
    }
}

// Node has no destructor that removes its scene object, so this must run before the node is
// dropped from m_nodes; otherwise the copy would stay on the screen. An object that is already
// gone is skipped.
void SelectViewModule::Node::OnDestroyLocal() {
    if (GameObject* obj = m_sceneObject.Get()) obj->world().Destroy(obj);
}

// Does what a tap does, for callers other than the button. It tests the lock itself because it
// goes past the button's interactable flag.
void SelectViewModule::Node::OnClickButtonHandle() {
    if (!m_song.empty())
        LoadSong(m_song);
    else if (m_table && !m_locked)
        LoadLevel(m_table->id);
}

GameObject* SelectViewModule::OnCreate() {
    GameObject* root = SceneFile::InstantiateTemplate(Engine::world(), kTemplate);
    if (!root) return nullptr;  // the template's fault is logged with its file
    m_sceneObject.Reset(root);
    auto objects = ViewTools::CollectAllSceneObjects(*root);
    m_nodeTemplate.Reset(Named(objects, "Node"));
    m_viewContent.Reset(Named(objects, "Content"));
    // A missing object is logged but the view still opens; Fill then returns at once and the list
    // stays empty.
    if (!m_nodeTemplate || !m_viewContent)
        Log::Error(std::string(kTemplate) + ".json: the level list needs objects named \"Content\" and \"Node\"");
    // Back to the level being played (the player came from its start screen or pause menu).
    if (GameObject* back = Named(objects, "Back"))
        if (auto* button = back->GetComponent<Button>())
            button->onClick.AddListener([] {
                if (RunShell* shell = RunShell::Instance.Get()) shell->LeaveLevelSelect();
            });
    // Levels and the player's own songs share the list; this button switches.
    if (GameObject* songs = Named(objects, "Songs")) {
        // Without a song source there is no second list to switch to, so the button is hidden.
        // Fill keeps it that way.
        songs->SetActive(ISongLevels::Installed() != nullptr);
        if (auto* button = songs->GetComponent<Button>())
            button->onClick.AddListener([this] { ShowSongs(!m_showSongs); });
    }
    // Easy, normal, hard and round again; the list's records follow.
    if (GameObject* difficulty = Named(objects, "Difficulty"))
        if (auto* button = difficulty->GetComponent<Button>())
            button->onClick.AddListener([this] { StepDifficulty(1); });
    m_songsHint.Reset(Named(objects, "SongsHint"));
    return root;
}

// Adding 3 before the second remainder keeps the result in 0..2 for steps back too, since C++
// gives -1 % 3 as -1: from 0 a step of -1 gives (-1 + 3) % 3 = 2. The choice is made before the
// refill, because the entries' records depend on it.
void SelectViewModule::StepDifficulty(int direction) {
    const int next = ((static_cast<int>(ISongLevels::Chosen()) + direction) % 3 + 3) % 3;
    ISongLevels::Choose(static_cast<ISongLevels::Difficulty>(next));
    ShowSongs(true);
}

// The old entries go first because Fill only appends; skipping this would mix both lists.
void SelectViewModule::ShowSongs(bool songs) {
    for (Node& node : m_nodes) node.OnDestroyLocal();
    m_nodes.clear();
    // Asking for songs without a song source falls back to the levels, so Fill can use the source
    // without a null test.
    m_showSongs = songs && ISongLevels::Installed();
    Fill();
}

// Both the template and the content object must exist; Fill checks them before its first call.
GameObject& SelectViewModule::AddEntry() {
    GameObject* nodeTemplate = m_nodeTemplate.Get();
    GameObject& copy = SceneFile::Instantiate(*nodeTemplate);
    copy.SetParent(m_viewContent.Get(), true);
    copy.SetLocalScale(Vec3::One());
    copy.SetActive(false);  // ScrollTo places and shows it
    return copy;
}

// Entries stack downwards from the template's place, as a list does; those
// scrolled past are hidden.
void SelectViewModule::ScrollTo(int first) {
    const int count = static_cast<int>(m_nodes.size());
    // Keeps the window inside the list: with 12 entries the first shown one lies in 0..4, and with
    // 8 or fewer it is 0. The max keeps the upper bound from dropping below the lower one, which
    // std::clamp does not allow.
    m_first = std::clamp(first, 0, std::max(0, count - kShownEntries));
    GameObject* nodeTemplate = m_nodeTemplate.Get();
    if (!nodeTemplate) return;
    auto* templateRect = nodeTemplate->GetComponent<RectTransform>();
    // One entry's height plus the gap; without a RectTransform on the template only the gap is
    // left.
    const float step = (templateRect ? templateRect->sizeDelta.y : 0) + kEntrySpacing;
    for (int i = 0; i < count; ++i) {
        GameObject* entry = m_nodes[static_cast<std::size_t>(i)].m_sceneObject.Get();
        if (!entry) continue;
        // The entry at m_first takes the template's own place, and the next ones go down one step
        // each. Hidden entries keep their old position until they are shown again.
        const bool shown = i >= m_first && i < m_first + kShownEntries;
        if (shown)
            entry->SetLocalPosition(nodeTemplate->localPosition() - Vec3{0, step * static_cast<float>(i - m_first), 0});
        entry->SetActive(shown);
    }
}

// Scrolls as little as possible. With entries 0..7 in view, index 10 gives a first entry of 10 - 8
// + 1 = 3, so 3..10 are shown; an index already in view moves nothing.
void SelectViewModule::ShowEntry(int index) {
    if (index < 0) return;
    if (index < m_first)
        ScrollTo(index);
    else if (index >= m_first + kShownEntries)
        ScrollTo(index - kShownEntries + 1);
}

// A list that fits needs no scrolling. Keys pressed in the same frame are added up, so opposite
// ones cancel, and ScrollTo clamps a page step that goes past an end.
void SelectViewModule::OnUpdate(float, float) {
    if (m_nodes.size() <= static_cast<std::size_t>(kShownEntries)) return;
    const Input& in = Engine::world().input();
    int by = 0;
    if (in.KeyDown(Input::kWheelUp)) by -= 1;
    if (in.KeyDown(Input::kWheelDown)) by += 1;
    if (in.KeyDown("PageUp")) by -= kShownEntries;
    if (in.KeyDown("PageDown")) by += kShownEntries;
    if (by != 0) ScrollTo(m_first + by);
}

void SelectViewModule::Fill() {
    if (!m_nodeTemplate || !m_viewContent) return;
    // Shows or hides a named object under the root and writes the text into the Text components
    // collected from it, so a button's nested label is reached as well. A name the template lacks
    // is ignored.
    auto label = [&](const char* name, int id, bool show, std::vector<std::string> args = {}) {
        if (!m_sceneObject) return;
        if (GameObject* obj = m_sceneObject->Find(name)) {
            obj->SetActive(show);
            if (!show || id == 0) return;
            auto objects = ViewTools::CollectAllSceneObjects(*obj);
            for (const auto& [n, o] : objects)
                if (auto* t = o->GetComponent<Text>()) ScreenTexts::Show(*t, id, args);
        }
    };
    if (m_showSongs) {
        ISongLevels* songs = ISongLevels::Installed();
        for (const ISongLevels::Song& song : songs->List()) {
            GameObject& entry = AddEntry();
            m_nodes.emplace_back(entry, song);
        }
        ScrollTo(0);
        // The hint appears only while no songs are found, and names the folder they are looked for
        // in.
        label("SongsHint", TextIds::kSongsHint, m_nodes.empty(), {songs->Folder()});
        // The button names the list it leads to, not the one on show.
        label("Songs", TextIds::kLevels, true);
        // Indexed by the difficulty's number, so the order must match the enum; a fourth
        // difficulty would need an entry here and a new modulus in StepDifficulty.
        constexpr int kDifficultyTexts[] = {TextIds::kSongsEasy, TextIds::kSongsNormal, TextIds::kSongsHard};
        label("Difficulty", kDifficultyTexts[static_cast<int>(ISongLevels::Chosen())], true);
        label("Title", TextIds::kYourMusic, true);
        return;
    }
    label("SongsHint", 0, false);
    label("Difficulty", 0, false);
    // label would switch the button on again, so without a song source it is left hidden as
    // OnCreate set it.
    if (ISongLevels::Installed()) label("Songs", TextIds::kYourMusic, true);
    label("Title", TextIds::kLevelSelectTitle, true);
    const auto& rows =
        LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance().GetAllElements();
    for (const auto& row : rows) {
        if (!row || row->isShow != 1) continue;
        GameObject& entry = AddEntry();
        m_nodes.emplace_back(entry, row);
    }
    ScrollTo(0);
}

// Each opening starts with the levels, whatever list was shown last. Fill relies on m_nodes being
// empty here, which OnClose sees to.
void SelectViewModule::OnOpen(const std::any&) {
    m_showSongs = false;
    Fill();
}

void SelectViewModule::OnClose() {
    for (Node& node : m_nodes) node.OnDestroyLocal();
    m_nodes.clear();
    if (GameObject* root = m_sceneObject.Get()) root->world().Destroy(root);
}
