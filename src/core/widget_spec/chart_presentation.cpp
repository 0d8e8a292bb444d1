#include "core/widget_spec/chart_presentation.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/widget_spec/kestrun_color.h"
#include "core/widget_spec/spec_hash.h"

namespace kestrun {
namespace jf = json_fields;
namespace {

ArgbColor colorOrBlue(const Json& map) {
  const Json* v = jf::present(map, "color");
  return (v ? tryParseKestrunColor(*v) : std::nullopt).value_or(kDefaultSeriesColor);
}

}  // namespace

ChartSeriesChild ChartSeriesChild::fromMap(const Json& map) {
  ChartSeriesChild c;
  c.key = jf::text(map, "key");
  c.color = colorOrBlue(map);
  c.position = jf::integer(map, "position", 0);
  c.overrideThemeColor = jf::boolean(map, "overrideThemeColor", false);
  return c;
}

Json ChartSeriesChild::toMap() const {
  Json m = Json::object();
  m["key"] = key;
  m["color"] = color;
  m["position"] = position;
  m["overrideThemeColor"] = overrideThemeColor;
  return m;
}

size_t ChartSeriesChild::hash() const {
  size_t h = std::hash<std::string>()(key);
  h = hashCombine(h, color);
  h = hashCombine(h, std::hash<int64_t>()(position));
  return hashCombine(h, overrideThemeColor ? 1 : 2);
}

ChartSeries ChartSeries::fromMap(const Json& map) {
  ChartSeries s;
  s.key = jf::text(map, "key");
  s.graphType = jf::enumOr(map, "graphType", GraphType::line);
  s.yAxisSide = jf::enumOr(map, "yAxisSide", YAxisSide::left);
  s.xAxisSide = jf::enumOr(map, "xAxisSide", XAxisSide::bottom);
  s.color = colorOrBlue(map);
  s.position = jf::integer(map, "position", 0);
  s.showAverage = jf::boolean(map, "showAverage", false);
  s.showLinearTrend = jf::boolean(map, "showLinearTrend", false);
  s.showMovingAverage = jf::boolean(map, "showMovingAverage", false);
  s.showLabel = jf::boolean(map, "showLabel", false);
  s.showMin = jf::boolean(map, "showMin", false);
  s.showMax = jf::boolean(map, "showMax", false);
  s.overrideThemeColor = jf::boolean(map, "overrideThemeColor", false);
  const auto mode = jf::optEnum<GraphValueLabelMode>(map, "valueLabelMode");
  s.valueLabelMode = mode.value_or(s.showLabel ? GraphValueLabelMode::all : GraphValueLabelMode::off);
  s.limits = jf::objectList<GraphLimit>(map, "limits", [](const Json& e) { return GraphLimit::fromMap(e); });
  const char* childKey = jf::present(map, "children") ? "children" : "rangeMetrics";
  s.children = jf::objectList<ChartSeriesChild>(map, childKey, [](const Json& e) { return ChartSeriesChild::fromMap(e); });
  return s;
}

Json ChartSeries::toMap() const {
  Json m = Json::object();
  m["key"] = key;
  m["graphType"] = std::string(toName(graphType));
  m["color"] = color;
  m["yAxisSide"] = std::string(toName(yAxisSide));
  m["xAxisSide"] = std::string(toName(xAxisSide));
  m["position"] = position;
  m["showAverage"] = showAverage;
  m["showLinearTrend"] = showLinearTrend;
  m["showMovingAverage"] = showMovingAverage;
  m["showLabel"] = showLabel;
  m["showMin"] = showMin;
  m["showMax"] = showMax;
  m["valueLabelMode"] = std::string(toName(valueLabelMode));
  m["overrideThemeColor"] = overrideThemeColor;
  Json limitList = Json::array();
  for (const auto& l : limits) limitList.push_back(l.toMap());
  m["limits"] = std::move(limitList);
  Json childList = Json::array();
  for (const auto& c : children) childList.push_back(c.toMap());
  m["children"] = std::move(childList);
  return m;
}

size_t ChartSeries::hash() const {
  size_t h = std::hash<std::string>()(key);
  for (size_t v : {static_cast<size_t>(graphType), static_cast<size_t>(color), static_cast<size_t>(yAxisSide),
                   static_cast<size_t>(xAxisSide), std::hash<int64_t>()(position), static_cast<size_t>(valueLabelMode)})
    h = hashCombine(h, v);
  size_t flags = 0;
  for (bool b : {showAverage, showLinearTrend, showMovingAverage, showLabel, showMin, showMax, overrideThemeColor})
    flags = flags * 2 + (b ? 1 : 0);
  h = hashCombine(h, flags);
  h = hashCombine(h, spec_hash::each(limits));
  return hashCombine(h, spec_hash::each(children));
}

std::shared_ptr<const ChartPresentation> ChartPresentation::fromMap(const Json& map) {
  auto p = std::make_shared<ChartPresentation>();
  p->baseGraphType = jf::enumOr(map, "baseGraphType", BaseGraphType::basic);
  p->coordinatesType = jf::enumOr(map, "coordinatesType", CoordinatesType::box);
  p->xAxisType = jf::enumOr(map, "xAxisType", XAxisType::date);
  p->xAxis = jf::optText(map, "xAxis");
  p->stackedColumn = jf::optText(map, "stackedColumn");
  p->startYAxisFromZero = jf::boolean(map, "startYAxisFromZero", true);
  p->showLegend = jf::boolean(map, "showLegend", true);
  p->legendStyle = jf::enumOr(map, "legendStyle", GraphLegendStyle::classic);
  p->showYLabels = jf::boolean(map, "showYLabels", true);
  p->showXLabels = jf::boolean(map, "showXLabels", true);
  p->readComparisonSettings(map);
  p->series = jf::objectList<ChartSeries>(map, "series", [](const Json& e) { return ChartSeries::fromMap(e); });
  return p;
}

Json ChartPresentation::toMap() const {
  Json m = Json::object();
  m["view"] = "chart";
  m["coordinatesType"] = std::string(toName(coordinatesType));
  m["xAxisType"] = std::string(toName(xAxisType));
  if (xAxis) m["xAxis"] = *xAxis;
  if (stackedColumn) m["stackedColumn"] = *stackedColumn;
  m["startYAxisFromZero"] = startYAxisFromZero;
  m["showLegend"] = showLegend;
  m["legendStyle"] = std::string(toName(legendStyle));
  m["showYLabels"] = showYLabels;
  m["showXLabels"] = showXLabels;
  writeComparisonSettings(m);
  Json list = Json::array();
  for (const auto& s : series) list.push_back(s.toMap());
  m["series"] = std::move(list);
  return m;
}

size_t ChartPresentation::hash() const {
  size_t h = static_cast<size_t>(view()) + 0x300;
  for (size_t v : {static_cast<size_t>(baseGraphType), static_cast<size_t>(coordinatesType),
                   static_cast<size_t>(xAxisType), static_cast<size_t>(legendStyle)})
    h = hashCombine(h, v);
  h = hashCombine(h, xAxis ? std::hash<std::string>()(*xAxis) : 0x11);
  h = hashCombine(h, stackedColumn ? std::hash<std::string>()(*stackedColumn) : 0x13);
  size_t flags = 0;
  for (bool b : {startYAxisFromZero, showLegend, showYLabels, showXLabels}) flags = flags * 2 + (b ? 1 : 0);
  h = hashCombine(h, flags);
  h = hashCombine(h, comparisonSettingsHash());
  return hashCombine(h, spec_hash::each(series));
}

bool ChartPresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<ChartPresentation>();
  return o && baseGraphType == o->baseGraphType && coordinatesType == o->coordinatesType &&
         xAxisType == o->xAxisType && xAxis == o->xAxis && stackedColumn == o->stackedColumn &&
         startYAxisFromZero == o->startYAxisFromZero && showLegend == o->showLegend &&
         legendStyle == o->legendStyle && showYLabels == o->showYLabels && showXLabels == o->showXLabels &&
         static_cast<const ChartComparisonSettings&>(*this) == *o && series == o->series;
}

}  // namespace kestrun
