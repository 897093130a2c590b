/*
 * Runs the settings screen: a row per setting, changed by keys, pad or buttons, and a tap test
 * that proposes an audio offset. Bind finds the template's parts and builds the rows, OnOpen wires
 * the buttons and resets the state, and OnUpdate gives each frame's input to the calibration, the
 * key capture or the row navigation, tried in that order. Changes are made through Settings, and
 * Refresh redraws the rows from there. The calibration borrows the audio device, and
 * GiveBackDevice returns it.
 */
#include "screens/SettingsViewModule.h"

#include <cmath>
#include <string>

#include "app/GameApp.h"
#include "app/ViewModuleManager.h"
#include "platform/Display.h"
#include "platform/GameObject.h"
#include "platform/SceneFile.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/RunShell.h"
#include "screens/ScreenTexts.h"
#include "screens/TextIds.h"

HB_REGISTER_VIEW_MODULE(SettingsViewModule, 7);

namespace {
using Item = Settings::Item;

// A new item needs a case here; without one BuildRows would give its row text id 0.
int Label(Item item) {
    switch (item) {
        case Item::MusicVolume:
            return TextIds::kMusicVolume;
        case Item::EffectsVolume:
            return TextIds::kEffectsVolume;
        case Item::AudioOffsetMs:
            return TextIds::kAudioOffset;
        case Item::VisualOffsetMs:
            return TextIds::kVisualOffset;
        case Item::Fullscreen:
            return TextIds::kFullscreen;
        case Item::Vsync:
            return TextIds::kVsync;
        case Item::FrameCap:
            return TextIds::kFrameCap;
        case Item::ReducedFlashing:
            return TextIds::kReducedFlashing;
        case Item::JumpKey1:
            return TextIds::kJumpKey;
        case Item::JumpKey2:
            return TextIds::kSecondJumpKey;
        case Item::ShowFps:
            return TextIds::kShowFps;
        default:
            return 0;
    }
}

// The value as the row shows it, in the player's language (key names stay as
// the keyboard writes them).
void ShowValue(Text& text, const Settings& settings, Item item) {
    const int v = settings.Get(item);
    switch (item) {
        case Item::MusicVolume:
        case Item::EffectsVolume:
            return ScreenTexts::Show(text, TextIds::kPercent, {std::to_string(v)});
        case Item::AudioOffsetMs:
        case Item::VisualOffsetMs:
            return ScreenTexts::Show(text, TextIds::kMilliseconds, {(v > 0 ? "+" : "") + std::to_string(v)});
        case Item::FrameCap:
            if (v == 0) return ScreenTexts::Show(text, TextIds::kNone);
            return ScreenTexts::Show(text, TextIds::kFps, {std::to_string(v)});
        case Item::JumpKey1:
        case Item::JumpKey2:
            // A key name comes from no table row, so the id is cleared and the text is written
            // directly.
            text.textId = 0;
            text.text = settings.Shown(item);
            return;
        default:
            return ScreenTexts::Show(text, v ? TextIds::kOn : TextIds::kOff);
    }
}

bool IsKeyItem(Item item) { return item == Item::JumpKey1 || item == Item::JumpKey2; }

constexpr float kRowStep = 52;
const Color kRowColor{0.16f, 0.14f, 0.32f, 1};
const Color kRowSelected{0.36f, 0.3f, 0.7f, 1};
}  // namespace

void SettingsViewModule::Bind(GameObject& root) {
    const char* t = templateName();
    m_rowTemplate.Reset(root.Find("Rows/Row"));
    m_rowsParent.Reset(root.Find("Rows"));
    m_calibration.Reset(root.Find("Calibration"));
    m_back.Reset(MenuUi::At<Button>(root, "Back", t));
    m_calibrate.Reset(MenuUi::At<Button>(root, "Calibrate", t));
    // The language choice is its own view; older templates may lack its button.
    if (GameObject* language = root.Find("Language")) m_language.Reset(language->GetComponent<Button>());
    m_apply.Reset(MenuUi::At<Button>(root, "Calibration/Apply", t));
    m_cancel.Reset(MenuUi::At<Button>(root, "Calibration/Cancel", t));
    m_info.Reset(MenuUi::At<Text>(root, "Calibration/Info", t));
    m_result.Reset(MenuUi::At<Text>(root, "Calibration/Result", t));
    m_beat.Reset(MenuUi::At<Image>(root, "Calibration/Beat", t));
    // Comes after the row template and its parent have been found, since the rows are copied from
    // them.
    BuildRows();
}

void SettingsViewModule::BuildRows() {
    GameObject* tmpl = m_rowTemplate.Get();
    GameObject* parent = m_rowsParent.Get();
    // Without these two objects m_rows stays empty, and OnUpdate stops before it would index a
    // row.
    if (!tmpl || !parent) return;
    const Vec3 first = tmpl->localPosition();
    for (int i = 0; i < static_cast<int>(Item::Count); ++i) {
        const Item item = static_cast<Item>(i);
        GameObject& copy = SceneFile::Instantiate(*tmpl);
        copy.SetParent(parent, false);
        // Rows go down from the template's place: the fourth one, i = 3, lies 3 * 52 = 156 units
        // lower.
        copy.SetLocalPosition(first - Vec3{0, kRowStep * static_cast<float>(i), 0});
        copy.SetActive(true);
        Row row{item, Ref<GameObject>(&copy), {}, {}};
        if (GameObject* name = copy.Find("Name"))
            if (auto* text = name->GetComponent<Text>()) ScreenTexts::Show(*text, Label(item));
        if (GameObject* value = copy.Find("Value/Label")) row.value.Reset(value->GetComponent<Text>());
        row.back.Reset(copy.GetComponent<Image>());
        if (GameObject* minus = copy.Find("Minus"))
            MenuUi::Wire(minus->GetComponent<Button>(), [this, item] { Change(item, -1); });
        if (GameObject* plus = copy.Find("Plus"))
            MenuUi::Wire(plus->GetComponent<Button>(), [this, item] { Change(item, 1); });
        if (GameObject* value = copy.Find("Value"))
            MenuUi::Wire(value->GetComponent<Button>(), [this, item] { Activate(item); });
        // Rows are added in item order, so a row's index equals its item's number. SelectRow and
        // Activate depend on this when they turn an item into m_selected.
        m_rows.push_back(row);
    }
}

void SettingsViewModule::OnOpen(const std::any&) {
    MenuUi::Wire(m_back.Get(), [] {
        if (RunShell* s = RunShell::Instance.Get()) s->CloseSettings();
    });
    MenuUi::Wire(m_calibrate.Get(), [this] { StartCalibration(); });
    MenuUi::Wire(m_language.Get(),
                 [] { ViewModuleManager::Instance().OpenView(ViewNames::LanguageViewModule, {}, UILayers::Second); });
    MenuUi::Wire(m_apply.Get(), [this] { ApplyProposal(); });
    MenuUi::Wire(m_cancel.Get(), [this] { EndCalibration(); });
    m_calibrationNav.SetButtons({m_apply.Get(), m_cancel.Get()});
    MenuUi::Show(m_calibration.Get(), false);
    m_calibrating = false;
    m_capture = false;
    m_selected = 0;
    World* w = World::Current();
    // Remembers the frame of opening so that OnUpdate skips it; the key press that opened the
    // screen would otherwise act on a row as well.
    m_openedFrame = w ? w->time().frameCount : -1;
    Refresh();
}

void SettingsViewModule::OnClose() {
    // The language choice can still be open on top and would be left behind.
    ViewModuleManager::Instance().CloseView(ViewNames::LanguageViewModule);
    // The device is stopped only while the calibration's own ticks play on it; at other times the
    // sound belongs to something else.
    if (m_calibrating)
        if (AudioDevice* d = AudioDevice::Current(); d && m_onDevice) d->Stop();
    m_calibrating = false;
}

void SettingsViewModule::SelectRow(Item item) {
    m_selected = static_cast<int>(item);
    Refresh();
}

// Reads the values anew instead of keeping copies, so it must be called after a change of value,
// selection or capture. Rows whose template lacks the image or the value label are drawn without
// them.
void SettingsViewModule::Refresh() {
    Settings settings = Settings::Current();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const bool selected = static_cast<int>(i) == m_selected;
        if (row.back) row.back->color = selected ? kRowSelected : kRowColor;
        if (!row.value) continue;
        if (selected && m_capture)
            ScreenTexts::Show(*row.value, TextIds::kPressAKey);
        else
            ShowValue(*row.value, settings, row.item);
    }
}

void SettingsViewModule::Change(Item item, int direction) {
    Settings settings = Settings::Current();
    // The window may have been switched with F11 since the setting was saved.
    if (item == Item::Fullscreen)
        settings.Set(item, DisplayRequest::Current().fullscreen ? 0 : 1);
    else
        settings.Step(item, direction);
    // Stepping a value ends a waiting key capture, so the next key press is not taken as a
    // binding.
    m_capture = false;
    Refresh();
}

// A jump key row starts waiting for a key instead of stepping; other rows go one step up, so a
// toggle flips.
void SettingsViewModule::Activate(Item item) {
    m_selected = static_cast<int>(item);
    if (IsKeyItem(item)) {
        m_capture = true;
        Refresh();
        return;
    }
    Change(item, 1);
}

void SettingsViewModule::OnUpdate(float, float unscaledDeltaTime) {
    World* w = World::Current();
    if (!w || w->time().frameCount == m_openedFrame) return;
    // The language choice open over this screen takes the keys.
    if (ViewModuleManager::Instance().IsOpened(ViewNames::LanguageViewModule)) return;
    Input& in = w->input();
    // The panel stays open after the last beat to show the result, when m_calibrating is already
    // false, so its visibility is tested too.
    if (m_calibrating || (m_calibration && m_calibration->activeSelf())) {
        TickCalibration(in, unscaledDeltaTime);
        return;
    }
    if (m_capture) {
        const std::string key(in.FirstKeyDown());
        // Escape is not among the bindable keys, so it can serve to cancel. A key that cannot be
        // bound gives index -1 and the wait goes on.
        if (key == "Escape") {
            m_capture = false;
        } else if (int index = Settings::KeyIndex(key); index >= 0) {
            Settings::Current().Set(m_rows[static_cast<std::size_t>(m_selected)].item, index);
            m_capture = false;
        }
        // Uses up a click made during the wait, so that it does not count as a press elsewhere.
        in.ConsumePointerDown();
        Refresh();
        return;
    }
    // Tested after the capture branch, so a back press while a key is awaited does not close the
    // whole screen.
    if (MenuUi::BackPressed(in)) {
        if (RunShell* s = RunShell::Instance.Get()) s->CloseSettings();
        return;
    }
    const int n = static_cast<int>(m_rows.size());
    if (n == 0) return;
    if (int v = MenuNav::Vertical(in)) {
        // Wraps at both ends: with 11 rows, -1 from row 0 gives (-1 + 11) % 11 = 10, the last row.
        m_selected = ((m_selected + v) % n + n) % n;
        Refresh();
    }
    if (int h = MenuNav::Horizontal(in)) Change(m_rows[static_cast<std::size_t>(m_selected)].item, h);
    if (in.KeyDown("Return") || in.KeyDown("Keypad Enter") || in.KeyDown("pad:a"))
        Activate(m_rows[static_cast<std::size_t>(m_selected)].item);
}

void SettingsViewModule::StartCalibration() {
    MenuUi::Show(m_calibration.Get(), true);
    // Apply stays hidden until there is a proposal to apply.
    MenuUi::Show(m_apply ? &m_apply->gameObject() : nullptr, false);
    m_calibrating = true;
    m_clock = 0;
    m_sum = 0;
    m_taps = 0;
    m_proposedMs = 0;
    m_onDevice = false;
    World* w = World::Current();
    m_startFrame = w ? w->time().frameCount : -1;
    // The metronome takes the device from whatever plays (the menu music);
    // that resumes where it was when the calibration ends.
    m_displaced.Reset(AudioSource::OnDevice());
    // The position has to be read before Play below takes the device over.
    m_displacedAt = m_displaced ? m_displaced->time() : 0;
    // With no device, no clip or a failed Play, m_onDevice stays false and the test runs on frame
    // time, with the flashing image as the only beat.
    if (AudioDevice* d = AudioDevice::Current())
        if (auto clip = AudioClip::Load(kMetronome)) {
            d->SetVolume(AudioDevice::MusicVolume());
            m_onDevice = d->Play(*clip, 0, false);
        }
    MenuUi::SetText(m_info.Get(), TextIds::kCalibrationHowTo);
    MenuUi::SetText(m_result.Get(), "");
}

void SettingsViewModule::TickCalibration(const Input& in, float unscaledDt) {
    // The run is over and its result is on show: only back and the panel's buttons are handled,
    // and no taps are counted.
    if (!m_calibrating) {
        if (MenuUi::BackPressed(in)) {
            EndCalibration();
            return;
        }
        m_calibrationNav.Tick(in);
        return;
    }
    // The music clock when the ticks play on a device, real time otherwise.
    AudioDevice* d = AudioDevice::Current();
    // If the clip stops early, the clock goes on from its last position by frame time, so the end
    // of the run is still reached.
    if (m_onDevice && d && d->IsPlaying())
        m_clock = d->Position();
    else
        m_clock += unscaledDt;
    if (MenuUi::BackPressed(in)) {
        EndCalibration();
        return;
    }
    // The press that started the calibration is no tap.
    const World* w = World::Current();
    if (in.PointerDownRaw() && !(w && w->time().frameCount == m_startFrame)) {
        // The offset is measured from the closest tick and is positive for a late tap. Were a beat
        // 0.5 s, a tap at 1.56 s would round to tick 3 at 1.5 s and count as +0.06 s.
        const double nearest = std::round(m_clock / kBeat);
        const double offset = m_clock - nearest * kBeat;
        // A tap more than half a beat from any tick is no answer to one.
        if (nearest >= 0 && nearest < kBeats && std::fabs(offset) < kBeat / 2) {
            m_sum += offset;
            ++m_taps;
        }
    }
    // Time since the last tick, from 0 up to one beat. The image is bright for the first 0.12 s of
    // a beat and dim otherwise, and stays dim once the beats are over.
    const double sinceBeat = m_clock - std::floor(m_clock / kBeat) * kBeat;
    if (m_beat) m_beat->color.a = m_clock < kBeats * kBeat && sinceBeat < 0.12 ? 1.0f : 0.15f;
    // The beat number starts at 1 and is capped at kBeats, because the run lasts half a beat
    // longer than the beats do.
    MenuUi::SetText(m_info.Get(), TextIds::kCalibrationProgress,
                    {std::to_string(std::min(kBeats, static_cast<int>(m_clock / kBeat) + 1)), std::to_string(m_taps)});
    // The last tick falls at (kBeats - 1) * kBeat, so a late tap on it has been counted before the
    // run ends.
    if (m_clock < kBeats * kBeat + kBeat / 2) return;

    m_calibrating = false;
    // Given back before the result is shown, so the music is heard again while the player reads
    // it.
    GiveBackDevice();
    // Also keeps the average below from dividing by zero; Apply stays hidden on this path.
    if (m_taps == 0) {
        MenuUi::SetText(m_result.Get(), TextIds::kCalibrationNoTaps);
        return;
    }
    // The mean offset in whole milliseconds: taps at 0.06, 0.04 and 0.08 s add up to 0.18, and
    // 0.18 / 3 * 1000 gives 60.
    m_proposedMs = static_cast<int>(std::lround(m_sum / m_taps * 1000));
    MenuUi::SetText(m_result.Get(), m_proposedMs >= 0 ? TextIds::kCalibrationLate : TextIds::kCalibrationEarly,
                    {std::to_string(std::abs(m_proposedMs)), std::to_string(m_taps)});
    MenuUi::Show(m_apply ? &m_apply->gameObject() : nullptr, true);
    // Button 0 is Apply, the first one handed over in OnOpen.
    m_calibrationNav.Select(0);
}

void SettingsViewModule::ApplyProposal() {
    if (!hasProposal()) return;
    // Replaces the saved offset rather than adding to it, and Set clamps it to -300..300 ms. It
    // must come before EndCalibration, whose Refresh shows the new value.
    Settings::Current().Set(Item::AudioOffsetMs, m_proposedMs);
    EndCalibration();
}

void SettingsViewModule::GiveBackDevice() {
    // Does nothing to the device unless the ticks hold it. This matters when EndCalibration
    // follows a finished run: the device has gone back by then, and a second Stop would silence
    // the music.
    if (AudioDevice* d = AudioDevice::Current(); d && m_onDevice) {
        d->Stop();
        // Still meant to play (nothing stopped it meanwhile): heard again.
        if (AudioSource* s = m_displaced.Get(); s && s->isPlaying() && AudioSource::OnDevice() == s)
            s->SetTime(m_displacedAt);
    }
    m_displaced.Reset(nullptr);
    m_onDevice = false;
}

// The common way out for Cancel, back and Apply, whether the beats are still running or the result
// is on show.
void SettingsViewModule::EndCalibration() {
    GiveBackDevice();
    m_calibrating = false;
    MenuUi::Show(m_calibration.Get(), false);
    Refresh();
}
