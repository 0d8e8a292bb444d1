// A FIT activity parsed and saved: everything lands in both stores once, also when saved again.
#include <gtest/gtest.h>

#include <QThreadPool>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/data/database/tables/training_session_tables.h"
#include "core/features/training/parsers/fit_activity_parser.h"
#include "core/kernel/errors.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/features/training/sessions/session_file_import.h"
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


// A one-lap TCX run of two points starting `minute` minutes after 07:00 UTC on 2024-05-04.
std::string tcxRun(int minute) {
  char start[32], end[32];
  std::snprintf(start, sizeof start, "2024-05-04T%02d:%02d:00Z", 7 + minute / 60, minute % 60);
  std::snprintf(end, sizeof end, "2024-05-04T%02d:%02d:30Z", 7 + minute / 60, minute % 60);
  return std::string("<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">"
                     "<Activities><Activity Sport=\"Running\"><Lap StartTime=\"") +
         start + "\"><TotalTimeSeconds>30</TotalTimeSeconds><Track><Trackpoint><Time>" + start +
         "</Time><HeartRateBpm><Value>120</Value></HeartRateBpm></Trackpoint><Trackpoint><Time>" + end +
         "</Time><HeartRateBpm><Value>125</Value></HeartRateBpm></Trackpoint></Track></Lap></Activity></Activities>"
         "</TrainingCenterDatabase>";
}

// A folder imported at once: every file gets the result it would get alone, in order, whatever fails beside it.
TEST_F(FitImportSaveTest, ManyFilesAreParsedTogetherAndSavedInGroupsEachWithItsOwnResult) {
  std::vector<std::string> paths;
  auto write = [&](const std::string& name, const std::string& bytes) {
    paths.push_back(dir_.path().toStdString() + "/" + name);
    std::ofstream(paths.back(), std::ios::binary) << bytes;
  };
  for (int k = 0; k < 70; ++k) write("run" + std::to_string(k) + ".tcx", tcxRun(k));  // more than one group
  write("notes.txt", "hello");
  write("broken.tcx", "<TrainingCenterDatabase>");
  const size_t refusedSave = 65;  // in the second group

  std::vector<size_t> groupSizes, parsed;
  std::string refusedId;
  auto saveMany = [&](const std::vector<SaveTrainingSessionParams>& sessions) {
    groupSizes.push_back(sessions.size());
    std::vector<SaveTrainingSessionResult> out;
    for (const auto& p : sessions) {
      EXPECT_FALSE(p.shouldOverride);  // TCX sessions are saved without flags
      if (groupSizes.size() == 2 && out.size() == refusedSave - 64) {
        refusedId = p.session.id;
        out.push_back(SaveTrainingSessionResult::failure(
            SaveTrainingSessionFailure::databaseError(std::make_exception_ptr(StateError("disk full")))));
      } else {
        out.push_back(SaveTrainingSessionResult::success(Unit{}));
      }
    }
    return out;
  };
  QThreadPool pool;
  pool.setMaxThreadCount(2);
  const auto results = importTrainingSessionFiles(paths, saveMany, [&](size_t k) { parsed.push_back(k); }, &pool);

  ASSERT_EQ(results.size(), paths.size());
  EXPECT_EQ(groupSizes, (std::vector<size_t>{64, 6}));
  std::vector<size_t> inOrder(paths.size());
  for (size_t k = 0; k < inOrder.size(); ++k) inOrder[k] = k;
  EXPECT_EQ(parsed, inOrder);
  for (size_t k = 0; k < 70; ++k) {
    const auto alone = importTrainingSessionFile(paths[k], [](const TrainingSession&, bool, bool) {});
    EXPECT_EQ(results[k].fileName, "run" + std::to_string(k) + ".tcx");
    if (k == refusedSave) {
      EXPECT_FALSE(results[k].saved());
      EXPECT_EQ(results[k].error, "disk full");
      EXPECT_EQ(*alone.sessionId, refusedId);
    } else {
      EXPECT_EQ(results[k].sessionId, alone.sessionId) << k;
      EXPECT_EQ(results[k].sessionType, alone.sessionType) << k;
    }
  }
  EXPECT_EQ(results[70].error, kNotAnActivityFileText);
  EXPECT_FALSE(results[71].saved());
  EXPECT_EQ(results[71].error, importTrainingSessionFile(paths[71], {}).error);

  // Through the save pipeline: the parsed sessions land in both stores.
  const auto stored = importTrainingSessionFiles({paths[0], paths[71], paths[1]}, saveTrainingSessions(db(), &pool),
                                                 {}, &pool);
  ASSERT_TRUE(stored[0].saved() && stored[2].saved());
  EXPECT_FALSE(stored[1].saved());
  for (const auto* r : {&stored[0], &stored[2]}) {
    EXPECT_EQ(count("SELECT COUNT(*) AS c FROM training_sessions WHERE id = ?", {*r->sessionId}), 1);
    EXPECT_EQ(sampleRows(*r->sessionId), 2);
  }
}

}  // namespace
}  // namespace kestrun
