// A view whose root is a copy of a UI template, made on its first opening
// and kept (hidden) between openings, like the pooled views.
#pragma once

#include <string>

#include "app/IViewModule.h"
#include "platform/Object.h"

class GameObject;

class TemplateView : public IViewModule {
public:
    explicit TemplateView(std::string resourcePath) : m_template(std::move(resourcePath)) {}
    GameObject* OnCreate() override;
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}

protected:
    // Finds the view's controls in a fresh root; false when one is missing.
    virtual void Bind(GameObject& root) = 0;
    GameObject* root() const { return m_root.Get(); }
    const char* templateName() const { return m_template.c_str(); }

private:
    std::string m_template;
    Ref<GameObject> m_root;
};
