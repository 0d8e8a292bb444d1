// Screenshots of every kind of plot the canvas draws, light and dark, under <build>/gallery/charts/: realistic
// series through the chart engine, the cursor with its card, a five-hour ride and the three timelines.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "chart_canvas_support.h"
#include "core/graph/activity/activity_class_data.h"
#include "core/graph/plot/chart_tooltip_content.h"
#include "core/graph/sleep/sleep_chart_data.h"
#include "support/gallery_shots.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/activity/activity_class_graph.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/sleep/sleep_hypnogram_graph.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/sleep/sleep_multi_type_graph.h"

namespace kestrun {
namespace {

using namespace chart_canvas_test;

// Deterministic wiggles for realistic series.
struct Wiggle {
  uint32_t seed;
  double operator()(double amplitude) {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5) * 2 * amplitude;
  }
};

std::vector<double> walk(size_t n, double start, double amplitude, double pull, double mean, uint32_t seed) {
  Wiggle w{seed};
  std::vector<double> out;
  double v = start;
  for (size_t i = 0; i < n; ++i) {
    v += w(amplitude) + (mean - v) * pull;
    out.push_back(std::round(v * 10) / 10);
  }
  return out;
}

struct GalleryCase {
  const char* name;
  std::function<BuiltChart(ChartHoverController&)> build;
  std::function<std::optional<ChartTooltipData>()> card{};
  std::function<void(ChartHoverController&)> cursor{};
};

KestrunVariable composite(const char* metric, GraphType type, std::vector<KestrunVariable> children) {
  KestrunVariable v = series(metric, type, 0xFF64748Bu);
  v.children = std::move(children);
  return v;
}

std::vector<GalleryCase> galleryCases() {
  static const auto daily90 = days(2024, 3, 1, 90);
  static const auto daily45 = days(2024, 4, 1, 45);
  static const auto daily30 = days(2024, 5, 1, 30);
  static const auto weeks16 = days(2024, 1, 1, 16, 7);
  static const auto weeks26 = days(2023, 10, 2, 26, 7);
  const ChartOptions daily{XAxisType::date, 640};
  const ChartOptions weekly{XAxisType::week, 640};
  std::vector<GalleryCase> cases;

  cases.push_back({"line", [=](ChartHoverController& h) {
                     auto v = series("health.resting_hr", GraphType::line, 0xFFE11D48u, "Resting HR");
                     return buildChart({{v, datedRows("date", daily90, {{valueKey(v), walk(90, 52, 1.4, 0.15, 51, 7)}})}},
                                       h, daily);
                   }});
  cases.push_back({"smooth_line", [=](ChartHoverController& h) {
                     auto v = series("training.load", GraphType::smoothLine, 0xFF7C3AEDu, "Weekly load");
                     return buildChart({{v, datedRows("week", weeks26, {{valueKey(v), walk(26, 380, 90, 0.2, 420, 11)}})}},
                                       h, weekly);
                   }});
  cases.push_back({"area", [=](ChartHoverController& h) {
                     auto v = series("daily.steps", GraphType::area, 0xFF0EA5E9u, "Steps");
                     auto steps = walk(45, 9000, 2600, 0.3, 9500, 3);
                     for (auto& s : steps) s = std::max(1500.0, std::round(s));
                     ChartOptions o = daily;
                     o.startYFromZero = true;
                     return buildChart({{v, datedRows("date", daily45, {{valueKey(v), steps}})}}, h, o);
                   }});
  cases.push_back({"point", [=](ChartHoverController& h) {
                     auto v = series("training.heart_rate_avg", GraphType::point, 0xFFF97316u, "Average HR");
                     auto ys = walk(45, 142, 6, 0.3, 140, 5);
                     for (size_t i = 0; i < ys.size(); ++i)
                       if (i % 3 == 1) ys[i] = NAN;  // rest days
                     return buildChart({{v, datedRows("date", daily45, {{valueKey(v), ys}})}}, h, daily);
                   }});
  cases.push_back({"range", [=](ChartHoverController& h) {
                     auto low = child("health.hr_min", 0xFF0EA5E9u, 0), high = child("health.hr_max", 0xFF0EA5E9u, 1);
                     auto v = composite("health.hr_range", GraphType::range, {low, high});
                     v.color = 0xFF0EA5E9u;
                     auto lows = walk(45, 48, 1.5, 0.2, 48, 21), highs = walk(45, 150, 12, 0.25, 145, 22);
                     return buildChart({{v, datedRows("date", daily45, {{childKey(low), lows}, {childKey(high), highs}})}},
                                       h, daily);
                   }});
  cases.push_back({"bar_negative_limits", [=](ChartHoverController& h) {
                     auto v = series("daily.energy_balance", GraphType::bar, 0xFF64748Bu, "Energy balance");
                     v.limits = {GraphLimit{"surplus", 400, 0xFF16A34Au, LimitType::moreThan},
                                 GraphLimit{"deficit", -300, 0xFFDC2626u, LimitType::lessThan}};
                     auto ys = walk(30, 100, 380, 0.35, 50, 9);
                     ys[12] = 640;  // a feast day
                     ys[24] = 455;
                     return buildChart({{v, datedRows("date", daily30, {{valueKey(v), ys}})}}, h, daily);
                   }});
  auto zoneChildren = [] {
    const Argb colors[] = {0xFF9AA5B1u, 0xFF4A90C2u, 0xFF4CAF7Au, 0xFFF0A040u, 0xFFE0524Du};
    std::vector<KestrunVariable> out;
    for (int z = 0; z < 5; ++z) out.push_back(child("training.hr_zone_" + std::to_string(z + 1), colors[z], z));
    for (int z = 0; z < 5; ++z) out[static_cast<size_t>(z)].name = "Zone " + std::to_string(z + 1);
    return out;
  };
  auto zoneRows = [=](const std::vector<KestrunVariable>& children) {
    std::vector<std::pair<std::string, std::vector<double>>> values;
    const double base[] = {90, 160, 120, 45, 15};
    for (size_t z = 0; z < children.size(); ++z) {
      auto ys = walk(16, base[z], base[z] * 0.35, 0.3, base[z], 30 + static_cast<uint32_t>(z));
      for (auto& y : ys) y = std::max(0.0, std::round(y));
      values.emplace_back(childKey(children[z]), ys);
    }
    return datedRows("week", weeks16, values);
  };
  for (auto [name, type] : {std::pair{"stacked_bar", GraphType::stackedBar},
                            {"stacked_bar_100", GraphType::stackedBar100},
                            {"stacked_area", GraphType::stackedArea},
                            {"stacked_area_100", GraphType::stackedArea100}}) {
    cases.push_back({name, [=](ChartHoverController& h) {
                       const auto children = zoneChildren();
                       auto v = composite("training.hr_zones", type, children);
                       return buildChart({{v, zoneRows(children)}}, h, weekly);
                     }});
  }
  cases.push_back({"bars_under_line_secondary_axis", [=](ChartHoverController& h) {
                     auto distance = series("training.distance_km", GraphType::bar, 0xFF0EA5E9u, "Distance");
                     auto hr = series("training.heart_rate_avg", GraphType::line, 0xFFE11D48u, "Average HR");
                     hr.yAxisSide = YAxisSide::right;
                     auto km = walk(16, 42, 14, 0.3, 45, 41);
                     km[6] = NAN;  // a week off: an empty slot
                     auto bpm = walk(16, 138, 3, 0.3, 140, 42);
                     bpm[6] = NAN;
                     const auto rows = datedRows("week", weeks16, {{valueKey(distance), km}});
                     const auto hrRows = datedRows("week", weeks16, {{valueKey(hr), bpm}});
                     ChartOptions o = weekly;
                     o.startYFromZero = true;
                     return buildChart({{distance, rows}, {hr, hrRows}}, h, o);
                   }});
  cases.push_back({"difference_shading", [=](ChartHoverController& h) {
                     auto now = series("training.duration_min", GraphType::line, 0xFF16A34Au, "This period");
                     auto before = series("training.duration_min_previous", GraphType::line, 0xFFF97316u, "Previous");
                     before.key = "previous";
                     ChartOptions o = daily;
                     o.fillBetweenPeriodOverPeriod = true;
                     return buildChart({{now, datedRows("date", daily30, {{valueKey(now), walk(30, 60, 18, 0.3, 62, 51)}})},
                                        {before, datedRows("date", daily30, {{valueKey(before), walk(30, 55, 14, 0.3, 55, 52)}})}},
                                       h, o);
                   }});
  cases.push_back({"value_labels_all", [=](ChartHoverController& h) {
                     auto v = series("body.weight", GraphType::line, 0xFF0891B2u, "Weight");
                     v.valueLabelMode = GraphValueLabelMode::all;
                     ChartOptions o = weekly;
                     o.showDots = true;
                     return buildChart({{v, datedRows("week", days(2024, 1, 1, 10, 7), {{valueKey(v), walk(10, 72.4, 0.6, 0.2, 72, 61)}})}},
                                       h, o);
                   }});
  cases.push_back({"value_labels_extremes_overlays", [=](ChartHoverController& h) {
                     auto v = series("health.hrv", GraphType::line, 0xFF7C3AEDu, "HRV");
                     v.valueLabelMode = GraphValueLabelMode::extremes;
                     ChartOptions o = daily;
                     o.overlays = true;
                     o.showDots = true;
                     return buildChart({{v, datedRows("date", daily45, {{valueKey(v), walk(45, 58, 6, 0.2, 60, 71)}})}}, h, o);
                   }});
  cases.push_back({"cursor_card",
                   [=](ChartHoverController& h) {
                     auto a = series("training.tss", GraphType::line, 0xFF2563EBu, "Training stress");
                     auto b = series("training.tss_plan", GraphType::smoothLine, 0xFF9333EAu, "Planned");
                     return buildChart({{a, datedRows("date", daily30, {{valueKey(a), walk(30, 80, 25, 0.3, 85, 81)}})},
                                        {b, datedRows("date", daily30, {{valueKey(b), walk(30, 75, 10, 0.3, 80, 82)}})}},
                                       h, daily);
                   },
                   [] {
                     ChartTooltipData d;
                     d.title = "May 18, 2024";
                     d.entries.push_back({"Training stress", "96", 0xFF2563EBu, kChartGlyphLine});
                     d.entries.push_back({"Planned", "82", 0xFF9333EAu, kChartGlyphLine});
                     d.tags = {{"Race week", 0xFFDC2626u}, {"Altitude", 0xFF0891B2u}, {"Travel", 0xFFF59E0Bu}};
                     d.footer = buildDifferenceFooter({{0xFF2563EBu, "a", "training.tss", false, 96},
                                                       {0xFF9333EAu, "b", "training.tss_plan", false, 82}});
                     return std::optional(d);
                   },
                   [](ChartHoverController& h) { h.showAtX(localDayMs(2024, 5, 18)); }});
  return cases;
}

class ChartCanvasGallery : public ::testing::TestWithParam<bool> {};

TEST_P(ChartCanvasGallery, WritesEveryPlotKind) {
  const bool dark = GetParam();
  ThemeManager::instance().setDarkMode(dark);
  ThemeManager::instance().install();
  const QString theme = dark ? "dark" : "light";
  QDir().mkpath(test::galleryDir() + "/charts");
  for (auto& c : galleryCases()) {
    ChartWindow w;
    showChart(w, c.build(w.hover), 640, 300, c.card);
    if (c.cursor) {
      c.cursor(w.hover);
      const auto& layer = w.built.spec.layers.back();
      w.hover.updateIndicatorsForBars(layer.lineList());
    }
    ASSERT_FALSE(w.built.spec.layers.empty()) << c.name;
    test::saveGrab(w.stack.get(), "charts/" + QString(c.name) + "_" + theme);
    if (c.card) {
      EXPECT_TRUE(w.stack->overlay()->lastCardRect()) << c.name;
    }
  }

  // The five-hour ride at the benchmark's size, with the cursor on an interval.
  {
    ChartWindow w;
    showChart(w, rideChart(w.hover, 1200), 1200, 400, [] {
      ChartTooltipData d;
      d.title = "10:47:12";
      d.entries = {{"Power", "318 W", 0xFF7C3AEDu, kChartGlyphArea}, {"Heart rate", "161 bpm", 0xFFE11D48u, kChartGlyphLine}};
      return std::optional(d);
    });
    const auto& power = w.built.spec.layers[0].lineList()[0].points;
    w.hover.showAtX(power[6432].x);
    w.hover.updateIndicatorsForBars(w.built.spec.layers[0].lineList());
    test::saveGrab(w.stack.get(), "charts/ride_18000_" + theme);
  }

  // The timelines of one night and one day.
  std::map<DateTime, SleepStage> night;
  const SleepStage cycle[] = {SleepStage::light, SleepStage::deep, SleepStage::light, SleepStage::rem};
  DateTime t = DateTime::local(2024, 5, 2, 22, 47);
  night[t] = SleepStage::awake;
  Wiggle wig{99};
  t = t.add(std::chrono::minutes(12));
  for (int k = 0; t.isBefore(DateTime::local(2024, 5, 3, 6, 38)); ++k) {
    night[t] = cycle[k % 4];
    t = t.add(std::chrono::minutes(static_cast<int>(18 + wig(12) + (k % 4 == 1 ? 10 - k : 0))));
    if (k == 9) {
      night[t] = SleepStage::awake;
      t = t.add(std::chrono::minutes(4));
    }
  }
  night[DateTime::local(2024, 5, 3, 6, 38)] = SleepStage::awake;
  night[DateTime::local(2024, 5, 3, 6, 52)] = SleepStage::awake;
  {
    SleepHypnogramGraphView view(sleepHypnogramPointsFromTimeline(night), SleepStageLabels{}, "No sleep data");
    view.resize(720, 240);
    view.show();
    QApplication::processEvents();
    view.plot()->controller().showAtX(static_cast<double>(DateTime::local(2024, 5, 3, 1, 23).millisecondsSinceEpoch()));
    test::saveGrab(&view, "charts/hypnogram_" + theme);
  }
  {
    std::vector<SleepSampleSeries> series = {{"hr", "Heart rate", 0xFFE11D48u, {}},
                                             {"hrv", "HRV", 0xFF7C3AEDu, {}},
                                             {"breathing", "Breathing", 0xFF0EA5E9u, {}}};
    Wiggle w{7};
    const DateTime start = DateTime::local(2024, 5, 2, 22, 50);
    double hr = 62, hrv = 45, br = 15;
    for (int m = 0; m < 470; m += 5) {
      hr += (52 - hr) * 0.05 + w(1.2);
      hrv += (62 - hrv) * 0.05 + w(4);
      br += (14.2 - br) * 0.1 + w(0.3);
      series[0].points.push_back({start.add(std::chrono::minutes(m)), hr});
      series[1].points.push_back({start.add(std::chrono::minutes(m)), hrv});
      if (m % 10 == 0) series[2].points.push_back({start.add(std::chrono::minutes(m)), br});
    }
    SleepMultiTypeGraphBody body(series, {});
    body.resize(720, 260);
    body.show();
    QApplication::processEvents();
    body.plot()->controller().showAtX(
        static_cast<double>(start.add(std::chrono::minutes(200)).millisecondsSinceEpoch()));
    body.plot()->controller().updateIndicatorsForBars(body.plot()->stack()->canvas()->spec().layers[0].lineList());
    test::saveGrab(&body, "charts/night_chart_" + theme);
  }
  {
    std::map<DateTime, int> day;
    Wiggle w{5};
    const DateTime start = DateTime::local(2024, 5, 2, 0, 0);
    for (int m = 0; m < 1440; m += 10) {
      const int hour = m / 60;
      int c = hour < 7 ? 1 : hour < 8 ? 2 : hour < 17 ? (hour == 12 ? 4 : 2) : hour < 18 ? 5 : hour < 22 ? 3 : 1;
      if (w(1) > 0.7) c = std::clamp(c + 1, 0, 5);
      if (hour == 9 && m % 60 < 30) c = 0;  // watch off in the shower
      day[start.add(std::chrono::minutes(m))] = c;
    }
    day[start.add(std::chrono::minutes(1439))] = 1;
    ActivityClassGraphView view(activityClassPointsFromTimeline(day));
    view.resize(720, 240);
    view.show();
    QApplication::processEvents();
    view.plot()->controller().showAtX(static_cast<double>(start.add(std::chrono::minutes(17 * 60 + 24)).millisecondsSinceEpoch()));
    test::saveGrab(&view, "charts/activity_classes_" + theme);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, ChartCanvasGallery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

}  // namespace
}  // namespace kestrun
