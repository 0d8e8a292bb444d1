#pragma once
// One race the athlete ran: distance, finishing time (whole seconds when stored), date, placings and the
// recorded session it may be linked to.
#include <optional>
#include <string>
#include <string_view>

#include "core/kernel/date_time.h"

namespace kestrun::analytics {

enum class RaceResultSource { manual, autoDetected };

std::string_view raceResultSourceName(RaceResultSource source);

struct RaceResult {
  std::string id;
  std::optional<std::string> name;
  double distanceMeters = 0;
  Duration time{};
  DateTime date;
  std::optional<int> overallRank;
  std::optional<int> ageGroupRank;
  std::optional<int> fieldSize;
  std::optional<std::string> linkedSessionId;
  RaceResultSource source = RaceResultSource::manual;
  DateTime createdAt;
};

}  // namespace kestrun::analytics
