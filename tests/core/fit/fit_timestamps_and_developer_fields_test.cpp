// Compressed-timestamp headers and developer fields.
#include <gtest/gtest.h>

#include "core/features/training/fit/fit_errors.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "fit_test_bytes.h"

namespace kestrun::fit {
namespace {

using test::Bytes;
using test::concat;
using test::dataRecord;
using test::definition;
using test::le;

int64_t unixMs(uint32_t fitSeconds) { return int64_t{fitSeconds} * 1000 + 631065600000LL; }
uint8_t compressed(uint8_t localId, uint8_t offset) { return static_cast<uint8_t>(0x80 | (localId << 5) | offset); }

TEST(FitCompressedTimestamps, RebuiltAcrossTheRollOver) {
  const uint32_t t0 = 1000000028;  // low five bits: 28
  Bytes records = concat({
      definition(0, 20, {{253, 4, 0x86}, {3, 1, 0x02}}),
      definition(1, 20, {{3, 1, 0x02}}),
      dataRecord(compressed(1, 5), {90}),  // before any full time: stays without one
      dataRecord(0x00, concat({le(t0, 4), {100}})),
      dataRecord(compressed(1, 30), {101}),
      dataRecord(compressed(1, 31), {102}),
      dataRecord(compressed(1, 1), {103}),  // rolls over: 28 -> 33
      dataRecord(compressed(1, 3), {104}),
      dataRecord(0x00, concat({le(t0 + 72, 4), {105}})),  // a full time resets the reference (low bits 4)
      dataRecord(compressed(1, 6), {106}),
      dataRecord(0x01, {107}),  // normal header without field 253
  });
  FitFile file = FitFile::fromBytes(test::fitFile(records));
  auto recs = file.messagesOf<RecordMessage>();
  ASSERT_EQ(recs.size(), 9u);
  const std::optional<int64_t> expected[] = {std::nullopt,       unixMs(t0),      unixMs(t0 + 2),
                                             unixMs(t0 + 3),     unixMs(t0 + 5),  unixMs(t0 + 7),
                                             unixMs(t0 + 72),    unixMs(t0 + 74), std::nullopt};
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i]->timestamp(), expected[i]) << i;
    EXPECT_EQ(recs[i]->heartRate(), i == 0 ? 90 : 99 + static_cast<int64_t>(i)) << i;
  }
  // The rebuilt time adds no field: size and bytes stay those of the definition.
  EXPECT_EQ(recs[2]->getField(253), nullptr);
  EXPECT_EQ(recs[2]->size(), 1u);
  EXPECT_EQ(recs[2]->headerTimestamp(), unixMs(t0 + 2));
  EXPECT_EQ(std::get<int64_t>(*recs[2]->valueByName("timestamp")), unixMs(t0 + 2));
  EXPECT_EQ(file.toBytes(), test::fitFile(records));
}

TEST(FitCompressedTimestamps, OneHertzRecordsStayConsecutive) {
  const uint32_t t0 = 1000000021;
  Bytes records = concat({definition(0, 20, {{253, 4, 0x86}}), definition(1, 20, {{3, 1, 0x02}}),
                          dataRecord(0x00, le(t0, 4))});
  for (uint32_t k = 1; k <= 70; ++k)
    records = concat({records, dataRecord(compressed(1, static_cast<uint8_t>((t0 + k) & 0x1F)), {static_cast<uint8_t>(k)})});
  FitFile file = FitFile::fromBytes(test::fitFile(records));
  auto recs = file.messagesOf<RecordMessage>();
  ASSERT_EQ(recs.size(), 71u);
  for (uint32_t k = 0; k <= 70; ++k) EXPECT_EQ(recs[k]->timestamp(), unixMs(t0 + k)) << k;
}

TEST(FitCompressedTimestamps, AnyMessageWithField253ResetsTheReference) {
  // A generic message (no profile) carrying field 253 between compressed records.
  const uint32_t t0 = 1000000000;
  Bytes records = concat({definition(0, 20, {{253, 4, 0x86}}), definition(1, 20, {{3, 1, 0x02}}),
                          definition(2, 65280, {{1, 1, 0x02}, {253, 4, 0x86}}), dataRecord(0x00, le(t0, 4)),
                          dataRecord(compressed(1, 3), {1}), dataRecord(0x02, concat({{9}, le(t0 + 100, 4)})),
                          dataRecord(compressed(1, 6), {2})});
  FitFile file = FitFile::fromBytes(test::fitFile(records));
  auto recs = file.messagesOf<RecordMessage>();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[1]->timestamp(), unixMs(t0 + 3));
  EXPECT_EQ(recs[2]->timestamp(), unixMs(t0 + 102));  // t0 + 100 has low bits 4
}

Bytes fieldDescription(uint8_t index, uint8_t number, uint8_t type, const std::string& name, uint8_t scale,
                       const std::string& units) {
  Bytes nameBytes(name.begin(), name.end());
  nameBytes.resize(16, 0);
  Bytes unitBytes(units.begin(), units.end());
  unitBytes.resize(8, 0);
  return concat({{index, number, type}, nameBytes, {scale}, unitBytes});
}

const Bytes kDescriptionDefinition =
    definition(0, 206, {{0, 1, 0x02}, {1, 1, 0x02}, {2, 1, 0x02}, {3, 16, 0x07}, {6, 1, 0x02}, {8, 8, 0x07}});

Bytes recordWithDeveloperField(uint8_t localId, uint8_t devIndex, uint8_t devNumber) {
  Bytes def = definition(localId, 20, {{253, 4, 0x86}});
  def[0] |= 0x20;
  def.insert(def.end(), {1, devNumber, 2, devIndex});
  return def;
}

TEST(FitDeveloperFields, DescribedFieldsDecodeWithTheirScaleAndUnits) {
  Bytes records = concat({
      kDescriptionDefinition,
      dataRecord(0x00, fieldDescription(0, 7, 0x84, "doughnuts", 10, "donuts")),
      recordWithDeveloperField(1, 0, 7),
      dataRecord(0x01, concat({le(1000, 4), le(125, 2)})),
  });
  FitFile file = FitFile::fromBytes(test::fitFile(records));
  const auto* rec = file.messagesOf<RecordMessage>().at(0);
  ASSERT_EQ(rec->developerFields().size(), 1u);
  const DeveloperField* dev = rec->getDeveloperField(0, 7);
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(dev->name(), "doughnuts");
  EXPECT_EQ(dev->units(), "donuts");
  EXPECT_EQ(dev->size(), 2u);
  EXPECT_DOUBLE_EQ(std::get<double>(*dev->getValue()), 12.5);
  EXPECT_EQ(rec->size(), 6u);
  // The description message itself reads through its getters.
  const auto* desc = file.messagesOf<FieldDescriptionMessage>().at(0);
  EXPECT_EQ(desc->fieldName(), "doughnuts");
  EXPECT_EQ(desc->units(), (std::vector<std::string>{"donuts", ""}));
  EXPECT_EQ(file.toBytes(), test::fitFile(records));
}

TEST(FitDeveloperFields, UndescribedFieldsAndBadTypesFailTheDecode) {
  Bytes undescribed = concat({recordWithDeveloperField(0, 0, 1), dataRecord(0x00, concat({le(1000, 4), le(1, 2)}))});
  try {
    FitFile::fromBytes(test::fitFile(undescribed));
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Developer Field id: 0:1 is not defined for message record:20");
  }
  Bytes badType = concat({kDescriptionDefinition, dataRecord(0x00, fieldDescription(0, 1, 0x04, "x", 1, ""))});
  EXPECT_THROW(FitFile::fromBytes(test::fitFile(badType)), FitArgumentError);
}

TEST(FitDeveloperFields, ALaterDescriptionReplacesAnEarlierOne) {
  Bytes records = concat({
      kDescriptionDefinition,
      dataRecord(0x00, fieldDescription(0, 7, 0x84, "first", 1, "")),
      dataRecord(0x00, fieldDescription(0, 7, 0x84, "second", 1, "")),
      recordWithDeveloperField(1, 0, 7),
      dataRecord(0x01, concat({le(1000, 4), le(3, 2)})),
  });
  FitFile file = FitFile::fromBytes(test::fitFile(records));
  const auto* rec = file.messagesOf<RecordMessage>().at(0);
  EXPECT_EQ(rec->getDeveloperField(0, 7)->name(), "second");
  EXPECT_EQ(std::get<int64_t>(*rec->getDeveloperField(0, 7)->getValue()), 3);
}

}  // namespace
}  // namespace kestrun::fit
