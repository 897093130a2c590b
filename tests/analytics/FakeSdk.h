// Fake outside SDKs and a fake host configuration utility, registered with the
// host bridge the way an adapter would. Every operation that runs is recorded.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/HostModule.h"

struct SdkCall {
    std::string cls;  // full class name
    std::string op;
    HostArgs args;
    friend bool operator==(const SdkCall&, const SdkCall&) = default;
};

class FakeSdk {
public:
    // "Class.op" (every overload), "Class.op/N" (those with N parameters) or
    // "Class.op/tag" (one tagged overload) to leave out.
    std::set<std::string> omit;
    std::vector<SdkCall> calls;
    // Host configuration answers; a key not in here answers null.
    HostStringMap config;
    // The context the host utility was last called with.
    HostValue lastContext;

    HostModule Attribution();  // "AppsFlyer" in "AppsFlyerSDK"
    HostModule Umeng();        // "Umeng" GA, Analytics, UMCommon
    HostModule HostConfig(const std::string& fullName);

    std::vector<std::string> Ops() const;  // "Class.op" of each call, in order
    std::vector<SdkCall> CallsTo(const std::string& cls, const std::string& op) const;

private:
    void Add(HostClass& cls, const std::string& op, std::vector<HostType> params, const std::string& tag = {});
};

// Readable failure output.
void PrintTo(const HostValue& value, std::ostream* os);
void PrintTo(const SdkCall& call, std::ostream* os);
