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

    LocalBean() = default;
    // A model's records point into its file without owning it; a copy must not,
    // or reading the copy again after the model is gone would read freed bytes.
    LocalBean(const LocalBean& other)
        : BeanBuilder(other),
          messageLength(other.messageLength),
          m_kept(other.m_kept),
          position(other.position),
          raws(OwnedOnly(other.raws)) {}
    LocalBean& operator=(const LocalBean& other) {
        messageLength = other.messageLength;
        m_kept = other.m_kept;
        position = other.position;
        raws = OwnedOnly(other.raws);
        return *this;
    }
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
    void readLocalText(TableText& out) { readText(out, textsMayView()); }
    std::string readCommonString() { return readLocalString(); }

    // Reads `fields` in order, as their readers would, when every one lies whole
    // in the data and every text is sound UTF-8 (the usual record), and reports
    // true. Otherwise it stops at the first field that is not so, leaves the
    // cursor where it was and reports false: the fields' own readers then read
    // the record again from there, failing and logging as they do, and set the
    // fields read here to the same values.
    template <typename... F>
    bool readPlainFields(F&... fields) {
        if (position < 0 || !raws) return false;
        PlainCursor at{raws->data(), raws->data() + position, raws->data() + readEnd(), textsMayView()};
        if (!(at.read(fields) && ...)) return false;
        position = static_cast<std::int32_t>(at.next - at.base);
        return true;
    }
    static std::string toCommonString(std::string key) { return key; }

    std::int16_t messageLength = 0;

private:
    // Set while `raws` is the file a model keeps, unowned, as long as this
    // record: its texts may then view that file. A copy of the record does not
    // inherit it, so its texts are copies. (Here, in the gap before position.)
    struct KeptBytes {
        bool on = false;
        KeptBytes() = default;
        KeptBytes(const KeptBytes&) noexcept {}
        KeptBytes& operator=(const KeptBytes&) noexcept {
            on = false;
            return *this;
        }
    };
    KeptBytes m_kept;

public:
    std::int32_t position = 0;
    // The whole table file, never copied. A record read on its own shares it; a
    // model's records refer to the bytes of the block they live in, unowned.
    std::shared_ptr<const Bytes> raws;

private:
    template <typename T, typename Key>
    friend class LocalModel;

    static std::shared_ptr<const Bytes> OwnedOnly(const std::shared_ptr<const Bytes>& bytes) {
        return bytes.use_count() > 0 ? bytes : nullptr;
    }

    // The texts may view `raws`: a model keeps it, and `raws` still holds it
    // without owning it (a file given to the record since would own or be owned).
    bool textsMayView() const { return m_kept.on && raws && raws.use_count() == 0; }

    // readFromBytes() for a model that keeps `bytes` as long as this record,
    // which is exactly a T: its reader is called directly.
    template <typename T>
    int readFromKeptBytes(const std::shared_ptr<const Bytes>& bytes, int startPos) {
        m_kept.on = true;
        raws = bytes;
        position = startPos;
        messageLength = readShort();
        return static_cast<T&>(*this).T::readImpl() ? position : -1;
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
    // `p` lies right behind its length, which gave `n`.
    static void SetText(TableText& out, const std::uint8_t* p, std::size_t n, bool mayView) {
        if (mayView)
            out.ViewBehindLength(p - 2);
        else
            out.Copy(std::string_view(reinterpret_cast<const char*>(p), n));
    }
    void readTextFallback(TableText& out, bool mayView, int at, int n);
    static bool IsUtf8(const std::uint8_t* p, std::size_t n);

    // readPlainFields()' walk: no field read past `end`, nothing logged.
    struct PlainCursor {
        const std::uint8_t* base;
        const std::uint8_t* next;
        const std::uint8_t* end;
        bool mayView;

        template <typename U>
        bool big(U& out) {
            if (end - next < static_cast<std::ptrdiff_t>(sizeof(U))) return false;
            out = LoadBig<U>(next);
            next += sizeof(U);
            return true;
        }
        template <typename F>
        [[gnu::always_inline]] bool read(F& out) {
            if constexpr (std::is_same_v<F, bool>) {
                std::uint16_t v;
                if (!big(v)) return false;
                out = v == 1;
            } else if constexpr (std::is_integral_v<F>) {
                std::make_unsigned_t<F> v;
                if (!big(v)) return false;
                out = static_cast<F>(v);
            } else if constexpr (std::is_same_v<F, float>) {
                std::uint32_t v;
                if (!big(v)) return false;
                out = std::bit_cast<float>(v);
            } else if constexpr (std::is_same_v<F, double>) {
                std::uint64_t v;
                if (!big(v)) return false;
                out = std::bit_cast<double>(v);
            } else if constexpr (std::is_same_v<F, Date>) {
                std::uint64_t v;
                if (end - next < 8) return false;
                const std::uint8_t* at = next;
                big(v);
                const auto m = static_cast<std::int64_t>(v);
                if (m < -t19700101 / time_factor || m > (maxTicks - t19700101) / time_factor) {
                    next = at;
                    return false;
                }
                out = Date(std::chrono::milliseconds(m));
            } else {
                static_assert(std::is_same_v<F, TableText> || std::is_same_v<F, std::string>);
                std::uint16_t length;
                if (end - next < 2) return false;
                const std::uint8_t* at = next;
                big(length);
                const int n = static_cast<std::int16_t>(length) - 2;
                if (n < 0 || end - next < n ||
                    !(IsAscii(next, static_cast<std::size_t>(n)) || IsUtf8(next, static_cast<std::size_t>(n)))) {
                    next = at;
                    return false;
                }
                const std::string_view text(reinterpret_cast<const char*>(next), static_cast<std::size_t>(n));
                if constexpr (std::is_same_v<F, TableText>) {
                    if (mayView)
                        out.ViewBehindLength(at);
                    else
                        out.Copy(text);
                } else {
                    out.assign(text);
                }
                next += n;
            }
            return true;
        }
    };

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
        const U v = LoadBig<U>(raws->data() + position);
        position += Size;
        return v;
    }
    template <typename U>
    static U LoadBig(const std::uint8_t* p) {
        U v;
        std::memcpy(&v, p, sizeof v);
        if constexpr (std::endian::native == std::endian::big || sizeof(U) == 1)
            return v;
        else if constexpr (sizeof(U) == 2)
            return __builtin_bswap16(v);
        else if constexpr (sizeof(U) == 4)
            return __builtin_bswap32(v);
        else
            return __builtin_bswap64(v);
    }
    std::int64_t readEnd() const {
        // The cursor is 32-bit: a file past 2 GiB is read only up to there.
        return std::min<std::int64_t>(static_cast<std::int64_t>(dataSize()), std::numeric_limits<std::int32_t>::max());
    }
    // Eight bytes at a time (the last eight overlapping): no byte has its top bit set.
    static bool IsAscii(const std::uint8_t* p, std::size_t n) {
        std::uint64_t seen = 0;
        if (n >= 8) {
            // Texts are short: a plain loop beats a vector loop's set-up.
            const std::uint8_t* const last = p + n - 8;
            for (const std::uint8_t* q = p; q < last; q += 8) {
                seen |= Load<std::uint64_t>(q);
                asm("" : "+r"(seen));
            }
            seen |= Load<std::uint64_t>(last);
        } else if (n >= 4) {
            seen = Load<std::uint32_t>(p) | Load<std::uint32_t>(p + n - 4);
        } else {
            for (std::size_t i = 0; i < n; ++i) seen |= p[i];
        }
        return (seen & 0x8080808080808080u) == 0;
    }
    template <typename U>
    static U Load(const std::uint8_t* p) {
        U v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    [[noreturn]] void failRead(int size) const;
    std::size_t dataSize() const { return raws ? raws->size() : 0; }
};
