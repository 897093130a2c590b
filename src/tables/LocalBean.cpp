/*
 * Holds the slower or rarer paths of record reading: whole records read on their own, raw byte
 * runs, dates, and texts that are not plain ASCII. All of them move the one cursor, position,
 * through raws, so each must leave it where the next field starts. Bad numbers and dates throw,
 * while a bad text is logged and becomes empty.
 */
#include "tables/LocalBean.h"

#include <utf8cpp/utf8.h>

#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "platform/Log.h"

int LocalBean::readFromBytes(const std::shared_ptr<const Bytes>& bytes, int startPos) {
    // Cleared before any field is read, so that texts are copied rather than viewing bytes this
    // record shares with others.
    m_kept.on = false;
    raws = bytes;
    position = startPos;
    messageLength = readShort();
    // The length just read does not limit the fields; the next record starts wherever readImpl()
    // leaves the cursor.
    if (!readImpl()) return -1;
    return position;
}

void LocalBean::failRead(int size) const {
    throw std::out_of_range(GetFilename() + ": read past the end of data: " + std::to_string(size) +
                            " bytes needed at byte " + std::to_string(position) + ", " + std::to_string(dataSize()) +
                            " bytes in all");
}

void LocalBean::readBytes(std::span<std::uint8_t> datas, int buffLength) {
    // Checked before the cursor moves; a zero or negative length copies nothing.
    if (buffLength > 0 && static_cast<std::size_t>(buffLength) > datas.size())
        throw std::out_of_range(GetFilename() + ": " + std::to_string(buffLength) + " bytes do not fit a buffer of " +
                                std::to_string(datas.size()));
    // All in one copy when the bytes are there; otherwise byte by byte, so
    // the cursor stops where the data runs out.
    if (buffLength > 0 && position >= 0 && static_cast<std::int64_t>(position) + buffLength <= readEnd()) {
        std::memcpy(datas.data(), raws->data() + position, static_cast<std::size_t>(buffLength));
        position += buffLength;
        return;
    }
    for (int i = 0; i < buffLength; ++i)
        datas[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(readUnsigned<1>());
}

LocalBean::Date LocalBean::readDate() {
    const int at = position;
    const std::int64_t m = readLong();
    // Outside 0001-01-01 .. 9999-12-31 there is no such date-time; that is a read failure.
    constexpr std::int64_t lowest = -t19700101 / time_factor;
    // The division drops the last partial millisecond: the limit is 253402300799999, which is
    // 23:59:59.999 on the final day.
    constexpr std::int64_t highest = (maxTicks - t19700101) / time_factor;
    if (m < lowest || m > highest)
        throw std::out_of_range(GetFilename() + ": date of " + std::to_string(m) + " ms at byte " + std::to_string(at) +
                                " lies outside 0001-01-01 to 9999-12-31");
    return Date(std::chrono::milliseconds(m));
}

bool LocalBean::IsUtf8(const std::uint8_t* p, std::size_t n) { return utf8::find_invalid(p, p + n) == p + n; }

void LocalBean::readTextFallback(TableText& out, bool mayView, int at, int n) {
    // The stored length counts its own two bytes, so a stored 1 arrives here as -1. The cursor
    // stays just behind the length.
    if (n < 0) {
        Log::Info("get string ecode error " + GetFilename() + ": string length " + std::to_string(n + 2) + " at byte " +
                  std::to_string(at) + " is below 2");
        out = TableText();
        return;
    }
    if (position >= 0 && static_cast<std::int64_t>(position) + n <= readEnd()) {
        const auto* p = raws->data() + position;
        const auto* end = p + n;
        // Moved before the check, so the next field is found even when this text is broken.
        position += n;
        // Valid UTF-8 is taken as it stands; only broken text is rebuilt.
        if (utf8::find_invalid(p, end) == end) {
            SetText(out, p, static_cast<std::size_t>(n), mayView);
            return;
        }
        // Each invalid sequence becomes U+FFFD, three bytes in UTF-8, so the result can outgrow n
        // and cannot be a view of the file.
        std::string repaired;
        repaired.reserve(static_cast<std::size_t>(n));
        utf8::replace_invalid(p, end, std::back_inserter(repaired));
        out = TableText(repaired);
        return;
    }
    std::vector<std::uint8_t> text(static_cast<std::size_t>(n));
    try {
        // Too few bytes remain, so this uses them up before throwing; later fields then fail at
        // the end of the data.
        readBytes(text, n);
    } catch (const std::out_of_range&) {
        Log::Info("get string ecode error " + GetFilename() + ": string of " + std::to_string(n) + " bytes at byte " +
                  std::to_string(at) + " runs past the end of data, " + std::to_string(dataSize()) + " bytes in all");
        out = TableText();
        return;
    }
    std::string repaired;
    repaired.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
    out = TableText(repaired);
}
