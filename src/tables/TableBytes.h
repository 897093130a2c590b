// A record's reference to the table file it reads: a shared_ptr to the bytes
// that notes in TableOwnership every time it comes to own them. A model's own
// rows refer to their file without owning it. It changes only through the
// members here, so no owner can be given to it unnoticed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "tables/TableOwnership.h"

class TableBytes {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Shared = std::shared_ptr<const Bytes>;

    TableBytes() noexcept = default;
    TableBytes(std::nullptr_t) noexcept {}
    TableBytes(Shared bytes) noexcept : m_bytes(std::move(bytes)) { Noted(); }
    TableBytes(const TableBytes& other) noexcept : m_bytes(other.m_bytes) { Noted(); }
    TableBytes(TableBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) { Noted(); }
    TableBytes& operator=(const TableBytes& other) noexcept { return Set(other.m_bytes); }
    TableBytes& operator=(TableBytes&& other) noexcept { return Set(std::move(other.m_bytes)); }
    TableBytes& operator=(Shared bytes) noexcept { return Set(std::move(bytes)); }
    TableBytes& operator=(std::nullptr_t) noexcept { return Set(nullptr); }

    void reset() noexcept { m_bytes.reset(); }
    void swap(TableBytes& other) noexcept {
        m_bytes.swap(other.m_bytes);
        Noted();
        other.Noted();
    }

    const Bytes* get() const noexcept { return m_bytes.get(); }
    const Bytes& operator*() const noexcept { return *m_bytes; }
    const Bytes* operator->() const noexcept { return m_bytes.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(m_bytes); }
    long use_count() const noexcept { return m_bytes.use_count(); }

    const Shared& shared() const noexcept { return m_bytes; }
    operator const Shared&() const noexcept { return m_bytes; }

    friend bool operator==(const TableBytes& a, std::nullptr_t) noexcept { return !a; }
    friend bool operator==(const TableBytes& a, const TableBytes& b) noexcept { return a.get() == b.get(); }
    friend bool operator==(const TableBytes& a, const Shared& b) noexcept { return a.get() == b.get(); }

private:
    TableBytes& Set(Shared bytes) noexcept {
        m_bytes = std::move(bytes);
        Noted();
        return *this;
    }
    // A reference without an owner (a model's own rows) owns nothing.
    void Noted() const noexcept {
        if (m_bytes.use_count() > 0) TableOwnership::Note();
    }

    Shared m_bytes;
};
