#include "core/widget_spec/kestrun_variable.h"

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

bool readFlag(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw TypeError(std::string("A series' \"") + key + "\" must be a boolean");
  return it->get<bool>();
}

std::optional<std::string> readText(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw TypeError(std::string("A series' \"") + key + "\" must be text");
  return it->get<std::string>();
}

template <class T, class Read>
std::vector<T> readList(const Json& list, const char* what, Read read) {
  if (!list.is_array()) throw TypeError(std::string("A series' \"") + what + "\" must be a list of maps");
  std::vector<T> out;
  for (const auto& e : list) {
    if (!e.is_object()) throw TypeError(std::string("A series' \"") + what + "\" must be a list of maps");
    out.push_back(read(e));
  }
  return out;
}

const Json* present(const Json& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

KestrunVariable KestrunVariable::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("A series must be a map");
  KestrunVariable v;
  v.type = map.contains("type") ? parseEnumOr(map["type"], GraphType::line) : GraphType::line;
  v.calculationType =
      map.contains("calculationType") ? parseEnumOr(map["calculationType"], CalculationType::sum) : CalculationType::sum;
  v.showLinearTrend = readFlag(map, "showLinearTrend");
  v.showAverage = readFlag(map, "showAverage");
  v.showLabel = readFlag(map, "showLabel");
  v.showMin = readFlag(map, "showMin");
  v.showMax = readFlag(map, "showMax");
  v.showMovingAverage = readFlag(map, "showMovingAverage");
  v.overrideThemeColor = readFlag(map, "overrideThemeColor");
  if (const Json* limits = present(map, "limits"))
    v.limits = readList<GraphLimit>(*limits, "limits", [](const Json& e) { return GraphLimit::fromMap(e); });
  if (const Json* pos = present(map, "position")) {
    if (!pos->is_number_integer()) throw TypeError("A series' \"position\" must be an integer");
    v.position = pos->get<int64_t>();
  }
  v.key = readText(map, "key").value_or("");
  v.name = readText(map, "name").value_or("");
  if (auto metric = readText(map, "metric"))
    v.metric = *metric;
  else
    v.metric = readText(map, "variable").value_or("");
  if (const Json* color = present(map, "color")) v.color = readArgbColor(*color, "A series' \"color\"");
  v.stackedColumn = readText(map, "stackedColumn").value_or("");
  const Json* labelMode = present(map, "valueLabelMode");
  std::optional<GraphValueLabelMode> mode =
      labelMode ? attemptToParseEnum<GraphValueLabelMode>(*labelMode) : std::nullopt;
  v.valueLabelMode = mode.value_or(v.showLabel ? GraphValueLabelMode::all : GraphValueLabelMode::off);
  v.yAxisSide = map.contains("yAxisSide") ? parseEnumOr(map["yAxisSide"], YAxisSide::left) : YAxisSide::left;
  v.xAxisSide = map.contains("xAxisSide") ? parseEnumOr(map["xAxisSide"], XAxisSide::bottom) : XAxisSide::bottom;
  const Json* children = present(map, "children");
  if (!children) children = present(map, "rangeMetrics");
  if (children)
    v.children = readList<KestrunVariable>(*children, "children", [](const Json& e) { return fromMap(e); });
  if (const Json* filters = present(map, "filters"))
    v.filters = readList<KestrunFilter>(*filters, "filters", [](const Json& e) { return KestrunFilter::fromMap(e); });
  if (const Json* range = present(map, "timeRange")) {
    if (!range->is_object()) throw TypeError("A series' \"timeRange\" must be a map");
    v.timeRange = KestrunTimeRange::fromMap(*range);
  }
  return v;
}

Json KestrunVariable::toMap() const {
  Json m = Json::object();
  m["key"] = key;
  m["metric"] = metric;
  m["name"] = name;
  m["color"] = static_cast<int64_t>(color);
  m["position"] = position;
  m["type"] = std::string(toName(type));
  m["calculationType"] = std::string(toName(calculationType));
  m["showAverage"] = showAverage;
  m["stackedColumn"] = stackedColumn;
  m["showLabel"] = showLabel;
  m["showMin"] = showMin;
  m["showMax"] = showMax;
  m["valueLabelMode"] = std::string(toName(valueLabelMode));
  m["showMovingAverage"] = showMovingAverage;
  Json limitList = Json::array();
  for (const auto& l : limits) limitList.push_back(l.toMap());
  m["limits"] = std::move(limitList);
  m["showLinearTrend"] = showLinearTrend;
  m["yAxisSide"] = std::string(toName(yAxisSide));
  m["xAxisSide"] = std::string(toName(xAxisSide));
  Json childList = Json::array();
  for (const auto& c : children) childList.push_back(c.toMap());
  m["children"] = std::move(childList);
  Json filterList = Json::array();
  for (const auto& f : filters) filterList.push_back(f.toMap());
  m["filters"] = std::move(filterList);
  m["timeRange"] = timeRange ? timeRange->toMap() : Json(nullptr);
  m["overrideThemeColor"] = overrideThemeColor;
  return m;
}

std::string KestrunVariable::toJson() const { return toMap().dump(); }

KestrunVariable KestrunVariable::copyWith(const Changes& c) const {
  KestrunVariable v = *this;
  if (c.calculationType) v.calculationType = *c.calculationType;
  if (c.children) v.children = *c.children;
  if (c.color) v.color = *c.color;
  if (c.filters) v.filters = *c.filters;
  if (c.key) v.key = *c.key;
  if (c.limits) v.limits = *c.limits;
  if (c.metric) v.metric = *c.metric;
  if (c.name) v.name = *c.name;
  if (c.position) v.position = *c.position;
  if (c.showAverage) v.showAverage = *c.showAverage;
  if (c.showLinearTrend) v.showLinearTrend = *c.showLinearTrend;
  if (c.showMovingAverage) v.showMovingAverage = *c.showMovingAverage;
  if (c.timeRange) v.timeRange = *c.timeRange;
  if (c.type) v.type = *c.type;
  if (c.valueLabelMode) v.valueLabelMode = *c.valueLabelMode;
  if (c.xAxisSide) v.xAxisSide = *c.xAxisSide;
  if (c.yAxisSide) v.yAxisSide = *c.yAxisSide;
  return v;
}

std::vector<KestrunVariable> KestrunVariable::queryVariables() const {
  if (isComposite()) return children;
  return {*this};
}

std::vector<KestrunVariable> KestrunVariable::flattenTree() const {
  std::vector<KestrunVariable> out;
  std::function<void(const KestrunVariable&)> walk = [&](const KestrunVariable& v) {
    out.push_back(v);
    for (const auto& c : v.children) walk(c);
  };
  walk(*this);
  return out;
}

bool KestrunVariable::operator==(const KestrunVariable& o) const {
  if (this == &o) return true;
  return key == o.key && metric == o.metric && name == o.name && color == o.color && type == o.type &&
         calculationType == o.calculationType && stackedColumn == o.stackedColumn && position == o.position &&
         limits == o.limits && showAverage == o.showAverage && showLinearTrend == o.showLinearTrend &&
         showMovingAverage == o.showMovingAverage && showLabel == o.showLabel && showMin == o.showMin &&
         showMax == o.showMax && valueLabelMode == o.valueLabelMode && yAxisSide == o.yAxisSide &&
         xAxisSide == o.xAxisSide && filters == o.filters && timeRange == o.timeRange &&
         overrideThemeColor == o.overrideThemeColor && children == o.children;
}

size_t KestrunVariable::hash() const {
  size_t h = std::hash<std::string>()(key);
  h = hashCombine(h, std::hash<std::string>()(metric));
  h = hashCombine(h, std::hash<std::string>()(name));
  h = hashCombine(h, color);
  h = hashCombine(h, static_cast<size_t>(type));
  h = hashCombine(h, static_cast<size_t>(calculationType));
  h = hashCombine(h, std::hash<std::string>()(stackedColumn));
  h = hashCombine(h, static_cast<size_t>(position));
  for (const auto& l : limits) h = hashCombine(h, l.hash());
  h = hashCombine(h, (showAverage << 0) | (showLinearTrend << 1) | (showMovingAverage << 2) | (showLabel << 3) |
                         (showMin << 4) | (showMax << 5) | (overrideThemeColor << 6));
  h = hashCombine(h, static_cast<size_t>(valueLabelMode));
  h = hashCombine(h, static_cast<size_t>(yAxisSide) * 2 + static_cast<size_t>(xAxisSide));
  for (const auto& f : filters) h = hashCombine(h, f.hash());
  h = hashCombine(h, timeRange ? timeRange->hash() : 0);
  h = hashCombine(h, children.size());
  for (const auto& c : children) h = hashCombine(h, c.hash());
  return h;
}

std::string KestrunVariable::toString() const {
  std::string limitText = "[";
  for (size_t i = 0; i < limits.size(); ++i) limitText += (i ? ", " : "") + limits[i].toString();
  limitText += "]";
  std::string childText = "[";
  for (size_t i = 0; i < children.size(); ++i) childText += (i ? ", " : "") + children[i].toString();
  childText += "]";
  auto b = [](bool x) { return std::string(x ? "true" : "false"); };
  return "KestrunVariable(key: " + key + ", metric: " + metric + ", name: " + name +
         ", color: " + std::to_string(color) + ", type: " + enumToString(type) +
         ", calculationType: " + enumToString(calculationType) + ", showAverage: " + b(showAverage) +
         ", showLabel: " + b(showLabel) + ", showMin: " + b(showMin) + ", showMax: " + b(showMax) +
         ", valueLabelMode: " + enumToString(valueLabelMode) + ", stackedColumn: " + stackedColumn +
         ", position: " + std::to_string(position) + ", limits: " + limitText + ", children: " + childText + ")";
}

KestrunVariable cloneKestrunVariableWithFreshKeys(const KestrunVariable& variable,
                                                  const std::function<std::string()>& freshKey,
                                                  std::optional<int64_t> position, std::optional<ArgbColor> color) {
  KestrunVariable copy = variable;
  copy.key = freshKey();
  copy.children.clear();
  for (size_t i = 0; i < variable.children.size(); ++i)
    copy.children.push_back(
        cloneKestrunVariableWithFreshKeys(variable.children[i], freshKey, static_cast<int64_t>(i), std::nullopt));
  if (position) copy.position = *position;
  if (color) copy.color = *color;
  return copy;
}

std::string kestrunVariableSeriesValueKey(const KestrunVariable& v, bool preferKey) {
  if (preferKey && !v.key.empty()) return v.key;
  return v.metric + "." + std::string(toName(v.calculationType));
}

std::string kestrunVariableRawValueKey(const KestrunVariable& v, bool preferKey) {
  if (preferKey && !v.key.empty()) return v.key;
  return v.metric;
}

std::string kestrunVariableCumulativeRawValueKey(const KestrunVariable& v, bool preferKey) {
  return kestrunVariableRawValueKey(v, preferKey) + ".cumulative";
}

Json KestrunVariableWithData::toMap() const {
  Json m = Json::object();
  m["variable"] = variable.toMap();
  m["data"] = Json(data);
  m["seriesData"] = Json(seriesData);
  m["statistics"] = statistics ? statistics->toMap() : Json(nullptr);
  if (childMetricStatistics) {
    Json children = Json::object();
    for (const auto& [k, s] : *childMetricStatistics) children[k] = s.toMap();
    m["childMetricStatistics"] = std::move(children);
  } else {
    m["childMetricStatistics"] = nullptr;
  }
  m["dataPointCount"] = dataPointCount;
  return m;
}

std::string KestrunVariableWithData::toJson() const { return toMap().dump(); }

namespace {

bool rowsEqual(const std::vector<Json>& a, const std::vector<Json>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_object() || !b[i].is_object()) {
      if (a[i] != b[i]) return false;
      continue;
    }
    if (a[i].size() != b[i].size()) return false;
    for (const auto& [k, v] : a[i].items()) {
      auto it = b[i].find(k);
      if (it == b[i].end() || *it != v) return false;
    }
  }
  return true;
}

// Key order does not matter for row equality, so it must not matter for the hash either.
size_t rowHash(const Json& row) {
  if (!row.is_object()) return hashJson(row);
  size_t h = row.size();
  for (const auto& [k, v] : row.items()) h += hashCombine(std::hash<std::string>()(k), hashJson(v));
  return h;
}

}  // namespace

bool KestrunVariableWithData::operator==(const KestrunVariableWithData& o) const {
  return variable == o.variable && rowsEqual(data, o.data) && rowsEqual(seriesData, o.seriesData) &&
         statistics == o.statistics && childMetricStatistics == o.childMetricStatistics &&
         dataPointCount == o.dataPointCount;
}

size_t KestrunVariableWithData::hash() const {
  size_t h = variable.hash();
  for (const auto& r : data) h = hashCombine(h, rowHash(r));
  for (const auto& r : seriesData) h = hashCombine(h, rowHash(r));
  h = hashCombine(h, statistics ? statistics->hash() : 0);
  if (childMetricStatistics)
    for (const auto& [k, s] : *childMetricStatistics) h = hashCombine(h, hashCombine(std::hash<std::string>()(k), s.hash()));
  return hashCombine(h, static_cast<size_t>(dataPointCount));
}

std::string KestrunVariableWithData::toString() const {
  return "KestrunVariableWithData(variable: " + variable.toString() + ", data: " + std::to_string(data.size()) +
         " items, seriesData: " + std::to_string(seriesData.size()) +
         " items, statistics: " + (statistics ? statistics->toString() : std::string("null")) +
         ", dataPointCount: " + std::to_string(dataPointCount) + ")";
}

}  // namespace kestrun
