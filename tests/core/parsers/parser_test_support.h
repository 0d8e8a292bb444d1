#pragma once
// Shared by the parser tests: committed fixtures and hand-built FIT activity files.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/fit/encode/fit_file_builder.h"
#include "core/features/training/fit/profile/fit_profile_specs.h"
#include "core/fit/fit_test_bytes.h"

namespace kestrun::parsers_test {

using fit::test::Bytes;
using fit::test::concat;
using fit::test::dataRecord;
using fit::test::definition;
using fit::test::le;

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(KESTRUN_TEST_FIXTURES) / "parsers" / name;
}

inline Bytes readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

constexpr int64_t kFitEpochSeconds = 631065600;
inline uint32_t fitSeconds(int64_t unixSeconds) { return static_cast<uint32_t>(unixSeconds - kFitEpochSeconds); }

// A FIT activity written record by record: local 0 file_id, 1 record, 2 lap, 3 session.
class ActivityBytes {
 public:
  // A serial number of 0 is the invalid marker: the file then carries none.
  explicit ActivityBytes(int64_t createdUnix, uint16_t manufacturer = 1, uint8_t fileType = 4, uint32_t serial = 99) {
    body_ = concat({definition(0, 0, {{0, 1, 0x00}, {1, 2, 0x84}, {2, 2, 0x84}, {3, 4, 0x8C}, {4, 4, 0x86}}),
                    dataRecord(0x00, concat({{fileType}, le(manufacturer, 2), le(1, 2), le(serial, 4),
                                             le(fitSeconds(createdUnix), 4)})),
                    definition(1, 20, {{253, 4, 0x86}, {3, 1, 0x02}, {0, 4, 0x85}, {1, 4, 0x85}}),
                    lapDefinition(),
                    definition(3, 18, {{253, 4, 0x86}, {2, 4, 0x86}, {7, 4, 0x86}, {5, 1, 0x00}})});
  }
  // Latitude/longitude in semicircles; the invalid marker leaves one out.
  ActivityBytes& record(int64_t unixSeconds, uint8_t hr, uint32_t lat = 0x7FFFFFFF, uint32_t lon = 0x7FFFFFFF) {
    body_ = concat({body_, dataRecord(0x01, concat({le(fitSeconds(unixSeconds), 4), {hr}, le(lat, 4), le(lon, 4)}))});
    return *this;
  }
  // Local id 2: lap with timestamp, start_time, total_elapsed_time and total_calories.
  static Bytes lapDefinition() { return definition(2, 19, {{253, 4, 0x86}, {2, 4, 0x86}, {7, 4, 0x86}, {11, 2, 0x84}}); }
  ActivityBytes& lap(int64_t startUnix, uint32_t seconds, uint16_t calories = 0xFFFF) {
    body_ = concat({body_, dataRecord(0x02, concat({le(fitSeconds(startUnix + seconds), 4), le(fitSeconds(startUnix), 4),
                                                    le(seconds * 1000u, 4), le(calories, 2)}))});
    return *this;
  }
  ActivityBytes& session(int64_t startUnix, uint32_t seconds, uint8_t sport = 1) {
    body_ = concat({body_, dataRecord(0x03, concat({le(fitSeconds(startUnix + seconds), 4), le(fitSeconds(startUnix), 4),
                                                    le(seconds * 1000u, 4), {sport}}))});
    return *this;
  }
  ActivityBytes& raw(const Bytes& records) {
    body_ = concat({body_, records});
    return *this;
  }
  Bytes bytes() const { return fit::test::fitFile(body_); }

 private:
  Bytes body_;
};

// A message for our encoder, its fields given by number in the profile's units (times in Unix ms).
inline std::shared_ptr<fit::DataMessage> encoderMessage(const fit::MessageSpec& spec,
                                                        std::vector<std::pair<uint8_t, fit::FitValue>> fields) {
  auto m = std::make_shared<fit::DataMessage>(spec);
  for (const auto& [id, value] : fields) m->setFieldValue(id, value);
  return m;
}

// Written by our encoder: laps of 10 s and 20 s that both start at `startUnix` (two sensors' lap buttons),
// records at their shared start, inside both, and inside the longer one only (0, 5 and 15 s).
inline Bytes sharedLapStartActivity(int64_t startUnix) {
  const int64_t t0 = startUnix * 1000;
  fit::FitFileBuilder builder;
  builder.add(encoderMessage(fit::profile::kFileIdSpec, {{0, int64_t{4}}, {1, int64_t{1}}, {2, int64_t{1}}, {4, t0}}));
  for (int64_t t : {0, 5, 15})
    builder.add(encoderMessage(fit::profile::kRecordSpec, {{253, t0 + t * 1000}, {3, 100 + t}}));
  for (int64_t seconds : {10, 20})
    builder.add(encoderMessage(fit::profile::kLapSpec, {{253, t0 + seconds * 1000}, {2, t0}, {7, double(seconds)}}));
  builder.add(encoderMessage(fit::profile::kSessionSpec, {{253, t0 + 20'000}, {2, t0}, {7, 20.0}, {5, int64_t{1}}}));
  return builder.build().toBytes();
}

// An activity whose heart-rate records after the first carry compressed-timestamp headers: 41 records,
// one a second from `startUnix`, heart rates 100 to 140, one lap and one session of 40 s.
inline Bytes compressedTimestampActivity(int64_t startUnix) {
  auto compressed = [](uint8_t localId, uint32_t fitTime) {
    return static_cast<uint8_t>(0x80 | (localId << 5) | (fitTime & 0x1F));
  };
  const uint32_t t0 = fitSeconds(startUnix);
  // Local id 2 holds heart-rate-only records for a while (the time comes from the header), then laps again.
  Bytes records = definition(2, 20, {{3, 1, 0x02}});
  for (uint32_t k = 1; k <= 40; ++k)
    records = concat({records, dataRecord(compressed(2, t0 + k), {static_cast<uint8_t>(100 + k)})});
  records = concat({records, ActivityBytes::lapDefinition()});
  return ActivityBytes(startUnix).record(startUnix, 100).raw(records).lap(startUnix, 40).session(startUnix, 40).bytes();
}

}  // namespace kestrun::parsers_test
