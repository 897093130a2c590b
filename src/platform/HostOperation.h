// One static operation of a host class: a name, the declared parameter kinds
// and the code that runs it. Overloads are separate operations of one name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/HostValue.h"

using HostFunction = std::function<HostValue(const HostArgs&)>;

struct HostOperation {
    std::string name;
    std::vector<HostType> parameters;
    HostFunction function;

    bool Accepts(const HostArgs& args) const {
        if (args.size() != parameters.size()) return false;
        for (std::size_t i = 0; i < args.size(); ++i)
            if (!HostAccepts(parameters[i], args[i])) return false;
        return true;
    }
};
