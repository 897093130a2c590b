// An opaque object living on the host side (an activity, a context). The bridge
// only carries it between host operations; equality is identity.
#pragma once

#include <memory>
#include <string>

struct HostObject {
    std::string className;
    std::shared_ptr<const void> handle;

    friend bool operator==(const HostObject& a, const HostObject& b) { return a.handle == b.handle; }
};
