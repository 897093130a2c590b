// A value that cannot be stored as, or encoded from, the type asked for
// (Bson's invalid-cast failure).
#pragma once

#include <string>
#include <typeinfo>

class BsonCastError : public std::bad_cast {
public:
    explicit BsonCastError(std::string what) : m_what(std::move(what)) {}
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};
