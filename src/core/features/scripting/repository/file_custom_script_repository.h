#pragma once
// Every custom script in one JSON array file, "custom_scripts.json" of the settings folder, and one custom
// metric per value a script declares. Each save and delete reads the list, changes it and writes it back
// under the file's process-wide lock, which every store object of the file and the configuration mirror's
// merge share, so concurrent changes never write over each other. Records other than the one saved are
// written back as they were read; only the name migration changes them (their names).
// Every method may be called from any thread; none of them should run on the UI thread.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/data/file_storage/json_file_repository.h"
#include "core/features/custom_metrics/custom_metric.h"
#include "core/features/training/sessions/custom_scripts.h"

namespace kestrun {

class WorkerPool;

class FileCustomScriptRepository : public AbstractCustomScriptRepository {
 public:
  static constexpr const char* kFileName = "custom_scripts.json";

  // A null pool decodes large files on the calling thread.
  FileCustomScriptRepository(std::shared_ptr<WorkerPool> pool, std::shared_ptr<AbstractCustomMetricRepository> metrics,
                             const std::string& settingsFolder, JsonFileRepositoryOptions fileOptions = {});
  ~FileCustomScriptRepository() override;

  // The valid stored scripts with their names as stored; an entry that does not read is skipped with a
  // warning. Names that are not URL-safe are migrated in the file before this returns.
  std::vector<CustomKestrunScript> getScripts() override;
  CustomScriptsStream* scriptsStream() override;
  // Refuses a blank or unsafe name before touching the file. A new name gets a time-based id and goes last;
  // a known one keeps its id, place, time limit, creation time and file version. Either way the record's
  // update time is now, and its custom metrics are made anew.
  void saveScript(const std::string& name, const std::string& script, ScriptType scriptType,
                  const std::vector<std::string>& usedMetrics,
                  const std::vector<KestrunQuerableMetric>& resultQuerableVariables) override;
  // Without a file nothing happens; otherwise the script's metrics go, the file is rewritten without it
  // (also when no script had that id) and the listeners hear the new list.
  void deleteScript(const std::string& id) override;

  const std::string& filePath() const { return files_->path(); }

 private:
  std::vector<CustomKestrunScript> readScripts(const SharedJsonMaps& maps, bool logSkipped) const;
  // Under the file lock: the list as the file holds it now, names migrated.
  std::vector<CustomKestrunScript> readForChange();
  void migrateNames(std::vector<CustomKestrunScript>& scripts);
  void createMetricsOf(const CustomKestrunScript& script);
  void deleteMetricsOf(const std::string& scriptId);
  // Called with the file lock held and the list just written; releases the lock before the listeners hear
  // the list, in change order. A listener connected directly on a worker must not write scripts itself.
  void tellListeners(std::unique_lock<std::mutex>& fileLock, const std::vector<CustomKestrunScript>& scripts);

  std::shared_ptr<AbstractCustomMetricRepository> metrics_;
  std::unique_ptr<JsonFileRepository<CustomKestrunScript>> files_;
  std::shared_ptr<std::mutex> fileLock_;
  std::recursive_mutex emitting_;
  std::unique_ptr<CustomScriptsStream> stream_;
};

}  // namespace kestrun
