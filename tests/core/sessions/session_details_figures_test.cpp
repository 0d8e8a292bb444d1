// The texts of a session's page: lap colours, durations and paces, summary figures, statistics rows and the
// laps table's columns, in both units.
#include <gtest/gtest.h>

#include "core/features/training/session_details/session_details_figures.h"
#include "core/features/training/session_details/session_page_sources.h"
#include "session_store_fixture.h"

namespace kestrun {
namespace {

using testing::makeSession;
using testing::SessionShape;

TEST(SessionDetailsFigures, LapColoursRepeatAfterEighteen) {
  const auto twenty = lapColorsFor(makeSession({.lapCount = 20, .lapSeconds = 5}));
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_EQ(twenty[0], 0xFFF44336u);
  EXPECT_EQ(twenty[17], 0xFF607D8Bu);
  EXPECT_EQ(twenty[18], 0xFFF44336u);
  EXPECT_EQ(twenty[19], 0xFFE91E63u);
  EXPECT_TRUE(lapColorsFor(makeSession({.lapCount = 0})).empty());
}

TEST(SessionDetailsFigures, DurationPaceAndSectionTexts) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  for (const Case& c : {Case{3723, "01:02:03"}, Case{0, "00:00:00"}, Case{360000, "100:00:00"}})
    EXPECT_EQ(formatSessionDuration(c.seconds), c.text);
  EXPECT_EQ(formatPaceText(305), "5:05");
  EXPECT_EQ(formatPaceText(359.7), "6:00");
  EXPECT_EQ(formatPaceText(0), "-");
  EXPECT_EQ(formatSectionDuration(59), "0:59");
  EXPECT_EQ(formatSectionDuration(4503), "75:03");
  EXPECT_EQ(formatSectionDuration(std::nullopt), "-");
  EXPECT_EQ(formatSectionPace(299.6), "5:00/km");
  EXPECT_EQ(formatSectionPace(std::nan("")), "-");
  EXPECT_EQ(sectionColor(6), sectionColor(0));
}

TEST(SessionDetailsFigures, SummaryInKilometresOrMiles) {
  auto s = makeSession();
  s.totalDistance = 10000;
  s.caloriesTotal = 0;
  const auto metric = summaryFigures(s, false, "2024-03-15", "garmin");
  const auto miles = summaryFigures(s, true, "2024-03-15", "garmin");
  const auto distance = [](const std::vector<SummaryFigure>& f) {
    for (const auto& x : f)
      if (x.label == "Distance") return x;
    return SummaryFigure{};
  };
  EXPECT_EQ(distance(metric), (SummaryFigure{"Distance", "10.00", QString("km")}));
  EXPECT_EQ(distance(miles), (SummaryFigure{"Distance", "6.21", QString("mi")}));
  for (const auto& f : metric) EXPECT_NE(f.label, "Calories");  // 0 is not shown
  EXPECT_EQ(metric[1].label, "Device");
  EXPECT_EQ(metric[3].value, "00:20:00");
  // Vendor loads only for Polar.
  s.polarCardioLoad = 42.3;
  s.polarCardioLoadInterpretation = "medium";
  EXPECT_EQ(summaryFigures(s, false, "", "").back().label, "Distance");
  s.integration = "polar";
  EXPECT_EQ(summaryFigures(s, false, "", "").back(), (SummaryFigure{"Cardio Load", "42.3", QString("medium")}));
}

TEST(SessionDetailsFigures, StatisticsRowsTakeTheLowestPositiveSample) {
  auto s = makeSession({.lapCount = 1, .lapSeconds = 3});
  s.paceAverage = 300;
  s.cadenceAverage = 0;
  s.cadenceMax = 0;
  Lap& lap = s.sessions[0].laps[0];
  lap.hrSamples = {};
  lap.hrSamples.insert(s.startTime, 0);
  lap.hrSamples.insert(s.startTime.add(std::chrono::seconds(1)), 120);
  lap.hrSamples.insert(s.startTime.add(std::chrono::seconds(2)), 131);
  const auto rows = statisticRows(s, true);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], (StatisticRow{"Pace", "-", "-", "8:03", "min/mi"}));
  EXPECT_EQ(rows[1].min, "120");
  EXPECT_EQ(rows[2].unit, "mph");
  // Without laps every Min is "-" (Altitude reads the session).
  auto noLaps = makeSession({.lapCount = 0});
  noLaps.altitudeMin = 12;
  noLaps.altitudeMax = 30;
  for (const auto& r : statisticRows(noLaps, false)) EXPECT_EQ(r.min, r.label == "Altitude" ? "12" : "-") << r.label.toStdString();
  // Normalised power 0 gives no row.
  s.normalizedPower = 0;
  for (const auto& r : statisticRows(s, false)) EXPECT_NE(r.label, "Norm. Power");
}

TEST(SessionDetailsFigures, LapColumnsDefaultsMenuAndUnits) {
  auto s = makeSession({.lapCount = 2});
  for (auto& lap : s.sessions[0].laps) lap.powerAverage = lap.powerMax = 0;
  s.sessions[0].laps[1].powerAverage = 210;
  s.sessions[0].laps[1].powerMax = 260;
  const auto laps = allLaps(s);
  const std::vector<QString> desktop = {"index", "duration", "distance", "avgHr", "maxHr",
                                        "avgSpeed", "maxSpeed", "avgPower", "maxPower"};
  EXPECT_EQ(defaultLapColumns(laps, false), desktop);
  EXPECT_EQ(defaultLapColumns(laps, true), (std::vector<QString>{"index", "duration", "distance"}));
  EXPECT_EQ(addableLapColumns(laps, desktop, false, false),
            (std::vector<QString>{"avgCadence", "maxCadence", "calories"}));

  Lap mile("m", s.startTime, s.startTime.add(std::chrono::seconds(360)), std::chrono::milliseconds(360700));
  mile.totalDistance = 1609.34;
  mile.powerAverage = 0;
  std::map<QString, QString> cells, headers;
  for (const auto& c : lapTableColumns(true, false)) {
    cells[c.id] = c.cell(mile, 0);
    headers[c.id] = c.label;
  }
  EXPECT_EQ(cells["distance"], "1.00");
  EXPECT_EQ(cells["avgSpeed"], "10.0");
  EXPECT_EQ(cells["duration"], "00:06:00");
  EXPECT_EQ(cells["avgPower"], "-");
  EXPECT_EQ(headers["distance"], "Distance (mi)");
  EXPECT_EQ(headers["avgSpeed"], "Avg speed (mph)");
  EXPECT_EQ(lapTableColumns(false, true)[1].label, "Kesto");
  // A lap of no whole second has no average speed instead of a division by zero.
  Lap instant("i", s.startTime, s.startTime, std::chrono::milliseconds(400));
  instant.totalDistance = 3;
  EXPECT_EQ(lapTableColumns(false, false)[5].cell(instant, 0), "-");
}

}  // namespace
}  // namespace kestrun
