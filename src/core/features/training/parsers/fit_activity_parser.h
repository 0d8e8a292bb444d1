#pragma once
// FIT activity files to training sessions: sport segments from the session messages, laps from the lap
// messages, per-sample series from the record messages, an id and the recording device from file_id.
//
//   std::optional<TrainingSession> s = parseFit(bytes);                 // manual import, sync
//   parseFit(bytes, {.idFromIntegration = "12345", .integration = "garmin"});  // account export
//
// Decoding failures propagate (FormatError, FitChecksumError, ...); a file that is not an activity gives
// no session. The two data warnings go to standard output.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/training/model/training_session.h"

namespace kestrun::fit {
class FitFile;
class SessionMessage;
class LapMessage;
}  // namespace kestrun::fit

namespace kestrun {

struct ParseFitOptions {
  std::optional<std::string> idFromIntegration;
  std::optional<std::string> integration;
};

std::optional<TrainingSession> parseFit(std::span<const uint8_t> bytes, const ParseFitOptions& options = {});

namespace fit_parser {

// True for the file types activity (4) and workout (5) only.
bool isValidFile(std::optional<int64_t> fileType);
Device parseDevice(const fit::FitFile& file);
// "GarminProduct.<name>" for a known product of manufacturer garmin (1), else "unknown".
std::string parseProductName(int64_t product, std::optional<int64_t> manufacturer);
std::optional<std::string> createIdFromFileIdMessage(const fit::FitFile& file,
                                                     const std::vector<TrainingSubSession>& segments);
// The last piece after a full stop, lower-cased: "Sport.running" -> "running".
std::string parseFitSport(std::string_view text);
// The text form of a FIT `sport` number: the profile's name with underscores as spaces ("e biking");
// none for a number the profile does not name.
std::optional<std::string> sportNameFromEnumeration(int64_t sport);
// Throws FormatError when start_time or total_elapsed_time is missing.
TrainingSubSession fromSessionMessage(const fit::SessionMessage& message);
Lap fromLapMessage(const fit::LapMessage& message);
// For each record time, the indices (ascending) of the laps it belongs to: every lap holding it in
// (start, end]; when no lap does, the laps it starts; otherwise the nearest laps, ties to all.
std::vector<std::vector<size_t>> recordLaps(const std::vector<Lap>& laps, const std::vector<DateTime>& times);

}  // namespace fit_parser
}  // namespace kestrun
