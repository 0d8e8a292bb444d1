// A FIT activity parsed and saved: everything lands in both stores once, also when saved again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/data/database/tables/training_session_tables.h"
#include "core/features/training/parsers/fit_activity_parser.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "session_store_fixture.h"

namespace kestrun {
namespace {

std::vector<uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/parsers/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class FitImportSaveTest : public testing::SessionStoreTest {};

TEST_F(FitImportSaveTest, AParsedFileIsStoredOnceInBothStores) {
  for (const char* name : {"single_two_laps.fit", "multisport.fit"}) {
    SCOPED_TRACE(name);
    const auto bytes = fixture(name);
    ASSERT_FALSE(bytes.empty());
    const auto parsed = parseFit(bytes);
    ASSERT_TRUE(parsed);
    size_t laps = 0, samples = 0;
    bool power = false;
    for (const auto& seg : parsed->sessions)
      for (const auto& lap : seg.laps) {
        ++laps;
        samples += lap.hrSamples.size() + lap.speedSamples.size();
        power = power || !lap.powerSamples.empty();
      }

    // Both fixtures record a device, heart rate, speed and power.
    ASSERT_TRUE(parsed->device);
    ASSERT_GT(samples, 0u);
    ASSERT_TRUE(power);

    auto save = saveTrainingSession(db());
    int64_t efforts = -1, sampleCount = -1;
    for (int round = 0; round < 2; ++round) {
      save(*parsed, true, false);  // the FIT import overrides
      const auto row = trainingSessionById(db(), parsed->id);
      ASSERT_TRUE(row);
      EXPECT_EQ(count("SELECT COUNT(*) AS c FROM training_sessions WHERE id = ?", {parsed->id}), 1);
      EXPECT_EQ(segmentRowsOfSession(db(), parsed->id).size(), parsed->sessions.size());
      EXPECT_EQ(lapRowsOfSession(db(), parsed->id).size(), laps);
      {  // the recording device's row
        const auto device = db().devices().selectFirst("WHERE id = ?", {row->deviceId});
        ASSERT_TRUE(device);
        EXPECT_EQ(device->manufacturer, parsed->device->manufacturer);
        EXPECT_EQ(device->product, parsed->device->product);
      }
      const int64_t storedEfforts =
          count("SELECT COUNT(*) AS c FROM power_best_efforts WHERE session_id = ?", {parsed->id});
      EXPECT_GT(storedEfforts, 0);
      EXPECT_GT(sampleRows(parsed->id), 0);
      if (round == 1) {  // saving again leaves one copy
        EXPECT_EQ(storedEfforts, efforts);
        EXPECT_EQ(sampleRows(parsed->id), sampleCount);
      }
      efforts = storedEfforts;
      sampleCount = sampleRows(parsed->id);
    }
    EXPECT_EQ(count("SELECT COUNT(*) AS c FROM devices WHERE manufacturer = ? AND product = ? AND device_type = ?",
                    {parsed->device->manufacturer, parsed->device->product, parsed->device->deviceType}),
              1);

    const auto read = getTrainingSessionById(db(), parsed->id);
    ASSERT_TRUE(read);
    size_t readLaps = 0;
    for (const auto& seg : read->sessions) readLaps += seg.laps.size();
    EXPECT_EQ(readLaps, laps);
  }
}

}  // namespace
}  // namespace kestrun
