// A failure of the host bridge itself: a host class or operation that is not
// there, or arguments of the wrong shape. Messages name classes, operations and
// kinds, never argument values (those may be keys).
#pragma once

#include <stdexcept>
#include <string>

class HostBridgeError : public std::runtime_error {
public:
    explicit HostBridgeError(const std::string& what) : std::runtime_error(what) {}
};
