// The value layer: raw slots, invalid values, scale and offset, texts, sub-fields, generic messages.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "core/features/training/fit/fit_errors.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "fit_test_bytes.h"

namespace kestrun::fit {
namespace {

using test::Bytes;

// Decodes one data record of `globalId` whose definition is `defs` and content `content`.
std::shared_ptr<DataMessage> decodeOne(uint16_t globalId, std::initializer_list<test::FieldDef> defs, const Bytes& content) {
  FitFile file = FitFile::fromBytes(test::fitFile(test::concat({test::definition(0, globalId, defs), test::dataRecord(0, content)})));
  return file.records.back().data;
}

template <class T>
const T& as(const std::shared_ptr<DataMessage>& m) {
  return static_cast<const T&>(*m);
}

TEST(FitValues, ArraysAndInvalidValues) {
  auto m = decodeOne(20, {{3, 3, 0x02}}, {0xFF, 60, 61});
  const Field* hr = m->getField(3);
  ASSERT_NE(hr, nullptr);
  EXPECT_EQ(hr->length(), 3u);
  EXPECT_EQ(hr->getValue(), std::nullopt);  // 0xFF is invalid for UINT8
  auto all = hr->getValues();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(std::get<int64_t>(*all[0]), 255);  // kept by getValues
  EXPECT_EQ(std::get<int64_t>(*all[2]), 61);
}

TEST(FitValues, InvalidRawValuesPerBaseType) {
  struct Case {
    const char* name;
    uint16_t globalId;
    test::FieldDef def;
    Bytes content;
    bool absent;
  };
  const Case cases[] = {
      {"UINT16Z 0", 0, {3, 4, 0x8C}, {0, 0, 0, 0}, true},  // file_id serial number (UINT32Z)
      {"UINT16 0", 0, {1, 2, 0x84}, {0, 0}, false},
      {"UINT16 65535", 0, {1, 2, 0x84}, {0xFF, 0xFF}, true},
      {"ENUM 255", 0, {0, 1, 0x00}, {0xFF}, true},
      {"SINT32 max", 20, {0, 4, 0x85}, {0xFF, 0xFF, 0xFF, 0x7F}, true},
      {"SINT32 min", 20, {0, 4, 0x85}, {0x00, 0x00, 0x00, 0x80}, false},
      {"UINT32 all ones", 20, {5, 4, 0x86}, {0xFF, 0xFF, 0xFF, 0xFF}, true},
      {"FLOAT32 all ones", 285, {0, 4, 0x88}, {0xFF, 0xFF, 0xFF, 0xFF}, true},  // jump distance
      {"FLOAT32 NaN other bits", 285, {0, 4, 0x88}, {0x00, 0x00, 0xC0, 0x7F}, false},
  };
  for (const Case& c : cases) {
    auto m = decodeOne(c.globalId, {c.def}, c.content);
    EXPECT_EQ(!m->fieldValue(c.def.id).has_value(), c.absent) << c.name;
  }
  // getValues keeps an invalid float as the NaN its bits spell.
  auto jump = decodeOne(285, {{0, 4, 0x88}}, {0xFF, 0xFF, 0xFF, 0xFF});
  auto all = jump->getField(0)->getValues();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(std::isnan(std::get<double>(*all[0])));
}

TEST(FitValues, ScaleOffsetAndDateTimes) {
  auto rec = decodeOne(20, {{253, 4, 0x86}, {2, 2, 0x84}, {0, 4, 0x85}, {1, 4, 0x85}},
                       test::concat({test::le(1000000000, 4), test::le(2600, 2), test::le(536870912, 4),
                                     test::le(static_cast<uint32_t>(-536870912), 4)}));
  const auto& r = as<RecordMessage>(rec);
  EXPECT_EQ(r.timestamp(), 1000000000LL * 1000 + 631065600000LL);
  EXPECT_DOUBLE_EQ(*r.altitude(), 20.0);
  EXPECT_DOUBLE_EQ(*r.positionLat(), 45.0);
  EXPECT_DOUBLE_EQ(*r.positionLong(), -45.0);

  auto id = decodeOne(0, {{4, 4, 0x86}}, test::le(0, 4));
  EXPECT_EQ(as<FileIdMessage>(id).timeCreated(), 631065600000LL);
  id = decodeOne(0, {{4, 4, 0x86}}, test::le(1, 4));
  EXPECT_EQ(as<FileIdMessage>(id).timeCreated(), 631065601000LL);

  auto software = decodeOne(35, {{3, 2, 0x84}}, test::le(250, 2));
  EXPECT_DOUBLE_EQ(*as<SoftwareMessage>(software).version(), 2.5);
}

TEST(FitValues, Texts) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"one terminator", {'a', 'b', 'c', 0}, {"abc"}},
      {"two terminators", {'a', 'b', 'c', 0, 0}, {"abc", ""}},
      {"padded", {'R', 'u', 'n', 0, 0, 0, 0, 0}, {"Run", "", "", "", ""}},
      {"no terminator", {'R', 'u', 'n'}, {}},
      {"malformed UTF-8", {'a', 0xFF, 'b', 0}, {"a\xEF\xBF\xBD"
                                                  "b"}},
  };
  for (const Case& c : cases) {
    auto m = decodeOne(0, {{8, static_cast<uint8_t>(c.bytes.size()), 0x07}}, c.bytes);
    const Field* f = m->getField(8);
    std::vector<std::string> got;
    for (const auto& v : f->getValues()) got.push_back(std::get<std::string>(*v));
    EXPECT_EQ(got, c.values) << c.name;
    EXPECT_EQ(as<FileIdMessage>(m).productName(), c.values.empty() ? std::nullopt : std::optional(c.values[0]))
        << c.name;
  }
}

TEST(FitValues, ProfileTypeWinsOverTheDefinitionsType) {
  // heart_rate is UINT8 in the profile; a 2-byte UINT16 entry reads as two UINT8 values.
  auto m = decodeOne(20, {{3, 2, 0x84}}, {100, 101});
  EXPECT_EQ(m->getField(3)->length(), 2u);
  EXPECT_EQ(as<RecordMessage>(m).heartRate(), 100);
}

TEST(FitValues, SubFieldsFollowTheirReferenceField) {
  struct Case {
    uint16_t manufacturer;
    const char* subField;
  };
  for (const Case& c : {Case{1, "garmin_product"}, Case{15, "garmin_product"}, Case{89, "garmin_product"},
                        Case{263, "favero_product"}, Case{32, nullptr}, Case{0xFFFF, nullptr}}) {
    auto m = decodeOne(0, {{1, 2, 0x84}, {2, 2, 0x84}}, test::concat({test::le(c.manufacturer, 2), test::le(4536, 2)}));
    const SubField* sub = m->getField(2)->getValidSubField(m->fields());
    EXPECT_EQ(sub ? std::string(sub->name) : std::string(), c.subField ? c.subField : "") << c.manufacturer;
    EXPECT_EQ(as<FileIdMessage>(m).product(), 4536);
  }
  // A sub-field with another scale: monitoring cycles (scale 2) read through steps (scale 1).
  auto walking = decodeOne(55, {{5, 1, 0x00}, {3, 4, 0x86}}, test::concat({{6}, test::le(1000, 4)}));
  const auto& mon = as<MonitoringMessage>(walking);
  EXPECT_EQ(mon.steps(), 1000);
  EXPECT_DOUBLE_EQ(*mon.cycles(), 1000.0);  // the getter goes through the valid sub-field too
  auto swimming = decodeOne(55, {{5, 1, 0x00}, {3, 4, 0x86}}, test::concat({{5}, test::le(1000, 4)}));
  EXPECT_EQ(as<MonitoringMessage>(swimming).steps(), std::nullopt);
  EXPECT_DOUBLE_EQ(*as<MonitoringMessage>(swimming).cycles(), 500.0);
  auto noType = decodeOne(55, {{3, 4, 0x86}}, test::le(1000, 4));
  EXPECT_EQ(as<MonitoringMessage>(noType).steps(), std::nullopt);
}

TEST(FitValues, GenericMessagesKeepTheDefinitionsTypes) {
  auto m = decodeOne(65280, {{1, 2, 0x84}, {7, 4, 0x85}}, test::concat({test::le(513, 2), test::le(static_cast<uint32_t>(-5), 4)}));
  EXPECT_TRUE(m->isGeneric());
  EXPECT_EQ(m->fitName(), "generic");
  EXPECT_EQ(m->globalId(), 65280);
  ASSERT_EQ(m->fields().size(), 2u);
  EXPECT_EQ(m->fields()[0].name(), "field");
  EXPECT_EQ(m->fields()[0].type(), BaseType::UINT16);
  EXPECT_EQ(m->fieldInt(1), 513);
  EXPECT_EQ(m->fieldInt(7), -5);
}

TEST(FitValues, ListGettersAndLookupsByName) {
  auto spo2 = decodeOne(305, {{1, 3, 0x02}}, {97, 0xFF, 95});
  EXPECT_EQ(as<HsaSpo2DataMessage>(spo2).readingSpo2(), (std::vector<int64_t>{97, 255, 95}));
  auto temp = decodeOne(409, {{1, 4, 0x84}}, test::concat({test::le(33500, 2), test::le(0xFFFF, 2)}));
  auto temps = as<HsaWristTemperatureDataMessage>(temp).value();
  ASSERT_TRUE(temps);
  EXPECT_EQ(*temps, (std::vector<double>{33.5, 65.535}));
  auto goal = decodeOne(15, {{5, 4, 0x86}}, test::le(42, 4));
  EXPECT_EQ(std::get<int64_t>(*goal->valueByName("value")), 42);
  auto point = decodeOne(32, {{1, 4, 0x86}}, test::le(10, 4));  // course_point.timestamp is field 1
  EXPECT_EQ(std::get<int64_t>(*point->valueByName("timestamp")), 10 * 1000 + 631065600000LL);
  EXPECT_EQ(point->valueByName("no_such_field"), std::nullopt);
}

TEST(FitValues, BaseTypeTable) {
  EXPECT_EQ(BaseTypeExtension::fromValue(0x84), BaseType::UINT16);
  EXPECT_EQ(toString(BaseType::UINT16), "BaseType.UINT16");
  EXPECT_EQ(BaseTypeExtension::invalidRawValue(BaseType::UINT64), BaseTypeExtension::uint64Max);
  EXPECT_EQ(BaseTypeExtension::invalidRawValue(BaseType::SINT64), static_cast<uint64_t>(BaseTypeExtension::sint64Max));
  try {
    BaseTypeExtension::fromValue(0x04);
    FAIL();
  } catch (const FitArgumentError& e) {
    EXPECT_EQ(e.name(), "value");
    EXPECT_EQ(e.message(), "Not a valid base type");
    EXPECT_EQ(e.invalidValue(), "4");
  }
}

}  // namespace
}  // namespace kestrun::fit
