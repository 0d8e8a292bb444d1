#pragma once
// One picked activity file through the import: read, parsed by its extension (FIT or TCX, any letter case)
// and saved. Never throws: each failure comes back as the file's own reason, so one bad file in a batch
// stops nothing else.
#include <optional>
#include <string>

#include "core/features/training/sessions/save_training_session_use_case.h"

namespace kestrun {

struct SessionFileImportResult {
  std::string fileName;  // the path's last part, as the report names it
  std::optional<std::string> sessionId;  // set when the session was saved
  std::string sessionType;
  std::string error;  // the reason when not saved
  bool saved() const { return sessionId.has_value(); }
};

inline constexpr const char* kNotAnActivityFileText = "Not a FIT or TCX file";
inline constexpr const char* kNoSessionInFileText = "No training session found in the file";

// A FIT session is saved replacing a stored one of the same identity; a TCX session without flags.
SessionFileImportResult importTrainingSessionFile(const std::string& path, const SaveTrainingSessionFunction& save);

}  // namespace kestrun
