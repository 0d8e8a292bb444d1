#pragma once
// The figures of a selected time range of a session's chart rows: the statistics card under the session
// graph and the samples graph of a range share them. Units are those of the chart rows (km/h, s/km, m).
#include <string>
#include <string_view>
#include <vector>

#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "core/kernel/date_time.h"

namespace kestrun {

struct RangeStatistic {
  std::string label;
  std::string value;
  std::string unit;  // empty for "Duration"
  bool operator==(const RangeStatistic&) const = default;
};

class RangeStatistics {
 public:
  // The rows strictly between start and end; rows at either end are left out.
  static std::vector<MultiValueGraphRow> rowsBetween(const std::vector<MultiValueGraphRow>& rows, const DateTime& start,
                                                     const DateTime& end);
  // The entries of each visible variable with values, in the given order, then "Duration" (end - start).
  // No rows: no entries at all. Means count every sample once.
  static std::vector<RangeStatistic> compute(const std::vector<MultiValueGraphRow>& rows,
                                             const std::vector<std::string>& visibleVariables, const DateTime& start,
                                             const DateTime& end);
  // Seconds per kilometre as "m:ss" after rounding to whole seconds (299.6 gives "5:00").
  static std::string paceText(double secondsPerKm);
  // The variables that have a value in at least one row, in the fixed order.
  static std::vector<std::string> variablesWithValues(const std::vector<MultiValueGraphRow>& rows);
};

}  // namespace kestrun
