#pragma once
// Common base of definition and data messages.
#include <cstdint>

#include "core/features/training/fit/fields/fit_base_type.h"

namespace kestrun::fit {

class Message {
 public:
  // A global number outside 0..65535 fails with a RangeError naming "globalId".
  Message(int64_t globalId, Endian endian);
  virtual ~Message() = default;

  uint16_t globalId() const { return globalId_; }
  Endian endian() const { return endian_; }
  // Content bytes without the one-byte record header.
  virtual uint32_t size() const = 0;

 protected:
  Message(const Message&) = default;
  Message& operator=(const Message&) = default;
  void setEndian(Endian endian) { endian_ = endian; }

 private:
  uint16_t globalId_;
  Endian endian_;
};

}  // namespace kestrun::fit
