// Encoded bytes that are not a value of the format: an over-long or negative
// length, a decimal with stray flag bits, a container body that its items
// overrun.
#pragma once

#include <stdexcept>

class BsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
