// Writes the committed seed corpus of the fuzz entry points (tools/fuzz/seeds): FIT files made by our
// encoder, the hand-built compressed-timestamp file of the parser tests, the TCX fixtures, and damaged
// copies of each (bytes changed with the checksum recomputed, and cut short).
//
//   cmake --build build --target make_fuzz_seeds && build/tests/make_fuzz_seeds tools/fuzz/seeds
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "core/features/training/fit/fit_crc.h"
#include "core/parsers/parser_test_support.h"

namespace {

using kestrun::parsers_test::Bytes;
namespace fit = kestrun::fit;
namespace fs = std::filesystem;

constexpr int64_t kStart = 1714802400;  // 2024-05-04T06:00:00Z
constexpr int64_t kStartMs = kStart * 1000;

auto message = kestrun::parsers_test::encoderMessage;

std::shared_ptr<fit::DataMessage> fileId(int64_t type) {
  return message(fit::profile::kFileIdSpec, {{0, type}, {1, int64_t{1}}, {2, int64_t{4375}}, {3, int64_t{1234}}, {4, kStartMs}});
}

// One sport segment per (start, seconds, sport), laps of `lapSeconds`, a record every second.
Bytes activity(const std::vector<std::tuple<int64_t, int64_t, int64_t>>& segments, int64_t lapSeconds) {
  fit::FitFileBuilder b;
  b.add(fileId(4));
  for (const auto& [start, seconds, sport] : segments) {
    for (int64_t t = 0; t <= seconds; ++t) {
      const int64_t ms = (kStart + start + t) * 1000;
      b.add(message(fit::profile::kRecordSpec,
                    {{253, ms}, {3, int64_t{120 + t % 40}}, {6, 3.0 + 0.01 * double(t % 50)}, {5, 3.2 * double(t)},
                     {2, 100.0 + double(t % 20)}, {0, int64_t{715827882 + t * 100}}, {1, int64_t{298261617 + t * 90}},
                     {7, int64_t{200 + t % 60}}, {4, int64_t{85}}}));
    }
    for (int64_t lap = 0; lap < seconds; lap += lapSeconds) {
      const int64_t length = std::min(lapSeconds, seconds - lap);
      const int64_t lapStart = (kStart + start + lap) * 1000;
      b.add(message(fit::profile::kLapSpec, {{253, lapStart + length * 1000}, {2, lapStart}, {7, double(length)},
                                             {9, 3.2 * double(length)}, {11, int64_t{10 * length}}}));
    }
    b.add(message(fit::profile::kSessionSpec, {{253, (kStart + start + seconds) * 1000}, {2, (kStart + start) * 1000},
                                               {7, double(seconds)}, {5, sport}, {9, 3.2 * double(seconds)}}));
  }
  return b.build().toBytes();
}

Bytes sleep() {
  fit::FitFileBuilder b;
  b.add(fileId(49));
  const int64_t levels[] = {1, 2, 3, 4, 3, 2, 1};
  for (int64_t i = 0; i < 7; ++i)
    b.add(message(fit::profile::kSleepLevelSpec, {{253, kStartMs + i * 1'800'000}, {0, levels[i]}}));
  return b.build().toBytes();
}

Bytes monitoring() {
  fit::FitFileBuilder b;
  b.add(fileId(32));
  for (int64_t i = 0; i < 24; ++i)
    b.add(message(fit::profile::kMonitoringSpec, {{253, kStartMs + i * 3'600'000}, {5, int64_t{6}}, {3, int64_t{100 * i}},
                                                  {1, int64_t{50 * i}}, {27, int64_t{60 + i}}}));
  return b.build().toBytes();
}

Bytes damaged(Bytes bytes, std::mt19937& rng, bool cut) {
  if (cut) {
    bytes.resize(bytes.size() / 2);
    return bytes;
  }
  for (int i = 0; i < 4; ++i) bytes[12 + rng() % (bytes.size() - 14)] = static_cast<uint8_t>(rng());
  const uint16_t crc = fit::crc16(std::span<const uint8_t>(bytes.data(), bytes.size() - 2));
  bytes[bytes.size() - 2] = static_cast<uint8_t>(crc);
  bytes[bytes.size() - 1] = static_cast<uint8_t>(crc >> 8);
  return bytes;
}

void write(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::cout << path.string() << " (" << bytes.size() << " bytes)\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_fuzz_seeds <seeds folder>\n";
    return 2;
  }
  const fs::path out = argv[1];
  std::mt19937 rng(18);
  const std::vector<std::pair<std::string, Bytes>> fitSeeds = {
      {"activity_two_laps", activity({{0, 60, 1}}, 30)},
      {"activity_multisport", activity({{0, 20, 2}, {25, 20, 1}}, 10)},
      {"activity_shared_lap_start", kestrun::parsers_test::sharedLapStartActivity(kStart)},
      {"compressed_timestamps", kestrun::parsers_test::compressedTimestampActivity(kStart)},
      {"sleep", sleep()},
      {"monitoring", monitoring()},
  };
  for (const auto& [name, bytes] : fitSeeds) {
    write(out / "fit" / (name + ".fit"), bytes);
    write(out / "fit" / ("damaged_" + name + ".fit"), damaged(bytes, rng, false));
    write(out / "fit" / ("cut_" + name + ".fit"), damaged(bytes, rng, true));
  }
  for (const char* name : {"garmin_ns3.tcx", "prefixed_namespaces.tcx"}) {
    const Bytes text = kestrun::parsers_test::readBytes(kestrun::parsers_test::fixture(name));
    write(out / "tcx" / name, text);
    Bytes broken = text;
    for (int k = 0; k < 3; ++k) broken[rng() % broken.size()] = static_cast<uint8_t>("<>/\"=&;:x9.-Z \n"[rng() % 15]);
    write(out / "tcx" / (std::string("damaged_") + name), broken);
    write(out / "tcx" / (std::string("cut_") + name), Bytes(text.begin(), text.begin() + std::ptrdiff_t(text.size() / 2)));
  }
  return 0;
}
