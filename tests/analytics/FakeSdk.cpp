/*
 * Builds host modules whose operations record their calls, so that tests can check what an adapter
 * sent. Attribution and Umeng declare their operations through Add, which wraps each one in a
 * closure that appends to calls; HostConfig answers from config and notes the context instead. Ops
 * and CallsTo read the record back, and PrintTo renders it in failure messages. The closures hold
 * this object's address, so it must outlive any module that can still be invoked. omit is read
 * only while a module is built, so it has to be filled first.
 */
#include "FakeSdk.h"

void FakeSdk::Add(HostClass& cls, const std::string& op, std::vector<HostType> params, const std::string& tag) {
    // The key uses the class name without its namespace: "Analytics.Event" leaves out three
    // overloads, "Analytics.Event/1" only the one with a single parameter.
    const std::string key = cls.name + "." + op;
    if (omit.count(key) || omit.count(key + "/" + std::to_string(params.size())) ||
        (!tag.empty() && omit.count(key + "/" + tag)))
        return;
    // The closure keeps its own copy of the name, because cls refers into a module that is later
    // moved away.
    const std::string full = cls.FullName();
    cls.AddOperation(op, std::move(params), [this, full, op](const HostArgs& args) {
        calls.push_back({full, op, args});
        return HostValue();
    });
}

HostModule FakeSdk::Attribution() {
    HostModule m;
    m.name = "AppsFlyer";
    HostClass& af = m.AddClass("AppsFlyerSDK", "AppsFlyer");
    Add(af, "setAppsFlyerKey", {HostType::String});
    // The two-parameter overload comes first so that a lookup by name alone would pick it.
    Add(af, "init", {HostType::String, HostType::Object});
    Add(af, "init", {HostType::String});
    Add(af, "setAppID", {HostType::String});
    Add(af, "trackAppLaunch", {});
    Add(af, "setIsDebug", {HostType::Bool});
    Add(af, "trackRichEvent", {HostType::String, HostType::StringMap});
    Add(af, "stopTracking", {HostType::Bool});
    return m;
}

HostModule FakeSdk::Umeng() {
    HostModule m;
    m.name = "Umeng";
    HostClass& ga = m.AddClass("Umeng", "GA");
    Add(ga, "Buy", {HostType::String, HostType::Int, HostType::Double});
    HostClass& an = m.AddClass("Umeng", "Analytics");
    Add(an, "Start", {});
    Add(an, "SetLogEnabled", {HostType::Bool});
    Add(an, "Event", {HostType::String});
    Add(an, "Event", {HostType::String, HostType::String});
    // The tag is needed because "Analytics.Event/2" would also leave out the overload with two
    // strings.
    Add(an, "Event", {HostType::String, HostType::StringMap}, "map");
    HostClass& common = m.AddClass("Umeng", "UMCommon");
    Add(common, "Init", {HostType::String, HostType::String, HostType::Int, HostType::Object});
    return m;
}

HostModule FakeSdk::HostConfig(const std::string& fullName) {
    HostModule m;
    m.name = "host";
    // Splits at the last dot, so "com.host.Utils" becomes namespace "com.host" and class "Utils".
    auto dot = fullName.rfind('.');
    HostClass& cfg = m.AddClass(fullName.substr(0, dot), fullName.substr(dot + 1));
    cfg.AddOperation("getStringObject", {HostType::Object, HostType::String}, [this](const HostArgs& args) {
        // Noted before the lookup, so the context is recorded even when the key is missing.
        lastContext = args[0];
        auto it = config.find(args[1].AsString());
        return it == config.end() ? HostValue() : HostValue(it->second);
    });
    cfg.AddOperation("isContainedKey", {HostType::Object, HostType::String}, [this](const HostArgs& args) {
        lastContext = args[0];
        return HostValue(config.count(args[1].AsString()) > 0);
    });
    return m;
}

std::vector<std::string> FakeSdk::Ops() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.cls + "." + c.op);
    return out;
}

std::vector<SdkCall> FakeSdk::CallsTo(const std::string& cls, const std::string& op) const {
    std::vector<SdkCall> out;
    for (const auto& c : calls)
        if (c.cls == cls && c.op == op) out.push_back(c);
    return out;
}

void PrintTo(const HostValue& value, std::ostream* os) {
    switch (value.Type()) {
        case HostType::Null:
            *os << "null";
            break;
        case HostType::Bool:
            *os << (value.AsBool() ? "true" : "false");
            break;
        case HostType::Int:
            *os << value.AsInt();
            break;
        case HostType::Double:
            *os << value.AsDouble();
            break;
        case HostType::String:
            *os << '"' << value.AsString() << '"';
            break;
        case HostType::StringMap: {
            *os << '{';
            // A comma follows each entry, the last one too: {"count":"1",}.
            for (const auto& [k, v] : value.AsStringMap()) *os << '"' << k << "\":\"" << v << "\",";
            *os << '}';
            break;
        }
        case HostType::Object:
            *os << "object " << value.AsObject().className;
            break;
        case HostType::Any:
            break;
    }
}

void PrintTo(const SdkCall& call, std::ostream* os) {
    *os << call.cls << "." << call.op << "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(call.args[i], os);
    }
    *os << ")";
}
