// Encoding: the builder's definitions, field growth, padding, checksums and byte-exact round trips.
#include <gtest/gtest.h>

#include "core/features/training/fit/encode/fit_file_builder.h"
#include "core/features/training/fit/fit_errors.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "fit_test_bytes.h"

namespace kestrun::fit {
namespace {

using test::Bytes;
using test::kExample;

std::shared_ptr<WorkoutStepMessage> step(const std::string& name) {
  auto s = std::make_shared<WorkoutStepMessage>();
  s->workoutStepName(name);
  return s;
}

size_t definitionCount(const FitFileBuilder& builder) {
  size_t n = 0;
  for (const FitRecord& r : builder.records()) n += r.isDefinition();
  return n;
}

TEST(FitEncode, OneFileIdWritesTheExampleFile) {
  auto id = std::make_shared<FileIdMessage>();
  EXPECT_EQ(id->type(), std::nullopt);
  id->type(4);
  FitFileBuilder builder;
  builder.add(id);
  EXPECT_EQ(builder.build().toBytes(), kExample);
}

TEST(FitEncode, DecodedFileReencodesByteIdentically) {
  EXPECT_EQ(FitFile::fromBytes(kExample).toBytes(), kExample);
}

TEST(FitEncode, StepsShareADefinitionWhileTheirLayoutFits) {
  FitFileBuilder builder;
  builder.add(step("Warm up"));  // 8 bytes with the terminator
  builder.add(step("Run"));      // 4 bytes: padded to 8
  EXPECT_EQ(definitionCount(builder), 1u);
  builder.add(step("Cool down!"));  // longer than the definition allows
  EXPECT_EQ(definitionCount(builder), 2u);
  auto withDuration = step("Run");
  withDuration->durationType(0);
  builder.add(withDuration);  // another field set
  EXPECT_EQ(definitionCount(builder), 3u);

  Bytes bytes = builder.build().toBytes();
  FitFile back = FitFile::fromBytes(bytes);
  auto steps = back.messagesOf<WorkoutStepMessage>();
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[1]->workoutStepName(), "Run");
  EXPECT_EQ(steps[1]->getField(0)->size(), 8u);
  const auto values = steps[1]->getField(0)->getValues();
  EXPECT_EQ(values.size(), 5u);  // "Run" and four empty texts from the padding
  EXPECT_EQ(steps[2]->workoutStepName(), "Cool down!");
  EXPECT_EQ(steps[3]->durationType(), 0);
}

TEST(FitEncode, ValuesGoThroughScaleOffsetAndSubFields) {
  auto id = std::make_shared<FileIdMessage>();
  id->timeCreated(631065600000LL);
  EXPECT_EQ(std::get<int64_t>(*id->getField(4)->encodedValue(0)), 0);
  id->timeCreated(631065601000LL);
  EXPECT_EQ(std::get<int64_t>(*id->getField(4)->encodedValue(0)), 1);
  // Earlier than the FIT epoch: written as the low 32 bits of the negative number.
  id->timeCreated(631065600000LL - 1000);
  FitFileBuilder builder;
  builder.add(id);
  Bytes bytes = builder.build().toBytes();
  EXPECT_EQ(Bytes(bytes.end() - 6, bytes.end() - 2), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));

  // duration_value through duration_time (scale 1000) once duration_type says time.
  auto s = std::make_shared<WorkoutStepMessage>();
  s->durationType(0);
  s->durationValue(2.5);
  EXPECT_EQ(std::get<int64_t>(*s->getField(2)->encodedValue(0)), 2500);
  EXPECT_DOUBLE_EQ(*s->durationValue(), 2.5);
  // Custom speed target in m/s through a scale-1000 sub-field keeps its fraction.
  s->targetType(0);
  s->customTargetValueLow(2.78);
  EXPECT_EQ(std::get<int64_t>(*s->getField(5)->encodedValue(0)), 2780);
}

TEST(FitEncode, WorkoutDescriptionCanBeCleared) {
  WorkoutMessage w;
  w.workoutDescription(std::optional<std::string>("Intervals"));
  EXPECT_EQ(w.workoutDescription(), "Intervals");
  w.workoutDescription(std::nullopt);
  EXPECT_EQ(w.getField(17)->size(), 0u);
  EXPECT_EQ(w.workoutDescription(), std::nullopt);
}

TEST(FitEncode, FieldGrowthRules) {
  static constexpr FieldSpec text{8, BaseType::STRING, "product_name", 1, 0, {}, {}, {}, {}};
  Field fixedText(text, 0, false);
  try {
    fixedText.setValue(std::string("abc"));
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Size exceeds fixed field size of 0 bytes. Consider making field growable.");
  }
  static constexpr FieldSpec number{1, BaseType::UINT16, "manufacturer", 1, 0, {}, {}, {}, {}};
  Field fixed(number, 0, false);
  EXPECT_THROW(fixed.setValue(int64_t{1}), StateError);
  Field growable(number, 0, true);
  growable.setEncodedValue(2, int64_t{7});
  EXPECT_EQ(growable.length(), 3u);
  EXPECT_EQ(growable.size(), 6u);
  std::vector<uint8_t> out;
  EXPECT_THROW(growable.toBytes(out, Endian::little), FitArgumentError);  // slots 0 and 1 unset
  EXPECT_THROW(growable.setEncodedValue(0, 1.5), FitTypeError);
  growable.clear();
  EXPECT_EQ(growable.size(), 0u);
  EXPECT_EQ(growable.length(), 0u);
}

TEST(FitEncode, StoredChecksumMustMatch) {
  FitFile file = FitFile::fromBytes(kExample);
  file.crc = 0x1234;
  try {
    file.toBytes();
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Calculated crc (45655) != defined crc (4660)");
  }
  file.crc = 0;  // 0 skips the comparison and is written as is
  Bytes bytes = file.toBytes();
  EXPECT_EQ(Bytes(bytes.end() - 2, bytes.end()), (Bytes{0, 0}));
}

TEST(FitEncode, BuiltWorkoutFileRoundTrips) {
  FitFileBuilder builder;
  auto id = std::make_shared<FileIdMessage>();
  id->type(5);
  id->manufacturer(1);
  id->product(0);
  id->serialNumber(123456);
  id->timeCreated(1700000000000LL);
  builder.add(id);
  auto workout = std::make_shared<WorkoutMessage>();
  workout->workoutName("Tempo");
  workout->sport(1);
  workout->numValidSteps(1);
  builder.add(workout);
  auto s = step("Run");
  s->durationType(1);
  s->durationValue(5000.0);
  builder.add(s);
  auto schedule = std::make_shared<ScheduleMessage>();
  schedule->manufacturer(1);
  builder.add(schedule);

  FitFile built = builder.build();
  Bytes bytes = built.toBytes();
  FitFile back = FitFile::fromBytes(bytes);
  EXPECT_EQ(back.crc, built.crc);
  EXPECT_EQ(back.toBytes(), bytes);
  const auto* decodedId = back.messagesOf<FileIdMessage>().at(0);
  EXPECT_EQ(decodedId->serialNumber(), 123456);
  EXPECT_EQ(decodedId->timeCreated(), 1700000000000LL);
  EXPECT_EQ(back.messagesOf<WorkoutMessage>().at(0)->workoutName(), "Tempo");
  EXPECT_DOUBLE_EQ(*back.messagesOf<WorkoutStepMessage>().at(0)->durationValue(), 5000.0);
}

}  // namespace
}  // namespace kestrun::fit
