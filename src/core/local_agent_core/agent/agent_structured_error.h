#pragma once
// Errors that carry their own user-facing text and event details. The turn loop reports such an error with
// exactly these two values instead of its generic text.
#include <string>

#include "core/kernel/json.h"

namespace kestrun::agent {

class AgentStructuredError {
 public:
  virtual ~AgentStructuredError() = default;
  virtual std::string eventMessage() const = 0;
  virtual Json eventData() const = 0;  // a JSON object
};

}  // namespace kestrun::agent
