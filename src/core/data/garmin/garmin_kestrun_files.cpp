#include "core/data/garmin/garmin_kestrun_files.h"

#include <QUrl>
#include <filesystem>
#include <stdexcept>
#include <variant>

#include "core/http/http_client.h"
#include "core/integrations/server_error_mapping.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"
#include "core/settings/storage_transition/atomic_file_write.h"
#include "core/ui_rules/text_rules.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

constexpr const char* kDataPath = "/api/garmin/data";
constexpr const char* kListFailed = "Failed to list Garmin data files, please try again later";

std::string textField(const Json& entry, const char* key) {
  if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string())
    throw std::runtime_error(std::string("Missing or invalid \"") + key + "\"");
  return entry[key].get<std::string>();
}

}  // namespace

std::string toString(GarminFileType type) {
  static constexpr const char* names[] = {"activityDetails", "activityFit", "activitySummary", "sleep", "stress",
                                          "epochs",          "dailies",     "hrv",             "unknown"};
  return std::string("GarminFileType.") + names[static_cast<int>(type)];
}

GarminFileType getGarminFileType(std::string_view filename) {
  static constexpr std::pair<std::string_view, GarminFileType> rules[] = {
      {"activity-details", GarminFileType::activityDetails},
      {"-file.fit", GarminFileType::activityFit},
      {"activity-summary", GarminFileType::activitySummary},
      {"sleep", GarminFileType::sleep},
      {"stress", GarminFileType::stress},
      {"epochs", GarminFileType::epochs},
      {"dailies", GarminFileType::dailies},
      {"hrv", GarminFileType::hrv},
  };
  for (const auto& [needle, type] : rules)
    if (filename.find(needle) != std::string_view::npos) return type;
  return GarminFileType::unknown;
}

std::vector<GarminKestrunFileInfo> listGarminFiles(http::HttpClient& client, const MessageSink& messages) {
  try {
    http::HttpRequest request;
    request.method = "GET";
    request.path = kDataPath;
    auto outcome = client.sendAndWait(std::move(request));
    if (auto* error = std::get_if<http::HttpError>(&outcome)) {
      const ApiError apiError = parseApiError(*error);
      getLogger().error("Failed to list Garmin files: " + apiError.toJson().dump());
      tell(messages, UserMessageType::error,
           formatKestrunSnackbarMessage("Error", getUserFriendlyMessage(apiError.errorCode, "Garmin")));
      return {};
    }
    const auto& response = std::get<http::HttpResponse>(outcome);
    if (response.statusCode != 200) {
      tell(messages, UserMessageType::error, kListFailed);
      return {};
    }
    if (!response.data.is_object() || !response.data.contains("data") || !response.data["data"].is_array())
      throw std::runtime_error("The answer holds no \"data\" list");
    std::vector<GarminKestrunFileInfo> files;
    for (const auto& entry : response.data["data"]) {
      GarminKestrunFileInfo info;
      info.filename = textField(entry, "filename");
      info.lastModified = DateTime::parse(textField(entry, "lastModified"));
      info.fileType = getGarminFileType(info.filename);
      files.push_back(std::move(info));
    }
    return files;
  } catch (const std::exception& e) {
    getLogger().error("Failed to list Garmin files", e.what());
    tell(messages, UserMessageType::error, kListFailed);
    return {};
  }
}

void deleteGarminFile(http::HttpClient& client, const std::string& filename) {
  http::HttpRequest request;
  request.method = "DELETE";
  // One path segment: a "/" in the name must not reach another resource.
  request.path = std::string(kDataPath) + "/" + QUrl::toPercentEncoding(QString::fromStdString(filename)).toStdString();
  auto outcome = client.sendAndWait(std::move(request));
  if (auto* error = std::get_if<http::HttpError>(&outcome)) {
    throw std::runtime_error(error->message.empty() ? "Failed to delete file" : error->message);
  }
  const auto& response = std::get<http::HttpResponse>(outcome);
  if (response.statusCode != 200) {
    throw std::runtime_error("Failed to delete file, status code: " + std::to_string(response.statusCode) +
                             ", message: " + response.body.toStdString());
  }
}

std::string saveKestrunFile(const std::string& name, std::string_view bytes, const std::string& subfolder) {
  const std::string dataFolder = getKestrunAppDirectory();
  if (dataFolder.empty()) throw std::runtime_error("The data folder could not be resolved");
  return saveKestrunFile(name, bytes, subfolder, dataFolder);
}

std::string saveKestrunFile(const std::string& name, std::string_view bytes, const std::string& subfolder,
                            const std::string& dataFolder) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos)
    throw std::invalid_argument("Invalid file name: " + name);
  const fs::path sub(subfolder);
  if (sub.is_absolute()) throw std::invalid_argument("Invalid subfolder: " + subfolder);
  for (const auto& part : sub)
    if (part == "..") throw std::invalid_argument("Invalid subfolder: " + subfolder);
  const fs::path folder = fs::path(dataFolder) / "files" / sub;
  fs::create_directories(folder);
  const fs::path target = folder / name;
  writeFileFlushedAndRename(target.string(), std::string(bytes));
  return target.string();
}

}  // namespace kestrun
