#include "core/platform/cloud_documents.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kestrun {

std::optional<std::string> CloudDocuments::root() {
  const char* v = std::getenv("KESTRUN_CLOUD_ROOT");
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

bool CloudDocuments::isAvailable() { return root().has_value(); }

CloudDocuments::PathAnswer CloudDocuments::documentsPath() {
  PathAnswer answer;
  const auto r = root();
  if (!r) {
    answer.errorCode = "ICLOUD_UNAVAILABLE";
    answer.errorMessage = "iCloud is not available";
    return answer;
  }
  const std::filesystem::path documents = std::filesystem::path(*r) / "Documents";
  std::error_code ec;
  if (!std::filesystem::exists(documents, ec)) {
    std::filesystem::create_directories(documents, ec);
    if (ec || !std::filesystem::is_directory(documents)) {
      answer.errorCode = "DIRECTORY_ERROR";
      answer.errorMessage = "Failed to create iCloud directory";
      answer.errorDetails = ec ? ec.message() : "Not a directory";
      return answer;
    }
  }
  answer.path = documents.string();
  return answer;
}

}  // namespace kestrun
