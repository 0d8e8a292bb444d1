#include "core/widget_spec/data_presentations.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/widget_spec/spec_hash.h"

namespace kestrun {
namespace jf = json_fields;
namespace {

size_t start(WidgetView view) { return static_cast<size_t>(view) + 0x300; }
size_t hashOpt(const std::optional<int64_t>& v) { return v ? std::hash<int64_t>()(*v) : 0x77; }

}  // namespace

// ---- stat card

std::shared_ptr<const StatCardPresentation> StatCardPresentation::fromMap(const Json& map) {
  auto p = std::make_shared<StatCardPresentation>();
  p->calculationType = jf::enumOr(map, "calculationType", CalculationType::sum);
  p->timeType = jf::enumOr(map, "timeType", CalculationTimeType::daily);
  return p;
}

Json StatCardPresentation::toMap() const {
  Json m = plainPresentationMap(view());
  m["calculationType"] = std::string(toName(calculationType));
  m["timeType"] = std::string(toName(timeType));
  return m;
}

size_t StatCardPresentation::hash() const {
  return hashCombine(hashCombine(start(view()), static_cast<size_t>(calculationType)), static_cast<size_t>(timeType));
}

bool StatCardPresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<StatCardPresentation>();
  return o && calculationType == o->calculationType && timeType == o->timeType;
}

// ---- table

std::shared_ptr<const TablePresentation> TablePresentation::fromMap(const Json& map) {
  auto p = std::make_shared<TablePresentation>();
  p->columns = jf::optTextList(map, "columns").value_or(std::vector<std::string>{});
  p->maxItems = jf::optInt(map, "maxItems");
  p->orderBy = jf::optText(map, "orderBy");
  p->orderType = jf::optEnum<OrderType>(map, "orderType");
  p->showTags = jf::boolean(map, "showTags", true);
  return p;
}

Json TablePresentation::toMap() const {
  Json m = plainPresentationMap(view());
  m["columns"] = columns;
  if (maxItems) m["maxItems"] = *maxItems;
  if (orderBy) m["orderBy"] = *orderBy;
  if (orderType) m["orderType"] = std::string(toName(*orderType));
  m["showTags"] = showTags;
  return m;
}

size_t TablePresentation::hash() const {
  size_t h = start(view());
  for (const auto& c : columns) h = hashCombine(h, spec_hash::text(c));
  h = hashCombine(h, hashOpt(maxItems));
  h = hashCombine(h, orderBy ? spec_hash::text(*orderBy) : 0x79);
  h = hashCombine(h, orderType ? static_cast<size_t>(*orderType) + 1 : 0);
  return hashCombine(h, showTags ? 1 : 2);
}

bool TablePresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<TablePresentation>();
  return o && columns == o->columns && maxItems == o->maxItems && orderBy == o->orderBy &&
         orderType == o->orderType && showTags == o->showTags;
}

// ---- session map

MapColoringMode mapColoringModeFromName(const std::optional<std::string>& name) {
  if (!name) return MapColoringMode::sportType;
  return fromName<MapColoringMode>(*name).value_or(MapColoringMode::sportType);
}

std::shared_ptr<const SessionMapPresentation> SessionMapPresentation::fromMap(const Json& map) {
  auto p = std::make_shared<SessionMapPresentation>();
  if (jf::present(map, "coloringMode"))
    p->coloringMode = mapColoringModeFromName(jf::optText(map, "coloringMode"));
  else {
    const Json* legacy = jf::present(map, "useTagsColors");
    p->coloringMode = legacy && legacy->is_boolean() && legacy->get<bool>() ? MapColoringMode::tag
                                                                              : MapColoringMode::sportType;
  }
  p->useDBScan = jf::boolean(map, "useDBScan", true);
  p->dbscanEpsilonInMeters = jf::number(map, "dbscanEpsilonInMeters", 100.0);
  p->dbscanMinPoints = jf::integer(map, "dbscanMinPoints", 2);
  p->useRouteSimilarity = jf::boolean(map, "useRouteSimilarity", true);
  p->routeStrokeWidth = jf::number(map, "routeStrokeWidth", 3.0);
  p->maxItems = jf::optInt(map, "maxItems");
  return p;
}

Json SessionMapPresentation::toMap() const {
  Json m = plainPresentationMap(view());
  m["coloringMode"] = std::string(toName(coloringMode));
  m["useDBScan"] = useDBScan;
  m["dbscanEpsilonInMeters"] = dbscanEpsilonInMeters;  // a real: 50 is written 50.0
  m["dbscanMinPoints"] = dbscanMinPoints;
  m["useRouteSimilarity"] = useRouteSimilarity;
  m["routeStrokeWidth"] = routeStrokeWidth;
  if (maxItems) m["maxItems"] = *maxItems;
  return m;
}

size_t SessionMapPresentation::hash() const {
  size_t h = hashCombine(start(view()), static_cast<size_t>(coloringMode));
  h = hashCombine(h, std::hash<double>()(dbscanEpsilonInMeters));
  h = hashCombine(h, std::hash<int64_t>()(dbscanMinPoints));
  h = hashCombine(h, std::hash<double>()(routeStrokeWidth));
  h = hashCombine(h, hashOpt(maxItems));
  return hashCombine(h, (useDBScan ? 1u : 0u) | (useRouteSimilarity ? 2u : 0u));
}

bool SessionMapPresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<SessionMapPresentation>();
  return o && coloringMode == o->coloringMode && useDBScan == o->useDBScan &&
         dbscanEpsilonInMeters == o->dbscanEpsilonInMeters && dbscanMinPoints == o->dbscanMinPoints &&
         useRouteSimilarity == o->useRouteSimilarity && routeStrokeWidth == o->routeStrokeWidth &&
         maxItems == o->maxItems;
}

// ---- training session samples

std::shared_ptr<const TrainingSessionSamplesPresentation> TrainingSessionSamplesPresentation::fromMap(const Json& map) {
  auto p = std::make_shared<TrainingSessionSamplesPresentation>();
  if (auto vars = jf::optTextList(map, "sampleVariables")) p->sampleVariables = std::move(*vars);
  p->showAverages = jf::boolean(map, "showAverages", false);
  p->showMultipleGraphs = jf::boolean(map, "showMultipleGraphs", false);
  p->xAxisMode = jf::enumOr(map, "xAxisMode", TrainingSessionSamplesXAxisMode::timeFromStart);
  return p;
}

Json TrainingSessionSamplesPresentation::toMap() const {
  Json m = plainPresentationMap(view());
  m["sampleVariables"] = sampleVariables;
  m["showAverages"] = showAverages;
  m["showMultipleGraphs"] = showMultipleGraphs;
  m["xAxisMode"] = std::string(toName(xAxisMode));
  return m;
}

size_t TrainingSessionSamplesPresentation::hash() const {
  size_t h = start(view());
  for (const auto& v : sampleVariables) h = hashCombine(h, spec_hash::text(v));
  h = hashCombine(h, static_cast<size_t>(xAxisMode));
  return hashCombine(h, (showAverages ? 1u : 0u) | (showMultipleGraphs ? 2u : 0u));
}

bool TrainingSessionSamplesPresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<TrainingSessionSamplesPresentation>();
  return o && sampleVariables == o->sampleVariables && showAverages == o->showAverages &&
         showMultipleGraphs == o->showMultipleGraphs && xAxisMode == o->xAxisMode;
}

// ---- performance management

std::shared_ptr<const PerformanceManagementPresentation> PerformanceManagementPresentation::fromMap(const Json& map) {
  auto p = std::make_shared<PerformanceManagementPresentation>();
  p->mode = jf::enumOr(map, "mode", PerformanceWidgetMode::load);
  p->sport = jf::text(map, "sport");
  p->useWattsPerKg = jf::boolean(map, "useWattsPerKg", false);
  p->showRankings = jf::boolean(map, "showRankings", false);
  return p;
}

Json PerformanceManagementPresentation::toMap() const {
  Json m = plainPresentationMap(view());
  m["mode"] = std::string(toName(mode));
  m["sport"] = sport;
  m["useWattsPerKg"] = useWattsPerKg;
  m["showRankings"] = showRankings;
  return m;
}

size_t PerformanceManagementPresentation::hash() const {
  size_t h = hashCombine(start(view()), static_cast<size_t>(mode));
  h = hashCombine(h, spec_hash::text(sport));
  return hashCombine(h, (useWattsPerKg ? 1u : 0u) | (showRankings ? 2u : 0u));
}

bool PerformanceManagementPresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<PerformanceManagementPresentation>();
  return o && mode == o->mode && sport == o->sport && useWattsPerKg == o->useWattsPerKg &&
         showRankings == o->showRankings;
}

}  // namespace kestrun
