#include "app/HandleEvent.h"

HandleEvent::HandleEvent(Function function) {
    if (function) m_callable = std::make_shared<Free>(function);
}

void HandleEvent::operator()(LocalMessageType type, const std::any& eventObject) const {
    if (m_callable) m_callable->Call(type, eventObject);
}

bool HandleEvent::operator==(const HandleEvent& other) const {
    if (!m_callable || !other.m_callable) return !m_callable && !other.m_callable;
    return m_callable->Same(*other.m_callable);
}
