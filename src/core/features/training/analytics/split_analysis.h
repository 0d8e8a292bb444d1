#pragma once
// First half against second half of a session (halves by sample count, as stored in the sample store).
#include <optional>
#include <string>
#include <string_view>

#include "core/kernel/date_time.h"

namespace kestrun::analytics {

enum class SplitType { negative, positive, even };

std::string_view splitTypeName(SplitType type);

struct SplitAnalysis {
  std::string sessionId;
  Duration firstHalfDuration{};  // whole milliseconds
  Duration secondHalfDuration{};
  std::optional<double> firstHalfSpeed;  // m/s
  std::optional<double> secondHalfSpeed;
  SplitType splitType = SplitType::even;
  double differencePercent = 0;

  bool operator==(const SplitAnalysis&) const = default;
  // "+2.5%" / "-1.3%"
  std::string formattedDifference() const;
  std::string toString() const;
};

// Within 1 % the split is even; a half without positive duration gives no result.
std::optional<SplitAnalysis> splitAnalysisFromHalves(const std::string& sessionId,
                                                     std::optional<double> firstHalfSpeed,
                                                     std::optional<double> secondHalfSpeed,
                                                     std::optional<double> firstHalfSeconds,
                                                     std::optional<double> secondHalfSeconds);

}  // namespace kestrun::analytics
