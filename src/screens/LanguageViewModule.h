// The language choice: every language of the table, each named in itself; a
// tap makes it the player's language at once (LanguageSetting::Change), the
// chosen one is lit. The root is a copy of "UI/LanguageUI", made on the first
// opening and kept.
#pragma once

#include <vector>

#include "app/IViewModule.h"
#include "platform/Object.h"
#include "tables/LanguageTexts.h"

class Button;
class GameObject;
class Image;
class Text;

class LanguageViewModule : public IViewModule, public std::enable_shared_from_this<LanguageViewModule> {
public:
    struct Entry {
        Language language;
        Ref<GameObject> object;
        Ref<Text> label;
        Ref<Image> back;
        Ref<Button> button;
    };

    ViewNames GetName() const override { return ViewNames::LanguageViewModule; }
    GameObject* OnCreate() override;
    void OnOpen(const std::any& data) override;
    // Esc (or the pad's B) goes back.
    void OnUpdate(float, float) override;
    void OnClose() override {}
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}

    void Choose(Language language);
    const std::vector<Entry>& entries() const { return m_entries; }

    static constexpr int kColumns = 2;

private:
    // Places the entries in reading order and lights the chosen one.
    void Highlight();

    Ref<GameObject> m_root, m_nodeTemplate, m_content;
    Ref<Button> m_back;
    std::vector<Entry> m_entries;
};
