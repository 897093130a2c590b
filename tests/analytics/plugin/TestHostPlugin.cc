// A host plug-in library for the bridge's loading tests: an "AppsFlyer" class
// that keeps the last event it was sent. Built as its own module (not part of
// the test program), once for the current bridge ABI and once for a stale one.
#include "platform/HostModule.h"

#ifndef TEST_PLUGIN_ABI
#define TEST_PLUGIN_ABI kHostPluginAbi
#endif

#include <cstdlib>

#include "platform/HostBridge.h"

namespace {
HostStringMap lastEvent;
}

extern "C" int HopbeatHostPluginAbi() { return TEST_PLUGIN_ABI; }

extern "C" void HopbeatHostPluginRegister(HostModule& module) {
    // Stands in for a library whose register function throws a value that is no std::exception.
    if (std::getenv("HOPBEAT_TEST_PLUGIN_THROW")) throw 42;
    HostClass& af = module.AddClass("PluginSdk", "AppsFlyer");
    af.AddOperation("trackRichEvent", {HostType::String, HostType::StringMap}, [](const HostArgs& args) {
        lastEvent = args[1].AsStringMap();
        lastEvent["(id)"] = args[0].AsString();
        return HostValue();
    });
    af.AddOperation("lastEvent", {}, [](const HostArgs&) { return HostValue(lastEvent); });
}
