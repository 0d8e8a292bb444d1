#pragma once
// Short JSON texts of tool results for log lines: long texts cut, lists and maps reduced to a few levels.
#include <string>

#include "core/kernel/json.h"

namespace kestrun::agent {

struct LogSummary {
  // The summary of the result's known keys as JSON; a result with none of them as the text form of the
  // summary of the whole value.
  static std::string summarizeToolResult(const Json& result);
};

}  // namespace kestrun::agent
