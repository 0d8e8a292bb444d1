#include "core/features/agent/tools/get_readiness_tool.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "core/kernel/clock.h"
#include "core/kernel/error_text.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::agent {
namespace readiness_tool_impl {

const char* levelLabel(ReadinessReading::Level level) {
  switch (level) {
    case ReadinessReading::Level::optimal:
      return "Optimal";
    case ReadinessReading::Level::good:
      return "Good";
    case ReadinessReading::Level::reduced:
      return "Reduced";
    case ReadinessReading::Level::poor:
      return "Poor";
  }
  return "";
}

std::string factor(const std::optional<int>& value) { return value ? std::to_string(*value) : "unavailable"; }

std::string readinessText(const ReadinessReading& r) {
  std::string text = "Readiness: " + std::to_string(r.score) + "/100 (" + levelLabel(r.level) + ")\n";
  if (!r.advice.empty()) text += "Recommendation: " + r.advice + "\n";
  text += "\nFactors:\n";
  text += "  Sleep: " + factor(r.sleep) + "\n";
  text += "  HRV: " + factor(r.hrv) + "\n";
  text += "  RHR: " + factor(r.restingHeartRate) + "\n";
  text += "  TSB: " + factor(r.tsb) + "\n";
  if (!r.insights.empty()) {
    text += "\nInsights:\n";
    for (const auto& insight : r.insights) text += "  - " + insight + "\n";
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

}  // namespace readiness_tool_impl

std::string getReadinessText(const std::function<ReadinessReading(const DateTime&)>& calculate, const DateTime& now) {
  try {
    return readiness_tool_impl::readinessText(calculate(now));
  } catch (...) {
    const std::string text = errorTextForm(std::current_exception());
    getLogger().error("Error in getReadinessTool", text);
    return "Error retrieving readiness score: " + text;
  }
}

Json getReadinessTool(const Json&) {
  return getReadinessText(
      [](const DateTime& at) -> ReadinessReading {
        auto calculator = ServiceContainer::instance().tryFind<ReadinessCalculator>();
        if (!calculator) throw std::runtime_error("readiness is not available");
        return calculator->calculateReadiness(at);
      },
      kestrun::clock().now());
}

}  // namespace kestrun::agent
