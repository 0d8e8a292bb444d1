// FIT workout files of planned sessions: step and repeat indexing, durations, the target rules (pace as
// seconds per kilometre written as speeds, absolute heart rates and powers with the profile's offsets), the
// basic file, the file names, and the SDK's reading of what we write.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/features/planning/export/garmin/garmin_fit_workout_exporter.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "core/features/training/session_details/session_page_sources.h"
#include "core/fit/fit_sdk_oracle.h"
#include "core/kernel/clock.h"
#include "support/log_capture.h"

namespace kestrun {
namespace fit_workout_test {

namespace fs = std::filesystem;
using Exporter = GarminFitWorkoutExporter;

// ---- building blocks

WorkoutStep step(const std::string& name, IntensityClass c, Length length, std::optional<IntensityTarget> target = {}) {
  WorkoutStep s;
  s.name = name;
  s.intensityClass = c;
  s.length = length;
  s.intensityTarget = std::move(target);
  return s;
}

WorkoutStep block(const std::string& name, std::vector<WorkoutStep> children, std::optional<RepeatCondition> condition) {
  WorkoutStep s;
  s.name = name;
  s.type = StepType::repetition;
  s.length = {LengthUnit::repetition, 1};
  s.steps = std::move(children);
  s.repeatCondition = condition;
  return s;
}

IntensityTarget range(IntensityUnit unit, double low, double high) { return {unit, (low + high) / 2, low, high}; }
IntensityTarget single(IntensityUnit unit, double value) { return {unit, value, std::nullopt, std::nullopt}; }

TrainingSessionTemplate workout(std::vector<WorkoutStep> steps, WorkoutType type = WorkoutType::run,
                                const std::string& title = "Tempo #1 (hard)") {
  TrainingSessionTemplate t("tmpl-1", title, type, DateTime::local(2025, 1, 2));
  t.structure = std::move(steps);
  return t;
}

PlannedTrainingSession planned(const std::string& id = "plan-1", std::optional<std::string> templateId = "tmpl-1") {
  return {id, std::move(templateId), DateTime::local(2025, 3, 7, 9, 30)};
}

std::vector<WorkoutStep> intervalSession() {
  return {step("Warm up", IntensityClass::warmUp, {LengthUnit::second, 600}),
          block("Intervals",
                {step("Work", IntensityClass::active, {LengthUnit::meter, 1000}),
                 step("Rest", IntensityClass::rest, {LengthUnit::second, 90})},
                RepeatCondition::stepCount(3)),
          step("Cool down", IntensityClass::coolDown, {LengthUnit::second, 600})};
}

// Our own reading of a written file, in the units of the sub-field each value is read through: seconds,
// metres, m/s, and the stored numbers of heart rates and powers.
struct StepRow {
  int64_t index = -1;
  std::string name;
  std::optional<int64_t> durationType, targetType, intensity;
  std::optional<double> durationValue, targetValue, low, high;
  std::optional<std::string> notes;
};

::testing::AssertionResult same(const std::optional<double>& ours, const std::optional<double>& expected) {
  if (ours.has_value() == expected.has_value() && (!ours || std::fabs(*ours - *expected) < 1e-9))
    return ::testing::AssertionSuccess();
  auto text = [](const std::optional<double>& v) { return v ? std::to_string(*v) : std::string("absent"); };
  return ::testing::AssertionFailure() << text(ours) << " vs " << text(expected);
}

struct Decoded {
  fit::FitFile file;
  std::vector<StepRow> steps;
  const fit::WorkoutMessage& workout() const { return *file.messagesOf<fit::WorkoutMessage>().at(0); }
};

Decoded decode(const std::vector<uint8_t>& bytes) {
  Decoded d{fit::FitFile::fromBytes(bytes), {}};
  for (const auto* m : d.file.messagesOf<fit::WorkoutStepMessage>())
    d.steps.push_back({m->messageIndex().value_or(-1), m->workoutStepName().value_or("<none>"), m->durationType(), m->targetType(),
                       m->intensity(), m->durationValue(), m->targetValue(), m->customTargetValueLow(),
                       m->customTargetValueHigh(), m->notes()});
  return d;
}

StepRow onlyStep(const WorkoutStep& s) {
  const auto d = decode(Exporter::createWorkoutFitFile(planned(), workout({s})));
  EXPECT_EQ(d.steps.size(), 1u);
  return d.steps.at(0);
}

class FitWorkoutClock : public ::testing::Test {
 protected:
  void SetUp() override { setClock(clock_); }
  void TearDown() override { setClock(nullptr); }
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::utc(2025, 3, 1, 12));
};

// ---- structure and indexes

using FitWorkoutStructure = FitWorkoutClock;

TEST_F(FitWorkoutStructure, RepeatBlocksWriteChildrenThenARepeatStepPointingBack) {
  const auto d = decode(Exporter::createWorkoutFitFile(planned(), workout(intervalSession())));
  ASSERT_EQ(d.steps.size(), 5u);
  EXPECT_EQ(d.workout().numValidSteps(), 5);
  const std::vector<std::string> names = {"Warm up", "Work", "Rest", "Intervals", "Cool down"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(d.steps[i].index, static_cast<int64_t>(i));
    EXPECT_EQ(d.steps[i].name, names[i]);
  }
  const StepRow& repeat = d.steps[3];
  EXPECT_EQ(repeat.durationType, 6);   // repeat_until_steps_cmplt
  EXPECT_TRUE(same(repeat.durationValue, 1));  // back to "Work"
  EXPECT_TRUE(same(repeat.targetValue, 3));
  EXPECT_FALSE(repeat.targetType || repeat.low || repeat.high || repeat.notes);
  EXPECT_EQ(d.steps[0].intensity, 2);
  EXPECT_EQ(d.steps[1].intensity, 0);
  EXPECT_EQ(d.steps[2].intensity, 1);
  EXPECT_EQ(d.steps[4].intensity, 3);
  EXPECT_EQ(d.steps[1].notes, "Work");
}

TEST_F(FitWorkoutStructure, NestedEmptyAndConditionlessBlocksKeepIndexesDense) {
  const auto inner = block("Inner", {step("A", IntensityClass::active, {LengthUnit::second, 30})}, RepeatCondition::stepCount(2));
  const auto outer = block("Outer", {inner, step("B", IntensityClass::rest, {LengthUnit::second, 30})}, std::nullopt);
  const auto empty = block("Nothing", {}, RepeatCondition::stepCount(4));
  const auto onlyEmpty = block("Holds nothing", {empty}, RepeatCondition::stepCount(2));
  const std::vector<WorkoutStep> steps = {empty, outer, onlyEmpty, step("End", IntensityClass::coolDown, {LengthUnit::second, 60})};
  EXPECT_EQ(Exporter::calculateValidSteps(steps), 5);
  const auto d = decode(Exporter::createWorkoutFitFile(planned(), workout(steps)));
  ASSERT_EQ(d.steps.size(), 5u);
  EXPECT_EQ(d.workout().numValidSteps(), 5);
  struct Expected {
    const char* name;
    std::optional<int64_t> durationType;
    std::optional<double> durationValue, targetValue;
  };
  const std::vector<Expected> expected = {{"A", 0, 30, std::nullopt},
                                          {"Inner", 6, 0, 2},
                                          {"B", 0, 30, std::nullopt},
                                          {"Outer", 6, 0, 2},  // no condition: as many rounds as children
                                          {"End", 0, 60, std::nullopt}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(d.steps[i].index, static_cast<int64_t>(i));
    EXPECT_EQ(d.steps[i].name, expected[i].name);
    EXPECT_EQ(d.steps[i].durationType, expected[i].durationType);
    EXPECT_TRUE(same(d.steps[i].durationValue, expected[i].durationValue));
    EXPECT_TRUE(same(d.steps[i].targetValue, expected[i].targetValue));
  }
}

TEST_F(FitWorkoutStructure, RepeatConditionsAndDurationsUseTheirStoredScales) {
  struct Case {
    const char* what;
    RepeatCondition condition;
    int64_t durationType;
    double targetValue;  // seconds, metres, kcal, stored heart rate
  };
  for (const auto& c : std::vector<Case>{{"time", RepeatCondition::time(600.7), 7, 600},
                                         {"distance", RepeatCondition::distance(5000.9), 8, 5000},
                                         {"calories", RepeatCondition::calories(300), 9, 300},
                                         {"heart rate below", RepeatCondition::heartRateBelow(120), 10, 220}}) {
    SCOPED_TRACE(c.what);
    const auto d = decode(Exporter::createWorkoutFitFile(
        planned(), workout({block("Loop", {step("Run", IntensityClass::active, {LengthUnit::second, 60})}, c.condition)})));
    ASSERT_EQ(d.steps.size(), 2u);
    EXPECT_EQ(d.steps[1].durationType, c.durationType);
    EXPECT_TRUE(same(d.steps[1].targetValue, c.targetValue));
  }
  struct Duration {
    Length length;
    int64_t type;
    double whole;
  };
  // Truncated to whole seconds, metres or repetitions before the profile's scale applies.
  for (const auto& c : std::vector<Duration>{{{LengthUnit::second, 90.9}, 0, 90},
                                             {{LengthUnit::meter, 400.6}, 1, 400},
                                             {{LengthUnit::kilometer, 1.5}, 1, 1500},
                                             {{LengthUnit::mile, 0.5}, 1, 804},
                                             {{LengthUnit::yard, 100}, 1, 91},
                                             {{LengthUnit::repetition, 12.7}, 29, 12}}) {
    SCOPED_TRACE(toName(c.length.unit));
    const auto row = onlyStep(step("S", IntensityClass::active, c.length));
    EXPECT_EQ(row.durationType, c.type);
    EXPECT_TRUE(same(row.durationValue, c.whole));
  }
}

// ---- targets

using FitWorkoutTargets = FitWorkoutClock;

TEST_F(FitWorkoutTargets, EveryUnitFollowsItsRule) {
  struct Case {
    const char* what;
    WorkoutStep step;
    std::optional<int64_t> targetType;
    std::optional<double> targetValue, low, high;
  };
  auto with = [](std::optional<IntensityTarget> t) { return step("S", IntensityClass::active, {LengthUnit::second, 60}, t); };
  WorkoutStep cadence = with(range(IntensityUnit::power, 200, 250));
  cadence.cadenceTarget = CadenceTarget{"rpm", 85.9, 95.2};
  WorkoutStep cadenceOnly = with(std::nullopt);
  cadenceOnly.cadenceTarget = CadenceTarget{"rpm", 90, std::nullopt};
  const std::vector<Case> cases = {
      {"no target", with(std::nullopt), {}, {}, {}, {}},
      {"unit none", with(single(IntensityUnit::none, 3)), {}, {}, {}, {}},
      // 4:30 to 5:00 per km: the slower pace is the lower speed.
      {"pace range", with(range(IntensityUnit::pace, 270, 300)), 0, 0, 3.333, 3.703},
      {"pace single", with(single(IntensityUnit::pace, 300)), 0, 0, 3.333, 3.333},
      {"pace not positive", with(single(IntensityUnit::pace, 0)), {}, {}, {}, {}},
      {"heart rate range", with(range(IntensityUnit::heartRate, 140.6, 150.2)), 1, 0, 240, 250},
      {"heart rate single", with(single(IntensityUnit::heartRate, 150)), 1, 0, 250, 250},
      {"power range", with(range(IntensityUnit::power, 200, 250)), 4, 0, 1200, 1250},
      {"power single", with(single(IntensityUnit::power, 230)), 4, 0, 1230, 1230},
      {"heart rate zone 7", with(single(IntensityUnit::heartRateZone, 7)), 1, 5, {}, {}},
      {"heart rate zone -3", with(single(IntensityUnit::heartRateZone, -3)), 1, 1, {}, {}},
      {"pace zone 1", with(single(IntensityUnit::paceZone, 1)), 0, 2, {}, {}},
      {"threshold 60", with(single(IntensityUnit::percentOfThresholdHr, 60)), 1, 1, {}, {}},
      {"threshold 60.5", with(single(IntensityUnit::percentOfThresholdHr, 60.5)), 1, 2, {}, {}},
      {"threshold 95", with(single(IntensityUnit::percentOfThresholdHr, 95)), 1, 5, {}, {}},
      {"threshold range: zone of the mean", with(range(IntensityUnit::percentOfThresholdHr, 75, 85)), 1, 3, {}, {}},
      {"rpe", with(single(IntensityUnit::rpe, 7)), 2, {}, {}, {}},
      {"cadence wins over power", cadence, 3, 0, 85, 95},
      {"one cadence bound", cadenceOnly, 3, 0, 90, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto row = onlyStep(c.step);
    EXPECT_EQ(row.targetType, c.targetType);
    EXPECT_TRUE(same(row.targetValue, c.targetValue));
    EXPECT_TRUE(same(row.low, c.low));
    EXPECT_TRUE(same(row.high, c.high));
  }
  EXPECT_EQ(Exporter::heartRateZoneOfPercent(std::nan("")), 5);
}

TEST_F(FitWorkoutTargets, AnEmptyNameWritesAnEmptyStepNameAndNoNotes) {
  const auto row = onlyStep(step("", IntensityClass::active, {LengthUnit::second, 60}));
  EXPECT_EQ(row.name, "");
  EXPECT_FALSE(row.notes.has_value());
}

// ---- workout, file id and schedule messages

using FitWorkoutMessages = FitWorkoutClock;

TEST_F(FitWorkoutMessages, HeaderMessagesCarryTypeSportNamesAndTheLocalScheduledTime) {
  auto tmpl = workout(intervalSession(), WorkoutType::xcSki);
  tmpl.description = "Hold the pace";
  const auto d = decode(Exporter::createWorkoutFitFile(planned(), tmpl));
  const auto* id = d.file.messagesOf<fit::FileIdMessage>().at(0);
  EXPECT_EQ(id->type(), 5);
  EXPECT_EQ(id->manufacturer(), 1);
  EXPECT_EQ(id->timeCreated(), clock_->now().millisecondsSinceEpoch());
  EXPECT_EQ(d.workout().sport(), 12);
  EXPECT_EQ(d.workout().workoutName(), "Tempo #1 (hard)");
  EXPECT_EQ(d.workout().workoutDescription(), "Hold the pace");
  const auto* schedule = d.file.messagesOf<fit::ScheduleMessage>().at(0);
  EXPECT_EQ(schedule->type(), 0);
  const DateTime when = DateTime::local(2025, 3, 7, 9, 30);
  EXPECT_EQ(schedule->scheduledTime(), when.secondsSinceEpoch() + when.timeZoneOffsetSeconds() - 631065600);

  struct Sport {
    WorkoutType type;
    int64_t sport;
  };
  for (const auto& s : std::vector<Sport>{{WorkoutType::run, 1}, {WorkoutType::bike, 2}, {WorkoutType::mtb, 2},
                                          {WorkoutType::swim, 5}, {WorkoutType::walk, 11}, {WorkoutType::rowing, 15},
                                          {WorkoutType::strength, 10}, {WorkoutType::xTrain, 10}, {WorkoutType::other, 0}})
    EXPECT_EQ(Exporter::sportOf(s.type), s.sport) << toName(s.type);
}

TEST_F(FitWorkoutMessages, TheBasicFileHasOneOpenStepAndFallsBackToTheSessionsNotes) {
  auto session = planned("plan-2", std::nullopt);
  session.notes = "Easy spin";
  auto d = decode(Exporter::createBasicWorkoutFitFile(session, nullptr));
  ASSERT_EQ(d.steps.size(), 1u);
  EXPECT_EQ(d.workout().sport(), 0);
  EXPECT_EQ(d.workout().numValidSteps(), 1);
  EXPECT_EQ(d.workout().workoutName(), "Planned Training Session");
  EXPECT_EQ(d.workout().workoutDescription(), "Easy spin");
  EXPECT_EQ(d.steps[0].name, "Training Session");
  EXPECT_EQ(d.steps[0].durationType, 5);
  EXPECT_TRUE(same(d.steps[0].durationValue, 0));
  EXPECT_EQ(d.steps[0].intensity, 2);
  EXPECT_FALSE(d.steps[0].notes || d.steps[0].targetType);

  const auto empty = workout({}, WorkoutType::bike, "Recovery");
  d = decode(Exporter::createBasicWorkoutFitFile(planned(), &empty));
  EXPECT_EQ(d.workout().sport(), 2);
  EXPECT_EQ(d.workout().workoutName(), "Recovery");
  EXPECT_EQ(d.workout().workoutDescription(), "Planned training session");
  EXPECT_EQ(d.steps.at(0).name, "Recovery");
}

// ---- file names and the export

TEST(FitWorkoutFileNames, TitlesKeepAsciiWordCharactersAndStayInTheFolder) {
  struct Case {
    const char* title;
    const char* name;
  };
  for (const auto& c : std::vector<Case>{{"Tempo #1 (hard)", "2025-03-07_0930_Tempo_1_hard_workout.fit"},
                                         {"Löydöt", "2025-03-07_0930_Lydt_workout.fit"},
                                         {"Pitkä lenkki", "2025-03-07_0930_Pitk_lenkki_workout.fit"},
                                         {"../x", "2025-03-07_0930_x_workout.fit"},
                                         {"/etc/passwd", "2025-03-07_0930_etcpasswd_workout.fit"},
                                         {"#%!", "2025-03-07_0930__workout.fit"},
                                         {"Z2-long_run", "2025-03-07_0930_Z2-long_run_workout.fit"}}) {
    const auto tmpl = workout({}, WorkoutType::run, c.title);
    EXPECT_EQ(Exporter::generateFileName(planned(), tmpl), c.name) << c.title;
    EXPECT_EQ(Exporter::generateBasicFileName(planned(), &tmpl), c.name) << c.title;
  }
  EXPECT_EQ(Exporter::generateBasicFileName(planned(), nullptr), "2025-03-07_0930_basic_workout_workout.fit");
}

class FitWorkoutExport : public FitWorkoutClock {
 protected:
  std::string folder() const { return dir_.path().toStdString() + "/data/GarminPlannedWorkoutFitFiles"; }
  QTemporaryDir dir_;
};

TEST_F(FitWorkoutExport, WritesOneFilePerSessionAndSkipsOnlyTheOneThatFails) {
  EXPECT_TRUE(Exporter::exportPlannedSessions(folder(), {}, {}).empty());
  EXPECT_TRUE(fs::is_directory(folder()));

  const auto tmpl = workout(intervalSession());
  auto other = workout({}, WorkoutType::bike, "Blocked");
  other.id = "tmpl-2";
  // A folder in the way of the second session's file.
  fs::create_directories(fs::path(folder()) / Exporter::generateBasicFileName(planned(), &other));
  testing::LogCapture log;
  const auto written = Exporter::exportPlannedSessions(
      folder(), {planned("a"), planned("b", "tmpl-2"), planned("c"), planned("d", "missing")}, {tmpl, other});
  const std::string same = folder() + "/2025-03-07_0930_Tempo_1_hard_workout.fit";
  EXPECT_EQ(written.size(), 3u);
  EXPECT_EQ(written.at("a"), same);  // one minute and one title share one file
  EXPECT_EQ(written.at("c"), same);
  EXPECT_EQ(written.count("b"), 0u);
  EXPECT_TRUE(log.contains("Failed to export session b: "));
  EXPECT_EQ(written.at("d"), folder() + "/2025-03-07_0930_basic_workout_workout.fit");
  EXPECT_EQ(decode(fit::oracle::readFile(same)).steps.size(), 5u);
  EXPECT_EQ(decode(fit::oracle::readFile(written.at("d"))).steps.size(), 1u);
}

TEST_F(FitWorkoutExport, AFolderThatCannotBeMadeFailsTheWholeCall) {
  std::ofstream(dir_.path().toStdString() + "/data") << "a file";
  EXPECT_THROW(Exporter::exportPlannedSessions(folder(), {planned()}, {}), std::runtime_error);
}

// ---- the SDK's reading

class FitWorkoutSdk : public FitWorkoutExport {
 protected:
  void SetUp() override {
    FitWorkoutExport::SetUp();
    if (!fit::oracle::sdkAvailable()) GTEST_SKIP() << "node or @garmin/fitsdk unavailable";
  }
  nlohmann::json written(const TrainingSessionTemplate& tmpl, bool presentation) {
    const auto paths = Exporter::exportPlannedSessions(folder(), {planned()}, {tmpl});
    const auto sdk = fit::oracle::sdkDecode(paths.at("plan-1"), presentation);
    EXPECT_TRUE(sdk["integrity"].get<bool>());
    EXPECT_TRUE(sdk["errors"].empty()) << sdk["errors"].dump();
    return sdk["messages"];
  }
};

TEST_F(FitWorkoutSdk, RepeatBlocksReadAsTheDeviceShowsThem) {
  const auto m = written(workout(intervalSession()), true);
  EXPECT_EQ(m["workout"][0]["numValidSteps"], 5);
  EXPECT_EQ(m["fileId"][0]["type"], "workout");
  const auto& steps = m["workoutStep"];
  ASSERT_EQ(steps.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(steps[i]["messageIndex"], i);
  EXPECT_EQ(steps[3]["durationType"], "repeatUntilStepsCmplt");
  EXPECT_EQ(steps[3]["durationValue"], 1);
  EXPECT_EQ(steps[3]["targetValue"], 3);
  EXPECT_EQ(steps[1]["durationType"], "distance");
  EXPECT_EQ(steps[1]["durationDistance"], 1000);
  EXPECT_EQ(steps[0]["durationTime"], 600);
}

TEST_F(FitWorkoutSdk, CustomRangesReadAsSpeedsAndAbsoluteHeartRates) {
  const auto m = written(workout({step("Tempo", IntensityClass::active, {LengthUnit::second, 1200},
                                       range(IntensityUnit::pace, 270, 300)),
                                  step("Steady", IntensityClass::active, {LengthUnit::second, 1200},
                                       range(IntensityUnit::heartRate, 140, 150))}),
                         true);
  const auto& pace = m["workoutStep"][0];
  EXPECT_EQ(pace["targetType"], "speed");
  EXPECT_NEAR(pace["customTargetSpeedLow"].get<double>(), 3.333, 1e-9);
  EXPECT_NEAR(pace["customTargetSpeedHigh"].get<double>(), 3.703, 1e-9);
  const auto raw = written(workout({step("Steady", IntensityClass::active, {LengthUnit::second, 1200},
                                         range(IntensityUnit::heartRate, 140, 150))}),
                           false);
  EXPECT_EQ(raw["workoutStep"][0]["customTargetValueLow"], 240);
  EXPECT_EQ(raw["workoutStep"][0]["customTargetValueHigh"], 250);
  // Half a mile: 804 whole metres, stored in centimetres.
  const auto mile = written(workout({step("Mile", IntensityClass::active, {LengthUnit::mile, 0.5})}), false);
  EXPECT_EQ(mile["workoutStep"][0]["durationValue"], 80400);
}

TEST_F(FitWorkoutSdk, TheBasicFileIsAcceptedToo) {
  const auto m = written(workout({}, WorkoutType::strength, "Gym"), true);
  EXPECT_EQ(m["workout"][0]["sport"], "training");
  EXPECT_EQ(m["workoutStep"][0]["durationType"], "open");
  EXPECT_EQ(m["schedule"].size(), 1u);
}

}  // namespace fit_workout_test
}  // namespace kestrun
