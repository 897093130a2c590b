/*
 * Registers EnemyDefault under BaseEnemy, with no serialized fields of its own.
 */
#include "play/EnemyDefault.h"

HB_REGISTER_COMPONENT(EnemyDefault, BaseEnemy)
