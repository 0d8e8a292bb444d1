// Damaged input: every fixture with bytes changed at random (the FIT checksum recomputed, so the damage
// reaches the parsers rather than stopping at the checksum). The activity parsers end in an error of their
// documented kinds or a whole session, never a half-built one; the wellness parsers answer a whole result
// or nothing; nobody crashes or hangs. The checks are the fuzz entry points' own.
#include <gtest/gtest.h>

#include <random>

#include "core/features/training/fit/fit_crc.h"
#include "core/features/training/parsers/fit_activity_parser.h"
#include "core/features/training/parsers/tcx_parser.h"
#include "core/features/training/parsers/wellness_fit_parsers.h"
#include "core/kernel/errors.h"
#include "core/parsers/parser_test_support.h"
#include "fuzz/fuzz_checks.h"

namespace kestrun {
namespace {

using namespace parsers_test;

Bytes damaged(Bytes bytes, std::mt19937& rng, bool fixChecksum) {
  if (bytes.size() < 16) return bytes;
  std::uniform_int_distribution<size_t> position(0, bytes.size() - 3);
  std::uniform_int_distribution<int> value(0, 255);
  const int changes = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < changes; ++i) bytes[position(rng)] = static_cast<uint8_t>(value(rng));
  if (rng() % 5 == 0) bytes.resize(12 + rng() % (bytes.size() - 12));
  if (fixChecksum && bytes.size() >= 14) {
    const uint16_t crc = fit::crc16(std::span<const uint8_t>(bytes.data(), bytes.size() - 2));
    bytes[bytes.size() - 2] = static_cast<uint8_t>(crc);
    bytes[bytes.size() - 1] = static_cast<uint8_t>(crc >> 8);
  }
  return bytes;
}

TEST(ParserRobustness, DamagedFitFiles) {
  std::mt19937 rng(20240504);
  testing::internal::CaptureStdout();  // the activity parser's data warnings
  for (const char* name : {"single_two_laps.fit", "multisport.fit", "no_laps.fit", "developer_fields.fit",
                           "polar_filler_lap.fit", "sleep.fit", "monitoring.fit"}) {
    const Bytes good = readBytes(fixture(name));
    for (int i = 0; i < 150; ++i) {
      SCOPED_TRACE(std::string(name) + " #" + std::to_string(i));
      const Bytes bytes = damaged(good, rng, i % 4 != 0);
      std::optional<TrainingSession> session;
      if (!fuzz::stopsWithCodecError([&] { session = parseFit(bytes); }) && session) {
        EXPECT_EQ(fuzz::sessionInconsistency(*session), std::nullopt);
      }
      if (const auto sleep = parseSleep(bytes)) {
        EXPECT_EQ(fuzz::sleepInconsistency(*sleep), std::nullopt);
      }
      if (const auto day = parseDailyActivity(bytes)) {
        EXPECT_EQ(fuzz::dailyActivityInconsistency(*day), std::nullopt);
      }
    }
  }
  testing::internal::GetCapturedStdout();
}

TEST(ParserRobustness, DamagedTcxFiles) {
  std::mt19937 rng(1799);
  for (const char* name : {"garmin_ns3.tcx", "gpsbabel_run.tcx", "prefixed_namespaces.tcx"}) {
    const std::string good = readText(fixture(name));
    for (int i = 0; i < 100; ++i) {
      std::string text = good;
      for (int k = 0; k < 3; ++k) text[rng() % text.size()] = "<>/\"=&;:x9.-Z \n"[rng() % 15];
      std::optional<TrainingSession> session;
      try {
        session = parseTcx(text);
      } catch (const FormatError&) {
        continue;  // the one documented kind; any other exception fails the test
      }
      if (session) {
        EXPECT_EQ(fuzz::sessionInconsistency(*session), std::nullopt) << name << " #" << i;
      }
    }
  }
}

}  // namespace
}  // namespace kestrun
