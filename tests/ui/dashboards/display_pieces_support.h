#pragma once
// Realistic records of the display-piece tests and gallery: sessions of a week, a night, an interval
// template, heart-rate zone rows and a stat-card widget.
#include <QLabel>
#include <nlohmann/json.hpp>

#include "core/kestrun_widgets/recent_card_data.h"
#include "core/kestrun_widgets/training_session_template_data.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kit/kit_test_support.h"
#include "ui/shared/bar_list/kestrun_bar_row_list.h"

namespace kestrun::test {

inline KestrunWidgetSpecV2 statCardSpec(const std::string& title) {
  Json m = Json::parse(R"({"version":2,"id":"stat-1","kind":"visualization",
    "layout":{"x":0,"y":0,"z":0,"width":1,"height":1,"hideHeader":false},
    "data":{"type":"metricsQuery","dataset":"training","metrics":[{"key":"d","metric":"training.distance","name":"Distance","calculationType":"sum","filters":[]}],"filters":[]},
    "presentation":{"view":"statCard","calculationType":"sum","timeType":"weekly"},
    "timeRange":{"start":null,"end":null,"type":"currentCalendarWeek"},"filters":[]})");
  m["title"] = title;
  return KestrunWidgetSpecV2::fromMap(m);
}

inline TrainingCardData runCard(const std::string& id) {
  TrainingCardData d;
  d.id = id;
  d.startTime = DateTime::local(2025, 6, 18, 6, 30);
  d.sportType = "running";
  d.duration = std::chrono::seconds(3725);
  d.distance = 12345.0;
  d.hrAverage = 148;
  d.hrMax = 176;
  d.calories = 812;
  d.elevationGain = 142.0;
  d.avgPace = 302;
  d.integration = "garmin";
  return d;
}

inline TrainingCardData rideCard(const std::string& id) {
  TrainingCardData d;
  d.id = id;
  d.startTime = DateTime::local(2025, 6, 16, 17, 5);
  d.sportType = "cycling";
  d.duration = std::chrono::seconds(2 * 3600 + 14 * 60 + 9);
  d.distance = 42195.0;
  d.hrAverage = 141;
  d.elevationGain = 312.5;
  d.avgSpeed = 18.9;
  d.integration = "polar";
  return d;
}

inline TrainingCardData yogaCard(const std::string& id) {
  TrainingCardData d;
  d.id = id;
  d.startTime = DateTime::local(2025, 6, 15, 19, 0);
  d.sportType = "yoga";
  d.duration = std::chrono::minutes(45);
  d.hrAverage = 92;
  d.calories = 160;
  d.integration = "apple_health";
  return d;
}

inline SleepCardData nightCard() {
  SleepCardData d;
  d.id = "n-0618";
  d.date = DateTime::local(2025, 6, 17, 23, 12);
  d.duration = std::chrono::minutes(7 * 60 + 32);
  d.sleepScore = 84;
  d.hrAverage = 51;
  d.hrvAverage = 62;
  d.breathingAverage = 14.26;
  d.integration = "oura";
  return d;
}

inline WorkoutStepData templateStepOf(const std::string& name, const std::string& cls, double length,
                                      std::optional<std::string> target = std::nullopt) {
  WorkoutStepData s;
  s.name = name;
  s.intensityClass = cls;
  s.lengthValue = length;
  s.lengthUnit = "second";
  s.intensityTarget = std::move(target);
  return s;
}

// Warm-up, 3 × (4 min hard, 2 min easy), cool-down.
inline TrainingSessionTemplateData intervalTemplateData() {
  TrainingSessionTemplateData d;
  d.id = "t1";
  d.title = "VO2max intervals 3 × 4 min";
  d.description = "Three hard efforts at 106–120 % of FTP with equal recoveries.";
  d.workoutType = "bike";
  d.totalTimePlanned = 1.25;
  d.distancePlanned = 38500;
  d.tssPlanned = 84;
  d.ifPlanned = 0.86;
  d.caloriesPlanned = 910;
  d.elevationGainPlanned = 240;
  WorkoutStepData repeat;
  repeat.name = "Intervals";
  repeat.intensityClass = "active";
  repeat.lengthValue = 3;
  repeat.lengthUnit = "repetition";
  repeat.repeatCount = 3;
  repeat.subSteps = std::vector{templateStepOf("Hard", "active", 240, "300-340 power"), templateStepOf("Easy", "rest", 120)};
  d.structure = {templateStepOf("Warm up", "warmUp", 900, "150 power"), repeat,
                 templateStepOf("Cool down", "coolDown", 600)};
  d.tags = {{"Key session", "#EF4444"}, {"Indoor", "#3B82F6"}, {"Base", "0xFF10B981"}};
  d.createdDate = DateTime::local(2025, 5, 2, 9, 0);
  return d;
}

// Time in five heart-rate zones of a long run.
inline std::vector<KestrunBarRow> zoneRows() {
  const QColor colors[] = {QColor(0x94A3B8), QColor(0x38BDF8), QColor(0x22C55E), QColor(0xF59E0B), QColor(0xEF4444)};
  const char* times[] = {"4:12", "18:40", "41:05", "12:31", "2:09"};
  const double fractions[] = {0.05, 0.24, 0.52, 0.16, 1.4};
  std::vector<KestrunBarRow> rows;
  for (int i = 0; i < 5; ++i) {
    KestrunBarRow r;
    r.label = QString("Zone %1").arg(i + 1);
    r.value = times[i];
    r.suffix = QString("%1 %").arg(static_cast<int>(std::min(fractions[i], 1.0) * 100));
    r.fraction = fractions[i];
    r.color = colors[i];
    r.pillTitle = QString("Zone %1: %2").arg(i + 1).arg(times[i]);
    r.pillSubtitle = QString("%1–%2 bpm").arg(110 + i * 15).arg(124 + i * 15);
    r.emphasized = i == 2;
    rows.push_back(r);
  }
  return rows;
}

// Whether any text view under `root` shows `text`.
inline bool hasText(QWidget* root, const QString& text) {
  for (auto* t : root->findChildren<KestrunText*>())
    if (t->text() == text) return true;
  for (auto* t : root->findChildren<ThemedLabel*>())
    if (t->text() == text) return true;
  for (auto* t : root->findChildren<QLabel*>())
    if (t->text() == text) return true;
  return false;
}

}  // namespace kestrun::test
