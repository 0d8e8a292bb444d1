#pragma once
// Service registrations of custom metrics, in the places of the app's start-up sequence.
#include <memory>
#include <string>

namespace kestrun {

class ServiceContainer;
namespace sql {
class Database;
}

// The relational store as the default and the "cloud" store, and the four use cases over it.
void registerCustomMetricStore(ServiceContainer& c, std::shared_ptr<sql::Database> database,
                               const std::string& settingsFolder);
// A second store over the same database, built at first use, for the per-date evaluation and the metric query.
void registerLocalOnlyCustomMetricStore(ServiceContainer& c, std::shared_ptr<sql::Database> database,
                                        const std::string& settingsFolder);
// The one shared expression evaluator.
void registerCustomMetricEvaluator(ServiceContainer& c);
// The custom-metric entry of the metric query (expression variables, manual values and per-day evaluation),
// and one per-date evaluator, built at first use, for the script editor's test runs.
void registerCustomMetricQuerySupport(ServiceContainer& c, std::shared_ptr<sql::Database> database);

}  // namespace kestrun
