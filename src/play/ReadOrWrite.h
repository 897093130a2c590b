// Elements that carry an authored settings record hand it out and take it in
// through this interface; the level map export encodes what Write() returns.
#pragma once

#include "platform/Reflection.h"

class ReadOrWrite {
public:
    // A settings record by address and type. `record` is the element's own
    // record (not a copy) when it comes from Write(); empty for "none".
    struct Record {
        const TypeDesc* type = nullptr;
        void* record = nullptr;
        explicit operator bool() const { return type && record; }
    };

    virtual ~ReadOrWrite() = default;
    // The record type Read accepts and Write returns; null for none.
    virtual const TypeDesc* GetReadType() const = 0;
    // Replaces the element's record with a copy of `info` when `info` is of
    // the read type; anything else is ignored.
    virtual void Read(const Record& info) = 0;
    virtual Record Write() = 0;
};
