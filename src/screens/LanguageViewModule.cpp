/*
 * Builds a grid of language buttons from a template and applies the one that is tapped. OnCreate
 * clones the "Node" object once per language into m_entries, OnOpen wires each clone to Choose,
 * and Choose hands the language to LanguageSetting::Change and then calls Highlight. Highlight
 * sets positions as well as colours, since a change to a right-to-left language mirrors the
 * columns.
 */
#include "screens/LanguageViewModule.h"

#include "app/GameApp.h"
#include "app/ViewModuleManager.h"
#include "app/ViewTools.h"
#include "platform/EngineServices.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneFile.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/LanguageSetting.h"
#include "screens/MenuNav.h"
#include "screens/ScreenTexts.h"

HB_REGISTER_VIEW_MODULE(LanguageViewModule, 8);

namespace {
const char* const kTemplate = "UI/LanguageUI";
const Color kChosen{1, 0.78f, 0.2f, 1};
const Color kChosenText{0.1f, 0.08f, 0.2f, 1};

GameObject* Named(const std::map<std::string, GameObject*>& objects, const std::string& name) {
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : it->second;
}
}  // namespace

GameObject* LanguageViewModule::OnCreate() {
    GameObject* root = SceneFile::InstantiateTemplate(Engine::world(), kTemplate);
    if (!root) return nullptr;  // the template's fault is logged with its file
    auto objects = ViewTools::CollectAllSceneObjects(*root);
    m_nodeTemplate.Reset(Named(objects, "Node"));
    m_content.Reset(Named(objects, "Content"));
    m_back.Reset(ViewTools::GetComponentByName<Button>(objects, "BackButton"));
    // All three are required: OnOpen uses m_back without a test, and the entries need a pattern
    // and a parent. The root is destroyed so that a failed creation does not leave a useless copy
    // in the world.
    if (!m_nodeTemplate || !m_content || !m_back) {
        Log::Error(std::string(kTemplate) + ": the language view needs \"Node\", \"Content\" and \"BackButton\"");
        root->world().Destroy(root);
        return nullptr;
    }
    m_root.Reset(root);
    // Entries from an earlier creation would refer to another root's objects, so the list starts
    // empty.
    m_entries.clear();
    for (const LanguageTexts::Info& info : LanguageTexts::Languages()) {
        GameObject& copy = SceneFile::Instantiate(*m_nodeTemplate);
        copy.SetParent(m_content.Get(), true);
        // Set after the parenting, so whatever scale that step leaves is replaced by one.
        copy.SetLocalScale(Vec3::One());
        copy.SetActive(true);
        Entry e{info.language, Ref<GameObject>(&copy), Ref<Text>(copy.GetComponentInChildren<Text>(true)),
                Ref<Image>(copy.GetComponent<Image>()), Ref<Button>(copy.GetComponent<Button>())};
        if (e.label) ScreenTexts::Show(*e.label, LanguageTexts::NameTextId(info.language));
        m_entries.push_back(e);
    }
    return root;
}

void LanguageViewModule::OnOpen(const std::any&) {
    std::weak_ptr<LanguageViewModule> self = weak_from_this();
    for (Entry& e : m_entries)
        if (e.button) {
            e.button->onClick.RemoveAllListeners();
            // The language is captured by value, so the listener does not depend on where
            // m_entries keeps its elements.
            e.button->onClick.AddListener([self, language = e.language] {
                if (auto view = self.lock()) view->Choose(language);
            });
        }
    m_back->onClick.RemoveAllListeners();
    m_back->onClick.AddListener([] { ViewModuleManager::Instance().CloseView(ViewNames::LanguageViewModule); });
    Highlight();
}

void LanguageViewModule::OnUpdate(float, float) {
    World* w = World::Current();
    if (w && MenuUi::BackPressed(w->input())) ViewModuleManager::Instance().CloseView(ViewNames::LanguageViewModule);
}

void LanguageViewModule::Choose(Language language) {
    LanguageSetting::Change(language, PreferenceStore::Current());
    // Runs after Change, so Current() already gives the new language and the grid can be mirrored
    // and recoloured from it.
    Highlight();
}

void LanguageViewModule::Highlight() {
    // Entries fill the rows in reading order from the template's place: from
    // the right in a right-to-left language.
    auto* rect = m_nodeTemplate ? m_nodeTemplate->GetComponent<RectTransform>() : nullptr;
    // A template without a RectTransform gets cells of 300 by 64.
    const Vec2 size = rect ? rect->sizeDelta : Vec2{300, 64};
    const float gap = 12;
    const Vec3 first = m_nodeTemplate ? m_nodeTemplate->localPosition() : Vec3::Zero();
    const bool rtl = LanguageTexts::Instance().RightToLeft();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        int column = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        // Only the column is mirrored; rows still run downwards. With two columns, entry 2 moves
        // from column 0 to column 1 and stays in row 1.
        if (rtl) column = kColumns - 1 - column;
        // Columns are centred on the template's x, and rows go down from its y. With cells of 300
        // by 64 and the gap of 12, columns 0 and 1 lie at -156 and +156, and row 1 lies at -76.
        if (GameObject* g = m_entries[i].object.Get())
            g->SetLocalPosition(first + Vec3{(column - (kColumns - 1) * 0.5f) * (size.x + gap),
                                             -static_cast<float>(row) * (size.y + gap), 0});
    }
    const Language current = LanguageTexts::Instance().Current();
    for (Entry& e : m_entries) {
        const bool chosen = e.language == current;
        if (e.back) e.back->color = chosen ? kChosen : Color{0.2f, 0.18f, 0.36f, 1};
        if (e.label) e.label->color = chosen ? kChosenText : Color::White();
    }
}
