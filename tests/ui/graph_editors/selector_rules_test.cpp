// The shared rules of the chart metric selector forms and the limit list edits, without widgets.
#include <gtest/gtest.h>

#include "core/common_components/graph/graph_metric_list/graph_selector_rules.h"
#include "core/common_components/graph/limits/debouncer.h"
#include "core/common_components/graph/limits/graph_limit_rules.h"
#include "graph_editors_support.h"

namespace kestrun {
namespace {

using namespace graph_editors_test;

std::vector<std::string> variables(const std::vector<KestrunQuerableMetric>& metrics) {
  std::vector<std::string> out;
  for (const auto& m : metrics) out.push_back(m.variable);
  return out;
}

TEST(SelectorRules, MetricChoicesFollowTheAxisAndAddCustomMetrics) {
  CatalogueSnapshot catalogue{true, smallCatalogue(), {}};
  // Nothing available: every catalogue metric.
  EXPECT_EQ(catalogueMetricChoices(catalogue, XAxisType::date).size(), 5u);
  for (XAxisType axis : {XAxisType::intraDay, XAxisType::minute, XAxisType::hour})
    EXPECT_EQ(variables(catalogueMetricChoices(catalogue, axis)), std::vector<std::string>{"activity.heart_rate"});
  catalogue.available = {smallCatalogue()[0]};
  EXPECT_EQ(variables(catalogueMetricChoices(catalogue, XAxisType::week)), std::vector<std::string>{"training.distance"});
  EXPECT_TRUE(catalogueMetricChoices(CatalogueSnapshot{}, XAxisType::date).empty());

  // A custom metric named like a catalogue metric stays as a second entry; exact repeats go.
  const auto choices = withCustomMetrics({smallCatalogue()[0]}, {"custom.load", "training.distance", "custom.load"});
  EXPECT_EQ(variables(choices), (std::vector<std::string>{"training.distance", "custom.load", "training.distance"}));
  EXPECT_EQ(choices[1].description, "custom");
  EXPECT_EQ(selectedMetricEntry(choices, "training.distance")->description, "Distance");
  EXPECT_FALSE(selectedMetricEntry(choices, "").has_value());
  EXPECT_FALSE(selectedMetricEntry(choices, "sleep.score").has_value());
}

TEST(SelectorRules, CalculationsAndLabels) {
  EXPECT_EQ(availableCalculationTypes(XAxisType::date).size(), 5u);
  EXPECT_EQ(availableCalculationTypes(XAxisType::hour),
            (std::vector<CalculationType>{CalculationType::average, CalculationType::min, CalculationType::max,
                                          CalculationType::sum}));
  const auto all = availableCalculationTypes(XAxisType::date);
  struct Case {
    std::optional<KestrunQuerableMetric> entry;
    CalculationType current;
    std::vector<CalculationType> expected;
  };
  const Case cases[] = {
      {std::nullopt, CalculationType::min, all},
      {catalogueMetric("training.sport", "Sport", false, MetricKind::dimension), CalculationType::max, {CalculationType::max}},
      {catalogueMetric("activity.hr", "HR", true, MetricKind::sample), CalculationType::average,
       {CalculationType::average, CalculationType::min, CalculationType::max}},
      {catalogueMetric("training.distance", "D", false, MetricKind::measure), CalculationType::cumulative, all},
      {catalogueMetric("x.composite", "C", false, MetricKind::composite), CalculationType::sum, all},
  };
  for (const auto& c : cases) EXPECT_EQ(calculationOptions(c.entry, c.current, all), c.expected);
  EXPECT_EQ(calculationLabel(CalculationType::average, false), "Avg");
  EXPECT_EQ(calculationLabel(CalculationType::cumulative, true), "Kertyv\u00E4");
  EXPECT_EQ(graphTypeLabel(GraphType::stackedArea100), "Stacked area 100%");
  EXPECT_EQ(valueLabelModeLabel(GraphValueLabelMode::extremes), "Min & max");
}

TEST(SelectorRules, NamesAndSubtitlesOfTheSheet) {
  const auto distance = catalogueMetric("training.distance", "Distance", false, MetricKind::measure);
  const auto power = catalogueMetric("training.avg_power", "training.avg_power", false);
  EXPECT_EQ(metricDisplayName(distance, "training.distance"), "Distance");
  EXPECT_EQ(metricDisplayName(power, "training.avg_power"), "Avg power");
  EXPECT_EQ(metricDisplayName(std::nullopt, "garmin.x.resting_hr"), "Resting hr");
  EXPECT_EQ(metricDisplayName(customMetricEntry("custom.load"), "custom.load"), "custom.load");
  EXPECT_EQ(metricSubtitle(distance, "training.distance"), "Training \u00B7 m");
  EXPECT_FALSE(metricSubtitle(std::nullopt, "training.distance").has_value());
  EXPECT_FALSE(metricSubtitle(customMetricEntry("custom.load"), "custom.load").has_value());

  auto range = series("r", "", GraphType::range);
  range.children = {series("a", "x.a"), series("b", "x.b")};
  EXPECT_EQ(variableDisplayName(range, false), "Range (2 range metrics)");
  auto stacked = series("s", "", GraphType::stackedBar);
  stacked.children = {series("a", "x.a")};
  EXPECT_EQ(compactSelectorTitle(stacked, false), "Stacked bar (1 child metric)");
  EXPECT_EQ(compactSelectorTitle(series("n", ""), false), "Select metric");
  EXPECT_EQ(compactSelectorTitle(series("n", "training.distance"), false), "training.distance");
}

TEST(SelectorRules, ChoosingAMetric) {
  MetricChoiceContext context;
  context.themeColorForMetric = [](const std::string& m) -> std::optional<ArgbColor> {
    return m == "training.distance" ? std::optional<ArgbColor>(0xFF00AA00u) : std::nullopt;
  };
  auto v = series("k", "", GraphType::line, 0xFF111111u);
  v.name = "Mine";
  v.position = 3;
  const auto distance = smallCatalogue()[0];
  EXPECT_EQ(chooseMetric(v, distance, context).color, 0xFF00AA00u);
  EXPECT_EQ(chooseMetric(v, distance, context).name, "Mine");
  EXPECT_EQ(chooseMetric(v, distance, context, true).color, 0xFF111111u);  // the compact card keeps it
  v.overrideThemeColor = true;
  EXPECT_EQ(chooseMetric(v, distance, context).color, 0xFF111111u);

  // The HR zone accumulation replaces the series under its key and position; 5 zones without settings.
  const auto zones = chooseMetric(v, smallCatalogue()[4], context);
  EXPECT_EQ(zones.key, "k");
  EXPECT_EQ(zones.position, 3);
  EXPECT_EQ(zones.type, GraphType::stackedArea);
  EXPECT_EQ(zones.children.size(), 5u);
  context.heartRateZoneCount = 3;
  EXPECT_EQ(chooseMetric(v, smallCatalogue()[4], context).children.size(), 3u);
  // Another composite entry is chosen like any metric.
  const auto other = catalogueMetric("training.other_composite", "O", false, MetricKind::composite);
  EXPECT_EQ(chooseMetric(v, other, context).metric, "training.other_composite");
}

TEST(SelectorRules, ChildrenOfACompositeSeries) {
  auto range = series("r", "", GraphType::range);
  int n = 0;
  const auto key = [&] { return "c" + std::to_string(++n); };
  range = addChild(range, key, 0xFF010101u);
  range = addChild(range, key, 0xFF020202u);
  EXPECT_EQ(range.children.size(), 2u);
  EXPECT_EQ(range.children[1].position, 1);
  EXPECT_EQ(range.children[1].calculationType, CalculationType::average);
  EXPECT_FALSE(canAddChild(range));
  EXPECT_EQ(addChild(range, key, 0).children.size(), 2u);
  // Copying applies no limit.
  EXPECT_EQ(copyChild(range, range.children[0], "c9", 0xFF999999u).children.size(), 3u);

  auto stacked = series("s", "", GraphType::stackedBar);
  for (int i = 0; i < 3; ++i) stacked = addChild(stacked, key, 0);
  EXPECT_TRUE(canAddChild(stacked));
  const auto removed = removeChild(stacked, 0);
  EXPECT_EQ(removed.children[0].position, 1);
  EXPECT_EQ(removed.children[1].position, 2);
  EXPECT_EQ(moveChildUp(stacked, 0), stacked);
  EXPECT_EQ(moveChildDown(stacked, 2), stacked);
  const auto moved = moveChildDown(stacked, 0);
  EXPECT_EQ(moved.children[0].key, stacked.children[1].key);
  EXPECT_EQ(moved.children[0].position, 0);
  EXPECT_EQ(moved.children[1].position, 1);
  EXPECT_EQ(childrenSectionTitle(range), "Range metrics (2)");
  EXPECT_EQ(addChildTooltip(stacked), "Add child metric");
}

TEST(SelectorRules, ColoursTimeRangesAndTrends) {
  EXPECT_EQ(ensureColorNotTransparent(0x00123456u), 0xFF123456u);
  EXPECT_EQ(ensureColorNotTransparent(0x01123456u), 0x01123456u);
  EXPECT_EQ(colorFromUnitRandom(0.0), 0xFF000000u);
  EXPECT_EQ(colorFromUnitRandom(0.999999999), 0xFFFFFFFEu);
  EXPECT_EQ(createRandomColorWithOpacity() >> 24, 0xFFu);

  FakeClock clock(DateTime::local(2025, 6, 15, 12, 0));
  const auto own = metricSpecificStartRange(std::nullopt, clock);
  EXPECT_EQ(own.type, KestrunTimeRangeQuickSelection::custom);
  EXPECT_EQ(own.end->difference(*own.start), std::chrono::seconds(2592000));
  const KestrunTimeRange chart{DateTime::local(2025, 1, 1), DateTime::local(2025, 2, 1), KestrunTimeRangeQuickSelection::custom};
  EXPECT_EQ(metricSpecificStartRange(chart, clock), chart);

  auto v = series("k", "m");
  v.showAverage = v.showMovingAverage = v.showLinearTrend = true;
  EXPECT_EQ(visualizationCount(v, CoordinatesType::box), 3);
  EXPECT_EQ(visualizationCount(v, CoordinatesType::polar), 1);
  v.type = GraphType::stackedArea;
  EXPECT_EQ(visualizationCount(v, CoordinatesType::box), 0);
  EXPECT_EQ(countedLabel("Trends", 0), "Trends");
  EXPECT_EQ(countedLabel("Trends", 2), "Trends (2)");
}

TEST(SelectorRules, DetailsFollowTheTwelveHundredPixelLine) {
  DetailsFlagRule wide;
  wide.layout(1200);
  EXPECT_TRUE(wide.isOpen());
  DetailsFlagRule narrow;
  narrow.layout(1100);
  EXPECT_FALSE(narrow.isOpen());
  narrow.toggle();
  narrow.layout(1300);  // opened by hand, stays open when growing past the line
  EXPECT_TRUE(narrow.isOpen());
  narrow.layout(1150);
  EXPECT_FALSE(narrow.isOpen());
  narrow.toggle();
  narrow.layout(1000);  // no crossing: the toggle holds
  EXPECT_TRUE(narrow.isOpen());
  EXPECT_EQ(graphVariableListLayoutType(899), VariableSelectorLayoutType::compact);
  EXPECT_EQ(graphVariableListLayoutType(900), VariableSelectorLayoutType::desktop);
}

TEST(LimitRules, ValuesAndEditsByIdentity) {
  EXPECT_EQ(formatLimitValue(5), "5.0");
  EXPECT_EQ(formatLimitValue(12.5), "12.5");
  EXPECT_EQ(formatLimitValue(-0.1), "-0.1");
  EXPECT_EQ(parseLimitValue(" 12.5 "), 12.5);
  for (const char* bad : {"", "abc", "1,5", "inf", "nan", "1.2.3"}) EXPECT_FALSE(parseLimitValue(bad).has_value()) << bad;

  const std::vector<GraphLimit> limits{limit("a", 1), limit("b", 2), limit("c", 3)};
  EXPECT_EQ(withLimitValue(limits, "b", 9)->at(1).value, 9);
  EXPECT_FALSE(withLimitValue(limits, "gone", 9).has_value());
  EXPECT_EQ(withLimitType(limits, "c", LimitType::lessThan)->at(2).type, LimitType::lessThan);
  EXPECT_EQ(withLimitColor(limits, "a", 0xFF00FF00u)->at(0).color, 0xFF00FF00u);
  const auto saved = *withLimitColorSaved(limits, "a", 0xFF00FF00u);
  EXPECT_EQ(saved.back().id, "a");
  EXPECT_EQ(saved.back().color, 0xFF00FF00u);
  EXPECT_EQ(saved.size(), 3u);
  EXPECT_EQ(removeLimitAt(limits, 5), limits);
}

TEST(LimitRules, KeyedWaitsNeverCancelEachOther) {
  TimerPool timers;
  KeyedDebouncer edits(std::chrono::milliseconds(500), timers.factory());
  std::vector<std::string> ran;
  edits.run("a", [&] { ran.push_back("a1"); });
  edits.run("a", [&] { ran.push_back("a2"); });
  edits.run("b", [&] { ran.push_back("b1"); });
  EXPECT_EQ(edits.pendingCount(), 2);
  timers.fireAll();
  EXPECT_EQ(ran, (std::vector<std::string>{"a2", "b1"}));
  EXPECT_EQ(edits.pendingCount(), 0);
}

}  // namespace
}  // namespace kestrun
