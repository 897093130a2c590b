// Start-up component of the game's first scene: starts the analytics bridge and
// reports the start, once each time its scene object is created.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

class QRLAnalyticsGUI : public Component {
    HB_COMPONENT(QRLAnalyticsGUI)
public:
    void Awake() override;
};
