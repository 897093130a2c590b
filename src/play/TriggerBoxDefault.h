// A volume that does nothing (a marker for the level designer).
#pragma once

#include "play/BaseTriggerBox.h"

class TriggerBoxDefault : public BaseTriggerBox {
    HB_COMPONENT(TriggerBoxDefault)
};
