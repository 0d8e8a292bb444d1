#include "core/features/training/fit/fit_message.h"

#include <string>

#include "core/kernel/errors.h"

namespace kestrun::fit {

Message::Message(int64_t globalId, Endian endian) : globalId_(0), endian_(endian) {
  if (globalId < 0 || globalId > 65535)
    throw RangeError("Invalid value: globalId: Not in inclusive range 0..65535: " + std::to_string(globalId));
  globalId_ = static_cast<uint16_t>(globalId);
}

}  // namespace kestrun::fit
