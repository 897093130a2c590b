// Writes tagged values into a growable byte buffer (Bson::Writer). Every
// multi-byte number is little-endian; text is a LEB128 length and UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Decimal.h"
#include "platform/Math.h"
#include "platform/Reflection.h"

class BsonWriter {
public:
    using Buffer = std::vector<std::uint8_t>;

    // Writes into `stream` (which must outlive the writer), or into a buffer
    // of its own when none is given.
    explicit BsonWriter(Buffer* stream = nullptr);
    ~BsonWriter() { Dispose(); }
    BsonWriter(const BsonWriter&) = delete;
    BsonWriter& operator=(const BsonWriter&) = delete;

    // One tagged value of a reflected type. A null value (or an empty
    // optional) logs "Obj is null, encode return." and writes nothing.
    void Encode(const TypeDesc& type, const void* value);
    template <class T>
    void Encode(const T& value) {
        Encode(TypeOf<T>(), &value);
    }

    // Tag and payload of one value of each kind.
    void Write(bool v);
    void Write(std::int8_t v);
    void Write(std::uint8_t v);
    void Write(char16_t v);
    void Write(std::int16_t v);
    void Write(std::uint16_t v);
    void Write(std::int32_t v);
    void Write(std::uint32_t v);
    void Write(std::int64_t v);
    void Write(std::uint64_t v);
    void Write(const Decimal& v);
    void Write(float v);
    void Write(double v);
    void Write(const DateTime& v);
    void Write(const std::string& v);
    void Write(const char* v) { Write(std::string(v)); }
    void Write(Vec2 v);
    void Write(Vec3 v);
    void Write(Vec4 v);
    void Write(Color v);
    void Write(Color8 v);
    void Write(Quat v);
    void Write(const Box3& v);
    void Write(Rect v);
    void Write(const Mat4& v);
    // An enumeration value as its 32-bit integer.
    void WriteEnum(const TypeDesc& type, const void* value);
    // A list: its present items in order.
    void WriteList(const TypeDesc& type, const void* value);
    // A text-keyed map: its entries with a present value, in key order.
    void WriteDict(const TypeDesc& type, const void* value);
    // A record: its present members, own fields first, then its base's.
    void WriteObject(const TypeDesc& type, const void* value);

    // A copy of everything written so far.
    Buffer Bytes() const;
    // Releases the buffer once; later calls do nothing.
    void Dispose();

private:
    void Tag(std::uint8_t tag);
    void PutU8(std::uint8_t v);
    void PutU16(std::uint16_t v);
    void PutU32(std::uint32_t v);
    void PutU64(std::uint64_t v);
    void PutFloat(float v);
    void PutFloats(const float* v, std::size_t n);
    // LEB128 byte count, then the UTF-8 bytes: names, map keys, text values.
    void PutText(const std::string& v);
    // The container's tag, body length and body.
    void PutBody(std::uint8_t tag, const Buffer& body);
    // A container written in place: its tag and a length slot, then the body
    // straight into this stream, then the length filled in (no nested
    // buffer to copy). A failure inside takes the container back out.
    std::size_t OpenBody(std::uint8_t tag);
    void CloseBody(std::size_t lengthAt);
    template <class F>
    void InBody(std::uint8_t tag, F&& writeBody) {
        std::size_t at = OpenBody(tag);
        try {
            writeBody();
        } catch (...) {
            _stream->resize(at - 1);
            throw;
        }
        CloseBody(at);
    }

    std::unique_ptr<Buffer> m_own;
    Buffer* _stream;
    bool _isDisposed = false;
};
