#include "core/features/planning/export/garmin/garmin_fit_workout_exporter.h"

#include <QDir>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "core/features/training/fit/encode/fit_file_builder.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "core/features/training/session_details/session_page_sources.h"
#include "core/kernel/clock.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

constexpr int64_t kFitEpochSeconds = 631065600;  // 1989-12-31 00:00 UTC

// FIT enumeration values used here.
constexpr int64_t kFileWorkout = 5;
constexpr int64_t kManufacturerGarmin = 1;
constexpr int64_t kScheduleWorkout = 0;
constexpr int64_t kDurationTime = 0, kDurationDistance = 1, kDurationOpen = 5, kDurationReps = 29;
constexpr int64_t kTargetSpeed = 0, kTargetHeartRate = 1, kTargetOpen = 2, kTargetCadence = 3, kTargetPower = 4;
constexpr int64_t kIntensityActive = 0, kIntensityRest = 1, kIntensityWarmup = 2, kIntensityCooldown = 3;
// The profile reads custom heart rates up to 100 as % of max HR and powers up to 1000 as % of FTP, so
// absolute values carry these offsets.
constexpr int64_t kHeartRateOffset = 100;
constexpr int64_t kPowerOffset = 1000;

int64_t intensityOf(IntensityClass c) {
  switch (c) {
    case IntensityClass::warmUp: return kIntensityWarmup;
    case IntensityClass::active: return kIntensityActive;
    case IntensityClass::rest: return kIntensityRest;
    case IntensityClass::coolDown: return kIntensityCooldown;
  }
  return kIntensityWarmup;
}

int64_t repeatDurationTypeOf(RepeatConditionType t) {
  switch (t) {
    case RepeatConditionType::stepCount: return 6;       // repeat_until_steps_cmplt
    case RepeatConditionType::time: return 7;            // repeat_until_time
    case RepeatConditionType::distance: return 8;        // repeat_until_distance
    case RepeatConditionType::calories: return 9;        // repeat_until_calories
    case RepeatConditionType::heartRateBelow: return 10;  // repeat_until_hr_less_than
  }
  return 6;
}

bool isRepeatBlock(const WorkoutStep& step) { return step.type == StepType::repetition && step.steps.has_value(); }

int64_t truncated(double v) { return std::isfinite(v) ? static_cast<int64_t>(std::trunc(v)) : 0; }

// Seconds per kilometre as whole millimetres per second; none for a pace that is no positive number.
std::optional<int64_t> speedOfPace(double secondsPerKm) {
  if (!std::isfinite(secondsPerKm) || secondsPerKm <= 0) return std::nullopt;
  return truncated(1000.0 / secondsPerKm * 1000.0);
}

// The custom range of a step target, in the stored integers of the low and high fields.
struct CustomRange {
  int64_t low, high;
};

CustomRange ordered(int64_t a, int64_t b) { return {std::min(a, b), std::max(a, b)}; }

int64_t fitLocalDateTime(const DateTime& t) {
  const DateTime local = t.toLocal();
  return local.secondsSinceEpoch() + local.timeZoneOffsetSeconds() - kFitEpochSeconds;
}

int64_t lowBits(int64_t millis) { return static_cast<int64_t>(static_cast<uint32_t>(static_cast<uint64_t>(millis))); }

void addHeaderMessages(fit::FitFileBuilder& builder, const PlannedTrainingSession& session, int64_t sport,
                       int64_t validSteps, const std::string& name, const std::optional<std::string>& description) {
  const int64_t nowMillis = clock().now().millisecondsSinceEpoch();
  auto fileId = std::make_shared<fit::FileIdMessage>();
  fileId->type(kFileWorkout);
  fileId->manufacturer(kManufacturerGarmin);
  fileId->product(0);
  fileId->serialNumber(lowBits(nowMillis));
  fileId->timeCreated(nowMillis);
  builder.add(fileId);

  auto workout = std::make_shared<fit::WorkoutMessage>();
  workout->sport(sport);
  workout->numValidSteps(validSteps);
  workout->workoutName(name);
  if (description) workout->workoutDescription(description);
  builder.add(workout);

  auto schedule = std::make_shared<fit::ScheduleMessage>();
  schedule->manufacturer(kManufacturerGarmin);
  schedule->product(0);
  schedule->serialNumber(lowBits(nowMillis));
  schedule->timeCreated(nowMillis);
  schedule->type(kScheduleWorkout);
  schedule->scheduledTime(fitLocalDateTime(session.scheduledDate));
  builder.add(schedule);
}

// Target fields of a regular step. Setters take values in the profile's units: speeds in m/s (stored as
// mm/s), heart rates and powers as the stored numbers.
void applyTarget(fit::WorkoutStepMessage& m, const WorkoutStep& step) {
  auto custom = [&m](int64_t type, CustomRange range, double scale = 1) {
    m.targetType(type);
    m.targetValue(0);  // 0: the custom range below applies
    m.customTargetValueLow(static_cast<double>(range.low) / scale);
    m.customTargetValueHigh(static_cast<double>(range.high) / scale);
  };
  if (const auto& cadence = step.cadenceTarget) {
    m.targetType(kTargetCadence);
    const auto low = cadence->minValue ? cadence->minValue : cadence->maxValue;
    const auto high = cadence->maxValue ? cadence->maxValue : cadence->minValue;
    if (low && high) custom(kTargetCadence, ordered(truncated(*low), truncated(*high)));
    return;
  }
  const auto& target = step.intensityTarget;
  if (!target || target->unit == IntensityUnit::none) return;
  const bool bothBounds = target->minValue && target->maxValue;
  // One value stands for a range of that value alone.
  const double first = bothBounds ? *target->minValue : target->minValue.value_or(target->maxValue.value_or(target->value));
  const double second = bothBounds ? *target->maxValue : first;
  switch (target->unit) {
    case IntensityUnit::heartRateZone:
    case IntensityUnit::paceZone:
      m.targetType(target->unit == IntensityUnit::heartRateZone ? kTargetHeartRate : kTargetSpeed);
      m.targetValue(static_cast<double>(std::clamp<int64_t>(truncated(target->value) + 1, 1, 5)));
      return;
    case IntensityUnit::percentOfThresholdHr: {
      const double percent = bothBounds ? (*target->minValue + *target->maxValue) / 2 : target->value;
      m.targetType(kTargetHeartRate);
      m.targetValue(static_cast<double>(GarminFitWorkoutExporter::heartRateZoneOfPercent(percent)));
      return;
    }
    case IntensityUnit::heartRate:
      custom(kTargetHeartRate, ordered(truncated(first) + kHeartRateOffset, truncated(second) + kHeartRateOffset));
      return;
    case IntensityUnit::power:
      custom(kTargetPower, ordered(truncated(first) + kPowerOffset, truncated(second) + kPowerOffset));
      return;
    case IntensityUnit::pace: {
      const auto a = speedOfPace(first), b = speedOfPace(second);
      if (!a || !b) {
        getLogger().warning("Pace target of step '" + step.name + "' is not a positive pace; written without a target");
        return;
      }
      // The faster pace is the higher speed: low gets the slower one.
      custom(kTargetSpeed, ordered(*a, *b), 1000);
      return;
    }
    case IntensityUnit::rpe:
      m.targetType(kTargetOpen);
      return;
    case IntensityUnit::none: return;
  }
}

int messagesOf(const WorkoutStep& step) {
  if (!isRepeatBlock(step)) return 1;
  const int children = GarminFitWorkoutExporter::calculateValidSteps(*step.steps);
  return children == 0 ? 0 : children + 1;
}

std::string twoDigits(int v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", v);
  return buffer;
}

std::string fileNameOf(const PlannedTrainingSession& session, const std::string& titlePart) {
  const DateTime when = session.scheduledDate;
  const std::string iso = when.toIso8601String();
  return iso.substr(0, iso.find('T')) + "_" + twoDigits(when.hour()) + twoDigits(when.minute()) + "_" + titlePart +
         "_workout.fit";
}

// ASCII letters, digits, "_", white space and "-" only (byte by byte, so every byte of a non-ASCII letter
// goes), then spaces as "_". Neither "/" nor "." survives, so the name stays one path component.
std::string titlePartOf(const std::string& title) {
  std::string out;
  for (const char c : title) {
    const auto u = static_cast<unsigned char>(c);
    const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
                      u == '-' || u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
    if (keep) out += u == ' ' ? '_' : c;
  }
  return out;
}

}  // namespace

int64_t GarminFitWorkoutExporter::sportOf(WorkoutType type) {
  switch (type) {
    case WorkoutType::run: return 1;
    case WorkoutType::bike:
    case WorkoutType::mtb: return 2;
    case WorkoutType::swim: return 5;
    case WorkoutType::walk: return 11;
    case WorkoutType::xcSki: return 12;
    case WorkoutType::rowing: return 15;
    case WorkoutType::strength:
    case WorkoutType::xTrain: return 10;  // training
    case WorkoutType::other: return 0;    // generic
  }
  return 0;
}

int64_t GarminFitWorkoutExporter::mapDurationType(const Length& length) {
  switch (length.unit) {
    case LengthUnit::second: return kDurationTime;
    case LengthUnit::meter:
    case LengthUnit::kilometer:
    case LengthUnit::mile:
    case LengthUnit::yard: return kDurationDistance;
    case LengthUnit::repetition: return kDurationReps;
  }
  return kDurationTime;
}

int64_t GarminFitWorkoutExporter::mapDurationValue(const Length& length) {
  switch (length.unit) {
    case LengthUnit::second:
    case LengthUnit::meter:
    case LengthUnit::repetition: return truncated(length.value);
    case LengthUnit::kilometer: return truncated(length.value * 1000);
    case LengthUnit::mile: return truncated(length.value * 1609.34);
    case LengthUnit::yard: return truncated(length.value * 0.9144);
  }
  return 0;
}

int64_t GarminFitWorkoutExporter::heartRateZoneOfPercent(double percent) {
  if (std::isnan(percent)) return 5;
  if (percent <= 60) return 1;
  if (percent <= 70) return 2;
  if (percent <= 80) return 3;
  if (percent <= 90) return 4;
  return 5;
}

int GarminFitWorkoutExporter::calculateValidSteps(const std::vector<WorkoutStep>& steps) {
  int count = 0;
  for (const auto& s : steps) count += messagesOf(s);
  return count;
}

// Answers the index that follows the messages written for `step`.
int GarminFitWorkoutExporter::addWorkoutSteps(fit::FitFileBuilder& builder, const WorkoutStep& step, int startIndex) {
  getLogger().debug("Adding workout step: " + step.name + " (" + std::string(toName(step.type)) + ", " +
                    std::string(toName(step.intensityClass)) + ") at index " + std::to_string(startIndex));
  if (isRepeatBlock(step)) {
    // A block without children has nothing for its repeat step to point back to: it is left out.
    if (messagesOf(step) == 0) return startIndex;
    int index = startIndex;
    for (const auto& child : *step.steps) index = addWorkoutSteps(builder, child, index);
    const RepeatCondition condition =
        step.repeatCondition ? *step.repeatCondition : RepeatCondition::stepCount(static_cast<double>(step.steps->size()));
    auto m = std::make_shared<fit::WorkoutStepMessage>();
    m->messageIndex(index);
    m->workoutStepName(step.name);
    m->intensity(intensityOf(step.intensityClass));
    m->durationType(repeatDurationTypeOf(condition.type));
    m->durationValue(static_cast<double>(startIndex));
    // Setters take the sub-field's units: seconds for repeat_time, metres for repeat_distance.
    int64_t target = truncated(condition.value);
    if (condition.type == RepeatConditionType::heartRateBelow) target += kHeartRateOffset;
    m->targetValue(static_cast<double>(target));
    builder.add(m);
    return index + 1;
  }
  getLogger().debug("Creating regular step: " + step.name);
  auto m = std::make_shared<fit::WorkoutStepMessage>();
  m->messageIndex(startIndex);
  m->workoutStepName(step.name);
  const int64_t durationType = mapDurationType(step.length);
  const int64_t durationValue = mapDurationValue(step.length);
  getLogger().debug("Mapped duration: type " + std::to_string(durationType) + ", value " + std::to_string(durationValue));
  m->durationType(durationType);
  m->durationValue(static_cast<double>(durationValue));
  applyTarget(*m, step);
  m->intensity(intensityOf(step.intensityClass));
  if (!step.name.empty()) m->notes(step.name);
  builder.add(m);
  return startIndex + 1;
}

std::vector<uint8_t> GarminFitWorkoutExporter::createWorkoutFitFile(const PlannedTrainingSession& session,
                                                                    const TrainingSessionTemplate& tmpl) {
  fit::FitFileBuilder builder;
  addHeaderMessages(builder, session, sportOf(tmpl.workoutType), calculateValidSteps(tmpl.structure), tmpl.title,
                    tmpl.description);
  int index = 0;
  for (const auto& step : tmpl.structure) index = addWorkoutSteps(builder, step, index);
  return builder.build().toBytes();
}

std::vector<uint8_t> GarminFitWorkoutExporter::createBasicWorkoutFitFile(const PlannedTrainingSession& session,
                                                                         const TrainingSessionTemplate* tmpl) {
  fit::FitFileBuilder builder;
  std::optional<std::string> description = tmpl ? tmpl->description : std::nullopt;
  if (!description) description = session.notes;
  if (!description) description = "Planned training session";
  addHeaderMessages(builder, session, tmpl ? sportOf(tmpl->workoutType) : 0, 1,
                    tmpl ? tmpl->title : "Planned Training Session", description);
  auto m = std::make_shared<fit::WorkoutStepMessage>();
  m->messageIndex(0);
  m->workoutStepName(tmpl ? tmpl->title : "Training Session");
  m->durationType(kDurationOpen);
  m->durationValue(0);
  m->intensity(kIntensityWarmup);
  builder.add(m);
  return builder.build().toBytes();
}

std::string GarminFitWorkoutExporter::generateFileName(const PlannedTrainingSession& session,
                                                       const TrainingSessionTemplate& tmpl) {
  return fileNameOf(session, titlePartOf(tmpl.title));
}

std::string GarminFitWorkoutExporter::generateBasicFileName(const PlannedTrainingSession& session,
                                                            const TrainingSessionTemplate* tmpl) {
  return fileNameOf(session, tmpl ? titlePartOf(tmpl->title) : "basic_workout");
}

std::map<std::string, std::string> GarminFitWorkoutExporter::exportPlannedSessions(
    const std::string& folder, const std::vector<PlannedTrainingSession>& sessions,
    const std::vector<TrainingSessionTemplate>& templates) {
  const QDir dir(QString::fromStdString(folder));
  if (!dir.exists() && !QDir().mkpath(dir.absolutePath()))
    throw std::runtime_error("Cannot create the workout export folder " + folder);
  std::map<std::string, std::string> written;
  for (const auto& session : sessions) {
    try {
      const TrainingSessionTemplate* tmpl = nullptr;
      if (session.templateId)
        for (const auto& t : templates)
          if (t.id == *session.templateId) {
            tmpl = &t;
            break;
          }
      const bool full = tmpl && !tmpl->structure.empty();
      const std::vector<uint8_t> bytes = full ? createWorkoutFitFile(session, *tmpl) : createBasicWorkoutFitFile(session, tmpl);
      const std::string name = full ? generateFileName(session, *tmpl) : generateBasicFileName(session, tmpl);
      const QString path = dir.filePath(QString::fromStdString(name));
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly) ||
          file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
              static_cast<qint64>(bytes.size()) ||
          !file.commit())
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
      written[session.id] = path.toStdString();
    } catch (const std::exception& e) {
      getLogger().error("Failed to export session " + session.id + ": " + e.what());
    }
  }
  return written;
}

}  // namespace kestrun
