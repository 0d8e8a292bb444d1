#include "core/widget_spec/widget_presentation.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/kernel/errors.h"
#include "core/widget_spec/calendar_presentations.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/data_presentations.h"

namespace kestrun {

Json plainPresentationMap(WidgetView view) {
  Json m = Json::object();
  m["view"] = std::string(toName(view));
  return m;
}

template <WidgetView V>
Json PlainWidgetPresentation<V>::toMap() const {
  return plainPresentationMap(V);
}
template class PlainWidgetPresentation<WidgetView::trainingSessionTemplate>;
template class PlainWidgetPresentation<WidgetView::recentTraining>;
template class PlainWidgetPresentation<WidgetView::recentSleep>;
template class PlainWidgetPresentation<WidgetView::note>;
template class PlainWidgetPresentation<WidgetView::markdown>;
template class PlainWidgetPresentation<WidgetView::readiness>;

WidgetPresentationPtr WidgetPresentation::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("\"presentation\" must be a map");
  const Json* v = json_fields::present(map, "view");
  if (!v || !v->is_string())
    throw FormatError("Widget spec 'presentation' is missing the required 'view' field (got: " +
                      (v ? valueToText(*v) : std::string("null")) +
                      "). A chart needs presentation.view = \"chart\"; do not emit a partial presentation block "
                      "without a view.");
  const auto& name = v->get_ref<const std::string&>();
  const auto view = fromName<WidgetView>(name);
  if (!view) throw ArgumentError("Unknown WidgetView: " + name);
  switch (*view) {
    case WidgetView::chart: return ChartPresentation::fromMap(map);
    case WidgetView::statCard: return StatCardPresentation::fromMap(map);
    case WidgetView::progressBar: return ProgressBarPresentation::fromMap(map);
    case WidgetView::progressCalendar: return ProgressCalendarPresentation::fromMap(map);
    case WidgetView::table: return TablePresentation::fromMap(map);
    case WidgetView::basicCalendar: return BasicCalendarPresentation::fromMap(map);
    case WidgetView::clockGraph: return ClockGraphPresentation::fromMap(map);
    case WidgetView::sessionMap: return SessionMapPresentation::fromMap(map);
    case WidgetView::trainingSessionSamples: return TrainingSessionSamplesPresentation::fromMap(map);
    case WidgetView::performanceManagement: return PerformanceManagementPresentation::fromMap(map);
    case WidgetView::trainingSessionTemplate: return std::make_shared<TrainingSessionTemplatePresentation>();
    case WidgetView::recentTraining: return std::make_shared<RecentTrainingPresentation>();
    case WidgetView::recentSleep: return std::make_shared<RecentSleepPresentation>();
    case WidgetView::note: return std::make_shared<NotePresentation>();
    case WidgetView::markdown: return std::make_shared<MarkdownPresentation>();
    case WidgetView::readiness: return std::make_shared<ReadinessPresentation>();
  }
  throw ArgumentError("Unknown WidgetView: " + name);
}

}  // namespace kestrun
