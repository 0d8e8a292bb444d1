#pragma once
// Free-text search over training sessions, Oura and Polar sleeps and daily activity, directly and
// through tags; one list of result maps, newest first, each with the tags of its session and its day.
#include <QObject>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "core/features/training/model/sample_series.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include <nlohmann/json.hpp>

namespace kestrun {

class KestrunDatabase;

// LIKE patterns for the text: the text itself, plus eight date forms for "d.m.yyyy", or 88 date forms
// (the current year +-5) and nothing else for "d.m". `now` gives the current year.
std::vector<std::string> generateSearchPatterns(const std::string& text, const DateTime& now);
std::vector<std::string> generateSearchPatterns(const std::string& text);

struct TrainingSessionSearchResult {
  std::string id;
  std::string type;
  double distance = 0;
  int64_t duration = 0;
  std::optional<int64_t> avgHeartRate;
  std::string integration;
  std::optional<DateTime> startTime;
  std::vector<Json> tags;
  PositionSeries positionSamples;

  Json toMap() const;
  std::string toJson() const;
  static TrainingSessionSearchResult fromMap(const Json& map);
};

struct SleepSessionSearchResult {
  std::string id;
  std::string type;
  DateTime date;
  std::optional<DateTime> startTime;
  std::optional<DateTime> endTime;
  int64_t duration = 0;
  std::optional<int64_t> sleepScore, readinessScore, hrAvg, hrvAvg, remSleepDuration, deepSleepDuration,
      lightSleepDuration;
  std::string integration;
  std::optional<std::string> sourceKey;
  std::optional<std::string> sourceLabel;
  std::vector<Json> tags;  // the tags of its day (not part of toMap)

  // The sleep provider key and label of `integration` when not set.
  std::string providerKey() const;
  std::string providerLabel() const;
  Json toMap() const;
  std::string toJson() const;
};

struct ActivitySearchResult {
  std::string id;
  DateTime date;
  int64_t calories = 0;
  int64_t steps = 0;
  std::string integration;
  std::vector<Json> tags;  // the tags of its day (not part of toMap)

  Json toMap() const;
  std::string toJson() const;
};

// One found record with its tags: a training session, a night of sleep or a day of activity.
using GenericSearchRecord = std::variant<TrainingSessionSearchResult, SleepSessionSearchResult, ActivitySearchResult>;

// The records, newest first by the session's start time or the record's date (sessions without a start
// last). Throws the store's error; nothing partial is returned.
std::vector<GenericSearchRecord> searchGenericRecords(KestrunDatabase& database, const std::string& text);
// A record's map form with "tags" and "resultType".
Json genericSearchRecordMap(const GenericSearchRecord& record);

// The same records as maps. Throws the store's error; nothing partial is returned.
std::vector<Json> performGenericSearch(KestrunDatabase& database, const std::string& text);

// Holds the latest completed search's results for the views bound to it.
class SearchController : public QObject {
  Q_OBJECT
 public:
  explicit SearchController(KestrunDatabase& database, QObject* parent = nullptr)
      : QObject(parent), database_(database) {}

  // Replaces the results when the search completes; an error reaches the caller and keeps the old ones.
  void search(const std::string& text);
  const std::vector<Json>& results() const { return results_; }

 signals:
  void resultsChanged();

 private:
  KestrunDatabase& database_;
  std::vector<Json> results_;
};

}  // namespace kestrun
