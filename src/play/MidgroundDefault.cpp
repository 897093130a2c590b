/*
 * Registers MidgroundDefault as a component; its behaviour comes from BaseMidground.
 */
#include "play/MidgroundDefault.h"

HB_REGISTER_COMPONENT(MidgroundDefault, BaseMidground)
