// Writes reference FIT files with the published FIT SDK (used as a black box):
//   node make_reference_files.mjs SDK_DIR OUT_DIR
// activity.fit (laps and records), developer.fit (developer fields), monitoring.fit, sleep.fit.
import fs from "fs";
import path from "path";
import { pathToFileURL } from "url";

const [sdkDir, outDir] = process.argv.slice(2);
const { Encoder, Profile } = await import(pathToFileURL(path.join(sdkDir, "src", "index.js")).href);
const M = Profile.MesgNum;
const start = new Date("2024-05-04T06:00:00Z");
const at = (seconds) => new Date(start.getTime() + seconds * 1000);
const semicircles = (degrees) => Math.round((degrees * 2 ** 31) / 180);

function fileId(encoder, type) {
  encoder.onMesg(M.FILE_ID, { type, manufacturer: 1, product: 4536, serialNumber: 3456789012, timeCreated: start,
                              productName: "Forerunner" });
}

function activity() {
  const e = new Encoder();
  fileId(e, 4);
  e.onMesg(M.DEVICE_INFO, { timestamp: start, deviceIndex: 0, manufacturer: 1, product: 4536,
                            serialNumber: 3456789012, softwareVersion: 12.34, sourceType: 5, deviceType: 4 });
  e.onMesg(M.EVENT, { timestamp: start, event: 0, eventType: 0, eventGroup: 0 });
  let distance = 0;
  for (let s = 0; s < 240; s++) {
    distance += 3.2 + (s % 7) * 0.01;
    e.onMesg(M.RECORD, {
      timestamp: at(s), positionLat: semicircles(60.17 + s * 1e-5), positionLong: semicircles(24.94 - s * 1e-5),
      altitude: 20 + (s % 13) * 0.2, heartRate: 120 + (s % 40), cadence: 85 + (s % 4), distance,
      speed: 3.2 + (s % 5) * 0.1, power: 200 + (s % 50), enhancedSpeed: 3.2 + (s % 5) * 0.1,
      enhancedAltitude: 20 + (s % 13) * 0.2, verticalOscillation: 85.5, stanceTime: 250.2, stepLength: 1100.5,
      temperature: 18,
    });
    if (s % 120 === 119) {
      e.onMesg(M.LAP, { timestamp: at(s), startTime: at(s - 119), totalElapsedTime: 120, totalTimerTime: 120,
                        totalDistance: 384.5, avgSpeed: 3.2, maxSpeed: 3.6, avgHeartRate: 140, maxHeartRate: 159,
                        avgCadence: 86, maxCadence: 88, avgPower: 225, maxPower: 249, totalAscent: 3,
                        totalDescent: 2, lapTrigger: 1, sport: 1, event: 9, eventType: 1, messageIndex: s === 119 ? 0 : 1,
                        enhancedAvgSpeed: 3.2, enhancedMaxSpeed: 3.6, normalizedPower: 230 });
    }
  }
  e.onMesg(M.EVENT, { timestamp: at(239), event: 0, eventType: 4, eventGroup: 0 });
  e.onMesg(M.SESSION, { timestamp: at(239), startTime: start, totalElapsedTime: 240, totalTimerTime: 240,
                        totalDistance: distance, sport: 1, subSport: 0, avgSpeed: 3.2, maxSpeed: 3.6,
                        avgHeartRate: 140, maxHeartRate: 159, avgCadence: 86, maxCadence: 88, avgPower: 225,
                        maxPower: 249, totalAscent: 6, totalDescent: 4, totalCalories: 60, totalTrainingEffect: 2.5,
                        totalAnaerobicTrainingEffect: 0.8, trigger: 0, sportProfileName: "Trail Run",
                        enhancedAvgSpeed: 3.2, enhancedMaxSpeed: 3.6, normalizedPower: 230, numLaps: 2,
                        startPositionLat: semicircles(60.17), startPositionLong: semicircles(24.94),
                        trainingLoadPeak: 42.5, messageIndex: 0, event: 9, eventType: 1, firstLapIndex: 0 });
  e.onMesg(M.ACTIVITY, { timestamp: at(239), totalTimerTime: 240, numSessions: 1, type: 0, event: 26, eventType: 1 });
  return e.close();
}

function developer() {
  const developerDataIdMesg = { developerDataIndex: 0, applicationVersion: 1 };
  const fieldDescriptionMesg = { developerDataIndex: 0, fieldDefinitionNumber: 0, fitBaseTypeId: 132,
                                 fieldName: "Doughnuts Earned", units: "doughnuts", scale: 1, offset: 0 };
  const e = new Encoder();
  fileId(e, 4);
  e.onMesg(M.DEVELOPER_DATA_ID, developerDataIdMesg);
  e.onMesg(M.FIELD_DESCRIPTION, fieldDescriptionMesg);
  e.addDeveloperField(0, developerDataIdMesg, fieldDescriptionMesg);
  for (let s = 0; s < 20; s++)
    e.onMesg(M.RECORD, { timestamp: at(s), heartRate: 100 + s, developerFields: { 0: 7 * s } });
  return e.close();
}

function monitoring() {
  const e = new Encoder();
  fileId(e, 32);
  e.onMesg(M.MONITORING_INFO, { timestamp: start, localTimestamp: 1083733200, activityType: [6, 1],
                                cyclesToDistance: [0.8, 1.2], restingMetabolicRate: 1700 });
  for (let k = 0; k < 30; k++) {
    e.onMesg(M.MONITORING, { timestamp: at(k * 60), activityType: k % 2 === 0 ? 6 : 1, cycles: 100 * k,
                             activeTime: 30 * k, activeCalories: 2 * k, distance: 70.5 * k, calories: 3 * k,
                             intensity: 2.5, activityLevel: k % 3 });
    e.onMesg(M.MONITORING, { timestamp: at(k * 60 + 30), heartRate: 60 + k });
  }
  e.onMesg(M.MONITORING, { timestamp: at(1900), moderateActivityMinutes: 12, vigorousActivityMinutes: 7 });
  return e.close();
}

function sleep() {
  const e = new Encoder();
  fileId(e, 49);
  const levels = [1, 2, 3, 4, 2, 0, 3];
  levels.forEach((level, k) => e.onMesg(M.SLEEP_LEVEL, { timestamp: at(k * 600), sleepLevel: level }));
  e.onMesg(M.SLEEP_ASSESSMENT, { combinedAwakeScore: 80, awakeTimeScore: 75, awakeningsCountScore: 70,
                                 deepSleepScore: 65, sleepDurationScore: 90, lightSleepScore: 60,
                                 overallSleepScore: 82, sleepQualityScore: 78, sleepRecoveryScore: 71,
                                 remSleepScore: 69, sleepRestlessnessScore: 55, awakeningsCount: 3,
                                 interruptionsScore: 50, averageStressDuringSleep: 21.25 });
  for (let k = 0; k < 5; k++) {
    e.onMesg(M.HRV_VALUE, { timestamp: at(k * 300), value: 45.5 + k });
    e.onMesg(M.SPO2_DATA, { timestamp: at(k * 300), readingSpo2: 95 + (k % 3), readingConfidence: 3 });
    e.onMesg(M.STRESS_LEVEL, { stressLevelValue: 20 + k, stressLevelTime: at(k * 300) });
    e.onMesg(M.RESPIRATION_RATE, { timestamp: at(k * 300), respirationRate: 14.5 });
  }
  return e.close();
}

fs.mkdirSync(outDir, { recursive: true });
for (const [name, make] of Object.entries({ activity, developer, monitoring, sleep }))
  fs.writeFileSync(path.join(outDir, `${name}.fit`), make());
