#pragma once
// Fakes for the explorer's neighbours: background work the test runs when it chooses, the metric query, the
// catalogue, the user's scripts and their evaluator, and the calling view.
#include <QCoreApplication>
#include <nlohmann/json.hpp>
#include <QFuture>
#include <QPromise>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/features/explorer/explorer_session_query_service.h"
#include "core/features/explorer/explorer_view_context.h"
#include "core/features/training/sessions/custom_scripts.h"

namespace kestrun::test {

// Runs each job at once on the test's thread; its outcome reaches continuations when events are processed.
inline QFuture<void> runNow(const std::function<void()>& job) {
  QPromise<void> promise;
  promise.start();
  try {
    job();
  } catch (...) {
    promise.setException(std::current_exception());
  }
  promise.finish();
  return promise.future();
}

// Background jobs held until the test completes them.
class HeldJobs {
 public:
  std::function<QFuture<void>(std::function<void()>)> runner() {
    return [this](std::function<void()> job) {
      auto promise = std::make_shared<QPromise<void>>();
      promise->start();
      jobs_.push_back({std::move(job), promise});
      return promise->future();
    };
  }
  size_t pending() const { return jobs_.size(); }
  void completeAt(size_t index) {
    auto held = jobs_.at(index);
    jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(index));
    try {
      held.job();
    } catch (...) {
      held.promise->setException(std::current_exception());
    }
    held.promise->finish();
    settleEvents();
  }
  void completeNext() { completeAt(0); }
  void completeAll() {
    while (!jobs_.empty()) completeNext();
  }
  static void settleEvents() {
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  }

 private:
  struct Held {
    std::function<void()> job;
    std::shared_ptr<QPromise<void>> promise;
  };
  std::deque<Held> jobs_;
};

// Processes events until the future has finished; every job of these tests runs without waiting, so a
// bounded number of turns is enough.
template <class T>
bool settle(const QFuture<T>& future) {
  for (int i = 0; i < 1000 && !future.isFinished(); ++i) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  return future.isFinished();
}

struct QueryCall {
  std::vector<std::string> columns;
  DateTimeRange range;
  MetricQueryOptions options;
};

// The metric query: records each call and answers with the rows the test set.
struct FakeMetricQuery {
  std::vector<QueryCall> calls;
  std::vector<Json> rows;
  bool fail = false;
  KestrunMetricQueryFn fn() {
    return [this](const std::vector<std::string>& columns, const DateTimeRange& range, const MetricQueryOptions& o) {
      calls.push_back({columns, range, o});
      if (fail) throw std::runtime_error("query failed");
      return rows;
    };
  }
};

inline KestrunQuerableMetric metric(const std::string& variable) {
  KestrunQuerableMetric m;
  m.variable = variable;
  m.description = variable;
  return m;
}

// An initialised catalogue of seven training metrics among others.
inline ExplorerMetricCatalogue fakeCatalogue() {
  return {[] { return true; }, [] { return QFuture<void>(); },
          [] {
            return std::vector<KestrunQuerableMetric>{
                metric("sleep.sleep_score"), metric("training.distance"),    metric("training.duration"),
                metric("training.hr_average"), metric("activity.steps"),    metric("training.calories_total"),
                metric("training.type"),       metric("training.hr_max"),   metric("training.power_average")};
          }};
}

inline CustomKestrunScript sessionScript(const std::string& name) {
  CustomKestrunScript s;
  s.id = "id-" + name;
  s.name = name;
  s.type = CustomScriptType::session;
  return s;
}

class FakeScriptRepository : public AbstractCustomScriptRepository {
 public:
  std::vector<CustomKestrunScript> scripts;
  bool fail = false;
  std::vector<CustomKestrunScript> getScripts() override {
    if (fail) throw std::runtime_error("scripts unreadable");
    return scripts;
  }
};

// Script behaviour by script name: "echo" returns the map, "add:<key>" adds <key> = true plus the keys it
// saw, "fail" answers an error, "timeout" answers the time-limit error, "throw" throws; a name with "series"
// returns a list of {time, value} items under its own name built by `series`.
class FakeScriptEvaluator : public CustomScriptEvaluator {
 public:
  std::vector<std::pair<std::string, Json>> seen;  // script name, input map
  std::function<Json(const Json& input)> series;
  CustomScriptEvaluateResult evaluateSingle(const CustomKestrunScript&, const Json&) override { return {}; }
  CustomScriptEvaluateResult evaluateScriptWithHistoricalData(const CustomKestrunScript&, const std::vector<Json>&) override {
    return {};
  }
  CustomScriptEvaluateResult evaluate(const CustomKestrunScript& script, const std::vector<Json>& items,
                                      const std::optional<std::vector<Json>>&) override {
    const Json& input = items.at(0);
    seen.emplace_back(script.name, input);
    const std::string& n = script.name;
    if (n == "fail") return {Json::array(), {"boom"}};
    if (n == "timeout") return {Json::array(), {"Script timed out after 5 seconds"}};
    if (n == "throw") throw std::runtime_error("evaluator broke");
    Json out = input;
    if (n.rfind("add:", 0) == 0) out[n.substr(4)] = true;
    if (series) out[n] = series(input);
    return {Json::array({out}), {}};
  }
};

// The calling view: records notices and dialogs and answers the batch question as told.
class FakeViewContext : public ExplorerViewContext {
 public:
  bool mountedFlag = true;
  std::string locale = "en";
  bool confirm = false;
  std::vector<std::pair<ExplorerNoticeKind, std::string>> notices;
  std::vector<ExplorerBatchConfirmation> dialogs;
  std::vector<std::string> openedTitles;
  bool isMounted() const override { return mountedFlag; }
  std::string localeName() const override { return locale; }
  void showNotice(ExplorerNoticeKind kind, const std::string& text) override { notices.emplace_back(kind, text); }
  QFuture<bool> confirmBatchAdd(const ExplorerBatchConfirmation& dialog) override {
    dialogs.push_back(dialog);
    QPromise<bool> p;
    p.start();
    p.addResult(confirm);
    p.finish();
    return p.future();
  }
  void openTrainingSessionDetails(const TrainingSession&, const std::string& title) override {
    openedTitles.push_back(title);
  }
};

}  // namespace kestrun::test
