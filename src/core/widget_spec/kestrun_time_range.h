#pragma once
// The time span of a widget, query metric, chart series or explorer: a quick selection evaluated against
// "now" each time it is used, or a custom pair of dates.
#include <cstddef>
#include <optional>
#include <string>

#include "core/common/date_time_range.h"
#include "core/kernel/clock.h"
#include "core/kernel/json.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

struct KestrunTimeRange {
  std::optional<DateTime> start{};
  std::optional<DateTime> end{};
  std::optional<KestrunTimeRangeQuickSelection> type{};

  // The last 30 days up to now, following the current date.
  static KestrunTimeRange defaultTimeRange(const Clock& clock = kestrun::clock());
  static KestrunTimeRange fromDateTimeRange(const DateTimeRange& range);

  // Lenient: unreadable dates fall back (start to now minus 30 days, end to now); an unknown type
  // name leaves the type absent. Throws TypeError when `map` is not an object.
  static KestrunTimeRange fromMap(const Json& map, const Clock& clock = kestrun::clock());
  Json toMap() const;  // {"start": epoch ms | null, "end": epoch ms | null, "type": name | null}
  std::string toJson() const;

  // The concrete span now. `isDynamic` asks for the stored dates whatever the type.
  DateTimeRange toDateTimeRange(bool isDynamic = false, const Clock& clock = kestrun::clock()) const;

  bool isCustom() const;
  bool operator==(const KestrunTimeRange&) const = default;
  size_t hash() const;
  std::string toString() const;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::KestrunTimeRange> {
  size_t operator()(const kestrun::KestrunTimeRange& r) const noexcept { return r.hash(); }
};
