// The ordering selector's row limit: debounced while typing, reported at once when the field loses focus or
// the selector closes, never twice and never from its destructor.
#include <gtest/gtest.h>

#include "../../support/manual_timer.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/ui_rules/metric_picker/ordering_selector_controller.h"

namespace kestrun {
namespace {

using HandFiredTimer = testing::ManualTimer;

struct LimitSelectorFixture {
  explicit LimitSelectorFixture(std::optional<int64_t> maxItems = std::nullopt) {
    auto t = std::make_unique<HandFiredTimer>();
    timer = t.get();
    controller = std::make_unique<OrderingSelectorController>(
        maxItems, [this](std::optional<int64_t> v) { reports.push_back(v); }, std::move(t));
  }
  HandFiredTimer* timer;
  std::vector<std::optional<int64_t>> reports;
  std::unique_ptr<OrderingSelectorController> controller;
};

TEST(MetricPickerOrderingSelector, TypingReportsTheLastValueOnceAfterTheDebounce) {
  LimitSelectorFixture f(50);
  EXPECT_EQ(f.controller->initialText(), "50");
  for (const char* text : {"1", "12", "120"}) f.controller->textChanged(text);
  EXPECT_TRUE(f.reports.empty());
  EXPECT_EQ(f.timer->starts, 3);
  EXPECT_EQ(f.timer->lastDelay, std::chrono::milliseconds(500));
  f.timer->fire();
  EXPECT_EQ(f.reports, std::vector<std::optional<int64_t>>{120});
  f.timer->fire();
  f.controller->commitPending();
  EXPECT_EQ(f.reports.size(), 1u);

  f.controller->textChanged("");
  f.timer->fire();
  EXPECT_EQ(f.reports.back(), std::nullopt);  // clearing reports null
  EXPECT_EQ(f.reports.size(), 2u);
}

TEST(MetricPickerOrderingSelector, ClosingWithinTheDebounceStillReportsOnce) {
  LimitSelectorFixture f;
  EXPECT_EQ(f.controller->initialText(), "");
  f.controller->textChanged("7");
  f.controller->textChanged("75");
  f.controller->commitPending();  // focus left the field, or the selector is closing
  EXPECT_EQ(f.reports, std::vector<std::optional<int64_t>>{75});
  EXPECT_FALSE(f.timer->pending);
  f.controller->commitPending();  // the second of focus-out and close
  f.timer->fire();
  EXPECT_EQ(f.reports.size(), 1u);
}

TEST(MetricPickerOrderingSelector, NothingIsReportedFromTheDestructor) {
  LimitSelectorFixture f;
  f.controller->textChanged("9");
  auto* timer = f.timer;
  f.controller.reset();
  EXPECT_FALSE(timer->pending);
  EXPECT_TRUE(f.reports.empty());
}

TEST(MetricPickerOrderingSelector, LimitTextsAndTheSortMetric) {
  EXPECT_EQ(rowLimitFromText(""), std::make_optional(std::optional<int64_t>()));  // reports null
  EXPECT_EQ(rowLimitFromText("0042"), std::optional<std::optional<int64_t>>(42));
  EXPECT_EQ(rowLimitFromText("9223372036854775807"), std::optional<std::optional<int64_t>>(INT64_MAX));
  EXPECT_EQ(rowLimitFromText("9223372036854775808"), std::nullopt);  // too long: not reported
  EXPECT_EQ(rowLimitFromText("-1"), std::nullopt);

  const std::vector<KestrunQuerableMetric> available = {*findCanonicalMetric("training.distance")};
  EXPECT_EQ(orderingSelectedMetric("training.distance", available)->variable, "training.distance");
  EXPECT_EQ(orderingSelectedMetric("none", available), std::nullopt);
  EXPECT_EQ(orderingSelectedMetric(std::nullopt, available), std::nullopt);
  EXPECT_EQ(orderingSelectedMetric("training.distance", {}), std::nullopt);
}

TEST(MetricPickerIntegrationList, ListsTheIntegrationsMetricsInCatalogueOrder) {
  const auto rows = integrationMetricRows("garmin", [](std::string_view key) -> std::optional<bool> {
    if (key == "training.distance") return true;
    if (key == "training.duration") return false;
    return std::nullopt;
  });
  int expected = 0;
  for (const auto& m : canonicalMetrics()) expected += m.supports("garmin");
  ASSERT_EQ(rows.size(), static_cast<size_t>(expected));
  EXPECT_EQ(rows[0].metric.variable, "training.distance");
  EXPECT_TRUE(rows[0].isAvailable);
  EXPECT_FALSE(rows[1].isAvailable);
  EXPECT_FALSE(rows[2].isAvailable);  // unknown reads as not available
  EXPECT_TRUE(integrationMetricRows("strava", {}).empty());
  EXPECT_EQ(integrationMetricRows("kestrun", {}).size(), 14u);
}

}  // namespace
}  // namespace kestrun
