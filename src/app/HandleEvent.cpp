#include "app/HandleEvent.h"

HandleEvent::HandleEvent(Function function) {
    if (!function) return;
    std::memcpy(m_code, &function, sizeof function);
    m_call = &CallFunction;
}

void HandleEvent::CallFunction(const HandleEvent& self, LocalMessageType type, const std::any& eventObject) {
    Function function;
    std::memcpy(&function, self.m_code, sizeof function);
    function(type, eventObject);
}

bool HandleEvent::operator==(const HandleEvent& other) const {
    if (m_call != other.m_call || std::memcmp(m_code, other.m_code, sizeof m_code) != 0) return false;
    if (inWorld()) return other.inWorld() && m_life == other.m_life;
    return m_target == other.m_target;
}

std::size_t HandleEvent::Hash() const {
    if (!m_call) return 0;
    std::uint64_t words[2];
    std::memcpy(words, m_code, sizeof words);
    std::uint64_t h = (words[0] ^ 0x9e3779b97f4a7c15ull) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 31) ^ words[1]) * 0x94d049bb133111ebull;
    h ^= h >> 29;
    // The target is added unmixed: handlers of objects made together (the
    // usual case) get neighbouring hashes, which the bus's index keeps in
    // neighbouring cells.
    std::uint64_t who = inWorld() ? m_life.slot : reinterpret_cast<std::uintptr_t>(m_target) >> 3;
    return static_cast<std::size_t>(h + who);
}
