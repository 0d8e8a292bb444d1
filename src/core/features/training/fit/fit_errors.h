#pragma once
// Errors of the FIT codec. Argument errors carry the argument's name, a message and the offending value;
// malformed content raises FormatError, reads past the end of the buffer RangeError.
#include <cstdint>
#include <string>

#include "core/kernel/errors.h"

namespace kestrun::fit {

class FitArgumentError : public ArgumentError {
 public:
  FitArgumentError(std::string name, std::string message, std::string invalidValue);
  const std::string& name() const { return name_; }
  const std::string& message() const { return message_; }
  const std::string& invalidValue() const { return invalidValue_; }

 private:
  std::string name_;
  std::string message_;
  std::string invalidValue_;
};

// The stored file checksum differs from the one computed over the header and the records.
class FitChecksumError : public FormatError {
 public:
  FitChecksumError(uint16_t computed, uint16_t stored);
  uint16_t computed() const { return computed_; }
  uint16_t stored() const { return stored_; }

 private:
  uint16_t computed_;
  uint16_t stored_;
};

// A value whose kind does not fit the field's base type (a real in an integer field, ...).
struct FitTypeError : ArgumentError {
  using ArgumentError::ArgumentError;
};

std::string hex16(uint16_t value);  // "0xB257"

}  // namespace kestrun::fit
