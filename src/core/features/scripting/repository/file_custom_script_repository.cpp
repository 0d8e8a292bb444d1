#include "core/features/scripting/repository/file_custom_script_repository.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/common/date_helpers.h"
#include "core/common/text.h"
#include "core/common/uuid.h"
#include "core/data/file_storage/file_lock.h"
#include "core/features/scripting/repository/custom_scripts_stream.h"
#include "core/kernel/clock.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

bool isSafeNameCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool hasUnsafeName(const std::vector<CustomKestrunScript>& scripts) {
  return std::any_of(scripts.begin(), scripts.end(),
                     [](const CustomKestrunScript& s) { return !NameValidation::isUrlSafeName(s.name); });
}

// One underscore per character outside the safe set; a character of several UTF-8 bytes counts once.
std::string safeName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (const unsigned char c : name) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte of a character already replaced
    out += isSafeNameCharacter(c) ? static_cast<char>(c) : '_';
  }
  return out;
}

std::string errorText(const std::exception& e) { return e.what(); }

}  // namespace

FileCustomScriptRepository::FileCustomScriptRepository(std::shared_ptr<WorkerPool> pool,
                                                       std::shared_ptr<AbstractCustomMetricRepository> metrics,
                                                       const std::string& settingsFolder,
                                                       JsonFileRepositoryOptions fileOptions)
    : metrics_(std::move(metrics)), stream_(std::make_unique<CustomScriptsStream>()) {
  fileOptions.computer = std::move(pool);
  fileOptions.useRegisteredPool = false;  // the pool, when there is one, is the one given here
  files_ = std::make_unique<JsonFileRepository<CustomKestrunScript>>(
      settingsFolder + "/" + kFileName, [](const CustomKestrunScript& s) { return s.toMap(); }, std::move(fileOptions));
  fileLock_ = fileLockFor(files_->path());
}

FileCustomScriptRepository::~FileCustomScriptRepository() = default;

CustomScriptsStream* FileCustomScriptRepository::scriptsStream() { return stream_.get(); }

std::vector<CustomKestrunScript> FileCustomScriptRepository::readScripts(const SharedJsonMaps& maps,
                                                                         bool logSkipped) const {
  std::vector<CustomKestrunScript> scripts;
  scripts.reserve(maps->size());
  for (const Json& entry : *maps) {
    try {
      scripts.push_back(CustomKestrunScript::fromMap(entry));
    } catch (const std::exception& e) {
      if (logSkipped) getLogger().warning("Skipping invalid script entry: " + errorText(e), e.what());
    }
  }
  return scripts;
}

std::vector<CustomKestrunScript> FileCustomScriptRepository::getScripts() {
  auto scripts = readScripts(files_->readMaps(), true);
  if (hasUnsafeName(scripts)) {
    // Migrated under the lock from the file as it is now, so a change made meanwhile is kept.
    std::lock_guard lock(*fileLock_);
    auto current = readScripts(files_->readMapsFromDisk(), false);
    if (hasUnsafeName(current)) migrateNames(current);
  }
  return scripts;  // the names as read; the next read sees the migrated ones
}

std::vector<CustomKestrunScript> FileCustomScriptRepository::readForChange() {
  auto scripts = readScripts(files_->readMapsFromDisk(), true);
  if (hasUnsafeName(scripts)) migrateNames(scripts);
  return scripts;
}

void FileCustomScriptRepository::migrateNames(std::vector<CustomKestrunScript>& scripts) {
  auto migrated = scripts;
  for (auto& script : migrated) script.name = safeName(script.name);
  try {
    files_->writeItems(migrated);
    getLogger().debug("Migrated " + std::to_string(migrated.size()) + " scripts with invalid characters");
    scripts = std::move(migrated);
  } catch (const std::exception& e) {
    getLogger().error("Migration failed for custom scripts", e.what());
  }
}

void FileCustomScriptRepository::saveScript(const std::string& name, const std::string& script,
                                            ScriptType scriptType, const std::vector<std::string>& usedMetrics,
                                            const std::vector<KestrunQuerableMetric>& resultQuerableVariables) {
  if (trimmed(name).empty()) throw ScriptArgumentError("name", "Script name cannot be empty", name);
  NameValidation::validateUrlSafeName(name, "Script name");

  std::unique_lock lock(*fileLock_);
  auto scripts = readForChange();
  const DateTime now = clock().nowUtc();
  auto found = std::find_if(scripts.begin(), scripts.end(), [&](const CustomKestrunScript& s) { return s.name == name; });
  CustomKestrunScript* saved = nullptr;
  if (found == scripts.end()) {
    auto record = CustomKestrunScript::create(generateTimeBasedUuid(), name, resultQuerableVariables, script,
                                              scriptType, usedMetrics);
    record.createdAt = now;
    record.updatedAt = now;
    scripts.push_back(std::move(record));
    saved = &scripts.back();
  } else {
    deleteMetricsOf(found->id);
    // The user's edit replaces the code and its declarations; the settings the editor does not show stay.
    auto record = CustomKestrunScript::create(found->id, name, resultQuerableVariables, script, scriptType,
                                              usedMetrics);
    record.timeLimitMilliseconds = found->timeLimitMilliseconds;
    record.fileVersion = found->fileVersion;
    record.createdAt = found->createdAt;
    record.updatedAt = now;
    *found = std::move(record);
    saved = &*found;
  }
  files_->writeItems(scripts);
  createMetricsOf(*saved);
  tellListeners(lock, scripts);
}

void FileCustomScriptRepository::deleteScript(const std::string& id) {
  std::unique_lock lock(*fileLock_);
  if (!files_->exists()) return;
  deleteMetricsOf(id);
  auto scripts = readForChange();
  std::erase_if(scripts, [&](const CustomKestrunScript& s) { return s.id == id; });
  files_->writeItems(scripts);
  tellListeners(lock, scripts);
}

void FileCustomScriptRepository::createMetricsOf(const CustomKestrunScript& script) {
  if (!metrics_) return;
  for (const auto& result : script.resultQuerableVariables) {
    try {
      CustomMetric metric;
      metric.id = generateRandomUuid();
      metric.name = "custom." + CustomMetricNameUtils::withoutPrefix(result.variable);
      metric.expression = metric.name;
      metric.variables = script.usedMetrics;
      metric.type = CustomMetricType::script;
      metric.scriptId = script.id;
      metrics_->saveCustomMetric(metric);
    } catch (const std::exception& e) {
      getLogger().error("Error creating custom metric for script result variable " + result.variable + ": " +
                        errorText(e));
    }
  }
}

void FileCustomScriptRepository::deleteMetricsOf(const std::string& scriptId) {
  if (!metrics_) return;
  try {
    for (const auto& metric : metrics_->getCustomMetrics())
      if (metric.type == CustomMetricType::script && metric.scriptId == scriptId) metrics_->deleteCustomMetric(metric);
  } catch (const std::exception& e) {
    getLogger().error("Error deleting custom metrics for script " + scriptId + ": " + errorText(e));
  }
}

void FileCustomScriptRepository::tellListeners(std::unique_lock<std::mutex>& fileLock,
                                               const std::vector<CustomKestrunScript>& scripts) {
  // The list just written is the file's content: the lock is still held. The emission lock is taken before
  // the file lock goes, so listeners hear the lists in the order the changes were made.
  std::lock_guard emitting(emitting_);
  const auto list = scripts;
  fileLock.unlock();
  emit stream_->scriptsChanged(list);
}

}  // namespace kestrun
