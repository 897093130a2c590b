// Edits of a level document as commands that can be undone: every change the
// editor makes, from the UI or from a script, is one of these on the stack.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

using EditorJson = nlohmann::ordered_json;

class EditorCommand {
public:
    virtual ~EditorCommand() = default;
    virtual void Do(EditorJson& doc) = 0;
    virtual void Undo(EditorJson& doc) = 0;
    virtual std::string Name() const = 0;
};

// Sets the value at a JSON pointer (creating the key); undo restores the old
// value, or removes the key when there was none.
class SetValueCommand : public EditorCommand {
public:
    SetValueCommand(std::string pointer, EditorJson value, std::string name);
    void Do(EditorJson& doc) override;
    void Undo(EditorJson& doc) override;
    std::string Name() const override { return m_name; }

private:
    std::string m_pointer, m_name;
    EditorJson m_value;
    std::optional<EditorJson> m_old;
};

// Inserts into, or removes from, the array at a pointer.
class InsertCommand : public EditorCommand {
public:
    InsertCommand(std::string arrayPointer, std::size_t index, EditorJson value, std::string name);
    void Do(EditorJson& doc) override;
    void Undo(EditorJson& doc) override;
    std::string Name() const override { return m_name; }

private:
    std::string m_pointer, m_name;
    std::size_t m_index;
    EditorJson m_value;
};

class EraseCommand : public EditorCommand {
public:
    EraseCommand(std::string arrayPointer, std::size_t index, std::string name);
    void Do(EditorJson& doc) override;
    void Undo(EditorJson& doc) override;
    std::string Name() const override { return m_name; }

private:
    std::string m_pointer, m_name;
    std::size_t m_index;
    EditorJson m_value;
};

// Several commands as one step.
class CompositeCommand : public EditorCommand {
public:
    explicit CompositeCommand(std::string name) : m_name(std::move(name)) {}
    void Add(std::unique_ptr<EditorCommand> c) { m_parts.push_back(std::move(c)); }
    bool empty() const { return m_parts.empty(); }
    void Do(EditorJson& doc) override;
    void Undo(EditorJson& doc) override;
    std::string Name() const override { return m_name; }

private:
    std::string m_name;
    std::vector<std::unique_ptr<EditorCommand>> m_parts;
};

class CommandStack {
public:
    void Execute(std::unique_ptr<EditorCommand> c, EditorJson& doc);
    bool Undo(EditorJson& doc);
    bool Redo(EditorJson& doc);
    bool CanUndo() const { return !m_done.empty(); }
    bool CanRedo() const { return !m_undone.empty(); }
    std::string UndoName() const { return m_done.empty() ? "" : m_done.back()->Name(); }
    std::string RedoName() const { return m_undone.empty() ? "" : m_undone.back()->Name(); }
    void Clear();
    // Changes since the last MarkSaved (undoing back to it counts as none).
    bool dirty() const { return m_savedDepth != static_cast<long>(m_done.size()) || m_savedLost; }
    void MarkSaved();

private:
    std::vector<std::unique_ptr<EditorCommand>> m_done, m_undone;
    long m_savedDepth = 0;
    bool m_savedLost = false;  // the saved state was undone and then replaced
};
