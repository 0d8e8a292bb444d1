#pragma once
// What the page of one recorded session writes: lap colours, summary figures, the statistics rows and the
// laps table's column catalogue. Pure functions of a session in stored units (metres, m/s, s/km) and the
// athlete's speed unit, so the page and its tests read the same texts.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/features/training/model/training_session.h"

namespace kestrun {

struct AthleteSettings;

// 18 lap colours (ARGB) used in lap order, from the first again after the last.
const std::vector<uint32_t>& lapColorPalette();
std::vector<uint32_t> lapColorsFor(const TrainingSession& session);
std::vector<const Lap*> allLaps(const TrainingSession& session);

// Hours, two-digit minutes and seconds, left-padded with zeros to 8 characters (3723 -> 01:02:03).
QString formatSessionDuration(int64_t seconds);
// Whole minutes and two-digit seconds of a pace rounded to whole seconds; "-" when not above 0.
QString formatPaceText(double secondsPerUnit);

struct SummaryFigure {
  QString label;
  QString value;
  std::optional<QString> unit;
  bool operator==(const SummaryFigure&) const = default;
};
// The summary row in its order and conditions; `dateText` and `integrationName` come from the view's helpers.
std::vector<SummaryFigure> summaryFigures(const TrainingSession& session, bool miles, const QString& dateText,
                                          const QString& integrationName);

struct StatisticRow {
  QString label, min, max, avg, unit;
  bool operator==(const StatisticRow&) const = default;
};
// The lowest positive sample of a metric over all laps, with the fallbacks of the statistics table.
double minValueFromLaps(const TrainingSession& session, const std::string& metric);
std::vector<StatisticRow> statisticRows(const TrainingSession& session, bool miles);

struct LapTableColumn {
  QString id;
  QString label;
  std::function<bool(const std::vector<const Lap*>&)> available;
  std::function<QString(const Lap&, int index)> cell;
};
// The fourteen columns in add-menu order, for the unit and language.
std::vector<LapTableColumn> lapTableColumns(bool miles, bool finnish);
bool isFixedLapColumn(const QString& id);
std::vector<QString> defaultLapColumns(const std::vector<const Lap*>& laps, bool phone);
// Offered, not visible and not fixed, in catalogue order.
std::vector<QString> addableLapColumns(const std::vector<const Lap*>& laps, const std::vector<QString>& visible,
                                       bool miles, bool finnish);

}  // namespace kestrun
