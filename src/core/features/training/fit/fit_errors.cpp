#include "core/features/training/fit/fit_errors.h"

#include <cstdio>

namespace kestrun::fit {
namespace {
std::string argumentText(const std::string& name, const std::string& message, const std::string& value) {
  std::string text = name.empty() ? "Invalid argument(s)" : "Invalid argument (" + name + ")";
  if (!message.empty()) text += ": " + message;
  if (!value.empty()) text += ": " + value;
  return text;
}
}  // namespace

FitArgumentError::FitArgumentError(std::string name, std::string message, std::string invalidValue)
    : ArgumentError(argumentText(name, message, invalidValue)),
      name_(std::move(name)),
      message_(std::move(message)),
      invalidValue_(std::move(invalidValue)) {}

std::string hex16(uint16_t value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(value));
  return buf;
}

FitChecksumError::FitChecksumError(uint16_t computed, uint16_t stored)
    : FormatError("FIT file checksum mismatch: computed " + hex16(computed) + ", stored " + hex16(stored)),
      computed_(computed),
      stored_(stored) {}

}  // namespace kestrun::fit
