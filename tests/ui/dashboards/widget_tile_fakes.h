#pragma once
// Controllers of the tiles' neighbouring widgets whose values a test sets, and a clean container per test.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/kernel/service_container.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "ui/features/home/dashboard_widget/neighbour_widgets.h"

namespace kestrun::test {

class FakeTableController : public DataTableWithDataQueryController {
 public:
  using DataTableWithDataQueryController::DataTableWithDataQueryController;
  DomainType domainValue = DomainType::training;
  bool loading = false;
  std::vector<Json> rowList;
  std::vector<TagModel> tagList;
  std::vector<std::string> columnList{"training.start_time", "training.distance"};
  int fetches = 0;
  DomainType domain() const override { return domainValue; }
  bool isLoading() const override { return loading; }
  std::vector<Json> rows() const override { return rowList; }
  std::vector<TagModel> tags() const override { return tagList; }
  std::vector<std::string> columns() const override { return columnList; }
  bool showTags() const override { return true; }
  DateTimeRange dateRange() const override { return {DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 8)}; }
  std::vector<KestrunFilter> filters() const override { return {}; }
  QFuture<void> fetchData(bool) override {
    ++fetches;
    return QtFuture::makeReadyFuture();
  }
  void publish() { emit valuesChanged(); }
};

class FakeProgressController : public ProgressBarController {
 public:
  using ProgressBarController::ProgressBarController;
  bool loading = false;
  double value = 0;
  std::optional<double> targetValue;
  std::optional<std::string> metricKey;
  bool isLoading() const override { return loading; }
  bool hasError() const override { return false; }
  std::string errorMessage() const override { return {}; }
  double currentValue() const override { return value; }
  double progress() const override { return targetValue && *targetValue > 0 ? value / *targetValue : 0; }
  std::optional<double> target() const override { return targetValue; }
  std::optional<std::string> metric() const override { return metricKey; }
  CalculationType calculationType() const override { return CalculationType::sum; }
  std::optional<std::string> widgetType() const override { return std::nullopt; }
  void publish() { emit valuesChanged(); }
};

class FakeTextQueryController : public TextQueryWidgetController {
 public:
  using TextQueryWidgetController::TextQueryWidgetController;
  bool loading = false;
  QueryValueMetric metricValue{"training.distance"};
  std::optional<TextQueryVariableResult> resultValue;
  bool isLoading() const override { return loading; }
  bool hasError() const override { return false; }
  std::string errorMessage() const override { return {}; }
  QueryValueMetric metric() const override { return metricValue; }
  std::vector<KestrunFilter> filters() const override { return {}; }
  std::optional<TextQueryVariableResult> result() const override { return resultValue; }
  DateTimeRange dateRange() const override { return {DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 31)}; }
  void publish() { emit valuesChanged(); }
};

// A specification of `view` with that id and title (a data section that needs no store).
inline KestrunWidgetSpecV2 tileSpec(const std::string& id, const std::string& view, const std::string& title = "Tile",
                                    Json extraPresentation = Json::object(), Json data = Json()) {
  Json presentation = {{"view", view}};
  for (auto& [k, v] : extraPresentation.items()) presentation[k] = v;
  Json map = {{"version", 2}, {"id", id}, {"title", title}, {"kind", "visualization"}, {"presentation", presentation}};
  if (!data.is_null()) map["data"] = data;
  return KestrunWidgetSpecV2::fromMap(map);
}

// Every test starts and ends with an empty container and no neighbour factories.
struct CleanTileServices {
  CleanTileServices() { reset(); }
  ~CleanTileServices() { reset(); }
  static void reset() {
    ServiceContainer::instance().deleteAll();
    dashboardWidgetNeighbours() = DashboardWidgetNeighbours();
  }
};

template <class T>
std::shared_ptr<T> registerController(const KestrunWidgetSpecV2& spec, const std::string& tag = {}) {
  auto c = std::make_shared<T>(spec);
  ServiceContainer::instance().put<AbstractKestrunWidgetController>(c, tag.empty() ? spec.id() : tag);
  return c;
}

}  // namespace kestrun::test
