// A command that cannot do its job: the message goes to stderr and the exit
// status is non-zero.
#pragma once

#include <stdexcept>

class AuthorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
