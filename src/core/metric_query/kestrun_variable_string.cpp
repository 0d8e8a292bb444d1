#include "core/metric_query/kestrun_variable_string.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <regex>

#include "core/kernel/errors.h"

namespace kestrun {
namespace {

constexpr std::array<std::string_view, 10> kTimeframeTexts{"record", "second", "5second", "min",   "5min",
                                                            "hour",   "day",    "week",    "month", "year"};
constexpr std::array<std::string_view, 8> kDomains{"training", "sleep", "activity", "stress",
                                                   "sensing",  "custom", "body",    "wellness"};

std::string domainList() {
  std::string out;
  for (auto d : kDomains) out += (out.empty() ? "" : ", ") + std::string(d);
  return out;
}

}  // namespace

std::string_view rollupTimeframeText(RollupTimeframe timeframe) {
  return kTimeframeTexts.at(static_cast<size_t>(timeframe));
}

std::optional<RollupTimeframe> rollupTimeframeFromText(std::string_view text) {
  for (size_t i = 0; i < kTimeframeTexts.size(); ++i)
    if (kTimeframeTexts[i] == text) return static_cast<RollupTimeframe>(i);
  return std::nullopt;
}

KestrunVariableString::KestrunVariableString(std::string type, std::string metric,
                                             std::optional<RollupType> rollupType,
                                             std::optional<RollupTimeframe> rollupTimeframe,
                                             std::optional<int64_t> lookbackDays)
    : type_(std::move(type)),
      metric_(std::move(metric)),
      rollupType_(rollupType),
      rollupTimeframe_(rollupTimeframe),
      lookbackDays_(lookbackDays) {}

KestrunVariableString KestrunVariableString::fromString(std::string_view input) {
  static const std::regex rollupPattern(R"(\.rollup\((\w+),\s*(\w+)\))");
  static const std::regex lookbackPattern(R"(\.lookback\((\d+)\))");
  std::string text(input);

  std::optional<RollupType> rollupType;
  std::optional<RollupTimeframe> rollupTimeframe;
  std::smatch match;
  if (std::regex_search(text, match, rollupPattern)) {
    rollupType = fromName<RollupType>(match.str(1));
    if (!rollupType) throw FormatError("Invalid rollup type: " + match.str(1));
    rollupTimeframe = rollupTimeframeFromText(match.str(2));
    if (!rollupTimeframe) throw FormatError("Invalid rollup timeframe: " + match.str(2));
    text.erase(static_cast<size_t>(match.position(0)), static_cast<size_t>(match.length(0)));
  }

  std::optional<int64_t> lookbackDays;
  if (std::regex_search(text, match, lookbackPattern)) {
    const std::string digits = match.str(1);
    int64_t days = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), days);
    if (error != std::errc() || end != digits.data() + digits.size())
      throw FormatError("Invalid lookback days: " + digits);
    lookbackDays = days;
    text.erase(static_cast<size_t>(match.position(0)), static_cast<size_t>(match.length(0)));
  }

  const auto dot = text.find('.');
  if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos)
    throw FormatError("Invalid variable string format. Expected \"type.metric\" (2-part format only)");
  std::string type = text.substr(0, dot);
  if (std::find(kDomains.begin(), kDomains.end(), type) == kDomains.end())
    throw FormatError(
        "Invalid variable string format. Expected valid domain \"type.metric\" where type is one of: " +
        domainList());
  return KestrunVariableString(std::move(type), text.substr(dot + 1), rollupType, rollupTimeframe, lookbackDays);
}

std::string KestrunVariableString::toString() const {
  std::string out = type_ + "." + metric_;
  if (rollupType_ && rollupTimeframe_)
    out += ".rollup(" + std::string(toName(*rollupType_)) + ", " + std::string(rollupTimeframeText(*rollupTimeframe_)) +
           ")";
  if (lookbackDays_) out += ".lookback(" + std::to_string(*lookbackDays_) + ")";
  return out;
}

size_t KestrunVariableString::hash() const {
  auto optionalHash = [](const auto& v) -> size_t {
    return v ? std::hash<std::decay_t<decltype(*v)>>()(*v) : 0;
  };
  return std::hash<std::string>()(type_) ^ std::hash<std::string>()(metric_) ^ optionalHash(rollupType_) ^
         optionalHash(rollupTimeframe_) ^ optionalHash(lookbackDays_);
}

}  // namespace kestrun
