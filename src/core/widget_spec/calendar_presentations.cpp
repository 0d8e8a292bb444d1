#include "core/widget_spec/calendar_presentations.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/widget_spec/spec_hash.h"

namespace kestrun {
namespace jf = json_fields;
namespace {

Json variablesToJson(const std::vector<KestrunVariable>& list) {
  Json out = Json::array();
  for (const auto& v : list) out.push_back(v.toMap());
  return out;
}

size_t bits(std::initializer_list<bool> flags) {
  size_t out = 0;
  for (bool b : flags) out = out * 2 + (b ? 1 : 0);
  return out;
}

size_t hashLimit(const std::optional<LimitType>& t) { return t ? static_cast<size_t>(*t) + 1 : 0; }

}  // namespace

// ---- basic calendar

std::shared_ptr<const BasicCalendarPresentation> BasicCalendarPresentation::fromMap(const Json& map) {
  auto p = std::make_shared<BasicCalendarPresentation>();
  p->selectedMetrics =
      jf::objectList<KestrunVariable>(map, "selectedMetrics", [](const Json& e) { return KestrunVariable::fromMap(e); });
  p->showPlannedSessions = jf::boolean(map, "showPlannedSessions", true);
  p->showCompletedSessions = jf::boolean(map, "showCompletedSessions", true);
  p->viewMode = jf::enumOr(map, "viewMode", BasicCalendarViewMode::month);
  p->startOnMonday = jf::boolean(map, "startOnMonday", false);
  p->showWeekDayLabels = jf::boolean(map, "showWeekDayLabels", true);
  p->calendarType = jf::enumOr(map, "calendarType", CalendarType::monthly);
  return p;
}

Json BasicCalendarPresentation::toMap() const {
  Json m = plainPresentationMap(view());
  Json rest = BasicCalendarConfiguration::fromPresentation(*this).toMap();
  for (auto& [k, v] : rest.items()) m[k] = std::move(v);
  return m;
}

size_t BasicCalendarPresentation::hash() const {
  return hashCombine(static_cast<size_t>(view()) + 0x300, BasicCalendarConfiguration::fromPresentation(*this).hash());
}

bool BasicCalendarPresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<BasicCalendarPresentation>();
  return o && BasicCalendarConfiguration::fromPresentation(*this) == BasicCalendarConfiguration::fromPresentation(*o);
}

BasicCalendarConfiguration BasicCalendarConfiguration::fromPresentation(const BasicCalendarPresentation& p) {
  return {p.selectedMetrics, p.showPlannedSessions, p.showCompletedSessions, p.viewMode,
          p.startOnMonday,   p.showWeekDayLabels,   p.calendarType};
}

BasicCalendarConfiguration BasicCalendarConfiguration::fromPresentation(const WidgetPresentation& presentation) {
  if (const auto* p = presentation.as<BasicCalendarPresentation>()) return fromPresentation(*p);
  return defaultConfiguration();
}

Json BasicCalendarConfiguration::toMap() const {
  Json m = Json::object();
  m["selectedMetrics"] = variablesToJson(selectedMetrics);
  m["showPlannedSessions"] = showPlannedSessions;
  m["showCompletedSessions"] = showCompletedSessions;
  m["viewMode"] = std::string(toName(viewMode));
  m["startOnMonday"] = startOnMonday;
  m["showWeekDayLabels"] = showWeekDayLabels;
  m["calendarType"] = std::string(toName(calendarType));
  return m;
}

BasicCalendarConfiguration BasicCalendarConfiguration::copyWith(const Changes& c) const {
  BasicCalendarConfiguration out = *this;
  if (c.selectedMetrics) out.selectedMetrics = *c.selectedMetrics;
  if (c.showCompletedSessions) out.showCompletedSessions = *c.showCompletedSessions;
  if (c.showPlannedSessions) out.showPlannedSessions = *c.showPlannedSessions;
  if (c.startOnMonday) out.startOnMonday = *c.startOnMonday;
  if (c.viewMode) out.viewMode = *c.viewMode;
  return out;
}

size_t BasicCalendarConfiguration::hash() const {
  size_t h = spec_hash::each(selectedMetrics);
  h = hashCombine(h, bits({showPlannedSessions, showCompletedSessions, startOnMonday, showWeekDayLabels}));
  h = hashCombine(h, static_cast<size_t>(viewMode));
  return hashCombine(h, static_cast<size_t>(calendarType));
}

std::string BasicCalendarConfiguration::toString() const {
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  return "BasicCalendarConfiguration(selectedMetrics: " + std::to_string(selectedMetrics.size()) +
         " metrics, showPlannedSessions: " + flag(showPlannedSessions) +
         ", showCompletedSessions: " + flag(showCompletedSessions) + ", viewMode: " + enumToString(viewMode) +
         ", startOnMonday: " + flag(startOnMonday) + ", showWeekDayLabels: " + flag(showWeekDayLabels) +
         ", calendarType: " + enumToString(calendarType) + ")";
}

// ---- progress calendar

std::shared_ptr<const ProgressCalendarPresentation> ProgressCalendarPresentation::fromMap(const Json& map) {
  auto p = std::make_shared<ProgressCalendarPresentation>();
  p->target = jf::number(map, "target", 0);
  p->limitType = jf::optEnum<LimitType>(map, "limitType");
  p->calculationType = jf::enumOr(map, "calculationType", CalculationType::sum);
  p->startOnMonday = jf::boolean(map, "startOnMonday", false);
  p->showWeekDayLabels = jf::boolean(map, "showWeekDayLabels", true);
  p->showTargetInfo = jf::boolean(map, "showTargetInfo", true);
  p->showYearToggle = jf::boolean(map, "showYearToggle", false);
  p->calendarType = jf::enumOr(map, "calendarType", CalendarType::monthly);
  p->evaluationMode = jf::enumOr(map, "evaluationMode", ProgressEvaluationMode::gradient);
  p->treatEmptyAsFailed = jf::boolean(map, "treatEmptyAsFailed", false);
  return p;
}

Json ProgressCalendarPresentation::toMap() const {
  Json m = plainPresentationMap(view());
  m["target"] = target;
  if (limitType) m["limitType"] = std::string(toName(*limitType));
  m["calculationType"] = std::string(toName(calculationType));
  m["startOnMonday"] = startOnMonday;
  m["showWeekDayLabels"] = showWeekDayLabels;
  m["showTargetInfo"] = showTargetInfo;
  m["showYearToggle"] = showYearToggle;
  m["calendarType"] = std::string(toName(calendarType));
  m["evaluationMode"] = std::string(toName(evaluationMode));
  m["treatEmptyAsFailed"] = treatEmptyAsFailed;
  return m;
}

size_t ProgressCalendarPresentation::hash() const {
  return hashCombine(static_cast<size_t>(view()) + 0x300, ProgressCalendarConfiguration::fromPresentation(*this).hash());
}

bool ProgressCalendarPresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<ProgressCalendarPresentation>();
  return o &&
         ProgressCalendarConfiguration::fromPresentation(*this) == ProgressCalendarConfiguration::fromPresentation(*o);
}

ProgressCalendarConfiguration ProgressCalendarConfiguration::fromPresentation(const ProgressCalendarPresentation& p) {
  ProgressCalendarConfiguration c;
  c.target = p.target;
  c.limitType = p.limitType;
  c.type = p.calculationType;
  c.startOnMonday = p.startOnMonday;
  c.showWeekDayLabels = p.showWeekDayLabels;
  c.showTargetInfo = p.showTargetInfo;
  c.showYearToggle = p.showYearToggle;
  c.calendarType = p.calendarType;
  c.evaluationMode = p.evaluationMode;
  c.treatEmptyAsFailed = p.treatEmptyAsFailed;
  return c;
}

ProgressCalendarConfiguration ProgressCalendarConfiguration::fromPresentation(const WidgetPresentation& presentation) {
  if (const auto* p = presentation.as<ProgressCalendarPresentation>()) return fromPresentation(*p);
  return defaultConfiguration();
}

Json ProgressCalendarConfiguration::toMap() const {
  Json m = Json::object();
  m["target"] = target;
  m["metric"] = metric;
  m["limitType"] = limitType ? Json(std::string(toName(*limitType))) : Json(nullptr);
  m["type"] = std::string(toName(type));
  m["startOnMonday"] = startOnMonday;
  m["showWeekDayLabels"] = showWeekDayLabels;
  m["showTargetInfo"] = showTargetInfo;
  m["showYearToggle"] = showYearToggle;
  m["calendarType"] = std::string(toName(calendarType));
  m["evaluationMode"] = std::string(toName(evaluationMode));
  m["treatEmptyAsFailed"] = treatEmptyAsFailed;
  return m;
}

std::string ProgressCalendarConfiguration::toJson() const { return toMap().dump(); }

ProgressCalendarConfiguration ProgressCalendarConfiguration::copyWith(std::optional<bool> toggle) const {
  ProgressCalendarConfiguration out = *this;
  if (toggle) out.showYearToggle = *toggle;
  return out;
}

size_t ProgressCalendarConfiguration::hash() const {
  size_t h = std::hash<double>()(target);
  h = hashCombine(h, std::hash<std::string>()(metric));
  h = hashCombine(h, hashLimit(limitType));
  h = hashCombine(h, static_cast<size_t>(type));
  h = hashCombine(h, bits({startOnMonday, showWeekDayLabels, showTargetInfo, showYearToggle, treatEmptyAsFailed}));
  h = hashCombine(h, static_cast<size_t>(calendarType));
  return hashCombine(h, static_cast<size_t>(evaluationMode));
}

std::string ProgressCalendarConfiguration::toString() const {
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  return "ProgressCalendarConfiguration(target: " + realToText(target) + ", metric: " + metric +
         ", limitType: " + (limitType ? enumToString(*limitType) : std::string("null")) +
         ", type: " + enumToString(type) + ", startOnMonday: " + flag(startOnMonday) +
         ", showWeekDayLabels: " + flag(showWeekDayLabels) + ", showTargetInfo: " + flag(showTargetInfo) +
         ", showYearToggle: " + flag(showYearToggle) + ", calendarType: " + enumToString(calendarType) +
         ", evaluationMode: " + enumToString(evaluationMode) + ", treatEmptyAsFailed: " + flag(treatEmptyAsFailed) +
         ")";
}

// ---- progress bar

std::shared_ptr<const ProgressBarPresentation> ProgressBarPresentation::fromMap(const Json& map) {
  auto p = std::make_shared<ProgressBarPresentation>();
  p->target = jf::number(map, "target", 0);
  p->limitType = jf::optEnum<LimitType>(map, "limitType");
  p->calculationType = jf::enumOr(map, "calculationType", CalculationType::sum);
  if (auto circular = jf::optBool(map, "circular")) {
    p->circular = *circular;
  } else {
    const auto style = jf::optText(map, "style");
    p->circular = style && (*style == "circular" || *style == "gauge");
  }
  return p;
}

Json ProgressBarPresentation::toMap() const {
  Json m = plainPresentationMap(view());
  m["target"] = target;
  if (limitType) m["limitType"] = std::string(toName(*limitType));
  m["calculationType"] = std::string(toName(calculationType));
  m["circular"] = circular;
  return m;
}

size_t ProgressBarPresentation::hash() const {
  size_t h = hashCombine(static_cast<size_t>(view()) + 0x300, std::hash<double>()(target));
  h = hashCombine(h, hashLimit(limitType));
  h = hashCombine(h, static_cast<size_t>(calculationType));
  return hashCombine(h, circular ? 1 : 2);
}

bool ProgressBarPresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<ProgressBarPresentation>();
  return o && target == o->target && limitType == o->limitType && calculationType == o->calculationType &&
         circular == o->circular;
}

// ---- clock graph

std::shared_ptr<const ClockGraphPresentation> ClockGraphPresentation::fromMap(const Json& map) {
  auto p = std::make_shared<ClockGraphPresentation>();
  p->clockFormat = jf::enumOr(map, "clockFormat", ClockFormat::hour24);
  p->viewMode = jf::optEnum<ClockGraphViewMode>(map, "viewMode");
  p->displayMode = jf::enumOr(map, "displayMode", ClockGraphDisplayMode::circular);
  p->selectedIntegration = jf::optText(map, "selectedIntegration");
  p->showAverages = jf::boolean(map, "showAverages", true);
  return p;
}

Json ClockGraphPresentation::toMap() const {
  Json m = plainPresentationMap(view());
  m["clockFormat"] = std::string(toName(clockFormat));
  if (viewMode) m["viewMode"] = std::string(toName(*viewMode));
  m["displayMode"] = std::string(toName(displayMode));
  if (selectedIntegration) m["selectedIntegration"] = *selectedIntegration;
  m["showAverages"] = showAverages;
  return m;
}

size_t ClockGraphPresentation::hash() const {
  size_t h = hashCombine(static_cast<size_t>(view()) + 0x300, static_cast<size_t>(clockFormat));
  h = hashCombine(h, viewMode ? static_cast<size_t>(*viewMode) + 1 : 0);
  h = hashCombine(h, static_cast<size_t>(displayMode));
  h = hashCombine(h, selectedIntegration ? std::hash<std::string>()(*selectedIntegration) : 0x3);
  return hashCombine(h, showAverages ? 1 : 2);
}

bool ClockGraphPresentation::equals(const WidgetPresentation& other) const {
  const auto* o = other.as<ClockGraphPresentation>();
  return o && clockFormat == o->clockFormat && viewMode == o->viewMode && displayMode == o->displayMode &&
         selectedIntegration == o->selectedIntegration && showAverages == o->showAverages;
}

}  // namespace kestrun
