#pragma once
// The text form in which tools and the assistant report a caught error.
#include <exception>
#include <stdexcept>
#include <string>

#include "core/kernel/errors.h"

namespace kestrun {

// A plain failure with a message, shown as "Exception: " + message.
struct Exception : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "Invalid argument(s): " + message for an ArgumentError, "Bad state: " + message for a StateError,
// "Exception: " + message for an Exception, else the error's own message.
std::string errorTextForm(const std::exception_ptr& error);

}  // namespace kestrun
