// Changing the language at run time: one CC_REFRESH_LANGUAGE, and every label
// with a text id (open views, closed ones, texts the views fill in) redrawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/EventSystemManager.h"
#include "app/ViewModuleManager.h"
#include "platform/EngineServices.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/LanguageSetting.h"
#include "screens/LanguageViewModule.h"
#include "screens/LoadingViewModule.h"
#include "screens/LoginViewModule.h"
#include "screens/ScreensTest.h"
#include "screens/SelectViewModule.h"

namespace {
// The handler is a plain function, so its count lives outside the fixture. The constructor sets it
// to 0, as it would otherwise carry over from the test before.
int g_refreshes = 0;
void CountRefresh(LocalMessageType, const std::any&) { ++g_refreshes; }

// Makes LanguageTexts the engine's text source for the length of one test. That happens before the
// pool is loaded and the views are registered, so their labels never start from another source.
class LanguageTest : public ScreensTest {
protected:
    LanguageTest() {
        // Starts from a copy of the services in force and replaces the text source alone. Install
        // hands back the earlier set, which the destructor puts in place again.
        EngineServices services = Engine::services();
        services.texts = &LanguageTexts::Instance();
        m_previous = Engine::Install(services);
        // LanguageTexts is one instance shared by all tests, so a language chosen in an earlier
        // one has to be dropped before the first label is read.
        LanguageTexts::Instance().ResetForTesting();
        LoadShippedPool();
        views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<LoginViewModule>(), nullptr));
        views.RegisterViewModule(std::make_shared<ViewModuleData>(select, nullptr));
        views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<LoadingViewModule>(), nullptr));
        views.RegisterViewModule(std::make_shared<ViewModuleData>(choice, nullptr));
        // The view manager and the counter listen on the same bus, so a single event both redraws
        // the views and is counted.
        ViewModuleManager::ListenForLanguage(bus);
        g_refreshes = 0;
        bus.RegisterEvent(LocalMessageType::CC_REFRESH_LANGUAGE, HandleEvent(&CountRefresh));
    }
    ~LanguageTest() override {
        LanguageTexts::Instance().ResetForTesting();
        Engine::Install(m_previous);
    }
    // A missing view, object or Text gives a "<no label ...>" string with the path in it, so a
    // failed comparison names the label that was not found.
    std::string Label(ViewNames view, const std::string& path) {
        GameObject* root = Root(view);
        GameObject* g = root ? root->Find(path) : nullptr;
        Text* t = g ? g->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no label " + path + ">";
    }
    // This fixture registers no module for the HUD, so its label is reached by the full path
    // through the launcher's pool and not through Root.
    std::string HudStart() {
        GameObject* g = world.Find("GameLauncher/UIPool/First/GameUI/StartButton/Label");
        return g ? g->GetComponent<Text>()->text : "<no start label>";
    }

    ViewModuleManager& views = ViewModuleManager::Instance();
    EventSystemManager& bus = EventSystemManager::Instance();
    std::shared_ptr<SelectViewModule> select = std::make_shared<SelectViewModule>();
    std::shared_ptr<LanguageViewModule> choice = std::make_shared<LanguageViewModule>();

private:
    EngineServices m_previous;
};
}  // namespace

TEST_F(LanguageTest, ChangingTheLanguageSendsOneRefreshAndRedrawsEveryLabel) {
    views.OpenView(ViewNames::LoginViewModule, {}, UILayers::First);
    views.OpenView(ViewNames::SelectViewModule, {}, UILayers::First);
    views.OpenView(ViewNames::LoadingViewModule, LoadingViewModule::LoadingType::Opened, UILayers::Second);
    // One frame takes the login progress to 10%; the next Frame() below takes it to 20%.
    Frame();
    EXPECT_EQ(Label(ViewNames::LoginViewModule, "Tagline"), "tap to jump, run to the beat");
    EXPECT_EQ(Label(ViewNames::LoginViewModule, "ProgressTxt"), "progress 10%");
    EXPECT_EQ(Label(ViewNames::SelectViewModule, "Title"), "Choose a level");
    // Stops the test on failure, since nodes()[0] is read right after.
    ASSERT_FALSE(select->nodes().empty());
    EXPECT_EQ(select->nodes()[0].m_text->text, "id = 9000 , levelName = Old");
    EXPECT_EQ(HudStart(), "Tap to start") << "the HUD is closed; its label still has its text";

    LanguageSetting::Change(Language::Japanese, prefs);
    EXPECT_EQ(g_refreshes, 1);
    EXPECT_EQ(prefs.GetString(LanguageSetting::kKey), "ja");
    EXPECT_EQ(Label(ViewNames::LoginViewModule, "Tagline"), "タップでジャンプ、ビートに乗って走ろう");
    // Still 10%: the refresh writes the current value again in the new language and does not
    // advance the progress.
    EXPECT_EQ(Label(ViewNames::LoginViewModule, "ProgressTxt"), "進捗 10%");
    EXPECT_EQ(Label(ViewNames::SelectViewModule, "Title"), "レベルを選択");
    // The view builds this text from a table row, so it has to be composed again. The words around
    // the values change, while the id 9000 and the level name Old stay.
    EXPECT_EQ(select->nodes()[0].m_text->text, "ID 9000 ・ レベル Old");
    EXPECT_EQ(HudStart(), "タップしてスタート");
    // The logo reads the same in Japanese; a redraw that emptied it or showed its text id would
    // fail here.
    EXPECT_EQ(Label(ViewNames::LoadingViewModule, "Up/Logo"), "hopbeat");
    Frame();
    EXPECT_EQ(Label(ViewNames::LoginViewModule, "ProgressTxt"), "進捗 20%") << "texts set later use the new language";

    LanguageSetting::Change(Language::Japanese, prefs);
    EXPECT_EQ(g_refreshes, 1) << "the same language again changes nothing";

    LanguageSetting::Change(Language::Arabic, prefs);
    EXPECT_EQ(g_refreshes, 2);
    EXPECT_TRUE(TextSource::Current().RightToLeft());
    // No frame has run since the last check, so the value is still 20. The percent sign belongs to
    // the translated text and changes with it, while the digits do not.
    EXPECT_EQ(Label(ViewNames::LoginViewModule, "ProgressTxt"), "التقدم 20٪");
    EXPECT_EQ(HudStart(), "انقر للبدء");
}

TEST_F(LanguageTest, AViewOpenedAfterTheChangeShowsTheNewLanguage) {
    LanguageSetting::Change(Language::Russian, prefs);
    // The view was closed when the refresh went out, so it has to take the current language as it
    // opens, for its fixed title and for the rows it fills in.
    views.OpenView(ViewNames::SelectViewModule, {}, UILayers::First);
    EXPECT_EQ(Label(ViewNames::SelectViewModule, "Title"), "Выберите уровень");
    EXPECT_EQ(select->nodes()[0].m_text->text, "id = 9000 , уровень = Old");
}

TEST_F(LanguageTest, TheStoredChoiceWinsOverTheSystemAndABadOneIsWarned) {
    prefs.SetString(LanguageSetting::kKey, "ko");
    EXPECT_EQ(LanguageSetting::Stored(prefs), Language::Korean);
    prefs.SetString(LanguageSetting::kKey, "xx");
    // Compared with FromEnvironment() and not with a fixed language, because the result depends on
    // the machine that runs the test.
    EXPECT_EQ(LanguageSetting::Stored(prefs), LanguageTexts::FromEnvironment());
    EXPECT_EQ(log.Count("preferences: \"xx\" under \"Language\" names no language; the system's is used"), 1u);
}

TEST_F(LanguageTest, TheLanguageChoiceNamesEachLanguageInItselfAndATapSwitches) {
    views.OpenView(ViewNames::LanguageViewModule, {}, UILayers::First);
    // The same labels, buttons and objects are used after each tap below, so a language change has
    // to update the entries in place and not build new ones.
    const auto& entries = choice->entries();
    // Checked first because the entries are then read by position: `names` holds twelve in the
    // same order, and indices 9, 10 and 11 are Russian, Arabic and Korean.
    ASSERT_EQ(entries.size(), LanguageTexts::kCount);
    const std::vector<std::string> names{"English", "Español",  "简体中文",   "繁體中文", "日本語",  "Français",
                                         "Deutsch", "Italiano", "Nederlands", "Русский",  "العربية", "한국어"};
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].label->text, names[i]);
    EXPECT_EQ(Label(ViewNames::LanguageViewModule, "Title"), "Language");

    entries[9].button->onClick.Invoke();  // Русский
    EXPECT_EQ(g_refreshes, 1);
    EXPECT_EQ(prefs.GetString(LanguageSetting::kKey), "ru");
    EXPECT_EQ(Label(ViewNames::LanguageViewModule, "Title"), "Язык");
    EXPECT_EQ(Label(ViewNames::LanguageViewModule, "BackButton/Label"), "Назад");
    EXPECT_EQ(entries[9].label->text, "Русский") << "names stay in their own language";
    // The red channel alone is enough to tell the chosen entry's background from another one's.
    EXPECT_NE(entries[9].back->color.r, entries[0].back->color.r) << "the chosen one is lit";

    // The first two entries sit side by side. In Russian the first is on the left; the switch to
    // Arabic has to move it to the right of the second without the view being reopened.
    EXPECT_LT(entries[0].object->localPosition().x, entries[1].object->localPosition().x);
    entries[10].button->onClick.Invoke();  // العربية
    EXPECT_GT(entries[0].object->localPosition().x, entries[1].object->localPosition().x)
        << "right to left, the list reads from the right";
    // The last entry; a list that was off by one against the languages would show it here.
    entries[11].button->onClick.Invoke();
    EXPECT_EQ(LanguageTexts::Instance().Current(), Language::Korean);
    GameObject* back = Root(ViewNames::LanguageViewModule)->Find("BackButton");
    back->GetComponent<Button>()->onClick.Invoke();
    EXPECT_FALSE(views.IsOpened(ViewNames::LanguageViewModule));
}
