// The enemy the levels use.
#pragma once

#include "play/BaseEnemy.h"

class EnemyDefault : public BaseEnemy {
    HB_COMPONENT(EnemyDefault)
};
