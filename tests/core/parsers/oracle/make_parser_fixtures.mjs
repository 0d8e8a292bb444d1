// Writes the FIT fixtures of the parser tests with the published FIT SDK (used only to make files):
//   node make_parser_fixtures.mjs SDK_DIR OUT_DIR
// The outputs are committed under tests/fixtures/parsers, so the tests run without node.
import fs from "fs";
import path from "path";
import { pathToFileURL } from "url";

const [sdkDir, outDir] = process.argv.slice(2);
const { Encoder, Profile } = await import(pathToFileURL(path.join(sdkDir, "src", "index.js")).href);
const M = Profile.MesgNum;
const start = new Date("2024-05-04T06:00:00Z");
const at = (seconds) => new Date(start.getTime() + seconds * 1000);
const semicircles = (degrees) => Math.round((degrees * 2 ** 31) / 180);

function fileId(e, { manufacturer = 1, product = 4375, serialNumber = 3456789012, type = 4, productName } = {}) {
  const m = { type, manufacturer, product, serialNumber, timeCreated: start };
  if (productName) m.productName = productName;
  e.onMesg(M.FILE_ID, m);
}

function record(e, s, extra = {}) {
  e.onMesg(M.RECORD, {
    timestamp: at(s), positionLat: semicircles(60.17 + s * 1e-5), positionLong: semicircles(24.94 - s * 1e-5),
    altitude: 20 + (s % 10), heartRate: 120 + (s % 40), cadence: 80 + (s % 5), distance: s * 3,
    speed: (s % 10 === 5) ? 0 : 3, power: 200 + (s % 50), ...extra,
  });
}

function lap(e, from, seconds, extra = {}) {
  e.onMesg(M.LAP, { timestamp: at(from + seconds), startTime: at(from), totalElapsedTime: seconds,
                    totalTimerTime: seconds, totalDistance: seconds * 3, avgSpeed: 3, maxSpeed: 3.5,
                    avgHeartRate: 140, maxHeartRate: 159, avgPower: 225, maxPower: 249, totalCalories: 50,
                    lapTrigger: 0, event: 9, eventType: 1, ...extra });
}

function session(e, from, seconds, extra = {}) {
  e.onMesg(M.SESSION, { timestamp: at(from + seconds), startTime: at(from), totalElapsedTime: seconds,
                        totalTimerTime: seconds, totalDistance: seconds * 3, avgSpeed: 3, maxSpeed: 3.5,
                        avgHeartRate: 140, maxHeartRate: 159, avgCadence: 82, maxCadence: 84, avgPower: 225,
                        maxPower: 249, totalAscent: 6, totalDescent: 4, trigger: 0, event: 9, eventType: 1,
                        ...extra });
}

// One Garmin run, two laps of 120 s sharing the boundary at 120 s, records at 0..240 s.
function singleTwoLaps() {
  const e = new Encoder();
  fileId(e);
  for (let s = 0; s <= 240; s++) record(e, s, s === 3 ? { enhancedSpeed: 4, enhancedAltitude: 33 } : {});
  lap(e, 0, 120, { sport: 1, lapTrigger: 2 });
  lap(e, 120, 120, {});
  session(e, 0, 240, { sport: 1, subSport: 0, sportProfileName: "Trail Run", totalCalories: 100,
                       trainingLoadPeak: 42.5, totalTrainingEffect: 2.5, totalAnaerobicTrainingEffect: 0.8,
                       enhancedAvgSpeed: 3.1, enhancedMaxSpeed: 3.6, normalizedPower: 230 });
  return e.close();
}

// Garmin multisport: a 60 s run, then a 60 s ride; one lap each.
function multisport() {
  const e = new Encoder();
  fileId(e, { productName: "Edge Multi" });
  for (let s = 0; s <= 120; s++) record(e, s, { speed: s <= 60 ? 3 : 8, heartRate: s <= 60 ? 150 : 130 });
  lap(e, 0, 60, { sport: 1 });
  lap(e, 60, 60, { sport: 2 });
  session(e, 0, 60, { sport: 1, sportProfileName: "Run", totalDistance: 180, totalCalories: 40, trainingLoadPeak: 50 });
  session(e, 60, 60, { sport: 2, sportProfileName: "Bike", totalDistance: 480, totalCalories: 30, trainingLoadPeak: 70 });
  return e.close();
}

// Wahoo (32), no lap messages, the sport only as its number (cycling), no time_created-free id parts.
function noLaps() {
  const e = new Encoder();
  fileId(e, { manufacturer: 32, product: 31, serialNumber: 1234 });
  for (let s = 0; s <= 30; s++) record(e, s);
  session(e, 0, 30, { sport: 2, totalCalories: 0 });
  return e.close();
}

// Developer fields beside the profile fields of every record.
function developerFields() {
  const e = new Encoder({ fieldDescriptions: {
    0: { developerDataIdMesg: { developerDataIndex: 0, applicationVersion: 1 },
         fieldDescriptionMesg: { developerDataIndex: 0, fieldDefinitionNumber: 0, fitBaseTypeId: 132,
                                 fieldName: "Doughnuts Earned", units: "doughnuts" } } } });
  fileId(e);
  e.onMesg(M.DEVELOPER_DATA_ID, { developerDataIndex: 0, applicationVersion: 1 });
  e.onMesg(M.FIELD_DESCRIPTION, { developerDataIndex: 0, fieldDefinitionNumber: 0, fitBaseTypeId: 132,
                                  fieldName: "Doughnuts Earned", units: "doughnuts" });
  for (let s = 0; s <= 20; s++) record(e, s, { developerFields: { 0: s * 10 } });
  lap(e, 0, 20, {});
  session(e, 0, 20, { sport: 1, sportProfileName: "Run" });
  return e.close();
}

// Coros (294): e-biking by its sport number only, no profile name.
function sportWithoutProfileName() {
  const e = new Encoder();
  fileId(e, { manufacturer: 294, product: 1, serialNumber: 777 });
  for (let s = 0; s <= 10; s++) record(e, s);
  lap(e, 0, 10, { sport: 21 });
  session(e, 0, 10, { sport: 21 });
  return e.close();
}

// Polar (123): the last lap ends 10 s before the session does.
function polarFiller() {
  const e = new Encoder();
  fileId(e, { manufacturer: 123, product: 1, serialNumber: 55 });
  for (let s = 0; s <= 60; s++) record(e, s);
  lap(e, 0, 50, {});
  session(e, 0, 60, { sport: 1, sportProfileName: "Running" });
  return e.close();
}


// A night starting at 01:05 Helsinki time (UTC+2 in March): 2024-03-15T23:05:00Z.
const night = new Date("2024-03-15T23:05:00Z");
const n = (minutes, seconds = 0) => new Date(night.getTime() + (minutes * 60 + seconds) * 1000);

function sleep() {
  const e = new Encoder();
  fileId(e, { type: 32 });
  e.onMesg(M.DEVICE_INFO, { timestamp: n(0), deviceIndex: 0, manufacturer: 1, product: 4375, serialNumber: 3456789012,
                            deviceType: 0 });
  // light 10 min, deep 20, rem 30, awake 5, then the last level (adds nothing).
  [[0, 2], [10, 3], [30, 4], [60, 1], [65, 2]].forEach(([m, level]) =>
    e.onMesg(M.SLEEP_LEVEL, { timestamp: n(m), sleepLevel: level }));
  e.onMesg(M.MONITORING, { timestamp: n(-5), heartRate: 80 });  // before the sleep
  e.onMesg(M.MONITORING, { timestamp: n(0), heartRate: 50 });
  e.onMesg(M.MONITORING, { timestamp: n(0), heartRate: 70 });  // same time: replaces the sample, counts too
  e.onMesg(M.MONITORING, { timestamp: n(65), heartRate: 60 });  // exactly at the end: inside
  e.onMesg(M.MONITORING, { timestamp: n(65, 1), heartRate: 99 });  // a second later: outside
  e.onMesg(M.RECORD, { timestamp: n(20), heartRate: 40 });  // ignored: monitoring heart rates exist
  e.onMesg(M.HRV_VALUE, { timestamp: n(15), value: 45.5 });
  e.onMesg(M.HRV_VALUE, { timestamp: n(35), value: 60 });
  e.onMesg(M.HRV, { time: [0.8, 0.9] });  // unused while hrv values exist
  e.onMesg(M.SPO2_DATA, { timestamp: n(45), readingSpo2: 93 });
  e.onMesg(M.HSA_SPO2_DATA, { timestamp: n(25), processingInterval: 0, readingSpo2: [95, 96, 97, 255] });
  e.onMesg(M.STRESS_LEVEL, { stressLevelTime: n(5), stressLevelValue: 20 });
  e.onMesg(M.STRESS_LEVEL, { stressLevelTime: n(15), stressLevelValue: -1 });
  e.onMesg(M.STRESS_LEVEL, { stressLevelTime: n(120), stressLevelValue: 50 });  // after the sleep
  e.onMesg(M.SLEEP_ASSESSMENT, { overallSleepScore: 10 });
  e.onMesg(M.SLEEP_ASSESSMENT, { overallSleepScore: 80, sleepQualityScore: 70, awakeningsCount: 3,
                                 averageStressDuringSleep: 12.5, remSleepScore: 60 });
  return e.close();
}

// HRV only as beat-to-beat arrays, padded with the invalid marker (65535 raw).
function sleepHrvArrays() {
  const e = new Encoder();
  fileId(e, { type: 32 });
  e.onMesg(M.SLEEP_LEVEL, { timestamp: n(0), sleepLevel: 2 });
  e.onMesg(M.SLEEP_LEVEL, { timestamp: n(30), sleepLevel: 3 });
  e.onMesg(M.HRV, { time: [0.8, 0.9, 65.535, 65.535, 65.535] });
  return e.close();
}

// A day from 08:00 Helsinki time (06:00Z) on 2024-03-15 with a message the next day.
const morning = new Date("2024-03-15T06:00:00Z");
const d = (minutes) => new Date(morning.getTime() + minutes * 60 * 1000);

// The SDK writes the steps sub-field only through its main field: cycles (scale 2) of steps / 2.
const steps = (count) => count / 2;

function monitoring() {
  const e = new Encoder();
  fileId(e, { type: 32 });
  e.onMesg(M.MONITORING, { timestamp: d(0), calories: 1800, activeCalories: 300, activeTime: 10.5, heartRate: 0,
                           moderateActivityMinutes: 12, activityLevel: 0 });
  e.onMesg(M.MONITORING, { timestamp: d(10), calories: 2100, activeCalories: 250, activeTime: 10.7, heartRate: 60,
                           moderateActivityMinutes: 20, vigorousActivityMinutes: 5, activityLevel: 1 });
  e.onMesg(M.MONITORING, { timestamp: d(20), activityType: 1, cycles: steps(4000), distance: 3000, activeTime: 500.9,
                           heartRate: 61 });
  e.onMesg(M.MONITORING, { timestamp: d(30), activityType: 1, cycles: steps(5000), distance: 4000, activeTime: 600.2 });
  e.onMesg(M.MONITORING, { timestamp: d(40), activityType: 6, cycles: steps(3000), distance: 2000 });
  e.onMesg(M.MONITORING, { timestamp: d(50), activityType: 2, cycles: 9000, distance: 20000 });
  e.onMesg(M.MONITORING, { timestamp: d(60), activityLevel: 2 });
  e.onMesg(M.MONITORING, { timestamp: d(60), activityLevel: 3 });  // same time: one entry
  e.onMesg(M.MONITORING, { timestamp: d(24 * 60), activityType: 6, cycles: steps(3500), activityLevel: 1 });  // next day
  return e.close();
}


const files = {
  "single_two_laps.fit": singleTwoLaps(),
  "multisport.fit": multisport(),
  "no_laps.fit": noLaps(),
  "developer_fields.fit": developerFields(),
  "sport_without_profile_name.fit": sportWithoutProfileName(),
  "polar_filler_lap.fit": polarFiller(),
  "sleep.fit": sleep(),
  "sleep_hrv_arrays.fit": sleepHrvArrays(),
  "monitoring.fit": monitoring(),
};
fs.mkdirSync(outDir, { recursive: true });
for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(outDir, name), bytes);
