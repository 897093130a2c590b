// The settings screen: one row per setting (Left/Right or the row's < >
// change it; a jump key row takes the next key pressed), and the audio
// calibration: 16 metronome ticks to tap along to; the mean offset of the
// taps is proposed as the audio offset.
#pragma once

#include <vector>

#include "platform/Object.h"
#include "platform/audio/AudioSource.h"
#include "screens/MenuNav.h"
#include "screens/Settings.h"
#include "screens/TemplateView.h"

class Button;
class Image;
class Text;

class SettingsViewModule : public TemplateView {
public:
    SettingsViewModule() : TemplateView("UI/SettingsUI") {}
    ViewNames GetName() const override { return ViewNames::SettingsViewModule; }
    void OnOpen(const std::any& data) override;
    void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
    void OnClose() override;

    // The metronome: tick n at n * kBeat seconds, kBeats of them.
    static constexpr int kBeats = 16;
    static constexpr double kBeat = 0.6;
    static constexpr const char* kMetronome = "Music/Metronome.ogg";

    void StartCalibration();
    bool calibrating() const { return m_calibrating; }
    // The offset the last calibration proposes (ms), if it heard taps.
    bool hasProposal() const { return m_taps > 0 && !m_calibrating; }
    int proposedMs() const { return m_proposedMs; }
    void ApplyProposal();
    // The row of `item`, and whether it waits for a key to bind.
    void SelectRow(Settings::Item item);
    bool capturingKey() const { return m_capture; }

protected:
    void Bind(GameObject& root) override;

private:
    struct Row {
        Settings::Item item;
        Ref<GameObject> object;
        Ref<Text> value;
        Ref<Image> back;
    };
    void BuildRows();
    void Refresh();
    void Change(Settings::Item item, int direction);
    void Activate(Settings::Item item);
    void TickCalibration(const Input& in, float unscaledDt);
    void EndCalibration();
    // Stops the metronome and lets the source it displaced play on.
    void GiveBackDevice();

    Ref<GameObject> m_rowTemplate, m_rowsParent, m_calibration;
    Ref<Button> m_back, m_calibrate, m_language, m_apply, m_cancel;
    Ref<Text> m_info, m_result;
    Ref<Image> m_beat;
    std::vector<Row> m_rows;
    int m_selected = 0;
    bool m_capture = false;
    long long m_openedFrame = -1;
    MenuNav m_calibrationNav;

    bool m_calibrating = false;
    // The source the metronome took the device from, and its time then.
    Ref<AudioSource> m_displaced;
    double m_displacedAt = 0;
    bool m_onDevice = false;
    long long m_startFrame = -1;
    double m_clock = 0;
    double m_sum = 0;
    int m_taps = 0;
    int m_proposedMs = 0;
};
