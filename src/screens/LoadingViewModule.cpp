/*
 * Slides two images between an open pose, 400 units above and below the centre, and a closed pose
 * at the centre, then tells whoever started the run that it has ended. OnOpen only sets a starting
 * pose; Play or one of the triggers picks a direction and zeroes m_time, and OnUpdate does the
 * moving from then on. m_loadingType is the switch between them: while it is Null, OnUpdate does
 * nothing. Opening and closing have separate callback slots, so arming one direction leaves the
 * other's callback alone.
 */
#include "screens/LoadingViewModule.h"

#include <algorithm>
#include <utility>

#include "app/GameApp.h"
#include "app/StateManager.h"
#include "app/UIPool.h"
#include "app/ViewTools.h"
#include "motion/Easing.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/ScreenTexts.h"

HB_REGISTER_VIEW_MODULE(LoadingViewModule, 3);

namespace {
// The pose blend is clamped to the run; the opacity is not, so it keeps
// changing at the same rate after the run has reached its length.
Vec3 Pose(float t, Vec3 from, Vec3 to, float d) { return Easing::EasingVector3(t, from, to, d, EaseType::Linear); }
float Alpha(float t, float from, float to, float d) { return Easing::EasingFloat(t, from, to, d, EaseType::Linear); }
}  // namespace

// Without a root there is no view. A missing half is only logged, and the view still opens, which
// is why Place and the fade test each image before using it.
GameObject* LoadingViewModule::OnCreate() {
    GameObject* root = ViewTools::PooledRoot(&UIPool::m_loadingUI, "LoadingViewModule", "m_loadingUI");
    if (!root) return nullptr;
    m_sceneObject.Reset(root);
    auto objects = ViewTools::CollectAllSceneObjects(*root);
    m_upObj.Reset(ViewTools::GetComponentByName<Image>(objects, "Up"));
    m_downObj.Reset(ViewTools::GetComponentByName<Image>(objects, "Down"));
    if (!m_upObj || !m_downObj)
        Log::Error("LoadingViewModule: the loading root \"" + root->name() + "\" needs images \"Up\" and \"Down\"");
    return root;
}

// The type stays Null here, so the pose holds still until Play or a trigger sets a direction.
void LoadingViewModule::OnOpen(const std::any& data) {
    m_loadingType = LoadingType::Null;
    const auto* type = std::any_cast<LoadingType>(&data);
    if (!type) Log::Error("LoadingViewModule: opened without a LoadingType; the curtain keeps its pose");
    if (type && *type == LoadingType::Closed) Place(kUpOpen, kDownOpen);
    if (type && *type == LoadingType::Opened) Place(kClosed, kClosed);
    m_time = 0;
}

void LoadingViewModule::Play(LoadingType type, std::function<void()> finished, bool isFading) {
    m_isFading = isFading;
    if (type == LoadingType::Opened)
        m_openedAction = std::move(finished);
    else if (type == LoadingType::Closed)
        m_closedAction = std::move(finished);
    else
        return;
    m_loadingType = type;
    m_time = 0;
}

// Reuses whatever is in the opened slot. If an earlier run already took that callback, this run
// ends without calling anything.
void LoadingViewModule::OnOpenedTrigger() {
    m_loadingType = LoadingType::Opened;
    m_time = 0;
}

void LoadingViewModule::OnClosedTrigger() {
    m_loadingType = LoadingType::Closed;
    m_time = 0;
}

void LoadingViewModule::OnUpdate(float, float unscaledDeltaTime) {
    if (m_loadingType == LoadingType::Null) return;
    const bool closing = m_loadingType == LoadingType::Closed;
    m_time += unscaledDeltaTime;
    // Poses are worked out from the fixed end poses and the elapsed time, not from where the
    // halves are now. Closing at 0.25 s of a 0.5 s run puts the upper half at y = 200 and the
    // lower at y = -200.
    if (closing)
        Place(Pose(m_time, kUpOpen, kClosed, m_duration), Pose(m_time, kDownOpen, kClosed, m_duration));
    else
        Place(Pose(m_time, kClosed, kUpOpen, m_duration), Pose(m_time, kClosed, kDownOpen, m_duration));
    if (m_isFading && m_upObj) {
        const float alpha = closing ? Alpha(m_time, 0.5f, 1, m_duration) : Alpha(m_time, 1, 0.5f, m_duration);
        Color c = m_upObj->color;
        c.a = alpha;
        m_upObj->color = c;
        // The lower half takes the upper one's whole colour, not just its opacity, so the upper
        // image decides the tint of both while fading.
        if (m_downObj) m_downObj->color = c;
    }
    // The type is not reset when a run ends, so later frames get past this line too. Emptying the
    // slot below is what keeps the callback to a single call.
    if (m_time < m_duration) return;
    std::function<void()>& action = closing ? m_closedAction : m_openedAction;
    // Taken out before the call, so a callback that arms a new run keeps it.
    if (std::function<void()> finished = std::exchange(action, nullptr)) finished();
}

// Null stops OnUpdate before it can reach the end of a run, and hiding the label keeps an old
// message off the next opening.
void LoadingViewModule::OnClose() {
    m_loadingType = LoadingType::Null;
    SetMessage(0);
}

void LoadingViewModule::SetMessage(int id, std::vector<std::string> args) {
    GameObject* root = m_sceneObject.Get();
    if (!root) return;
    // The label is made at the first message that needs it and reused afterwards; hiding before
    // then creates nothing.
    if (!m_message && id != 0) {
        // Drawn over both halves, at the seam where they meet.
        GameObject& obj = root->world().CreateObject("Message");
        obj.SetParent(root, false);
        auto& rect = obj.AddComponent<RectTransform>();
        rect.sizeDelta = {1100, 60};
        auto& label = obj.AddComponent<Text>();
        label.fontSize = 34;
        m_message.Reset(&label);
    }
    if (Text* label = m_message.Get()) {
        if (id != 0) ScreenTexts::Show(*label, id, std::move(args));
        label->gameObject().SetActive(id != 0);
    }
}

// A hidden label keeps its last text, so its active flag decides whether there is a message to
// report.
std::string LoadingViewModule::message() const {
    const Text* label = m_message.Get();
    return label && label->gameObject().activeSelf() ? label->text : std::string();
}

void LoadingViewModule::OnClickStateButton(GameObject&) { StateManager::Instance().ActiveState(StateNames::GameState); }

void LoadingViewModule::Place(Vec3 up, Vec3 down) {
    if (m_upObj) m_upObj->transform().SetLocalPosition(up);
    if (m_downObj) m_downObj->transform().SetLocalPosition(down);
}
