// The midground piece the levels use.
#pragma once

#include "play/BaseMidground.h"

class MidgroundDefault : public BaseMidground {
    HB_COMPONENT(MidgroundDefault)
};
