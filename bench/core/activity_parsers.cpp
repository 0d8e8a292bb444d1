// End-to-end parse of a three-hour 1 Hz activity (10,800 records, a lap every 5 minutes) from FIT bytes
// and from TCX text into a training session.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/features/training/fit/encode/fit_file_builder.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "core/features/training/parsers/fit_activity_parser.h"
#include "core/features/training/parsers/tcx_parser.h"

namespace {

using namespace kestrun::fit;

constexpr int kSeconds = 3 * 3600;
constexpr int kLapSeconds = 300;
constexpr int64_t kStartMs = 1700000000000LL;

double altitudeAt(int s) { return 25.0 + 5 * std::sin(s / 60.0); }

std::vector<uint8_t> fitActivity() {
  FitFileBuilder builder;
  auto id = std::make_shared<FileIdMessage>();
  id->type(4);
  id->manufacturer(1);
  id->product(4536);
  id->serialNumber(3999999999LL);
  id->timeCreated(kStartMs);
  builder.add(id);
  auto message = [](const MessageSpec& spec) { return std::make_shared<DataMessage>(spec); };
  for (int s = 0; s <= kSeconds; ++s) {
    auto r = message(RecordMessage::kSpec);
    r->setFieldValue(253, kStartMs + s * 1000LL);
    r->setFieldValue(0, 60.17 + s * 1e-5);
    r->setFieldValue(1, 24.94 + s * 1e-5);
    r->setFieldValue(3, int64_t{130 + s % 30});
    r->setFieldValue(4, int64_t{85 + s % 5});
    r->setFieldValue(5, s * 3.1);
    r->setFieldValue(7, int64_t{250 + s % 40});
    r->setFieldValue(73, 3.1);
    r->setFieldValue(78, altitudeAt(s));
    builder.add(r);
    if (s > 0 && s % kLapSeconds == 0) {
      auto lap = message(LapMessage::kSpec);
      lap->setFieldValue(253, kStartMs + s * 1000LL);
      lap->setFieldValue(2, kStartMs + (s - kLapSeconds) * 1000LL);
      lap->setFieldValue(7, static_cast<double>(kLapSeconds));
      lap->setFieldValue(9, kLapSeconds * 3.1);
      lap->setFieldValue(15, int64_t{140});
      builder.add(lap);
    }
  }
  auto session = message(SessionMessage::kSpec);
  session->setFieldValue(253, kStartMs + kSeconds * 1000LL);
  session->setFieldValue(2, kStartMs);
  session->setFieldValue(5, int64_t{1});
  session->setFieldValue(7, static_cast<double>(kSeconds));
  session->setFieldValue(9, kSeconds * 3.1);
  builder.add(session);
  return builder.build().toBytes();
}

std::string isoUtc(int64_t ms) {
  const time_t t = static_cast<time_t>(ms / 1000);
  tm parts{};
  gmtime_r(&t, &parts);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return buf;
}

std::string tcxActivity() {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainingCenterDatabase "
      "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\" "
      "xmlns:ns3=\"http://www.garmin.com/xmlschemas/ActivityExtension/v2\">\n<Activities>\n<Activity Sport=\"Running\">\n";
  char buf[512];
  for (int lapStart = 0; lapStart < kSeconds; lapStart += kLapSeconds) {
    out += "<Lap StartTime=\"" + isoUtc(kStartMs + lapStart * 1000LL) + "\">\n";
    std::snprintf(buf, sizeof buf,
                  "<TotalTimeSeconds>%d</TotalTimeSeconds><DistanceMeters>%.1f</DistanceMeters>"
                  "<MaximumSpeed>3.5</MaximumSpeed><Calories>60</Calories>"
                  "<AverageHeartRateBpm><Value>140</Value></AverageHeartRateBpm>"
                  "<MaximumHeartRateBpm><Value>159</Value></MaximumHeartRateBpm><TriggerMethod>Manual</TriggerMethod>\n<Track>\n",
                  kLapSeconds, kLapSeconds * 3.1);
    out += buf;
    for (int s = lapStart + (lapStart == 0 ? 0 : 1); s <= lapStart + kLapSeconds; ++s) {
      std::snprintf(buf, sizeof buf,
                    "<Trackpoint><Time>%s</Time><Position><LatitudeDegrees>%.7f</LatitudeDegrees>"
                    "<LongitudeDegrees>%.7f</LongitudeDegrees></Position><AltitudeMeters>%.1f</AltitudeMeters>"
                    "<DistanceMeters>%.1f</DistanceMeters><HeartRateBpm><Value>%d</Value></HeartRateBpm>"
                    "<Cadence>%d</Cadence><Extensions><ns3:TPX><ns3:Speed>3.1</ns3:Speed><ns3:Watts>%d</ns3:Watts>"
                    "</ns3:TPX></Extensions></Trackpoint>\n",
                    isoUtc(kStartMs + s * 1000LL).c_str(), 60.17 + s * 1e-5, 24.94 + s * 1e-5, altitudeAt(s), s * 3.1,
                    130 + s % 30, 85 + s % 5, 250 + s % 40);
      out += buf;
    }
    out += "</Track>\n</Lap>\n";
  }
  out += "<Creator><Name>Forerunner</Name></Creator>\n</Activity>\n</Activities>\n</TrainingCenterDatabase>\n";
  return out;
}

void BM_ParseFitThreeHourActivity(benchmark::State& state) {
  const std::vector<uint8_t> bytes = fitActivity();
  for (auto _ : state) {
    auto session = kestrun::parseFit(bytes);
    benchmark::DoNotOptimize(session);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kSeconds + 1));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ParseFitThreeHourActivity)->Unit(benchmark::kMillisecond);

void BM_ParseTcxThreeHourActivity(benchmark::State& state) {
  const std::string text = tcxActivity();
  for (auto _ : state) {
    auto session = kestrun::parseTcx(text);
    benchmark::DoNotOptimize(session);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kSeconds + 1));
  state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseTcxThreeHourActivity)->Unit(benchmark::kMillisecond);

}  // namespace
