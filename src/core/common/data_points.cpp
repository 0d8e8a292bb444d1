#include "core/common/data_points.h"

#include <array>
#include <cctype>
#include <cmath>
#include <regex>

#include "core/common/json_text.h"
#include "core/common/text.h"

namespace kestrun {
namespace {

// A date-time from a row value: text parsed as ISO 8601, an integer as local epoch milliseconds.
std::optional<DateTime> dateFromValue(const Json& value, bool textMustParse) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (textMustParse) return DateTime::parse(text);
    return DateTime::tryParse(text);
  }
  if (value.is_number_integer()) return DateTime::fromMillisecondsSinceEpoch(value.get<int64_t>());
  return std::nullopt;
}

// The id column's key by preference; absent when the row has none.
std::optional<std::string> findIdKey(const DataPoint& row) {
  if (!row.is_object()) return std::nullopt;
  for (const auto& [k, _] : row.items())
    if (asciiLower(k) == "id") return k;
  if (auto domain = row.find("domainType"); domain != row.end() && domain->is_string()) {
    const std::string wanted = asciiLower(domain->get<std::string>()) + ".id";
    for (const auto& [k, _] : row.items())
      if (asciiLower(k) == wanted) return k;
  }
  for (const auto& [k, _] : row.items())
    if (asciiLower(k).ends_with(".id")) return k;
  return std::nullopt;
}

const DataPoint& rowOf(const DataPoint& row) { return row; }
const DataPoint& rowOf(const DataPoint* row) { return *row; }

// The finite numbers a row contributes under `key`.
template <class Rows, class F>
void forEachCounted(std::string_view key, const Rows& rows, F f) {
  const std::string k(key);
  for (const auto& entry : rows) {
    const DataPoint& row = rowOf(entry);
    if (!row.is_object()) continue;
    auto it = row.find(k);
    if (it == row.end()) continue;
    if (it->is_object()) {
      for (const auto& [_, v] : it->items())
        if (auto n = Number::fromJson(v); n && n->isFinite()) f(*n);
    } else if (auto n = Number::fromJson(*it); n && n->isFinite()) {
      f(*n);
    }
  }
}

struct Aggregate {
  Number sum = Number(0);
  std::optional<Number> min, max;
  int64_t count = 0;
  void add(const Number& n) {
    sum = sum + n;
    if (!min || n < *min) min = n;
    if (!max || n > *max) max = n;
    ++count;
  }
  Number average(Number none) const { return count ? Number(sum.toDouble() / static_cast<double>(count)) : none; }
};

Aggregate aggregateList(const std::vector<Number>& values) {
  Aggregate a;
  for (const auto& v : values)
    if (v.isFinite()) a.add(v);
  return a;
}

template <class Rows>
Aggregate aggregateRows(std::string_view key, const Rows& rows) {
  Aggregate a;
  forEachCounted(key, rows, [&](const Number& n) { a.add(n); });
  return a;
}

}  // namespace

namespace data_point_detail {
std::string textForm(const Json& value) { return valueToText(value); }
void throwTypeMismatch(std::string_view key) {
  throw TypeError("The value found for \"" + std::string(key) + "\" is not of the wanted type");
}
}  // namespace data_point_detail

std::optional<DateTime> getSuitableDateTimeFromDataPoint(const DataPoint& row) {
  if (!row.is_object()) return std::nullopt;
  // Every query row passes here, so the keys are scanned once for the four plain names.
  static constexpr std::array<std::string_view, 4> kPlain{"time", "week", "month", "date"};
  std::array<const Json*, 4> plain{};
  for (const auto& [k, v] : row.items())
    if (k.size() <= 5)
      for (size_t i = 0; i < kPlain.size(); ++i)
        if (!plain[i] && k == kPlain[i]) plain[i] = &v;
  for (const Json* value : plain)
    if (value)
      if (auto t = dateFromValue(*value, true)) return t;
  static constexpr std::array<std::string_view, 5> kCandidates{"date", "start_time", "time", "created_at",
                                                                "timestamp"};
  // The key equals the name or ends in a dot and the name; compared from the end, where keys differ most.
  auto names = [](std::string_view k, std::string_view name) {
    if (k.size() < name.size() || (k.size() > name.size() && k[k.size() - name.size() - 1] != '.')) return false;
    for (size_t i = 1; i <= name.size(); ++i)
      if (k[k.size() - i] != name[name.size() - i]) return false;
    return true;
  };
  for (const auto& [k, v] : row.items()) {
    for (auto candidate : kCandidates) {
      if (!names(k, candidate)) continue;
      if (auto t = dateFromValue(v, false)) return t;
    }
  }
  return std::nullopt;
}

std::string getIdKey(const DataPoint& row) { return findIdKey(row).value_or("id"); }

std::optional<std::string> getIdFromDataPoint(const DataPoint& row) {
  auto key = findIdKey(row);
  if (!key) return std::nullopt;
  const auto& value = row.at(*key);
  if (value.is_null()) return std::nullopt;
  return valueToText(value);
}

std::optional<Json> findValueFromMap(const DataPoint& row, std::string_view text) {
  if (!row.is_object()) return std::nullopt;
  const std::string needle = asciiLower(text);
  for (const auto& [k, v] : row.items())
    if (asciiLower(k).find(needle) != std::string::npos) return v;
  return std::nullopt;
}

Number getAverageForNumberList(const std::vector<Number>& values) { return aggregateList(values).average(Number(0.0)); }
Number getMaxForNumberList(const std::vector<Number>& values) { return aggregateList(values).max.value_or(Number(0.0)); }
Number getMinForNumberList(const std::vector<Number>& values) { return aggregateList(values).min.value_or(Number(0.0)); }
Number getSumForNumberList(const std::vector<Number>& values) { return aggregateList(values).sum; }

Number getMinNonZeroForNumberList(const std::vector<Number>& values) {
  std::optional<Number> best;
  for (const auto& v : values)
    if (v.isFinite() && v.toDouble() != 0 && (!best || v < *best)) best = v;
  return best.value_or(Number(0.0));
}

namespace library_data {
Number getSumForNumberList(const std::vector<Number>& values) { return aggregateList(values).sum; }
Number getAverageForNumberList(const std::vector<Number>& values) { return aggregateList(values).average(Number(0)); }
Number getMaxForNumberList(const std::vector<Number>& values) { return aggregateList(values).max.value_or(Number(0)); }
Number getMinForNumberList(const std::vector<Number>& values) { return aggregateList(values).min.value_or(Number(0)); }
}  // namespace library_data

Number getSumForVariable(std::string_view key, const std::vector<DataPoint>& rows) {
  return aggregateRows(key, rows).sum;
}
Number getMaxForVariable(std::string_view key, const std::vector<DataPoint>& rows) {
  return aggregateRows(key, rows).max.value_or(Number(0));
}
Number getMinForVariable(std::string_view key, const std::vector<DataPoint>& rows) {
  return aggregateRows(key, rows).min.value_or(Number(0));
}
Number getAverageForVariable(std::string_view key, const std::vector<DataPoint>& rows) {
  return aggregateRows(key, rows).average(Number(0));
}

Number getSumForVariable(std::string_view key, DataPointRefs rows) { return aggregateRows(key, rows).sum; }
Number getMaxForVariable(std::string_view key, DataPointRefs rows) {
  return aggregateRows(key, rows).max.value_or(Number(0));
}
Number getMinForVariable(std::string_view key, DataPointRefs rows) {
  return aggregateRows(key, rows).min.value_or(Number(0));
}
Number getAverageForVariable(std::string_view key, DataPointRefs rows) {
  return aggregateRows(key, rows).average(Number(0));
}

Number getCumulativeForVariable(std::string_view key, const std::vector<DataPoint>& rows) {
  if (rows.empty()) return Number(0);
  if (rows.size() == 1) {
    const auto& row = rows.front();
    if (!row.is_object()) return Number(0);
    auto it = row.find(std::string(key));
    if (it == row.end()) return Number(0);
    auto n = Number::fromJson(*it);
    return n && n->isFinite() ? *n : Number(0);
  }
  return getSumForVariable(key, rows);
}

std::vector<std::string> categoryColumns() {
  return {"sleep.type",
          "sleep.weekday_number",
          "stress.resilience_level",
          "stress.day_summary",
          "stress.training_load_status",
          "training.type",
          "sleep.overall_sleep_score_qualifier",
          "sleep.garmin_sleep_score_duration",
          "sleep.garmin_sleep_score_stress",
          "sleep.garmin_sleep_score_awake_count",
          "sleep.garmin_sleep_score_rem_percentage",
          "sleep.garmin_sleep_score_restlessness",
          "sleep.garmin_sleep_score_light_percentage",
          "sleep.garmin_sleep_score_deep_percentage",
          "sleep.validation",
          "activity.activity_type",
          "activity.stress_qualifier",
          "tag"};
}

std::string dateOnlyPattern(std::string_view pattern) {
  static const std::regex hours(R"(\s*[Hh]+:?\s*)");
  static const std::regex minutes(R"(:?[m]+\s*)");
  static const std::regex seconds(R"(:?[s]+\s*)");
  static const std::regex dayPeriod(R"(\s*[aA]+\s*)");
  static const std::regex colons(R"(:+)");
  static const std::regex blanks(R"(\s+)");
  std::string p(pattern);
  p = std::regex_replace(p, hours, "");
  p = std::regex_replace(p, minutes, "");
  p = std::regex_replace(p, seconds, "");
  p = std::regex_replace(p, dayPeriod, "");
  p = std::regex_replace(p, colons, "");
  p = std::regex_replace(p, blanks, " ");
  const auto first = p.find_first_not_of(' ');
  const auto last = p.find_last_not_of(' ');
  p = first == std::string::npos ? std::string() : p.substr(first, last - first + 1);
  if (p.empty() || p.find_first_of("yMd") == std::string::npos) return "yyyy-MM-dd";
  return p;
}

DateFormat getDateOnlyFormat(std::string_view pattern) { return DateFormat(dateOnlyPattern(pattern)); }

std::optional<DateTime> attemptToParseDateValue(const Json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    try {
      if (auto t = epochMillisFromDigits(text)) return t;
    } catch (const std::out_of_range&) {
      throw FormatError("Invalid date value: " + text);
    }
    return DateTime::parse(text);
  }
  if (value.is_number_integer()) return DateTime::fromMillisecondsSinceEpoch(value.get<int64_t>());
  return std::nullopt;
}

std::optional<DateTime> epochMillisFromDigits(std::string_view text) {
  const size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  const bool digits = text.size() > start && std::all_of(text.begin() + static_cast<long>(start), text.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c));
                      });
  if (!digits) return std::nullopt;
  return DateTime::fromMillisecondsSinceEpoch(std::stoll(std::string(text)));
}

}  // namespace kestrun
