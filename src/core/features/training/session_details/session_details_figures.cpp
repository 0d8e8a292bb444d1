#include "core/features/training/session_details/session_details_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/numeric_helpers.h"
#include "core/features/training/model/stored_units.h"

namespace kestrun {
namespace {

constexpr double kMetresPerMile = 1609.34;  // the laps table's own mile
constexpr double kKmhPerMs = 3.6;
constexpr double kMphPerMs = 2.23694;

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }
QString positiveOrDash(double v, int decimals) { return v > 0 ? fixed(v, decimals) : QStringLiteral("-"); }

template <class Series>
std::optional<double> lowestPositive(const std::vector<const Lap*>& laps, Series Lap::*series) {
  std::optional<double> low;
  for (const Lap* lap : laps)
    for (const auto& [time, value] : lap->*series) {
      const double v = static_cast<double>(value);
      if (v > 0 && (!low || v < *low)) low = v;
    }
  return low;
}

}  // namespace

const std::vector<uint32_t>& lapColorPalette() {
  static const std::vector<uint32_t> palette = {
      0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4, 0xFF00BCD4, 0xFF009688,
      0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFEB3B, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF607D8B};
  return palette;
}

std::vector<const Lap*> allLaps(const TrainingSession& session) {
  std::vector<const Lap*> laps;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps) laps.push_back(&lap);
  return laps;
}

std::vector<uint32_t> lapColorsFor(const TrainingSession& session) {
  const auto& palette = lapColorPalette();
  std::vector<uint32_t> colors;
  for (size_t i = 0, n = allLaps(session).size(); i < n; ++i) colors.push_back(palette[i % palette.size()]);
  return colors;
}

QString formatSessionDuration(int64_t seconds) {
  const int64_t s = std::max<int64_t>(0, seconds);
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600, 2, 10, QLatin1Char('0'))
      .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString formatPaceText(double secondsPerUnit) {
  if (!(secondsPerUnit > 0) || !std::isfinite(secondsPerUnit)) return QStringLiteral("-");
  const auto total = static_cast<int64_t>(std::llround(secondsPerUnit));
  return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

std::vector<SummaryFigure> summaryFigures(const TrainingSession& s, bool miles, const QString& dateText,
                                          const QString& integrationName) {
  std::vector<SummaryFigure> out;
  out.push_back({"Date", dateText, std::nullopt});
  if (s.device) out.push_back({"Device", QString::fromStdString(s.device->product), std::nullopt});
  out.push_back({"Integration", integrationName, std::nullopt});
  const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(s.endTime.difference(s.startTime)).count();
  out.push_back({"Duration", formatSessionDuration(seconds), std::nullopt});
  const double km = s.totalDistance / 1000.0;
  out.push_back({"Distance", fixed(miles ? convertValueToMiles(km) : km, 2), miles ? QStringLiteral("mi") : QStringLiteral("km")});
  if (s.caloriesTotal > 0) out.push_back({"Calories", QString::number(s.caloriesTotal), QStringLiteral("kcal")});
  if (s.ascentTotal > 0) out.push_back({"Ascent", fixed(s.ascentTotal, 0), QStringLiteral("m")});
  if (s.descentTotal > 0) out.push_back({"Descent", fixed(s.descentTotal, 0), QStringLiteral("m")});
  if (s.integration == "polar") {
    const auto load = [&](const char* label, const std::optional<double>& v, const std::optional<std::string>& text) {
      if (v && *v > 0) out.push_back({label, fixed(*v, 1), QString::fromStdString(text.value_or(""))});
    };
    load("Cardio Load", s.polarCardioLoad, s.polarCardioLoadInterpretation);
    load("Muscle Load", s.polarMuscleLoad, s.polarMuscleLoadInterpretation);
    load("Perceived Load", s.polarPerceivedLoad, s.polarPerceivedLoadInterpretation);
  }
  return out;
}

double minValueFromLaps(const TrainingSession& s, const std::string& metric) {
  const auto laps = allLaps(s);
  if (laps.empty()) return 0;
  if (metric == "pace") return lowestPositive(laps, &Lap::paceSamples).value_or(s.paceMax);
  if (metric == "hr") return lowestPositive(laps, &Lap::hrSamples).value_or(double(s.hrAverage));
  if (metric == "speed") return lowestPositive(laps, &Lap::speedSamples).value_or(s.speedAvg);
  if (metric == "altitude") return s.altitudeMin;
  if (metric == "cadence") return lowestPositive(laps, &Lap::cadenceSamples).value_or(s.cadenceAverage);
  if (metric == "power") return lowestPositive(laps, &Lap::powerSamples).value_or(s.powerAverage);
  return 0;
}

std::vector<StatisticRow> statisticRows(const TrainingSession& s, bool miles) {
  std::vector<StatisticRow> rows;
  const auto pace = [&](double v) { return formatPaceText(miles ? pacePerKilometreToPerMile(v) : v); };
  const auto speed = [&](double v) { return positiveOrDash(miles ? speedMetersPerSecondToMilesPerHour(v) : v * kKmhPerMs, 1); };
  const auto whole = [](double v) { return positiveOrDash(v, 0); };
  if (s.paceAverage > 0 || s.paceMax > 0)
    rows.push_back({"Pace", pace(minValueFromLaps(s, "pace")), pace(s.paceMax), pace(s.paceAverage),
                    miles ? "min/mi" : "min/km"});
  if (s.hrAverage > 0 || s.hrMax > 0)
    rows.push_back({"Heart Rate", whole(minValueFromLaps(s, "hr")), whole(double(s.hrMax)), whole(double(s.hrAverage)),
                    "bpm"});
  if (s.speedAvg > 0 || s.speedMax > 0)
    rows.push_back({"Speed", speed(minValueFromLaps(s, "speed")), speed(s.speedMax), speed(s.speedAvg),
                    miles ? "mph" : "km/h"});
  if (s.powerAverage > 0 || s.powerMax > 0) {
    rows.push_back({"Power", whole(minValueFromLaps(s, "power")), whole(s.powerMax), whole(s.powerAverage), "W"});
    if (s.normalizedPower && *s.normalizedPower > 0)
      rows.push_back({"Norm. Power", "-", "-", whole(*s.normalizedPower), "W"});
  }
  if (s.cadenceAverage > 0 || s.cadenceMax > 0)
    rows.push_back({"Cadence", whole(minValueFromLaps(s, "cadence")), whole(s.cadenceMax), whole(s.cadenceAverage),
                    "rpm"});
  if (s.altitudeAverage > 0 || s.altitudeMax > 0 || s.altitudeMin > 0)
    rows.push_back({"Altitude", whole(s.altitudeMin), whole(s.altitudeMax), whole(s.altitudeAverage), "m"});
  return rows;
}

std::vector<LapTableColumn> lapTableColumns(bool miles, bool finnish) {
  const QString distUnit = miles ? QStringLiteral("mi") : QStringLiteral("km");
  const QString speedUnit = miles ? QStringLiteral("mph") : QStringLiteral("km/h");
  const double metresPerUnit = miles ? kMetresPerMile : 1000.0;
  const double speedFactor = miles ? kMphPerMs : kKmhPerMs;
  const auto always = [](const std::vector<const Lap*>&) { return true; };
  const auto any = [](double Lap::*field) {
    return [field](const std::vector<const Lap*>& laps) {
      return std::any_of(laps.begin(), laps.end(), [field](const Lap* l) { return l->*field > 0; });
    };
  };
  const auto tr = [finnish](const char* en, const char* fi) { return QString::fromUtf8(finnish ? fi : en); };
  return {
      {"index", "#", always, [](const Lap&, int i) { return QString::number(i + 1); }},
      {"duration", tr("Duration", "Kesto"), always,
       [](const Lap& l, int) {
         return formatSessionDuration(std::chrono::duration_cast<std::chrono::seconds>(l.duration).count());
       }},
      {"distance", tr("Distance (", "Matka (") + distUnit + ")", always,
       [=](const Lap& l, int) { return fixed(l.totalDistance / metresPerUnit, 2); }},
      {"avgHr", tr("Avg HR (bpm)", "Syke ka (bpm)"), always, [](const Lap& l, int) { return QString::number(l.hrAverage); }},
      {"maxHr", tr("Max HR (bpm)", "Syke max (bpm)"), always, [](const Lap& l, int) { return QString::number(l.hrMax); }},
      {"avgSpeed", tr("Avg speed (", "Nopeus ka (") + speedUnit + ")", always,
       [=](const Lap& l, int) {
         // A lap of no whole second has no average speed (it would divide by zero).
         const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(l.duration).count();
         if (seconds <= 0) return QStringLiteral("-");
         return fixed((l.totalDistance / metresPerUnit) / (double(seconds) / 3600.0), 1);
       }},
      {"maxSpeed", tr("Max speed (", "Nopeus max (") + speedUnit + ")", always,
       [=](const Lap& l, int) { return fixed(l.speedMax * speedFactor, 1); }},
      {"avgCadence", tr("Avg cadence (spm)", "Kadenssi ka (spm)"), always,
       [](const Lap& l, int) { return fixed(l.cadenceAverage, 0); }},
      {"maxCadence", tr("Max cadence (spm)", "Kadenssi max (spm)"), always,
       [](const Lap& l, int) { return fixed(l.cadenceMax, 0); }},
      {"calories", tr("Calories (kcal)", "Kalorit (kcal)"), always,
       [](const Lap& l, int) { return QString::number(l.caloriesTotal); }},
      {"ascent", tr("Ascent (m)", "Nousu (m)"), any(&Lap::ascentTotal),
       [](const Lap& l, int) { return fixed(l.ascentTotal, 0); }},
      {"descent", tr("Descent (m)", "Lasku (m)"), any(&Lap::descentTotal),
       [](const Lap& l, int) { return fixed(l.descentTotal, 0); }},
      {"avgPower", tr("Avg power (W)", "Teho ka (W)"), any(&Lap::powerAverage),
       [](const Lap& l, int) { return positiveOrDash(l.powerAverage, 0); }},
      {"maxPower", tr("Max power (W)", "Teho max (W)"), any(&Lap::powerMax),
       [](const Lap& l, int) { return positiveOrDash(l.powerMax, 0); }},
  };
}

bool isFixedLapColumn(const QString& id) {
  return id == QLatin1String("index") || id == QLatin1String("duration") || id == QLatin1String("distance");
}

std::vector<QString> defaultLapColumns(const std::vector<const Lap*>& laps, bool phone) {
  std::vector<QString> ids = {"index", "duration", "distance"};
  if (phone) return ids;
  for (const char* id : {"avgHr", "maxHr", "avgSpeed", "maxSpeed"}) ids.push_back(id);
  const auto any = [&](double Lap::*field) {
    return std::any_of(laps.begin(), laps.end(), [field](const Lap* l) { return l->*field > 0; });
  };
  if (any(&Lap::ascentTotal)) ids.push_back("ascent");
  if (any(&Lap::descentTotal)) ids.push_back("descent");
  if (any(&Lap::powerAverage)) ids.push_back("avgPower");
  if (any(&Lap::powerMax)) ids.push_back("maxPower");
  return ids;
}

std::vector<QString> addableLapColumns(const std::vector<const Lap*>& laps, const std::vector<QString>& visible,
                                       bool miles, bool finnish) {
  std::vector<QString> ids;
  for (const auto& c : lapTableColumns(miles, finnish))
    if (!isFixedLapColumn(c.id) && c.available(laps) && std::find(visible.begin(), visible.end(), c.id) == visible.end())
      ids.push_back(c.id);
  return ids;
}

}  // namespace kestrun
