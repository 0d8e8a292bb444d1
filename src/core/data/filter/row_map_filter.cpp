#include "core/data/filter/row_map_filter.h"

#include "core/common/text.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>

#include "core/common/json_text.h"
#include "core/data/filter/row_date_time.h"

namespace kestrun {

namespace {

using Comparison = QuerableItemFilterComparison;

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return parts;
}

std::string textOf(const Json& v) {
  if (auto t = rowDateTimeValue(v)) return t->toIso8601String();
  return valueToText(v);
}

QString lower(const std::string& s) { return QString::fromStdString(s).toLower(); }

bool isIntegrationFilter(const KestrunFilter& f) {
  return f.metric() == "integration" || endsWith(f.metric(), ".integration");
}

// The row's value for a filter key, or null when there is none.
const Json* resolveValue(const Json& row, const std::string& key) {
  const size_t dots = static_cast<size_t>(std::count(key.begin(), key.end(), '.'));
  const Json* found = nullptr;
  if (dots >= 2) {
    auto it = row.find(key);
    if (it != row.end()) found = &*it;
  } else if (dots == 1) {
    const auto dot = key.find('.');
    const std::string domain = key.substr(0, dot);
    const std::string metric = key.substr(dot + 1);
    for (auto it = row.begin(); it != row.end() && !found; ++it) {
      const auto parts = split(it.key(), '.');
      if (parts.size() < 3 || parts[1] != domain) continue;
      std::string rest = parts[2];
      for (size_t i = 3; i < parts.size(); ++i) rest += "." + parts[i];
      if (rest == metric) found = &*it;
    }
    if (!found) {
      auto it = row.find(key);
      if (it != row.end()) found = &*it;
    }
  } else {
    for (auto it = row.begin(); it != row.end(); ++it)
      if (it.key() == key || endsWith(it.key(), "." + key)) {
        found = &*it;
        break;
      }
  }
  return found && !found->is_null() ? found : nullptr;
}

bool compareOrdered(int order, Comparison c) {
  switch (c) {
    case Comparison::lessThan:
      return order < 0;
    case Comparison::moreThan:
      return order > 0;
    case Comparison::equal:
      return order == 0;
    case Comparison::notEqual:
      return order != 0;
    case Comparison::lessThanOrEqual:
      return order <= 0;
    case Comparison::moreThanOrEqual:
      return order >= 0;
  }
  return false;
}

// A filter value "d.m.yyyy" or "d-m-yyyy" as a local calendar date (out-of-range parts roll over).
std::optional<DateTime> filterDate(const std::string& text) {
  static const std::regex pattern(R"(^\d{1,2}[\.-]\d{1,2}[\.-]\d{4}$)");
  if (!std::regex_match(text, pattern)) return std::nullopt;
  std::vector<int> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '.' || text[i] == '-') {
      parts.push_back(std::stoi(text.substr(start, i - start)));
      start = i + 1;
    }
  return DateTime::local(parts[2], parts[1], parts[0]);
}

std::optional<double> parseNumber(const std::string& text) {
  const std::string t = trimmed(text);
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size()) return std::nullopt;
  return v;
}

bool compareText(const std::string& rowText, const std::string& filterText, Comparison c) {
  const int order = lower(rowText).compare(lower(filterText));
  return compareOrdered(order < 0 ? -1 : order > 0 ? 1 : 0, c);
}

bool compareOne(const Json& rowValue, const std::string& filterText, Comparison c) {
  if (auto t = rowDateTimeValue(rowValue)) {
    if (auto date = filterDate(trimmed(filterText))) {
      const DateTime local = t->toLocal();
      const int64_t rowDay = daysFromCivil(local.year(), static_cast<unsigned>(local.month()),
                                           static_cast<unsigned>(local.day()));
      const int64_t filterDay = daysFromCivil(date->year(), static_cast<unsigned>(date->month()),
                                              static_cast<unsigned>(date->day()));
      return compareOrdered(rowDay < filterDay ? -1 : rowDay > filterDay ? 1 : 0, c);
    }
    return compareText(textOf(rowValue), filterText, c);
  }
  if (rowValue.is_number()) {
    const auto number = parseNumber(filterText);
    if (!number) return false;
    const double v = rowValue.get<double>();
    if (std::isnan(v) || std::isnan(*number)) return c == Comparison::notEqual;
    return compareOrdered(v < *number ? -1 : v > *number ? 1 : 0, c);
  }
  return compareText(textOf(rowValue), filterText, c);
}

bool matchesTagList(const Json& row, const Json& list, const std::vector<std::string>& filterTexts) {
  for (const auto& text : filterTexts) {
    const QString wanted = lower(text);
    for (const auto& element : list)
      if (lower(textOf(element)) == wanted) return true;
    auto objects = row.find("_tagObjects");
    if (objects == row.end() || !objects->is_array()) continue;
    for (const auto& tag : *objects) {
      if (!tag.is_object()) continue;
      for (const char* key : {"abstractTagId", "id"}) {
        auto v = tag.find(key);
        if (v != tag.end() && v->is_string() && lower(v->get<std::string>()) == wanted) return true;
      }
    }
  }
  return false;
}

bool matchesFilter(const Json& row, const KestrunFilter& f, const std::vector<std::string>& filterTexts) {
  const std::string& key = f.metric();
  const Json* value = resolveValue(row, key);
  if (!value && endsWith(key, ".tags")) {
    auto it = row.find("tags");
    if (it != row.end() && !it->is_null()) value = &*it;
  }
  if (!value) return false;
  if (endsWith(key, "tags") && value->is_array()) return matchesTagList(row, *value, filterTexts);
  for (const auto& text : filterTexts)
    if (compareOne(*value, text, f.comparison())) return true;
  return false;
}

bool passesIntegration(const Json& row, const std::set<std::string>& integrations) {
  auto it = row.find("integration");
  if (it != row.end() && it->is_string() && integrations.count(it->get<std::string>())) return true;
  for (auto k = row.begin(); k != row.end(); ++k) {
    if (k.key() == "domainType" || k.key() == "id") continue;
    for (const auto& i : integrations)
      if (k.key().find(i) != std::string::npos) return true;
  }
  return false;
}

struct PreparedFilters {
  std::optional<std::set<std::string>> integrations;  // set when some integration filter has values
  std::vector<std::pair<const KestrunFilter*, std::vector<std::string>>> others;
};

PreparedFilters prepare(const std::vector<KestrunFilter>& filters) {
  PreparedFilters p;
  std::set<std::string> integrations;
  for (const auto& f : filters) {
    if (isIntegrationFilter(f)) {
      for (const auto& v : f.values()) integrations.insert(valueToText(v));
      continue;
    }
    if (f.metric().empty() || f.values().empty()) continue;
    std::vector<std::string> texts;
    for (const auto& v : f.values()) texts.push_back(valueToText(v));
    p.others.emplace_back(&f, std::move(texts));
  }
  if (!integrations.empty()) p.integrations = std::move(integrations);
  return p;
}

bool passes(const Json& row, const PreparedFilters& p) {
  if (p.integrations && !passesIntegration(row, *p.integrations)) return false;
  for (const auto& [f, texts] : p.others)
    if (!matchesFilter(row, *f, texts)) return false;
  return true;
}

// Natural order of two present values: numbers, then date-times, then texts (other kinds by text).
int kindRank(const Json& v) {
  if (v.is_number()) return 0;
  if (rowDateTimeValue(v)) return 1;
  return 2;
}

int compareValues(const Json& a, const Json& b) {
  const int ra = kindRank(a);
  const int rb = kindRank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) {
    const double x = a.get<double>();
    const double y = b.get<double>();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (ra == 1) {
    const auto x = rowDateTimeValue(a)->microsecondsSinceEpoch();
    const auto y = rowDateTimeValue(b)->microsecondsSinceEpoch();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const int c = QString::fromStdString(textOf(a)).compare(QString::fromStdString(textOf(b)));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

std::vector<Json> applyFiltersToMaps(const std::vector<Json>& rows, const std::vector<KestrunFilter>& filters) {
  if (filters.empty()) return rows;
  const PreparedFilters p = prepare(filters);
  std::vector<Json> out;
  for (const auto& row : rows)
    if (passes(row, p)) out.push_back(row);
  return out;
}

bool rowPassesFilters(const Json& row, const std::vector<KestrunFilter>& filters) {
  return filters.empty() || passes(row, prepare(filters));
}

std::vector<Json>& orderMapsBy(const std::string& key, OrderType direction, std::vector<Json>& rows) {
  auto valueOf = [&](const Json& row) -> const Json* {
    auto it = row.find(key);
    return it == row.end() || it->is_null() ? nullptr : &*it;
  };
  std::sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
    const Json* x = valueOf(a);
    const Json* y = valueOf(b);
    if (!x || !y) return x && !y;  // rows without a value come last
    const int c = compareValues(*x, *y);
    return direction == OrderType::ascending ? c < 0 : c > 0;
  });
  return rows;
}

}  // namespace kestrun
