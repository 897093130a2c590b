// A record's text field. Read into a table model's record it views the bytes of
// the table file the model keeps (as long as the record), so reading a row
// allocates nothing for its texts. Every copy or move of a viewing text, and
// every text set by hand, holds its own copy: a copied row or field outlives
// the model safely.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

class TableText {
public:
    TableText() noexcept = default;
    TableText(std::string_view text) { Assign(text); }
    TableText(const char* text) : TableText(std::string_view(text)) {}
    TableText(const std::string& text) : TableText(std::string_view(text)) {}
    TableText(const TableText& other) { Assign(other.view()); }
    TableText(TableText&& other) {
        if (other.m_owned)
            Take(other);
        else
            Assign(other.view());
    }
    TableText& operator=(const TableText& other) {
        if (this != &other) Replace(other.view());
        return *this;
    }
    TableText& operator=(TableText&& other) {
        if (this == &other) return *this;
        if (!other.m_owned) return Replace(other.view());
        Release();
        Take(other);
        return *this;
    }
    ~TableText() {
        if (m_owned) delete[] m_data;
    }

    std::string_view view() const noexcept { return {m_data, m_size}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }

    // Not terminated: use view() or str() where a C string is wanted.
    const char* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    const char* begin() const noexcept { return m_data; }
    const char* end() const noexcept { return m_data + m_size; }

    // True when this text views bytes it does not own.
    bool Viewing() const noexcept { return !m_owned && m_size != 0; }

    friend bool operator==(const TableText& a, const TableText& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const TableText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const TableText& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const TableText& a, const char* b) noexcept { return a.view() == b; }
    friend auto operator<=>(const TableText& a, const TableText& b) noexcept { return a.view() <=> b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const TableText& text) { return out << text.view(); }

private:
    friend class LocalBean;

    // Views `size` bytes at `at`, which must outlive this text.
    void View(const char* at, std::size_t size) {
        if (m_owned) delete[] m_data;
        m_data = size != 0 ? at : "";
        m_size = static_cast<std::uint32_t>(size);
        m_owned = false;
    }

    void Assign(std::string_view text) {
        if (text.empty()) return;
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("a table text holds at most 4 GiB");
        char* own = new char[text.size()];
        std::memcpy(own, text.data(), text.size());
        m_data = own;
        m_size = static_cast<std::uint32_t>(text.size());
        m_owned = true;
    }
    // `text` may lie inside this text's own copy: the new copy is made first.
    TableText& Replace(std::string_view text) {
        TableText fresh(text);
        Release();
        Take(fresh);
        return *this;
    }
    void Take(TableText& other) noexcept {
        m_data = other.m_data;
        m_size = other.m_size;
        m_owned = other.m_owned;
        other.m_data = "";
        other.m_size = 0;
        other.m_owned = false;
    }
    void Release() noexcept {
        if (m_owned) delete[] m_data;
        m_data = "";
        m_size = 0;
        m_owned = false;
    }

    const char* m_data = "";
    std::uint32_t m_size = 0;
    bool m_owned = false;
};
