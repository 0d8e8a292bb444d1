#pragma once
// What the filter editor's tests share: a value lookup over a fixture of realistic metric values (or one
// whose answers the test releases in its own order), and services that use it.
#include <QFuture>
#include <QPromise>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/metric_catalogue/recent_metrics_repository.h"
#include "core/ui_rules/preference_store.h"
#include "ui/shared/filter_input/filter_editor_services.h"

namespace kestrun::test {

class FakeFilterValues {
 public:
  FakeFilterValues() {
    values["training.type"] = {"Running", "Trail Running", "Cycling", "null", "Walking", "Running", "Strength Training"};
    values["training.tags"] = {"Long Run", "Race", "Intervals", "Recovery"};
    values["training.distance"] = {"5000", "10000", "21097"};
  }

  // Answers at once from `values`; an unknown metric fails.
  FilterValueLookup lookup() {
    return [this](const std::string& metric) {
      asked.push_back(metric);
      if (held) {
        pending.push_back(std::make_shared<QPromise<std::vector<std::string>>>());
        pending.back()->start();
        return pending.back()->future();
      }
      auto it = values.find(metric);
      if (it == values.end())
        return QtFuture::makeExceptionalFuture<std::vector<std::string>>(
            std::make_exception_ptr(StateError("no values for " + metric)));
      return QtFuture::makeReadyFuture(it->second);
    };
  }
  // Completes the n-th held lookup.
  void release(size_t n, std::vector<std::string> answer) {
    pending.at(n)->addResult(std::move(answer));
    pending.at(n)->finish();
  }

  std::map<std::string, std::vector<std::string>> values;
  std::vector<std::string> asked;
  bool held = false;
  std::vector<std::shared_ptr<QPromise<std::vector<std::string>>>> pending;
};

class FilterEditorFixture {
 public:
  FilterEditorServices services() {
    FilterEditorServices s;
    s.values = fake.lookup();
    s.metricKeys = std::vector<std::string>{"training.distance", "training.duration", "training.type",
                                            "training.hr_average", "sleep.duration", "training.tags"};
    std::vector<KestrunQuerableMetric> items;
    for (const char* key : {"training.distance", "training.type", "training.duration", "training.hr_average"})
      if (const auto* m = findCanonicalMetric(key)) items.push_back(*m);
    s.pickerItems = items;
    s.recents = &recents;
    return s;
  }
  static const KestrunQuerableMetric& metric(const char* key) { return *findCanonicalMetric(key); }

  FakeFilterValues fake;
  RecentMetricsRepository recents{std::make_shared<MemoryPreferenceStore>(), [](std::function<void()> work) { work(); }};
};

// The three filters of the screenshots.
inline std::vector<KestrunFilter> threeFilters() {
  using C = QuerableItemFilterComparison;
  return {KestrunFilter("training.type", C::equal, {Json("Running"), Json("Trail Running")}, "f-type"),
          KestrunFilter("training.distance", C::moreThan, {Json("5000")}, "f-distance"),
          KestrunFilter("training.tags", C::equal, {Json("Long Run")}, "f-tags")};
}

}  // namespace kestrun::test
