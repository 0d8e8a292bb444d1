#pragma once
// What the metric selector and limit editor tests share: selector services over a small catalogue, custom
// metrics, a fixed clock, predictable keys and colours, and waits (500 ms) that a test fires itself.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/common_components/graph/graph_metric_list/custom_metric_names_source.h"
#include "core/kernel/clock.h"
#include "support/manual_timer.h"
#include "ui/common_components/graph/graph_metric_list/graph_selector_types.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun::graph_editors_test {

// Every wait the editors start; `fireAll` runs the pending ones in the order they were started.
class TimerPool {
  struct Handle : kestrun::testing::ManualTimer {
    explicit Handle(TimerPool* pool) : pool_(pool) { pool_->timers_.push_back(this); }
    ~Handle() override { std::erase(pool_->timers_, this); }
    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override {
      startedAt = ++pool_->clock_;
      ManualTimer::start(delay, std::move(onFire));
    }
    TimerPool* pool_;
    int startedAt = 0;
  };

 public:
  Debouncer::TimerFactory factory() {
    return [this]() -> std::unique_ptr<RestartableTimer> { return std::make_unique<Handle>(this); };
  }
  int pending() const {
    int n = 0;
    for (auto* t : timers_) n += t->pending ? 1 : 0;
    return n;
  }
  void fireAll() {
    // In start order; a wait started while firing is left for the next call.
    std::vector<Handle*> order;
    for (auto* t : timers_)
      if (t->pending) order.push_back(t);
    std::sort(order.begin(), order.end(), [](Handle* a, Handle* b) { return a->startedAt < b->startedAt; });
    for (auto* t : order) t->fire();
    QApplication::processEvents();
  }

 private:
  std::vector<Handle*> timers_;
  int clock_ = 0;
};

class FakeCustomMetrics : public CustomMetricNamesSource {
 public:
  std::vector<std::string> names;
  std::vector<std::string> customMetricNames() override { return names; }
  void set(std::vector<std::string> n) {
    names = std::move(n);
    emit changed();
  }
};

inline KestrunQuerableMetric catalogueMetric(const std::string& variable, const std::string& description, bool intraDay,
                                             MetricKind kind = MetricKind::measure, MetricUnit unit = MetricUnit::none) {
  KestrunQuerableMetric m;
  m.variable = variable;
  m.description = description;
  m.isIntraDay = intraDay;
  m.kind = kind;
  m.unit = unit;
  return m;
}

// A small catalogue: two daily measures, an intraday sample, a dimension and the HR zone composite.
inline std::vector<KestrunQuerableMetric> smallCatalogue() {
  return {catalogueMetric("training.distance", "Distance", false, MetricKind::measure, MetricUnit::meters),
          catalogueMetric("training.avg_power", "training.avg_power", false, MetricKind::measure, MetricUnit::watts),
          catalogueMetric("activity.heart_rate", "Heart rate", true, MetricKind::sample, MetricUnit::beatsPerMinute),
          catalogueMetric("training.sport", "Sport", false, MetricKind::dimension),
          catalogueMetric("training.kestrun_hr_zone_accumulation", "HR Zone Accumulation", false, MetricKind::composite)};
}

struct Fixture {
  Fixture() {
    auto s = std::make_shared<GraphSelectorServices>();
    s->catalogue = [this] {
      CatalogueSnapshot c;
      c.initialized = true;
      c.all = catalogue;
      c.available = catalogue;
      return c;
    };
    s->customMetrics = customMetrics;
    s->themeColorForMetric = [this](const std::string& metric) -> std::optional<ArgbColor> {
      if (metric == "training.distance") return themeDistanceColor;
      return std::nullopt;
    };
    s->heartRateZoneCount = [this] { return zoneCount; };
    s->clock = &clock;
    s->newKey = [this] { return "key-" + std::to_string(++keys); };
    s->randomColor = [] { return ArgbColor{0xFF123456u}; };
    s->limits.makeTimer = timers.factory();
    s->limits.newLimitId = [this] { return "limit-" + std::to_string(++limitIds); };
    services = s;
  }

  std::vector<KestrunQuerableMetric> catalogue = smallCatalogue();
  std::shared_ptr<FakeCustomMetrics> customMetrics = std::make_shared<FakeCustomMetrics>();
  ArgbColor themeDistanceColor = 0xFF00AA00u;
  std::optional<int> zoneCount;
  FakeClock clock{DateTime::local(2025, 6, 15, 12, 0)};
  TimerPool timers;
  int keys = 0;
  int limitIds = 0;
  GraphSelectorServicesPtr services;
};

inline KestrunVariable series(const std::string& key, const std::string& metric, GraphType type = GraphType::line,
                              ArgbColor color = 0xFF3366CCu) {
  KestrunVariable v;
  v.key = key;
  v.metric = metric;
  v.type = type;
  v.color = color;
  v.calculationType = CalculationType::average;
  return v;
}

inline GraphLimit limit(const std::string& id, double value, ArgbColor color = 0xFFFF0000u,
                        LimitType type = LimitType::moreThan) {
  return GraphLimit{id, value, color, type};
}

inline void drain() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace kestrun::graph_editors_test
