/*
 * Builds game objects from JSON scenes, templates and copies of live objects, and writes reflected
 * values back to JSON. Text is parsed by simdjson, or by nlohmann json when simdjson refuses it;
 * DomValue and TapeValue give both the same interface, so one set of function templates walks
 * either. BuildObject creates objects and fills their fields depth first, while references are
 * queued and filled by ResolveRefs once the objects of that file exist. Awake runs after that, and
 * a failed build destroys what it made and throws an error naming the file and the JSON pointer.
 */
#include "platform/SceneFile.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/Reflection.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"

using nlohmann::json;

// The base class is initialised first, so the message is put together before the members move the
// two strings away. A fault reads like "Level1.json: /objects/2/name: expected a string", with "/"
// standing for an empty pointer.
SceneFileError::SceneFileError(std::string file, std::string pointer, const std::string& what)
    : std::runtime_error(file + ": " + (pointer.empty() ? std::string("/") : pointer) + ": " + what),
      m_file(std::move(file)),
      m_pointer(std::move(pointer)) {}

// Holds one document in one of two forms. VisitRoot looks at `dom` first, so whatever a refused
// parse left on the tape is not read.
struct SceneFile::Document::Impl {
    simdjson::dom::document tape;
    std::optional<json> dom;  // set when the fast reader refused the text
};

namespace {

// A key as one JSON pointer step: "~" and "/" inside it are escaped, so the
// pointer names that key and not a path through it.
std::string PointerToken(std::string_view key) {
    // For the key "a/b" the library gives "/a~1b"; the leading slash is dropped because Where::str
    // adds its own.
    return (nlohmann::json::json_pointer() / std::string(key)).to_string().substr(1);
}

// Where a value sits: a chain of steps on the stack, turned into JSON pointer
// text only when a fault names it.
struct Where {
    // Index 0 is a real array position, so a separate value marks a step that is a key.
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    // Points at the caller's Where, so a step is valid only while that one lives. Two steps
    // chained in one initialiser of a variable would leave this pointing at a dead temporary; name
    // the middle one, as `kids` and `list` are. What must last longer stores str() instead.
    const Where* up = nullptr;
    std::string_view key;  // a member's key; at the root, the pointer text so far
    std::size_t index = kNoIndex;

    Where operator/(std::string_view k) const { return Where{this, k}; }
    Where operator/(std::size_t i) const { return Where{this, {}, i}; }
    // Recurses to the root and appends on the way back: the root text "/object", then
    // "components", then index 1 give "/object/components/1".
    std::string str() const {
        if (!up) return std::string(key);
        std::string s = up->str();
        s += '/';
        if (index != kNoIndex)
            s += std::to_string(index);
        else
            s += PointerToken(key);
        return s;
    }
};

// The two readings of a JSON value the builder walks: the DOM (files already
// parsed into one, object copies, the editor) and the fast parser's tape (files
// read from text). Both present an object's members in key order with a
// repeated key's last value, the DOM's own rule, so a file means the same
// whichever way it was read.
enum class JType : std::uint8_t { Null, Bool, Signed, Unsigned, Float, String, Array, Object, Other };

template <class V>
struct Member {
    // A view into the document, which must outlive the member.
    std::string_view key;
    V value;
};

// An object's members in key order, each key once. Most objects are small:
// those stay on the stack.
template <class V>
class MemberList {
public:
    MemberList() = default;
    // A copy's m_data would still point at the other list's m_small.
    MemberList(const MemberList&) = delete;
    MemberList& operator=(const MemberList&) = delete;
    // More than 12 members go straight to the vector. A null m_data is the sign that the members
    // are there, and data() depends on it.
    void Reserve(std::size_t n) {
        if (n > kSmall) {
            m_big.reserve(n);
            m_data = nullptr;
        }
    }
    void Add(std::string_view key, const V& value) {
        if (m_data && m_size < kSmall) {
            m_small[m_size++] = {key, value};
            return;
        }
        // The thirteenth member of a list not reserved as large: the twelve on the stack move to
        // the vector first, so the document order is kept.
        if (m_data) {  // more than Reserve was told
            m_big.assign(m_small, m_small + m_size);
            m_data = nullptr;
        }
        m_big.push_back({key, value});
        ++m_size;
    }
    // Sorts members given in document order; a repeated key keeps its last value.
    void Order() {
        Member<V>* m = data();
        bool sorted = true;
        // The comparison is strict, so two equal keys also count as unsorted and reach the step
        // below that removes repeats.
        for (std::size_t i = 1; i < m_size && sorted; ++i) sorted = m[i - 1].key < m[i].key;
        if (sorted) return;
        // The sort must be stable: equal keys stay in document order, and the loop below keeps the
        // last of each group. b:1, a:2, b:3 sorts to a:2, b:1, b:3 and ends as a:2, b:3.
        std::stable_sort(m, m + m_size, [](const Member<V>& a, const Member<V>& b) { return a.key < b.key; });
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_size; ++i) {
            if (i + 1 < m_size && m[i + 1].key == m[i].key) continue;
            m[out++] = m[i];
        }
        // Only the count shrinks; the vector may hold stale entries past it, so end() goes by
        // m_size.
        m_size = out;
    }
    const Member<V>* begin() const { return const_cast<MemberList*>(this)->data(); }
    const Member<V>* end() const { return begin() + m_size; }
    std::size_t size() const { return m_size; }
    const V* Find(std::string_view key) const {
        for (const Member<V>& m : *this)
            if (m.key == key) return &m.value;
        return nullptr;
    }

private:
    static constexpr std::size_t kSmall = 12;
    // Asked for anew on each call, because a growing vector moves its storage.
    Member<V>* data() { return m_data ? m_data : m_big.data(); }
    Member<V> m_small[kSmall];
    Member<V>* m_data = m_small;
    std::vector<Member<V>> m_big;
    std::size_t m_size = 0;
};

// A pointer to a json value that somebody else owns and must keep alive. A default-made one points
// nowhere and has to be assigned before use.
class DomValue {
public:
    DomValue() = default;
    explicit DomValue(const json& j) : m_j(&j) {}
    JType type() const {
        switch (m_j->type()) {
            case json::value_t::null:
                return JType::Null;
            case json::value_t::boolean:
                return JType::Bool;
            case json::value_t::number_integer:
                return JType::Signed;
            case json::value_t::number_unsigned:
                return JType::Unsigned;
            case json::value_t::number_float:
                return JType::Float;
            case json::value_t::string:
                return JType::String;
            case json::value_t::array:
                return JType::Array;
            case json::value_t::object:
                return JType::Object;
            default:
                return JType::Other;
        }
    }
    std::string typeName() const { return m_j->type_name(); }
    bool boolean() const { return m_j->get<bool>(); }
    std::int64_t integer() const { return m_j->get<std::int64_t>(); }
    std::uint64_t unsignedInteger() const { return m_j->get<std::uint64_t>(); }
    double number() const { return m_j->get<double>(); }
    std::string_view string() const { return m_j->get_ref<const std::string&>(); }
    std::size_t size() const { return m_j->size(); }
    template <class F>
    void ForEachItem(F&& f) const {
        std::size_t i = 0;
        for (const json& x : *m_j) f(i++, DomValue(x));
    }
    // In document order with repeats; the DOM has neither.
    template <class F>
    void ForEachMemberAsWritten(F&& f) const {
        for (auto it = m_j->begin(); it != m_j->end(); ++it) f(std::string_view(it.key()), DomValue(it.value()));
    }
    void Members(MemberList<DomValue>& out) const {
        out.Reserve(m_j->size());
        // The library's object is a map sorted by key, so the members arrive in order and need no
        // Order() call.
        for (auto it = m_j->begin(); it != m_j->end(); ++it) out.Add(it.key(), DomValue(it.value()));
    }
    std::optional<DomValue> Find(std::string_view key) const {
        auto it = m_j->find(key);
        if (it == m_j->end()) return std::nullopt;
        return DomValue(*it);
    }
    json ToJson() const { return *m_j; }

private:
    const json* m_j = nullptr;
};

// A light view into a simdjson tape. It and the strings it returns are valid as long as the
// Document that holds the tape.
class TapeValue {
public:
    TapeValue() = default;
    explicit TapeValue(simdjson::dom::element e) : m_e(e) {}
    JType type() const {
        using T = simdjson::dom::element_type;
        switch (m_e.type()) {
            case T::NULL_VALUE:
                return JType::Null;
            case T::BOOL:
                return JType::Bool;
            // A non-negative integer reads the same as signed or unsigned; the
            // tape holds unsigned only past the signed range, as the DOM does.
            case T::INT64:
                return JType::Signed;
            case T::UINT64:
                return JType::Unsigned;
            case T::DOUBLE:
                return JType::Float;
            case T::STRING:
                return JType::String;
            case T::ARRAY:
                return JType::Array;
            case T::OBJECT:
                return JType::Object;
        }
        return JType::Other;
    }
    // The DOM's names, so that messages read the same.
    std::string typeName() const {
        switch (type()) {
            case JType::Null:
                return "null";
            case JType::Bool:
                return "boolean";
            case JType::Signed:
            case JType::Unsigned:
            case JType::Float:
                return "number";
            case JType::String:
                return "string";
            case JType::Array:
                return "array";
            case JType::Object:
                return "object";
            case JType::Other:
                break;
        }
        return "discarded";
    }
    bool boolean() const { return As<bool>(); }
    std::int64_t integer() const {
        // simdjson refuses to give an unsigned value past the signed range as int64, and As would
        // turn that refusal into 0; the cast keeps the bits, as the DOM's conversion does.
        return type() == JType::Unsigned ? static_cast<std::int64_t>(unsignedInteger()) : As<std::int64_t>();
    }
    std::uint64_t unsignedInteger() const {
        return type() == JType::Signed ? static_cast<std::uint64_t>(As<std::int64_t>()) : As<std::uint64_t>();
    }
    double number() const {
        switch (type()) {
            case JType::Signed:
                return static_cast<double>(As<std::int64_t>());
            case JType::Unsigned:
                return static_cast<double>(As<std::uint64_t>());
            default:
                return As<double>();
        }
    }
    std::string_view string() const { return As<std::string_view>(); }
    std::size_t size() const {
        // The tape's count stops at 0xFFFFFF.
        std::size_t n = m_e.type() == simdjson::dom::element_type::ARRAY ? As<simdjson::dom::array>().size()
                                                                         : As<simdjson::dom::object>().size();
        // The largest count can mean exactly that many or more, so the items are then counted one
        // by one. The List case sizes its list by this number and then writes to each visited
        // index, so the two must agree.
        if (n < 0xFFFFFF) return n;
        n = 0;
        if (m_e.type() == simdjson::dom::element_type::ARRAY)
            for ([[maybe_unused]] simdjson::dom::element x : As<simdjson::dom::array>()) ++n;
        else
            for ([[maybe_unused]] simdjson::dom::key_value_pair x : As<simdjson::dom::object>()) ++n;
        return n;
    }
    template <class F>
    void ForEachItem(F&& f) const {
        std::size_t i = 0;
        for (simdjson::dom::element x : As<simdjson::dom::array>()) f(i++, TapeValue(x));
    }
    template <class F>
    void ForEachMemberAsWritten(F&& f) const {
        for (simdjson::dom::key_value_pair m : As<simdjson::dom::object>()) f(m.key, TapeValue(m.value));
    }
    void Members(MemberList<TapeValue>& out) const {
        simdjson::dom::object o = As<simdjson::dom::object>();
        out.Reserve(o.size());
        for (simdjson::dom::key_value_pair m : o) out.Add(m.key, TapeValue(m.value));
        // The tape keeps members as written, repeats included; this brings them to the DOM's order
        // and its last-value rule.
        out.Order();
    }
    std::optional<TapeValue> Find(std::string_view key) const {
        std::optional<TapeValue> found;
        // The scan doesn't stop at the first match, because the last value of a repeated key is
        // the one that counts.
        for (simdjson::dom::key_value_pair m : As<simdjson::dom::object>())
            if (m.key == key) found = TapeValue(m.value);
        return found;
    }
    // For messages that quote the value.
    json ToJson() const {
        switch (type()) {
            case JType::Null:
            case JType::Other:
                return nullptr;
            case JType::Bool:
                return boolean();
            case JType::Signed:
                return As<std::int64_t>();
            case JType::Unsigned:
                return As<std::uint64_t>();
            case JType::Float:
                return As<double>();
            case JType::String:
                return std::string(string());
            case JType::Array: {
                json a = json::array();
                ForEachItem([&](std::size_t, const TapeValue& x) { a.push_back(x.ToJson()); });
                return a;
            }
            case JType::Object: {
                json o = json::object();
                // Assigning by key lets a later repeat overwrite the earlier one.
                ForEachMemberAsWritten([&](std::string_view k, const TapeValue& x) { o[std::string(k)] = x.ToJson(); });
                return o;
            }
        }
        return nullptr;
    }

private:
    // The value as a T; callers have checked the type.
    template <class T>
    T As() const {
        // A failed get leaves this zero or empty value and throws nothing, so asking for the wrong
        // type gives no sign of it.
        T out{};
        [[maybe_unused]] simdjson::error_code error = m_e.get(out);
        return out;
    }
    simdjson::dom::element m_e;
};

template <class V>
bool IsNumber(const V& j) {
    JType t = j.type();
    return t == JType::Signed || t == JType::Unsigned || t == JType::Float;
}
template <class V>
bool IsInteger(const V& j) {
    return j.type() == JType::Signed || j.type() == JType::Unsigned;
}

// Calls `f` with the document's root in whichever form it was parsed.
template <class F>
decltype(auto) VisitRoot(const SceneFile::Document& doc, F&& f) {
    // Static because DomValue keeps only its address. An empty Document thus reads as a null root,
    // which the scene builder refuses with its usual message.
    static const json null;
    const SceneFile::Document::Impl* impl = doc.impl();
    if (!impl) return f(DomValue(null));
    // `f` is compiled for both value types and must return the same type for each.
    if (impl->dom) return f(DomValue(*impl->dom));
    return f(TapeValue(impl->tape.root()));
}

// A reference waiting for its target. `address` is the field itself, so the storage around it must
// not move before ResolveRefs writes there; the List case sizes the list once before it reads the
// items, which keeps to this.
struct PendingRef {
    const TypeDesc* type;
    void* address;
    std::string_view target;  // after the '#'; in a document that outlives the build
    std::string pointer;
};

// Ids of one file. Few in most files (templates have a handful): a short list
// until there are many.
class IdTable {
public:
    // False when the id is taken.
    bool Add(std::string_view id, Object* o) {
        if (Find(id)) return false;
        // The first 16 ids stay in the vector. The 17th copies them into the map, and from then on
        // Find looks only there.
        if (m_many.empty() && m_few.size() < 16) {
            m_few.emplace_back(id, o);
            return true;
        }
        if (m_many.empty())
            for (auto& [k, v] : m_few) m_many.emplace(k, v);
        m_many.emplace(id, o);
        return true;
    }
    Object* Find(std::string_view id) const {
        if (!m_many.empty()) {
            auto it = m_many.find(id);
            return it == m_many.end() ? nullptr : it->second;
        }
        for (auto& [k, v] : m_few)
            if (k == id) return v;
        return nullptr;
    }
    // Text for an id written as an integer, kept as long as the table.
    std::string_view Keep(std::string text) { return m_texts.emplace_back(std::move(text)); }

private:
    std::vector<std::pair<std::string_view, Object*>> m_few;
    std::unordered_map<std::string_view, Object*> m_many;
    // A deque leaves its strings in place when it grows. In a vector they would move, and the
    // views handed out by Keep would break for short texts, which can sit inside the string
    // object.
    std::deque<std::string> m_texts;
};

struct Template {
    SceneFile::Document doc;
    std::string file;  // its name in messages: "<resource path>.json"
};
const Template& LoadTemplate(const std::string& resourcePath);

// What one build shares across the files it reads (the scene and its templates).
struct BuildShared {
    // The objects to destroy if the build fails: those it made outside any
    // other object it made.
    std::vector<Ref<GameObject>> rollback;
    // Templates already looked up, by the path as written.
    std::unordered_map<std::string_view, const Template*> templates;
};

// State of one file being built into the world.
struct BuildContext {
    // World, file name and shared state are kept by reference, so a temporary file name must not
    // be passed.
    BuildContext(World& w, const std::string& f, BuildShared& s) : world(w), file(f), shared(s) {}
    World& world;
    const std::string& file;
    BuildShared& shared;
    IdTable ids;
    std::vector<PendingRef> refs;
    std::vector<GameObject*> created;  // roots of the file
    // Resolves "#<instance id>" of objects outside the file (object copies).
    bool allowInstanceIds = false;

    [[noreturn]] void Fail(const Where& at, const std::string& what) const {
        throw SceneFileError(file, at.str(), what);
    }
};

[[noreturn]] void Fail(const std::string& file, const Where& at, const std::string& what) {
    throw SceneFileError(file, at.str(), what);
}

// A number beyond float's range would become infinite and spread through the
// physics; it is a fault of the file instead.
template <class V>
float CheckedFloat(const V& j, const std::string& file, const Where& at) {
    // The test is made on the double, before narrowing: 1e39 is a fine double but beyond a float's
    // largest value, about 3.4e38. A tiny number such as 1e-60 passes and rounds to 0.
    const double d = j.number();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        Fail(file, at, "number out of range for a 32-bit float: " + j.ToJson().dump());
    return static_cast<float>(d);
}

template <class V>
void ReadFloats(const V& j, float* out, std::size_t n, std::size_t minCount, const std::string& file, const Where& at,
                const char* what) {
    // Between `minCount` and `n` items are accepted, and the items not given leave `out` as the
    // caller preset it; Color relies on this for its alpha. Anything but an array gets size 0
    // here, since size() is meant for containers.
    const bool array = j.type() == JType::Array;
    const std::size_t size = array ? j.size() : 0;
    if (!array || size < minCount || size > n)
        Fail(file, at,
             std::string("expected ") + what + " as an array of " + std::to_string(n) + " numbers, found " +
                 (array ? std::to_string(size) + " items" : j.typeName()));
    j.ForEachItem([&](std::size_t i, const V& x) {
        if (!IsNumber(x)) Fail(file, at / i, "expected a number, found " + x.typeName());
        out[i] = CheckedFloat(x, file, at / i);
    });
}

json Floats(const float* v, std::size_t n) {
    json a = json::array();
    for (std::size_t i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

template <class V>
void FromJsonImpl(const TypeDesc& t, void* v, const V& j, const std::string& file, const Where& at, BuildContext* ctx);

template <class I, class V>
void ReadInteger(const V& j, void* v, const std::string& file, const Where& at, const char* kindName) {
    if (!IsInteger(j)) Fail(file, at, std::string("expected an integer, found ") + j.typeName());
    const bool isUnsigned = j.type() == JType::Unsigned;
    // The two readers disagree on plain positive integers: the DOM calls a parsed 200 unsigned,
    // the tape calls it signed. Both branches must therefore accept it. For an unsigned target the
    // sign is tested before the cast, which would otherwise turn -1 into a huge number. A value
    // written 3.0 is a float and has been refused above.
    bool fits;
    if (isUnsigned)
        fits = j.unsignedInteger() <= static_cast<std::uint64_t>(std::numeric_limits<I>::max());
    else if constexpr (std::is_signed_v<I>)
        fits = j.integer() >= std::numeric_limits<I>::min() && j.integer() <= std::numeric_limits<I>::max();
    else
        fits = j.integer() >= 0 &&
               static_cast<std::uint64_t>(j.integer()) <= static_cast<std::uint64_t>(std::numeric_limits<I>::max());
    if (!fits) Fail(file, at, std::string("integer out of ") + kindName + " range");
    *static_cast<I*>(v) = isUnsigned ? static_cast<I>(j.unsignedInteger()) : static_cast<I>(j.integer());
}

template <class V>
void RecordFields(const TypeDesc& t, void* v, const MemberList<V>& members, const std::string& file, const Where& at,
                  BuildContext* ctx, std::initializer_list<std::string_view> skipKeys = {}) {
    // Fields the file doesn't mention keep the value they have: the defaults on a new component,
    // the template's values when called for overrides.
    for (const Member<V>& m : members) {
        if (std::find(skipKeys.begin(), skipKeys.end(), m.key) != skipKeys.end()) continue;
        void* owner = nullptr;
        const FieldDesc* f = t.FindField(m.key, v, &owner);
        // A misspelt key would otherwise leave the default in place without a word.
        if (!f) Fail(file, at / m.key, t.name + " has no field \"" + std::string(m.key) + "\"");
        FromJsonImpl(*f->type, f->address(owner), m.value, file, at / m.key, ctx);
    }
}

template <class V>
void RecordFromJson(const TypeDesc& t, void* v, const V& j, const std::string& file, const Where& at,
                    BuildContext* ctx) {
    if (j.type() != JType::Object) Fail(file, at, "expected an object for " + t.name + ", found " + j.typeName());
    MemberList<V> members;
    j.Members(members);
    RecordFields(t, v, members, file, at, ctx);
}

template <class V>
void FromJsonImpl(const TypeDesc& t, void* v, const V& j, const std::string& file, const Where& at, BuildContext* ctx) {
    // Fail throws, so the read after a `need` happens only on a value of the right type.
    auto need = [&](bool ok, const char* what) {
        if (!ok) Fail(file, at, std::string("expected ") + what + ", found " + j.typeName());
    };
    switch (t.kind) {
        case Kind::Bool:
            need(j.type() == JType::Bool, "true or false");
            *static_cast<bool*>(v) = j.boolean();
            break;
        case Kind::Int32:
            ReadInteger<std::int32_t>(j, v, file, at, "32-bit");
            break;
        case Kind::Int64:
            ReadInteger<std::int64_t>(j, v, file, at, "64-bit");
            break;
        case Kind::UInt8:
            ReadInteger<std::uint8_t>(j, v, file, at, "byte 0..255");
            break;
        case Kind::Float:
            need(IsNumber(j), "a number");
            *static_cast<float*>(v) = CheckedFloat(j, file, at);
            break;
        case Kind::Double:
            need(IsNumber(j), "a number");
            // Parsed text cannot yield an infinity, but a json value built in code and given to
            // ValueFromJson can hold one.
            if (!std::isfinite(j.number())) Fail(file, at, "number out of range: " + j.ToJson().dump());
            *static_cast<double*>(v) = j.number();
            break;
        case Kind::String:
            need(j.type() == JType::String, "a string");
            static_cast<std::string*>(v)->assign(j.string());
            break;
        case Kind::Enum: {
            if (j.type() == JType::String) {
                auto e = t.EnumValue(j.string());
                if (!e) Fail(file, at, t.name + " has no value \"" + std::string(j.string()) + "\"");
                t.setEnum(v, *e);
            } else {
                need(IsInteger(j), "an enumerator name or integer");
                std::int32_t e = 0;
                // An integer is taken even when no enumerator has it, unlike a name. ToJsonImpl
                // writes an unnamed value as its integer, so such a value survives being written
                // and read again.
                ReadInteger<std::int32_t>(j, &e, file, at, "32-bit");
                t.setEnum(v, e);
            }
            break;
        }
        case Kind::Vec2:
            // The floats are written through the address of the first one, so Vec2 must keep them
            // adjacent and in this order. Vec3, Vec4, Color and Rect are read the same way.
            ReadFloats(j, &static_cast<Vec2*>(v)->x, 2, 2, file, at, "Vec2");
            break;
        case Kind::Vec3:
            ReadFloats(j, &static_cast<Vec3*>(v)->x, 3, 3, file, at, "Vec3");
            break;
        case Kind::Vec4:
            ReadFloats(j, &static_cast<Vec4*>(v)->x, 4, 4, file, at, "Vec4");
            break;
        case Kind::Quat: {
            // The number of items decides the meaning: [0, 90, 0] goes to Quat::Euler as degrees,
            // while [0, 0, 0, 1] is stored as x, y, z, w just as written, without being normalised
            // here.
            float q[4] = {0, 0, 0, 1};
            ReadFloats(j, q, 4, 3, file, at, "Quat ([x,y,z,w], or Euler degrees [x,y,z])");
            *static_cast<Quat*>(v) = j.size() == 3 ? Quat::Euler(q[0], q[1], q[2]) : Quat{q[0], q[1], q[2], q[3]};
            break;
        }
        case Kind::Color: {
            auto* c = static_cast<Color*>(v);
            // Set before reading, because three items leave alpha untouched: [1, 0, 0] must come
            // out opaque even when an override replaces a colour that was see-through.
            c->a = 1;
            ReadFloats(j, &c->r, 4, 3, file, at, "Color");
            break;
        }
        case Kind::Color8: {
            float c[4] = {0, 0, 0, 255};
            ReadFloats(j, c, 4, 3, file, at, "Color8");
            // Clamped first, since converting a float outside the byte's range is undefined. 300
            // becomes 255, -5 becomes 0, and 127.9 is cut to 127.
            auto b = [](float x) { return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f)); };
            *static_cast<Color8*>(v) = {b(c[0]), b(c[1]), b(c[2]), b(c[3])};
            break;
        }
        case Kind::Box3: {
            float b[6];
            ReadFloats(j, b, 6, 6, file, at, "Box3 (center, extents)");
            *static_cast<Box3*>(v) = {{b[0], b[1], b[2]}, {b[3], b[4], b[5]}};
            break;
        }
        case Kind::Rect:
            ReadFloats(j, &static_cast<Rect*>(v)->x, 4, 4, file, at, "Rect");
            break;
        case Kind::Mat4:
            ReadFloats(j, static_cast<Mat4*>(v)->m.data(), 16, 16, file, at, "Mat4");
            break;
        case Kind::Int8:
            ReadInteger<std::int8_t>(j, v, file, at, "8-bit");
            break;
        case Kind::Int16:
            ReadInteger<std::int16_t>(j, v, file, at, "16-bit");
            break;
        case Kind::UInt16:
            ReadInteger<std::uint16_t>(j, v, file, at, "unsigned 16-bit");
            break;
        case Kind::UInt32:
            ReadInteger<std::uint32_t>(j, v, file, at, "unsigned 32-bit");
            break;
        case Kind::UInt64:
            ReadInteger<std::uint64_t>(j, v, file, at, "unsigned 64-bit");
            break;
        case Kind::Char:
            // A text unit travels as its number, so the letter A is 65; a string is refused.
            // ToJsonImpl writes it the same way.
            ReadInteger<char16_t>(j, v, file, at, "16-bit text unit");
            break;
        case Kind::Decimal: {
            need(j.type() == JType::String || IsInteger(j), "a decimal number as text (\"12.50\") or an integer");
            // An integer goes through the same text parser by way of its digits. A number such as
            // 12.5 is refused above, because a binary double may already have lost the exact
            // decimal digits.
            auto d = Decimal::Parse(j.type() == JType::String ? std::string(j.string()) : j.ToJson().dump());
            if (!d) Fail(file, at, "not a decimal number of at most 28 places: " + j.ToJson().dump());
            *static_cast<Decimal*>(v) = *d;
            break;
        }
        case Kind::DateTime: {
            need(j.type() == JType::String, "a date as text (\"2024-01-31T12:00:00Z\")");
            auto d = DateTime::Parse(j.string());
            if (!d) Fail(file, at, "not a date of the form YYYY-MM-DDTHH:MM:SS[.fffffff][Z]: " + j.ToJson().dump());
            *static_cast<DateTime*>(v) = *d;
            break;
        }
        case Kind::Map: {
            need(j.type() == JType::Object, "an object");
            // A map is replaced as a whole: it is set to its default before the entries go in, so
            // an override doesn't add to the template's entries. Records, in contrast, are merged
            // field by field.
            t.copy(v, t.makeDefault().get());
            MemberList<V> members;
            j.Members(members);
            for (const Member<V>& m : members) {
                void* slot = nullptr;
                try {
                    slot = t.insert(v, std::string(m.key));
                } catch (const std::invalid_argument& e) {
                    Fail(file, at / m.key, e.what());
                }
                // Members has already merged keys with the same text, so a repeat found here comes
                // from two different texts that the map takes for one key.
                if (!slot) Fail(file, at / m.key, "the key repeats another");
                FromJsonImpl(*t.item, slot, m.value, file, at / m.key, ctx);
            }
            break;
        }
        case Kind::List: {
            need(j.type() == JType::Array, "an array");
            // Sized once, before any item is read, so that the field addresses queued for
            // references inside the items stay valid.
            t.resize(v, j.size());
            j.ForEachItem([&](std::size_t i, const V& x) { FromJsonImpl(*t.item, t.at(v, i), x, file, at / i, ctx); });
            break;
        }
        case Kind::Optional:
            // The optional takes null for itself, so a file cannot express an optional that holds
            // a null reference.
            if (j.type() == JType::Null)
                t.reset(v);
            else
                FromJsonImpl(*t.item, t.emplace(v), j, file, at, ctx);
            break;
        case Kind::Record:
            RecordFromJson(t, v, j, file, at, ctx);
            break;
        case Kind::ObjectRef:
        case Kind::ComponentRef: {
            // Null needs no lookup and is stored at once; a named target has to wait, since it may
            // stand later in the file.
            if (j.type() == JType::Null) {
                t.assign(v, nullptr);
                break;
            }
            need(j.type() == JType::String && !j.string().empty() && j.string()[0] == '#',
                 "a reference \"#id\" or null");
            // ValueFromJson passes no context: there is no id table to look in and nobody to
            // resolve the reference afterwards.
            if (!ctx) Fail(file, at, "references are only allowed inside scene and template files");
            // The pointer is stored as text because the chain of Where steps is gone from the
            // stack when ResolveRefs runs.
            ctx->refs.push_back({&t, v, j.string().substr(1), at.str()});
            break;
        }
    }
}

json ToJsonImpl(const TypeDesc& t, const void* cv) {
    // The item and field accessors used below take a non-const address; the value is only read
    // through it.
    void* v = const_cast<void*>(cv);
    switch (t.kind) {
        case Kind::Bool:
            return *static_cast<const bool*>(cv);
        case Kind::Int32:
            return *static_cast<const std::int32_t*>(cv);
        case Kind::Int64:
            return *static_cast<const std::int64_t*>(cv);
        case Kind::UInt8:
            return *static_cast<const std::uint8_t*>(cv);
        case Kind::Float:
            return *static_cast<const float*>(cv);
        case Kind::Double:
            return *static_cast<const double*>(cv);
        case Kind::String:
            return *static_cast<const std::string*>(cv);
        case Kind::Enum: {
            auto x = t.getEnum(cv);
            if (const char* n = t.EnumName(x)) return n;
            return x;
        }
        case Kind::Vec2:
            return Floats(&static_cast<const Vec2*>(cv)->x, 2);
        case Kind::Vec3:
            return Floats(&static_cast<const Vec3*>(cv)->x, 3);
        case Kind::Vec4:
            return Floats(&static_cast<const Vec4*>(cv)->x, 4);
        case Kind::Quat:
            return Floats(&static_cast<const Quat*>(cv)->x, 4);
        case Kind::Color:
            return Floats(&static_cast<const Color*>(cv)->r, 4);
        case Kind::Color8: {
            auto c = *static_cast<const Color8*>(cv);
            return json::array({c.r, c.g, c.b, c.a});
        }
        case Kind::Box3: {
            auto b = *static_cast<const Box3*>(cv);
            return json::array({b.center.x, b.center.y, b.center.z, b.extents.x, b.extents.y, b.extents.z});
        }
        case Kind::Rect:
            return Floats(&static_cast<const Rect*>(cv)->x, 4);
        case Kind::Mat4:
            return Floats(static_cast<const Mat4*>(cv)->m.data(), 16);
        case Kind::Int8:
            return *static_cast<const std::int8_t*>(cv);
        case Kind::Int16:
            return *static_cast<const std::int16_t*>(cv);
        case Kind::UInt16:
            return *static_cast<const std::uint16_t*>(cv);
        case Kind::UInt32:
            return *static_cast<const std::uint32_t*>(cv);
        case Kind::UInt64:
            return *static_cast<const std::uint64_t*>(cv);
        case Kind::Char:
            return static_cast<std::uint16_t>(*static_cast<const char16_t*>(cv));
        case Kind::Decimal:
            return static_cast<const Decimal*>(cv)->ToString();
        case Kind::DateTime: {
            // A local value is written as the same instant in UTC.
            DateTime d = *static_cast<const DateTime*>(cv);
            // With an offset of two hours, 14:00 local is written as 12:00 UTC.
            if (d.kind == DateTimeKind::Local) d = {d.ticks - DateTime::LocalOffsetTicksAt(d.ticks), DateTimeKind::Utc};
            return d.ToString();
        }
        case Kind::Map: {
            json o = json::object();
            t.forEachEntry(cv, [&](const std::string& key, const void* item) { o[key] = ToJsonImpl(*t.item, item); });
            return o;
        }
        case Kind::List: {
            json a = json::array();
            for (std::size_t i = 0, n = t.size(cv); i < n; ++i) a.push_back(ToJsonImpl(*t.item, t.at(v, i)));
            return a;
        }
        case Kind::Optional:
            // An empty optional becomes null, which FromJsonImpl reads back as empty.
            return t.has(cv) ? ToJsonImpl(*t.item, t.at(v, 0)) : json();
        case Kind::Record: {
            json o = json::object();
            t.ForEachField(v,
                           [&](const FieldDesc& f, void* owner) { o[f.name] = ToJsonImpl(*f.type, f.address(owner)); });
            return o;
        }
        case Kind::ObjectRef:
        case Kind::ComponentRef: {
            Object* o = t.get(cv);
            if (!o) return nullptr;
            // This is the live object's id. ObjectToJson writes the same numbers as the ids of the
            // objects it copies, so a link inside the copied tree finds its copy, and one leading
            // out of it is found by FindByInstanceId.
            return "#" + std::to_string(o->GetInstanceID());
        }
    }
    return nullptr;
}

GameObject* ResolvePath(GameObject* g, std::string_view rest) { return rest.empty() ? g : g->Find(rest); }

Object* FindByInstanceId(World& world, int id) {
    // Walks the world's objects and their components one after the other. ResolveRefs comes here
    // only for object copies, and only when the id isn't in the copied tree.
    for (GameObject* g : world.objects()) {
        if (g->GetInstanceID() == id) return g;
        for (auto& c : g->components())
            if (c->GetInstanceID() == id) return c.get();
    }
    return nullptr;
}

void ResolveRefs(BuildContext& ctx) {
    // Runs after the objects of the file are built, so a reference may point forward as well as
    // back.
    for (const PendingRef& r : ctx.refs) {
        const std::string_view target = r.target;
        const std::size_t slash = target.find('/');
        // "#7/Arm/Hand" splits into the id "7" and the child path "Arm/Hand". Without a slash the
        // whole target is the id.
        const std::string_view head = target.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : target.substr(slash + 1);
        auto fail = [&](const std::string& what) { throw SceneFileError(ctx.file, r.pointer, what); };
        const std::string shown = "\"#" + std::string(target) + "\"";
        // The file's own table comes first. In an object copy the originals carry the same ids and
        // still exist, and a search of the world before this would tie the copy's inner links to
        // the original.
        Object* found = ctx.ids.Find(head);
        if (!found && ctx.allowInstanceIds && !head.empty() &&
            head.find_first_not_of("-0123456789") == std::string_view::npos)
            found = FindByInstanceId(ctx.world, std::stoi(std::string(head)));
        if (!found) fail("dangling reference " + shown + ": no object or component has that id");
        if (!rest.empty()) {
            // A path can only start at an object; an id that belongs to a component gives null
            // here and ends in the fault below.
            auto* g = dynamic_cast<GameObject*>(found);
            GameObject* sub = g ? ResolvePath(g, rest) : nullptr;
            if (!sub) fail("reference " + shown + ": no child at that path");
            found = sub;
        }
        // A component field may name the object that carries the component: pickOn then chooses
        // the one of the field's type there. An id that already names a component is used
        // directly.
        if (r.type->kind == Kind::ComponentRef) {
            if (auto* g = dynamic_cast<GameObject*>(found)) {
                Object* c = r.type->pickOn(g);
                if (!c) fail("reference " + shown + ": that object has no component of the field's type");
                found = c;
            }
        }
        // `assign` takes a plain Object pointer, so the type has to be settled before it.
        if (!r.type->accepts(found)) fail("reference " + shown + " points at an object of the wrong type");
        r.type->assign(r.address, found);
    }
}

// The keys an object may have, found in one pass over its members (a repeated
// key's last value counts), and the first other key in key order.
template <class V>
struct ObjectKeys {
    std::optional<V> name, id, active, layer, position, rotation, scale, components, children, templ, overrides;
    std::optional<std::string_view> unknown;

    explicit ObjectKeys(const V& j) {
        j.ForEachMemberAsWritten([&](std::string_view key, const V& value) {
            if (std::optional<V>* slot = Slot(key))
                *slot = value;
            else if (!unknown || key < *unknown)
                unknown = key;
        });
    }

private:
    std::optional<V>* Slot(std::string_view key) {
        // The length rules out most names before any text is compared. A new key needs a member, a
        // case for its length here and a step that applies it; without the case it is reported as
        // unknown.
        switch (key.size()) {
            case 2:
                return key == "id" ? &id : nullptr;
            case 4:
                return key == "name" ? &name : nullptr;
            case 5:
                return key == "layer" ? &layer : key == "scale" ? &scale : nullptr;
            case 6:
                return key == "active" ? &active : nullptr;
            case 8:
                return key == "position"   ? &position
                       : key == "rotation" ? &rotation
                       : key == "children" ? &children
                       : key == "template" ? &templ
                                           : nullptr;
            case 9:
                return key == "overrides" ? &overrides : nullptr;
            case 10:
                return key == "components" ? &components : nullptr;
        }
        return nullptr;
    }
};

template <class V>
void ApplyTransform(GameObject& g, const ObjectKeys<V>& k, BuildContext& ctx, const Where& at) {
    // A key that is absent changes nothing, so an object made from a template keeps the template's
    // value for it. Each value is read into a local first, so that a faulty one doesn't reach the
    // object.
    if (k.position) {
        Vec3 p;
        FromJsonImpl(TypeOf<Vec3>(), &p, *k.position, ctx.file, at / "position", &ctx);
        g.SetLocalPosition(p);
    }
    if (k.rotation) {
        Quat q;
        FromJsonImpl(TypeOf<Quat>(), &q, *k.rotation, ctx.file, at / "rotation", &ctx);
        g.SetLocalRotation(q);
    }
    if (k.scale) {
        Vec3 s;
        FromJsonImpl(TypeOf<Vec3>(), &s, *k.scale, ctx.file, at / "scale", &ctx);
        g.SetLocalScale(s);
    }
    if (k.layer) {
        std::int32_t layer = 0;
        FromJsonImpl(TypeOf<std::int32_t>(), &layer, *k.layer, ctx.file, at / "layer", &ctx);
        if (layer < 0 || layer > 31) ctx.Fail(at / "layer", "layer must be 0..31");
        g.SetLayer(layer);
    }
    if (k.active) {
        if (k.active->type() != JType::Bool) ctx.Fail(at / "active", "expected true or false");
        g.SetActive(k.active->boolean());
    }
    if (k.name) {
        if (k.name->type() != JType::String) ctx.Fail(at / "name", "expected a string");
        g.SetName(std::string(k.name->string()));
    }
}

template <class V>
void RegisterId(BuildContext& ctx, const V* id, Object* o, const Where& at) {
    if (!id) return;
    if (id->type() != JType::String && !IsInteger(*id)) ctx.Fail(at / "id", "expected a string id");
    // An integer id is turned into text, so 7 and "7" are the same id and "#7" finds either. The
    // text is a temporary and the table holds only views, which is why Keep has to store it.
    std::string_view text = id->type() == JType::String ? id->string() : ctx.ids.Keep(std::to_string(id->integer()));
    if (!ctx.ids.Add(text, o)) ctx.Fail(at / "id", "id \"" + std::string(text) + "\" is used twice");
}

template <class V>
void AddComponents(BuildContext& ctx, GameObject& g, const V& list, const Where& at) {
    if (list.type() != JType::Array) ctx.Fail(at, "expected an array of components");
    list.ForEachItem([&](std::size_t i, const V& cj) {
        const Where cp = at / i;
        // For an item that is not an object the list stays empty, so the missing "type" below
        // reports that case as well.
        MemberList<V> members;
        if (cj.type() == JType::Object) cj.Members(members);
        const V* type = members.Find("type");
        if (!type || type->type() != JType::String) ctx.Fail(cp, "a component needs a \"type\" naming a component");
        const std::string_view typeName = type->string();
        const TypeDesc* desc = ComponentRegistry::Find(typeName);
        if (!desc) ctx.Fail(cp / "type", "unknown component type \"" + std::string(typeName) + "\"");
        if (!desc->create)
            ctx.Fail(cp / "type", "component type \"" + std::string(typeName) + "\" cannot be created (abstract)");
        // Attached before its fields are read: the component then belongs to the object and goes
        // with it when a later field is at fault.
        Component& c = g.Attach(desc->create());
        if (const V* enabled = members.Find("enabled")) {
            if (enabled->type() != JType::Bool) ctx.Fail(cp / "enabled", "expected true or false");
            c.SetEnabled(enabled->boolean());
        }
        RegisterId(ctx, members.Find("id"), &c, cp);
        // The three keys handled above are skipped, so a component field with one of these names
        // cannot be set from a file.
        RecordFields(*desc, desc->fromComponent(&c), members, ctx.file, cp, &ctx, {"type", "id", "enabled"});
    });
}

template <class V>
void ApplyOverrides(BuildContext& ctx, GameObject& g, const V& ov, const Where& at) {
    if (ov.type() != JType::Object) ctx.Fail(at, "expected an object of \"[path:]Type\" to fields");
    MemberList<V> members;
    ov.Members(members);
    for (const Member<V>& m : members) {
        std::string_view key = m.key, path, type = key;
        // Searched from the end, so the path itself may hold a colon. "Arm/Hand:Light" means the
        // Light on the child Arm/Hand, and plain "Light" means the one on the object itself.
        if (auto colon = key.rfind(':'); colon != std::string_view::npos) {
            path = key.substr(0, colon);
            type = key.substr(colon + 1);
        }
        GameObject* target = path.empty() ? &g : g.Find(path);
        const Where kp = at / key;
        if (!target) ctx.Fail(kp, "the template has no child \"" + std::string(path) + "\"");
        const TypeDesc* desc = ComponentRegistry::Find(type);
        if (!desc) ctx.Fail(kp, "unknown component type \"" + std::string(type) + "\"");
        Component* found = nullptr;
        // The first component that the type accepts is taken; a second one of the same type cannot
        // be reached by an override.
        for (auto& c : target->components())
            if (desc->fromComponent(c.get())) {
                found = c.get();
                break;
            }
        if (!found) ctx.Fail(kp, "the object has no " + std::string(type) + " component");
        // Only the listed fields change. A reference in an override is queued in the including
        // file's context, so its "#id" is looked up among that file's ids and not among the
        // template's.
        RecordFromJson(*desc, desc->fromComponent(found), m.value, ctx.file, kp, &ctx);
    }
}

// `topLevel`: made outside any other object of this build, so a failed build
// destroys it (its children go with it).
template <class V>
GameObject& BuildObject(BuildContext& ctx, const V& j, GameObject* parent, const Where& at, int depth, bool topLevel) {
    // The depth grows with each child level and each template step, so a template that includes
    // itself ends here and doesn't exhaust the stack.
    if (depth > 64) ctx.Fail(at, "objects nest more than 64 deep (a template that includes itself?)");
    if (j.type() != JType::Object) ctx.Fail(at, "expected an object, found " + j.typeName());
    const ObjectKeys<V> k(j);
    if (k.unknown) ctx.Fail(at / *k.unknown, "unknown key \"" + std::string(*k.unknown) + "\" on an object");

    GameObject* g = nullptr;
    if (k.templ) {
        if (k.templ->type() != JType::String) ctx.Fail(at / "template", "expected a resource path");
        const std::string_view path = k.templ->string();
        const Template* tp = nullptr;
        // The table is keyed by the path text, so a scene with many copies of one template looks
        // it up in the shared cache once.
        if (auto seen = ctx.shared.templates.find(path); seen != ctx.shared.templates.end()) {
            tp = seen->second;
        } else {
            try {
                tp = &LoadTemplate(std::string(path));
            } catch (const SceneFileError& e) {
                // Thrown again at the place that uses the template, so the message names both the
                // including file and the fault inside the template.
                ctx.Fail(at / "template", std::string("template failed: ") + e.what());
            }
            ctx.shared.templates.emplace(path, tp);
        }
        // The template's ids are its own: build it with a fresh id space.
        BuildContext sub{ctx.world, tp->file, ctx.shared};
        try {
            VisitRoot(tp->doc, [&](const auto& root) {
                // LoadTemplate has checked that "object" is there, so the result can be
                // dereferenced. `topLevel` is passed on, and the object enters the rollback list
                // in the inner call.
                g = &BuildObject(sub, *root.Find("object"), parent, Where{nullptr, "/object"}, depth + 1, topLevel);
            });
            // The template's references must be settled now, while its own id table exists; `sub`
            // ends with this block.
            ResolveRefs(sub);
        } catch (const SceneFileError& e) {
            ctx.Fail(at / "template", e.what());
        }
        // The inner call listed the root in `sub.created`, which is dropped, so it is listed again
        // for this file.
        if (!parent) ctx.created.push_back(g);
        if (k.overrides) ApplyOverrides(ctx, *g, *k.overrides, at / "overrides");
    } else {
        if (k.overrides) ctx.Fail(at / "overrides", "overrides need a \"template\"");
        g = &ctx.world.CreateObject("GameObject", parent);
        // Recorded straight after creation, so a fault in the object's own components already
        // finds it in the list.
        if (topLevel) ctx.shared.rollback.push_back(Ref<GameObject>(g));
        if (!parent) ctx.created.push_back(g);
        if (k.components) AddComponents(ctx, *g, *k.components, at / "components");
    }
    // For a template instance this puts the object in the including file's table under the id
    // given there; the id inside the template stays in the template's own table.
    RegisterId(ctx, k.id ? &*k.id : nullptr, g, at);
    // Comes after the template is built, so the position, name and other keys given here win over
    // those of the template.
    ApplyTransform(*g, k, ctx, at);
    if (k.children) {
        const Where kids = at / "children";
        if (k.children->type() != JType::Array) ctx.Fail(kids, "expected an array of objects");
        // Children of a template instance are added to those the template made. They are not top
        // level: destroying the parent takes them along.
        k.children->ForEachItem([&](std::size_t i, const V& c) { BuildObject(ctx, c, g, kids / i, depth + 1, false); });
    }
    return *g;
}

std::mutex g_templateMutex;
// Entries are not removed, and each template sits behind its own pointer, so a reference returned
// by LoadTemplate stays valid after the lock is released and when the map grows. A template file
// changed on disk is therefore not read again.
std::unordered_map<std::string, std::unique_ptr<const Template>> g_templates;  // by full path

const Template& LoadTemplate(const std::string& resourcePath) {
    // The content root is part of the key, so the same resource path under another root is a
    // separate entry.
    const std::string key = (Resources::ContentRoot() / resourcePath).string();
    {
        std::lock_guard lock(g_templateMutex);
        auto it = g_templates.find(key);
        if (it != g_templates.end()) return *it->second;
    }
    std::string file = resourcePath + ".json";
    if (auto why = Resources::CheckPath(resourcePath)) throw SceneFileError(file, "", "refused: " + *why);
    auto text = Resources::LoadText(resourcePath, ".json");
    if (!text) throw SceneFileError(file, "", "the template file cannot be read");
    // Read and parsed outside the lock, so other threads can fetch templates meanwhile. A fault
    // throws before anything is stored, and the next call tries again.
    auto t = std::make_unique<const Template>(Template{SceneFile::ParseDocument(*text, file), file});
    // Checked once here, so the builders may dereference Find("object") without asking.
    if (!VisitRoot(t->doc, [](const auto& root) { return root.type() == JType::Object && root.Find("object"); }))
        throw SceneFileError(file, "", "a template needs an \"object\"");
    std::lock_guard lock(g_templateMutex);
    // If two threads loaded the same template, emplace keeps the first and drops the second, and
    // both callers get the one that is stored.
    return *g_templates.emplace(key, std::move(t)).first->second;
}

void Rollback(World& world, BuildShared& shared) {
    // The newest goes first. A Ref whose object is already gone gives null and is passed over.
    for (auto it = shared.rollback.rbegin(); it != shared.rollback.rend(); ++it)
        if (GameObject* g = it->Get()) world.DestroyImmediate(g);
    shared.rollback.clear();
}

json ObjectToJson(const GameObject& g) {
    json o = json::object();
    o["name"] = g.name();
    // The instance id serves as the file id of the copy, which is how references written by
    // ToJsonImpl find their targets again.
    o["id"] = std::to_string(g.GetInstanceID());
    o["active"] = g.activeSelf();
    o["layer"] = g.layer();
    Vec3 p = g.localPosition(), s = g.localScale();
    Quat r = g.localRotation();
    o["position"] = Floats(&p.x, 3);
    o["rotation"] = Floats(&r.x, 4);
    o["scale"] = Floats(&s.x, 3);
    json comps = json::array();
    for (auto& c : g.components()) {
        const TypeDesc* d = c->Type();
        if (!d) continue;  // engine-internal components are not copied
        json cj = ToJsonImpl(*d, d->fromComponent(c.get()));
        // Set after the fields, so these keys carry what AddComponents expects even if a field has
        // the same name.
        cj["type"] = d->name;
        cj["id"] = std::to_string(c->GetInstanceID());
        // Written only when false; without the key AddComponents leaves the component as it was
        // created.
        if (!c->enabled()) cj["enabled"] = false;
        comps.push_back(std::move(cj));
    }
    o["components"] = std::move(comps);
    json kids = json::array();
    // The depth is not limited here, but BuildObject refuses a tree more than 64 levels deep when
    // the copy is made.
    for (GameObject* ch : g.children()) kids.push_back(ObjectToJson(*ch));
    o["children"] = std::move(kids);
    return o;
}

template <class V>
std::vector<GameObject*> BuildSceneFrom(World& world, const V& doc, const std::string& fileName, int sceneHandle,
                                        bool runAwake) {
    BuildShared shared;
    BuildContext ctx{world, fileName, shared};
    std::vector<GameObject*> roots;
    const Where top;
    {
        // The deferral has to span both the building and ResolveRefs: the references are filled
        // last, and an Awake run earlier would see them unset.
        World::DeferAwake defer(world);
        try {
            std::optional<V> objects;
            // Only an object can be searched for a key, so any other root leaves `objects` empty
            // and gets the message below.
            if (doc.type() == JType::Object) objects = doc.Find("objects");
            if (!objects || objects->type() != JType::Array) ctx.Fail(top, "a scene needs an \"objects\" array");
            std::optional<std::string_view> unknown;
            doc.ForEachMemberAsWritten([&](std::string_view key, const V&) {
                if (key != "objects" && (!unknown || key < *unknown)) unknown = key;
            });
            if (unknown) ctx.Fail(top / *unknown, "unknown key \"" + std::string(*unknown) + "\" in a scene");
            const Where list = top / "objects";
            objects->ForEachItem([&](std::size_t i, const V& o) { BuildObject(ctx, o, nullptr, list / i, 0, true); });
            ResolveRefs(ctx);
        } catch (...) {
            // Catches every exception, not only faults of the file, so that an error thrown while
            // a component is created leaves no half-built scene behind.
            Rollback(world, shared);
            throw;
        }
        roots = std::move(ctx.created);
    }
    // The roots get their scene before the first Awake, in a loop of its own, so an Awake that
    // looks at another root finds its scene already set.
    for (GameObject* g : roots) world.SetSceneOf(*g, sceneHandle);
    if (runAwake)
        for (GameObject* g : roots) world.RunAwake(*g);
    return roots;
}

}  // namespace

namespace SceneFile {

json Parse(const std::string& text, const std::string& fileName) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // parse_error, and out_of_range for a number too large for a double.
        throw SceneFileError(fileName, "", std::string("not valid JSON: ") + e.what());
    }
}

Document ParseDocument(std::string_view text, const std::string& fileName) {
    auto impl = std::make_shared<Document::Impl>();
    // The parser may go at the end of this function: the tape and its strings belong to
    // impl->tape, and nothing in it points back into `text`.
    simdjson::dom::parser parser;
    // Whatever the fast parser refuses goes to the DOM parser, whose verdict
    // and message stand: it accepts a few texts the fast one does not (a
    // leading byte-order mark, integers beyond 64 bits), never the reverse.
    if (parser.parse_into_document(impl->tape, text.data(), text.size()).error())
        impl->dom = Parse(std::string(text), fileName);
    return Document(std::move(impl));
}

std::vector<GameObject*> BuildScene(World& world, const json& doc, const std::string& fileName, int sceneHandle,
                                    bool runAwake) {
    return BuildSceneFrom(world, DomValue(doc), fileName, sceneHandle, runAwake);
}

std::vector<GameObject*> BuildScene(World& world, const Document& doc, const std::string& fileName, int sceneHandle,
                                    bool runAwake) {
    // Both value types return the same vector of roots, so the caller cannot tell which parser
    // read the text.
    return VisitRoot(doc,
                     [&](const auto& root) { return BuildSceneFrom(world, root, fileName, sceneHandle, runAwake); });
}

GameObject* InstantiateTemplate(World& world, const std::string& resourcePath, GameObject* parent) {
    GameObject* g = nullptr;
    try {
        // Inside the try, so a missing or broken template is logged and gives null just like a
        // fault found while building.
        const Template& tp = LoadTemplate(resourcePath);
        BuildShared shared;
        BuildContext ctx{world, tp.file, shared};
        {
            World::DeferAwake defer(world);
            try {
                VisitRoot(tp.doc, [&](const auto& root) {
                    // Top level even when there is a parent: that parent was not made by this
                    // build, so a failure must destroy the new object and leave the parent alone.
                    g = &BuildObject(ctx, *root.Find("object"), parent, Where{nullptr, "/object"}, 0, true);
                });
                ResolveRefs(ctx);
            } catch (...) {
                Rollback(world, shared);
                throw;
            }
        }
        // Runs after the deferral has ended and the references are in place.
        world.RunAwake(*g);
        return g;
    } catch (const SceneFileError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

GameObject& Instantiate(const GameObject& original, GameObject* parent) {
    World& world = original.world();
    // The ids, the queued references and the template keys are views into this value, so it must
    // live until the build is finished. The file name below is also held by reference.
    const json j = ObjectToJson(original);
    const std::string file = "copy of " + original.name();
    BuildShared shared;
    BuildContext ctx{world, file, shared};
    // A field of the copied tree may point at an object outside it, which has no entry in the id
    // table; such a link then keeps its original target.
    ctx.allowInstanceIds = true;
    GameObject* g = nullptr;
    {
        World::DeferAwake defer(world);
        try {
            g = &BuildObject(ctx, DomValue(j), parent, Where{}, 0, true);
            ResolveRefs(ctx);
        } catch (...) {
            Rollback(world, shared);
            throw;
        }
    }
    // Without a parent, the copy joins the original's scene. A copy of an object in the survivor
    // scene goes to the active scene instead, so surviving is not inherited.
    if (!parent)
        world.SetSceneOf(*g,
                         original.scene() == kSurvivorScene ? world.scenes().activeSceneHandle() : original.scene());
    world.RunAwake(*g);
    return *g;
}

json ValueToJson(const TypeDesc& type, const void* value) { return ToJsonImpl(type, value); }

void ValueFromJson(const TypeDesc& type, void* value, const json& j, const std::string& fileName,
                   const std::string& pointer) {
    // `pointer` becomes the root text of the chain, so faults are named from there on. A fault in
    // a later field leaves the earlier ones already written to `value`.
    FromJsonImpl(type, value, DomValue(j), fileName, Where{nullptr, pointer}, nullptr);
}

}  // namespace SceneFile
