// What the game asks of the window: fullscreen, vsync and a frame cap. The
// game writes it (from the player's settings); the window backend applies a
// change at the next frame and writes back what the player toggled with keys.
#pragma once

struct DisplayRequest {
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 0;  // frames per second; 0: none beyond the display's
    int version = 0;   // goes up with every change made by the game

    static DisplayRequest& Current() {
        static DisplayRequest request;
        return request;
    }
};
