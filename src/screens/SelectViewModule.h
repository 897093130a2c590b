// The level select list: one entry per level table row marked to be shown
// (isShow exactly 1), in file order. The view's root is a copy of the template
// "UI/SelectUI" made at each opening and destroyed at each closing.
#pragma once

#include <memory>
#include <vector>

#include "app/IViewModule.h"
#include "platform/Object.h"
#include "screens/SongLevels.h"

class Button;
class GameObject;
class Levels_table;
class Text;

class SelectViewModule : public IViewModule {
public:
    // One entry of the list.
    class Node {
    public:
        // Labels the entry with its row and makes a tap load that row.
        Node(GameObject& obj, std::shared_ptr<Levels_table> table);
        // An entry of the "Your music" list: a tap makes and plays the song's level.
        Node(GameObject& obj, const ISongLevels::Song& song);
        void OnDestroyLocal();
        // Loads the level this entry shows.
        void OnClickButtonHandle();

        Ref<GameObject> m_sceneObject;
        std::shared_ptr<Levels_table> m_table;
        std::string m_song;  // the song's file, for "Your music" entries
        Ref<Text> m_text;
        Ref<Button> m_button;
        // Not reached yet: shown as locked and does not load.
        bool m_locked = false;

    private:
        // The entry's "Best" label (best percentage, complete, locked).
        void ShowRecord(GameObject& obj);
    };

    // Room between entries, in layout units.
    static constexpr float kEntrySpacing = 12;
    // Entries shown at once (what fits between the title and the buttons);
    // a longer list scrolls.
    static constexpr int kShownEntries = 8;

    SelectViewModule() = default;

    ViewNames GetName() const override { return ViewNames::SelectViewModule; }
    GameObject* OnCreate() override;
    void OnOpen(const std::any& data) override;
    // The wheel and Page Up / Page Down scroll a long list.
    void OnUpdate(float, float) override;
    void OnClose() override;
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}

    const std::vector<Node>& nodes() const { return m_nodes; }
    // The list shows the player's own songs instead of the levels.
    bool showingSongs() const { return m_showSongs; }
    void ShowSongs(bool songs);
    // The song levels' difficulty one step on (or back), and the list again.
    void StepDifficulty(int direction);
    // The first entry shown; scrolls so that entry `index` is shown.
    int firstShown() const { return m_first; }
    void ShowEntry(int index);

private:
    Ref<GameObject> m_sceneObject;
    Ref<GameObject> m_nodeTemplate;
    Ref<GameObject> m_viewContent;
    std::vector<Node> m_nodes;
    bool m_showSongs = false;
    Ref<GameObject> m_songsHint;
    int m_first = 0;

    void Fill();
    GameObject& AddEntry();
    void ScrollTo(int first);
};
