#pragma once
// Reads the time texts of chart rows fast. Rows carry date-times as ISO texts, and turning a local wall time
// into an instant costs several time-zone lookups; the rows of a chart come in time order and its series
// share their times. So texts of the form "yyyy-MM-ddTHH:mm:ss.SSS" are converted relative to the previous
// one (one lookup to confirm) and each wall time once; any other text is parsed in full. The answers are
// exactly DateTime::tryParse's. One reader per pass and thread: it is not for concurrent use.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

class ChartTimeTexts {
 public:
  struct Reading {
    DateTime instant;
    bool textIsIso = false;  // the text is the instant's own ISO text, so it may be reused as it is
  };
  std::optional<Reading> read(const std::string& text);

 private:
  struct Entry {
    int64_t wall;
    int64_t instant;
    bool exact;  // the wall time exists (not in a skipped hour)
  };
  std::optional<Entry> find(int64_t wall);
  Entry convert(int64_t wall, const DateTime& parsedOrCandidate) const;
  static std::optional<int64_t> canonicalWallMicros(const std::string& text);

  std::vector<Entry> entries_;  // ascending by wall
  size_t cursor_ = 0;
};

}  // namespace kestrun
