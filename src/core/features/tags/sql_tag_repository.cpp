#include "core/features/tags/sql_tag_repository.h"

#include <QString>
#include <QUuid>
#include <algorithm>
#include <set>

#include "core/settings/local_first/icloud_config_sync.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/sql_lists.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

std::string lower(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

std::string trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

// Rows read back with fromRow(row, "t") and fromRow(row, "a").
const std::string& joinedSelect() {
  static const std::string sql = "SELECT " + TableRef<TagsTable>::aliasedColumns("t") + ", " +
                                 TableRef<AbstractTagsTable>::aliasedColumns("a") +
                                 " FROM tags t INNER JOIN abstract_tags a ON a.id = t.abstract_tag_id";
  return sql;
}

std::string newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

}  // namespace

std::vector<TypedTag> selectTypedTags(KestrunDatabase& database, const std::string& whereTail, const sql::Args& args) {
  sql::Database& db = database;
  std::string sql = joinedSelect();
  if (!whereTail.empty()) sql += " " + whereTail;
  std::vector<TypedTag> out;
  for (const auto& row : db.select(sql, args)) out.push_back({Tag::fromRow(row, "t"), AbstractTag::fromRow(row, "a")});
  return out;
}

LiveQuery::LiveQuery(KestrunDatabase& database, std::set<std::string> tables, std::function<void()> run)
    : database_(database) {
  sql::Database& db = database;
  subscription_ = db.tableUpdates().subscribe([tables = std::move(tables), run](const sql::TableSet& written) {
    for (const auto& t : written)
      if (tables.count(t)) {
        run();
        return;
      }
  });
  run();
}

LiveQuery::~LiveQuery() {
  sql::Database& db = database_;
  db.tableUpdates().unsubscribe(subscription_);
}

TagModel tagModelFromEntity(const TypedTag& typed) {
  TagModel t;
  t.integration = typed.tag.integration;
  t.id = typed.tag.id;
  t.tagTypeCode = typed.abstractTag.tagTypeCode;
  t.startTime = typed.tag.startTime;
  t.endTime = typed.tag.endTime;
  t.startDay = typed.tag.startDay;
  t.endDay = typed.tag.endDay;
  t.comment = typed.tag.comment;
  t.customName = typed.abstractTag.customName;
  t.sessionId = typed.tag.sessionId;
  t.color = typed.abstractTag.color;
  t.abstractTagId = typed.abstractTag.id;
  return t;
}

AbstractTagModel abstractTagModelFromEntity(const AbstractTag& row) {
  return {row.id, row.tagTypeCode, row.customName, row.integration, row.color};
}

std::vector<TypedTag> SqlTagRepository::getTagsForRange(const DateTime& start, const DateTime& end) {
  sql::Database& db = database_;
  return db.transaction([&] {
    return selectTypedTags(database_, "WHERE t.start_day BETWEEN ? AND ?", {sql::toSql(start), sql::toSql(end)});
  });
}

std::vector<TagModel> SqlTagRepository::getTagsForSessions(const std::vector<std::string>& sessionIds) {
  std::vector<TagModel> out;
  if (sessionIds.empty()) return out;
  sql::Args args(sessionIds.begin(), sessionIds.end());
  for (const auto& typed : selectTypedTags(database_, "WHERE t.session_id IN " + placeholders(args.size()), args))
    out.push_back(tagModelFromEntity(typed));
  return out;
}

std::vector<TypedTag> SqlTagRepository::getAllTypedTags() { return selectTypedTags(database_, "", {}); }

std::vector<AbstractTag> SqlTagRepository::getAbstractTags() { return TableRef<AbstractTagsTable>(database_).select(); }

std::vector<std::string> SqlTagRepository::getTagNameSuggestions() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const auto& row : getAbstractTags()) {
    const std::string name = row.customName ? *row.customName : row.tagTypeCode;
    if (name.empty() || !seen.insert(name).second) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b)) < 0;
  });
  return names;
}

std::map<std::string, std::vector<std::string>> SqlTagRepository::getTrainingSessionIdsByTags(
    const std::vector<std::string>& tagIds) {
  std::map<std::string, std::vector<std::string>> out;
  if (tagIds.empty()) return out;
  try {
    sql::Database& db = database_;
    sql::Args args(tagIds.begin(), tagIds.end());
    for (const auto& row : db.select("SELECT id, session_id FROM tags WHERE id IN " + placeholders(args.size()) +
                                         " AND session_id IS NOT NULL",
                                     args))
      out[row.requireText("id")].push_back(row.requireText("session_id"));
  } catch (const std::exception& e) {
    getLogger().error("getTrainingSessionIdsByTags failed", std::string(e.what()));
    return {};
  }
  return out;
}

void SqlTagRepository::insertTag(const Tag& tag) { TableRef<TagsTable>(database_).upsert(tag.toCompanion()); }

void SqlTagRepository::deleteTag(const std::string& id) { TableRef<TagsTable>(database_).deleteWhere("id = ?", {id}); }

void SqlTagRepository::insertAbstractTag(const AbstractTag& row) {
  TableRef<AbstractTagsTable>(database_).upsert(row.toCompanion());
}

void SqlTagRepository::updateAbstractTag(const std::string& id, const AbstractTag& row) {
  sql::Database& db = database_;
  db.execute("UPDATE abstract_tags SET tag_type_code = ?, custom_name = ?, integration = ?, color = ? WHERE id = ?",
             {row.tagTypeCode, sql::toSql(row.customName), row.integration, row.color, id});
}

void SqlTagRepository::deleteAbstractTag(const std::string& id) {
  sql::Database& db = database_;
  db.transaction([&] {
    db.execute("DELETE FROM template_tags WHERE abstract_tag_id = ?", {id});
    db.execute("DELETE FROM tags WHERE abstract_tag_id = ?", {id});
    db.execute("DELETE FROM abstract_tags WHERE id = ?", {id});
  });
}

std::optional<AbstractTag> SqlTagRepository::findAbstractTagByName(const std::string& name) {
  const std::string needle = trimmed(lower(name));
  for (const auto& row : getAbstractTags()) {
    const std::string display = row.customName ? *row.customName : row.tagTypeCode;
    if (lower(display) == needle) return row;
  }
  return std::nullopt;
}

std::unique_ptr<LiveQuery> SqlTagRepository::watchAbstractTags(std::function<void(std::vector<AbstractTag>)> onList,
                                                                std::function<void(const std::string&)> onError) {
  return std::make_unique<LiveQuery>(database_, std::set<std::string>{"abstract_tags"}, [this, onList, onError] {
    if (!onError) return onList(getAbstractTags());
    std::vector<AbstractTag> list;
    try {
      list = getAbstractTags();
    } catch (...) {
      return onError(exceptionMessage(std::current_exception()));
    }
    onList(std::move(list));
  });
}

std::unique_ptr<LiveQuery> SqlTagRepository::watchTagsForSession(const std::string& sessionId,
                                                                  std::function<void(std::vector<TagModel>)> onList) {
  return std::make_unique<LiveQuery>(database_, std::set<std::string>{"tags", "abstract_tags"},
                                     [this, sessionId, onList] { onList(getTagsForSessions({sessionId})); });
}

std::vector<TagModel> getTagsForDateRange(const DateTime& start, const DateTime& end) {
  std::vector<TagModel> out;
  for (const auto& typed : locate<AbstractTagRepository>()->getTagsForRange(start, end))
    out.push_back(tagModelFromEntity(typed));
  return out;
}

std::vector<TagModel> getTagsForSessions(const std::vector<std::string>& sessionIds) {
  return locate<AbstractTagRepository>()->getTagsForSessions(sessionIds);
}

std::vector<std::string> getTagNameSuggestions() { return locate<AbstractTagRepository>()->getTagNameSuggestions(); }

std::map<std::string, std::vector<std::string>> getTrainingSessionIdsByTags(const std::vector<std::string>& tagIds) {
  return locate<AbstractTagRepository>()->getTrainingSessionIdsByTags(tagIds);
}

std::vector<AbstractTagModel> getAbstractTags(KestrunDatabase& database) {
  std::vector<AbstractTagModel> out;
  for (const auto& row : TableRef<AbstractTagsTable>(database).select()) out.push_back(abstractTagModelFromEntity(row));
  return out;
}

void deleteTag(KestrunDatabase& database, const std::string& id) {
  TableRef<TagsTable>(database).deleteWhere("id = ?", {id});
  notifyCloudSyncWrite();
}

void addTemplateTag(KestrunDatabase& database, const std::string& templateId, const std::string& abstractTagId) {
  TemplateTag row;
  row.id = templateId + "_" + abstractTagId;
  row.templateId = templateId;
  row.abstractTagId = abstractTagId;
  row.createdDate = clock().now();
  TableRef<TemplateTagsTable>(database).upsert(row.toCompanion());
  notifyCloudSyncWrite();
}

void removeTemplateTag(KestrunDatabase& database, const std::string& templateId, const std::string& abstractTagId) {
  TableRef<TemplateTagsTable>(database).deleteWhere("id = ?", {templateId + "_" + abstractTagId});
  notifyCloudSyncWrite();
}

void removeAllTemplateTagsForTemplate(KestrunDatabase& database, const std::string& templateId) {
  TableRef<TemplateTagsTable>(database).deleteWhere("template_id = ?", {templateId});
  notifyCloudSyncWrite();
}

void setTemplateTags(KestrunDatabase& database, const std::string& templateId,
                     const std::vector<std::string>& abstractTagIds) {
  sql::Database& db = database;
  db.transaction([&] {
    removeAllTemplateTagsForTemplate(database, templateId);
    for (const auto& id : abstractTagIds) addTemplateTag(database, templateId, id);
  });
}

std::vector<TemplateTagWithAbstractTag> getTemplateTagsWithAbstractTag(KestrunDatabase& database,
                                                                       const std::string& templateId) {
  sql::Database& db = database;
  static const std::string sql =
      "SELECT " + TableRef<TemplateTagsTable>::aliasedColumns("tt") + ", " +
      TableRef<AbstractTagsTable>::aliasedColumns("a") +
      " FROM template_tags tt INNER JOIN abstract_tags a ON a.id = tt.abstract_tag_id WHERE tt.template_id = ?";
  std::vector<TemplateTagWithAbstractTag> out;
  for (const auto& row : db.select(sql, {templateId}))
    out.push_back({TemplateTag::fromRow(row, "tt"), AbstractTag::fromRow(row, "a")});
  return out;
}

std::vector<std::string> getOrCreateAbstractTagIdsByName(KestrunDatabase& database,
                                                         const std::vector<std::string>& names) {
  sql::Database& db = database;
  std::vector<std::string> ids;
  bool created = false;
  for (const auto& name : names) {
    const std::string clean = trimmed(name);
    if (clean.empty()) continue;
    const std::string key = lower(clean);
    const auto rows =
        db.select("SELECT id FROM abstract_tags WHERE lower(custom_name) = ? OR lower(tag_type_code) = ?", {key, key});
    if (rows.size() > 1) throw StateError("More than one tag kind is named " + clean);
    if (!rows.empty()) {
      ids.push_back(rows.front().requireText("id"));
      continue;
    }
    AbstractTag row;
    row.id = newUuid();
    std::string code = clean;
    std::replace(code.begin(), code.end(), ' ', '_');
    row.tagTypeCode = lower(code);
    row.customName = clean;
    row.integration = "kestrun";
    row.color = "#808080";
    TableRef<AbstractTagsTable>(database).insert(row.toCompanion());
    ids.push_back(row.id);
    created = true;
  }
  if (created) notifyCloudSyncWrite();
  return ids;
}

}  // namespace kestrun
