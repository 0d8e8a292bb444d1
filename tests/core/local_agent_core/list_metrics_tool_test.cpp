#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/agent/tools/list_metrics_tool.h"
#include "core/kernel/errors.h"

namespace kestrun::agent {
namespace {

KestrunQuerableMetric catalogueMetric(std::string variable, MetricKind kind, std::vector<std::string> integrations,
                                      std::string description = "") {
  KestrunQuerableMetric m;
  m.variable = std::move(variable);
  m.description = std::move(description);
  m.kind = kind;
  m.supportedIntegrations = std::move(integrations);
  return m;
}

MetricCatalogueView listMetricsCatalogue() {
  MetricCatalogueView view;
  view.allMetrics = {catalogueMetric("sleep.sleep_score", MetricKind::measure, {"oura", "garmin"}),
                     catalogueMetric("sleep.duration", MetricKind::measure, {"polar"}),
                     catalogueMetric("training.type", MetricKind::dimension, {"garmin"}),
                     catalogueMetric("training.hr_average", MetricKind::sample, {"garmin"}, "Average Heart rate"),
                     catalogueMetric("wellness.summary", MetricKind::composite, {"kestrun"})};
  view.allMetrics.back().childMetrics = {"sleep.duration"};
  view.availability = {{"sleep.sleep_score", true}, {"sleep.duration", false}, {"training.type", true},
                       {"training.hr_average", true}};
  for (const auto& m : view.allMetrics)
    if (view.availability.contains(m.variable) && view.availability.at(m.variable))
      view.availableMetrics.push_back(m);
  return view;
}

std::vector<std::string> listedVariables(const Json& answer) {
  std::vector<std::string> out;
  for (const auto& [domain, entry] : answer["domains"].items())
    for (const auto& m : entry["metrics"]) out.push_back(m["variable"].get<std::string>());
  return out;
}

TEST(ListMetricsTool, FiltersAndGrouping) {
  const auto catalogue = listMetricsCatalogue();
  struct Case {
    Json arguments;
    std::vector<std::string> variables;
  };
  const std::vector<Case> cases = {
      {Json::object(), {"sleep.sleep_score", "training.type", "training.hr_average"}},
      {Json{{"onlyAvailable", false}},
       {"sleep.sleep_score", "sleep.duration", "training.type", "training.hr_average", "wellness.summary"}},
      {Json{{"domain", "Sleep"}}, {"sleep.sleep_score"}},
      {Json{{"domain", "sleep."}}, {}},
      {Json{{"integration", "OURA"}}, {"sleep.sleep_score"}},
      {Json{{"search", "HEART"}}, {"training.hr_average"}},
      {Json{{"domain", ""}, {"search", nullptr}}, {"sleep.sleep_score", "training.type", "training.hr_average"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    EXPECT_EQ(listedVariables(listMetricsToolWith(catalogue, c.arguments)), c.variables);
  }

  const auto all = listMetricsToolWith(catalogue, Json::object());
  EXPECT_EQ(all["domains"]["sleep"]["available"], 1);
  EXPECT_EQ(all["domains"]["sleep"]["total"], 2);
  EXPECT_EQ(all["totalAvailable"], 3);
  EXPECT_EQ(all["totalMetrics"], 4);  // the wellness domain lists nothing, so it does not count
  EXPECT_EQ(all["activeIntegrations"], (Json{"garmin", "oura"}));
  const auto& dimension = all["domains"]["training"]["metrics"][0];
  EXPECT_EQ(dimension["validRollups"], Json::array({"count"}));
  EXPECT_EQ(dimension["isCategorizable"], true);
  EXPECT_EQ(dimension["kind"], "dimension");

  const auto withoutData = listMetricsToolWith(catalogue, Json{{"onlyAvailable", false}});
  const auto& duration = withoutData["domains"]["sleep"]["metrics"][1];
  EXPECT_EQ(duration["hasData"], false);
  EXPECT_EQ(duration["integrations"], Json::array());
  EXPECT_EQ(withoutData["domains"]["wellness"]["metrics"][0]["validRollups"], Json::array());
}

TEST(ListMetricsTool, DetailOfOneKey) {
  const auto catalogue = listMetricsCatalogue();
  const auto detail = listMetricsToolWith(catalogue, Json{{"metric", "  wellness.summary "}, {"domain", "sleep"}});
  EXPECT_EQ(detail["found"], true);
  EXPECT_EQ(detail["metric"]["variable"], "wellness.summary");
  EXPECT_EQ(detail["metric"]["integrations"], Json::array({"kestrun"}));
  EXPECT_EQ(detail["metric"]["hasData"], false);
  EXPECT_EQ(detail["metric"]["childMetrics"], Json::array({"sleep.duration"}));
  EXPECT_FALSE(listMetricsToolWith(catalogue, Json{{"metric", "sleep.duration"}})["metric"].contains("childMetrics"));

  const auto missing = listMetricsToolWith(catalogue, Json{{"metric", " Sleep.Duration "}});
  EXPECT_EQ(missing, (Json{{"found", false},
                           {"metric", "Sleep.Duration"},
                           {"message", "No metric named \"Sleep.Duration\" exists. Call list_metrics without a "
                                       "metric arg to discover available keys."}}));
}

TEST(ListMetricsTool, WrongKindsFailAndUnitSymbols) {
  const auto catalogue = listMetricsCatalogue();
  EXPECT_THROW(listMetricsToolWith(catalogue, Json{{"onlyAvailable", "false"}}), TypeError);
  EXPECT_THROW(listMetricsToolWith(catalogue, Json{{"domain", 3}}), TypeError);
  for (auto unit : {MetricUnit::score, MetricUnit::count, MetricUnit::none}) EXPECT_EQ(metricUnitSymbol(unit), "");
  EXPECT_EQ(metricUnitSymbol(MetricUnit::beatsPerMinute), "bpm");
}

}  // namespace
}  // namespace kestrun::agent
