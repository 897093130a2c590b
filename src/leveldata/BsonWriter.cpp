/*
 * Turns a reflected value into tagged bytes appended to one buffer. Encode picks the writer by the
 * type's kind: a plain value goes to a Write overload, while lists, maps and records go to
 * WriteList, WriteDict and WriteObject, which call Encode again for what they hold, so nesting
 * follows the recursion. The container writers run through InBody, which reserves a length slot,
 * lets the body append behind it and fills the slot in afterwards. When something inside throws,
 * each enclosing container cuts the buffer back to where its own tag began.
 */
#include "leveldata/BsonWriter.h"

#include <bit>
#include <cmath>
#include <limits>

#include "leveldata/Bson.h"
#include "leveldata/BsonCastError.h"
#include "leveldata/BsonFormatError.h"
#include "leveldata/BsonValueType.h"
#include "platform/Log.h"

namespace {
constexpr std::uint8_t T(BsonValueType t) { return static_cast<std::uint8_t>(t); }

// Only an optional can be absent. The container writers ask this before they write a name or key,
// so no name is left standing without a value behind it.
bool Absent(const TypeDesc& type, const void* value) { return type.kind == Kind::Optional && !type.has(value); }
}  // namespace

// Later code goes through _stream alone; m_own only decides whether the buffer dies with the
// writer.
BsonWriter::BsonWriter(Buffer* stream) {
    if (!stream) {
        m_own = std::make_unique<Buffer>();
        stream = m_own.get();
    }
    _stream = stream;
}

// A borrowed buffer is merely let go and keeps its bytes; an owned one is freed. The null _stream
// left behind is what makes later puts throw and Bytes return an empty buffer.
void BsonWriter::Dispose() {
    if (_isDisposed) return;
    _isDisposed = true;
    m_own.reset();
    _stream = nullptr;
}

BsonWriter::Buffer BsonWriter::Bytes() const { return _stream ? *_stream : Buffer{}; }

void BsonWriter::Tag(std::uint8_t tag) { PutU8(tag); }

void BsonWriter::PutU8(std::uint8_t v) {
    if (!_stream) throw std::logic_error("Bson writer used after Dispose");
    _stream->push_back(v);
}
// Low byte first: 0x1234 is stored as 34 12.
void BsonWriter::PutU16(std::uint16_t v) {
    PutU8(static_cast<std::uint8_t>(v));
    PutU8(static_cast<std::uint8_t>(v >> 8));
}
void BsonWriter::PutU32(std::uint32_t v) {
    // The four bytes go in with one insert instead of through PutU8, so the disposed check has to
    // be repeated here.
    if (!_stream) throw std::logic_error("Bson writer used after Dispose");
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    _stream->insert(_stream->end(), b, b + 4);
}
void BsonWriter::PutU64(std::uint64_t v) {
    // The low half goes first, which keeps all eight bytes little-endian.
    PutU32(static_cast<std::uint32_t>(v));
    PutU32(static_cast<std::uint32_t>(v >> 32));
}
// Stores the bit pattern, not a rounded or printed number, so negative zero and the infinities
// keep their form.
void BsonWriter::PutFloat(float v) { PutU32(std::bit_cast<std::uint32_t>(v)); }
// `v` must point at n floats lying next to each other. Callers pass the address of a first member
// such as &v.x, so those structs must keep their float members adjacent and in stored order.
void BsonWriter::PutFloats(const float* v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) PutFloat(v[i]);
}

// The length counts bytes, not characters, and is checked before its first byte is written.
void BsonWriter::PutText(const std::string& v) {
    std::uint64_t n = v.size();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw BsonFormatError("Bson text of " + std::to_string(n) + " bytes is too long for its length field");
    // Seven bits per byte, lowest first, with the high bit set while more follow. 300 gives 0x2C
    // with the high bit, so AC, then 02. The test sits at the end so that empty text still writes
    // its single 0 byte.
    do {
        std::uint8_t b = n & 0x7F;
        n >>= 7;
        PutU8(n ? (b | 0x80) : b);
    } while (n);
    // _stream needs no check here: the loop above has called PutU8 at least once, and that throws
    // on a disposed writer.
    _stream->insert(_stream->end(), reinterpret_cast<const std::uint8_t*>(v.data()),
                    reinterpret_cast<const std::uint8_t*>(v.data()) + v.size());
}

// Returns the offset of the length slot, one past the tag. It is an offset and not a pointer
// because the body's appends may move the buffer's storage.
std::size_t BsonWriter::OpenBody(std::uint8_t tag) {
    // Writing the tag first also makes a disposed writer throw before _stream is used directly
    // below.
    Tag(tag);
    std::size_t at = _stream->size();
    PutU32(0);
    return at;
}

void BsonWriter::CloseBody(std::size_t at) {
    // The length counts neither itself nor the tag. With the slot at offset 1 and 9 bytes in the
    // buffer, the body is 9 - 1 - 4 = 4 bytes.
    std::size_t body = _stream->size() - at - 4;
    if (body > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        // InBody calls this after its try block, so the container has to be taken out here as
        // well; at - 1 is where its tag stands.
        _stream->resize(at - 1);
        throw BsonFormatError("Bson container body of " + std::to_string(body) + " bytes is too long");
    }
    // Overwrites the four zero bytes from OpenBody in the same low-first order as PutU32.
    for (int i = 0; i < 4; ++i)
        (*_stream)[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(body >> (8 * i));
}

void BsonWriter::PutBody(std::uint8_t tag, const Buffer& body) {
    // A longer body would not fit its signed 32-bit length; cutting the
    // length would leave bytes that no reader can find the end of.
    if (body.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw BsonFormatError("Bson container body of " + std::to_string(body.size()) + " bytes is too long");
    Tag(tag);
    PutU32(static_cast<std::uint32_t>(body.size()));
    _stream->insert(_stream->end(), body.begin(), body.end());
}

void BsonWriter::Write(bool v) {
    Tag(T(BsonValueType::Bool));
    PutU8(v ? 1 : 0);
}
void BsonWriter::Write(std::int8_t v) {
    Tag(T(BsonValueType::SByte));
    PutU8(static_cast<std::uint8_t>(v));
}
void BsonWriter::Write(std::uint8_t v) {
    Tag(T(BsonValueType::Byte));
    PutU8(v);
}
// Writes one 16-bit unit as 1 to 3 UTF-8 bytes with no length in front, since the first byte tells
// it. U+20AC takes the last branch and becomes E2 82 AC.
void BsonWriter::Write(char16_t v) {
    Tag(T(BsonValueType::Char));
    std::uint32_t c = v;
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    if (c < 0x80) {
        PutU8(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
        PutU8(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
        PutU8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
        PutU8(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
        PutU8(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        PutU8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
}
void BsonWriter::Write(std::int16_t v) {
    Tag(T(BsonValueType::Short));
    PutU16(static_cast<std::uint16_t>(v));
}
void BsonWriter::Write(std::uint16_t v) {
    Tag(T(BsonValueType::UShort));
    PutU16(v);
}
void BsonWriter::Write(std::int32_t v) {
    Tag(T(BsonValueType::Int));
    PutU32(static_cast<std::uint32_t>(v));
}
void BsonWriter::Write(std::uint32_t v) {
    Tag(T(BsonValueType::UInt));
    PutU32(v);
}
void BsonWriter::Write(std::int64_t v) {
    Tag(T(BsonValueType::Int64));
    PutU64(static_cast<std::uint64_t>(v));
}
void BsonWriter::Write(std::uint64_t v) {
    Tag(T(BsonValueType::UInt64));
    PutU64(v);
}
void BsonWriter::Write(const Decimal& v) {
    // Tested before the tag goes out, so a refused decimal leaves no bytes behind.
    if (!Decimal::ValidFlags(v.flags))
        throw BsonFormatError("Bson decimal with flags " + std::to_string(v.flags) +
                              " has bits outside scale and sign");
    Tag(T(BsonValueType::Decimal));
    PutU32(v.lo);
    PutU32(v.mid);
    PutU32(v.hi);
    PutU32(v.flags);
}
void BsonWriter::Write(float v) {
    Tag(T(BsonValueType::Float));
    PutFloat(v);
}
void BsonWriter::Write(double v) {
    Tag(T(BsonValueType::Double));
    PutU64(std::bit_cast<std::uint64_t>(v));
}
void BsonWriter::Write(const DateTime& v) {
    std::int64_t epoch = DateTime::kUnixEpochTicks;
    // A local time's ticks include the local offset, so the epoch is moved by it before the
    // subtraction. The offset used is the one at the epoch, not at v's own date.
    if (v.kind == DateTimeKind::Local) epoch += DateTime::LocalOffsetTicksAt(DateTime::kUnixEpochTicks);
    // Whole seconds only: the fraction is cut toward zero before scaling to ms.
    double seconds = static_cast<double>(v.ticks - epoch) / static_cast<double>(DateTime::kTicksPerSecond);
    Tag(T(BsonValueType::DateTime));
    // 1.75 seconds after the epoch stores 1000, and 1.5 seconds before it stores -1000.
    PutU64(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::trunc(seconds)) * 1000));
}
void BsonWriter::Write(const std::string& v) {
    Tag(T(BsonValueType::String));
    PutText(v);
}
void BsonWriter::Write(Vec2 v) {
    Tag(T(BsonValueType::Vec2));
    PutFloats(&v.x, 2);
}
void BsonWriter::Write(Vec3 v) {
    Tag(T(BsonValueType::Vec3));
    PutFloats(&v.x, 3);
}
void BsonWriter::Write(Vec4 v) {
    Tag(T(BsonValueType::Vec4));
    PutFloats(&v.x, 4);
}
void BsonWriter::Write(Color v) {
    Tag(T(BsonValueType::Color));
    PutFloats(&v.r, 4);
}
void BsonWriter::Write(Color8 v) {
    Tag(T(BsonValueType::Color8));
    PutU8(v.r);
    PutU8(v.g);
    PutU8(v.b);
    PutU8(v.a);
}
void BsonWriter::Write(Quat v) {
    Tag(T(BsonValueType::Quat));
    PutFloats(&v.x, 4);
}
// Centre first, then extents: six floats, 24 bytes after the tag.
void BsonWriter::Write(const Box3& v) {
    Tag(T(BsonValueType::Box3));
    PutFloats(&v.center.x, 3);
    PutFloats(&v.extents.x, 3);
}
void BsonWriter::Write(Rect v) {
    Tag(T(BsonValueType::Rect));
    PutFloats(&v.x, 4);
}
void BsonWriter::Write(const Mat4& v) {
    // Stored column by column, which is also the matrix's own layout.
    Tag(T(BsonValueType::Mat4));
    PutFloats(v.m.data(), 16);
}

void BsonWriter::WriteEnum(const TypeDesc& type, const void* value) {
    // Both tests come before the tag, and getEnum must be set because the value is read through
    // it.
    if (type.kind != Kind::Enum || !type.getEnum) throw BsonCastError(type.name + " is not an enumeration");
    Tag(T(BsonValueType::Enum));
    PutU32(static_cast<std::uint32_t>(type.getEnum(value)));
}

void BsonWriter::WriteList(const TypeDesc& type, const void* value) {
    // A type that offers its items as a byte vector skips the Encode call per item.
    if (type.bytes) {
        // The same tag and byte per item as below, written in one pass.
        InBody(T(BsonValueType::Array), [&] {
            const std::vector<std::uint8_t>& items = *type.bytes(const_cast<void*>(value));
            std::size_t at = _stream->size();
            // Grows the buffer once, by two bytes per item; the pointer is taken only afterwards
            // because growing may move the storage. Items 5 and 9 become 03 05 03 09.
            _stream->resize(at + 2 * items.size());
            std::uint8_t* out = _stream->data() + at;
            for (std::uint8_t b : items) {
                *out++ = T(BsonValueType::Byte);
                *out++ = b;
            }
        });
        return;
    }
    InBody(T(BsonValueType::Array), [&] {
        void* v = const_cast<void*>(value);
        for (std::size_t i = 0, n = type.size(value); i < n; ++i) {
            const void* item = type.at(v, i);
            // A skipped item leaves no gap, so three items with an empty middle one are stored as
            // two and the last moves up. Passing it to Encode would log an error instead.
            if (Absent(*type.item, item)) continue;
            Encode(*type.item, item);
        }
    });
}

// Uses the same tag and name-then-value layout as WriteObject, so the bytes do not tell a map from
// a record.
void BsonWriter::WriteDict(const TypeDesc& type, const void* value) {
    InBody(T(BsonValueType::Object), [&] {
        type.forEachEntry(value, [&](const std::string& key, const void* item) {
            if (Absent(*type.item, item)) return;
            PutText(key);
            Encode(*type.item, item);
        });
    });
}

void BsonWriter::WriteObject(const TypeDesc& type, const void* value) {
    InBody(T(BsonValueType::Object), [&] {
        // Each member is stored under its name, so a reader can match by name, and an absent
        // member leaves out both name and value.
        for (const BsonPropertyMeta& member : Bson::AddPropertyMetas(type)) {
            const void* field = member.Address(value);
            if (Absent(*member.Info->type, field)) continue;
            PutText(member.name());
            Encode(*member.Info->type, field);
        }
    });
}

void BsonWriter::Encode(const TypeDesc& type, const void* value) {
    // The null test has to come first, because Absent looks into the value. Nothing is written in
    // this case, not even a tag.
    if (!value || Absent(type, value)) {
        Log::Error("Obj is null, encode return.");
        return;
    }
    switch (type.kind) {
        case Kind::Bool:
            return Write(*static_cast<const bool*>(value));
        case Kind::Int8:
            return Write(*static_cast<const std::int8_t*>(value));
        case Kind::UInt8:
            return Write(*static_cast<const std::uint8_t*>(value));
        case Kind::Char:
            return Write(*static_cast<const char16_t*>(value));
        case Kind::Int16:
            return Write(*static_cast<const std::int16_t*>(value));
        case Kind::UInt16:
            return Write(*static_cast<const std::uint16_t*>(value));
        case Kind::Int32:
            return Write(*static_cast<const std::int32_t*>(value));
        case Kind::UInt32:
            return Write(*static_cast<const std::uint32_t*>(value));
        case Kind::Int64:
            return Write(*static_cast<const std::int64_t*>(value));
        case Kind::UInt64:
            return Write(*static_cast<const std::uint64_t*>(value));
        case Kind::Decimal:
            return Write(*static_cast<const Decimal*>(value));
        case Kind::Float:
            return Write(*static_cast<const float*>(value));
        case Kind::Double:
            return Write(*static_cast<const double*>(value));
        case Kind::DateTime:
            return Write(*static_cast<const DateTime*>(value));
        case Kind::Enum:
            return WriteEnum(type, value);
        case Kind::String:
            return Write(*static_cast<const std::string*>(value));
        case Kind::List:
            return WriteList(type, value);
        case Kind::Map:
            return WriteDict(type, value);
        case Kind::Vec2:
            return Write(*static_cast<const Vec2*>(value));
        case Kind::Vec3:
            return Write(*static_cast<const Vec3*>(value));
        case Kind::Vec4:
            return Write(*static_cast<const Vec4*>(value));
        case Kind::Color:
            return Write(*static_cast<const Color*>(value));
        case Kind::Color8:
            return Write(*static_cast<const Color8*>(value));
        case Kind::Quat:
            return Write(*static_cast<const Quat*>(value));
        case Kind::Box3:
            return Write(*static_cast<const Box3*>(value));
        case Kind::Rect:
            return Write(*static_cast<const Rect*>(value));
        case Kind::Mat4:
            return Write(*static_cast<const Mat4*>(value));
        case Kind::Optional:
            // The check at the top has ruled out an empty optional, so there is a value to fetch.
            // It is written as its item type, with no mark that it was optional.
            return Encode(*type.item, type.at(const_cast<void*>(value), 0));
        case Kind::Record:
            return WriteObject(type, value);
        case Kind::ObjectRef:
        case Kind::ComponentRef:
            // A scene reference is not data: silently writing nothing would
            // lose it, so the encoding fails instead.
            throw BsonCastError("Bson cannot encode a reference to a scene object (" + type.name + ")");
    }
}
