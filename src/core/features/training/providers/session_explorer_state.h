#pragma once
// What the session sample graph tells the explorer workbench: the time span of a session key, so charts
// subscribed under that key follow it on the elapsed-time axis. The workbench registers its state when it
// lands; until then the graph finds none and skips the step.
#include <string>

#include "core/kernel/date_time.h"

namespace kestrun {

class SessionExplorerState {
 public:
  virtual ~SessionExplorerState() = default;
  virtual void setSessionStartTime(const std::string& sessionId, const DateTime& time) = 0;
  virtual void setSessionEndTime(const std::string& sessionId, const DateTime& time) = 0;
};

}  // namespace kestrun
