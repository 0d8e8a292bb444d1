#include "core/data/search/generic_search.h"

#include <QString>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <unordered_map>
#include <unordered_set>

#include "core/common/date_helpers.h"
#include "core/common/optional_json.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/sql_lists.h"
#include "core/features/sleep/domain/models/sleep_model.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/training/model/model_map_codec.h"
#include "core/kernel/clock.h"

namespace kestrun {

namespace {

std::string iso(const DateTime& t) { return t.toLocal().toIso8601String(); }
Json isoOrNull(const std::optional<DateTime>& t) { return t ? Json(iso(*t)) : Json(nullptr); }
std::string pad2(const std::string& s) { return s.size() < 2 ? "0" + s : s; }

void appendDateForms(std::vector<std::string>& out, const std::string& d, const std::string& m, const std::string& y) {
  const std::string dd = pad2(d), mm = pad2(m);
  for (const std::string& form : {y + "-" + m + "-" + d, y + "/" + m + "/" + d, d + "-" + m + "-" + y,
                                  d + "/" + m + "/" + y, y + "-" + mm + "-" + dd, y + "/" + mm + "/" + dd,
                                  dd + "-" + mm + "-" + y, dd + "/" + mm + "/" + y})
    out.push_back("%" + form + "%");
}

// A matched tag: its map form plus what the search needs beside it.
struct FoundTag {
  Json map;
  std::optional<std::string> sessionId;
  DateTime startTime, endTime, startDay, endDay;
};

FoundTag foundTag(const TypedTag& t) {
  Json m = Json::object();
  m["type"] = "tag";
  m["id"] = t.tag.id;
  m["tagTypeCode"] = t.abstractTag.tagTypeCode;
  m["customName"] = orNull(t.abstractTag.customName);
  m["color"] = t.abstractTag.color;
  m["startTime"] = iso(t.tag.startTime);
  m["endTime"] = iso(t.tag.endTime);
  m["startDay"] = iso(t.tag.startDay);
  m["endDay"] = iso(t.tag.endDay);
  m["integration"] = t.tag.integration;
  return {std::move(m), t.tag.sessionId, t.tag.startTime, t.tag.endTime, t.tag.startDay, t.tag.endDay};
}

// "(c1 LIKE ? OR c2 LIKE ? ...)" over every pattern, with its arguments appended.
std::string textTest(const std::vector<std::string>& columns, const std::vector<std::string>& patterns,
                     sql::Args& args) {
  std::string sql = "(";
  bool first = true;
  for (const auto& p : patterns)
    for (const auto& c : columns) {
      sql += first ? "" : " OR ";
      first = false;
      sql += c + " LIKE ?";
      args.emplace_back(p);
    }
  return sql + ")";
}

// " OR col BETWEEN ? AND ?" for every matched tag.
template <class Bounds>
std::string tagRanges(const std::string& column, const std::vector<FoundTag>& tags, sql::Args& args, Bounds&& bounds) {
  std::string sql;
  for (const auto& t : tags) {
    auto [from, to] = bounds(t);
    sql += " OR " + column + " BETWEEN ? AND ?";
    args.push_back(std::move(from));
    args.push_back(std::move(to));
  }
  return sql;
}

std::vector<TrainingSessionSearchResult> searchTraining(sql::Database& db, KestrunDatabase& database,
                                                        const std::vector<std::string>& patterns,
                                                        const std::vector<FoundTag>& tags) {
  sql::Args args;
  std::string where = textTest({"id", "type", "day"}, patterns, args);
  std::vector<std::string> tagIds;
  for (const auto& t : tags) tagIds.push_back(t.map["id"].get<std::string>());
  std::vector<std::string> tagged;
  for (const auto& [tagId, sessions] : SqlTagRepository(database).getTrainingSessionIdsByTags(tagIds))
    tagged.insert(tagged.end(), sessions.begin(), sessions.end());
  if (!tagged.empty()) {
    where += " OR id IN " + placeholders(tagged.size());
    args.insert(args.end(), tagged.begin(), tagged.end());
  }
  where += tagRanges("start_time", tags, args, [](const FoundTag& t) {
    return std::pair<sql::Value, sql::Value>{sql::toSql(t.startTime), sql::toSql(t.endTime)};
  });
  std::vector<TrainingSessionSearchResult> out;
  db.transaction([&] {
    // Every row is tested anyway, so one pass over the table and a sort of the matches beats walking the
    // start-time index with a table lookup per row; rowid breaks ties as the index walk did.
    const auto rows = db.select("SELECT id, type, total_distance, duration_seconds, hr_average, integration, "
                                     "start_time FROM training_sessions WHERE " +
                                         where + " ORDER BY +start_time DESC, rowid DESC",
                                     args);
    out.reserve(rows.size());
    for (const auto& row : rows) {
      TrainingSessionSearchResult r;
      r.id = row.requireText("id");
      r.type = row.requireText("type");
      r.distance = row.readReal("total_distance").value_or(0);
      r.duration = row.readInt("duration_seconds").value_or(0);
      r.avgHeartRate = row.readInt("hr_average");
      r.integration = row.requireText("integration");
      r.startTime = row.readDateTime("start_time");
      out.push_back(std::move(r));
    }
  });
  return out;
}

std::vector<SleepSessionSearchResult> searchPolarSleeps(sql::Database& db, const std::vector<std::string>& patterns,
                                                        const std::vector<FoundTag>& tags) {
  sql::Args args;
  std::string where = textTest({"date", "device_id"}, patterns, args);
  where += tagRanges("date", tags, args, [](const FoundTag& t) {
    return std::pair<sql::Value, sql::Value>{iso(t.startDay), iso(t.endDay)};
  });
  std::vector<SleepSessionSearchResult> out;
  db.transaction([&] {
    const auto rows = db.select("SELECT date, deep_sleep, light_sleep, rem_sleep, sleep_score FROM polar_sleeps "
                                     "WHERE " + where + " ORDER BY date DESC",
                                     args);
    out.reserve(rows.size());
    for (const auto& row : rows) {
      SleepSessionSearchResult r;
      r.id = row.requireText("date");
      r.type = "long_sleep";
      r.date = DateTime::parse(r.id);
      r.duration = row.requireInt("deep_sleep") + row.requireInt("light_sleep") + row.requireInt("rem_sleep");
      r.sleepScore = row.readInt("sleep_score");
      r.integration = "polar";
      out.push_back(std::move(r));
    }
  });
  return out;
}

std::vector<SleepSessionSearchResult> searchOuraSleeps(sql::Database& db, const std::vector<std::string>& patterns,
                                                       const std::vector<FoundTag>& tags) {
  sql::Args args;
  std::string where = textTest({"id", "type", "day"}, patterns, args);
  where += tagRanges("bedtime_start", tags, args, [](const FoundTag& t) {
    return std::pair<sql::Value, sql::Value>{sql::toSql(t.startDay), sql::toSql(t.endDay)};
  });
  std::vector<SleepSessionSearchResult> out;
  db.transaction([&] {
    const auto rows = db.select("SELECT id, type, day, total_sleep_duration, sleep_score FROM oura_sleeps WHERE " +
                                         where + " ORDER BY day DESC",
                                     args);
    out.reserve(rows.size());
    for (const auto& row : rows) {
      SleepSessionSearchResult r;
      r.id = row.requireText("id");
      r.type = row.requireText("type");
      r.date = DateTime::parse(row.requireText("day"));
      r.duration = row.requireInt("total_sleep_duration");
      r.sleepScore = row.readInt("sleep_score").value_or(0);
      r.integration = "oura";
      out.push_back(std::move(r));
    }
  });
  return out;
}

std::vector<ActivitySearchResult> searchOuraActivity(sql::Database& db, const std::vector<std::string>& patterns,
                                                     const std::vector<FoundTag>& tags) {
  sql::Args args;
  std::string where = textTest({"id"}, patterns, args);
  where += tagRanges("day", tags, args, [](const FoundTag& t) {
    return std::pair<sql::Value, sql::Value>{sql::toSql(t.startDay), sql::toSql(t.endDay)};
  });
  std::vector<ActivitySearchResult> out;
  db.transaction([&] {
    const auto rows = db.select("SELECT id, day, total_calories, steps FROM oura_activity_summary WHERE " + where +
                                         " ORDER BY day DESC",
                                     args);
    out.reserve(rows.size());
    for (const auto& row : rows)
      out.push_back({row.requireText("id"), row.requireDateTime("day"), row.requireInt("total_calories"),
                     row.requireInt("steps"), "oura", {}});
  });
  return out;
}

std::vector<ActivitySearchResult> searchPolarActivity(sql::Database& db, const std::vector<std::string>& patterns,
                                                      const std::vector<FoundTag>& tags) {
  std::vector<ActivitySearchResult> out;
  if (tags.empty()) return out;  // found through tag ranges only
  sql::Args args;
  std::string where = "0";
  where += tagRanges("date", tags, args, [](const FoundTag& t) {
    return std::pair<sql::Value, sql::Value>{sql::toSql(t.startDay), sql::toSql(t.endDay)};
  });
  std::vector<std::string> needles;
  for (size_t i = 0; i < patterns.size(); ++i) {
    std::string stripped = patterns[i];
    stripped.erase(std::remove(stripped.begin(), stripped.end(), '%'), stripped.end());
    stripped = QString::fromStdString(stripped).toLower().toStdString();
    if (i == 0 || !stripped.empty()) needles.push_back(stripped);
  }
  db.transaction([&] {
    const auto rows = db.select("SELECT id, date, calories, active_steps FROM polar_activity_summary WHERE " +
                                         where + " ORDER BY date DESC",
                                     args);
    out.reserve(rows.size());
    for (const auto& row : rows) {
      const std::string id = std::to_string(row.requireInt("id"));
      const bool passes = std::any_of(needles.begin(), needles.end(),
                                      [&](const std::string& n) { return id.find(n) != std::string::npos; });
      if (!passes) continue;
      out.push_back(
          {id, row.requireDateTime("date"), row.requireInt("calories"), row.requireInt("active_steps"), "polar", {}});
    }
  });
  return out;
}

// The local midnight (microseconds) of instants' days, each distinct day worked out once.
struct LocalDays {
  std::unordered_map<int64_t, int64_t> midnightOfDay;  // by local civil day number
  std::unordered_set<int64_t> seen;
  int64_t localDay(const DateTime& t) {
    const DateTime::Fields f = t.toLocal().fields();
    const int64_t civil = daysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day));
    auto it = midnightOfDay.find(civil);
    if (it == midnightOfDay.end())
      it = midnightOfDay.emplace(civil, DateTime::local(f.year, f.month, f.day).microsecondsSinceEpoch()).first;
    seen.insert(it->second);
    return it->second;
  }
};

}  // namespace

std::vector<std::string> generateSearchPatterns(const std::string& text, const DateTime& now) {
  static const std::regex fullDate(R"(^(\d{1,2})[\.-](\d{1,2})[\.-](\d{4})$)");
  static const std::regex dayMonth(R"(^(\d{1,2})[\.-](\d{1,2})$)");
  std::vector<std::string> out{"%" + text + "%"};
  std::smatch m;
  if (std::regex_match(text, m, fullDate)) {
    appendDateForms(out, m[1], m[2], m[3]);
  } else if (std::regex_match(text, m, dayMonth)) {
    out.clear();
    for (int y = now.year() - 5; y <= now.year() + 5; ++y) appendDateForms(out, m[1], m[2], std::to_string(y));
  }
  return out;
}

std::vector<std::string> generateSearchPatterns(const std::string& text) {
  return generateSearchPatterns(text, clock().now());
}

Json TrainingSessionSearchResult::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["type"] = type;
  m["distance"] = distance;
  m["duration"] = duration;
  m["avgHeartRate"] = orNull(avgHeartRate);
  m["integration"] = integration;
  m["startTime"] = isoOrNull(startTime);
  m["resultType"] = "training";
  m["tags"] = Json(tags);
  Json positions = Json::object();
  for (const auto& [t, p] : positionSamples) positions[iso(t)] = Json::array({p.latitude, p.longitude});
  m["positionSamples"] = std::move(positions);
  return m;
}

std::string TrainingSessionSearchResult::toJson() const { return model_codec::toJsonText(toMap()); }

TrainingSessionSearchResult TrainingSessionSearchResult::fromMap(const Json& map) {
  using namespace model_codec;
  TrainingSessionSearchResult r;
  r.id = textOr(map, "id");
  r.type = textOr(map, "type");
  r.distance = numberOr(map, "distance");
  r.duration = truncatedIntOr(map, "duration");
  r.avgHeartRate = optionalInt(map, "avgHeartRate");
  r.integration = textOr(map, "integration");
  if (auto t = optionalText(map, "startTime")) r.startTime = DateTime::parse(*t);
  if (const Json* tags = present(map, "tags"))
    for (const auto& t : *tags) r.tags.push_back(t);
  return r;
}

std::string SleepSessionSearchResult::providerKey() const {
  return sourceKey ? *sourceKey : buildSleepProviderKey(integration);
}

std::string SleepSessionSearchResult::providerLabel() const {
  return sourceLabel ? *sourceLabel : buildSleepProviderLabel(integration);
}

Json SleepSessionSearchResult::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["type"] = type;
  m["date"] = iso(date);
  m["startTime"] = isoOrNull(startTime);
  m["endTime"] = isoOrNull(endTime);
  m["duration"] = duration;
  m["sleepScore"] = orNull(sleepScore);
  m["readinessScore"] = orNull(readinessScore);
  m["hrAvg"] = orNull(hrAvg);
  m["hrvAvg"] = orNull(hrvAvg);
  m["remSleepDuration"] = orNull(remSleepDuration);
  m["deepSleepDuration"] = orNull(deepSleepDuration);
  m["lightSleepDuration"] = orNull(lightSleepDuration);
  m["integration"] = integration;
  m["providerKey"] = providerKey();
  m["providerLabel"] = providerLabel();
  m["resultType"] = "sleep";
  return m;
}

std::string SleepSessionSearchResult::toJson() const { return model_codec::toJsonText(toMap()); }

Json ActivitySearchResult::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["date"] = iso(date);
  m["calories"] = calories;
  m["steps"] = steps;
  m["integration"] = integration;
  m["resultType"] = "activity";
  return m;
}

std::string ActivitySearchResult::toJson() const { return model_codec::toJsonText(toMap()); }

std::vector<GenericSearchRecord> searchGenericRecords(KestrunDatabase& database, const std::string& text) {
  sql::Database& db = database;
  const auto patterns = generateSearchPatterns(text);

  // Tags whose id, type code or custom name matches.
  sql::Args tagArgs;
  const std::string tagWhere = "WHERE " + textTest({"t.id", "a.tag_type_code", "a.custom_name"}, patterns, tagArgs);
  std::vector<FoundTag> matched;
  db.transaction([&] {
    for (const auto& t : selectTypedTags(database, tagWhere, tagArgs)) matched.push_back(foundTag(t));
  });

  auto training = searchTraining(db, database, patterns, matched);
  auto polarSleeps = searchPolarSleeps(db, patterns, matched);
  auto ouraSleeps = searchOuraSleeps(db, patterns, matched);
  auto ouraActivity = searchOuraActivity(db, patterns, matched);
  auto polarActivity = searchPolarActivity(db, patterns, matched);

  // Tags of the results: those of the found sessions, and those starting or ending on a result's day.
  LocalDays days;
  std::unordered_set<std::string> ids;
  std::vector<int64_t> trainingDays(training.size(), 0);
  for (size_t i = 0; i < training.size(); ++i) {
    ids.insert(training[i].id);
    if (training[i].startTime) trainingDays[i] = days.localDay(*training[i].startTime);
  }
  for (const auto* list : {&polarSleeps, &ouraSleeps})
    for (const auto& r : *list) days.localDay(r.date);
  for (const auto* list : {&ouraActivity, &polarActivity})
    for (const auto& r : *list) days.localDay(r.date);

  std::unordered_map<std::string, std::vector<Json>> bySession;
  std::unordered_map<int64_t, std::vector<Json>> byDay;
  if (!ids.empty() || !days.seen.empty()) {
    // The candidates in one query with four values, checked here: one bound value per result would
    // pass SQLite's limit on the number of values in one statement for large result lists.
    sql::Args args;
    std::string where = "WHERE t.session_id IS NOT NULL";
    if (!days.seen.empty()) {
      const auto [low, high] = std::minmax_element(days.seen.begin(), days.seen.end());
      const sql::Value from = sql::toSql(DateTime::fromMicrosecondsSinceEpoch(*low));
      const sql::Value to = sql::toSql(DateTime::fromMicrosecondsSinceEpoch(*high));
      where += " OR t.start_day BETWEEN ? AND ? OR t.end_day BETWEEN ? AND ?";
      args = {from, to, from, to};
    }
    db.transaction([&] {
      for (const auto& typed : selectTypedTags(database, where, args)) {
        const FoundTag t = foundTag(typed);
        const bool ofSession = t.sessionId && ids.count(*t.sessionId);
        const int64_t startDay = t.startDay.microsecondsSinceEpoch();
        if (!ofSession && !days.seen.count(startDay) && !days.seen.count(t.endDay.microsecondsSinceEpoch())) continue;
        if (t.sessionId) bySession[*t.sessionId].push_back(t.map);
        byDay[startDay].push_back(t.map);
      }
    });
  }
  auto dayTags = [&](int64_t day) -> std::vector<Json> {
    auto it = byDay.find(day);
    return it == byDay.end() ? std::vector<Json>{} : it->second;
  };

  // Newest first; records without a date last, in their order. The small keys are sorted, then each record
  // is moved once into its place.
  struct Place {
    std::optional<int64_t> key;
    int list;
    size_t index;
  };
  std::vector<Place> places;
  places.reserve(training.size() + polarSleeps.size() + ouraSleeps.size() + ouraActivity.size() + polarActivity.size());
  for (size_t i = 0; i < training.size(); ++i) {
    TrainingSessionSearchResult& r = training[i];
    std::vector<Json> tags;
    if (auto it = bySession.find(r.id); it != bySession.end()) tags = it->second;
    if (r.startTime)
      for (auto& t : dayTags(trainingDays[i])) tags.push_back(std::move(t));
    r.tags = std::move(tags);
    places.push_back({r.startTime ? std::optional<int64_t>(r.startTime->microsecondsSinceEpoch()) : std::nullopt, 0, i});
  }
  const std::vector<SleepSessionSearchResult>* sleeps[] = {&polarSleeps, &ouraSleeps};
  const std::vector<ActivitySearchResult>* activities[] = {&ouraActivity, &polarActivity};
  for (int l = 0; l < 2; ++l)
    for (size_t i = 0; i < sleeps[l]->size(); ++i) places.push_back({(*sleeps[l])[i].date.microsecondsSinceEpoch(), 1 + l, i});
  for (int l = 0; l < 2; ++l)
    for (size_t i = 0; i < activities[l]->size(); ++i)
      places.push_back({(*activities[l])[i].date.microsecondsSinceEpoch(), 3 + l, i});
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    if (!a.key || !b.key) return a.key.has_value() && !b.key.has_value();
    return *a.key > *b.key;
  });

  std::vector<SleepSessionSearchResult>* sleepLists[] = {&polarSleeps, &ouraSleeps};
  std::vector<ActivitySearchResult>* activityLists[] = {&ouraActivity, &polarActivity};
  std::vector<GenericSearchRecord> sorted;
  sorted.reserve(places.size());
  for (const Place& p : places) {
    if (p.list == 0) {
      sorted.emplace_back(std::move(training[p.index]));
    } else if (p.list <= 2) {
      SleepSessionSearchResult& r = (*sleepLists[p.list - 1])[p.index];
      r.tags = dayTags(days.localDay(r.date));
      sorted.emplace_back(std::move(r));
    } else {
      ActivitySearchResult& r = (*activityLists[p.list - 3])[p.index];
      r.tags = dayTags(days.localDay(r.date));
      sorted.emplace_back(std::move(r));
    }
  }
  return sorted;
}

Json genericSearchRecordMap(const GenericSearchRecord& record) {
  return std::visit(
      [](const auto& r) {
        Json m = r.toMap();
        m["tags"] = Json(r.tags);
        return m;
      },
      record);
}

std::vector<Json> performGenericSearch(KestrunDatabase& database, const std::string& text) {
  std::vector<Json> maps;
  for (const auto& record : searchGenericRecords(database, text)) maps.push_back(genericSearchRecordMap(record));
  return maps;
}

void SearchController::search(const std::string& text) {
  results_ = performGenericSearch(database_, text);
  emit resultsChanged();
}

}  // namespace kestrun
