#pragma once
#include <exception>
#include <stdexcept>
#include <string>

namespace kestrun {

// Errors thrown by parsers, codecs and stores. The message is the text users and logs see.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ArgumentError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};
struct StateError : std::logic_error {
  using std::logic_error::logic_error;
};
struct RangeError : std::out_of_range {
  using std::out_of_range::out_of_range;
};
// A stored value of the wrong kind (a text where a number belongs, a real where an integer belongs).
struct TypeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Readable name of a dynamic type ("kestrun::FormatError").
std::string demangledTypeName(const char* mangled);

// The message of a caught error: what() of a std::exception, "unknown error" for anything else.
std::string exceptionMessage(const std::exception_ptr& error);

}  // namespace kestrun
