#include "core/features/training/session_tools/training_samples_loader.h"

#include <exception>
#include <string_view>

#include "core/common/numeric_helpers.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view lastDotPart(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

std::optional<SampleColumn> columnForVariable(std::string_view name) {
  if (name == "hr") return SampleColumn::hr;
  if (name == "speed" || name == "pace") return SampleColumn::speed;
  if (name == "power") return SampleColumn::power;
  if (name == "cadence") return SampleColumn::cadence;
  if (name == "altitude") return SampleColumn::altitude;
  if (name == "distance") return SampleColumn::distance;
  if (name == "latitude" || name == "longitude" || name == "position") return SampleColumn::position;
  return std::nullopt;
}

template <class F>
RealSeries mapPositions(const PositionSeries& positions, F component) {
  RealSeries out;
  out.reserve(positions.size());
  for (const auto& [t, p] : positions) out.insert(t, component(p));
  return out;
}

std::optional<VariableSeries> seriesForVariable(const TrainingSamplesData& d, std::string_view name) {
  if (name == "hr") return d.hrSamples;
  if (name == "speed") return d.speedSamples;
  if (name == "power") return d.powerSamples;
  if (name == "cadence") return d.cadenceSamples;
  if (name == "altitude") return d.altitudeSamples;
  if (name == "distance") return d.distanceSamples;
  if (name == "position") return d.positionSamples;
  if (name == "latitude") return mapPositions(d.positionSamples, [](const GeoPoint& p) { return p.latitude; });
  if (name == "longitude") return mapPositions(d.positionSamples, [](const GeoPoint& p) { return p.longitude; });
  if (name == "pace") {
    RealSeries pace;
    pace.reserve(d.speedSamples.size());
    for (const auto& [t, v] : d.speedSamples) pace.insert(t, calculatePaceFromSpeed(v));
    return pace;
  }
  return std::nullopt;
}

}  // namespace

std::map<std::string, TrainingSamplesData> getTrainingSamples(const std::vector<std::string>& sessionIds,
                                                              const std::set<SampleColumn>& columns) {
  std::map<std::string, TrainingSamplesData> result;
  if (sessionIds.empty()) return result;
  auto& container = ServiceContainer::instance();
  if (!container.isRegistered<AbstractDuckDbService>()) {
    getLogger().warning("[getTrainingSamples] DuckDB service not registered, no training samples available");
    return result;
  }
  try {
    // A lazily registered store is built here, inside the guard.
    const auto service = container.find<AbstractDuckDbService>();
    if (!service->isInitialized()) {
      getLogger().warning("[getTrainingSamples] DuckDB not initialized, no training samples available");
      return result;
    }
    for (const auto& [id, data] : getSessionSamplesFromDuckDB(*service, sessionIds, columns))
      result.emplace(id, TrainingSamplesData::fromDuckDB(data));
  } catch (const std::exception& e) {
    getLogger().error("[getTrainingSamples] Failed to load training samples from DuckDB", e.what());
  } catch (...) {
    getLogger().error("[getTrainingSamples] Failed to load training samples from DuckDB", "unknown error");
  }
  return result;
}

TrainingSamplesLoader trainingSamplesLoader() {
  return [](const std::vector<std::string>& sessionIds, const std::set<SampleColumn>& columns) {
    return getTrainingSamples(sessionIds, columns);
  };
}

std::optional<std::set<SampleColumn>> trainingSampleColumnsForRangeQuery(const std::vector<std::string>& variables,
                                                                         bool heartRateNeeded, bool positionNeeded,
                                                                         bool powerNeeded, bool speedNeeded) {
  if (variables.empty()) return std::nullopt;
  std::set<SampleColumn> columns;
  for (const auto& variable : variables) {
    const std::string_view name = lastDotPart(variable);
    if (name == "hr_samples" || startsWith(name, "hr_zone")) columns.insert(SampleColumn::hr);
    if (name == "speed_samples" || startsWith(name, "pace_zone") || name == "pace_max")
      columns.insert(SampleColumn::speed);
    if (name == "position_samples") columns.insert(SampleColumn::position);
    if (name == "altitude_samples") columns.insert(SampleColumn::altitude);
    if (name == "distance_samples" || name == "total_distance") columns.insert(SampleColumn::distance);
    if (name == "cadence_samples") columns.insert(SampleColumn::cadence);
    if (name == "power_samples" || startsWith(name, "power_zone")) columns.insert(SampleColumn::power);
  }
  if (heartRateNeeded) columns.insert(SampleColumn::hr);
  if (speedNeeded) columns.insert(SampleColumn::speed);
  if (positionNeeded) columns.insert(SampleColumn::position);
  if (powerNeeded) columns.insert(SampleColumn::power);
  return columns;
}

SessionSamplesByVariable getMultipleSessionsSamplesByVariable(const std::vector<std::string>& sessionIds,
                                                              const std::vector<std::string>& variables) {
  SessionSamplesByVariable result;
  if (sessionIds.empty() || variables.empty()) return result;
  std::set<SampleColumn> columns;
  for (const auto& name : variables)
    if (auto column = columnForVariable(name)) columns.insert(*column);
  if (columns.empty()) return result;

  const auto samples = getTrainingSamples(sessionIds, columns);
  for (const auto& id : sessionIds) {
    SamplesByVariable entry;
    // The store answers every asked-for session, with empty series when it holds none: that is "nothing".
    const auto it = samples.find(id);
    if (it != samples.end() && !it->second.isEmpty()) {
      for (const auto& name : variables)
        if (auto series = seriesForVariable(it->second, name)) entry.set(name, std::move(*series));
    }
    result.set(id, std::move(entry));
  }
  return result;
}

SamplesByVariable getSessionSamplesByVariable(const std::string& sessionId, const std::vector<std::string>& variables) {
  auto all = getMultipleSessionsSamplesByVariable({sessionId}, variables);
  const SamplesByVariable* entry = all.find(sessionId);
  return entry ? *entry : SamplesByVariable{};
}

}  // namespace kestrun
