// Turns a tap into a jump of the role: up to m_jumpMaxCount jumps between
// groundings, none while the role follows a path or while not listening.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Reflection.h"

class InputController : public Component {
    HB_COMPONENT(InputController)
public:
    bool m_isListen = false;
    // Tap jumps since the role was last seen on the ground in Move.
    std::int32_t m_jumpCount = 0;
    float m_jumpHeight = 2;
    float m_jumpDistance = 3;
    float m_jumpMaxCount = 2;

    // Stops listening; the jump count is kept.
    void OnInit();
    void OnUpdate(float deltaTime);
    void OnRefresh() {}
    void SetListen(bool listen) { m_isListen = listen; }
};
