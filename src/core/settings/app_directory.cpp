#include "core/settings/app_directory.h"

#include <filesystem>

#include "core/config/kestrun_config.h"
#include "core/logging/kestrun_logger.h"
#include "core/platform/cloud_documents.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/preferences.h"
#include "core/settings/settings_model.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

std::string joinPath(const std::string& base, const std::string& name) { return (fs::path(base) / name).string(); }

bool hasCustomPath(const SettingsModel& s) {
  return s.storageLocation == StorageLocation::custom && s.customDirectoryPath && !s.customDirectoryPath->empty();
}

void createFolder(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return;
  fs::create_directories(path, ec);
  if (ec) throw fs::filesystem_error("Cannot create folder", path, ec);
  if (!fs::is_directory(path)) throw std::runtime_error("Not a folder: " + path);
}

// "" (logged) when the documents folder cannot be obtained.
std::string documentsJoinedWithName(bool logFailure) {
  try {
    return joinPath(documentsDirectory(), kestrunStorageDirectoryName());
  } catch (const std::exception& e) {
    if (logFailure) getLogger().error("Failed to get application documents directory", e.what());
    return {};
  }
}

std::string settingsDirectoryFor(const SettingsModel& settings) {
  if (hasCustomPath(settings)) {
    try {
      createFolder(*settings.customDirectoryPath);
      return joinPath(*settings.customDirectoryPath, kestrunStorageDirectoryName());
    } catch (const std::exception& e) {
      getLogger().error("Failed to access custom directory", e.what());
      return localDocumentsSettingsDirectory();
    }
  }
  return localDocumentsSettingsDirectory();
}

}  // namespace

SettingsModel readStoredSettingsForFolders() {
  const auto stored = Preferences::shared()->getString(FileSettingsRepository::settingsKey());
  return SettingsModel::fromJson(stored.value_or("{}"));
}

std::string getKestrunAppDirectory() {
  try {
    const SettingsModel settings = readStoredSettingsForFolders();
    if (hasCustomPath(settings)) {
      try {
        createFolder(*settings.customDirectoryPath);
        return joinPath(*settings.customDirectoryPath, kestrunStorageDirectoryName());
      } catch (const std::exception& e) {
        getLogger().error("Failed to access custom directory", e.what());
        return documentsJoinedWithName(false);
      }
    }
    return documentsJoinedWithName(true);
  } catch (const std::exception& e) {
    getLogger().error("Error in getKestrunAppDirectory", e.what());
    return {};
  }
}

std::string getKestrunSettingsDirectory() {
  try {
    return settingsDirectoryFor(readStoredSettingsForFolders());
  } catch (const std::exception& e) {
    getLogger().error("Error in getKestrunSettingsDirectory", e.what());
    return {};
  }
}

std::string getKestrunSettingsDirectory(const SettingsModel& settings) {
  try {
    return settingsDirectoryFor(settings);
  } catch (const std::exception& e) {
    getLogger().error("Error in getKestrunSettingsDirectory", e.what());
    return {};
  }
}

std::string localDocumentsSettingsDirectory() {
  try {
    const std::string path = joinPath(documentsDirectory(), kestrunStorageDirectoryName());
    createFolder(path);
    return path;
  } catch (const std::exception& e) {
    getLogger().error("Failed to get application documents directory", e.what());
    return {};
  }
}

std::string getKestrunICloudSettingsDirectory() {
  try {
    if (!CloudDocuments::isAvailable()) return {};
    const CloudDocuments::PathAnswer answer = CloudDocuments::documentsPath();
    if (!answer.path) {
      getLogger().error("Error getting iCloud path: " + answer.errorMessage);
      return {};
    }
    if (answer.path->empty()) return {};
    const std::string path = joinPath(*answer.path, kestrunStorageDirectoryName());
    createFolder(path);
    return path;
  } catch (const std::exception& e) {
    getLogger().error("Failed to resolve iCloud settings directory", e.what());
    return {};
  }
}

}  // namespace kestrun
