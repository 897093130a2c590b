#include "platform/Object.h"

#include <atomic>

namespace {
std::atomic<int> g_nextId{1};
}

Object::Object() : m_instanceId(g_nextId++), m_lifeline(std::make_shared<Lifeline>()) { m_lifeline->object = this; }

Object::~Object() { m_lifeline->object = nullptr; }
