// Byte-building helpers and a throwaway content root for the table tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Resources.h"
#include "support/TempFolder.h"

using Bytes = std::vector<std::uint8_t>;

// The old size is taken before the resize so the new bytes land behind the existing ones. The two
// arguments must be different vectors, because the loop reads more.size() again after out has
// grown.
inline void Append(Bytes& out, const Bytes& more) {
    const std::size_t at = out.size();
    out.resize(at + more.size());
    for (std::size_t i = 0; i < more.size(); ++i) out[at + i] = more[i];
}

// Each pass shifts the wanted byte to the bottom and keeps just that: 0x0102 with size 2 shifts by
// 8, then by 0, and gives 01 02. The size must lie in 0 to 8, since a shift of 64 bits or more is
// undefined.
inline Bytes BigEndian(std::uint64_t v, int size) {
    Bytes out(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * (size - 1 - i)));
    return out;
}
inline Bytes I16(std::int16_t v) { return BigEndian(static_cast<std::uint16_t>(v), 2); }
inline Bytes I32(std::int32_t v) { return BigEndian(static_cast<std::uint32_t>(v), 4); }
// The two length bytes count themselves, so "ab" becomes 00 04 61 62 and an empty text 00 02. The
// length fits up to 65533 characters.
inline Bytes Str(std::string_view s) {
    Bytes out(s.size() + 2);
    out[0] = static_cast<std::uint8_t>((s.size() + 2) >> 8);
    out[1] = static_cast<std::uint8_t>(s.size() + 2);
    for (std::size_t i = 0; i < s.size(); ++i) out[2 + i] = static_cast<std::uint8_t>(s[i]);
    return out;
}

// One Levels_table record, length field included.
inline Bytes LevelRow(std::int32_t id, std::string_view notes, std::string_view levelName, std::int32_t titleName,
                      std::int32_t isShow) {
    Bytes fields = I32(id);
    Append(fields, Str(notes));
    Append(fields, Str(levelName));
    Append(fields, I32(titleName));
    Append(fields, I32(isShow));
    Bytes out = I16(static_cast<std::int16_t>(fields.size() + 2));
    Append(out, fields);
    return out;
}

// The count is written as given and not compared with rows, so the caller keeps the two in step.
inline Bytes TableFile(std::int32_t count, const std::vector<Bytes>& rows) {
    Bytes out = I32(count);
    for (const Bytes& r : rows) Append(out, r);
    return out;
}

// A file that can't be opened gives an empty vector, not an error.
inline Bytes ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& p) { return TempFolder::ReadText(p); }

inline void WriteAll(const std::filesystem::path& p, std::string_view bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteAll(const std::filesystem::path& p, const Bytes& bytes) {
    WriteAll(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Points the resource root at a temporary folder for the life of the object.
class TempContentRoot {
public:
    // The old root is saved before the switch. Objects that overlap must end in reverse order, or
    // an older root comes back too early.
    TempContentRoot() : m_previous(Resources::ContentRoot()) { Resources::SetContentRoot(m_folder.Path()); }
    ~TempContentRoot() { Resources::SetContentRoot(m_previous); }
    TempContentRoot(const TempContentRoot&) = delete;
    TempContentRoot& operator=(const TempContentRoot&) = delete;

    void WriteTable(const std::string& name, const Bytes& bytes) const {
        WriteAll(m_folder.Path() / "ExcelData" / name, bytes);
    }
    void RemoveTable(const std::string& name) const { std::filesystem::remove(m_folder.Path() / "ExcelData" / name); }

private:
    // The destructor body restores this path before m_folder is destroyed, so the root moves off
    // the folder first.
    std::filesystem::path m_previous;
    TempFolder m_folder;
};
