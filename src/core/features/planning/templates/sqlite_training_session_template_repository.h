#pragma once
// Workout templates as rows of "training_session_templates" with their tag links in "template_tags". A
// template and its links are written as one aggregate in one transaction, so no reader sees a row without
// its links. Templates that earlier versions kept in "training_session_templates.json" of the settings folder
// are brought in once, before the first operation, under the marker
// "training-session-templates-json-to-sqlite-v1"; the marker is written even when there was no file, so a
// file that appears later is never read. A failed import writes nothing and is tried again by the next call.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/data/legacy/legacy_storage_importer.h"
#include "core/features/planning/templates/abstract_training_session_template_repository.h"

namespace kestrun {

class KestrunDatabase;
class UuidGenerator;

class SqliteTrainingSessionTemplateRepository : public AbstractTrainingSessionTemplateRepository {
 public:
  static constexpr const char* kMigrationKey = "training-session-templates-json-to-sqlite-v1";
  static constexpr const char* kLegacyFileName = "training_session_templates.json";
  // The source under which the Intervals synchronisation links its templates.
  static constexpr const char* kIntervalsSource = "intervals";

  // Touches neither the folder nor the database. An empty settings folder means there is no legacy file.
  // Without a generator, new ids come from the plain UUID generator.
  SqliteTrainingSessionTemplateRepository(std::shared_ptr<KestrunDatabase> database, const std::string& settingsFolder,
                                          std::shared_ptr<const UuidGenerator> uuids = {});

  std::unique_ptr<LiveQuery> templatesStream(std::function<void(std::vector<TrainingSessionTemplate>)> onList,
                                             std::function<void(const std::string&)> onError = {}) override;
  std::vector<TrainingSessionTemplate> getTemplates() override;
  void saveTemplate(const TrainingSessionTemplate& tmpl) override;
  void updateTemplate(const TrainingSessionTemplate& tmpl) override;
  void deleteTemplate(const std::string& id) override;
  // Several templates linked to one id is an error.
  std::optional<TrainingSessionTemplate> getTemplateByIntegrationId(const std::string& externalId) override;

  const std::filesystem::path& legacyFile() const { return legacyFile_; }

 private:
  void ensureImported();
  std::vector<TrainingSessionTemplate> readLegacyTemplates() const;
  void importLegacy(const std::vector<TrainingSessionTemplate>& legacy);
  void writeAggregate(const TrainingSessionTemplate& tmpl);
  std::vector<TrainingSessionTemplate> loadTemplates(std::string_view where, const std::vector<std::string>& args);

  std::shared_ptr<KestrunDatabase> database_;
  std::filesystem::path legacyFile_;
  std::shared_ptr<const UuidGenerator> uuids_;
  LegacyStorageImporter<std::vector<TrainingSessionTemplate>> importer_;
  std::atomic<bool> imported_{false};   // looked up once per run, then remembered
  std::atomic<int> importedCount_{-1};  // set inside the import's transaction
};

}  // namespace kestrun
