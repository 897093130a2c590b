// Base of every table record: the read cursor into a table file's bytes and one
// reader per field type. Numbers are big-endian. Every reader throws
// std::out_of_range instead of touching bytes outside the file; only the string
// reader catches its own failure (it logs and yields the empty string).
#pragma once

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "tables/BeanBuilder.h"
#include "tables/TableText.h"

class LocalBean : public BeanBuilder {
public:
    // Milliseconds after 1970-01-01 00:00:00, no time zone attached.
    using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;
    using Bytes = std::vector<std::uint8_t>;

    // 100-nanosecond ticks from 0001-01-01 to 1970-01-01, and ticks per millisecond.
    static constexpr std::int64_t t19700101 = 621355968000000000;
    static constexpr std::int32_t time_factor = 10000;
    // The last tick of 9999-12-31: dates past it (or before 0001-01-01) cannot be read.
    static constexpr std::int64_t maxTicks = 3155378975999999999;

    ~LocalBean() override = default;

    // Reads this record's fields; true when the record is complete.
    virtual bool readImpl() = 0;

    // Reads one record at `startPos`; the position just behind it, or -1 when
    // readImpl() reports the record incomplete. Read failures pass to the caller.
    int readFromBytes(const std::shared_ptr<const Bytes>& raws, int startPos);
    int getLength() const { return messageLength; }

    // Copies `buffLength` bytes into `datas`, advancing one byte at a time, so a
    // failure leaves the cursor where the data ran out.
    void readBytes(std::span<std::uint8_t> datas, int buffLength);
    std::int16_t readShort() { return static_cast<std::int16_t>(readUnsigned<2>()); }
    std::int32_t readInt() { return static_cast<std::int32_t>(readUnsigned<4>()); }
    std::int64_t readLong() { return static_cast<std::int64_t>(readUnsigned<8>()); }
    bool readBool() { return readUnsigned<2>() == 1; }
    float readFloat() { return std::bit_cast<float>(readUnsigned<4>()); }
    double readDouble() { return std::bit_cast<double>(readUnsigned<8>()); }
    Date readDate();
    std::string readLocalString() {
        // The view lives only until it is copied out here.
        TableText text;
        readText(text, true);
        return std::string(text.view());
    }
    // readLocalString() into a text field. A record of a model's kept file
    // views those bytes; any other record gets a copy.
    void readLocalText(TableText& out) { readText(out, raws && raws.get() == m_kept.bytes); }
    std::string readCommonString() { return readLocalString(); }
    static std::string toCommonString(std::string key) { return key; }

    std::int16_t messageLength = 0;
    std::int32_t position = 0;
    // The whole table file, never copied. A record read on its own shares it; a
    // model's records refer to the bytes of the block they live in, unowned.
    std::shared_ptr<const Bytes> raws;

private:
    template <typename T, typename Key>
    friend class LocalModel;

    // The file a model keeps as long as this record, whose texts may then view
    // it. A copy of the record does not inherit it, so its texts are copies.
    struct KeptBytes {
        const Bytes* bytes = nullptr;
        KeptBytes() = default;
        KeptBytes(const KeptBytes&) noexcept {}
        KeptBytes& operator=(const KeptBytes&) noexcept {
            bytes = nullptr;
            return *this;
        }
    };
    KeptBytes m_kept;

    // readFromBytes() for a model that keeps `bytes` as long as this record.
    int readFromKeptBytes(const std::shared_ptr<const Bytes>& bytes, int startPos) {
        m_kept.bytes = bytes.get();
        return readFromBytes(bytes, startPos);
    }

    void readText(TableText& out, bool mayView) {
        const int at = position;
        const int n = readShort() - 2;
        // Plain ASCII (the usual text) in range is taken as it stands; the
        // rest (bad lengths, UTF-8 to check or repair) goes the long way.
        if (n >= 0 && static_cast<std::int64_t>(position) + n <= readEnd()) {
            const std::uint8_t* p = raws->data() + position;
            if (IsAscii(p, static_cast<std::size_t>(n))) {
                position += n;
                SetText(out, p, static_cast<std::size_t>(n), mayView);
                return;
            }
        }
        readTextFallback(out, mayView, at, n);
    }
    static void SetText(TableText& out, const std::uint8_t* p, std::size_t n, bool mayView) {
        const std::string_view text(reinterpret_cast<const char*>(p), n);
        if (mayView)
            out.View(text.data(), text.size());
        else
            out = TableText(text);
    }
    void readTextFallback(TableText& out, bool mayView, int at, int n);

    // The next `Size` bytes as a big-endian number, bounds checked.
    template <int Size>
    using Unsigned = std::conditional_t<
        Size == 1, std::uint8_t,
        std::conditional_t<Size == 2, std::uint16_t, std::conditional_t<Size == 4, std::uint32_t, std::uint64_t>>>;
    template <int Size>
    Unsigned<Size> readUnsigned() {
        using U = Unsigned<Size>;
        static_assert(sizeof(U) == Size);
        if (position < 0 || static_cast<std::int64_t>(position) + Size > readEnd()) failRead(Size);
        const std::uint8_t* p = raws->data() + position;
        U v = 0;
        for (int i = 0; i < Size; ++i) v = static_cast<U>(v << 8 | p[i]);
        position += Size;
        return v;
    }
    std::int64_t readEnd() const {
        // The cursor is 32-bit: a file past 2 GiB is read only up to there.
        return std::min<std::int64_t>(static_cast<std::int64_t>(dataSize()), std::numeric_limits<std::int32_t>::max());
    }
    // Eight bytes at a time: no byte has its top bit set.
    static bool IsAscii(const std::uint8_t* p, std::size_t n) {
        std::uint64_t seen = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            seen |= word;
        }
        for (; i < n; ++i) seen |= p[i];
        return (seen & 0x8080808080808080u) == 0;
    }
    [[noreturn]] void failRead(int size) const;
    std::size_t dataSize() const { return raws ? raws->size() : 0; }
};
