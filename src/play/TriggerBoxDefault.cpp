/*
 * Registers TriggerBoxDefault as a component; its behaviour comes from BaseTriggerBox.
 */
#include "play/TriggerBoxDefault.h"

HB_REGISTER_COMPONENT(TriggerBoxDefault, BaseTriggerBox)
