// Reads tagged values from a byte buffer (Bson::Reader). Every read stays
// inside the data and inside the body of the container being read: running
// past either is std::out_of_range, and nothing is allocated for a length
// before the bytes it counts are known to be there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "leveldata/BsonValue.h"
#include "platform/DateTime.h"
#include "platform/Decimal.h"
#include "platform/Math.h"
#include "platform/Reflection.h"

class BsonReader {
public:
    // Reads `bytes` from position 0; the bytes must outlive the reader.
    explicit BsonReader(std::span<const std::uint8_t> bytes = {});
    // A temporary buffer would be gone before the first read.
    explicit BsonReader(std::vector<std::uint8_t>&&) = delete;
    ~BsonReader() { Dispose(); }
    BsonReader(const BsonReader&) = delete;
    BsonReader& operator=(const BsonReader&) = delete;

    // One tagged value, read as `expected` asks (see Bson.h); empty for an
    // absent value (tag 0 or above 27, one byte read).
    BsonValue Decode(const TypeDesc& expected);

    // Payloads, read after their tag.
    BsonValue ReadObject(const TypeDesc& type);
    BsonValue ReadArray(const TypeDesc& type);
    // The next value read straight into a slot of `declared` type when it is
    // stored as exactly that type (the common case): no boxed value, no copy.
    // Returns false, having read nothing, when the general path (Decode, then
    // Bson::Assign) must run: another stored kind, an absent value, an optional.
    // `slot()` is called only when the value is read here.
    template <class SlotFn>
    bool DecodeInto(const TypeDesc& declared, SlotFn&& slot) {
        int how = DirectKind(declared);
        if (how == 0) return false;
        if (how == 1) {
            ++m_pos;
            ReadObjectInto(declared, slot());
        } else if (how == 2) {
            ++m_pos;
            ReadArrayInto(declared, slot());
        } else {
            ++m_pos;
            ReadScalarInto(declared, slot());
        }
        return true;
    }
    BsonValue ReadEnum(const TypeDesc& type);
    DateTime ReadDateTime();
    bool ReadBool();
    std::int8_t ReadSByte();
    std::uint8_t ReadByte();
    // One UTF-8 sequence of 1 to 3 bytes (its length from the first byte); a
    // sequence that is not one 16-bit unit reads as U+FFFD.
    char16_t ReadChar();
    std::int16_t ReadShort();
    std::uint16_t ReadUShort();
    std::int32_t ReadInt();
    std::uint32_t ReadUInt();
    std::int64_t ReadInt64();
    std::uint64_t ReadUInt64();
    Decimal ReadDecimal();
    float ReadFloat();
    double ReadDouble();
    // LEB128 byte count and UTF-8; invalid sequences are dropped.
    std::string ReadString();
    Vec2 ReadVec2();
    Vec3 ReadVec3();
    Vec4 ReadVec4();
    Color ReadColor();
    Color8 ReadColor8();
    Quat ReadQuat();
    Box3 ReadBox3();
    Rect ReadRect();
    Mat4 ReadMat4();

    // The body length of a container, checked against the data that is left.
    std::int32_t ReadBodyLength();
    // Reads a value as its tag says and drops it.
    void SkipValue();

    std::size_t position() const { return m_pos; }
    // Where the innermost container being read ends (the data's end outside any).
    std::size_t limit() const { return m_limits.empty() ? m_data.size() : m_limits.back(); }
    void PushLimit(std::size_t end) { m_limits.push_back(end); }
    void PopLimit() { m_limits.pop_back(); }

    // Releases the data once; later reads fail as past the end.
    void Dispose();

private:
    // 0: general path; 1: a record; 2: a list; 3: a plain value.
    // A run of Byte items appended to a byte list in place (the common case
    // of a list of bytes); false when the next item is anything else.
    bool TakeByteItems(std::vector<std::uint8_t>* bytes, std::size_t end);
    int DirectKind(const TypeDesc& declared) const;
    void ReadObjectInto(const TypeDesc& type, void* slot);
    void ReadArrayInto(const TypeDesc& type, void* slot);
    void ReadScalarInto(const TypeDesc& type, void* slot);
    std::string_view ReadName(std::string& scratch);
    void Need(std::size_t n) const;
    void ReadFloats(float* out, std::size_t n);
    std::uint64_t Little(std::size_t n);
    void SkipPayload(std::uint8_t tag);
    BsonValue ReadTagged(std::uint8_t tag);

    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
    std::vector<std::size_t> m_limits;
    bool _isDisposed = false;
};
