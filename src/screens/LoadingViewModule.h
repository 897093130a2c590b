// The loading curtain: an upper and a lower half that slide together to hide
// the screen and apart to show it, optionally fading. Each run lasts
// m_duration seconds of real time and calls its callback once when it ends.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/IViewModule.h"
#include "platform/Math.h"
#include "platform/Object.h"

class GameObject;
class Image;
class Text;

class LoadingViewModule : public IViewModule {
public:
    enum class LoadingType : std::int32_t {
        Null = 0,    // no run
        Closed = 1,  // halves moving to the middle
        Opened = 2,  // halves moving apart
    };

    // Local positions of the halves, in layout units.
    static constexpr Vec3 kUpOpen{0, 400, 0};
    static constexpr Vec3 kDownOpen{0, -400, 0};
    static constexpr Vec3 kClosed{0, 0, 0};

    LoadingViewModule() = default;

    ViewNames GetName() const override { return ViewNames::LoadingViewModule; }
    // The pool's pre-placed loading root, with the images "Up" and "Down".
    GameObject* OnCreate() override;
    // `data` holds a LoadingType: shows the starting pose of that run (open
    // for Closed, closed for Opened) without starting it.
    void OnOpen(const std::any& data) override;
    void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
    // Ends any run; its callback is never called.
    void OnClose() override;
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}

    // Starts a run from wherever the halves are; `finished` (may be empty) is
    // called once when it reaches its length. Null only sets the fading flag.
    void Play(LoadingType type, std::function<void()> finished, bool isFading);
    // Restarts a run keeping the stored callbacks and fading flag.
    void OnOpenedTrigger();
    void OnClosedTrigger();
    void OnClickStateButton(GameObject& obj);

    // A line across the closed curtain (what is being made, or why it failed):
    // row `id` of the language table with its arguments; 0 hides it.
    void SetMessage(int id, std::vector<std::string> args = {});
    std::string message() const;

    LoadingType loadingType() const { return m_loadingType; }
    float duration() const { return m_duration; }

private:
    void Place(Vec3 up, Vec3 down);

    Ref<GameObject> m_sceneObject;
    Ref<Image> m_upObj;
    Ref<Image> m_downObj;
    Ref<Text> m_message;
    std::function<void()> m_openedAction;
    std::function<void()> m_closedAction;
    bool m_isFading = false;
    LoadingType m_loadingType = LoadingType::Null;
    float m_time = 0;
    float m_duration = 0.5f;
};
