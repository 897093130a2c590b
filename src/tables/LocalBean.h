// Base of every table record: the read cursor into a table file's bytes and one
// reader per field type. Numbers are big-endian. Every reader throws
// std::out_of_range instead of touching bytes outside the file; only the string
// reader catches its own failure (it logs and yields the empty string).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tables/BeanBuilder.h"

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
    int readFromBytes(std::shared_ptr<const Bytes> raws, int startPos);
    int getLength() const { return messageLength; }

    // Copies `buffLength` bytes into `datas`, advancing one byte at a time, so a
    // failure leaves the cursor where the data ran out.
    void readBytes(std::span<std::uint8_t> datas, int buffLength);
    std::int16_t readShort();
    std::int32_t readInt();
    std::int64_t readLong();
    bool readBool();
    float readFloat();
    double readDouble();
    Date readDate();
    std::string readLocalString();
    std::string readCommonString() { return readLocalString(); }
    static std::string toCommonString(std::string key) { return key; }

    std::int16_t messageLength = 0;
    std::int32_t position = 0;
    // The whole table file; shared, never copied, and kept alive by the records.
    std::shared_ptr<const Bytes> raws;

private:
    std::uint64_t readUnsigned(int size);
    std::int64_t readEnd() const;
    [[noreturn]] void failRead(int size) const;
    std::size_t dataSize() const { return raws ? raws->size() : 0; }
};
