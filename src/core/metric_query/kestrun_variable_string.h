#pragma once
// A metric named in text ("training.distance"), optionally rolled up over time buckets
// (".rollup(sum, week)") and with days of history (".lookback(30)"), and the two roll-up enums that the
// metric query, the REST API, the agent, the graph widget and the script editor share.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/enum_names.h"

namespace kestrun {

// How the values of one bucket combine. Written by its value name.
enum class RollupType { avg, min, max, count, sum };
// How long a bucket is. Value names ("fiveMin") are used in cache keys and stored enums; every text form of
// a variable string uses rollupTimeframeText ("5min").
enum class RollupTimeframe { record, second, fiveSecond, min, fiveMin, hour, day, week, month, year };

KESTRUN_ENUM_NAMES(RollupType, "avg", "min", "max", "count", "sum");
KESTRUN_ENUM_NAMES(RollupTimeframe, "record", "second", "fiveSecond", "min", "fiveMin", "hour", "day", "week",
                   "month", "year");

// "record", "second", "5second", "min", "5min", "hour", "day", "week", "month", "year".
std::string_view rollupTimeframeText(RollupTimeframe timeframe);
// Exact match of a text form; "fiveMin" is no text form.
std::optional<RollupTimeframe> rollupTimeframeFromText(std::string_view text);
// The text form, as for every other text use of a timeframe.
inline std::string toString(RollupTimeframe timeframe) { return std::string(rollupTimeframeText(timeframe)); }
// "RollupType.avg".
inline std::string toString(RollupType type) { return enumToString(type); }

class KestrunVariableString {
 public:
  KestrunVariableString(std::string type, std::string metric, std::optional<RollupType> rollupType = std::nullopt,
                        std::optional<RollupTimeframe> rollupTimeframe = std::nullopt,
                        std::optional<int64_t> lookbackDays = std::nullopt);

  // Throws FormatError: an unknown roll-up type or timeframe, look-back days that do not fit, anything but
  // "type.metric" once the suffixes are removed, or a type that is no metric domain.
  static KestrunVariableString fromString(std::string_view text);
  // "type.metric", then ".rollup(<type>, <timeframe>)" when both are set, then ".lookback(<days>)".
  std::string toString() const;

  const std::string& type() const { return type_; }
  const std::string& metric() const { return metric_; }
  std::optional<RollupType> rollupType() const { return rollupType_; }
  std::optional<RollupTimeframe> rollupTimeframe() const { return rollupTimeframe_; }
  std::optional<int64_t> lookbackDays() const { return lookbackDays_; }

  bool operator==(const KestrunVariableString&) const = default;
  size_t hash() const;

 private:
  std::string type_;
  std::string metric_;
  std::optional<RollupType> rollupType_;
  std::optional<RollupTimeframe> rollupTimeframe_;
  std::optional<int64_t> lookbackDays_;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::KestrunVariableString> {
  size_t operator()(const kestrun::KestrunVariableString& v) const noexcept { return v.hash(); }
};
