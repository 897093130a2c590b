// A record's text field. Read into a table model's record it views the bytes of
// the table file the model keeps (as long as the record), so reading a row
// allocates nothing for its texts. Every copy or move of a viewing text, and
// every text set by hand, holds its own copy: a copied row or field outlives
// the model safely. One word: a viewed text's size is the file's own length
// just before it, an owned copy keeps its size just before its bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "tables/TableOwnership.h"

class TableText {
public:
    TableText() noexcept = default;
    TableText(std::string_view text) { Assign(text); }
    TableText(const char* text) : TableText(std::string_view(text)) {}
    TableText(const std::string& text) : TableText(std::string_view(text)) {}
    TableText(const TableText& other) { Assign(other.view()); }
    TableText(TableText&& other) {
        if (other.Owned())
            m_bits = Taken(std::exchange(other.m_bits, 0));
        else
            Assign(other.view());
    }
    TableText& operator=(const TableText& other) {
        if (this != &other) Replace(other.view());
        return *this;
    }
    TableText& operator=(TableText&& other) {
        if (this == &other) return *this;
        if (!other.Owned()) return Replace(other.view());
        Release();
        m_bits = Taken(std::exchange(other.m_bits, 0));
        return *this;
    }
    ~TableText() { Release(); }

    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }

    // Not terminated: use view() or str() where a C string is wanted.
    const char* data() const noexcept { return m_bits != 0 ? Text() : ""; }
    std::size_t size() const noexcept {
        if (m_bits == 0) return 0;
        const char* text = Text();
        if (Owned()) {
            std::uint32_t n;
            std::memcpy(&n, text - sizeof n, sizeof n);
            return n;
        }
        return FileLength(text) - 2;
    }
    bool empty() const noexcept { return m_bits == 0; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }

    // True when this text views bytes it does not own.
    bool Viewing() const noexcept { return m_bits != 0 && !Owned(); }

    friend bool operator==(const TableText& a, const TableText& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const TableText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const TableText& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const TableText& a, const char* b) noexcept { return a.view() == b; }
    friend auto operator<=>(const TableText& a, const TableText& b) noexcept { return a.view() <=> b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const TableText& text) { return out << text.view(); }

private:
    friend class LocalBean;

    // Views the text behind a table file's length at `length` (two big-endian
    // bytes, the text's size + 2), which the caller has checked lies whole in
    // a file that outlives this text. That length stays where the size is read.
    void ViewBehindLength(const std::uint8_t* length) {
        Release();
        if (FileLength(length + 2) > 2) m_bits = reinterpret_cast<std::uintptr_t>(length + 2);
    }
    // ViewBehindLength() for a caller that has read the length, as `size`.
    void ViewSized(const std::uint8_t* length, std::size_t size) {
        Release();
        if (size != 0) m_bits = reinterpret_cast<std::uintptr_t>(length + 2);
    }
    // Out of line: a record's reader inlines ViewBehindLength() for every
    // text, and a copy is the rare case there.
    [[gnu::noinline]] void Copy(std::string_view text) { Replace(text); }

    void Assign(std::string_view text) {
        if (text.empty()) return;
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("a table text holds at most 4 GiB");
        const auto n = static_cast<std::uint32_t>(text.size());
        char* block = new char[sizeof n + text.size()];
        std::memcpy(block, &n, sizeof n);
        std::memcpy(block + sizeof n, text.data(), text.size());
        const auto bits = reinterpret_cast<std::uintptr_t>(block + sizeof n);
        if (bits & kOwned) {
            delete[] block;
            throw std::bad_alloc();
        }
        m_bits = Taken(bits | kOwned);
    }
    // Every owned text that comes to a place is noted (see TableOwnership).
    static std::uintptr_t Taken(std::uintptr_t owned) noexcept {
        TableOwnership::Note();
        return owned;
    }
    // `text` may lie inside this text's own copy: the new copy is made first.
    TableText& Replace(std::string_view text) {
        TableText fresh(text);
        Release();
        m_bits = std::exchange(fresh.m_bits, 0);
        return *this;
    }
    void Release() noexcept {
        if (Owned()) delete[](Text() - sizeof(std::uint32_t));
        m_bits = 0;
    }

    bool Owned() const noexcept { return (m_bits & kOwned) != 0; }
    const char* Text() const noexcept { return reinterpret_cast<const char*>(m_bits & ~kOwned); }
    static std::size_t FileLength(const void* text) noexcept {
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        return static_cast<std::size_t>(p[-2]) << 8 | p[-1];
    }

    // 0 for the empty text, else the address of its first byte; an owned
    // copy sits behind its 4-byte size and carries kOwned. User-space
    // addresses leave the top bit clear on the 64-bit targets we build for;
    // an allocation that did not would be refused above.
    static_assert(sizeof(std::uintptr_t) == 8, "TableText keeps its owned flag in an address's top bit");
    static constexpr std::uintptr_t kOwned = std::uintptr_t(1) << 63;
    std::uintptr_t m_bits = 0;
};
