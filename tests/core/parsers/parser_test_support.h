#pragma once
// Shared by the parser tests: committed fixtures and hand-built FIT activity files.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace kestrun::parsers_test
