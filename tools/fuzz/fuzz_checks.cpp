#include "fuzz/fuzz_checks.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "core/features/training/fit/fit_crc.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/parsers/parsed_wellness.h"

namespace kestrun::fuzz {
namespace {

std::optional<std::string> formsFail(const auto& value) {
  try {
    (void)value.toJson().dump();
    (void)value.toString();
  } catch (const std::exception& e) {
    return std::string("its forms cannot be made: ") + e.what();
  }
  return std::nullopt;
}

// Every pace entry stands for a speed entry at the same time: 1000 / speed, positive.
std::optional<std::string> paceInconsistency(const Lap& lap) {
  std::set<int64_t> speedTimes;
  for (const auto& [t, speed] : lap.speedSamples) speedTimes.insert(t.microsecondsSinceEpoch());
  double lowest = 0;
  bool first = true;
  for (const auto& [t, pace] : lap.paceSamples) {
    if (!(pace > 0)) return "a pace entry that is not positive";
    if (!speedTimes.count(t.microsecondsSinceEpoch())) return "a pace entry without a speed entry";
    if (std::isfinite(pace)) {
      lowest = first ? pace : std::min(lowest, pace);
      first = false;
    }
  }
  if (!lap.paceSamples.empty() && !first && lap.paceMin != lowest)
    return "paceMin is not the lowest pace of the series";
  return std::nullopt;
}

}  // namespace

std::vector<uint8_t> withFitChecksum(std::span<const uint8_t> input) {
  std::vector<uint8_t> bytes(input.begin(), input.end());
  if (bytes.size() >= 14) {
    const uint16_t crc = fit::crc16(std::span<const uint8_t>(bytes.data(), bytes.size() - 2));
    bytes[bytes.size() - 2] = static_cast<uint8_t>(crc);
    bytes[bytes.size() - 1] = static_cast<uint8_t>(crc >> 8);
  }
  return bytes;
}

std::optional<std::string> sessionInconsistency(const TrainingSession& session) {
  if (session.sessions.empty()) return "a session without sport segments";
  if (session.startTime != session.sessions.front().startTime || session.endTime != session.sessions.back().endTime)
    return "the session's span is not its segments' span";
  if (session.duration != session.endTime.difference(session.startTime))
    return "the session's duration is not its span";
  for (const TrainingSubSession& segment : session.sessions) {
    for (const Lap& lap : segment.laps) {
      if (lap.subSessionId != segment.id)
        return "lap " + lap.id + " is filed under \"" + lap.subSessionId + "\" in segment " + segment.id;
      if (auto pace = paceInconsistency(lap)) return "lap " + lap.id + ": " + *pace;
    }
  }
  try {
    (void)session.toMap();
    (void)session.toString();
    (void)session.toJson();
  } catch (const FormatError&) {
    // The JSON text refuses a NaN or infinite value, as documented.
  } catch (const std::exception& e) {
    return std::string("the session's forms cannot be made: ") + e.what();
  }
  return std::nullopt;
}

std::optional<std::string> sleepInconsistency(const ParsedSleep& sleep) {
  if (sleep.duration != sleep.endTime.difference(sleep.startTime)) return "the night's duration is not its span";
  return formsFail(sleep);
}

std::optional<std::string> dailyActivityInconsistency(const ParsedDailyActivity& day) {
  if (day.minHeartRateInBeatsPerMinute > day.maxHeartRateInBeatsPerMinute) return "minimum heart rate above the maximum";
  if (day.averageHeartRateInBeatsPerMinute < day.minHeartRateInBeatsPerMinute ||
      day.averageHeartRateInBeatsPerMinute > day.maxHeartRateInBeatsPerMinute)
    return "average heart rate outside the day's range";
  return formsFail(day);
}

}  // namespace kestrun::fuzz
