#include "core/metric_query/metric_query_transforms.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/common/data_points.h"
#include "core/common/number.h"
#include "core/data/filter/row_date_time.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

bool isBookkeepingKey(const std::string& key) { return key == "date" || key == "domainType"; }

bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The wall-clock fields of a bucket start; the week bucket may carry a day below 1, which the local
// constructor rolls back into the previous month.
struct BucketFields {
  int year, month, day, hour = 0, minute = 0, second = 0;
  // Seconds of the wall clock since the epoch, the day normalised.
  int64_t packed() const {
    const int64_t days = daysFromCivil(year, static_cast<unsigned>(month), 1) + (day - 1);
    return ((days * 24 + hour) * 60 + minute) * 60 + second;
  }
};

BucketFields bucketOf(const DateTime& t, RollupTimeframe timeframe) {
  const auto f = t.fields();
  switch (timeframe) {
    case RollupTimeframe::record:
    case RollupTimeframe::second:
      return {f.year, f.month, f.day, f.hour, f.minute, f.second};
    case RollupTimeframe::fiveSecond:
      return {f.year, f.month, f.day, f.hour, f.minute, f.second - f.second % 5};
    case RollupTimeframe::min:
      return {f.year, f.month, f.day, f.hour, f.minute};
    case RollupTimeframe::fiveMin:
      return {f.year, f.month, f.day, f.hour, f.minute - f.minute % 5};
    case RollupTimeframe::hour:
      return {f.year, f.month, f.day, f.hour};
    case RollupTimeframe::day:
      return {f.year, f.month, f.day};
    case RollupTimeframe::week:
      return {f.year, f.month, f.day - (f.weekday - 1)};
    case RollupTimeframe::month:
      return {f.year, f.month, 1};
    case RollupTimeframe::year:
      return {f.year, 1, 1};
  }
  return {f.year, f.month, f.day};
}

Json combine(RollupType type, const std::vector<Number>& values) {
  Number result = values.front();
  switch (type) {
    case RollupType::avg: {
      Number sum(0);
      for (const auto& v : values) sum = sum + v;
      return sum.toDouble() / static_cast<double>(values.size());
    }
    case RollupType::min:
      for (const auto& v : values)
        if (v < result) result = v;
      return result.toJson();
    case RollupType::max:
      for (const auto& v : values)
        if (v > result) result = v;
      return result.toJson();
    case RollupType::sum: {
      Number sum(0);
      for (const auto& v : values) sum = sum + v;
      return sum.toJson();
    }
    case RollupType::count:
      break;
  }
  return static_cast<int64_t>(values.size());
}

// Every key of the row but the bookkeeping ones holds `count`.
void setCounts(Json& row, int64_t count) {
  for (auto& [key, value] : row.items())
    if (!isBookkeepingKey(key)) value = count;
}

// The row's value under `key`. Rows of one source share their key order, so the same position is tried first.
const Json* valueAt(const Json& row, const std::string& key, size_t position) {
  const auto& map = row.get_ref<const Json::object_t&>();
  if (position < map.size()) {
    const auto& [k, v] = *(map.begin() + static_cast<std::ptrdiff_t>(position));
    if (k == key) return &v;
  }
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

struct Bucket {
  DateTime start;
  std::vector<Json*> rows;
};

}  // namespace

std::vector<Json> applyRollup(std::vector<Json> rows, RollupType type, RollupTimeframe timeframe) {
  if (rows.empty() || timeframe == RollupTimeframe::record) return rows;
  if (rows.size() == 1) {
    // A lone row is its own bucket: it keeps its values and date, but its count is 1 like any bucket's.
    if (type == RollupType::count && rows.front().is_object()) setCounts(rows.front(), 1);
    return rows;
  }

  std::vector<Bucket> buckets;
  std::unordered_map<int64_t, size_t> bucketIndex;
  for (auto& row : rows) {
    const auto t = getSuitableDateTimeFromDataPoint(row);
    if (!t) {
      std::string keys = "[";
      if (row.is_object())
        for (const auto& [key, _] : row.items()) keys += (keys.size() > 1 ? ", " : "") + key;
      getLogger().warning("Skipping data point without date: " + keys + "]");
      continue;
    }
    const BucketFields f = bucketOf(*t, timeframe);
    auto [it, added] = bucketIndex.try_emplace(f.packed(), buckets.size());
    if (added) buckets.push_back({DateTime::local(f.year, f.month, f.day, f.hour, f.minute, f.second), {}});
    buckets[it->second].rows.push_back(&row);
  }

  std::vector<Json> out;
  out.reserve(buckets.size());
  std::vector<Number> values;
  for (auto& bucket : buckets) {
    Json aggregated = std::move(*bucket.rows.front());
    if (type == RollupType::count) {
      setCounts(aggregated, static_cast<int64_t>(bucket.rows.size()));
    } else {
      size_t position = 0;
      for (auto& [key, value] : aggregated.items()) {
        const size_t at = position++;
        if (isBookkeepingKey(key)) continue;
        values.clear();
        if (auto n = Number::fromJson(value)) values.push_back(*n);
        for (size_t i = 1; i < bucket.rows.size(); ++i) {
          const Json* found = valueAt(*bucket.rows[i], key, at);
          if (!found) continue;
          if (auto n = Number::fromJson(*found)) values.push_back(*n);
        }
        if (!values.empty()) value = combine(type, values);
      }
    }
    aggregated["date"] = rowDateTime(bucket.start);
    out.push_back(std::move(aggregated));
  }
  return out;
}

std::vector<Json> expandSampleResponse(const std::vector<Json>& rows) {
  std::vector<Json> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    if (!row.is_object()) {
      out.push_back(row);
      continue;
    }
    Json kept = Json::object();
    for (const auto& [key, value] : row.items()) {
      if (!endsWith(key, "_samples")) {
        kept[key] = value;
        continue;
      }
      if (!value.is_array()) continue;
      for (const auto& sample : value) {
        if (!sample.is_object()) continue;
        Json copy = sample;
        copy["domainType"] = "activity";
        out.push_back(std::move(copy));
      }
    }
    out.push_back(std::move(kept));
  }
  return out;
}

}  // namespace kestrun
