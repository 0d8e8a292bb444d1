// Decoding speed in MB/s, and the heap the decoded file takes per input byte, of activities written by our own
// encoder: a one-hour 1 Hz run and a five-hour 1 Hz ride (also parsed into a session).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>

#include "core/features/training/fit/encode/fit_file_builder.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "core/features/training/parsers/fit_activity_parser.h"

namespace {

using namespace kestrun::fit;

std::shared_ptr<DataMessage> message(const MessageSpec& spec) { return std::make_shared<DataMessage>(spec); }

void addFileId(FitFileBuilder& builder, int64_t start, int64_t product) {
  auto id = std::make_shared<FileIdMessage>();
  id->type(4);
  id->manufacturer(1);
  id->product(product);
  id->serialNumber(3999999999LL);
  id->timeCreated(start);
  builder.add(id);
}

// A ten-minute lap ending at second `s`.
void addLap(FitFileBuilder& builder, int64_t start, int s, double distance, int64_t heartRate) {
  auto lap = message(LapMessage::kSpec);
  lap->setFieldValue(253, start + s * 1000LL);
  lap->setFieldValue(2, start + (s - 599) * 1000LL);
  lap->setFieldValue(7, 600.0);
  lap->setFieldValue(9, distance);
  lap->setFieldValue(15, heartRate);
  builder.add(lap);
}

void addSession(FitFileBuilder& builder, int64_t start, int seconds, int64_t sport, double distance) {
  auto session = message(SessionMessage::kSpec);
  session->setFieldValue(253, start + seconds * 1000LL);
  session->setFieldValue(2, start);
  session->setFieldValue(5, sport);
  session->setFieldValue(7, static_cast<double>(seconds));
  session->setFieldValue(9, distance);
  builder.add(session);
}

std::vector<uint8_t> oneHourActivity() {
  FitFileBuilder builder;
  const int64_t start = 1700000000000LL;
  addFileId(builder, start, 4536);
  double distance = 0;
  for (int s = 0; s < 3600; ++s) {
    auto r = message(RecordMessage::kSpec);
    r->setFieldValue(253, start + s * 1000LL);
    r->setFieldValue(0, 60.17 + s * 1e-5);
    r->setFieldValue(1, 24.94 + s * 1e-5);
    r->setFieldValue(2, 25.0 + 5 * std::sin(s / 60.0));
    r->setFieldValue(3, int64_t{130 + s % 30});
    r->setFieldValue(4, int64_t{85 + s % 5});
    distance += 3.1;
    r->setFieldValue(5, distance);
    r->setFieldValue(6, 3.1);
    r->setFieldValue(7, int64_t{250 + s % 40});
    r->setFieldValue(73, 3.1);
    r->setFieldValue(78, 25.0);
    builder.add(r);
    if (s % 600 == 599) addLap(builder, start, s, 1860.0, 140);
  }
  addSession(builder, start, 3600, 1, distance);
  return builder.build().toBytes();
}

// A five-hour 1 Hz ride as a bike computer writes it: about 450 KB, 25 content bytes a record (time, position,
// altitude, heart rate, cadence, distance, speed, power, temperature), a lap every ten minutes.
std::vector<uint8_t> fiveHourRide() {
  FitFileBuilder builder;
  const int64_t start = 1700000000000LL;
  addFileId(builder, start, 3843);
  double distance = 0;
  constexpr int kSeconds = 5 * 3600;
  for (int s = 0; s < kSeconds; ++s) {
    const double speed = 8.5 + 1.5 * std::sin(s / 300.0);
    distance += speed;
    auto r = message(RecordMessage::kSpec);
    r->setFieldValue(253, start + s * 1000LL);
    r->setFieldValue(0, 46.5 + s * 2e-5);
    r->setFieldValue(1, 8.1 + s * 1e-5);
    r->setFieldValue(2, 600.0 + 150 * std::sin(s / 900.0));
    r->setFieldValue(3, int64_t{135 + (s / 7) % 40});
    r->setFieldValue(4, int64_t{82 + s % 9});
    r->setFieldValue(5, distance);
    r->setFieldValue(6, speed);
    r->setFieldValue(7, int64_t{180 + (s * 7) % 90});
    r->setFieldValue(13, int64_t{18 + (s / 1800) % 6});
    builder.add(r);
    if (s % 600 == 599) addLap(builder, start, s, 5100.0, 150);
  }
  addSession(builder, start, kSeconds, 2, distance);
  return builder.build().toBytes();
}

void decodeBenchmark(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  size_t heap = 0;
  {
    const size_t before = mallinfo2().uordblks;
    FitFile file = FitFile::fromBytes(bytes);
    heap = mallinfo2().uordblks - before;
  }
  for (auto _ : state) {
    FitFile file = FitFile::fromBytes(bytes);
    benchmark::DoNotOptimize(file.records.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
  state.counters["heap_per_input_byte"] = static_cast<double>(heap) / static_cast<double>(bytes.size());
}

void BM_FitDecodeFiveHourRide(benchmark::State& state) { decodeBenchmark(state, fiveHourRide()); }
BENCHMARK(BM_FitDecodeFiveHourRide)->Unit(benchmark::kMillisecond);

void BM_ParseFitFiveHourRide(benchmark::State& state) {
  const std::vector<uint8_t> bytes = fiveHourRide();
  for (auto _ : state) {
    auto session = kestrun::parseFit(bytes);
    benchmark::DoNotOptimize(session);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseFitFiveHourRide)->Unit(benchmark::kMillisecond);

void BM_FitDecodeOneHourActivity(benchmark::State& state) {
  const std::vector<uint8_t> bytes = oneHourActivity();
  decodeBenchmark(state, bytes);
}
BENCHMARK(BM_FitDecodeOneHourActivity)->Unit(benchmark::kMillisecond);

void BM_FitReadRecordValues(benchmark::State& state) {
  FitFile file = FitFile::fromBytes(oneHourActivity());
  auto records = file.messagesOf<RecordMessage>();
  for (auto _ : state) {
    double sum = 0;
    for (const RecordMessage* r : records) {
      sum += r->heartRate().value_or(0) + r->speed().value_or(0) + r->positionLat().value_or(0);
      sum += static_cast<double>(r->timestamp().value_or(0));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size()));
}
BENCHMARK(BM_FitReadRecordValues)->Unit(benchmark::kMillisecond);

}  // namespace
