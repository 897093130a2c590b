/*
 * Registers the pool component with its four scene-set fields.
 */
#include "app/UIPool.h"

HB_REGISTER_COMPONENT(UIPool, Component, HB_FIELD(UIPool, m_layerObjects), HB_FIELD(UIPool, m_loginUI),
                      HB_FIELD(UIPool, m_gameUI), HB_FIELD(UIPool, m_loadingUI))
