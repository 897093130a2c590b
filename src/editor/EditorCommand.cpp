#include "editor/EditorCommand.h"

#include <stdexcept>

namespace {
EditorJson& At(EditorJson& doc, const std::string& pointer) { return doc[EditorJson::json_pointer(pointer)]; }

// The parent object and key of a pointer.
std::pair<EditorJson*, std::string> Parent(EditorJson& doc, const std::string& pointer) {
    EditorJson::json_pointer p(pointer);
    std::string key = p.back();
    EditorJson& parent = doc[p.parent_pointer()];
    return {&parent, key};
}
}  // namespace

SetValueCommand::SetValueCommand(std::string pointer, EditorJson value, std::string name)
    : m_pointer(std::move(pointer)), m_name(std::move(name)), m_value(std::move(value)) {}

void SetValueCommand::Do(EditorJson& doc) {
    auto [parent, key] = Parent(doc, m_pointer);
    m_old.reset();
    if (parent->is_object() && parent->contains(key)) m_old = (*parent)[key];
    if (parent->is_array()) m_old = parent->at(std::stoul(key));
    At(doc, m_pointer) = m_value;
}

void SetValueCommand::Undo(EditorJson& doc) {
    auto [parent, key] = Parent(doc, m_pointer);
    if (m_old)
        At(doc, m_pointer) = *m_old;
    else if (parent->is_object())
        parent->erase(key);
}

InsertCommand::InsertCommand(std::string arrayPointer, std::size_t index, EditorJson value, std::string name)
    : m_pointer(std::move(arrayPointer)), m_name(std::move(name)), m_index(index), m_value(std::move(value)) {}

void InsertCommand::Do(EditorJson& doc) {
    EditorJson& a = At(doc, m_pointer);
    if (a.is_null()) a = EditorJson::array();
    if (m_index > a.size()) throw std::out_of_range("insert past the end of " + m_pointer);
    a.insert(a.begin() + static_cast<long>(m_index), m_value);
}

void InsertCommand::Undo(EditorJson& doc) {
    EditorJson& a = At(doc, m_pointer);
    a.erase(a.begin() + static_cast<long>(m_index));
}

EraseCommand::EraseCommand(std::string arrayPointer, std::size_t index, std::string name)
    : m_pointer(std::move(arrayPointer)), m_name(std::move(name)), m_index(index) {}

void EraseCommand::Do(EditorJson& doc) {
    EditorJson& a = At(doc, m_pointer);
    m_value = a.at(m_index);
    a.erase(a.begin() + static_cast<long>(m_index));
}

void EraseCommand::Undo(EditorJson& doc) {
    EditorJson& a = At(doc, m_pointer);
    a.insert(a.begin() + static_cast<long>(m_index), m_value);
}

void CompositeCommand::Do(EditorJson& doc) {
    for (auto& c : m_parts) c->Do(doc);
}

void CompositeCommand::Undo(EditorJson& doc) {
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it) (*it)->Undo(doc);
}

void CommandStack::Execute(std::unique_ptr<EditorCommand> c, EditorJson& doc) {
    c->Do(doc);
    m_done.push_back(std::move(c));
    if (m_savedDepth > static_cast<long>(m_done.size()) - 1 && !m_undone.empty()) m_savedLost = true;
    m_undone.clear();
}

bool CommandStack::Undo(EditorJson& doc) {
    if (m_done.empty()) return false;
    m_done.back()->Undo(doc);
    m_undone.push_back(std::move(m_done.back()));
    m_done.pop_back();
    return true;
}

bool CommandStack::Redo(EditorJson& doc) {
    if (m_undone.empty()) return false;
    m_undone.back()->Do(doc);
    m_done.push_back(std::move(m_undone.back()));
    m_undone.pop_back();
    return true;
}

void CommandStack::Clear() {
    m_done.clear();
    m_undone.clear();
    m_savedDepth = 0;
    m_savedLost = false;
}

void CommandStack::MarkSaved() {
    m_savedDepth = static_cast<long>(m_done.size());
    m_savedLost = false;
}
