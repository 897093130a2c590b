// The bootstrap: creates and registers the data modules, the view modules and
// the app states. The app knows none of them by name: each adds itself with
// HB_REGISTER_DATA_MODULE / HB_REGISTER_VIEW_MODULE / HB_REGISTER_STATE in its
// own source file, with its place in the start-up order.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/Singleton.h"

class IDataModule;
class IViewModule;
class State;

class GameApp : public Singleton<GameApp> {
public:
    using DataModuleMaker = std::function<std::shared_ptr<IDataModule>()>;
    using ViewModuleMaker = std::function<std::shared_ptr<IViewModule>()>;
    using StateMaker = std::function<std::shared_ptr<State>()>;

    GameApp() = default;
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Data modules, then view modules, then states.
    void StarUp();
    // No message is registered at start.
    void RegisterAllMessage() {}
    // Each creates and registers what was added for it, in ascending order.
    void RegisterAllDataModules();
    void RegisterAllViewModules();
    void RegisterAllStates();

    // Called at static-init time by the registration macros. Adding under an
    // order that is taken replaces the earlier entry.
    static bool AddDataModule(int order, DataModuleMaker make);
    static bool AddViewModule(int order, ViewModuleMaker make);
    static bool AddState(int order, StateMaker make);

private:
    static std::map<int, DataModuleMaker>& DataModuleMakers();
    static std::map<int, ViewModuleMaker>& ViewModuleMakers();
    static std::map<int, StateMaker>& StateMakers();
};

#define HB_APP_REGISTER_CAT2(a, b) a##b
#define HB_APP_REGISTER_CAT(a, b) HB_APP_REGISTER_CAT2(a, b)
#define HB_APP_REGISTER(adder, Base, Type, order)                                          \
    [[maybe_unused]] static const bool HB_APP_REGISTER_CAT(hb_app_registered_, __LINE__) = \
        GameApp::adder(order, [] { return std::shared_ptr<Base>(std::make_shared<Type>()); })
#define HB_REGISTER_DATA_MODULE(Type, order) HB_APP_REGISTER(AddDataModule, IDataModule, Type, order)
#define HB_REGISTER_VIEW_MODULE(Type, order) HB_APP_REGISTER(AddViewModule, IViewModule, Type, order)
#define HB_REGISTER_STATE(Type, order) HB_APP_REGISTER(AddState, State, Type, order)
