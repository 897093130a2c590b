/*
 * Registers the trigger box and draws its colliders with a red marker.
 */
#include "play/BaseTriggerBox.h"

#include "play/AuthoringView.h"

HB_REGISTER_COMPONENT(BaseTriggerBox, BaseElement)

void BaseTriggerBox::OnDraw() { AuthoringView::DrawColliders(gameObject(), Color::Red()); }
