/*
 * Turns tagged bytes into JSON by following the tags alone. ToJson starts a Dumper at depth 0;
 * Value reads a tag and its payload, and List and Object call Value again for what they hold. They
 * all advance one reader, so a payload must be consumed whole before the next tag is read. A
 * container sets the end of its body as the reader's limit before its items and removes it
 * afterwards. A list made up of byte values may be decoded a second time, by a fresh Dumper over
 * the collected bytes.
 */
#include "leveldata/BsonJson.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "leveldata/BsonFormatError.h"
#include "leveldata/BsonReader.h"
#include "leveldata/BsonValueType.h"

using nlohmann::ordered_json;

namespace {

// Floats shown with the fewest digits that read back as the same float.
ordered_json Number(double v, bool single) {
    // JSON has no literal for these, so they become text.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (!single) return v;
    // Widening alone would show digits the float never had: 0.1f as 0.10000000149011612. The
    // shortest text of the float is "0.1", and that text read as a double prints as 0.1 again.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    if (ec != std::errc()) return v;
    double shortest = 0;
    std::from_chars(buf, end, shortest);
    return shortest;
}

// One UTF-16 unit takes at most three UTF-8 bytes; U+00E9 becomes C3 A9.
std::string Utf8(char16_t c) {
    std::string s;
    std::uint32_t u = c;
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        // A lone surrogate has no UTF-8 form, and the JSON library by default throws when it dumps
        // malformed text.
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
    return s;
}

class Dumper {
public:
    Dumper(std::span<const std::uint8_t> bytes, bool nested) : m_reader(bytes), m_nested(nested) {}
    BsonReader& reader() { return m_reader; }

    // `tagOut`, when given, receives the value's tag.
    ordered_json Value(int depth, std::uint8_t* tagOut = nullptr) {
        // Bounds the recursion through List and Object, which could otherwise exhaust the stack.
        // The value at depth 200 is still read, one at 201 is refused before its tag.
        if (depth > BsonJson::kMaxDepth)
            throw BsonFormatError("Bson: containers nest deeper than " + std::to_string(BsonJson::kMaxDepth) +
                                  " at byte " + std::to_string(m_reader.position()));
        std::uint8_t tag = m_reader.ReadByte();
        if (tagOut) *tagOut = tag;
        auto floats = [&](int n) {
            ordered_json a = ordered_json::array();
            for (int i = 0; i < n; ++i) a.push_back(Number(m_reader.ReadFloat(), true));
            return a;
        };
        switch (static_cast<BsonValueType>(tag)) {
            case BsonValueType::Bool:
                return m_reader.ReadBool();
            case BsonValueType::SByte:
                return m_reader.ReadSByte();
            case BsonValueType::Byte:
                return m_reader.ReadByte();
            case BsonValueType::Char:
                return Utf8(m_reader.ReadChar());
            case BsonValueType::Short:
                return m_reader.ReadShort();
            case BsonValueType::UShort:
                return m_reader.ReadUShort();
            case BsonValueType::Int:
                return m_reader.ReadInt();
            case BsonValueType::UInt:
                return m_reader.ReadUInt();
            case BsonValueType::Int64:
                return m_reader.ReadInt64();
            case BsonValueType::UInt64:
                return m_reader.ReadUInt64();
            case BsonValueType::Decimal:
                return m_reader.ReadDecimal().ToString();
            case BsonValueType::Float:
                return Number(m_reader.ReadFloat(), true);
            case BsonValueType::Double:
                return Number(m_reader.ReadDouble(), false);
            case BsonValueType::DateTime:
                return m_reader.ReadDateTime().ToString();
            // The bytes do not name the enumeration, so its number is all there is to show.
            case BsonValueType::Enum:
                return m_reader.ReadInt();
            case BsonValueType::String:
                return m_reader.ReadString();
            case BsonValueType::Array:
                return List(depth);
            case BsonValueType::Vec2:
                return floats(2);
            case BsonValueType::Vec3:
                return floats(3);
            case BsonValueType::Vec4:
            case BsonValueType::Color:
            case BsonValueType::Quat:
            case BsonValueType::Rect:
                return floats(4);
            case BsonValueType::Color8: {
                ordered_json a = ordered_json::array();
                for (int i = 0; i < 4; ++i) a.push_back(m_reader.ReadByte());
                return a;
            }
            case BsonValueType::Box3:
                return floats(6);
            case BsonValueType::Mat4:
                return floats(16);
            case BsonValueType::Object:
                return Object(depth);
        }
        return nullptr;  // tag 0 or above the last: an absent value
    }

private:
    ordered_json List(int depth) {
        std::size_t length = static_cast<std::size_t>(m_reader.ReadBodyLength());
        std::size_t end = m_reader.position() + length;
        // An item that runs over the body now throws instead of taking bytes of whatever follows
        // the list.
        m_reader.PushLimit(end);
        ordered_json a = ordered_json::array();
        std::vector<std::uint8_t> bytes;
        // Stays true for an empty list, hence the separate test for emptiness below.
        bool allBytes = true;
        while (m_reader.position() < end) {
            std::uint8_t tag = 0;
            a.push_back(Value(depth + 1, &tag));
            allBytes = allBytes && tag == static_cast<std::uint8_t>(BsonValueType::Byte);
            // Collecting stops for good at the first item with another tag, as allBytes never
            // turns true again.
            if (allBytes) bytes.push_back(a.back().get<std::uint8_t>());
        }
        m_reader.PopLimit();
        if (m_nested && allBytes && !bytes.empty()) {
            try {
                ordered_json inner = BsonJson::ToJson(bytes, true);
                // Only a container counts as nested data, because short byte lists easily read as
                // a scalar by chance: {1, 1} would decode as the bool true.
                if (inner.is_object() || inner.is_array()) return ordered_json{{"bson", std::move(inner)}};
            } catch (const std::exception&) {
                // Not one whole value: shown as the bytes it is.
            }
        }
        return a;
    }

    ordered_json Object(int depth) {
        std::size_t length = static_cast<std::size_t>(m_reader.ReadBodyLength());
        std::size_t end = m_reader.position() + length;
        m_reader.PushLimit(end);
        ordered_json o = ordered_json::object();
        while (m_reader.position() < end) {
            std::string name = m_reader.ReadString();
            // A name that occurs twice keeps its first place in the object and takes the later
            // value.
            o[name] = Value(depth + 1);
        }
        m_reader.PopLimit();
        return o;
    }

    BsonReader m_reader;
    bool m_nested;
};

}  // namespace

ordered_json BsonJson::ToJson(std::span<const std::uint8_t> bytes, bool nested) {
    Dumper d(bytes, nested);
    ordered_json v = d.Value(0);
    // Value stops where the first value ends, so leftovers show only here. For a nested attempt
    // this exception makes List fall back to the plain bytes.
    if (d.reader().position() != bytes.size())
        throw BsonFormatError("Bson: " + std::to_string(bytes.size() - d.reader().position()) +
                              " bytes after the value that ends at byte " + std::to_string(d.reader().position()));
    return v;
}
