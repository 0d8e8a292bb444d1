// The generated profile: message catalogue, table invariants, class names, factory and enumerations.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/features/training/fit/fit_errors.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "core/features/training/fit/profile/fit_types.h"
#include "core/features/training/fit/profile/message_factory.h"

namespace kestrun::fit {
namespace {

TEST(FitProfile, HoldsEveryMessageOfTheFactoryList) {
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "file_id"}, {1, "capabilities"}, {2, "device_settings"}, {3, "user_profile"}, {4, "hrm_profile"},
      {5, "sdm_profile"}, {6, "bike_profile"}, {7, "zones_target"}, {8, "hr_zone"}, {9, "power_zone"},
      {10, "met_zone"}, {12, "sport"}, {15, "goal"}, {18, "session"}, {19, "lap"}, {20, "record"}, {21, "event"},
      {23, "device_info"}, {26, "workout"}, {27, "workout_step"}, {28, "schedule"}, {30, "weight_scale"},
      {31, "course"}, {32, "course_point"}, {33, "totals"}, {34, "activity"}, {35, "software"},
      {37, "file_capabilities"}, {38, "mesg_capabilities"}, {39, "field_capabilities"}, {49, "file_creator"},
      {51, "blood_pressure"}, {53, "speed_zone"}, {55, "monitoring"}, {72, "training_file"}, {78, "hrv"},
      {80, "ant_rx"}, {81, "ant_tx"}, {82, "ant_channel_id"}, {101, "length"}, {103, "monitoring_info"},
      {106, "slave_device"}, {127, "connectivity"}, {128, "weather_conditions"}, {129, "weather_alert"},
      {131, "cadence_zone"}, {132, "hr"}, {142, "segment_lap"}, {145, "memo_glob"}, {148, "segment_id"},
      {149, "segment_leaderboard_entry"}, {150, "segment_point"}, {151, "segment_file"}, {158, "workout_session"},
      {159, "watchface_settings"}, {160, "gps_metadata"}, {161, "camera_event"}, {162, "timestamp_correlation"},
      {164, "gyroscope_data"}, {165, "accelerometer_data"}, {167, "three_d_sensor_calibration"},
      {169, "video_frame"}, {174, "obdii_data"}, {177, "nmea_sentence"}, {178, "aviation_attitude"}, {184, "video"},
      {185, "video_title"}, {186, "video_description"}, {187, "video_clip"}, {188, "ohr_settings"},
      {200, "exd_screen_configuration"}, {201, "exd_data_field_configuration"},
      {202, "exd_data_concept_configuration"}, {206, "field_description"}, {207, "developer_data_id"},
      {208, "magnetometer_data"}, {209, "barometer_data"}, {210, "one_d_sensor_calibration"},
      {211, "monitoring_hr_data"}, {216, "time_in_zone"}, {225, "set"}, {227, "stress_level"},
      {229, "max_met_data"}, {258, "dive_settings"}, {259, "dive_gas"}, {262, "dive_alarm"},
      {264, "exercise_title"}, {268, "dive_summary"}, {269, "spo2_data"}, {275, "sleep_level"}, {285, "jump"},
      {289, "aad_accel_features"}, {290, "beat_intervals"}, {297, "respiration_rate"},
      {302, "hsa_accelerometer_data"}, {304, "hsa_step_data"}, {305, "hsa_spo2_data"}, {306, "hsa_stress_data"},
      {307, "hsa_respiration_data"}, {308, "hsa_heart_rate_data"}, {312, "split"}, {313, "split_summary"},
      {314, "hsa_body_battery_data"}, {315, "hsa_event"}, {317, "climb_pro"}, {319, "tank_update"},
      {323, "tank_summary"}, {346, "sleep_assessment"}, {370, "hrv_status_summary"}, {371, "hrv_value"},
      {372, "raw_bbi"}, {375, "device_aux_battery_info"}, {376, "hsa_gyroscope_data"},
      {387, "chrono_shot_session"}, {388, "chrono_shot_data"}, {389, "hsa_configuration_data"},
      {393, "dive_apnea_alarm"}, {398, "skin_temp_overnight"}, {409, "hsa_wrist_temperature_data"}};
  auto specs = allMessageSpecs();
  ASSERT_EQ(specs.size(), 119u);
  ASSERT_EQ(expected.size(), 119u);
  for (size_t i = 0; i < specs.size(); ++i) {
    EXPECT_EQ(specs[i]->globalId, expected[i].first);
    EXPECT_EQ(specs[i]->name, expected[i].second);
    EXPECT_EQ(findMessageSpec(specs[i]->globalId), specs[i]);
  }
  EXPECT_EQ(findMessageSpec(11), nullptr);
}

TEST(FitProfile, StatedFieldCountsAndTableInvariants) {
  size_t rows = 0, subFields = 0;
  std::set<int> encodable;
  for (const MessageSpec* m : allMessageSpecs()) {
    rows += m->fields.size();
    if (m->encodable) encodable.insert(m->globalId);
    std::set<int> numbers;
    for (const FieldSpec& f : m->fields) {
      EXPECT_TRUE(numbers.insert(f.id).second) << m->name << "." << f.name;
      EXPECT_EQ(f.units.empty(), f.mainTypeName.empty()) << m->name << "." << f.name;
      if (f.mainTypeName == "date_time") {
        EXPECT_EQ(f.type, BaseType::UINT32) << m->name << "." << f.name;
        EXPECT_EQ(f.scale, 0.001);
        EXPECT_EQ(f.offset, -631065600000.0);
      }
      if (f.units == "degrees" && f.type == BaseType::SINT32) {
        EXPECT_NEAR(f.scale, std::ldexp(1.0, 31) / 180, 1e-6);
      }
      for (const SubField& s : f.subFields) {
        ++subFields;
        for (const SubFieldReference& r : s.references) EXPECT_NE(m->find(r.fieldId), nullptr) << s.name;
      }
    }
  }
  EXPECT_EQ(rows, 1382u);
  EXPECT_EQ(subFields, 98u);
  EXPECT_EQ(encodable, (std::set<int>{0, 26, 27, 28}));
  struct Count {
    uint16_t id;
    size_t fields;
  };
  for (const Count& c : {Count{18, 156}, Count{19, 123}, Count{142, 95}, Count{20, 84}, Count{0, 7}, Count{21, 19},
                         Count{78, 1}, Count{55, 29}, Count{23, 19}}) {
    EXPECT_EQ(findMessageSpec(c.id)->fields.size(), c.fields) << c.id;
  }
  // Row order is data: dive_settings lists 253 before 254.
  EXPECT_EQ(findMessageSpec(258)->fields[0].id, 253);
  // workout_step: the target sub-fields (field 3) come before the repeat ones (field 1).
  const FieldSpec* target = findMessageSpec(27)->find(4);
  EXPECT_EQ(target->subFields.front().references.front().fieldId, 3);
  EXPECT_EQ(target->subFields[4].name, "repeat_steps");
  EXPECT_EQ(target->subFields[4].references.front().fieldId, 1);
}

TEST(FitProfile, ClassNamesFollowTheNamingRule) {
  struct Case {
    uint16_t message;
    uint8_t field;
    const char* className;
  };
  for (const Case& c : {Case{27, 0, "WorkoutStepWorkoutStepNameField"},
                        Case{201, 1, "ExdDataFieldConfigurationConceptField"}, Case{20, 253, "TimestampField"},
                        Case{19, 254, "MessageIndexField"}, Case{32, 1, "CoursePointTimestampField"},
                        Case{18, 7, "SessionTotalElapsedTimeField"}}) {
    const FieldSpec* f = findMessageSpec(c.message)->find(c.field);
    ASSERT_NE(f, nullptr) << c.className;
    EXPECT_EQ(f->className, c.className);
  }
  EXPECT_EQ(findMessageSpec(210)->className, "OneDSensorCalibrationMessage");
  bool speed1s = false;
  for (const FieldSpec& f : findMessageSpec(20)->fields) speed1s |= f.className == "RecordSpeed1sField";
  EXPECT_TRUE(speed1s);
}

TEST(FitProfile, FactoryBuildsTheProfileClass) {
  auto def = std::make_shared<DefinitionMessage>(18, Endian::little, std::vector<FieldDefinition>{{5, 1, BaseType::ENUM}});
  auto message = MessageFactory::fromDefinition(def, {});
  EXPECT_NE(dynamic_cast<SessionMessage*>(message.get()), nullptr);
  EXPECT_EQ(message->fitName(), "session");
  EXPECT_EQ(message->fields().size(), 1u);  // fields the definition lacks take no storage
  EXPECT_EQ(static_cast<SessionMessage&>(*message).totalDistance(), std::nullopt);
  auto generic = MessageFactory::fromDefinition(std::make_shared<DefinitionMessage>(65280, Endian::little,
                                                                                    std::vector<FieldDefinition>{}),
                                                {});
  EXPECT_NE(dynamic_cast<GenericMessage*>(generic.get()), nullptr);
  EXPECT_THROW(DefinitionMessage(65536, Endian::little, {}), RangeError);
}

TEST(FitTypes, LookupsKnowExactlyTheirTables) {
  EXPECT_EQ(FileTypeExt::fromValue(4), FileType::activity);
  EXPECT_EQ(FileTypeExt::fromValue(5), FileType::workout);
  EXPECT_EQ(FileTypeExt::fromValue(247), FileType::mfgRangeMin);
  EXPECT_EQ(FileTypeExt::fromValue(254), FileType::mfgRangeMax);
  for (int n : {0, 8, 12, 21, 250}) EXPECT_THROW(FileTypeExt::fromValue(n), FitArgumentError) << n;

  EXPECT_EQ(ManufacturerExt::fromValue(1), Manufacturer::garmin);
  EXPECT_EQ(ManufacturerExt::fromValue(123), Manufacturer::polarElectro);
  EXPECT_EQ(ManufacturerExt::fromValue(255), Manufacturer::development);
  EXPECT_EQ(ManufacturerExt::fromValue(5759), Manufacturer::actigraphcorp);
  for (int n : {0, 74, 153, 256, 333}) EXPECT_THROW(ManufacturerExt::fromValue(n), FitArgumentError) << n;

  EXPECT_EQ(GarminProductExt::fromValue(1), GarminProduct::hrm1);
  EXPECT_EQ(GarminProductExt::fromValue(255), GarminProduct::oHR);
  EXPECT_EQ(GarminProductExt::fromValue(4375), GarminProduct::fenix7ProSolar);
  EXPECT_EQ(GarminProductExt::fromValue(65534), GarminProduct::connect);
  for (int n : {0, 17, 65533, 65535}) EXPECT_THROW(GarminProductExt::fromValue(n), FitArgumentError) << n;
  EXPECT_EQ(toString(GarminProductExt::fromValue(65531)), "GarminProduct.connectiqSimulator");
  EXPECT_EQ(toString(GarminProduct::fenix8), "GarminProduct.fenix8");
  try {
    ManufacturerExt::fromValue(74);
  } catch (const FitArgumentError& e) {
    EXPECT_EQ(e.invalidValue(), "74");
    EXPECT_TRUE(e.name().empty());
    EXPECT_TRUE(e.message().empty());
  }
}

TEST(FitTypes, SportNames) {
  EXPECT_EQ(SportExt::name(SportExt::fromValue(0)), "generic");
  EXPECT_EQ(SportExt::name(SportExt::fromValue(1)), "running");
  EXPECT_EQ(SportExt::name(SportExt::fromValue(2)), "cycling");
  EXPECT_EQ(SportExt::name(SportExt::fromValue(5)), "swimming");
  EXPECT_EQ(SportExt::name(SportExt::fromValue(254)), "all");
  EXPECT_EQ(SportExt::tryFromValue(255), std::nullopt);
}

}  // namespace
}  // namespace kestrun::fit
