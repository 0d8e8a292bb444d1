#pragma once
// The cloud-documents folder (iCloud Drive on the Mac). Here it is the folder named by KESTRUN_CLOUD_ROOT;
// unset means the user is signed out: unavailable.
#include <optional>
#include <string>

namespace kestrun {

class CloudDocuments {
 public:
  struct PathAnswer {
    std::optional<std::string> path;  // set on success
    std::string errorCode;            // "ICLOUD_UNAVAILABLE" or "DIRECTORY_ERROR"
    std::string errorMessage;
    std::string errorDetails;
  };

  // Reads the environment at each call, so a later sign-in is seen.
  static std::optional<std::string> root();
  static bool isAvailable();
  // "<root>/Documents", created on first use.
  static PathAnswer documentsPath();
};

}  // namespace kestrun
