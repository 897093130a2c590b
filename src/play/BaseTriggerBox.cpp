#include "play/BaseTriggerBox.h"

HB_REGISTER_COMPONENT(BaseTriggerBox, BaseElement)
