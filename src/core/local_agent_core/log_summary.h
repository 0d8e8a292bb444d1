#pragma once
// Short JSON texts of tool results for log lines: long texts cut, lists and maps reduced to a few levels.
#include <string>
#include <string_view>

#include "core/kernel/json.h"

namespace kestrun::agent {

struct LogSummary {
  // White space runs become one blank, the ends are trimmed, and beyond 160 UTF-16 units the text is cut
  // to 160 and U+2026 appended.
  static std::string truncate(std::string_view text);
  // A value for a log line at nesting `depth` (0 for values found directly in what is summarised): texts
  // truncated, lists to their length (plus up to 3 items), maps to 12 entries; at depth 2 lists and maps
  // become "List(length=n)" and "Map(keys=[…])".
  static Json summarize(const Json& value, int depth);

  // The summary of the result's known keys as JSON; a result with none of them as the text form of the
  // summary of the whole value.
  static std::string summarizeToolResult(const Json& result);
};

}  // namespace kestrun::agent
