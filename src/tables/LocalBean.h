// Base of every table record: the read cursor into a table file's bytes and one
// reader per field type. Numbers are big-endian. Every reader throws
// std::out_of_range instead of touching bytes outside the file; only the string
// reader catches its own failure (it logs and yields the empty string).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tables/BeanBuilder.h"
#include "tables/TableBytes.h"
#include "tables/TableText.h"

// A record class whose TableFields() are all it reads and all it holds: its
// readImpl() is ReadTableRecord(*this), and it has no member outside the list.
// A model may then read its rows without the call, and free them unvisited
// while they own nothing.
template <typename C>
concept ListsTableFields = requires {
    C::TableFields();
};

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
        const std::uint8_t* const base = raws->data();
        PlainCursor at{base + position, base + readEnd(), textsMayView()};
        if (!at.readAll(std::index_sequence_for<F...>(), fields...)) return false;
        position = static_cast<std::int32_t>(at.next - base);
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
    TableBytes raws;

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
    // `base` and `end` are the model's once-taken bytes->data() and readEnd().
    template <typename T>
    int readFromKeptBytes(const std::shared_ptr<const Bytes>& bytes, const std::uint8_t* base, std::int64_t end,
                          int startPos) {
        m_kept.on = true;
        raws = bytes;
        if constexpr (ListsTableFields<T>) {
            // T reads just the fields it lists (see ListsTableFields): a plain
            // record, length and all, is read here in one walk.
            if (startPos >= 0) {
                T& self = static_cast<T&>(*this);
                PlainCursor at{base + startPos, base + end, true};
                const bool plain = std::apply(
                    [&](const auto&... f) {
                        return at.readAll(std::make_index_sequence<1 + sizeof...(f)>(), messageLength,
                                          self.*(std::remove_cvref_t<decltype(f)>::member)...);
                    },
                    T::TableFields());
                if (plain) return position = static_cast<std::int32_t>(at.next - base);
            }
        }
        position = startPos;
        // readShort(), without going back to `raws` for the bounds.
        if (startPos < 0 || static_cast<std::int64_t>(startPos) + 2 > end) failRead(2);
        messageLength = static_cast<std::int16_t>(LoadBig<std::uint16_t>(base + startPos));
        position = startPos + 2;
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

    // readPlainFields()' walk: no field read past `end`, nothing logged. The
    // bounds are checked once for each run of fixed-size fields together with
    // the length of the text that ends the run, not field by field.
    struct PlainCursor {
        const std::uint8_t* next;
        const std::uint8_t* end;
        bool mayView;

        template <typename F>
        static constexpr bool kIsText = std::is_same_v<F, TableText> || std::is_same_v<F, std::string>;
        template <typename F>
        static constexpr std::ptrdiff_t kFixedSize = std::is_same_v<F, bool>   ? 2
                                                     : std::is_same_v<F, Date> ? 8
                                                     : kIsText<F>              ? 2
                                                                               : static_cast<std::ptrdiff_t>(sizeof(F));
        // Bytes that must follow field I's start (its run and the next text's
        // length) for the fields of that stretch to be read unchecked.
        template <typename... F>
        static constexpr auto Ahead() {
            constexpr std::size_t n = sizeof...(F);
            constexpr bool text[] = {kIsText<F>..., false};
            constexpr std::ptrdiff_t size[] = {kFixedSize<F>..., 0};
            std::array<std::ptrdiff_t, n + 1> ahead{};
            for (std::size_t i = n; i-- > 0;) ahead[i] = size[i] + (text[i] ? 0 : ahead[i + 1]);
            return ahead;
        }

        template <typename... F, std::size_t... I>
        [[gnu::always_inline]] bool readAll(std::index_sequence<I...>, F&... fields) {
            static constexpr auto ahead = Ahead<F...>();
            if (end - next < ahead[0]) return false;
            return (read<ahead[I + 1]>(fields) && ...);
        }

        // Reads one field whose bytes are known to be there (a text: its
        // length); `After` bytes more are needed behind a text.
        template <std::ptrdiff_t After, typename F>
        [[gnu::always_inline]] bool read(F& out) {
            if constexpr (std::is_same_v<F, bool>) {
                out = take<std::uint16_t>() == 1;
            } else if constexpr (std::is_integral_v<F>) {
                out = static_cast<F>(take<std::make_unsigned_t<F>>());
            } else if constexpr (std::is_same_v<F, float>) {
                out = std::bit_cast<float>(take<std::uint32_t>());
            } else if constexpr (std::is_same_v<F, double>) {
                out = std::bit_cast<double>(take<std::uint64_t>());
            } else if constexpr (std::is_same_v<F, Date>) {
                const auto m = static_cast<std::int64_t>(LoadBig<std::uint64_t>(next));
                if (m < -t19700101 / time_factor || m > (maxTicks - t19700101) / time_factor) return false;
                next += 8;
                out = Date(std::chrono::milliseconds(m));
            } else {
                static_assert(kIsText<F>);
                const std::uint8_t* const length = next;
                const std::ptrdiff_t n = static_cast<std::int16_t>(LoadBig<std::uint16_t>(length)) - 2;
                const std::uint8_t* const text = length + 2;
                if (n < 0 || end - text < n + After) return false;
                const auto size = static_cast<std::size_t>(n);
                if (!IsAscii(text, size) && !IsUtf8(text, size)) return false;
                if constexpr (std::is_same_v<F, TableText>) {
                    if (mayView)
                        out.ViewSized(length, size);
                    else
                        out.Copy(std::string_view(reinterpret_cast<const char*>(text), size));
                } else {
                    out.assign(reinterpret_cast<const char*>(text), size);
                }
                next = text + n;
            }
            return true;
        }
        template <typename U>
        [[gnu::always_inline]] U take() {
            const U v = LoadBig<U>(next);
            next += sizeof(U);
            return v;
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
    // No byte has its top bit set. Sixteen bytes at a time where the vector
    // unit has them (a row's texts are mostly 8 to 40 bytes), else eight; the
    // last block overlaps the one before it.
    static bool IsAscii(const std::uint8_t* p, std::size_t n) {
#if defined(__SSE2__)
        if (n >= 16) {
            const std::uint8_t* const last = p + n - 16;
            __m128i seen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
            for (const std::uint8_t* q = p; q < last; q += 16)
                seen = _mm_or_si128(seen, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
            return _mm_movemask_epi8(seen) == 0;
        }
#endif
        std::uint64_t seen = 0;
        if (n >= 8) {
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
