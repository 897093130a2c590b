/*
 * Keeps the registered host modules, finds classes and static operations in them by name, and runs
 * an operation once its arguments fit. Modules come in through RegisterModule, called directly or
 * by LoadPlugins for a library it has opened, and are constant from then on. CallStatic goes from
 * class name to class, to the first overload that takes the arguments, to Invoke.
 */
#include "platform/HostBridge.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/EngineServices.h"
#include "platform/Log.h"

namespace {
using AbiFn = int (*)();
using RegisterFn = void (*)(HostModule&);

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

// Lists kinds and no values, so an error text cannot show an argument: a text and the number 3
// give "(string, int)", no arguments give "()".
std::string ArgKinds(const HostArgs& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += HostTypeName(args[i].Type());
    }
    return out + ")";
}
}  // namespace

HostBridge& HostBridge::Instance() {
    static HostBridge bridge;
    HostBridge* installed = Engine::services().hostBridge;
    return installed ? *installed : bridge;
}

HostPlatform HostBridge::BuildPlatform() {
#if defined(__ANDROID__)
    return HostPlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IOS
    return HostPlatform::IOS;
#else
    return HostPlatform::Desktop;
#endif
}

void HostBridge::RegisterModule(HostModule module) {
    // Classes are handed out as pointers into the module's vector, so the module moves into
    // constant shared storage, where that vector no longer grows and the pointers hold.
    m_modules.push_back(std::make_shared<const HostModule>(std::move(module)));
}

std::vector<std::shared_ptr<const HostClass>> HostBridge::Classes() const {
    std::vector<std::shared_ptr<const HostClass>> out;
    // Each handle points at the class but shares ownership of its module, so it stays usable after
    // Reset drops the bridge's own share.
    for (const auto& module : m_modules)
        for (const HostClass& cls : module->classes) out.emplace_back(module, &cls);
    return out;
}

std::shared_ptr<const HostClass> HostBridge::FindClass(std::string_view fullName) const {
    for (const auto& module : m_modules)
        for (const HostClass& cls : module->classes)
            if (cls.FullName() == fullName) return {module, &cls};
    return {};
}

HostValue HostBridge::Invoke(const HostOperation& op, const HostArgs& args) {
    if (!op.Accepts(args)) throw HostBridgeError("host operation " + op.name + " does not take " + ArgKinds(args));
    // Calling an empty std::function would throw std::bad_function_call; this keeps it a
    // HostBridgeError that names the operation.
    if (!op.function) throw HostBridgeError("host operation " + op.name + " has no code");
    return op.function(args);
}

HostValue HostBridge::CallStatic(std::string_view className, std::string_view opName, const HostArgs& args) const {
    // Holding this handle through the call keeps the module, and the function being run, alive
    // even if the operation resets the bridge.
    auto cls = FindClass(className);
    if (!cls) throw HostBridgeError("host class " + std::string(className) + " not found");
    const HostOperation* op = cls->FindOperation(opName, args);
    if (!op)
        throw HostBridgeError("host class " + cls->FullName() + " has no static " + std::string(opName) +
                              ArgKinds(args));
    return Invoke(*op, args);
}

std::size_t HostBridge::LoadPlugins(const std::filesystem::path& given) {
    std::error_code ec;
    // Resolved once, so what is loaded does not depend on a later change of folder.
    const std::filesystem::path folder = given.is_absolute() ? given : std::filesystem::absolute(given, ec);
    if (ec) {
        Log::Error("Host plug-in folder " + Quoted(given) + " cannot be resolved: " + ec.message());
        return 0;
    }
    if (!std::filesystem::exists(folder, ec)) return 0;
    if (!std::filesystem::is_directory(folder, ec)) {
        Log::Error("Host plug-in folder " + Quoted(folder) + " is not a folder");
        return 0;
    }
    if (!given.is_absolute()) Log::Info("Host plug-in folder " + Quoted(given) + " is " + Quoted(folder));
    // A plug-in runs as the player, and a library's constructors run as soon as
    // it is opened: only a folder no one else can change is trusted.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        Log::Error("Host plug-in folder " + Quoted(folder) + " cannot be read: " + std::strerror(errno));
        return 0;
    }
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        Log::Error("Host plug-in folder " + Quoted(folder) + " is owned by another user; no plug-in is loaded from it");
        return 0;
    }
    // Mode 0755 passes; 0775 has the group write bit set and is refused.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        Log::Error("Host plug-in folder " + Quoted(folder) +
                   " is writable by others (group or world); no plug-in is loaded from it");
        return 0;
    }
    std::vector<std::filesystem::path> files;
    // A failed step sets ec and ends the loop; the check after it then drops the whole list, so a
    // partly read folder loads nothing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A dangling or looping link is not a plug-in; it must not stop the others.
        std::error_code entryError;
        if (it->path().extension() == ".so" && it->is_regular_file(entryError)) files.push_back(it->path());
    }
    if (ec) {
        Log::Error("Host plug-in folder " + Quoted(folder) + " cannot be read: " + ec.message());
        return 0;
    }
    // Directory order is unspecified; sorting makes the load order, and with it the winner between
    // classes of one full name, repeatable.
    std::sort(files.begin(), files.end());

    std::size_t added = 0;
    for (const auto& file : files) {
        // RTLD_NOW makes an unresolved symbol fail here and not in a later call. RTLD_LOCAL keeps
        // a plug-in's symbols out of the lookup for libraries opened after it, as they all export
        // the same two names.
        void* lib = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = ::dlerror();
            Log::Error("Host plug-in " + Quoted(file) + " cannot be loaded: " + (why ? why : "unknown error"));
            continue;
        }
        auto abi = reinterpret_cast<AbiFn>(::dlsym(lib, "HopbeatHostPluginAbi"));
        auto reg = reinterpret_cast<RegisterFn>(::dlsym(lib, "HopbeatHostPluginRegister"));
        if (!abi || !reg) {
            Log::Error("Host plug-in " + Quoted(file) + " is not a host plug-in (HopbeatHostPluginAbi or " +
                       "HopbeatHostPluginRegister missing)");
            ::dlclose(lib);
            continue;
        }
        // Comes before the register call, which fills a HostModule and so needs both sides to
        // agree on its layout.
        if (int got = abi(); got != kHostPluginAbi) {
            Log::Error("Host plug-in " + Quoted(file) + " was built for bridge ABI " + std::to_string(got) +
                       ", this game has " + std::to_string(kHostPluginAbi));
            ::dlclose(lib);
            continue;
        }
        // Fresh for each library and added only after its register function returns. The name is
        // set first: "ads.so" gives "ads".
        HostModule module;
        module.name = file.stem().string();
        try {
            reg(module);
        } catch (const std::exception& e) {
            // Nothing of a half-registered module is kept. The library stays
            // loaded: its code may still be referenced from what it built.
            Log::Error("Host plug-in " + Quoted(file) + " failed to register: " + e.what());
            continue;
        } catch (...) {
            Log::Error("Host plug-in " + Quoted(file) + " failed to register: it threw a value that is no exception");
            continue;
        }
        Log::Info("Host plug-in " + Quoted(file) + " loaded: " + std::to_string(module.classes.size()) + " classes");
        RegisterModule(std::move(module));
        ++added;
    }
    return added;
}

// Libraries opened by LoadPlugins stay open, so the functions behind class handles still held
// elsewhere can run after this.
void HostBridge::Reset() {
    m_platform = BuildPlatform();
    m_modules.clear();
    m_currentActivity = HostValue();
}
