#pragma once
// One picked activity file through the import: read, parsed by its extension (FIT or TCX, any letter case)
// and saved. Never throws: each failure comes back as the file's own reason, so one bad file in a batch
// stops nothing else.
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Saves many sessions, answering each one's result in order (a failure carries the error a save would raise).
using SaveTrainingSessionsFunction =
    std::function<std::vector<SaveTrainingSessionResult>(const std::vector<SaveTrainingSessionParams>& sessions)>;
// The save pipeline's callMany on the registered use case (a new one on `database` when none is registered).
SaveTrainingSessionsFunction saveTrainingSessions(KestrunDatabase& database, QThreadPool* pool = nullptr);
// One session after another through `save`.
SaveTrainingSessionsFunction saveTrainingSessionsOneByOne(SaveTrainingSessionFunction save);

// Many files at once (a folder or an archive): read and parsed on `pool` (the global pool when null) in
// parallel, then saved in groups through `saveMany` while the next group is parsed. Each file gets the
// result importTrainingSessionFile gives it, in order; `parsed(k)` follows the k-th file's parse.
std::vector<SessionFileImportResult> importTrainingSessionFiles(const std::vector<std::string>& paths,
                                                                const SaveTrainingSessionsFunction& saveMany,
                                                                const std::function<void(size_t)>& parsed = {},
                                                                QThreadPool* pool = nullptr);

}  // namespace kestrun
