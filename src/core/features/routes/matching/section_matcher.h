#pragma once
// Times a matched session over each section of its route and re-ranks the section's efforts, so the fastest
// carries the personal-best flag and the three fastest carry ranks 1 to 3.
#include <optional>
#include <string>
#include <vector>

#include "core/common/geo_point.h"
#include "core/kernel/date_time.h"

namespace kestrun {

class KestrunDatabase;
class UuidGenerator;
struct TrainingSession;

// Sections that already hold an effort of the session are skipped, so running it again writes nothing new.
// A failure computing one section is logged and the others go on; a store failure writing an effort or its
// ranks ends the run and reaches the caller (efforts written before stay).
void computeSectionEffortsForMatch(KestrunDatabase& database, const std::string& routeId,
                                   const TrainingSession& session, const UuidGenerator& uuids);

namespace section_matcher_detail {

inline constexpr double kSearchRadiusMeters = 50;

struct EffortSample {
  std::optional<int64_t> hr{};
  std::optional<double> power{};
  std::optional<double> cadence{};
  std::optional<double> speed{};
};

struct EffortMetrics {
  int64_t durationSeconds = 0;
  std::optional<double> paceAverage{};
  std::optional<double> speedAverage{};
  std::optional<int64_t> hrAverage{};
  std::optional<int64_t> hrMax{};
  std::optional<double> powerAverage{};
  std::optional<double> cadenceAverage{};
  bool operator==(const EffortMetrics&) const = default;
};

EffortMetrics computeEffortMetrics(const std::vector<EffortSample>& samples, const DateTime& start,
                                   const DateTime& end);

}  // namespace section_matcher_detail

}  // namespace kestrun
