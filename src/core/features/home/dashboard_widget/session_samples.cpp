#include "core/features/home/dashboard_widget/session_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "core/data/database/kestrun_database.h"
#include "core/features/training/session_tools/training_samples_loader.h"
#include "core/kernel/clock.h"
#include "core/logging/kestrun_logger.h"
#include "core/widget_spec/widget_data.h"
#include "core/widget_spec/widget_query_scope.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

const std::vector<SamplesPoint>* SessionSamplesSeries::spots(const std::string& variable) const {
  for (const auto& [key, points] : spotsByVariable)
    if (key == variable) return &points;
  return nullptr;
}

TrainingSessionSamplesPresentation samplesPresentationOf(const KestrunWidgetSpecV2& spec) {
  if (const auto* p = spec.presentationAs<TrainingSessionSamplesPresentation>()) return *p;
  return {};
}

std::optional<double> samplesDisplayValue(const std::string& variable, double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (variable == "hr" || variable == "cadence") return value > 0 ? std::optional(value) : std::nullopt;
  if (variable == "power") return value >= 0 ? std::optional(value) : std::nullopt;
  if (variable == "speed") return value >= 0 ? std::optional(value * 3.6) : std::nullopt;
  if (variable == "pace") return value > 0 && value <= 1200 ? std::optional(value) : std::nullopt;
  return value;
}

std::vector<SamplesPoint> reduceToBucketMeans(const std::vector<SamplesPoint>& points, size_t target) {
  if (points.size() <= target || target == 0) return points;
  const size_t count = points.size();
  const double step = static_cast<double>(count) / static_cast<double>(target);
  std::vector<SamplesPoint> out;
  out.reserve(target);
  for (size_t b = 0; b < target; ++b) {
    const auto from = static_cast<size_t>(std::floor(static_cast<double>(b) * step));
    const auto to = std::min(count, static_cast<size_t>(std::floor(static_cast<double>(b + 1) * step)));
    double sx = 0, sy = 0;
    for (size_t i = from; i < to; ++i) {
      sx += points[i].x;
      sy += points[i].y;
    }
    const double n = static_cast<double>(std::max<size_t>(to > from ? to - from : 0, 1));
    out.push_back({sx / n, sy / n});
  }
  return out;
}

std::vector<SamplesPoint> samplesToSpots(const std::vector<std::pair<DateTime, double>>& samples,
                                         const DateTime& sessionStart, const std::string& variable,
                                         TrainingSessionSamplesXAxisMode mode) {
  std::vector<SamplesPoint> points;
  points.reserve(samples.size());
  const int64_t startMs = sessionStart.millisecondsSinceEpoch();
  for (const auto& [time, raw] : samples) {
    const auto y = samplesDisplayValue(variable, raw);
    if (!y) continue;
    double x;
    if (mode == TrainingSessionSamplesXAxisMode::timeFromStart) {
      x = static_cast<double>(time.millisecondsSinceEpoch() - startMs) / 1000.0;
    } else {
      const DateTime local = time.isUtc() ? time.toLocal() : time;
      x = local.hour() * 3600.0 + local.minute() * 60.0 + local.second();
    }
    if (x < 0) continue;
    points.push_back({x, *y});
  }
  std::stable_sort(points.begin(), points.end(), [](const SamplesPoint& a, const SamplesPoint& b) { return a.x < b.x; });
  return reduceToBucketMeans(points);
}

namespace {

std::vector<SessionSamplesSource::SessionRow> readRows(const std::vector<sql::Row>& rows) {
  std::vector<SessionSamplesSource::SessionRow> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back({row.requireText("id"), row.readDateTime("start_time")});
  return out;
}

RawSamples numericSamples(const VariableSeries& series) {
  RawSamples out;
  if (const auto* ints = std::get_if<IntSeries>(&series)) {
    out.reserve(ints->size());
    for (const auto& [t, v] : *ints) out.emplace_back(t, static_cast<double>(v));
  } else if (const auto* reals = std::get_if<RealSeries>(&series)) {
    out.reserve(reals->size());
    for (const auto& [t, v] : *reals) out.emplace_back(t, v);
  }
  return out;  // positions are no numbers
}

}  // namespace

SessionSamplesSource SessionSamplesSource::fromDatabase(KestrunDatabase& database) {
  SessionSamplesSource source;
  source.sessionsByIds = [&database](const std::vector<std::string>& ids) {
    std::vector<SessionRow> out;
    // Every id is a bound parameter; long selections go in several statements.
    for (size_t from = 0; from < ids.size(); from += kSamplesIdChunk) {
      const size_t to = std::min(ids.size(), from + kSamplesIdChunk);
      std::string sql = "SELECT id, start_time FROM training_sessions WHERE id IN (";
      sql::Args args;
      for (size_t i = from; i < to; ++i) {
        sql += i == from ? "?" : ",?";
        args.emplace_back(ids[i]);
      }
      sql += ")";
      auto rows = readRows(database.select(sql, args));
      out.insert(out.end(), rows.begin(), rows.end());
    }
    return out;
  };
  source.latestSessions = [&database](const DateTime& from, const DateTime& to, int limit) {
    return readRows(database.select(
        "SELECT id, start_time FROM training_sessions WHERE start_time BETWEEN ? AND ? ORDER BY start_time DESC LIMIT ?",
        {sql::toSql(from), sql::toSql(to), sql::toSql(limit)}));
  };
  source.samples = [](const std::vector<std::string>& ids, const std::vector<std::string>& variables) {
    std::map<std::string, std::map<std::string, RawSamples>> out;
    for (const auto& [id, byVariable] : getMultipleSessionsSamplesByVariable(ids, variables)) {
      auto& entry = out[id];
      for (const auto& [variable, series] : byVariable) entry[variable] = numericSamples(series);
    }
    return out;
  };
  return source;
}

SessionSamplesLoadResult loadSessionSamples(const KestrunWidgetSpecV2& spec, const SessionSamplesSource* source,
                                            const Clock& clock) {
  if (!source) return {{}, true};
  try {
    const auto presentation = samplesPresentationOf(spec);
    std::vector<SessionSamplesSource::SessionRow> rows;
    const auto* selection = spec.dataAs<EntitySelectionData>();
    if (selection && selection->entityIds && !selection->entityIds->empty()) {
      rows = source->sessionsByIds(*selection->entityIds);
    } else {
      const auto range = resolveWidgetQueryScope(spec).toDateTimeRange(clock);
      rows = source->latestSessions(range.start, range.end.addDays(1), 3);
    }
    std::erase_if(rows, [](const auto& r) { return !r.start.has_value(); });
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return *a.start < *b.start; });
    if (rows.empty()) return {};

    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r.id);
    const auto samples = source->samples(ids, presentation.sampleVariables);
    static const RawSamples kNone;
    SessionSamplesLoadResult result;
    for (const auto& row : rows) {
      SessionSamplesSeries series{*row.start, {}};
      const auto session = samples.find(row.id);
      for (const auto& variable : presentation.sampleVariables) {
        const RawSamples* raw = &kNone;
        if (session != samples.end())
          if (auto it = session->second.find(variable); it != session->second.end()) raw = &it->second;
        series.spotsByVariable.emplace_back(variable, samplesToSpots(*raw, *row.start, variable, presentation.xAxisMode));
      }
      result.series.push_back(std::move(series));
    }
    return result;
  } catch (const std::exception& e) {
    getLogger().error("Loading session samples failed", e.what());
  } catch (...) {
    getLogger().error("Loading session samples failed", "unknown error");
  }
  return {{}, true};
}

bool samplesNeedReload(const KestrunWidgetSpecV2& before, const KestrunWidgetSpecV2& after) {
  const bool bothStatic = before.data().type() == WidgetDataType::staticContent &&
                          after.data().type() == WidgetDataType::staticContent;
  const bool sameData = bothStatic || before.data().equals(after.data());
  return !(sameData && samplesPresentationOf(before).equals(samplesPresentationOf(after)) &&
           before.timeRange() == after.timeRange());
}

std::vector<std::string> availableSamplesVariables(const SessionSamplesLoadResult& result,
                                                   const std::vector<std::string>& variables) {
  std::vector<std::string> out;
  for (const auto& v : variables) {
    const bool any = std::any_of(result.series.begin(), result.series.end(), [&](const SessionSamplesSeries& s) {
      const auto* p = s.spots(v);
      return p && !p->empty();
    });
    if (any && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  }
  return out;
}

SamplesLayout samplesLayoutFor(double height, size_t n, bool showMultipleGraphs) {
  SamplesLayout l;
  l.multipleCharts = showMultipleGraphs && n >= 2 && height >= static_cast<double>(n) * 110;
  l.chips = !l.multipleCharts && n >= 2 && height >= 140;
  l.legend = height >= 150;
  return l;
}

double samplesNiceStep(int targetCount, double span) {
  if (!(span > 0)) return 1;
  const double raw = span / std::max(targetCount, 1);
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double ratio = raw / magnitude;
  const double nice = ratio < 1.5 ? 1 : ratio < 3 ? 2 : ratio < 7 ? 5 : 10;
  return nice * magnitude;
}

double samplesTimeStep(int targetCount, double span) {
  const double raw = span / std::max(targetCount, 1);
  for (double s : {60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0, 10800.0})
    if (s >= raw) return s;
  return std::ceil(raw / 3600.0) * 3600.0;
}

std::string samplesFormatClock(double x) {
  const auto s = static_cast<int64_t>(std::llround(x));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>((s % 3600) / 60));
  return buffer;
}

namespace {

std::string minutesSeconds(double y) {
  auto minutes = static_cast<int64_t>(y / 60);
  auto seconds = static_cast<int64_t>(std::llround(std::fmod(y, 60.0)));
  if (seconds == 60) {  // 59.6 s rounds into the next minute
    ++minutes;
    seconds = 0;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(seconds));
  return buffer;
}

std::string rounded(double y) { return std::to_string(std::llround(y)); }

}  // namespace

std::string samplesFormatValue(const std::string& variable, double y) {
  if (variable == "pace") return minutesSeconds(y) + " /km";
  if (variable == "speed") {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f km/h", std::round(y * 10) / 10);
    return buffer;
  }
  if (variable == "power") return rounded(y) + " W";
  if (variable == "hr") return rounded(y) + " bpm";
  if (variable == "altitude") return rounded(y) + " m";
  return rounded(y);
}

std::string samplesFormatAxisValue(const std::string& variable, double y) {
  if (variable == "pace") return minutesSeconds(y);
  return rounded(y);
}

std::string samplesVariableLabel(const std::string& variable, bool finnish) {
  static const std::pair<const char*, std::pair<const char*, const char*>> kLabels[] = {
      {"hr", {"Heart rate", "Syke"}},  {"power", {"Power", "Teho"}},         {"pace", {"Pace", "Vauhti"}},
      {"speed", {"Speed", "Nopeus"}},  {"cadence", {"Cadence", "Kadenssi"}}, {"altitude", {"Altitude", "Korkeus"}},
      {"distance", {"Distance", "Matka"}}};
  for (const auto& [key, labels] : kLabels)
    if (variable == key) return finnish ? labels.second : labels.first;
  return variable;
}

std::optional<std::pair<double, double>> samplesYRange(const std::string& variable, const std::vector<double>& ys) {
  if (ys.empty()) return std::nullopt;
  const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
  const double pad = std::max((*hi - *lo) * 0.08, 1.0);
  double minY = *lo - pad;
  const double maxY = *hi + pad;
  if ((variable == "power" || variable == "speed") && minY < 0) minY = 0;
  return std::pair(minY, maxY);
}

}  // namespace kestrun
