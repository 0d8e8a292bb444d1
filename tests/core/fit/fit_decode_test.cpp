// Decoding the container: header, record headers, definitions, data records, checksum.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/features/training/fit/decode/flat_field_reader.h"
#include "core/features/training/fit/fit_crc.h"
#include "core/features/training/fit/fit_errors.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "fit_test_bytes.h"

namespace kestrun::fit {
namespace {

using test::Bytes;
using test::kExample;

TEST(FitCrc, KnownVectors) {
  const std::string check = "123456789";
  EXPECT_EQ(crc16({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xBB3D);
  EXPECT_EQ(crc16(std::span(kExample).first(23)), 0xB257);
  // Running checksum: split anywhere, same result.
  EXPECT_EQ(crc16(std::span(kExample).subspan(10, 13), crc16(std::span(kExample).first(10))), 0xB257);
}

TEST(FitCrc, AgreesWithTheFourBitDefinitionAtEveryLength) {
  // The format defines the checksum four bits at a time; ours folds whole bytes in.
  auto nibbleCrc = [](std::span<const uint8_t> bytes, uint16_t crc) {
    static constexpr uint16_t table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                           0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
    for (uint8_t b : bytes)
      for (int half : {b & 0xF, (b >> 4) & 0xF}) {
        const uint16_t t = table[crc & 0xF];
        crc = static_cast<uint16_t>(((crc >> 4) & 0x0FFF) ^ t ^ table[half]);
      }
    return crc;
  };
  std::vector<uint8_t> data(67);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  for (size_t n = 0; n <= data.size(); ++n)
    for (uint16_t start : {uint16_t{0}, uint16_t{0xB257}, uint16_t{0xFFFF}})
      EXPECT_EQ(crc16(std::span(data).first(n), start), nibbleCrc(std::span(data).first(n), start)) << n;
}

TEST(FitDecode, TheSmallestFileIdExample) {
  FitFile file = FitFile::fromBytes(kExample);
  EXPECT_EQ(file.header.protocolVersion, (ProtocolVersion{2, 3}));
  EXPECT_EQ(file.header.profileVersion.toString(), "21.60");
  EXPECT_EQ(file.header.recordsLength, 11u);
  EXPECT_FALSE(file.header.crc.has_value());
  EXPECT_EQ(file.crc, 0xB257);
  ASSERT_EQ(file.records.size(), 2u);

  const FitRecord& def = file.records[0];
  ASSERT_TRUE(def.isDefinition());
  EXPECT_EQ(def.header.localId, 0);
  EXPECT_EQ(def.definition->globalId(), 0);
  EXPECT_EQ(def.definition->endian(), Endian::little);
  ASSERT_EQ(def.definition->fieldDefinitions().size(), 1u);
  EXPECT_EQ(def.definition->fieldDefinitions()[0], (FieldDefinition{0, 1, BaseType::ENUM}));

  auto ids = file.messagesOf<FileIdMessage>();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0]->fitName(), "file_id");
  EXPECT_EQ(ids[0]->type(), 4);
  EXPECT_EQ(ids[0]->manufacturer(), std::nullopt);
  EXPECT_EQ(ids[0]->size(), 1u);
}

TEST(FitDecode, ChecksumMismatchCarriesBothValues) {
  Bytes changed = kExample;
  changed[22] = 0x05;
  try {
    FitFile::fromBytes(changed);
    FAIL() << "no error";
  } catch (const FitChecksumError& e) {
    EXPECT_EQ(e.stored(), 0xB257);
    EXPECT_NE(e.computed(), 0xB257);
    EXPECT_NE(std::string(e.what()).find("0xB257"), std::string::npos);
  }
}

TEST(FitDecode, HeaderVariants) {
  // No records: the checksum covers the header only.
  FitFile empty = FitFile::fromBytes(test::fitFile({}));
  EXPECT_TRUE(empty.records.empty());
  // A 14-byte header is taken whatever its own checksum holds.
  Bytes records(kExample.begin() + 12, kExample.begin() + 23);
  FitFile fourteen = FitFile::fromBytes(test::fitFile(records, 14));
  EXPECT_EQ(fourteen.header.crc, 0xBBAA);
  EXPECT_EQ(fourteen.records.size(), 2u);
  // Bytes after the file checksum are not read.
  Bytes trailing = kExample;
  trailing.insert(trailing.end(), {1, 2, 3, 4});
  EXPECT_EQ(FitFile::fromBytes(trailing).records.size(), 2u);
  // Another valid signature only logs a warning.
  Bytes other = kExample;
  other[8] = 'x';
  Bytes fixed(other.begin(), other.end() - 2);
  test::appendLe(fixed, crc16(fixed), 2);
  EXPECT_EQ(FitFile::fromBytes(fixed).records.size(), 2u);
  // A signature that is not UTF-8 at all is a format error.
  Bytes binary(kExample.begin(), kExample.end() - 2);
  binary[9] = 0xFF;
  test::appendLe(binary, crc16(binary), 2);
  EXPECT_THROW(FitFile::fromBytes(binary), FormatError);
}

TEST(FitDecode, HeaderFromBytesChecksItsLength) {
  Bytes header(kExample.begin(), kExample.begin() + 11);
  try {
    FitFileHeader::fromBytes(header);
    FAIL();
  } catch (const FitArgumentError& e) {
    EXPECT_EQ(e.message(), "Size 12 does not match bytes length: 11");
  }
  EXPECT_THROW(FitFileHeader(-1), FitArgumentError);
  EXPECT_THROW(FitFileHeader(4294967296LL), FitArgumentError);
  EXPECT_THROW(FitFileHeader(0, 65536), FitArgumentError);
}

TEST(FitDecode, RecordHeaderBytes) {
  struct Case {
    uint8_t byte;
    int localId;
    bool definition, developer, compressed;
    int offset;
  };
  for (const Case& c : {Case{0xA7, 1, false, false, true, 7}, Case{0x40, 0, true, false, false, 0},
                        Case{0x6F, 15, true, true, false, 0}, Case{0x05, 5, false, false, false, 0},
                        Case{0xFF, 3, false, false, true, 31}}) {
    const Bytes b{c.byte};
    RecordHeader h = RecordHeader::fromBytes(b);
    EXPECT_EQ(h.localId, c.localId) << int(c.byte);
    EXPECT_EQ(h.isDefinition, c.definition) << int(c.byte);
    EXPECT_EQ(h.hasDeveloperFields, c.developer) << int(c.byte);
    EXPECT_EQ(h.isTimeCompressed, c.compressed) << int(c.byte);
    EXPECT_EQ(h.timeOffsetSeconds, c.offset) << int(c.byte);
    EXPECT_EQ(h.toByte(), c.byte);
  }
  EXPECT_THROW(RecordHeader(16, false), FitArgumentError);
  EXPECT_THROW(RecordHeader(4, false, false, true, 0), FitArgumentError);
}

TEST(FitDecode, RedefinedLocalIdAppliesToLaterRecordsOnly) {
  using test::definition;
  using test::dataRecord;
  Bytes records = test::concat({
      definition(0, 20, {{3, 1, 0x02}}),
      dataRecord(0x00, {120}),
      definition(0, 20, {{3, 1, 0x02}, {4, 1, 0x02}}),
      dataRecord(0x00, {130, 90}),
  });
  FitFile file = FitFile::fromBytes(test::fitFile(records));
  auto recs = file.messagesOf<RecordMessage>();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0]->heartRate(), 120);
  EXPECT_EQ(recs[0]->cadence(), std::nullopt);
  EXPECT_EQ(recs[1]->heartRate(), 130);
  EXPECT_EQ(recs[1]->cadence(), 90);
}

TEST(FitDecode, UndefinedLocalIdFallsBackToTheFirstDefinedOne) {
  using test::definition;
  Bytes records = test::concat({
      definition(2, 20, {{3, 1, 0x02}}),
      definition(0, 0, {{0, 1, 0x00}}),
      test::dataRecord(0x05, {77}),
  });
  FitFile file = FitFile::fromBytes(test::fitFile(records));
  auto recs = file.messagesOf<RecordMessage>();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0]->heartRate(), 77);
}

TEST(FitDecode, BigEndianDefinitions) {
  Bytes records = test::concat({
      test::definition(0, 20, {{6, 2, 0x84}, {5, 4, 0x86}}, 2),
      test::dataRecord(0x00, {0x0B, 0xB8, 0x00, 0x00, 0x27, 0x10}),
  });
  FitFile file = FitFile::fromBytes(test::fitFile(records));
  EXPECT_EQ(file.records[0].definition->endian(), Endian::big);
  auto recs = file.messagesOf<RecordMessage>();
  EXPECT_DOUBLE_EQ(*recs[0]->speed(), 3.0);
  EXPECT_DOUBLE_EQ(*recs[0]->distance(), 100.0);
}

TEST(FitDecode, DeveloperFlagWithNoDeveloperFields) {
  Bytes def = test::definition(0, 20, {{3, 1, 0x02}});
  def[0] = 0x60;
  def.push_back(0);  // m = 0
  Bytes records = test::concat({def, test::dataRecord(0x00, {99})});
  FitFile file = FitFile::fromBytes(test::fitFile(records));
  ASSERT_EQ(file.records.size(), 2u);
  EXPECT_EQ(file.messagesOf<RecordMessage>()[0]->heartRate(), 99);
  // Written back without the flag, since no developer field follows (one byte shorter, so the
  // stored length and checksum no longer hold: clear the checksum and sign the result again).
  file.crc = 0;
  file.header.recordsLength -= 1;
  Bytes again = file.toBytes();
  again.resize(again.size() - 2);
  test::appendLe(again, crc16(again), 2);
  FitFile back = FitFile::fromBytes(again);
  EXPECT_EQ(again[12], 0x40);
  EXPECT_EQ(back.messagesOf<RecordMessage>()[0]->heartRate(), 99);
}

TEST(FitDecode, ContentErrorsAbortTheWholeFile) {
  struct Case {
    const char* name;
    Bytes records;
    std::string message;
  };
  const Case cases[] = {
      {"base type without its endian bit", test::definition(0, 20, {{3, 2, 0x04}}), "Not a valid base type"},
      {"data before any definition", test::dataRecord(0x03, {1}), "DefinitionMessage not defined for localId: 3"},
      {"size not a multiple of the profile type",
       test::concat({test::definition(0, 20, {{6, 3, 0x84}}), test::dataRecord(0x00, {1, 2, 3})}),
       "Size is not a multiple of type: size: 3, type: BaseType.UINT16"},
      {"generic field of size 0", test::concat({test::definition(0, 65280, {{1, 0, 0x02}}), test::dataRecord(0x00, {})}),
       "Field field is empty"},
  };
  for (const Case& c : cases) {
    try {
      FitFile::fromBytes(test::fitFile(c.records));
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(FitDecode, TruncatedInputIsARangeErrorAtEveryLength) {
  for (size_t n = 0; n < kExample.size() - 2; ++n) {
    Bytes cut(kExample.begin(), kExample.begin() + n);
    EXPECT_THROW(FitFile::fromBytes(cut), std::exception) << n;
  }
  // A records length that runs past the buffer.
  Bytes longer = kExample;
  longer[4] = 0xFF;
  EXPECT_THROW(FitFile::fromBytes(longer), RangeError);
}

}  // namespace
}  // namespace kestrun::fit

namespace kestrun::fit {
namespace {

// Decoded messages keep their content flat and build their fields on first use: from any thread, once, and
// with the values the getters read.
TEST(FitDecode, FieldsOfAFlatMessageAreBuiltOnceFromAnyThread) {
  Bytes records = test::concat({test::definition(0, 20, {{253, 4, 0x86}, {3, 1, 0x02}, {6, 2, 0x84}}),
                                test::dataRecord(0x00, test::concat({test::le(1000000000, 4), {142}, test::le(3250, 2)}))});
  const FitFile file = FitFile::fromBytes(test::fitFile(records));
  const RecordMessage* rec = file.messagesOf<RecordMessage>().at(0);
  EXPECT_EQ(rec->heartRate(), 142);
  EXPECT_DOUBLE_EQ(*rec->speed(), 3.25);
  std::vector<const Field*> seen(8);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < seen.size(); ++k) threads.emplace_back([&, k] { seen[k] = rec->getField(3); });
  for (auto& t : threads) t.join();
  for (const Field* f : seen) EXPECT_EQ(f, seen[0]);
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(std::get<int64_t>(*seen[0]->getValue()), 142);
  // Built or flat, the getters agree, and a copy owns what it reads.
  EXPECT_EQ(rec->heartRate(), 142);
  const RecordMessage copy(*rec);
  EXPECT_DOUBLE_EQ(*copy.speed(), 3.25);
  EXPECT_EQ(copy.size(), rec->size());
}


TEST(FitDecode, AFlatFieldReaderReadsWhatTheGettersRead) {
  using test::le;
  // Two layouts of the record (little and big endian, signed and scaled fields, one invalid value) and an
  // event whose data field reads through the sub-field its event selects.
  Bytes records = test::concat({
      test::definition(0, 20, {{253, 4, 0x86}, {0, 4, 0x85}, {3, 1, 0x02}, {6, 2, 0x84}, {2, 2, 0x84}}),
      test::dataRecord(0x00, test::concat({le(1000000000, 4), le(0xF0000000, 4), {142}, le(3250, 2), le(2600, 2)})),
      test::dataRecord(0x00, test::concat({le(1000000001, 4), le(0x10000000, 4), {0xFF}, le(0xFFFF, 2), le(2500, 2)})),
      test::definition(1, 20, {{6, 2, 0x84}, {3, 1, 0x02}}, 1),
      test::dataRecord(0x01, {0x0B, 0xB8, 150}),
      test::definition(2, 21, {{0, 1, 0x00}, {1, 1, 0x00}, {3, 4, 0x86}}),
      test::dataRecord(0x02, test::concat({{0}, {0}, le(2, 4)})),
  });
  const FitFile file = FitFile::fromBytes(test::fitFile(records));
  const std::vector<uint8_t> ids = {253, 0, 3, 6, 2, 5, 0, 1};  // 5 and 1 absent; 0 twice
  FlatFieldReader reader{253, 0, 3, 6, 2, 5, 0, 1};
  FlatFieldReader eventReader{3, 0};
  size_t read = 0;
  for (const FitRecord& r : file.records) {
    if (!r.data) continue;
    const DataMessage& m = *r.data;
    FlatFieldReader& fields = m.globalId() == 21 ? eventReader : reader;
    const std::vector<uint8_t> own = m.globalId() == 21 ? std::vector<uint8_t>{3, 0} : ids;
    ASSERT_TRUE(fields.bind(m));
    for (size_t k = 0; k < own.size(); ++k) {
      EXPECT_EQ(fields.integer(k), m.fieldInt(own[k])) << read << " " << int(own[k]);
      EXPECT_EQ(fields.real(k), m.fieldReal(own[k])) << read << " " << int(own[k]);
    }
    ++read;
  }
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(eventReader.integer(0), file.messagesOf<EventMessage>().at(0)->fieldInt(3));
  // Once a message's fields are built it is no longer read from its bytes: the getters answer.
  const RecordMessage* rec = file.messagesOf<RecordMessage>().at(0);
  ASSERT_NE(rec->getField(3), nullptr);
  EXPECT_FALSE(reader.bind(*rec));
}

}  // namespace
}  // namespace kestrun::fit
