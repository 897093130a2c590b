// What a level asks of the screens around it: the loading curtain, the HUD's
// start state and the level progression. The screens implement it and install
// it; a level played without them (a test, a tool) has none, and still runs
// and ends.
#pragma once

#include <functional>
#include <optional>

class ILevelScreens {
public:
    virtual ~ILevelScreens() = default;

    // The stored current level id; empty without level progression data.
    virtual std::optional<int> CurrentLevelID() = 0;
    // Opens the curtain open and runs it closed, fading; `closed` runs once
    // when it has closed, or at once when there is no curtain to close.
    virtual void CloseCurtain(std::function<void()> closed) = 0;
    // Runs the curtain open, fading, replacing whatever was armed; `opened`
    // runs once when it is open. False, and nothing runs, without a curtain.
    virtual bool OpenCurtain(std::function<void()> opened) = 0;
    // Closes the curtain's view.
    virtual void CloseCurtainView() = 0;
    // The HUD back at its start: start button shown, progress bar empty.
    virtual void ShowStart() = 0;
    // The stored level number one higher, and its level id derived and stored.
    virtual void AdvanceLevel() = 0;

    // The installed screens, or null.
    static ILevelScreens* Installed() { return s_installed; }
    static void Install(ILevelScreens* screens) { s_installed = screens; }

private:
    static inline ILevelScreens* s_installed = nullptr;
};
