// One loaded code module's classes, as registered with the host bridge by an
// adapter at start-up or by a plug-in library.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/HostClass.h"

struct HostModule {
    std::string name;
    std::vector<HostClass> classes;

    HostClass& AddClass(std::string nameSpace, std::string className) {
        classes.push_back({std::move(nameSpace), std::move(className), {}});
        return classes.back();
    }
};
