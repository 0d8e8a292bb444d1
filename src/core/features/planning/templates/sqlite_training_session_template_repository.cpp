#include "core/features/planning/templates/sqlite_training_session_template_repository.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/common/json_fields.h"
#include "core/common/text.h"
#include "core/common/uuid.h"
#include "core/data/database/generated/planning_tables.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/table_ref.h"
#include "core/data/legacy/legacy_json_file.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

using TemplatesTable = TrainingTemplateEntitiesTable;

// SQLite's bound-parameter limit is far above this; chunks keep every IN list small.
constexpr size_t kIdsPerQuery = 500;

// "?, ?, ?": only placeholders reach the SQL text, the ids are bound.
std::string placeholders(size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
  return out;
}

std::vector<std::string> distinctInOrder(const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& id : ids)
    if (seen.insert(id).second) out.push_back(id);
  return out;
}

template <class F>
void forEachChunk(const std::vector<std::string>& ids, F&& f) {
  for (size_t start = 0; start < ids.size(); start += kIdsPerQuery) {
    const size_t end = std::min(ids.size(), start + kIdsPerQuery);
    sql::Args args(ids.begin() + static_cast<std::ptrdiff_t>(start), ids.begin() + static_cast<std::ptrdiff_t>(end));
    f(placeholders(end - start), args);
  }
}

std::string structureJsonText(const std::vector<WorkoutStep>& structure) {
  Json list = Json::array();
  for (const auto& s : structure) list.push_back(s.toMap());
  return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Every column explicitly, NULL included, so an overwrite leaves nothing of the former row.
TrainingTemplateEntity entityOf(const TrainingSessionTemplate& t) {
  TrainingTemplateEntity e;
  e.id = t.id;
  e.title = t.title;
  e.description = t.description;
  e.workoutType = std::string(toName(t.workoutType));
  e.totalTimePlanned = t.totalTimePlanned;
  e.distancePlanned = t.distancePlanned;
  e.tssPlanned = t.tssPlanned;
  e.ifPlanned = t.ifPlanned;
  e.caloriesPlanned = t.caloriesPlanned;
  e.energyPlanned = t.energyPlanned;
  e.elevationGainPlanned = t.elevationGainPlanned;
  e.structureJson = structureJsonText(t.structure);
  e.structureDisplayUnit = t.structureDisplayUnit;
  e.createdDate = t.createdDate;
  e.modifiedDate = t.modifiedDate;
  e.garminWorkoutId = t.garminWorkoutId;
  if (t.integration) {
    e.integrationSource = t.integration->source;
    e.integrationExternalId = t.integration->externalId;
    e.integrationJson = t.integration->toMap().dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  e.fileVersion = t.fileVersion;
  e.updatedAt = t.updatedAt;
  e.createdAt = t.createdAt;
  return e;
}

std::optional<DateTime> utcOf(const std::optional<DateTime>& t) {
  return t ? std::optional<DateTime>(t->toUtc()) : std::nullopt;
}

TrainingSessionTemplate templateOf(const TrainingTemplateEntity& e, std::vector<std::string> tagIds) {
  TrainingSessionTemplate t(e.id, e.title, workoutTypeFromName(e.workoutType), e.createdDate.toUtc());
  t.description = e.description;
  t.totalTimePlanned = e.totalTimePlanned;
  t.distancePlanned = e.distancePlanned;
  t.tssPlanned = e.tssPlanned;
  t.ifPlanned = e.ifPlanned;
  t.caloriesPlanned = e.caloriesPlanned;
  t.energyPlanned = e.energyPlanned;
  t.elevationGainPlanned = e.elevationGainPlanned;
  const Json structure = Json::parse(e.structureJson);
  if (!structure.is_array()) throw TypeError("Stored structure of template " + e.id + " must be a JSON array");
  for (const auto& step : structure) t.structure.push_back(WorkoutStep::fromMap(step));
  t.structureDisplayUnit = e.structureDisplayUnit;
  t.tagIds = std::move(tagIds);
  t.modifiedDate = utcOf(e.modifiedDate);
  t.garminWorkoutId = e.garminWorkoutId;
  if (e.integrationJson) {
    const Json link = Json::parse(*e.integrationJson);
    if (!link.is_object()) throw TypeError("Stored integration of template " + e.id + " must be a JSON map");
    t.integration = IntegrationMetadata::fromMap(link);
  }
  t.fileVersion = e.fileVersion;
  t.updatedAt = utcOf(e.updatedAt);
  t.createdAt = utcOf(e.createdAt);
  return t;
}

void insertLinkIfAbsent(sql::Database& db, const std::string& templateId, const std::string& tagId, const DateTime& now) {
  TemplateTag link;
  link.id = templateId + "_" + tagId;
  link.templateId = templateId;
  link.abstractTagId = tagId;
  link.createdDate = now;
  TableRef<TemplateTagsTable>(db).write(link.toCompanion(), sql::InsertMode::insertOrIgnore);
}


}  // namespace

SqliteTrainingSessionTemplateRepository::SqliteTrainingSessionTemplateRepository(
    std::shared_ptr<KestrunDatabase> database, const std::string& settingsFolder,
    std::shared_ptr<const UuidGenerator> uuids)
    : database_(database),
      legacyFile_(settingsFolder.empty() ? fs::path() : fs::path(settingsFolder) / kLegacyFileName),
      uuids_(uuids ? std::move(uuids) : std::make_shared<const UuidGenerator>()),
      importer_(
          database, kMigrationKey,
          // Always "yes": the marker is recorded for a missing or empty file too.
          [] { return true; }, [this] { return readLegacyTemplates(); },
          [this](const std::vector<TrainingSessionTemplate>& legacy) { importLegacy(legacy); }) {}

void SqliteTrainingSessionTemplateRepository::ensureImported() {
  if (imported_.load()) return;
  try {
    importer_.ensureImported();
  } catch (...) {
    importedCount_ = -1;  // rolled back: nothing was imported
    throw;
  }
  imported_ = true;
  // Logged once the rows and the marker are committed, by whichever caller comes first.
  if (const int count = importedCount_.exchange(-1); count > 0)
    getLogger().info("Imported " + std::to_string(count) + " training templates from JSON to SQLite");
}

std::vector<TrainingSessionTemplate> SqliteTrainingSessionTemplateRepository::readLegacyTemplates() const {
  const auto decoded = readLegacyJsonArray(legacyFile_, "Training templates", "training templates file");
  if (!decoded) return {};
  std::vector<TrainingSessionTemplate> legacy;
  legacy.reserve(decoded->size());
  // One element that does not read fails the whole import before anything is written.
  for (const auto& element : *decoded) legacy.push_back(TrainingSessionTemplate::fromMap(element));
  return legacy;
}

void SqliteTrainingSessionTemplateRepository::importLegacy(const std::vector<TrainingSessionTemplate>& legacy) {
  sql::Database& db = *database_;
  std::set<std::string> catalogue;
  for (const auto& row : db.select("SELECT id FROM abstract_tags")) catalogue.insert(row.requireText("id"));
  const DateTime now = clock().now();
  for (const auto& t : legacy) {
    TableRef<TemplatesTable>(db).upsert(entityOf(t).toCompanion());
    // Links already stored for this id stay; unknown catalogue ids are dropped without a word.
    for (const auto& tagId : distinctInOrder(t.tagIds))
      if (catalogue.count(tagId)) insertLinkIfAbsent(db, t.id, tagId, now);
  }
  importedCount_ = static_cast<int>(legacy.size());
}

void SqliteTrainingSessionTemplateRepository::writeAggregate(const TrainingSessionTemplate& t) {
  sql::Database& db = *database_;
  const std::vector<std::string> tagIds = distinctInOrder(t.tagIds);
  db.transaction([&] {
    if (!tagIds.empty()) {
      std::set<std::string> found;
      forEachChunk(tagIds, [&](const std::string& marks, const sql::Args& args) {
        for (const auto& row : db.select("SELECT id FROM abstract_tags WHERE id IN (" + marks + ")", args))
          found.insert(row.requireText("id"));
      });
      std::vector<std::string> missing;
      for (const auto& id : tagIds)
        if (!found.count(id)) missing.push_back(id);
      if (!missing.empty()) {
        std::sort(missing.begin(), missing.end());
        std::string list;
        for (size_t i = 0; i < missing.size(); ++i) list += (i ? ", " : "") + missing[i];
        throw StateError("Template references unknown tag IDs: [" + list + "]");
      }
    }
    TableRef<TemplatesTable>(db).upsert(entityOf(t).toCompanion());
    TableRef<TemplateTagsTable>(db).deleteWhere("template_id = ?", {t.id});
    const DateTime now = clock().now();
    for (const auto& tagId : tagIds) insertLinkIfAbsent(db, t.id, tagId, now);
  });
  notifyCloudSyncWrite();
}

std::vector<TrainingSessionTemplate> SqliteTrainingSessionTemplateRepository::loadTemplates(
    std::string_view where, const std::vector<std::string>& whereArgs) {
  sql::Database& db = *database_;
  const sql::Args args(whereArgs.begin(), whereArgs.end());
  const auto rows = TableRef<TemplatesTable>(db).select(
      std::string(where) + (where.empty() ? "" : " ") + "ORDER BY created_date ASC, id ASC", args);
  std::vector<TrainingSessionTemplate> out;
  if (rows.empty()) return out;
  std::vector<std::string> ids;
  ids.reserve(rows.size());
  for (const auto& r : rows) ids.push_back(r.id);
  std::map<std::string, std::vector<std::string>> tagsByTemplate;
  forEachChunk(ids, [&](const std::string& marks, const sql::Args& chunk) {
    for (const auto& row :
         db.select("SELECT template_id, abstract_tag_id FROM template_tags WHERE template_id IN (" + marks + ")", chunk))
      tagsByTemplate[row.requireText("template_id")].push_back(row.requireText("abstract_tag_id"));
  });
  out.reserve(rows.size());
  for (const auto& r : rows) {
    auto& tags = tagsByTemplate[r.id];
    std::sort(tags.begin(), tags.end());
    out.push_back(templateOf(r, std::move(tags)));
  }
  return out;
}

std::unique_ptr<LiveQuery> SqliteTrainingSessionTemplateRepository::templatesStream(
    std::function<void(std::vector<TrainingSessionTemplate>)> onList, std::function<void(const std::string&)> onError) {
  try {
    ensureImported();
  } catch (const std::exception& e) {
    if (!onError) throw;
    onError(e.what());
    return nullptr;  // the stream ends with its error
  }
  // Writes from several threads may trigger loads at once; they run one after another.
  auto loading = std::make_shared<std::mutex>();
  auto load = [this, loading, onList = std::move(onList), onError = std::move(onError)] {
    std::lock_guard lock(*loading);
    std::vector<TrainingSessionTemplate> list;
    try {
      list = loadTemplates({}, {});
    } catch (const std::exception& e) {
      if (!onError) throw;
      onError(e.what());
      return;
    }
    onList(std::move(list));
  };
  return std::make_unique<LiveQuery>(*database_,
                                     std::set<std::string>{std::string(TemplatesTable::name), "template_tags"},
                                     std::move(load));
}

std::vector<TrainingSessionTemplate> SqliteTrainingSessionTemplateRepository::getTemplates() {
  ensureImported();
  return loadTemplates({}, {});
}

void SqliteTrainingSessionTemplateRepository::saveTemplate(const TrainingSessionTemplate& tmpl) {
  ensureImported();
  if (!tmpl.id.empty()) return writeAggregate(tmpl);
  TrainingSessionTemplate fresh = tmpl;
  fresh.id = uuids_->v4();
  fresh.createdDate = clock().now();
  writeAggregate(fresh);
}

void SqliteTrainingSessionTemplateRepository::updateTemplate(const TrainingSessionTemplate& tmpl) {
  ensureImported();
  TrainingSessionTemplate stamped = tmpl;
  stamped.modifiedDate = clock().now();
  writeAggregate(stamped);
}

void SqliteTrainingSessionTemplateRepository::deleteTemplate(const std::string& id) {
  ensureImported();
  sql::Database& db = *database_;
  db.transaction([&] {
    TableRef<TemplateTagsTable>(db).deleteWhere("template_id = ?", {id});
    TableRef<TemplatesTable>(db).deleteWhere("id = ?", {id});
  });
  notifyCloudSyncWrite();
}

std::optional<TrainingSessionTemplate> SqliteTrainingSessionTemplateRepository::getTemplateByIntegrationId(
    const std::string& externalId) {
  ensureImported();
  auto found = loadTemplates("WHERE integration_source = ? AND integration_external_id = ?", {kIntervalsSource, externalId});
  if (found.size() > 1) throw StateError("Too many elements");
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

}  // namespace kestrun
