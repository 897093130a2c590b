/*
 * Registers the midground type, which adds no reflected fields.
 */
#include "play/BaseMidground.h"

HB_REGISTER_COMPONENT(BaseMidground, BaseElement)
