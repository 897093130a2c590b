// One member of a record as Bson sees it (Bson::PropertyMeta). Our records
// have only public fields, so every member is a field.
#pragma once

#include <string>
#include <vector>

#include "platform/Reflection.h"

struct BsonPropertyMeta {
    // The member: name, declared type and address within its declaring record.
    const FieldDesc* Info = nullptr;
    // Conversions from the described record down to the base that declares
    // the member, nearest first; empty for the record's own fields.
    std::vector<void* (*)(void*)> toBase;
    bool IsField = true;
    // The declared type; left empty in the writer's lists, filled in the reader's.
    const TypeDesc* Type = nullptr;

    const std::string& name() const { return Info->name; }
    void* Address(void* record) const {
        for (auto step : toBase) record = step(record);
        return Info->address(record);
    }
    const void* Address(const void* record) const { return Address(const_cast<void*>(record)); }
};
