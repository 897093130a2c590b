#include "screens/TemplateView.h"

#include "platform/SceneFile.h"
#include "platform/World.h"

GameObject* TemplateView::OnCreate() {
    GameObject* made = SceneFile::InstantiateTemplate(Engine::world(), m_template);
    if (!made) return nullptr;  // the template's fault is logged with its file
    m_root.Reset(made);
    Bind(*made);
    return made;
}
