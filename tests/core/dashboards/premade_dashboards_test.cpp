// The three premade dashboards: their widgets, the integrations they filter on, and that every metric and
// table column they name is a key of the queryable metric catalogue.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/common/uuid.h"
#include "core/features/dashboard/templates/premade_dashboards.h"
#include "core/l10n/app_localizations.h"
#include "core/widget_spec/calendar_presentations.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/data_presentations.h"
#include "dashboard_test_support.h"

namespace kestrun {
namespace {

class CountingUuids : public UuidGenerator {
 public:
  mutable int next = 0;
  std::string v4() const override { return "v4-" + std::to_string(next++); }
  std::string v1() const override { return "v1-" + std::to_string(next++); }
};

std::set<std::string> catalogueKeys() {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/dashboards/metric_catalogue_keys.txt");
  std::set<std::string> keys;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) keys.insert(line);
  return keys;
}

const std::vector<KestrunWidgetSpecV2>& widgetsOf(const std::vector<PremadeDashboardTemplate>& t, const char* id) {
  for (const auto& e : t)
    if (e.templateId == id) return e.widgets;
  throw std::runtime_error(std::string("no template ") + id);
}

std::vector<std::string> integrationsFilteredOn(const std::vector<KestrunFilter>& filters) {
  std::vector<std::string> out;
  for (const auto& f : filters)
    if (f.metric() == "integration")
      for (const auto& v : f.values()) out.push_back(v.get<std::string>());
  return out;
}

const auto& en = englishLocalizations();

TEST(PremadeDashboards, ThreeTemplatesOfEightTenAndFourWidgets) {
  const auto t = getPremadeDashboards(en, "polar", "oura");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].templateId, "premade_running");
  EXPECT_EQ(t[0].widgets.size(), 8u);
  EXPECT_EQ(t[1].templateId, "premade_cycling");
  EXPECT_EQ(t[1].widgets.size(), 10u);
  EXPECT_EQ(t[2].templateId, "premade_sleep");
  EXPECT_EQ(t[2].widgets.size(), 4u);
  EXPECT_EQ(t[0].widgets[0].title(), "Recent runs map");
  EXPECT_EQ(t[0].widgets[0].view(), WidgetView::sessionMap);
  EXPECT_EQ(t[2].widgets[3].title(), "Average sleep score");
  const auto fi = getPremadeDashboards(lookupAppLocalizations("fi"), "polar", "oura");
  EXPECT_EQ(fi[1].widgets[1].title(), "Viimeaikaiset pyöräilyt");
}

TEST(PremadeDashboards, EveryNamedMetricAndColumnIsACatalogueKey) {
  const auto keys = catalogueKeys();
  ASSERT_EQ(keys.size(), 315u);
  for (const char* training : {"polar", "garmin", "intervals"}) {
    for (const auto& t : getPremadeDashboards(en, training, "oura")) {
      for (const auto& w : t.widgets) {
        SCOPED_TRACE(t.templateId + " / " + w.title());
        if (const auto* q = w.dataAs<MetricsQueryData>())
          for (const auto& m : q->metrics)
            if (!m.metric.empty()) { EXPECT_TRUE(keys.contains(m.metric)) << m.metric; }
        if (const auto* table = w.presentationAs<TablePresentation>()) {
          for (const auto& c : table->columns) EXPECT_TRUE(keys.contains(c)) << c;
          const auto* q = w.dataAs<MetricsQueryData>();
          if (q && q->dataset == "training") { EXPECT_EQ(table->orderBy, "training.start_time"); }
        }
      }
    }
  }
}

TEST(PremadeDashboards, EachCallMakesNewIdsAndOtherwiseTheSameTemplates) {
  const auto a = getPremadeDashboards(en, "garmin", "oura");
  const auto b = getPremadeDashboards(en, "garmin", "oura");
  EXPECT_NE(a[0].widgets[0].id(), b[0].widgets[0].id());
  EXPECT_NE(a[0].widgets[2].dataAs<MetricsQueryData>()->metrics[0].key,
            b[0].widgets[2].dataAs<MetricsQueryData>()->metrics[0].key);
  CountingUuids first, second;
  const auto c = getPremadeDashboards(en, "garmin", "oura", first);
  const auto d = getPremadeDashboards(en, "garmin", "oura", second);
  for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].widgets, d[i].widgets);
  // Every id and metric key of one call is distinct; series draw their metrics by key, in metric order.
  std::set<std::string> ids;
  for (const auto& t : c)
    for (const auto& w : t.widgets) {
      EXPECT_TRUE(ids.insert(w.id()).second);
      const auto* chart = w.presentationAs<ChartPresentation>();
      const auto* q = w.dataAs<MetricsQueryData>();
      if (!chart || chart->series.empty()) continue;
      ASSERT_EQ(chart->series.size(), q->metrics.size()) << w.title();
      for (size_t i = 0; i < chart->series.size(); ++i) {
        EXPECT_EQ(chart->series[i].key, q->metrics[i].key);
        EXPECT_EQ(chart->series[i].position, static_cast<int64_t>(i));
      }
    }
}

TEST(PremadeDashboards, TheTrainingIntegrationChoosesLoadMetrics) {
  const auto polar = getPremadeDashboards(en, "polar", "oura");
  const auto garmin = getPremadeDashboards(en, "garmin", "oura");
  EXPECT_EQ(widgetsOf(polar, "premade_running")[2].dataAs<MetricsQueryData>()->metrics[1].metric,
            "training.polar_cardio_load");
  EXPECT_EQ(widgetsOf(garmin, "premade_running")[2].dataAs<MetricsQueryData>()->metrics[1].metric,
            "training.exercise_load");
  const auto& polarRide = widgetsOf(polar, "premade_cycling")[2];
  const auto& garminRide = widgetsOf(garmin, "premade_cycling")[2];
  EXPECT_EQ(polarRide.dataAs<MetricsQueryData>()->metrics.size(), 1u);
  EXPECT_EQ(polarRide.presentationAs<ChartPresentation>()->series.size(), 1u);
  ASSERT_EQ(garminRide.dataAs<MetricsQueryData>()->metrics.size(), 2u);
  EXPECT_EQ(garminRide.dataAs<MetricsQueryData>()->metrics[1].name, "Load");
  EXPECT_EQ(garminRide.presentationAs<ChartPresentation>()->series[1].yAxisSide, YAxisSide::right);
  // Its query reads the year while the widget shows the last 28 days.
  EXPECT_EQ(garminRide.dataAs<MetricsQueryData>()->timeRange->type, KestrunTimeRangeQuickSelection::currentCalendarYear);
  EXPECT_EQ(garminRide.timeRange().type, KestrunTimeRangeQuickSelection::pastRolling28Days);
}

TEST(PremadeDashboards, SourcesAreFilteredInBothPlaces) {
  const auto t = getPremadeDashboards(en, "garmin", "oura");
  for (const auto& templ : t) {
    for (size_t i = 0; i < templ.widgets.size(); ++i) {
      const auto& w = templ.widgets[i];
      SCOPED_TRACE(templ.templateId + " #" + std::to_string(i + 1));
      std::vector<std::string> expected{"garmin"};
      if (templ.templateId == "premade_sleep" || (templ.templateId == "premade_running" && i == 4)) expected = {"oura"};
      if (templ.templateId == "premade_sleep" && i == 2) expected = {};
      EXPECT_EQ(integrationsFilteredOn(w.filters()), expected);
      const auto* q = w.dataAs<MetricsQueryData>();
      const auto* e = w.dataAs<EntitySelectionData>();
      EXPECT_EQ(integrationsFilteredOn(q ? q->filters : e->filters), expected);
      // Same filters, separate objects with ids of their own.
      const auto& dataFilters = q ? q->filters : e->filters;
      ASSERT_EQ(dataFilters.size(), w.filters().size());
      for (size_t f = 0; f < dataFilters.size(); ++f) EXPECT_NE(dataFilters[f].id(), w.filters()[f].id());
    }
  }
}

TEST(PremadeDashboards, StoredTemplatesReadBackEqualButForTheChartStackingMode) {
  for (const auto& t : getPremadeDashboards(en, "polar", "oura"))
    for (const auto& w : t.widgets) {
      const auto back = KestrunWidgetSpecV2::fromMap(w.toMap());
      EXPECT_EQ(back.toMap(), w.toMap()) << w.title();
      const auto* chart = w.presentationAs<ChartPresentation>();
      if (!chart || chart->baseGraphType == BaseGraphType::basic) { EXPECT_EQ(back, w) << w.title(); }
    }
}

TEST(PremadeDashboards, DisplayNamesFollowTheLanguage) {
  EXPECT_EQ(premadeTemplateDisplayName("premade_sleep", lookupAppLocalizations("fi")), "Unen koontinäyttö");
  EXPECT_EQ(premadeTemplateDisplayName("premade_running", en), "Running dashboard");
  EXPECT_EQ(premadeTemplateDisplayName("premade_cycling", en), "Cycling dashboard");
  EXPECT_EQ(premadeTemplateDisplayName("mine", en), "mine");
}

}  // namespace
}  // namespace kestrun
