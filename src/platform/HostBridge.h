// The engine's bridge to the host operating system and to outside SDKs. An SDK
// is present in the build exactly when an adapter has registered its classes
// here, at start-up or from a plug-in library; the desktop build ships none.
// Lookups walk modules in load order, then classes in registration order.
// Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/HostModule.h"
#include "platform/HostValue.h"

enum class HostPlatform { Desktop, Android, IOS };

// A plug-in library exports both, with C linkage:
//   int HopbeatHostPluginAbi();                          returns kHostPluginAbi
//   void HopbeatHostPluginRegister(HostModule& module);  adds its classes
// Bump the number whenever a type in the plug-in headers changes layout.
inline constexpr int kHostPluginAbi = 1;

class HostBridge {
public:
    static HostBridge& Instance();

    // The platform the game runs on; fixed by the build unless a host adapter
    // (or a test) says otherwise.
    HostPlatform RunningPlatform() const { return m_platform; }
    void SetRunningPlatform(HostPlatform platform) { m_platform = platform; }
    static HostPlatform BuildPlatform();

    // Appends a module after those already loaded.
    void RegisterModule(HostModule module);
    std::vector<std::shared_ptr<const HostModule>> Modules() const { return m_modules; }
    // Every class of every module, in load order. A handle keeps its module alive.
    std::vector<std::shared_ptr<const HostClass>> Classes() const;
    // The first class whose full name ("Namespace.Name") matches, or empty.
    std::shared_ptr<const HostClass> FindClass(std::string_view fullName) const;

    // Runs `op` after checking the arguments against its parameters; a
    // mismatch is a HostBridgeError. Failures inside the operation pass through.
    static HostValue Invoke(const HostOperation& op, const HostArgs& args);
    // Calls the first static operation of that name taking these arguments on
    // the named class; a missing class or operation is a HostBridgeError.
    HostValue CallStatic(std::string_view className, std::string_view opName, const HostArgs& args) const;

    // The host's current activity (Android), set by the host adapter; null elsewhere.
    const HostValue& CurrentActivity() const { return m_currentActivity; }
    void SetCurrentActivity(HostValue activity) { m_currentActivity = std::move(activity); }

    // Loads every "*.so" in `folder`, in file-name order, each as one module
    // named after its file. A missing folder means no plug-ins. A library that
    // cannot be loaded, is not a plug-in or was built for another bridge ABI is
    // logged as an error naming it and skipped. A folder owned by another user
    // (not root) or writable by group or others is refused whole, before any
    // library is opened. A relative folder is made absolute once and logged.
    // Returns how many were added.
    // Loaded libraries stay loaded for the process.
    std::size_t LoadPlugins(const std::filesystem::path& folder);

    // Forgets every module, the activity and any platform override.
    void Reset();

private:
    HostPlatform m_platform = BuildPlatform();
    std::vector<std::shared_ptr<const HostModule>> m_modules;
    HostValue m_currentActivity;
};
