/*
 * Registers the element base with the three fields that reflection exposes.
 */
#include "play/BaseElement.h"

#include "leveldata/Grid.h"

HB_REGISTER_COMPONENT(BaseElement, Component, HB_FIELD(BaseElement, m_id), HB_FIELD(BaseElement, point),
                      HB_FIELD(BaseElement, m_grid))
