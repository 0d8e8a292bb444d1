#include "core/features/training/parsers/wellness_fit_parsers.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/common/date_helpers.h"
#include "core/features/training/fit/fields/fit_base_type.h"
#include "core/features/training/fit/fields/fit_value.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

DateTime localMillis(int64_t ms) { return DateTime::fromMillisecondsSinceEpoch(ms, false); }

// The elements of an array field by position; a padded element (the base type's invalid marker)
// is absent, so it never becomes a reading.
std::vector<std::optional<double>> arrayValues(const fit::DataMessage& m, uint8_t id) {
  std::vector<std::optional<double>> out;
  const fit::Field* f = m.getField(id);
  if (!f || f->size() == 0) return out;
  const uint64_t invalid = fit::BaseTypeExtension::invalidRawValue(f->type());
  out.reserve(f->length());
  for (uint32_t i = 0; i < f->length(); ++i) {
    if (!f->isSet(i) || f->rawBits(i) == invalid) {
      out.emplace_back();
      continue;
    }
    const auto v = f->decodeValue(f->encodedValue(i));
    out.push_back(v ? fit::numericValue(*v) : std::nullopt);
  }
  return out;
}

template <class T>
std::vector<const T*> withTimestamp(const fit::FitFile& file) {
  std::vector<const T*> out;
  for (const T* m : file.messagesOf<T>())
    if (m->timestamp()) out.push_back(m);
  std::stable_sort(out.begin(), out.end(), [](const T* a, const T* b) { return *a->timestamp() < *b->timestamp(); });
  return out;
}

bool hasFileId(const fit::FitFile& file) {
  for (const fit::FitRecord& r : file.records)
    if (r.data && r.data->globalId() == fit::FileIdMessage::kGlobalId) return true;
  return false;
}

// Samples, count, sum and extremes of one sleep series.
struct Summary {
  IntSeries samples;
  int64_t sum = 0;
  int64_t count = 0;
  std::optional<int64_t> min, max;

  void count_(int64_t v) {
    sum += v;
    ++count;
    min = min ? std::min(*min, v) : v;
    max = max ? std::max(*max, v) : v;
  }
  void store(const DateTime& t, int64_t v) {
    samples.insert(t, v);
    count_(v);
  }
  std::optional<int64_t> average() const {
    return count ? std::optional<int64_t>(sum / count) : std::nullopt;
  }
};

struct Window {
  int64_t fromMs, toMs;
  bool holds(int64_t ms) const { return fromMs <= ms && ms <= toMs; }
};

// A failure inside a series step ends that step only, keeping what it gathered.
template <class F>
Summary guardedSeries(F&& step) {
  Summary s;
  try {
    step(s);
  } catch (...) {
  }
  return s;
}

Summary heartRates(const fit::FitFile& file, Window w) {
  return guardedSeries([&](Summary& s) {
    for (const auto* m : file.messagesOf<fit::MonitoringMessage>()) {
      const auto t = m->timestamp();
      const auto hr = m->heartRate();
      if (t && hr && w.holds(*t)) s.store(localMillis(*t), *hr);
    }
    if (!s.samples.empty()) return;
    for (const auto* m : file.messagesOf<fit::RecordMessage>()) {
      const auto t = m->timestamp();
      const auto hr = m->heartRate();
      if (t && hr && w.holds(*t)) s.store(localMillis(*t), *hr);
    }
  });
}

// Seconds to whole milliseconds, truncated. The intervals are stored in milliseconds and read back as
// seconds, so a product such as 1.001 * 1000 lands a hair below 1001; the nudge keeps it from losing one.
int64_t wholeMillis(double seconds) { return static_cast<int64_t>(std::floor(seconds * 1000.0 + 1e-6)); }

Summary heartRateVariability(const fit::FitFile& file, Window w) {
  return guardedSeries([&](Summary& s) {
    for (const auto* m : file.messagesOf<fit::HrvValueMessage>()) {
      const auto t = m->timestamp();
      const auto v = m->value();
      if (t && v && w.holds(*t)) s.store(localMillis(*t), static_cast<int64_t>(*v));
    }
    if (s.count) return;
    // Beat-to-beat intervals carry no time of their own: they feed the figures, not the samples.
    for (const auto* m : file.messagesOf<fit::HrvMessage>())
      for (const auto& seconds : arrayValues(*m, 0))
        if (seconds) s.count_(wholeMillis(*seconds));
  });
}

Summary bloodOxygen(const fit::FitFile& file, Window w) {
  return guardedSeries([&](Summary& s) {
    for (const auto* m : file.messagesOf<fit::Spo2DataMessage>()) {
      const auto t = m->timestamp();
      const auto v = m->readingSpo2();
      if (t && v && w.holds(*t)) s.store(localMillis(*t), *v);
    }
    for (const auto* m : file.messagesOf<fit::HsaSpo2DataMessage>()) {
      const auto t = m->timestamp();
      if (!t) continue;
      const auto readings = arrayValues(*m, 1);
      const int64_t interval = std::max<int64_t>(m->processingInterval().value_or(1), 1);
      for (size_t j = 0; j < readings.size(); ++j) {
        if (!readings[j]) continue;
        const int64_t at = *t + static_cast<int64_t>(j) * interval * 1000;
        if (w.holds(at)) s.store(localMillis(at), static_cast<int64_t>(*readings[j]));
      }
    }
  });
}

Summary stress(const fit::FitFile& file, Window w) {
  return guardedSeries([&](Summary& s) {
    for (const auto* m : file.messagesOf<fit::StressLevelMessage>()) {
      const auto t = m->stressLevelTime();
      const auto v = m->stressLevelValue();
      if (t && v && w.holds(*t)) s.store(localMillis(*t), *v);
    }
  });
}

std::string deviceTypeText(int64_t code) {
  static const char* const kTypes[] = {"watch",        "bike_computer",  "cycling_speed_sensor",
                                       "cycling_cadence_sensor", "cycling_power_sensor", "speed_sensor",
                                       "cadence_sensor", "power_meter"};
  return code >= 0 && code < 8 ? kTypes[code] : "unknown";
}

ParsedDevice deviceInfo(const fit::FitFile& file) {
  try {
    const auto infos = file.messagesOf<fit::DeviceInfoMessage>();
    if (!infos.empty()) {
      const auto* d = infos.front();
      auto text = [](std::optional<int64_t> v) { return v ? std::to_string(*v) : std::string("Unknown"); };
      return {text(d->manufacturer()), text(d->product()), text(d->serialNumber()),
              deviceTypeText(d->deviceType().value_or(0))};
    }
  } catch (...) {
  }
  return {"Garmin", "Unknown", "Unknown", "watch"};
}

ParsedSleepPhase phaseOf(int64_t code) {
  switch (code) {
    case 2:
      return ParsedSleepPhase::light;
    case 3:
      return ParsedSleepPhase::deep;
    case 4:
      return ParsedSleepPhase::rem;
    default:
      return ParsedSleepPhase::awake;
  }
}

std::optional<int64_t> positive(int64_t seconds) { return seconds > 0 ? std::optional<int64_t>(seconds) : std::nullopt; }

std::optional<ParsedSleep> sleepOf(const fit::FitFile& file) {
  if (!hasFileId(file)) throw FormatError("No FileIdMessage found");
  ParsedSleep sleep;
  sleep.device = deviceInfo(file);
  const auto levels = withTimestamp<fit::SleepLevelMessage>(file);
  if (levels.empty()) return std::nullopt;

  const int64_t firstMs = *levels.front()->timestamp();
  const int64_t lastMs = *levels.back()->timestamp();
  sleep.startTime = localMillis(firstMs);
  sleep.endTime = localMillis(lastMs);
  sleep.date = dateOnly(sleep.startTime);
  sleep.duration = sleep.endTime.difference(sleep.startTime);

  int64_t totals[4] = {0, 0, 0, 0};  // indexed by ParsedSleepPhase
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto level = levels[i]->sleepLevel();
    if (!level) continue;
    const ParsedSleepPhase phase = phaseOf(*level);
    sleep.hypnogram.insert(localMillis(*levels[i]->timestamp()), phase);
    if (i + 1 < levels.size())
      totals[static_cast<int>(phase)] += (*levels[i + 1]->timestamp() - *levels[i]->timestamp()) / 1000;
  }
  sleep.remSleepDuration = positive(totals[static_cast<int>(ParsedSleepPhase::rem)]);
  sleep.deepSleepDuration = positive(totals[static_cast<int>(ParsedSleepPhase::deep)]);
  sleep.lightSleepDuration = positive(totals[static_cast<int>(ParsedSleepPhase::light)]);
  sleep.awakeDuration = positive(totals[static_cast<int>(ParsedSleepPhase::awake)]);

  const auto assessments = file.messagesOf<fit::SleepAssessmentMessage>();
  if (!assessments.empty()) {
    const auto* a = assessments.back();
    sleep.overallSleepScore = a->overallSleepScore();
    sleep.sleepQualityScore = a->sleepQualityScore();
    sleep.sleepRecoveryScore = a->sleepRecoveryScore();
    sleep.sleepDurationScore = a->sleepDurationScore();
    sleep.deepSleepScore = a->deepSleepScore();
    sleep.lightSleepScore = a->lightSleepScore();
    sleep.remSleepScore = a->remSleepScore();
    sleep.combinedAwakeScore = a->combinedAwakeScore();
    sleep.awakeTimeScore = a->awakeTimeScore();
    sleep.awakeningsCountScore = a->awakeningsCountScore();
    sleep.sleepRestlessnessScore = a->sleepRestlessnessScore();
    sleep.interruptionsScore = a->interruptionsScore();
    sleep.awakeningsCount = a->awakeningsCount();
    sleep.averageStressDuringSleep = a->averageStressDuringSleep();
  }

  const Window window{firstMs, lastMs};
  Summary hr = heartRates(file, window);
  Summary hrv = heartRateVariability(file, window);
  Summary spo2 = bloodOxygen(file, window);
  Summary st = stress(file, window);

  // Hour and minute zero-padded, so two sleeps starting on one day never share an id.
  sleep.id = "garmin_sleep_" + formatDate(sleep.date) + "_" + formatDate(sleep.startTime, "HHmm");
  sleep.integration = "garmin";
  sleep.hrAverage = hr.average().value_or(0);
  sleep.hrMax = hr.max.value_or(0);
  sleep.hrMin = hr.min;
  sleep.hrvAverage = hrv.average().value_or(0);
  sleep.hrvMax = hrv.max.value_or(0);
  sleep.hrvMin = hrv.min;
  sleep.spo2Max = spo2.max;
  sleep.spo2Min = spo2.min;
  sleep.spo2Average = spo2.average();
  sleep.stressMax = st.max;
  sleep.stressMin = st.min;
  sleep.stressAverage = st.average();
  sleep.hrSamples = hr.samples;
  sleep.hrvSamples = hrv.samples;
  sleep.spo2Samples = spo2.samples;
  sleep.stressSamples = st.samples;
  return sleep;
}

// The day's counters accumulate per activity type: the largest value of each type, summed over types.
struct Counters {
  int64_t steps = 0;
  int64_t calories = 0;
  double distance = 0;
  double activeTimeRaw = 0;
  int64_t activeTime = 0;
};

std::optional<ParsedDailyActivity> monitoringOf(const fit::FitFile& file) {
  if (!hasFileId(file)) throw FormatError("No FileIdMessage found");
  const auto messages = withTimestamp<fit::MonitoringMessage>(file);
  if (messages.empty()) return std::nullopt;

  ParsedDailyActivity day;
  day.date = dateOnly(localMillis(*messages.front()->timestamp()));
  std::map<std::optional<int64_t>, Counters> byType;
  int64_t activeCalories = 0, moderate = 0, vigorous = 0;
  std::optional<int64_t> minHr, maxHr;
  int64_t hrSum = 0, hrCount = 0;
  for (const auto* m : messages) {
    Counters& c = byType[m->activityType()];
    if (auto v = m->steps(); v && *v > c.steps) c.steps = *v;
    if (auto v = m->calories(); v && *v > c.calories) c.calories = *v;
    if (auto v = m->activeCalories(); v && *v > activeCalories) activeCalories = *v;
    if (auto v = m->distance(); v && *v > c.distance) c.distance = *v;
    if (auto v = m->activeTime(); v && *v > c.activeTimeRaw) {
      c.activeTimeRaw = *v;
      c.activeTime = static_cast<int64_t>(*v);
    }
    if (auto v = m->moderateActivityMinutes(); v && *v > moderate) moderate = *v;
    if (auto v = m->vigorousActivityMinutes(); v && *v > vigorous) vigorous = *v;
    const DateTime t = localMillis(*m->timestamp());
    if (auto hr = m->heartRate(); hr && *hr > 0) {
      hrSum += *hr;
      ++hrCount;
      minHr = minHr ? std::min(*minHr, *hr) : *hr;
      maxHr = maxHr ? std::max(*maxHr, *hr) : *hr;
      day.hrSamples.insert(t, *hr);
    }
    if (auto level = m->activityLevel()) day.activityClassSamples.insert(t, *level);
  }
  int64_t calories = 0;
  for (const auto& [type, c] : byType) {
    day.steps += c.steps;
    day.distanceInMeters += c.distance;
    day.activeTimeInSeconds += c.activeTime;
    calories += c.calories;
  }
  day.summaryId = "garmin_activity_" + formatDate(day.date);
  day.activeKilocalories = activeCalories;
  day.bmrKilocalories = calories - activeCalories;
  day.minHeartRateInBeatsPerMinute = minHr.value_or(0);
  day.maxHeartRateInBeatsPerMinute = maxHr.value_or(0);
  day.averageHeartRateInBeatsPerMinute =
      hrCount ? static_cast<int64_t>(std::llround(static_cast<double>(hrSum) / static_cast<double>(hrCount))) : 0;
  day.moderateIntensityDurationInSeconds = moderate * 60;
  day.vigorousIntensityDurationInSeconds = vigorous * 60;
  return day;
}

}  // namespace

std::optional<ParsedSleep> parseSleep(std::span<const uint8_t> bytes) noexcept {
  try {
    const fit::FitFile file = fit::FitFile::fromBytes(bytes);
    return sleepOf(file);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<ParsedDailyActivity> parseMonitoring(std::span<const uint8_t> bytes) noexcept {
  try {
    const fit::FitFile file = fit::FitFile::fromBytes(bytes);
    return monitoringOf(file);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<ParsedDailyActivity> parseDailyActivity(std::span<const uint8_t> bytes) noexcept {
  return parseMonitoring(bytes);
}

}  // namespace kestrun
