/*
 * Checks how views are created, placed on a layer, updated and closed by the view manager, and
 * covers two small helpers the views use. Opening goes through a fixed path: make the root if
 * there is none, put it on the layer, then call OnOpen and RegisterEvents. A recording view writes
 * its calls into a vector shared by the fixture, and the real world objects show the placement.
 * The last two tests need no manager and build a world of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppTestFixture.h"
#include "app/EnumText.h"
#include "app/EventTriggerListener.h"
#include "app/ViewModuleManager.h"
#include "app/ViewTools.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace {
// A view that records its calls; its root is made in OnCreate.
class RecordingView : public IViewModule {
public:
    RecordingView(ViewNames name, World& world, std::vector<std::string>& calls)
        : m_name(name), m_world(world), m_calls(calls) {}
    ViewNames GetName() const override { return m_name; }
    // The root starts parentless, inactive, moved, scaled, turned and sized 300 by 200. None of
    // these match what an opened view should have, so the placement test passes only if opening
    // really resets each one.
    GameObject* OnCreate() override {
        Record("OnCreate");
        GameObject& root = m_world.CreateObject(EnumText(m_name));
        auto& rect = root.AddComponent<RectTransform>();
        rect.sizeDelta = {300, 200};
        root.SetLocalPosition({5, 6, 7});
        root.SetLocalScale({2, 2, 2});
        root.SetLocalEulerAngles({0, 0, 30});
        root.SetActive(false);
        return &root;
    }
    void OnOpen(const std::any& data) override {
        // An empty any, which the tests pass as {}, records plain "OnOpen", while 3 records
        // "OnOpen 3". The payload has to be an int, since any_cast throws on any other type.
        Record("OnOpen" + (data.has_value() ? " " + std::to_string(std::any_cast<int>(data)) : std::string()));
    }
    void OnUpdate(float, float) override {
        Record("OnUpdate");
        // Runs after the call is recorded, so whatever the hook triggers appears later in the list
        // than this view's own OnUpdate.
        if (onUpdate) onUpdate();
    }
    void OnClose() override { Record("OnClose"); }
    void RegisterEvents(EventSystemManager&) override { Record("RegisterEvents"); }
    void UnRegisterEvents(EventSystemManager&) override { Record("UnRegisterEvents"); }

    // Empty unless a test sets it; lets a test open or close views in the middle of an update
    // pass.
    std::function<void()> onUpdate;

private:
    void Record(const std::string& what) { m_calls.push_back(EnumText(m_name) + "." + what); }
    ViewNames m_name;
    World& m_world;
    std::vector<std::string>& m_calls;
};

class ViewModuleManagerTest : public AppTest {
protected:
    // Builds a pool with two layer roots. Their order in m_layerObjects matters, as the manager
    // finds First at index 0 and Second at index 1. Each layer already holds a sibling, so being
    // the last child differs from being the only one.
    ViewModuleManagerTest() {
        GameObject& poolObject = world.CreateObject("UIPool");
        poolObject.AddComponent<Canvas>();
        pool = &poolObject.AddComponent<UIPool>();
        for (const char* name : {"First", "Second"}) {
            GameObject& layer = world.CreateObject(name, &poolObject);
            layer.AddComponent<RectTransform>();
            world.CreateObject(std::string(name) + "Sibling", &layer);
            pool->m_layerObjects.emplace_back(layer);
        }
        views.SetPool(pool);
    }
    std::shared_ptr<RecordingView> Add(ViewNames name) {
        auto view = std::make_shared<RecordingView>(name, world, calls);
        // The second argument is the scene object; null means the root is still to be made, which
        // leaves OnCreate to the first open.
        views.RegisterViewModule(std::make_shared<ViewModuleData>(view, nullptr));
        return view;
    }
    // The name must be registered, because the record is dereferenced unchecked. The result is
    // null while the view has no root.
    GameObject* Root(ViewNames name) { return views.GetViewModuleData(name)->m_sceneObject.Get(); }

    ViewModuleManager& views = ViewModuleManager::Instance();
    UIPool* pool = nullptr;
    std::vector<std::string> calls;
};

// Counts exact matches of the whole "View.Call" text, not of parts of it.
int Count(const std::vector<std::string>& calls, const std::string& what) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
}
}  // namespace

TEST_F(ViewModuleManagerTest, OpeningPlacesTheRootLastOnItsLayerWithAResetPlacement) {
    Add(ViewNames::LoginViewModule);
    views.OpenView(ViewNames::LoginViewModule, 3, UILayers::Second);

    GameObject* root = Root(ViewNames::LoginViewModule);
    ASSERT_NE(root, nullptr);
    GameObject* layer = views.GetSceneObjectByUILayers(UILayers::Second);
    EXPECT_EQ(root->parent(), layer);
    // The sibling made by the fixture was there first, so this shows the root was appended behind
    // it.
    EXPECT_EQ(layer->children().back(), root);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(root->localPosition(), Vec3::Zero());
    EXPECT_EQ(root->localScale(), Vec3::One());
    EXPECT_EQ(root->localRotation(), Quat::Identity());
    EXPECT_EQ(root->GetComponent<RectTransform>()->sizeDelta, (Vec2{0, 0}));
    EXPECT_TRUE(views.IsOpened(ViewNames::LoginViewModule));
    EXPECT_EQ(calls, (std::vector<std::string>{"LoginViewModule.OnCreate", "LoginViewModule.OnOpen 3",
                                               "LoginViewModule.RegisterEvents"}));
}

TEST_F(ViewModuleManagerTest, TheRootIsMadeOnceAndAgainOnlyAfterItIsDestroyed) {
    Add(ViewNames::GameViewModule);
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    views.CloseView(ViewNames::GameViewModule);
    // The closed view kept its root, so this second open reuses it and OnCreate is still at one
    // call.
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    EXPECT_EQ(Count(calls, "GameViewModule.OnCreate"), 1);

    // Marked for destruction already counts as gone.
    GameObject* first = Root(ViewNames::GameViewModule);
    // The view is still open at this point and no frame is stepped before the next open. The
    // manager therefore has to notice the lost root by itself, without a close and without waiting
    // for the end of the frame.
    world.Destroy(first);
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    EXPECT_EQ(Count(calls, "GameViewModule.OnCreate"), 2);
    EXPECT_NE(Root(ViewNames::GameViewModule), first);
}

TEST_F(ViewModuleManagerTest, ClosingUnsubscribesBeforeOnCloseAndKeepsTheRootInactive) {
    Add(ViewNames::SelectViewModule);
    views.OpenView(ViewNames::SelectViewModule, {}, UILayers::First);
    calls.clear();
    // Events are unsubscribed first, so OnClose can tear things down without a handler still being
    // registered.
    views.CloseView(ViewNames::SelectViewModule);
    EXPECT_EQ(calls, (std::vector<std::string>{"SelectViewModule.UnRegisterEvents", "SelectViewModule.OnClose"}));
    GameObject* root = Root(ViewNames::SelectViewModule);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(root->parent(), views.GetSceneObjectByUILayers(UILayers::First));
    EXPECT_FALSE(views.IsOpened(ViewNames::SelectViewModule));
}

TEST_F(ViewModuleManagerTest, AMissingLayerRootAbandonsTheOpenAfterCreatingTheRoot) {
    Add(ViewNames::LoadingViewModule);
    pool->m_layerObjects.pop_back();  // no Second layer
    views.OpenView(ViewNames::LoadingViewModule, {}, UILayers::Second);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"layer sceneObject is null"}));
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_FALSE(views.IsOpened(ViewNames::LoadingViewModule));
    // The open stops between creating and placing the root: OnOpen and RegisterEvents are not
    // called, and the root stays inactive as OnCreate left it.
    EXPECT_EQ(calls, (std::vector<std::string>{"LoadingViewModule.OnCreate"}));
    ASSERT_NE(Root(ViewNames::LoadingViewModule), nullptr);
    EXPECT_FALSE(Root(ViewNames::LoadingViewModule)->activeSelf());

    // A destroyed layer root and a pool that is gone fail the same way.
    log.Clear();
    world.Destroy(pool->m_layerObjects[0].Get());
    // The step carries out the pending destruction, so the open below meets a layer that is really
    // gone.
    world.Step(0.1);
    views.OpenView(ViewNames::LoadingViewModule, {}, UILayers::First);
    world.Destroy(&pool->gameObject());
    world.Step(0.1);
    views.OpenView(ViewNames::LoadingViewModule, {}, UILayers::First);
    // One error for the missing layer and one for the missing pool, the log having been cleared
    // after the first case.
    EXPECT_EQ(log.Count("layer sceneObject is null"), 2u);
    EXPECT_FALSE(views.IsOpened(ViewNames::LoadingViewModule));
}

TEST_F(ViewModuleManagerTest, RegisteringUnderATakenNameReplacesTheRecordInPlace) {
    auto firstLogin = Add(ViewNames::LoginViewModule);
    Add(ViewNames::GameViewModule);
    auto secondLogin = Add(ViewNames::LoginViewModule);
    EXPECT_EQ(views.ViewCount(), 2u);
    EXPECT_EQ(views.GetViewModule<RecordingView>(ViewNames::LoginViewModule), secondLogin);
    EXPECT_EQ(views.GetViewModule<RecordingView>(ViewNames::SelectViewModule), nullptr);

    // Still updated first, where the replaced record stood.
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    views.OpenView(ViewNames::LoginViewModule, {}, UILayers::First);
    calls.clear();
    views.OnUpdate(0.1f, 0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"LoginViewModule.OnUpdate", "GameViewModule.OnUpdate"}));

    // Neither a null record nor a record without a view is added, as there would be no name to
    // file it under.
    views.RegisterViewModule(nullptr);
    views.RegisterViewModule(std::make_shared<ViewModuleData>(nullptr, nullptr));
    EXPECT_EQ(views.ViewCount(), 2u);
}

TEST_F(ViewModuleManagerTest, AViewOpenedDuringTheUpdatePassIsUpdatedThenOnlyIfRegisteredLater) {
    auto login = Add(ViewNames::LoginViewModule);
    Add(ViewNames::GameViewModule);
    Add(ViewNames::SelectViewModule);
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    // The game view opens one view registered before it and one after it.
    views.GetViewModule<RecordingView>(ViewNames::GameViewModule)->onUpdate = [this] {
        // Stops the hook from reopening the views on the second pass, once Select is open.
        if (!views.IsOpened(ViewNames::SelectViewModule)) {
            views.OpenView(ViewNames::LoginViewModule, {}, UILayers::First);
            views.OpenView(ViewNames::SelectViewModule, {}, UILayers::First);
        }
    };
    calls.clear();
    // The registration order is Login, Game, Select. When Game's hook runs, the pass is already
    // beyond Login but has not reached Select, so Select is updated in this pass and Login has to
    // wait for the next.
    views.OnUpdate(0.1f, 0.1f);
    EXPECT_EQ(Count(calls, "SelectViewModule.OnUpdate"), 1);
    EXPECT_EQ(Count(calls, "LoginViewModule.OnUpdate"), 0);
    calls.clear();
    views.OnUpdate(0.1f, 0.1f);
    EXPECT_EQ(Count(calls, "LoginViewModule.OnUpdate"), 1);
}

TEST_F(ViewModuleManagerTest, ClosedViewsAndViewsWithoutARootAreNotUpdated) {
    Add(ViewNames::LoginViewModule);
    Add(ViewNames::GameViewModule);
    views.OpenView(ViewNames::LoginViewModule, {}, UILayers::First);
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    views.CloseView(ViewNames::LoginViewModule);
    // The view still counts as opened by its own calls, since nothing closed it; the missing root
    // alone keeps it from being updated.
    world.Destroy(Root(ViewNames::GameViewModule));
    calls.clear();
    views.OnUpdate(0.1f, 0.1f);
    EXPECT_TRUE(calls.empty());
}

// An unknown view name is not an error here, unlike an unknown state name in the state manager.
TEST_F(ViewModuleManagerTest, UnregisteredViewsAreIgnoredSilently) {
    views.OpenView(ViewNames::LoginViewModule, {}, UILayers::First);
    views.CloseView(ViewNames::LoginViewModule);
    EXPECT_FALSE(views.IsOpened(ViewNames::LoginViewModule));
    EXPECT_TRUE(log.lines.empty()) << LogText();
}

TEST(ViewToolsTest, ARepeatedNameKeepsTheObjectVisitedLast) {
    World world;
    GameObject& root = world.CreateObject("Root");
    GameObject& a = world.CreateObject("A", &root);
    GameObject& firstText = world.CreateObject("Text", &a);
    GameObject& secondText = world.CreateObject("Text", &root);
    world.CreateObject("Leaf", &firstText);
    // Five objects share four names. A depth-first walk goes Root, A, first Text, Leaf, second
    // Text, so the second Text overwrites the first; going level by level would leave the first
    // one in the map. Leaf is still collected although its parent lost its entry.
    auto objects = ViewTools::CollectAllSceneObjects(root);
    EXPECT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects.at("Text"), &secondText);
    EXPECT_EQ(objects.at("Root"), &root);
    EXPECT_NE(objects.count("Leaf"), 0u);
}

TEST(EventTriggerListenerTest, UIPointerEventsReachTheCallbacksWithTheirObject) {
    World world;
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& target = world.CreateObject("Target", &canvas);
    target.AddComponent<RectTransform>().sizeDelta = {200, 200};
    EventTriggerListener& relay = EventTriggerListener::Get(target);
    // The first Get adds the component and later ones return the same one, so callbacks set
    // through one call are not lost by another.
    EXPECT_EQ(&EventTriggerListener::Get(target), &relay);
    EXPECT_EQ(target.GetComponents<EventTriggerListener>().size(), 1u);

    std::vector<std::string> seen;
    relay.onDown = [&](GameObject& go) { seen.push_back("down " + go.name()); };
    relay.onClick = [&](GameObject& go) { seen.push_back("click " + go.name()); };
    // onUp is left unset: the release is ignored.
    const Vec2 centre = world.input().windowSize() * 0.5f;
    world.input().PressPointer(centre);
    world.Step(0.1);
    EXPECT_FALSE(world.input().GetPointerDown());  // the press is the UI's, not a tap
    // Released at the same point in a later step, so press and release land on the same object and
    // count as a click.
    world.input().ReleasePointer(centre);
    world.Step(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"down Target", "click Target"}));
}
