#pragma once
// The inbox of Garmin data files that Kestrun Cloud keeps until the app has fetched them ("/api/garmin/data"),
// and the local copies of downloaded files below "files" in the data folder. Blocking calls: for the live
// sync's worker, never the UI thread.
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/settings/user_message.h"

namespace kestrun::http {
class HttpClient;
}

namespace kestrun {

enum class GarminFileType { activityDetails, activityFit, activitySummary, sleep, stress, epochs, dailies, hrv, unknown };

// "GarminFileType." and the name.
std::string toString(GarminFileType type);

struct GarminKestrunFileInfo {
  std::string filename;
  DateTime lastModified;
  GarminFileType fileType = GarminFileType::unknown;
};

// The first of the kind's substrings (case-sensitive) found in the name decides.
GarminFileType getGarminFileType(std::string_view filename);

// Never fails: a failure is logged, told to `messages` as an error and answered with an empty list.
std::vector<GarminKestrunFileInfo> listGarminFiles(http::HttpClient& client, const MessageSink& messages);

// Throws when the file was not deleted (the client's error passes unchanged).
void deleteGarminFile(http::HttpClient& client, const std::string& filename);

// Writes `bytes` to <data folder>/files/<subfolder>/<name>, creating the folders and replacing a file of
// that name. The name must be one path component and the subfolder a relative path that stays inside
// "files"; otherwise nothing is written and std::invalid_argument is thrown. Answers the written path.
std::string saveKestrunFile(const std::string& name, std::string_view bytes, const std::string& subfolder);
std::string saveKestrunFile(const std::string& name, std::string_view bytes, const std::string& subfolder,
                            const std::string& dataFolder);

}  // namespace kestrun
