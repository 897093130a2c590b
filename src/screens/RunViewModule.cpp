/*
 * Shows the state of RunShell over the game screen and sends button presses back to it. Bind finds
 * the template's parts, OnOpen wires the buttons, and OnUpdate then reads the shell, the
 * controller and the settings afresh each frame to decide what is visible. It keeps no copy of the
 * run's state; its own memory is the card's highlight and the frame counter.
 */
#include "screens/RunViewModule.h"

#include <cmath>
#include <string>

#include "app/GameApp.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "play/GameController.h"
#include "screens/RunShell.h"
#include "screens/Settings.h"
#include "screens/TextIds.h"

// Around the run: after the HUD, so updated (and drawn) after it.
HB_REGISTER_VIEW_MODULE(RunViewModule, 5);

namespace {
RunShell* Shell() { return RunShell::Instance.Get(); }
// Passes null through, so a part that was not found can still be handed to MenuUi::Show by way of
// its empty Ref.
GameObject* ObjectOf(Component* c) { return c ? &c->gameObject() : nullptr; }
}  // namespace

void RunViewModule::Bind(GameObject& root) {
    const char* t = templateName();
    m_levels.Reset(MenuUi::At<Button>(root, "LevelsButton", t));
    m_settings.Reset(MenuUi::At<Button>(root, "SettingsButton", t));
    m_startMenu[0].Reset(ObjectOf(m_levels.Get()));
    m_startMenu[1].Reset(ObjectOf(m_settings.Get()));
    m_card.Reset(root.Find("Card"));
    m_cardButtons.Reset(root.Find("Card/Buttons"));
    m_title.Reset(MenuUi::At<Text>(root, "Card/Title", t));
    m_detail.Reset(MenuUi::At<Text>(root, "Card/Detail", t));
    m_best.Reset(MenuUi::At<Text>(root, "Card/Best", t));
    m_next.Reset(MenuUi::At<Button>(root, "Card/Buttons/NextButton", t));
    m_replay.Reset(MenuUi::At<Button>(root, "Card/Buttons/ReplayButton", t));
    m_cardLevels.Reset(MenuUi::At<Button>(root, "Card/Buttons/LevelsButton", t));
    m_countdown.Reset(MenuUi::At<Text>(root, "Countdown", t));
    m_fps.Reset(MenuUi::At<Text>(root, "Fps", t));
    m_practice.Reset(MenuUi::At<Text>(root, "Practice", t));
}

void RunViewModule::OnOpen(const std::any&) {
    MenuUi::Wire(m_levels.Get(), [] {
        // The shell is looked up at the time of the click, not captured, so a button does nothing
        // once the shell is gone.
        if (RunShell* s = Shell()) s->OpenLevels();
    });
    MenuUi::Wire(m_settings.Get(), [] {
        if (RunShell* s = Shell()) s->OpenSettings();
    });
    MenuUi::Wire(m_next.Get(), [] {
        if (RunShell* s = Shell()) s->CardNext();
    });
    MenuUi::Wire(m_replay.Get(), [] {
        if (RunShell* s = Shell()) s->CardReplay();
    });
    MenuUi::Wire(m_cardLevels.Get(), [] {
        if (RunShell* s = Shell()) s->CardLevels();
    });
    // This order gives the indices 0, 1 and 2 that OnUpdate maps back to buttons, so the two must
    // change together.
    m_cardNav.SetButtons({m_next.Get(), m_replay.Get(), m_cardLevels.Get()});
    m_cardNavReady = false;
    // Sets visibility and texts at once, so the template's default contents are not shown until
    // the first regular update.
    OnUpdate(0, 0);
}

// Joins the non-empty lines, so a title "A", a detail "B" and an empty best line give "A | B" with
// no trailing separator.
std::string RunViewModule::CardText() const {
    if (!m_card || !m_card->activeSelf()) return {};
    std::string s;
    for (const Ref<Text>& t : {m_title, m_detail, m_best})
        if (t && !t->text.empty()) s += (s.empty() ? "" : " | ") + t->text;
    return s;
}

// Runs every frame. Without a shell an empty card is used, which hides everything. Each visible
// kind sets all three texts, because a line left out would keep the words of the previous card.
void RunViewModule::ShowCard() {
    RunShell* shell = Shell();
    const RunShell::Card card = shell ? shell->card() : RunShell::Card{};
    MenuUi::Show(m_card.Get(), card.kind != RunShell::CardKind::None);
    MenuUi::Show(m_cardButtons.Get(), card.choices);
    switch (card.kind) {
        case RunShell::CardKind::Fail:
            MenuUi::SetText(m_title.Get(), TextIds::kPercent, {std::to_string(card.percent)});
            MenuUi::SetText(m_detail.Get(), TextIds::kAttempt, {std::to_string(card.attempt)});
            if (card.newBest)
                MenuUi::SetText(m_best.Get(), TextIds::kNewBest);
            else
                MenuUi::SetText(m_best.Get(), "");
            break;
        case RunShell::CardKind::Win:
            MenuUi::SetText(m_title.Get(), TextIds::kLevelComplete);
            if (card.attempt == 1)
                MenuUi::SetText(m_detail.Get(), TextIds::kFirstTry);
            else
                MenuUi::SetText(m_detail.Get(), TextIds::kAttempts, {std::to_string(card.attempt)});
            MenuUi::SetText(m_best.Get(), "");
            break;
        case RunShell::CardKind::AllComplete:
            MenuUi::SetText(m_title.Get(), TextIds::kAllComplete);
            MenuUi::SetText(m_detail.Get(), TextIds::kAttemptsOnLast, {std::to_string(card.attempt)});
            MenuUi::SetText(m_best.Get(), TextIds::kPickAnyLevel);
            break;
        case RunShell::CardKind::None:
            break;
    }
}

void RunViewModule::OnUpdate(float, float unscaledDeltaTime) {
    RunShell* shell = Shell();
    const bool start = shell && shell->StartShown();
    const bool choices = shell && shell->card().choices;
    // The Levels and Settings buttons give way while the win card shows its own choices.
    for (const Ref<GameObject>& o : m_startMenu) MenuUi::Show(o.Get(), start && !choices);
    ShowCard();
    if (choices && start) {
        // The highlight starts on Next when the choices appear and is then left where the player
        // moved it.
        if (!m_cardNavReady) m_cardNav.Select(0);
        m_cardNavReady = true;
        if (World* w = World::Current()) {
            Input& in = w->input();
            if (int h = MenuNav::Horizontal(in)) m_cardNav.Select(m_cardNav.selected() + h);
            // Return and the pad's A press the highlighted choice (Space and a
            // click anywhere start the run, as Next does).
            if (in.KeyDown("Return") || in.KeyDown("Keypad Enter") || in.KeyDown("pad:a")) {
                // Jump keys and the pad's A count as taps too, so the press is used up here before
                // later code in the frame can read it as a start or a jump.
                in.ConsumePointerDown();
                if (Button* b = m_cardNav.selected() == 0   ? m_next.Get()
                                : m_cardNav.selected() == 1 ? m_replay.Get()
                                                            : m_cardLevels.Get())
                    b->onClick.Invoke();
            }
        }
    } else {
        // The next card with choices starts on its first button again.
        m_cardNavReady = false;
    }

    const float count = shell ? shell->countdown() : 0;
    MenuUi::Show(m_countdown ? &m_countdown->gameObject() : nullptr, count > 0);
    // Rounding up shows 3 for 2.4 and 1 for 0.2, so 0 never appears while the countdown runs.
    if (count > 0) MenuUi::SetText(m_countdown.Get(), std::to_string(static_cast<int>(std::ceil(count))));

    GameController* gc = GameController::Instance.Get();
    const bool practice = gc && gc->practice();
    MenuUi::Show(m_practice ? &m_practice->gameObject() : nullptr, practice);
    if (practice)
        MenuUi::SetText(m_practice.Get(), TextIds::kPracticeCheckpoints, {std::to_string(gc->checkpoints().size())});

    const bool showFps = Settings::ShowFpsApplied();
    MenuUi::Show(m_fps ? &m_fps->gameObject() : nullptr, showFps);
    if (showFps) {
        // Real time is added up, so the rate stays meaningful while the game's time is stopped.
        m_fpsTime += unscaledDeltaTime;
        ++m_fpsFrames;
        // Averages over at least half a second to keep the number readable: 30 frames in 0.5 s
        // show 60. The threshold also keeps the division away from zero.
        if (m_fpsTime >= 0.5f) {
            MenuUi::SetText(m_fps.Get(), TextIds::kFps,
                            {std::to_string(static_cast<int>(std::lround(m_fpsFrames / m_fpsTime)))});
            m_fpsTime = 0;
            m_fpsFrames = 0;
        }
    }
}
