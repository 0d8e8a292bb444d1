#include "core/features/training/parsers/fit_activity_parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <limits>
#include <typeinfo>

#include "core/common/data_points.h"
#include "core/common/date_helpers.h"
#include "core/common/numeric_helpers.h"
#include "core/features/training/fit/decode/flat_field_reader.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "core/features/training/fit/profile/fit_types.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace fit_parser {
namespace {

constexpr int64_t kGarmin = 1;
constexpr int64_t kPolar = 123;

DateTime utcMillis(int64_t ms) { return DateTime::fromMillisecondsSinceEpoch(ms, true); }

// An elapsed time in seconds, its fraction cut off.
Duration wholeSeconds(double seconds) {
  return std::chrono::duration_cast<Duration>(std::chrono::seconds(static_cast<int64_t>(seconds)));
}

int64_t millis(const DateTime& t) { return t.microsecondsSinceEpoch() / 1000; }

double realOr0(std::optional<double> v) { return v.value_or(0.0); }
double realOr0(std::optional<int64_t> v) { return v ? static_cast<double>(*v) : 0.0; }

std::optional<std::string> firstNonEmptyText(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

// The totals session and lap messages share, under the same field names.
template <class Message, class Target>
void copyTotals(const Message& m, Target& t) {
  t.speedMax = m.enhancedMaxSpeed() ? *m.enhancedMaxSpeed() : realOr0(m.maxSpeed());
  t.speedAvg = m.enhancedAvgSpeed() ? *m.enhancedAvgSpeed() : realOr0(m.avgSpeed());
  t.totalDistance = realOr0(m.totalDistance());
  t.caloriesTotal = m.totalCalories().value_or(0);
  t.ascentTotal = realOr0(m.totalAscent());
  t.descentTotal = realOr0(m.totalDescent());
  t.hrAverage = m.avgHeartRate().value_or(0);
  t.hrMax = m.maxHeartRate().value_or(0);
  t.powerAverage = realOr0(m.avgPower());
  t.powerMax = realOr0(m.maxPower());
  if (auto np = m.normalizedPower()) t.normalizedPower = static_cast<double>(*np);
  t.cadenceAverage = realOr0(m.avgCadence());
  t.cadenceMax = realOr0(m.maxCadence());
}

}  // namespace

bool isValidFile(std::optional<int64_t> fileType) {
  if (!fileType) return false;
  const auto type = fit::FileTypeExt::tryFromValue(*fileType);
  return type == fit::FileType::activity || type == fit::FileType::workout;
}

std::string parseProductName(int64_t product, std::optional<int64_t> manufacturer) {
  if (!manufacturer || *manufacturer != kGarmin) return "unknown";
  const auto value = fit::GarminProductExt::tryFromValue(product);
  return value ? fit::toString(*value) : "unknown";
}

Device parseDevice(const fit::FitFile& file) {
  Device device;
  device.serialNumber = "-1";
  device.deviceType = "unknown";
  const auto ids = file.messagesOf<fit::FileIdMessage>();
  if (ids.empty()) {
    device.manufacturer = "unknown";
    device.product = "unknown";
    return device;
  }
  const fit::FileIdMessage& id = *ids.front();
  const auto maker = id.manufacturer();
  device.manufacturer = maker == kGarmin ? "garmin" : maker == kPolar ? "polar" : "unknown";
  if (auto name = id.productName())
    device.product = *name;
  else
    device.product = parseProductName(id.product().value_or(-1), maker);
  return device;
}

std::optional<std::string> createIdFromFileIdMessage(const fit::FitFile& file,
                                                     const std::vector<TrainingSubSession>& segments) {
  const auto ids = file.messagesOf<fit::FileIdMessage>();
  if (ids.empty()) return std::nullopt;
  const fit::FileIdMessage& id = *ids.front();
  const auto maker = id.manufacturer();
  if (maker == kPolar && !segments.empty())
    return segments.front().type + "_" + std::to_string(millis(segments.front().startTime));
  // Without time_created the first segment's start stands in: text, and the same for the same file.
  std::string created;
  if (auto t = id.timeCreated())
    created = std::to_string(*t);
  else if (!segments.empty())
    created = std::to_string(millis(segments.front().startTime));
  if (maker == kGarmin) return created;
  if (auto serial = id.serialNumber()) return created + "_" + std::to_string(*serial);
  if (auto type = id.type()) return created + "_" + std::to_string(*type);
  return created + "_";
}

std::string parseFitSport(std::string_view text) {
  const size_t dot = text.rfind('.');
  std::string out(dot == std::string_view::npos ? text : text.substr(dot + 1));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> sportNameFromEnumeration(int64_t sport) {
  const auto value = fit::SportExt::tryFromValue(sport);
  if (!value) return std::nullopt;
  std::string name(fit::SportExt::name(*value));
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

TrainingSubSession fromSessionMessage(const fit::SessionMessage& m) {
  const auto start = m.startTime();
  const auto elapsed = m.totalElapsedTime();
  if (!start) throw FormatError("session message without start_time");
  if (!elapsed) throw FormatError("session message without total_elapsed_time");
  const DateTime startTime = utcMillis(*start);
  const Duration duration = wholeSeconds(*elapsed);

  // A profile name wins; without one the sport number names the sport, as files from most makers carry.
  std::string name = "Unknown";
  if (const auto sport = m.sport()) {
    if (const auto profile = firstNonEmptyText(m.sportProfileName()))
      name = parseFitSport(*profile);
    else if (auto fromEnum = sportNameFromEnumeration(*sport))
      name = *fromEnum;
  }

  TrainingSubSession s(name + "_" + std::to_string(*start), startTime, startTime.add(duration), duration);
  std::string type = name;
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  s.type = type;
  copyTotals(m, s);
  s.triggerMethod = m.trigger() ? std::to_string(*m.trigger()) : std::string();
  s.exerciseLoad = realOr0(m.trainingLoadPeak());
  s.aerobicTrainingEffect = realOr0(m.totalTrainingEffect());
  s.anaerobicTrainingEffect = realOr0(m.totalAnaerobicTrainingEffect());
  return s;
}

Lap fromLapMessage(const fit::LapMessage& m) {
  const auto start = m.startTime();
  const auto elapsed = m.totalElapsedTime();
  if (!start) throw FormatError("lap message without start_time");
  if (!elapsed) throw FormatError("lap message without total_elapsed_time");
  const DateTime startTime = utcMillis(*start);
  const Duration duration = wholeSeconds(*elapsed);
  Lap lap(std::to_string(*start), startTime, startTime.add(duration), duration);
  copyTotals(m, lap);
  lap.type = m.sport() ? std::to_string(*m.sport()) : std::string("Unknown");
  lap.triggerMethod = m.lapTrigger() ? std::to_string(*m.lapTrigger()) : std::string();
  return lap;
}

namespace {

// The message as its profile class: a type check first, since nearly every record is exactly one.
template <class T>
const T* messageAs(const fit::DataMessage& m) {
  return typeid(m) == typeid(T) ? static_cast<const T*>(&m) : dynamic_cast<const T*>(&m);
}

// One record's readings, taken out of the decoded message once.
struct Sample {
  DateTime time;
  std::optional<int64_t> hr;
  std::optional<double> power, altitude, distance, speed, cadence;
  std::optional<GeoPoint> position;
  std::optional<double> verticalOscillation, groundContact, strideLength, stanceBalance, lrBalance;
  std::optional<double> leftTorque, rightTorque, leftSmoothness, rightSmoothness;
};

std::optional<double> asReal(std::optional<int64_t> v) {
  return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
}
std::optional<double> divided(std::optional<double> v, double by) {
  return v ? std::optional<double>(*v / by) : std::nullopt;
}

// One record's readings through `r` (the record itself, or a FlatRecord view of it) at its time.
template <class Record>
Sample sampleOf(const Record& r, const DateTime& time) {
  Sample s;
  s.time = time;
  s.hr = r.heartRate();
  s.power = asReal(r.power());
  const auto enhancedAltitude = r.enhancedAltitude();
  s.altitude = enhancedAltitude ? enhancedAltitude : r.altitude();
  const auto lat = r.positionLat();
  const auto lon = r.positionLong();
  if (lat && lon) s.position = GeoPoint{*lat, *lon};
  s.distance = r.distance();
  const auto enhancedSpeed = r.enhancedSpeed();
  s.speed = enhancedSpeed ? enhancedSpeed : r.speed();
  s.cadence = asReal(r.cadence());
  s.verticalOscillation = r.verticalOscillation();
  s.groundContact = r.stanceTime();
  s.strideLength = divided(r.stepLength(), 1000.0);
  s.stanceBalance = r.stanceTimeBalance();
  s.lrBalance = asReal(r.leftRightBalance());
  s.leftTorque = divided(r.leftTorqueEffectiveness(), 100.0);
  s.rightTorque = divided(r.rightTorqueEffectiveness(), 100.0);
  s.leftSmoothness = divided(r.leftPedalSmoothness(), 100.0);
  s.rightSmoothness = divided(r.rightPedalSmoothness(), 100.0);
  return s;
}

// The record getters sampleOf uses, read through a FlatFieldReader: the fields' places are looked up
// once per record definition rather than on every read.
class FlatRecord {
 public:
  FlatRecord(const fit::FlatFieldReader& fields, const fit::RecordMessage& record) : f_(fields), r_(record) {}
  // The fields in reader order (field numbers of the record profile message).
  static fit::FlatFieldReader reader() {
    return {253, 3, 7, 78, 2, 0, 1, 5, 73, 6, 4, 39, 41, 85, 84, 30, 43, 44, 45, 46};
  }

  std::optional<int64_t> timestamp() const {
    if (auto t = f_.integer(kTimestamp)) return t;
    return r_.headerTimestamp();
  }
  std::optional<int64_t> heartRate() const { return f_.integer(kHeartRate); }
  std::optional<int64_t> power() const { return f_.integer(kPower); }
  std::optional<double> enhancedAltitude() const { return f_.real(kEnhancedAltitude); }
  std::optional<double> altitude() const { return f_.real(kAltitude); }
  std::optional<double> positionLat() const { return f_.real(kPositionLat); }
  std::optional<double> positionLong() const { return f_.real(kPositionLong); }
  std::optional<double> distance() const { return f_.real(kDistance); }
  std::optional<double> enhancedSpeed() const { return f_.real(kEnhancedSpeed); }
  std::optional<double> speed() const { return f_.real(kSpeed); }
  std::optional<int64_t> cadence() const { return f_.integer(kCadence); }
  std::optional<double> verticalOscillation() const { return f_.real(kVerticalOscillation); }
  std::optional<double> stanceTime() const { return f_.real(kStanceTime); }
  std::optional<double> stepLength() const { return f_.real(kStepLength); }
  std::optional<double> stanceTimeBalance() const { return f_.real(kStanceTimeBalance); }
  std::optional<int64_t> leftRightBalance() const { return f_.integer(kLeftRightBalance); }
  std::optional<double> leftTorqueEffectiveness() const { return f_.real(kLeftTorque); }
  std::optional<double> rightTorqueEffectiveness() const { return f_.real(kRightTorque); }
  std::optional<double> leftPedalSmoothness() const { return f_.real(kLeftSmoothness); }
  std::optional<double> rightPedalSmoothness() const { return f_.real(kRightSmoothness); }

 private:
  enum : size_t {
    kTimestamp, kHeartRate, kPower, kEnhancedAltitude, kAltitude, kPositionLat, kPositionLong, kDistance,
    kEnhancedSpeed, kSpeed, kCadence, kVerticalOscillation, kStanceTime, kStepLength, kStanceTimeBalance,
    kLeftRightBalance, kLeftTorque, kRightTorque, kLeftSmoothness, kRightSmoothness
  };
  const fit::FlatFieldReader& f_;
  const fit::RecordMessage& r_;
};

// Reads records as their getters would, through the flat reader whenever a record is still flat.
class RecordSampler {
 public:
  // `time`: the record's timeOf, read once.
  Sample operator()(const fit::RecordMessage& r, const DateTime& time) {
    if (fields_.bind(r)) return sampleOf(FlatRecord(fields_, r), time);
    return sampleOf(r, time);
  }
  DateTime timeOf(const fit::RecordMessage& r) {
    if (fields_.bind(r)) return utcMillis(FlatRecord(fields_, r).timestamp().value_or(0));
    return utcMillis(r.timestamp().value_or(0));
  }

 private:
  fit::FlatFieldReader fields_ = FlatRecord::reader();
};

// `records`: how many records the lap takes, so a series is sized once, when it gets its first value.
template <class T>
[[gnu::always_inline]] inline void put(SampleSeries<T>& series, const DateTime& t, const std::optional<T>& v, size_t records) {
  if (!v) return;
  if (series.empty()) series.reserve(records);
  series.insert(t, *v);
}

void addSample(Lap& lap, const Sample& s, size_t records) {
  const DateTime& t = s.time;
  put(lap.hrSamples, t, s.hr, records);
  put(lap.powerSamples, t, s.power, records);
  put(lap.altitudeSamples, t, s.altitude, records);
  put(lap.positionSamples, t, s.position, records);
  put(lap.distanceSamples, t, s.distance, records);
  put(lap.speedSamples, t, s.speed, records);
  put(lap.cadenceSamples, t, s.cadence, records);
  put(lap.runningVerticalOscillationSamples, t, s.verticalOscillation, records);
  put(lap.runningGroundContactTimeSamples, t, s.groundContact, records);
  put(lap.runningStrideLengthSamples, t, s.strideLength, records);
  put(lap.stanceTimeBalanceSamples, t, s.stanceBalance, records);
  put(lap.leftRightBalanceSamples, t, s.lrBalance, records);
  put(lap.leftTorqueEffectivenessSamples, t, s.leftTorque, records);
  put(lap.rightTorqueEffectivenessSamples, t, s.rightTorque, records);
  put(lap.leftPedalSmoothnessSamples, t, s.leftSmoothness, records);
  put(lap.rightPedalSmoothnessSamples, t, s.rightSmoothness, records);
}

}  // namespace

namespace {

// recordLaps without the table: each record's laps handed to `emit(record, laps)` in record order.
template <class Emit>
void forEachRecordLaps(const std::vector<Lap>& laps, const std::vector<DateTime>& times, Emit&& emit) {
  const size_t n = laps.size();
  if (n == 0) return;
  // Laps by start (then end); prefixMaxEnd bounds the backward scan for laps that cover a time.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  auto startOf = [&](size_t i) { return laps[i].startTime.microsecondsSinceEpoch(); };
  auto endOf = [&](size_t i) { return laps[i].endTime.microsecondsSinceEpoch(); };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return startOf(a) != startOf(b) ? startOf(a) < startOf(b) : endOf(a) < endOf(b);
  });
  std::vector<int64_t> starts(n), ends(n), prefixMaxEnd(n);
  for (size_t k = 0; k < n; ++k) {
    starts[k] = startOf(order[k]);
    ends[k] = endOf(order[k]);
    prefixMaxEnd[k] = k == 0 ? ends[k] : std::max(prefixMaxEnd[k - 1], ends[k]);
  }
  std::vector<size_t> covering, members;
  for (size_t r = 0; r < times.size(); ++r) {
    const int64_t t = times[r].microsecondsSinceEpoch();
    members.clear();
    const size_t upper = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), t) - starts.begin());
    covering.clear();
    for (size_t j = upper; j-- > 0 && prefixMaxEnd[j] >= t;)
      if (ends[j] >= t) covering.push_back(j);
    if (!covering.empty()) {
      // The laps that hold the record after their start take it (a shared boundary goes to the earlier
      // lap); when every covering lap starts right there, it goes to all of them: a sample in the file is
      // never dropped.
      bool heldAfterStart = false;
      for (size_t j : covering) heldAfterStart = heldAfterStart || starts[j] < t;
      for (size_t j : covering)
        if (!heldAfterStart || starts[j] < t) members.push_back(order[j]);
    } else {
      // In no lap: the nearest laps, ties to all.
      const bool hasLeft = upper > 0, hasRight = upper < n;
      const int64_t left = hasLeft ? t - prefixMaxEnd[upper - 1] : std::numeric_limits<int64_t>::max();
      const int64_t right = hasRight ? starts[upper] - t : std::numeric_limits<int64_t>::max();
      const int64_t nearest = std::min(left, right);
      if (hasLeft && left == nearest)
        for (size_t j = upper; j-- > 0 && prefixMaxEnd[j] == prefixMaxEnd[upper - 1];)
          if (ends[j] == prefixMaxEnd[upper - 1]) members.push_back(order[j]);
      if (hasRight && right == nearest)
        for (size_t j = upper; j < n && starts[j] == starts[upper]; ++j) members.push_back(order[j]);
    }
    if (members.size() > 1) std::sort(members.begin(), members.end());
    emit(r, members);
  }
}

}  // namespace

std::vector<std::vector<size_t>> recordLaps(const std::vector<Lap>& laps, const std::vector<DateTime>& times) {
  std::vector<std::vector<size_t>> out(times.size());
  forEachRecordLaps(laps, times, [&](size_t r, const std::vector<size_t>& members) { out[r] = members; });
  return out;
}

namespace {

// Gives every lap its records (see recordLaps) and aggregates; each series keeps the records' file order.
// Each record is read once, when it is handed to its laps.
std::vector<Lap> fillLaps(std::vector<Lap> laps, const std::vector<const fit::RecordMessage*>& records,
                          const std::vector<DateTime>& times, RecordSampler& sampler) {
  // Each record's laps, one list after the other, and the number of records of each lap.
  std::vector<uint32_t> firstMember(records.size() + 1, 0);
  std::vector<uint32_t> members;
  members.reserve(records.size() + laps.size());
  std::vector<size_t> recordsOfLap(laps.size(), 0);
  forEachRecordLaps(laps, times, [&](size_t r, const std::vector<size_t>& lapsOfRecord) {
    for (size_t i : lapsOfRecord) {
      members.push_back(static_cast<uint32_t>(i));
      ++recordsOfLap[i];
    }
    firstMember[r + 1] = static_cast<uint32_t>(members.size());
  });
  for (size_t r = 0; r < records.size(); ++r) {
    if (firstMember[r] == firstMember[r + 1]) continue;
    const Sample sample = sampler(*records[r], times[r]);
    for (uint32_t k = firstMember[r]; k < firstMember[r + 1]; ++k)
      addSample(laps[members[k]], sample, recordsOfLap[members[k]]);
  }
  for (Lap& lap : laps) {
    RealListAggregate altitudes;
    for (const auto& [t, v] : lap.altitudeSamples) altitudes.add(v);
    lap.altitudeAverage = altitudes.average();
    lap.altitudeMax = altitudes.max();
    lap.altitudeMin = altitudes.min();
    lap.paceAverage = calculatePaceFromSpeed(lap.speedAvg);
    lap.paceMax = calculatePaceFromSpeed(lap.speedMax);
    RealSeries pace;
    pace.reserve(lap.speedSamples.size());
    RealListAggregate paces;
    for (const auto& [t, speed] : lap.speedSamples) {
      const double p = 1000.0 / speed;
      if (p > 0 && std::isfinite(p)) {
        pace.insert(t, p);
        paces.add(p);
      }
    }
    lap.paceSamples = pace;
    lap.paceMin = paces.min();
  }
  return laps;
}

TrainingSubSession completeSegment(const TrainingSubSession& s, const std::vector<Lap>& allLaps) {
  std::vector<Lap> own;
  const int64_t start = s.startTime.microsecondsSinceEpoch();
  const int64_t limit = s.endTime.microsecondsSinceEpoch() + 5'000'000;
  for (const Lap& lap : allLaps) {
    if (lap.startTime.microsecondsSinceEpoch() >= start && lap.endTime.microsecondsSinceEpoch() < limit) {
      Lap copy = lap;
      copy.subSessionId = s.id;
      own.push_back(std::move(copy));
    }
  }
  if (own.empty()) std::cout << "warning: No laps for session: " << s.id << std::endl;
  if (own.size() != allLaps.size())
    std::cout << "warning: laps and sub sessions do not match: " << own.size() << " " << allLaps.size()
              << ", session: " << s.id << ", lap: " << (allLaps.empty() ? std::string() : allLaps.front().id)
              << std::endl;
  TrainingSubSession out = s.copyWith(own);
  if (out.caloriesTotal == 0) out.caloriesTotal = sumFromLaps(own, [](const Lap& l) { return l.caloriesTotal; });
  if (out.altitudeAverage == 0) out.altitudeAverage = calcAverageFromLaps(own, [](const Lap& l) { return l.altitudeAverage; });
  if (out.altitudeMax == 0) out.altitudeMax = findHighestFromLaps(own, [](const Lap& l) { return l.altitudeMax; });
  if (out.altitudeMin == 0 && !own.empty()) {
    double lowest = own.front().altitudeMin;
    for (const Lap& l : own) lowest = std::min(lowest, l.altitudeMin);
    out.altitudeMin = lowest;
  }
  return out;
}

Lap defaultLapFrom(const TrainingSubSession& s) {
  Lap lap(s.id, s.startTime, s.endTime, s.duration);
  lap.speedMax = s.speedMax;
  lap.speedAvg = s.speedAvg;
  lap.totalDistance = s.totalDistance;
  lap.caloriesTotal = s.caloriesTotal;
  lap.ascentTotal = s.ascentTotal;
  lap.descentTotal = s.descentTotal;
  lap.altitudeAverage = s.altitudeAverage;
  lap.altitudeMax = s.altitudeMax;
  lap.altitudeMin = s.altitudeMin;
  lap.hrAverage = s.hrAverage;
  lap.hrMax = s.hrMax;
  lap.powerAverage = s.powerAverage;
  lap.powerMax = s.powerMax;
  lap.triggerMethod = s.triggerMethod;
  std::string type = s.type;
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  lap.type = type;
  return lap;
}

}  // namespace
}  // namespace fit_parser

std::optional<TrainingSession> parseFit(std::span<const uint8_t> bytes, const ParseFitOptions& options) {
  using namespace fit_parser;
  const fit::FitFile file = fit::FitFile::fromBytes(bytes);
  const auto ids = file.messagesOf<fit::FileIdMessage>();
  if (ids.empty()) return std::nullopt;
  if (!isValidFile(ids.front()->type())) return std::nullopt;

  Device device = parseDevice(file);
  const std::string integration = options.integration ? *options.integration : device.manufacturer;

  std::vector<TrainingSubSession> segments;
  for (const auto* m : file.messagesOf<fit::SessionMessage>()) segments.push_back(fromSessionMessage(*m));
  if (segments.empty()) return std::nullopt;

  std::string id;
  if (options.idFromIntegration) {
    id = *options.idFromIntegration;
  } else {
    auto made = createIdFromFileIdMessage(file, segments);
    if (!made) return std::nullopt;
    id = *made;
  }

  RecordSampler sampler;
  std::vector<const fit::RecordMessage*> records;
  std::vector<DateTime> recordTimes;
  records.reserve(file.records.size());
  recordTimes.reserve(file.records.size());
  std::vector<Lap> laps;
  for (const fit::FitRecord& r : file.records) {
    if (!r.data) continue;
    switch (r.data->globalId()) {
      case fit::RecordMessage::kGlobalId:
        if (auto* rec = messageAs<fit::RecordMessage>(*r.data)) {
          records.push_back(rec);
          recordTimes.push_back(sampler.timeOf(*rec));
        }
        break;
      case fit::LapMessage::kGlobalId:
        if (auto* lap = messageAs<fit::LapMessage>(*r.data)) laps.push_back(fromLapMessage(*lap));
        break;
      default:
        break;
    }
  }

  if (integration == "polar" && !laps.empty()) {
    const DateTime lastLapEnd = laps.back().endTime;
    const DateTime segmentEnd = segments.back().endTime;
    const auto gap = std::chrono::duration_cast<std::chrono::seconds>(segmentEnd.difference(lastLapEnd));
    if (gap.count() > 2) {
      laps.emplace_back(std::to_string(millis(lastLapEnd)), lastLapEnd, segmentEnd, segmentEnd.difference(lastLapEnd));
    }
  }
  if (laps.empty()) laps.push_back(defaultLapFrom(segments.front()));

  laps = fillLaps(std::move(laps), records, recordTimes, sampler);

  std::vector<TrainingSubSession> completed;
  completed.reserve(segments.size());
  for (const auto& s : segments) completed.push_back(completeSegment(s, laps));

  const auto& first = completed.front();
  const auto& last = completed.back();
  TrainingSession session(id, "", integration, dateOnly(first.startTime), first.startTime, last.endTime,
                          last.endTime.difference(first.startTime));
  session.device = device;
  if (integration == "garmin") {
    session.exerciseLoad = sum(segments, [](const TrainingSubSession& s) { return s.exerciseLoad; });
    session.aerobicTrainingEffect = sum(segments, [](const TrainingSubSession& s) { return s.aerobicTrainingEffect; });
    session.anaerobicTrainingEffect =
        sum(segments, [](const TrainingSubSession& s) { return s.anaerobicTrainingEffect; });
  } else {
    session.exerciseLoad = 0.0;
    session.aerobicTrainingEffect = 0;
    session.anaerobicTrainingEffect = 0;
  }

  if (completed.size() == 1) {
    const auto& parsed = segments.front();
    session.type = parseFitSport(first.type);
    session.totalDistance = parsed.totalDistance;
    session.caloriesTotal = parsed.caloriesTotal;
    session.ascentTotal = parsed.ascentTotal;
    session.descentTotal = parsed.descentTotal;
    session.cadenceAverage = first.cadenceAverage;
    session.cadenceMax = first.cadenceMax;
    session.speedAvg = first.speedAvg;
    session.speedMax = first.speedMax;
    session.paceAverage = calculatePaceFromSpeed(first.speedAvg);
    session.paceMax = calculatePaceFromSpeed(first.speedMax);
    session.altitudeAverage = first.altitudeAverage;
    session.altitudeMax = first.altitudeMax;
    session.altitudeMin = first.altitudeMin;
    session.powerAverage = first.powerAverage;
    session.powerMax = first.powerMax;
    session.hrAverage = first.hrAverage;
    session.hrMax = first.hrMax;
  } else {
    session.type = "multisport";
    session.totalDistance = sum(segments, [](const TrainingSubSession& s) { return s.totalDistance; });
    session.caloriesTotal = sum(segments, [](const TrainingSubSession& s) { return s.caloriesTotal; });
    session.ascentTotal = sum(segments, [](const TrainingSubSession& s) { return s.ascentTotal; });
    session.descentTotal = sum(segments, [](const TrainingSubSession& s) { return s.descentTotal; });
    std::vector<Number> cadence, speed, altitude, power, hr, paceAvg, paceMax;
    for (const auto& seg : completed) {
      for (const Lap& lap : seg.laps) {
        for (const auto& [t, v] : lap.cadenceSamples) cadence.emplace_back(v);
        for (const auto& [t, v] : lap.speedSamples) speed.emplace_back(v);
        for (const auto& [t, v] : lap.altitudeSamples) altitude.emplace_back(v);
        for (const auto& [t, v] : lap.powerSamples) power.emplace_back(v);
        for (const auto& [t, v] : lap.hrSamples) hr.emplace_back(v);
        if (lap.paceAverage > 0) paceAvg.emplace_back(lap.paceAverage);
        if (lap.paceMax > 0) paceMax.emplace_back(lap.paceMax);
      }
    }
    session.cadenceAverage = getAverageForNumberList(cadence).toDouble();
    session.cadenceMax = getMaxForNumberList(cadence).toDouble();
    session.speedAvg = getAverageForNumberList(speed).toDouble();
    session.speedMax = getMaxForNumberList(speed).toDouble();
    session.paceAverage = getAverageForNumberList(paceAvg).toDouble();
    session.paceMax = getMaxForNumberList(paceMax).toDouble();
    session.altitudeAverage = getAverageForNumberList(altitude).toDouble();
    session.altitudeMax = getMaxForNumberList(altitude).toDouble();
    session.altitudeMin = getMinForNumberList(altitude).toDouble();
    session.powerAverage = getAverageForNumberList(power).toDouble();
    session.powerMax = getMaxForNumberList(power).toDouble();
    session.hrAverage = getAverageForNumberList(hr).toInt();
    session.hrMax = getMaxForNumberList(hr).toInt();
  }
  session.sessions = std::move(completed);
  return session;
}

}  // namespace kestrun
