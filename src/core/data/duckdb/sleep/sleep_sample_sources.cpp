#include "core/data/duckdb/sleep/sleep_sample_sources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>

#include "core/common/text.h"
#include "core/data/duckdb/payload_number.h"
#include "core/data/duckdb/sleep/sleep_sample_writer.h"
#include "core/kernel/json.h"

namespace kestrun {
namespace {

using Format = SleepSamplesFormatException;
using std::chrono::microseconds;
using std::chrono::seconds;

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

bool isEmptyPayload(const std::string& text) { return text.empty() || text == "{}"; }

Json decodeSeriesMap(const std::string& text, const std::string& label) {
  if (isEmptyPayload(text)) return Json::object();
  Json decoded;
  try {
    decoded = Json::parse(text);
  } catch (const std::exception& e) {
    throw Format("Invalid " + label + " payload: " + e.what());
  }
  if (!decoded.is_object()) throw Format(label + " payload must be an object");
  return decoded;
}

// ---- Garmin ----

DateTime parseGarminTimestamp(const std::string& key, const DateTime& sleepStart) {
  const auto v = readPayloadNumber<int64_t>(key);
  if (!v) throw Format("Invalid Garmin timestamp: " + key);
  if (*v < 100'000'000'000LL) return sleepStart.add(seconds(*v));
  return DateTime::fromMillisecondsSinceEpoch(*v, true);
}

// T is int (numbers truncated, texts must be whole) or double.
template <class T>
std::map<DateTime, T> parseGarminSeries(const std::string& text, const std::string& label, const DateTime& sleepStart) {
  using Read = std::conditional_t<std::is_same_v<T, int>, int64_t, double>;
  std::map<DateTime, T> out;
  const Json decoded = decodeSeriesMap(text, "Garmin " + label);
  for (const auto& [key, value] : decoded.items()) {
    const DateTime t = parseGarminTimestamp(key, sleepStart);
    std::optional<Read> v;
    if (value.is_number()) {
      if constexpr (std::is_same_v<T, int>)
        v = static_cast<int64_t>(std::trunc(value.template get<double>()));
      else
        v = value.template get<double>();
    }
    if (value.is_string()) v = readPayloadNumber<Read>(value.template get<std::string>());
    if (!v) throw Format("Invalid Garmin " + label + " value: " + textOf(value));
    out[t] = static_cast<T>(*v);
  }
  return out;
}

int parseGarminPhase(const Json& value) {
  if (value.is_number()) {
    const double n = std::trunc(value.get<double>());
    if (n >= 0 && n <= 3) return encodeSleepPhase("garmin", decodeSleepPhase("garmin", static_cast<int64_t>(n)));
  }
  std::string name = textOf(value);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (!value.is_number())
    if (const auto phase = fromName<SleepPhase>(name)) return encodeSleepPhase("garmin", *phase);
  throw Format("Invalid Garmin sleep phase: " + textOf(value));
}

// ---- Polar ----

template <class T>
T numberFor(double v) {
  if constexpr (std::is_same_v<T, int>)
    return static_cast<int>(std::trunc(v));
  else
    return v;
}

template <class T>
std::map<DateTime, T> parseTimestampSeries(const std::string& text, const std::string& label) {
  std::map<DateTime, T> out;
  if (isEmptyPayload(text)) return out;
  auto put = [&](int64_t ms, T value) { out[DateTime::fromMillisecondsSinceEpoch(ms, true)] = value; };
  const std::string body = trimmed(text);
  if (!body.empty() && body.front() == '{') {
    const Json decoded = decodeSeriesMap(text, label);
    for (const auto& [key, value] : decoded.items()) {
      const auto ms = readPayloadNumber<int64_t>(key);
      if (!ms) throw Format("Invalid " + label + " timestamp: " + key);
      std::optional<double> v;
      if (value.is_number()) v = value.template get<double>();
      if (value.is_string()) v = readPayloadNumber<double>(value.template get<std::string>());
      if (!v) throw Format("Invalid " + label + " value: " + textOf(value));
      put(*ms, numberFor<T>(*v));
    }
    return out;
  }
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string sample = trimmed(std::string_view(text).substr(from, comma - from));
    from = comma + 1;
    const size_t semi = sample.find(';');
    if (semi == std::string::npos || sample.find(';', semi + 1) != std::string::npos)
      throw Format("Invalid " + label + " sample: " + sample);
    const std::string timePart = sample.substr(0, semi), valuePart = sample.substr(semi + 1);
    const auto ms = readPayloadNumber<int64_t>(timePart);
    if (!ms) throw Format("Invalid " + label + " timestamp: " + timePart);
    const auto v = readPayloadNumber<double>(valuePart);
    if (!v) throw Format("Invalid " + label + " value: " + valuePart);
    put(*ms, numberFor<T>(*v));
  }
  return out;
}

// ---- Oura ----

DateTime offsetBy(const DateTime& start, double secondsAfter) {
  return start.add(seconds(static_cast<int64_t>(std::round(secondsAfter))));
}

std::map<DateTime, int> parseOuraIntSeries(const std::string& text, const std::string& label,
                                           const std::optional<DateTime>& start, const std::optional<double>& interval) {
  std::map<DateTime, int> out;
  if (text.empty()) return out;
  if (!start || !interval) throw Format("Oura " + label + " samples require a start time and interval");
  size_t from = 0;
  for (int64_t i = 0; from <= text.size(); ++i) {
    const size_t comma = std::min(text.find(',', from), text.size());
    std::string item = trimmed(std::string_view(text).substr(from, comma - from));
    from = comma + 1;
    std::string lower = item;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (item.empty() || lower == "null") continue;
    const auto v = readPayloadNumber<int64_t>(item);
    if (!v) throw Format("Invalid Oura " + label + " sample at index " + std::to_string(i) + ": " + item);
    out[offsetBy(*start, static_cast<double>(i) * *interval)] = static_cast<int>(*v);
  }
  return out;
}

template <class T>
std::map<DateTime, T> fromPairs(const TimedValues<T>& pairs) {
  std::map<DateTime, T> out;
  for (const auto& [value, time] : pairs) out[time] = value;
  return out;
}

}  // namespace

SleepSampleWriteBatch garminSleepBatch(const std::string& summaryId, const std::optional<std::string>& hrv,
                                       const std::optional<std::string>& stress,
                                       const std::optional<std::string>& heartRate,
                                       const std::optional<std::string>& sleepLevels,
                                       const std::optional<std::string>& breathingRate,
                                       const std::optional<std::string>& spo2, const DateTime& sleepStart) {
  SleepSampleWriteBatch b;
  b.key = {"garmin", summaryId};
  if (hrv) b.hrv = parseGarminSeries<int>(*hrv, "HRV", sleepStart), b.columns.push_back(SleepSampleColumn::hrv);
  if (stress)
    b.stress = parseGarminSeries<int>(*stress, "stress", sleepStart), b.columns.push_back(SleepSampleColumn::stress);
  if (heartRate)
    b.hr = parseGarminSeries<int>(*heartRate, "heart rate", sleepStart), b.columns.push_back(SleepSampleColumn::hr);
  if (sleepLevels) {
    const Json decoded = decodeSeriesMap(*sleepLevels, "Garmin sleep levels");
    for (const auto& [key, value] : decoded.items())
      b.sleepPhase[parseGarminTimestamp(key, sleepStart)] = parseGarminPhase(value);
    b.columns.push_back(SleepSampleColumn::sleepPhase);
  }
  if (spo2) b.spo2 = parseGarminSeries<int>(*spo2, "SpO2", sleepStart), b.columns.push_back(SleepSampleColumn::spo2);
  if (breathingRate) {
    b.breathingRate = parseGarminSeries<double>(*breathingRate, "breathing rate", sleepStart);
    b.columns.push_back(SleepSampleColumn::breathingRate);
  }
  return b;
}

void saveGarminSleepSamples(const std::string& summaryId, const std::optional<std::string>& hrv,
                            const std::optional<std::string>& stress, const std::optional<std::string>& heartRate,
                            const std::optional<std::string>& sleepLevels,
                            const std::optional<std::string>& breathingRate, const std::optional<std::string>& spo2,
                            const DateTime& sleepStart) {
  saveSleepSampleBatch(garminSleepBatch(summaryId, hrv, stress, heartRate, sleepLevels, breathingRate, spo2, sleepStart));
}

SleepSampleWriteBatch polarSleepBatch(const std::string& sleepId, const std::optional<std::string>& heartRate,
                                      const std::optional<std::string>& hrv,
                                      const std::optional<std::string>& breathingRate,
                                      const std::optional<std::string>& hypnogram) {
  SleepSampleWriteBatch b;
  b.key = {"polar", sleepId};
  if (heartRate) b.hr = parseTimestampSeries<int>(*heartRate, "Polar heart rate"), b.columns.push_back(SleepSampleColumn::hr);
  if (hrv) b.hrv = parseTimestampSeries<int>(*hrv, "Polar HRV"), b.columns.push_back(SleepSampleColumn::hrv);
  if (breathingRate) {
    b.breathingRate = parseTimestampSeries<double>(*breathingRate, "Polar breathing rate");
    b.columns.push_back(SleepSampleColumn::breathingRate);
  }
  if (hypnogram) {
    for (const auto& [time, position] : parseTimestampSeries<int>(*hypnogram, "Polar hypnogram")) {
      const auto phase = sleepPhaseFromPosition(position);
      if (!phase) throw Format("Invalid Polar hypnogram value: " + std::to_string(position));
      b.sleepPhase[time] = encodeSleepPhase("polar", *phase);
    }
    b.columns.push_back(SleepSampleColumn::sleepPhase);
  }
  return b;
}

void savePolarSleepSamples(const std::string& sleepId, const std::optional<std::string>& heartRate,
                           const std::optional<std::string>& hrv, const std::optional<std::string>& breathingRate,
                           const std::optional<std::string>& hypnogram) {
  saveSleepSampleBatch(polarSleepBatch(sleepId, heartRate, hrv, breathingRate, hypnogram));
}

SleepSampleWriteBatch ouraSleepBatch(const std::string& sleepId, const OuraSleepSeries& s) {
  SleepSampleWriteBatch b;
  b.key = {"oura", sleepId};
  if (s.heartRate) {
    b.hr = parseOuraIntSeries(*s.heartRate, "heart rate", s.heartRateStart, s.heartRateIntervalSeconds);
    b.columns.push_back(SleepSampleColumn::hr);
  }
  if (s.hrv) {
    b.hrv = parseOuraIntSeries(*s.hrv, "HRV", s.hrvStart, s.hrvIntervalSeconds);
    b.columns.push_back(SleepSampleColumn::hrv);
  }
  if (s.movement) {
    if (!s.movement->empty()) {
      const std::optional<DateTime> start = s.bedtimeStart ? s.bedtimeStart : s.heartRateStart;
      if (!start) throw Format("Oura movement samples require a start time");
      for (size_t i = 0; i < s.movement->size(); ++i) {
        const char c = (*s.movement)[i];
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        b.movement[offsetBy(*start, static_cast<double>(i) * 30)] = c - '0';
      }
    }
    b.columns.push_back(SleepSampleColumn::movement);
  }
  if (s.phases) {
    if (!s.phases->empty() && !s.bedtimeStart) throw Format("Oura sleep phases require bedtime_start");
    for (size_t i = 0; i < s.phases->size(); ++i) {
      const char c = (*s.phases)[i];
      if (c < '0' || c > '4')
        throw Format("Invalid Oura sleep phase at index " + std::to_string(i) + ": " + std::string(1, c));
      b.sleepPhase[s.bedtimeStart->add(std::chrono::minutes(5 * static_cast<int64_t>(i)))] = c - '0';
    }
    b.columns.push_back(SleepSampleColumn::sleepPhase);
  }
  return b;
}

void saveOuraSleepSamples(const std::string& sleepId, const OuraSleepSeries& series) {
  saveSleepSampleBatch(ouraSleepBatch(sleepId, series));
}

SleepSampleWriteBatch appleHealthSleepBatch(const std::string& sleepId, const TimedValues<int>& phases,
                                            const std::optional<TimedValues<double>>& breathingRate,
                                            const std::optional<TimedValues<int>>& heartRate,
                                            const std::optional<TimedValues<int>>& hrv,
                                            const std::optional<TimedValues<int>>& spo2) {
  SleepSampleWriteBatch b;
  b.key = {"apple_health", sleepId};
  b.sleepPhase = fromPairs(phases);
  b.columns.push_back(SleepSampleColumn::sleepPhase);
  if (heartRate) b.hr = fromPairs(*heartRate), b.columns.push_back(SleepSampleColumn::hr);
  if (hrv) b.hrv = fromPairs(*hrv), b.columns.push_back(SleepSampleColumn::hrv);
  if (breathingRate) b.breathingRate = fromPairs(*breathingRate), b.columns.push_back(SleepSampleColumn::breathingRate);
  if (spo2) b.spo2 = fromPairs(*spo2), b.columns.push_back(SleepSampleColumn::spo2);
  return b;
}

void saveAppleHealthSleepSamples(const std::string& sleepId, const TimedValues<int>& phases,
                                 const std::optional<TimedValues<double>>& breathingRate,
                                 const std::optional<TimedValues<int>>& heartRate,
                                 const std::optional<TimedValues<int>>& hrv,
                                 const std::optional<TimedValues<int>>& spo2) {
  saveSleepSampleBatch(appleHealthSleepBatch(sleepId, phases, breathingRate, heartRate, hrv, spo2));
}

}  // namespace kestrun
