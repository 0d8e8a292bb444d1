#include "core/features/training/components/graph/utils/range_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

std::string rounded(double v) {
  const double r = std::round(v);  // halves away from zero
  return std::to_string(static_cast<long long>(r == 0 ? 0 : r));
}

}  // namespace

std::vector<MultiValueGraphRow> RangeStatistics::rowsBetween(const std::vector<MultiValueGraphRow>& rows,
                                                              const DateTime& start, const DateTime& end) {
  std::vector<MultiValueGraphRow> out;
  for (const auto& r : rows)
    if (r.timestamp.isAfter(start) && r.timestamp.isBefore(end)) out.push_back(r);
  return out;
}

std::string RangeStatistics::paceText(double secondsPerKm) {
  const auto s = static_cast<long long>(std::round(secondsPerKm));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, std::llabs(s % 60));
  return buf;
}

std::vector<std::string> RangeStatistics::variablesWithValues(const std::vector<MultiValueGraphRow>& rows) {
  std::vector<std::string> out;
  for (size_t i = 0; i < kGraphVariableCount; ++i) {
    const auto v = static_cast<GraphVariable>(i);
    if (std::any_of(rows.begin(), rows.end(), [v](const MultiValueGraphRow& r) { return r.has(v); }))
      out.emplace_back(kGraphVariableKeys[i]);
  }
  return out;
}

std::vector<RangeStatistic> RangeStatistics::compute(const std::vector<MultiValueGraphRow>& rows,
                                                     const std::vector<std::string>& visibleVariables,
                                                     const DateTime& start, const DateTime& end) {
  std::vector<RangeStatistic> out;
  if (rows.empty()) return out;
  for (const auto& key : visibleVariables) {
    const auto variable = graphVariableFromKey(key);
    if (!variable) continue;
    std::vector<double> values;
    for (const auto& r : rows)
      if (r.has(*variable)) values.push_back(r.value(*variable));
    if (values.empty()) continue;
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    const double max = *std::max_element(values.begin(), values.end());
    const double min = *std::min_element(values.begin(), values.end());
    switch (*variable) {
      case GraphVariable::hr:
        out.push_back({"Avg HR", rounded(mean), "bpm"});
        out.push_back({"Max HR", rounded(max), "bpm"});
        out.push_back({"Min HR", rounded(min), "bpm"});
        break;
      case GraphVariable::speed:
        out.push_back({"Avg Speed", fixedDecimals(mean, 1), "km/h"});
        out.push_back({"Max Speed", fixedDecimals(max, 1), "km/h"});
        break;
      case GraphVariable::pace:
        out.push_back({"Avg Pace", paceText(mean), "min/km"});
        out.push_back({"Best Pace", paceText(min), "min/km"});
        break;
      case GraphVariable::power:
        out.push_back({"Avg Power", rounded(mean), "W"});
        out.push_back({"Max Power", rounded(max), "W"});
        break;
      case GraphVariable::cadence:
        out.push_back({"Avg Cadence", rounded(mean), "rpm"});
        out.push_back({"Max Cadence", rounded(max), "rpm"});
        break;
      case GraphVariable::distance:
        out.push_back({"Distance", fixedDecimals((values.back() - values.front()) / 1000.0, 2), "km"});
        break;
      case GraphVariable::altitude:
        out.push_back({"Avg Altitude", rounded(mean), "m"});
        out.push_back({"Max Altitude", rounded(max), "m"});
        out.push_back({"Min Altitude", rounded(min), "m"});
        break;
    }
  }
  out.push_back({"Duration", prettyFormat(end.difference(start)), ""});
  return out;
}

}  // namespace kestrun
