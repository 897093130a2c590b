// The screens' side of a level: the curtain, the HUD and the level data
// module, found through the app's registries as the level end sequences need
// them. Installed for every level that runs in this program.
#include <climits>
#include <optional>

#include "app/DataModuleManager.h"
#include "app/ViewModuleManager.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "play/ILevelScreens.h"
#include "screens/GameViewModule.h"
#include "screens/LevelDataModule.h"
#include "screens/LoadingViewModule.h"
#include "screens/SongLevels.h"

namespace {
class LevelScreens final : public ILevelScreens {
public:
    std::optional<int> CurrentLevelID() override {
        if (auto level = LevelData()) return level->CurrentLevelID();
        return std::nullopt;
    }

    void CloseCurtain(std::function<void()> closed) override {
        auto& views = ViewModuleManager::Instance();
        views.OpenView(ViewNames::LoadingViewModule, LoadingViewModule::LoadingType::Closed, UILayers::Second);
        auto curtain = views.GetViewModule<LoadingViewModule>(ViewNames::LoadingViewModule);
        if (curtain && views.IsOpened(ViewNames::LoadingViewModule))
            curtain->Play(LoadingViewModule::LoadingType::Closed, std::move(closed), true);
        else if (closed)
            closed();
    }

    bool OpenCurtain(std::function<void()> opened) override {
        auto curtain = ViewModuleManager::Instance().GetViewModule<LoadingViewModule>(ViewNames::LoadingViewModule);
        if (!curtain) return false;
        curtain->Play(LoadingViewModule::LoadingType::Opened, std::move(opened), true);
        return true;
    }

    void CloseCurtainView() override { ViewModuleManager::Instance().CloseView(ViewNames::LoadingViewModule); }

    void ShowStart() override {
        if (auto hud = ViewModuleManager::Instance().GetViewModule<GameViewModule>(ViewNames::GameViewModule)) {
            hud->m_state = GameViewModule::ViewState::Start;
            hud->SwitchState(GameViewModule::ViewState::Start);
        }
    }

    void AdvanceLevel() override {
        // A level made from the player's song is no step of the progression.
        if (ISongLevels::IsSongScene(Engine::world().scenes().activeSceneName())) return;
        if (auto level = LevelData()) {
            // Saturates: a damaged file's INT_MAX must not wrap to a negative number.
            const int num = level->CurrentLevelNum();
            level->SetCurrentLevelNum(num < INT_MAX ? num + 1 : num);
            level->RefreshData();
        }
    }

private:
    static std::shared_ptr<LevelDataModule> LevelData() {
        return DataModuleManager::Instance().GetDataModule<LevelDataModule>(DataNames::LevelDataModule);
    }
};

LevelScreens s_levelScreens;
[[maybe_unused]] const bool s_installed = (ILevelScreens::Install(&s_levelScreens), true);
}  // namespace
