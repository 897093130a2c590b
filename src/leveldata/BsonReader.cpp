/*
 * Decodes the tagged format, from little-endian scalars up to whole reflected lists and records.
 * Containers push the end of their body as a limit, read until m_pos reaches it and pop it again;
 * Need checks reads against the current limit before m_pos moves. Decode reads a tag and returns a
 * boxed value, which the container readers store with Bson::Assign. They try DecodeInto first,
 * which fills the slot without a box, and turn to Decode for what it declines. The Into methods
 * expect the tag to be consumed already.
 */
#include "leveldata/BsonReader.h"

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

#include "leveldata/Bson.h"
#include "leveldata/BsonCastError.h"
#include "leveldata/BsonFormatError.h"
#include "leveldata/BsonValueType.h"
#include "platform/Log.h"

namespace {

// The kind each scalar tag stands for, and its mismatch message.
struct TagInfo {
    Kind kind;
    const char* message;
};
// Rows stand in tag order, from 1 for bool to 26 for matrix4x4, so tag - 1 is the index: tag 3
// finds the byte row. A row moved or left out would give the tags after it the wrong kind and
// message.
const TagInfo* ScalarTag(std::uint8_t tag) {
    static const TagInfo table[] = {
        {Kind::Bool, "Bson type is bool, but expect "},       {Kind::Int8, "Bson type is sbyte, but expect "},
        {Kind::UInt8, "Bson type is byte, but expect "},      {Kind::Char, "Bson type is char, but expect "},
        {Kind::Int16, "Bson type is short, but expect "},     {Kind::UInt16, "Bson type is ushort, but expect "},
        {Kind::Int32, "Bson type is int, but expect "},       {Kind::UInt32, "Bson type is uint, but expect "},
        {Kind::Int64, "Bson type is long, but expect "},      {Kind::UInt64, "Bson type is ulong, but expect "},
        {Kind::Decimal, "Bson type is decimal, but expect "}, {Kind::Float, "Bson type is float, but expect "},
        {Kind::Double, "Bson type is double, but expect "},   {Kind::DateTime, "Bson type is DateTime, but expect "},
        {Kind::Enum, "Bson type is Enum, but expect "},       {Kind::String, "Bson type is string, but expect "},
        {Kind::List, "Bson type is Array, but expect "},      {Kind::Vec2, "Bson type is vector2, but expect "},
        {Kind::Vec3, "Bson type is vector3, but expect "},    {Kind::Vec4, "Bson type is vector4, but expect "},
        {Kind::Color, "Bson type is color, but expect "},     {Kind::Color8, "Bson type is color32, but expect "},
        {Kind::Quat, "Bson type is quaternion, but expect "}, {Kind::Box3, "Bson type is bounds, but expect "},
        {Kind::Rect, "Bson type is rect, but expect "},       {Kind::Mat4, "Bson type is matrix4x4, but expect "},
    };
    if (tag < 1 || tag > 26) return nullptr;
    return &table[tag - 1];
}

template <class T>
BsonValue Box(T v) {
    return BsonValue::Of<T>(std::move(v));
}

std::string Where(std::size_t at) { return " at byte " + std::to_string(at); }

}  // namespace

BsonReader::BsonReader(std::span<const std::uint8_t> bytes) : m_data(bytes) {}

// Leaves the reader with no bytes, so a later scalar read fails in Need. A second call does
// nothing.
void BsonReader::Dispose() {
    if (_isDisposed) return;
    _isDisposed = true;
    m_data = {};
    m_pos = 0;
    m_limits.clear();
}

// Throws unless n more bytes fit before the current limit. Comparing n with end - m_pos cannot
// wrap for a huge n as m_pos + n could, and the first test keeps the subtraction from going below
// zero. With m_pos 6 and end 8, n = 2 passes and n = 3 throws.
void BsonReader::Need(std::size_t n) const {
    std::size_t end = limit();
    if (m_pos > end || n > end - m_pos) {
        bool inBody = !m_limits.empty() && end < m_data.size();
        throw std::out_of_range("Bson: read past the end of " + std::string(inBody ? "a container body" : "the data") +
                                ": " + std::to_string(n) + " bytes needed" + Where(m_pos) + ", it ends at byte " +
                                std::to_string(end));
    }
}

// Puts n bytes together, lowest first, whatever the byte order of the machine: 2C 01 gives 0x2C +
// 0x100 = 300. n may be at most 8, the size of the result. A failed Need leaves m_pos where it
// was.
std::uint64_t BsonReader::Little(std::size_t n) {
    Need(n);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += n;
    return v;
}

// Any byte other than 0 counts as true.
bool BsonReader::ReadBool() { return Little(1) != 0; }
std::int8_t BsonReader::ReadSByte() { return static_cast<std::int8_t>(Little(1)); }
std::uint8_t BsonReader::ReadByte() { return static_cast<std::uint8_t>(Little(1)); }
// The signed reads reinterpret the raw bits: FF FF is 65535 from Little and -1 here.
std::int16_t BsonReader::ReadShort() { return static_cast<std::int16_t>(Little(2)); }
std::uint16_t BsonReader::ReadUShort() { return static_cast<std::uint16_t>(Little(2)); }
std::int32_t BsonReader::ReadInt() { return static_cast<std::int32_t>(Little(4)); }
std::uint32_t BsonReader::ReadUInt() { return static_cast<std::uint32_t>(Little(4)); }
std::int64_t BsonReader::ReadInt64() { return static_cast<std::int64_t>(Little(8)); }
std::uint64_t BsonReader::ReadUInt64() { return Little(8); }
float BsonReader::ReadFloat() { return std::bit_cast<float>(static_cast<std::uint32_t>(Little(4))); }
double BsonReader::ReadDouble() { return std::bit_cast<double>(Little(8)); }

// Reads one UTF-16 unit stored as one to three UTF-8 bytes: C3 A9 gives (3 << 6) | 0x29 = U+00E9.
// Malformed bytes yield U+FFFD; only running out of bytes throws.
char16_t BsonReader::ReadChar() {
    std::uint8_t b0 = ReadByte();
    if (b0 < 0x80) return b0;
    // Stray continuation bytes, C0 and C1 (over-long forms) and F0 upward (too large for one unit)
    // get 0 and consume just the one byte.
    std::size_t more = (b0 >= 0xC2 && b0 <= 0xDF) ? 1 : (b0 >= 0xE0 && b0 <= 0xEF) ? 2 : 0;
    if (more == 0) return u'\uFFFD';
    Need(more);
    std::uint32_t c = b0 & (more == 1 ? 0x1F : 0x0F);
    bool ok = true;
    for (std::size_t i = 0; i < more; ++i) {
        std::uint8_t b = m_data[m_pos + i];
        ok = ok && (b & 0xC0) == 0x80;
        c = (c << 6) | (b & 0x3F);
    }
    // A malformed sequence is consumed whole as well, so the first byte alone decides where the
    // next value starts.
    m_pos += more;
    // Over-long forms and encoded surrogates are not one text unit.
    if (!ok || (more == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)))) return u'\uFFFD';
    return static_cast<char16_t>(c);
}

// Text is a byte count followed by UTF-8. The count comes in groups of 7 bits, lowest first, with
// the high bit set while more follow: AC 02 gives 0x2C + (2 << 7) = 300.
std::string BsonReader::ReadString() {
    std::uint32_t n = 0;
    for (int i = 0;; ++i) {
        if (i == 5) throw BsonFormatError("Bson: text length longer than 5 bytes" + Where(m_pos));
        std::uint8_t b = ReadByte();
        // The fifth byte supplies bits 28 to 30. Anything above 7 would set a higher bit or
        // announce a sixth byte.
        if (i == 4 && b > 0x07) throw BsonFormatError("Bson: text length does not fit 31 bits" + Where(m_pos - 1));
        n |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
    }
    Need(n);
    std::span<const std::uint8_t> raw = m_data.subspan(m_pos, n);
    // Moved by the encoded length, not by what is kept, so dropped bytes do not shift the next
    // read.
    m_pos += n;
    // Keep the well-formed UTF-8 sequences, drop every byte of the others.
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < raw.size();) {
        std::uint8_t b0 = raw[i];
        // The sequence length its first byte promises; 0 marks bytes that cannot start one, 80 to
        // C1 and F5 to FF.
        std::size_t len = b0 < 0x80                    ? 1
                          : (b0 >= 0xC2 && b0 <= 0xDF) ? 2
                          : (b0 >= 0xE0 && b0 <= 0xEF) ? 3
                          : (b0 >= 0xF0 && b0 <= 0xF4) ? 4
                                                       : 0;
        if (len == 0 || i + len > raw.size()) {
            ++i;
            continue;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) ok = ok && (raw[i + k] & 0xC0) == 0x80;
        if (ok && len >= 3) {
            // The second byte exposes what the checks so far let through: over-long forms after E0
            // and F0, surrogates after ED, and code points above U+10FFFF after F4.
            std::uint8_t b1 = raw[i + 1];
            if (b0 == 0xE0) ok = b1 >= 0xA0;
            if (b0 == 0xED) ok = b1 < 0xA0;
            if (b0 == 0xF0) ok = b1 >= 0x90;
            if (b0 == 0xF4) ok = b1 < 0x90;
        }
        // Only the first byte is dropped and the next is tried as a new start: C3 41 loses the C3
        // and keeps the "A".
        if (!ok) {
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const char*>(raw.data() + i), len);
        i += len;
    }
    return out;
}

Decimal BsonReader::ReadDecimal() {
    // Taken before the reads move m_pos, so the message can name the decimal's first byte.
    std::size_t at = m_pos;
    Decimal d;
    d.lo = ReadUInt();
    d.mid = ReadUInt();
    d.hi = ReadUInt();
    d.flags = ReadUInt();
    // The parts are read in the order lo, mid, hi, flags. All 16 bytes are consumed by now, but a
    // decimal with bad flags never reaches the caller.
    if (!Decimal::ValidFlags(d.flags))
        throw BsonFormatError("Bson: decimal flags " + std::to_string(d.flags) + " are not a scale and sign" +
                              Where(at));
    return d;
}

DateTime BsonReader::ReadDateTime() {
    std::size_t at = m_pos;
    std::int64_t ms = ReadInt64();
    auto d = DateTime::FromUnixMilliseconds(ms);
    if (!d) throw std::out_of_range("Bson: date of " + std::to_string(ms) + " ms" + Where(at) + " is out of range");
    return *d;
}

// Callers pass the address of a first field and rely on the rest following it without gaps.
// Reordering or inserting a field in such a type would silently change which number lands where.
void BsonReader::ReadFloats(float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = ReadFloat();
}

// Each shared value type is its floats in field order, which is also their
// order in memory.
Vec2 BsonReader::ReadVec2() {
    Vec2 v;
    ReadFloats(&v.x, 2);
    return v;
}
Vec3 BsonReader::ReadVec3() {
    Vec3 v;
    ReadFloats(&v.x, 3);
    return v;
}
Vec4 BsonReader::ReadVec4() {
    Vec4 v;
    ReadFloats(&v.x, 4);
    return v;
}
Color BsonReader::ReadColor() {
    Color c;
    ReadFloats(&c.r, 4);
    return c;
}
Color8 BsonReader::ReadColor8() {
    Color8 c;
    // Going by address in a fixed order makes the encoding r, g, b, a, however the fields lie in
    // memory.
    for (std::uint8_t* b : {&c.r, &c.g, &c.b, &c.a}) *b = ReadByte();
    return c;
}
Quat BsonReader::ReadQuat() {
    Quat q;
    ReadFloats(&q.x, 4);
    return q;
}
Box3 BsonReader::ReadBox3() {
    Box3 b;
    // Two calls, so center and extents need not be adjacent.
    ReadFloats(&b.center.x, 3);
    ReadFloats(&b.extents.x, 3);
    return b;
}
Rect BsonReader::ReadRect() {
    Rect r;
    ReadFloats(&r.x, 4);
    return r;
}
Mat4 BsonReader::ReadMat4() {
    Mat4 m;
    ReadFloats(m.m.data(), 16);
    return m;
}

// Reads the length prefix of a container, which does not count its own four bytes. Since the body
// is known to fit before the current limit, callers can add the length to m_pos and reserve memory
// by it: a prefix of 5 with three bytes left throws here.
std::int32_t BsonReader::ReadBodyLength() {
    std::size_t at = m_pos;
    std::int32_t n = ReadInt();
    if (n < 0) throw BsonFormatError("Bson: negative body length " + std::to_string(n) + Where(at));
    Need(static_cast<std::size_t>(n));
    return n;
}

// Moves past a payload without building a value. The fixed sizes must match what the Read methods
// consume, or the next read starts in the wrong place. Char and text are parsed because their size
// lies in their own bytes, while containers are passed over by their length, with no look at the
// items.
void BsonReader::SkipPayload(std::uint8_t tag) {
    switch (static_cast<BsonValueType>(tag)) {
        case BsonValueType::Bool:
        case BsonValueType::SByte:
        case BsonValueType::Byte:
            // The comma runs the check first and then yields the count, so m_pos stays put when
            // Need throws.
            m_pos += (Need(1), 1);
            break;
        case BsonValueType::Char:
            ReadChar();
            break;
        case BsonValueType::Short:
        case BsonValueType::UShort:
            m_pos += (Need(2), 2);
            break;
        case BsonValueType::Int:
        case BsonValueType::UInt:
        case BsonValueType::Float:
        case BsonValueType::Enum:
        case BsonValueType::Color8:
            m_pos += (Need(4), 4);
            break;
        case BsonValueType::Int64:
        case BsonValueType::UInt64:
        case BsonValueType::Double:
        case BsonValueType::DateTime:
        case BsonValueType::Vec2:
            m_pos += (Need(8), 8);
            break;
        case BsonValueType::Vec3:
            m_pos += (Need(12), 12);
            break;
        case BsonValueType::Decimal:
        case BsonValueType::Vec4:
        case BsonValueType::Color:
        case BsonValueType::Quat:
        case BsonValueType::Rect:
            m_pos += (Need(16), 16);
            break;
        case BsonValueType::Box3:
            m_pos += (Need(24), 24);
            break;
        case BsonValueType::Mat4:
            m_pos += (Need(64), 64);
            break;
        case BsonValueType::String:
            ReadString();
            break;
        case BsonValueType::Array:
        case BsonValueType::Object: {
            std::int32_t n = ReadBodyLength();
            m_pos += static_cast<std::size_t>(n);
            break;
        }
    }
}

void BsonReader::SkipValue() {
    std::uint8_t tag = ReadByte();
    // An absent value is its tag alone. Decode uses the same range, so skipping and decoding
    // consume the same bytes.
    if (tag == 0 || tag > 27) return;
    SkipPayload(tag);
}

// Boxes a payload as the type its tag names, whatever the caller expected; converting is left to
// Bson::Assign. Enumerations, lists and records are not handled here, because they need the target
// type to build their box.
BsonValue BsonReader::ReadTagged(std::uint8_t tag) {
    switch (static_cast<BsonValueType>(tag)) {
        case BsonValueType::Bool:
            return Box(ReadBool());
        case BsonValueType::SByte:
            return Box(ReadSByte());
        case BsonValueType::Byte:
            return Box(ReadByte());
        case BsonValueType::Char:
            return Box(ReadChar());
        case BsonValueType::Short:
            return Box(ReadShort());
        case BsonValueType::UShort:
            return Box(ReadUShort());
        case BsonValueType::Int:
            return Box(ReadInt());
        case BsonValueType::UInt:
            return Box(ReadUInt());
        case BsonValueType::Int64:
            return Box(ReadInt64());
        case BsonValueType::UInt64:
            return Box(ReadUInt64());
        case BsonValueType::Decimal:
            return Box(ReadDecimal());
        case BsonValueType::Float:
            return Box(ReadFloat());
        case BsonValueType::Double:
            return Box(ReadDouble());
        case BsonValueType::DateTime:
            return Box(ReadDateTime());
        case BsonValueType::String:
            return Box(ReadString());
        case BsonValueType::Vec2:
            return Box(ReadVec2());
        case BsonValueType::Vec3:
            return Box(ReadVec3());
        case BsonValueType::Vec4:
            return Box(ReadVec4());
        case BsonValueType::Color:
            return Box(ReadColor());
        case BsonValueType::Color8:
            return Box(ReadColor8());
        case BsonValueType::Quat:
            return Box(ReadQuat());
        case BsonValueType::Box3:
            return Box(ReadBox3());
        case BsonValueType::Rect:
            return Box(ReadRect());
        case BsonValueType::Mat4:
            return Box(ReadMat4());
        default:
            return {};
    }
}

// Reads a tag and its value and returns it boxed, empty for an absent one. A scalar of the wrong
// kind is logged but still read as its tag says, so m_pos ends after it and Bson::Assign decides:
// an int for a float field is logged and then converted, text for it throws there.
BsonValue BsonReader::Decode(const TypeDesc& expected) {
    // An optional has no tag of its own: it is encoded as its item, so the item's type is what the
    // tag is compared with.
    const TypeDesc& target = expected.kind == Kind::Optional ? *expected.item : expected;
    std::uint8_t tag = ReadByte();
    if (tag == 0 || tag > 27) return {};
    switch (static_cast<BsonValueType>(tag)) {
        case BsonValueType::Enum:
            // Unlike a scalar, an enumeration cannot be read without its type: after this message
            // ReadEnum throws BsonCastError for any other kind.
            if (target.kind != Kind::Enum) Log::Error(ScalarTag(tag)->message + target.name);
            return ReadEnum(target);
        case BsonValueType::Array:
            if (target.kind != Kind::List) Log::Error(ScalarTag(tag)->message + target.name);
            return ReadArray(target);
        case BsonValueType::Object:
            return ReadObject(target);
        default: {
            // Tags without a row were dealt with above, so this is not null.
            const TagInfo* info = ScalarTag(tag);
            if (target.kind != info->kind) Log::Error(info->message + target.name);
            return ReadTagged(tag);
        }
    }
}

BsonValue BsonReader::ReadEnum(const TypeDesc& type) {
    // Read before the type check so that the exception can name the number.
    std::int32_t v = ReadInt();
    if (type.kind != Kind::Enum || !type.setEnum)
        throw BsonCastError("Bson: the enumeration value " + std::to_string(v) + " cannot be stored as " + type.name);
    // The box holds the enumeration itself, not an int, so that Unbox finds the type asked for.
    BsonValue box = BsonValue::MakeDefault(type);
    type.setEnum(box.data.get(), v);
    return box;
}

// Reads a list into a new box. Each round takes a run of bytes, decodes one item in place, or
// boxes an item and assigns it; each way moves m_pos, and the limit keeps it from passing the end.
BsonValue BsonReader::ReadArray(const TypeDesc& type) {
    const BsonArrayMeta& meta = Bson::AddArrayMeta(type);
    if (!meta.IsList || !type.makeDefault) throw BsonCastError("Bson: an array cannot be read as " + type.name);
    BsonValue box = BsonValue::MakeDefault(type);
    std::int32_t length = ReadBodyLength();
    std::size_t end = m_pos + static_cast<std::size_t>(length);
    PushLimit(end);
    std::vector<std::uint8_t>* bytes = type.bytes ? type.bytes(box.data.get()) : nullptr;
    // A byte item is two bytes, tag and value, so a body of 10 holds 5 of them.
    if (bytes) bytes->reserve(static_cast<std::size_t>(length) / 2);
    while (m_pos < end) {
        if (TakeByteItems(bytes, end)) continue;
        // Taken before the callback can grow the list, so the boxed path below fills the same
        // index if DecodeInto declines.
        std::size_t n = type.size(box.data.get());
        if (DecodeInto(*meta.ItemType, [&] {
                type.resize(box.data.get(), n + 1);
                return type.at(box.data.get(), n);
            }))
            continue;
        BsonValue item = Decode(*meta.ItemType);
        // An absent item is appended as absent: in a list of plain values
        // that is the item type's empty value.
        type.resize(box.data.get(), n + 1);
        if (item || meta.ItemType->kind == Kind::Optional)
            Bson::Assign(*meta.ItemType, type.at(box.data.get(), n), item);
    }
    PopLimit();
    return box;
}

// Copies a run of byte items straight into the vector: the body 03 07 03 09 appends 7 and 9 and
// returns true. False means nothing was taken and the caller must read the item the general way;
// that covers other tags and a lone tag at the end of the body, where the general read then
// throws. Reading m_data without Need relies on end having come from ReadBodyLength.
bool BsonReader::TakeByteItems(std::vector<std::uint8_t>* bytes, std::size_t end) {
    if (!bytes) return false;
    constexpr auto tag = static_cast<std::uint8_t>(BsonValueType::Byte);
    const std::size_t from = m_pos;
    while (end - m_pos >= 2 && m_data[m_pos] == tag) {
        bytes->push_back(m_data[m_pos + 1]);
        m_pos += 2;
    }
    return m_pos != from;
}

// Peeks at the next tag without moving m_pos and says how a slot of the declared type can be
// filled directly: 1 as a record, 2 as a list, 3 as a scalar, 0 not at all. Optionals, absent
// values and numbers of another kind give 0 and go through Decode and Bson::Assign. A kind that
// returns 3 needs a case in ReadScalarInto, which throws for the rest.
int BsonReader::DirectKind(const TypeDesc& declared) const {
    // With no tag left to look at, 0 leads the caller to Decode, whose first read reports the
    // missing bytes.
    if (m_pos >= limit()) return 0;
    const auto tag = static_cast<BsonValueType>(m_data[m_pos]);
    switch (declared.kind) {
        case Kind::Record:
            // ReadObjectInto copies a default value over the slot, so the type must offer both
            // functions.
            return tag == BsonValueType::Object && declared.makeDefault && declared.copy ? 1 : 0;
        case Kind::List:
            return tag == BsonValueType::Array ? 2 : 0;
        case Kind::Bool:
            return tag == BsonValueType::Bool ? 3 : 0;
        case Kind::UInt8:
            return tag == BsonValueType::Byte ? 3 : 0;
        case Kind::Int32:
            return tag == BsonValueType::Int ? 3 : 0;
        case Kind::Int64:
            return tag == BsonValueType::Int64 ? 3 : 0;
        case Kind::Float:
            return tag == BsonValueType::Float ? 3 : 0;
        case Kind::Double:
            return tag == BsonValueType::Double ? 3 : 0;
        case Kind::String:
            return tag == BsonValueType::String ? 3 : 0;
        case Kind::Vec2:
            return tag == BsonValueType::Vec2 ? 3 : 0;
        case Kind::Vec3:
            return tag == BsonValueType::Vec3 ? 3 : 0;
        case Kind::Quat:
            return tag == BsonValueType::Quat ? 3 : 0;
        case Kind::Color:
            return tag == BsonValueType::Color ? 3 : 0;
        default:
            return 0;
    }
}

// Expects m_pos at the payload and a tag that matched the type. The kind picks both the read and
// the cast, so the slot must hold a live object of exactly that type.
void BsonReader::ReadScalarInto(const TypeDesc& type, void* slot) {
    switch (type.kind) {
        case Kind::Bool:
            *static_cast<bool*>(slot) = ReadBool();
            return;
        case Kind::UInt8:
            *static_cast<std::uint8_t*>(slot) = ReadByte();
            return;
        case Kind::Int32:
            *static_cast<std::int32_t*>(slot) = ReadInt();
            return;
        case Kind::Int64:
            *static_cast<std::int64_t*>(slot) = ReadInt64();
            return;
        case Kind::Float:
            *static_cast<float*>(slot) = ReadFloat();
            return;
        case Kind::Double:
            *static_cast<double*>(slot) = ReadDouble();
            return;
        case Kind::String:
            *static_cast<std::string*>(slot) = ReadString();
            return;
        case Kind::Vec2:
            *static_cast<Vec2*>(slot) = ReadVec2();
            return;
        case Kind::Vec3:
            *static_cast<Vec3*>(slot) = ReadVec3();
            return;
        case Kind::Quat:
            *static_cast<Quat*>(slot) = ReadQuat();
            return;
        case Kind::Color:
            *static_cast<Color*>(slot) = ReadColor();
            return;
        default:
            throw std::logic_error("Bson: no direct read for " + type.name);
    }
}

namespace {
// One default value per record type, copied over a slot before it is filled
// in place, so fields the data leaves out read as they would from a fresh
// value.
const void* DefaultOf(const TypeDesc& type) {
    // Being per thread, the map needs no lock. It is keyed by the descriptor's address, and the
    // values are shared by later calls, so they may be copied from but not changed.
    thread_local std::map<const TypeDesc*, std::shared_ptr<void>> defaults;
    auto& d = defaults[&type];
    if (!d) d = type.makeDefault();
    return d.get();
}
}  // namespace

// Fills an existing record in place. The default goes in before the first member is read, so old
// contents of the slot cannot survive in fields the data leaves out; an empty body gives a plain
// default.
void BsonReader::ReadObjectInto(const TypeDesc& type, void* slot) {
    const BsonObjectMeta& meta = Bson::AddObjectMeta(type);
    type.copy(slot, DefaultOf(type));
    std::int32_t length = ReadBodyLength();
    std::size_t end = m_pos + static_cast<std::size_t>(length);
    PushLimit(end);
    std::string scratch;
    while (m_pos < end) {
        // The name may point into the data or into scratch, which the next ReadName can overwrite,
        // so it is used only within this round.
        std::string_view name = ReadName(scratch);
        auto member = meta.Properties.find(name);
        if (member != meta.Properties.end()) {
            const TypeDesc& declared = *member->second.Type;
            void* field = member->second.Address(slot);
            if (DecodeInto(declared, [&] { return field; })) continue;
            // Reached for a tag that does not fit the field directly, including an absent value,
            // which Bson::Assign turns into the field's default.
            BsonValue v = Decode(declared);
            Bson::Assign(declared, field, v);
        } else {
            Log::Error("The type " + type.name + " doesn't have the property '" + std::string(name) + "'");
            // Without this the unknown member's value would be read as the next name.
            SkipValue();
        }
    }
    PopLimit();
}

void BsonReader::ReadArrayInto(const TypeDesc& type, void* slot) {
    const BsonArrayMeta& meta = Bson::AddArrayMeta(type);
    if (!meta.IsList || !type.makeDefault) throw BsonCastError("Bson: an array cannot be read as " + type.name);
    // The slot may already hold items, for example from the default that ReadObjectInto copied in;
    // the decoded ones replace them.
    type.resize(slot, 0);
    std::int32_t length = ReadBodyLength();
    std::size_t end = m_pos + static_cast<std::size_t>(length);
    PushLimit(end);
    std::vector<std::uint8_t>* bytes = type.bytes ? type.bytes(slot) : nullptr;
    if (bytes) bytes->reserve(static_cast<std::size_t>(length) / 2);
    while (m_pos < end) {
        if (TakeByteItems(bytes, end)) continue;
        std::size_t n = type.size(slot);
        if (DecodeInto(*meta.ItemType, [&] {
                type.resize(slot, n + 1);
                return type.at(slot, n);
            }))
            continue;
        BsonValue item = Decode(*meta.ItemType);
        // Only optional items can be stored as absent here. Such an item is a tag without payload,
        // so it stood at m_pos - 1.
        if (!item && meta.ItemType->kind != Kind::Optional)
            throw BsonCastError("Bson: an absent item" + Where(m_pos - 1) + " cannot be added to a " + type.name);
        type.resize(slot, n + 1);
        Bson::Assign(*meta.ItemType, type.at(slot, n), item);
    }
    PopLimit();
}

std::string_view BsonReader::ReadName(std::string& scratch) {
    // Names are plain ASCII nearly always: those are read in place; anything
    // else takes ReadString's checks.
    std::size_t at = m_pos;
    // A first byte below 0x80 is the complete length, as in ReadString, so this path covers names
    // of up to 127 bytes: 02 69 64 is "id" and moves m_pos by 3. m_pos stays on the length until
    // the name is accepted, so ReadString can start over from it.
    if (at < limit() && m_data[at] < 0x80) {
        std::size_t n = m_data[at];
        // A name that would cross the limit is left to ReadString, which throws.
        if (n <= limit() - at - 1) {
            const std::uint8_t* p = m_data.data() + at + 1;
            bool ascii = true;
            // Pure ASCII is well-formed UTF-8, so ReadString would return the same bytes and the
            // view needs no filtering.
            for (std::size_t i = 0; i < n; ++i) ascii = ascii && p[i] < 0x80;
            if (ascii) {
                m_pos = at + 1 + n;
                return {reinterpret_cast<const char*>(p), n};
            }
        }
    }
    scratch = ReadString();
    return scratch;
}

// Reads a record or a text-keyed map into a new box. Both have the same layout, names each
// followed by a tagged value; a name is looked up among the members first and serves as a key only
// if the type is a map.
BsonValue BsonReader::ReadObject(const TypeDesc& type) {
    const BsonObjectMeta& meta = Bson::AddObjectMeta(type);
    if (!type.makeDefault) throw BsonCastError("Bson: " + type.name + " cannot be created empty to read a record");
    BsonValue box = BsonValue::MakeDefault(type);
    std::int32_t length = ReadBodyLength();
    std::size_t end = m_pos + static_cast<std::size_t>(length);
    PushLimit(end);
    while (m_pos < end) {
        std::string name = ReadString();
        auto member = meta.Properties.find(name);
        if (member != meta.Properties.end()) {
            void* field = member->second.Address(box.data.get());
            if (DecodeInto(*member->second.Type, [&] { return field; })) continue;
            BsonValue v = Decode(*member->second.Type);
            Bson::Assign(*member->second.Type, member->second.Address(box.data.get()), v);
        } else if (meta.IsDict) {
            BsonValue v = Decode(*meta.ElemType);
            if (!v && meta.ElemType->kind != Kind::Optional)
                throw BsonCastError("Bson: an absent value for \"" + name + "\" cannot be added to a " + type.name);
            // Inserted after the value was decoded, so a value that fails to decode leaves no
            // entry behind.
            void* slot = type.insert(box.data.get(), name);
            // A null slot means the key is taken, so a repeated map key throws, while a repeated
            // record member just takes the later value.
            if (!slot) throw std::invalid_argument("Bson: the key \"" + name + "\" is already in the " + type.name);
            Bson::Assign(*meta.ElemType, slot, v);
        } else {
            Log::Error("The type " + type.name + " doesn't have the property '" + name + "'");
            SkipValue();
        }
    }
    // m_pos now stands exactly at the end of the body, where the enclosing container continues
    // under its own limit.
    PopLimit();
    return box;
}
