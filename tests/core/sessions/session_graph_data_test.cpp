// The session graph's data side: variables and chart rows, the zoom window, the time bands and the zone
// bands with their cut to a chart's window.
#include <gtest/gtest.h>

#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_bands.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_x_range.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_zone_annotations.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"

namespace kestrun {
namespace {

const DateTime kT0 = DateTime::utc(2024, 5, 2, 10, 0, 0);
DateTime at(int seconds) { return kT0.add(std::chrono::seconds(seconds)); }

TrainingSession sessionWithLaps(std::vector<Lap> laps) {
  TrainingSession s("s", "running", "garmin", kT0, kT0, at(3600), std::chrono::seconds(3600));
  TrainingSubSession seg("seg", kT0, at(3600), std::chrono::seconds(3600));
  seg.laps = std::move(laps);
  s.sessions.push_back(std::move(seg));
  return s;
}
Lap lapAt(int startSecond, int seconds) {
  return Lap("lap" + std::to_string(startSecond), at(startSecond), at(startSecond + seconds), std::chrono::seconds(seconds));
}

TEST(MultiValueGraphData, RowsJoinSeriesByExactTimeAndConvertSpeed) {
  Lap lap = lapAt(0, 10);
  lap.hrSamples.insert(at(0), 120);
  lap.hrSamples.insert(at(2), 124);
  lap.powerSamples.insert(at(1), 250.0);
  lap.speedSamples.insert(at(2), 5.0);
  Lap second = lapAt(2, 10);
  second.altitudeSamples.insert(at(2), 40.0);  // the same instant in another lap: a row of its own
  const auto s = sessionWithLaps({lap, second});

  EXPECT_EQ(MultiValueGraphData::availableVariables(s), (std::vector<std::string>{"hr", "speed", "power", "altitude"}));
  const auto rows = MultiValueGraphData::prepareChartData(s);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].valueOf("hr"), 120);
  EXPECT_FALSE(rows[0].valueOf("power"));
  EXPECT_EQ(rows[1].valueOf("power"), 250);
  EXPECT_EQ(rows[1].timestamp, at(1));
  EXPECT_EQ(rows[2].valueOf("hr"), 124);
  EXPECT_DOUBLE_EQ(*rows[2].valueOf("speed"), 18.0);
  EXPECT_EQ(rows[2].lapIndex, 0);
  EXPECT_EQ(rows[3].lapIndex, 1);
  EXPECT_EQ(rows[3].valueOf("altitude"), 40);
  EXPECT_DOUBLE_EQ(rows[3].x, static_cast<double>(at(2).millisecondsSinceEpoch()));
}

TEST(MultiValueGraphData, SessionWithoutSamplesHasNothing) {
  EXPECT_TRUE(MultiValueGraphData::availableVariables(sessionWithLaps({lapAt(0, 5)})).empty());
  EXPECT_TRUE(MultiValueGraphData::prepareChartData(sessionWithLaps({})).empty());
}

TEST(MultiValueGraphPlotXRange, ZoomStepsOfTheWorkedExamples) {
  MultiValueGraphPlotXRange r(0, 100000);
  EXPECT_EQ(r.zoomLevel(), 1);
  r.zoomIn();
  EXPECT_NEAR(*r.visibleMinX(), 16666.67, 0.01);
  EXPECT_NEAR(*r.visibleMaxX(), 83333.33, 0.01);
  EXPECT_NEAR(r.zoomLevel(), 1.5, 1e-9);
  MultiValueGraphPlotXRange twice = r;
  twice.zoomIn();
  EXPECT_NEAR(*twice.visibleMinX(), 27777.78, 0.01);
  EXPECT_NEAR(*twice.visibleMaxX(), 72222.22, 0.01);
  r.zoomOut();  // covers the whole range
  EXPECT_FALSE(r.isZoomed());
}

TEST(MultiValueGraphPlotXRange, ZoomOutAndDataBoundsOfTheWorkedExamples) {
  struct Case {
    double lo, hi;
    bool zoomed;
    double wantLo, wantHi;
  };
  // Left end clamped, not shifted; right end clamped (width 75 000 < 99 000).
  for (const Case& c : {Case{0, 20000, true, 0, 25000}, Case{40000, 100000, true, 25000, 100000},
                        Case{20000, 80000, true, 5000, 95000}, Case{10000, 90000, false, 0, 0}}) {
    SCOPED_TRACE(c.lo);
    MultiValueGraphPlotXRange w(0, 100000);
    w.setVisibleRange(c.lo, c.hi);
    w.zoomOut();
    ASSERT_EQ(w.isZoomed(), c.zoomed);
    if (!c.zoomed) continue;
    EXPECT_DOUBLE_EQ(*w.visibleMinX(), c.wantLo);
    EXPECT_DOUBLE_EQ(*w.visibleMaxX(), c.wantHi);
  }
  MultiValueGraphPlotXRange w(0, 100000);
  w.setVisibleRange(40000, 60000);
  w.updateDataBounds(0, 30000);  // both ends clamp to 30 000: reset
  EXPECT_FALSE(w.isZoomed());
  w.setVisibleRange(10000, 20000);
  w.updateDataBounds(0, 15000);
  EXPECT_EQ(w.visibleMaxX(), 15000);
  w.reset();
  EXPECT_FALSE(w.isZoomed());
}

TEST(MultiValueGraphPlotXRange, SingleRowAndEmptyWindowStayUnzoomed) {
  MultiValueGraphPlotXRange one(5, 5);
  one.zoomIn();
  EXPECT_FALSE(one.isZoomed());
  EXPECT_EQ(one.zoomLevel(), 1);
  one.zoomOut();
  EXPECT_FALSE(one.isZoomed());
}

TEST(MultiValueGraphPlotBands, SelectionTrimAndLapMarkersInOrder) {
  std::vector<Lap> laps;
  for (int i = 0; i < 12; ++i) laps.push_back(lapAt(i * 300, 300));
  const auto s = sessionWithLaps(laps);
  const std::vector<Argb> palette{0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0, 0xFFF44336, 0xFFFFEB3B, 0xFF009688, 0xFFE91E63};
  const auto bands = MultiValueGraphPlotBands::plotRangeAnnotations(0xFF3B82F6, palette, at(600), at(120), s, at(60), at(3000));
  ASSERT_TRUE(bands);
  EXPECT_TRUE(bands->horizontal.empty());
  ASSERT_EQ(bands->vertical.size(), 1u + 2u + 12u);
  // A selection dragged backwards still runs from the earlier time.
  EXPECT_EQ(bands->vertical[0].from, chartX(at(120)));
  EXPECT_EQ(bands->vertical[0].to, chartX(at(600)));
  EXPECT_EQ(bands->vertical[0].color, 0x333B82F6u);
  EXPECT_EQ(bands->vertical[1].from, chartX(at(0)));
  EXPECT_EQ(bands->vertical[1].to, chartX(at(60)));
  EXPECT_EQ(bands->vertical[2].to, chartX(at(3600)));
  EXPECT_EQ(bands->vertical[2].color, 0x593B82F6u);
  // Twelve laps with eight colours: laps 9 to 12 take the first four again, at 45 %.
  for (size_t lap = 0; lap < 12; ++lap) {
    const auto& marker = bands->vertical[3 + lap];
    EXPECT_EQ(marker.from, marker.to);
    EXPECT_EQ(marker.color, colorWithOpacity(palette[lap % 8], 0.45)) << lap;
  }
  EXPECT_EQ(bands->vertical[3 + 8].color, bands->vertical[3].color);
  EXPECT_EQ(bands->vertical[3 + 11].color, bands->vertical[3 + 3].color);
  EXPECT_FALSE(MultiValueGraphPlotBands::plotRangeAnnotations(0xFF3B82F6, palette, std::nullopt, std::nullopt,
                                                              sessionWithLaps({}), std::nullopt, std::nullopt));
}

TEST(MultiValueGraphPlotZoneAnnotations, ZoneBandsByKeyAndUnit) {
  GraphSettingsNotifier settings({"hr", "pace", "power"});
  AthleteSettings athlete = AthleteSettings::defaultSettings();
  athlete.heartRateZones.push_back({"Zone 6", 181, 200});
  athlete.paceZones = {{"Easy", 6.5, 5.5}};
  athlete.powerZones = {{"Z1", 0, 55}, {"Z2", 56, 75}};
  athlete.ftp = 300;
  const analytics::OptimalZoneResult optimal{140, 150, 12, 0.4};
  EXPECT_TRUE(MultiValueGraphPlotZoneAnnotations::forVariable(athlete, optimal, settings, "hr").empty());

  settings.toggleHRZones(true);
  settings.toggleOptimalHRZone(true);
  settings.togglePaceZones(true);
  settings.togglePowerZones(true);
  const auto hr = MultiValueGraphPlotZoneAnnotations::forVariable(athlete, optimal, settings, "hr");
  ASSERT_EQ(hr.size(), 7u);
  EXPECT_EQ(hr[0].from, 0);
  EXPECT_EQ(hr[0].to, 117);
  EXPECT_EQ(hr[0].color, colorWithOpacity(0xFF9AA5B1, 0.2));
  EXPECT_EQ(hr[5].color, colorWithOpacity(0xFF9E9E9E, 0.2));  // a sixth zone is grey
  EXPECT_EQ(hr[6].from, 140);
  EXPECT_EQ(hr[6].color, colorWithOpacity(0xFF22C55E, 0.15));
  EXPECT_TRUE(MultiValueGraphPlotZoneAnnotations::forVariable(std::nullopt, std::nullopt, settings, "hr").empty());

  const auto pace = MultiValueGraphPlotZoneAnnotations::forVariable(athlete, optimal, settings, "pace");
  ASSERT_EQ(pace.size(), 1u);
  EXPECT_DOUBLE_EQ(pace[0].from, 390);
  EXPECT_DOUBLE_EQ(pace[0].to, 330);
  EXPECT_EQ(pace[0].color, colorWithOpacity(0xFF9DB4C0, 0.25));
  athlete.speedUnit = SpeedUnit::miles;  // minutes per mile onto the rows' s/km
  const auto miles = MultiValueGraphPlotZoneAnnotations::forVariable(athlete, optimal, settings, "pace");
  EXPECT_NEAR(miles[0].from, 390 / 1.60934, 1e-9);

  const auto power = MultiValueGraphPlotZoneAnnotations::forVariable(athlete, optimal, settings, "power");
  ASSERT_EQ(power.size(), 2u);
  EXPECT_DOUBLE_EQ(power[1].from, 168);
  EXPECT_DOUBLE_EQ(power[1].to, 225);
  EXPECT_EQ(power[1].color, colorWithOpacity(0xFF4A90C2, 0.2));
  athlete.ftp = 0;
  EXPECT_TRUE(MultiValueGraphPlotZoneAnnotations::forVariable(athlete, optimal, settings, "power").empty());
  EXPECT_TRUE(MultiValueGraphPlotZoneAnnotations::forVariable(athlete, optimal, settings, "cadence").empty());
}

TEST(MultiValueGraphPlotZoneAnnotations, MergeAndCutToTheWindow) {
  using Z = MultiValueGraphPlotZoneAnnotations;
  EXPECT_FALSE(Z::mergeVerticalAndHorizontal({}, std::nullopt));
  ChartRangeAnnotations plot;
  plot.horizontal = {{PlotLineOrientation::horizontal, 1, 2, 0}};  // never taken
  plot.vertical = {{PlotLineOrientation::vertical, 50, 150, 1}, {PlotLineOrientation::vertical, 100, 100, 2},
                   {PlotLineOrientation::vertical, 99.9, 99.9, 3}, {PlotLineOrientation::vertical, 300, 400, 4}};
  const std::vector<PlotRangeBand> zones{{PlotLineOrientation::horizontal, 120, 195, 5},
                                         {PlotLineOrientation::horizontal, 200, 260, 6},
                                         {PlotLineOrientation::horizontal, 90, 60, 7}};
  const auto merged = Z::mergeVerticalAndHorizontal(zones, plot);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->horizontal.size(), 3u);
  EXPECT_EQ(merged->vertical.size(), 4u);
  // Window x 100..200, y 100..190: the selection cut, the marker at the first x kept, the one just
  // outside dropped; a zone cut at the top, a zone wholly outside dropped.
  const auto cut = Z::clampToWindow(merged, 200, 190, 100, 100);
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->vertical.size(), 2u);
  EXPECT_EQ(cut->vertical[0].from, 100);
  EXPECT_EQ(cut->vertical[0].to, 150);
  EXPECT_EQ(cut->vertical[1].color, 2u);
  ASSERT_EQ(cut->horizontal.size(), 1u);
  EXPECT_EQ(cut->horizontal[0].from, 120);
  EXPECT_EQ(cut->horizontal[0].to, 190);
  EXPECT_FALSE(Z::clampToWindow(std::nullopt, 1, 1, 0, 0));
}

}  // namespace
}  // namespace kestrun
