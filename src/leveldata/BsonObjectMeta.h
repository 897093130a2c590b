// How Bson reads a record or a text-keyed map (Bson::ObjectMeta).
#pragma once

#include <map>
#include <string>

#include "leveldata/BsonPropertyMeta.h"
#include "platform/Reflection.h"

struct BsonObjectMeta {
    // A map's value type; empty for a record.
    const TypeDesc* ElemType = nullptr;
    bool IsDict = false;
    // Members by name, declared types filled in.
    std::map<std::string, BsonPropertyMeta, std::less<>> Properties;
};
