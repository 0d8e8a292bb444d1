#include "core/features/wellness/readiness/calculate_readiness.h"

#include <memory>
#include "core/kernel/errors.h"

#include "core/common/date_helpers.h"
#include "core/features/agent/tools/get_readiness_tool.h"
#include "core/features/wellness/readiness/readiness_calculator.h"
#include "core/kernel/service_container.h"
#include "core/metric_query/metric_domain_queries.h"

namespace kestrun {
namespace {

agent::ReadinessReading::Level agentLevel(ReadinessLevel level) {
  switch (level) {
    case ReadinessLevel::optimal:
      return agent::ReadinessReading::Level::optimal;
    case ReadinessLevel::good:
      return agent::ReadinessReading::Level::good;
    case ReadinessLevel::reduced:
      return agent::ReadinessReading::Level::reduced;
    case ReadinessLevel::poor:
      return agent::ReadinessReading::Level::poor;
  }
  return agent::ReadinessReading::Level::reduced;
}

// What the assistant's tool reads: today's score from the stores registered at the time of the call.
class StoreReadinessCalculator final : public agent::ReadinessCalculator {
 public:
  agent::ReadinessReading calculateReadiness(const DateTime& at) override {
    const ReadinessScore s = kestrun::calculateReadiness(at);
    agent::ReadinessReading r;
    r.score = s.score;
    r.level = agentLevel(s.level);
    r.sleep = s.factors.sleep;
    r.hrv = s.factors.hrv;
    r.restingHeartRate = s.factors.restingHr;
    r.tsb = s.factors.tsb;
    r.advice = s.recommendation;
    r.insights = s.insights;
    return r;
  }
};

}  // namespace

ReadinessScore calculateReadiness(const DateTime& date, const ReadinessLoaders& loaders) {
  const DateTime day = dateOnly(date);
  const auto scores = calculateReadinessRange({day, day.addDays(1)}, loaders);
  if (scores.empty()) throw StateError("No element");
  return scores.front();
}

std::vector<ReadinessScore> calculateReadinessRange(const DateTimeRange& range, const ReadinessLoaders& loaders) {
  std::vector<ReadinessScore> scores;
  const DateTime first = dateOnly(range.start);
  const DateTime last = dateOnly(range.end);
  if (!(first < last)) return scores;
  const auto bundles = ReadinessDataSource::fetchRange(range, loaders);
  scores.reserve(bundles.size());
  for (const auto& [day, bundle] : bundles) scores.push_back(readinessFromBundle(bundle, day));
  return scores;
}

void registerReadinessServices(ServiceContainer& container) {
  metricDomainQueries(container).registerReadiness([](const DateTimeRange& range) {
    std::vector<ReadinessRangeDay> days;
    for (const auto& s : calculateReadinessRange(range))
      days.push_back({s.date, s.score, s.confidence, s.factors.sleep, s.factors.hrv, s.factors.restingHr, s.factors.tsb});
    return days;
  });
  container.put<agent::ReadinessCalculator>(std::make_shared<StoreReadinessCalculator>());
}

}  // namespace kestrun
