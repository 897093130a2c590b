// A host class as the bridge sees it: namespace, name and static operations in
// the order they were declared.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/HostOperation.h"

struct HostClass {
    std::string nameSpace;  // empty for the global namespace; "com.example.sdk" style for host classes
    std::string name;
    std::vector<HostOperation> operations;

    std::string FullName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }

    HostClass& AddOperation(std::string opName, std::vector<HostType> parameters, HostFunction function) {
        operations.push_back({std::move(opName), std::move(parameters), std::move(function)});
        return *this;
    }

    // The first operation of that name that takes these arguments, or null.
    const HostOperation* FindOperation(std::string_view opName, const HostArgs& args) const {
        return FindOperation(opName, [&](const HostOperation& op) { return op.Accepts(args); });
    }
    // The first operation of that name whose parameter shape `shape` accepts, or null.
    const HostOperation* FindOperation(std::string_view opName,
                                       const std::function<bool(const HostOperation&)>& shape) const {
        for (const HostOperation& op : operations)
            if (op.name == opName && shape(op)) return &op;
        return nullptr;
    }
};
