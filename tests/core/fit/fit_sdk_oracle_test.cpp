// The published FIT SDK for JavaScript as a black-box oracle: it writes reference files that we must
// decode to its values, and it must accept the workout files we write. The SDK is installed with npm
// into .deps/fitsdk (ignored) on first use; without node or the registry the tests are skipped.
//
// The SDK decodes with its presentation options off (no sub-field or component expansion, no
// type-to-string or date conversion, no heart-rate merge). Our deliberate differences, allowed for below:
// positions in degrees (the SDK gives semicircles), date-times as Unix milliseconds (the SDK gives FIT
// seconds), invalid values absent, booleans held as UINT8. Only fields of our profile tables are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "core/fit/fit_sdk_oracle.h"

#include "core/features/training/fit/encode/fit_file_builder.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "core/features/training/fit/profile/fit_types.h"
#include "core/features/training/fit/profile/message_factory.h"

namespace kestrun::fit {
namespace {

using namespace oracle;
using nlohmann::json;

// The SDK names fields and messages in lower camel case without our "wkt" spelling.
std::string sdkKey(std::string_view name) {
  std::string key;
  bool upper = false;
  for (char c : name) {
    if (c == '_') {
      upper = true;
      continue;
    }
    key += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return key;
}

bool isPosition(const Field& f) { return f.type() == BaseType::SINT32 && f.units() == "degrees"; }

// Our value of a field as the SDK would show it with its options off.
std::optional<double> expectedSdkNumber(const Field& f, double ours) {
  if (f.mainTypeName() == "date_time") return (ours - 631065600000.0) / 1000.0;
  if (isPosition(f)) return ours * std::ldexp(1.0, 31) / 180.0;
  return ours;
}

bool sameNumber(double a, double b) {
  return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
}

// Compares one of our messages with the SDK's, field by field over our profile's fields.
void compareMessage(const DataMessage& ours, const json& sdk, const std::string& where, std::vector<std::string>& problems) {
  for (const Field& f : ours.fields()) {
    if (f.size() == 0) continue;
    const std::string key = sdkKey(f.name());
    const auto value = f.getValue();
    const std::string at = where + "." + std::string(f.name());
    if (!value) {
      if (sdk.contains(key) && !sdk[key].is_null()) problems.push_back(at + ": absent here, SDK has " + sdk[key].dump());
      continue;
    }
    if (!sdk.contains(key)) {
      problems.push_back(at + ": SDK has no value, we have " + toString(*value));
      continue;
    }
    json theirs = sdk[key];
    if (theirs.is_array()) {
      if (theirs.empty()) {
        problems.push_back(at + ": SDK gives an empty list");
        continue;
      }
      theirs = theirs[0];
    }
    if (auto text = std::get_if<std::string>(&*value)) {
      if (!theirs.is_string() || theirs.get<std::string>() != *text)
        problems.push_back(at + ": " + *text + " vs " + theirs.dump());
      continue;
    }
    double sdkNumber;
    if (theirs.is_boolean())
      sdkNumber = theirs.get<bool>() ? 1 : 0;
    else if (theirs.is_number())
      sdkNumber = theirs.get<double>();
    else {
      problems.push_back(at + ": SDK value " + theirs.dump());
      continue;
    }
    const double expected = *expectedSdkNumber(f, *numericValue(*value));
    if (!sameNumber(expected, sdkNumber))
      problems.push_back(at + ": " + std::to_string(expected) + " vs " + std::to_string(sdkNumber));
  }
  // And the other way: a value the SDK reads for a field of our table must be read here too.
  if (const MessageSpec* spec = ours.spec()) {
    for (const FieldSpec& f : spec->fields) {
      const std::string key = sdkKey(f.name);
      if (sdk.contains(key) && !sdk[key].is_null() && !ours.fieldValue(f.id) && !(ours.getField(f.id) && ours.getField(f.id)->getValue()))
        problems.push_back(where + "." + std::string(f.name) + ": SDK has " + sdk[key].dump() + ", absent here");
    }
  }
  for (const DeveloperField& f : ours.developerFields()) {
    const auto value = f.getValue();
    const json& devs = sdk.value("developerFields", json::object());
    const std::string key = std::to_string(f.id());
    if (!value || !devs.contains(key) || !sameNumber(*numericValue(*value), devs[key].get<double>()))
      problems.push_back(where + ".developer " + key + " differs");
  }
}

// Every SDK message whose type our profile knows must match ours, in file order.
void compareFiles(const FitFile& ours, const json& sdk, const std::string& file, size_t& compared,
                  std::vector<std::string>& problems) {
  std::map<std::string, std::vector<const DataMessage*>> byName;
  for (const DataMessage* m : ours.dataMessages())
    if (!m->isGeneric()) byName[sdkKey(m->fitName())].push_back(m);
  for (const auto& [name, list] : sdk["messages"].items()) {
    auto it = byName.find(name);
    if (it == byName.end()) continue;  // not a message of our tables
    if (it->second.size() != list.size()) {
      problems.push_back(file + ": " + name + " count " + std::to_string(it->second.size()) + " vs " +
                         std::to_string(list.size()));
      continue;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      compareMessage(*it->second[i], list[i], file + ":" + name + "[" + std::to_string(i) + "]", problems);
      ++compared;
    }
  }
}

class FitSdkOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sdkAvailable()) GTEST_SKIP() << "node or @garmin/fitsdk unavailable";
    dir_ = fs::path(KESTRUN_BINARY_DIR) / "fit_sdk_oracle";
    fs::create_directories(dir_);
  }
  fs::path dir_;
};

TEST_F(FitSdkOracle, ReferenceFilesDecodeToTheSdksValues) {
  ASSERT_TRUE(run("node " + quote(kScripts / "make_reference_files.mjs") + " " + quote(kSdk) + " " + quote(dir_)));
  for (const char* name : {"activity", "developer", "monitoring", "sleep"}) {
    const fs::path file = dir_ / (std::string(name) + ".fit");
    FitFile ours = FitFile::fromBytes(readFile(file));
    json sdk = sdkDecode(file);
    ASSERT_TRUE(sdk["integrity"].get<bool>()) << name;
    ASSERT_TRUE(sdk["errors"].empty()) << name << sdk["errors"].dump();
    size_t compared = 0;
    std::vector<std::string> problems;
    compareFiles(ours, sdk, name, compared, problems);
    EXPECT_GT(compared, 0u) << name;
    for (const auto& p : problems) ADD_FAILURE() << p;
  }
  // A few readings the parsers rely on, through our getters.
  FitFile activity = FitFile::fromBytes(readFile(dir_ / "activity.fit"));
  const auto* session = activity.messagesOf<SessionMessage>().at(0);
  EXPECT_EQ(session->sportProfileName(), "Trail Run");
  EXPECT_EQ(session->startTime(), 1714802400000LL);
  EXPECT_NEAR(*session->startPositionLat(), 60.17, 1e-6);
  EXPECT_EQ(activity.messagesOf<LapMessage>().size(), 2u);
  FitFile monitoring = FitFile::fromBytes(readFile(dir_ / "monitoring.fit"));
  // cycles 100 is stored as 200 half-cycles (scale 2); the steps sub-field reads them unscaled.
  EXPECT_EQ(monitoring.messagesOf<MonitoringMessage>().at(2)->steps(), 200);
}

TEST_F(FitSdkOracle, OurWorkoutFilesPassTheSdksIntegrityCheck) {
  FitFileBuilder builder;
  auto id = std::make_shared<FileIdMessage>();
  id->type(5);
  id->manufacturer(1);
  id->product(0);
  id->serialNumber(1234567);
  id->timeCreated(1714802400000LL);
  builder.add(id);
  auto workout = std::make_shared<WorkoutMessage>();
  workout->workoutName("Threshold 3x10");
  workout->sport(1);
  workout->numValidSteps(3);
  workout->workoutDescription(std::optional<std::string>("Keep it steady"));
  builder.add(workout);
  const char* names[] = {"Warm up", "Tempo", "Cool down"};
  for (int i = 0; i < 3; ++i) {
    auto step = std::make_shared<WorkoutStepMessage>();
    step->messageIndex(i);
    step->workoutStepName(names[i]);
    step->durationType(0);
    step->durationValue(600.0);
    step->targetType(1);
    step->targetValue(i == 1 ? 4 : 2);
    step->intensity(i == 0 ? 2 : (i == 2 ? 3 : 0));
    builder.add(step);
  }
  auto schedule = std::make_shared<ScheduleMessage>();
  schedule->manufacturer(1);
  schedule->product(0);
  schedule->serialNumber(1234567);
  schedule->timeCreated(1714802400000LL);
  schedule->type(5);
  builder.add(schedule);

  const std::vector<uint8_t> bytes = builder.build().toBytes();
  const fs::path file = dir_ / "workout.fit";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  json sdk = sdkDecode(file);
  EXPECT_TRUE(sdk["integrity"].get<bool>());
  EXPECT_TRUE(sdk["errors"].empty()) << sdk["errors"].dump();
  size_t compared = 0;
  std::vector<std::string> problems;
  compareFiles(FitFile::fromBytes(bytes), sdk, "workout", compared, problems);
  EXPECT_EQ(compared, 6u);
  for (const auto& p : problems) ADD_FAILURE() << p;
  EXPECT_EQ(sdk["messages"]["workoutStep"][1]["wktStepName"], "Tempo");
  EXPECT_EQ(sdk["messages"]["workoutStep"][0]["durationValue"], 600000);  // duration_time stores ms
}

json sdkProfile() {
  std::string out;
  EXPECT_TRUE(run("node " + quote(kScripts / "profile.mjs") + " " + quote(kSdk), &out));
  return json::parse(out);
}

double firstNumber(const json& value, double fallback) {
  if (value.is_array()) return value.empty() ? fallback : value[0].get<double>();
  return value.is_number() ? value.get<double>() : fallback;
}

// Our tables against the SDK's profile, allowing for the deliberate differences: booleans held as
// UINT8, positions in degrees, date-times in milliseconds, no components (a component's own scale is not
// the field's), "degC" for the wrist temperature, set.timestamp in field 253.
TEST_F(FitSdkOracle, ProfileTablesMatchTheSdkProfile) {
  const json sdk = sdkProfile()["messages"];
  std::vector<std::string> problems;
  size_t fields = 0;
  for (const MessageSpec* m : allMessageSpecs()) {
    const std::string number = std::to_string(m->globalId);
    if (!sdk.contains(number)) {
      problems.push_back(std::string(m->name) + ": unknown to the SDK");
      continue;
    }
    const json& theirs = sdk[number]["fields"];
    for (const FieldSpec& f : m->fields) {
      const std::string at = std::string(m->name) + "." + std::string(f.name);
      if (!theirs.contains(std::to_string(f.id))) {
        if (!(m->globalId == 225 && f.id == 253)) problems.push_back(at + ": unknown to the SDK");
        continue;
      }
      ++fields;
      const json& t = theirs[std::to_string(f.id)];
      if (t["name"] != sdkKey(f.name)) problems.push_back(at + ": SDK name " + t["name"].dump());
      std::string base(baseTypeName(f.type));
      std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
      if (t["baseType"] != base && !(t["type"] == "bool" && f.type == BaseType::UINT8))
        problems.push_back(at + ": SDK base type " + t["baseType"].dump());
      const bool components = t["scale"].is_array() && t["scale"].size() > 1;
      const bool position = f.units == "degrees" && t["units"] == "semicircles";
      if (f.mainTypeName != "date_time" && !position && !components) {
        if (!sameNumber(f.scale, firstNumber(t["scale"], 1)) || !sameNumber(f.offset, firstNumber(t["offset"], 0)))
          problems.push_back(at + ": SDK scale/offset " + t["scale"].dump() + " " + t["offset"].dump());
        const json& units = t["units"].is_array() ? t["units"][0] : t["units"];
        if (units != std::string(f.units) && at != "hsa_wrist_temperature_data.value")
          problems.push_back(at + ": SDK units " + units.dump());
      }
      for (const SubField& sub : f.subFields) {
        const json* match = nullptr;
        for (const json& s : t["subFields"])
          if (s["name"] == sdkKey(sub.name)) match = &s;
        if (!match) {
          problems.push_back(at + "/" + std::string(sub.name) + ": unknown to the SDK");
          continue;
        }
        std::string subBase(baseTypeName(sub.type));
        std::transform(subBase.begin(), subBase.end(), subBase.begin(), [](unsigned char c) { return std::tolower(c); });
        if ((*match)["baseType"] != subBase) problems.push_back(at + "/" + std::string(sub.name) + ": base type");
        if (f.mainTypeName != "date_time" && !sameNumber(sub.scale, firstNumber((*match)["scale"], 1)))
          problems.push_back(at + "/" + std::string(sub.name) + ": scale");
      }
    }
  }
  EXPECT_EQ(fields, 1381u);  // every row but set.timestamp
  for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST_F(FitSdkOracle, SportNamesMatchTheSdkProfile) {
  const json sport = sdkProfile()["sport"];
  for (int n = 0; n <= 255; ++n)
    if (SportExt::tryFromValue(n)) {
      EXPECT_TRUE(sport.contains(std::to_string(n))) << "sport " << n << " unknown to the SDK";
    }
  for (const auto& [number, name] : sport.items()) {
    auto ours = SportExt::tryFromValue(std::stoll(number));
    if (!ours) {
      ADD_FAILURE() << "sport " << number << " (" << name << ") missing";
      continue;
    }
    // The SDK spells the profile's names in lower camel case.
    EXPECT_EQ(sdkKey(SportExt::name(*ours)), name.get<std::string>()) << number;
  }
}

}  // namespace
}  // namespace kestrun::fit
