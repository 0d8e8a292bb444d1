#pragma once
// Distances, speeds and paces are stored in metres, metres per second and seconds per kilometre. A read for
// an athlete who uses miles hands them out in thousandths of a mile, miles per hour and seconds per mile;
// the records it builds carry a StoredUnitConversion mark so that a save can put the stored units back.

namespace kestrun {

enum class StoredUnitConversion {
  miles,  // distance x 0.621371, speed x 2.23694, a pace above 0 x 1.60934
};

// Seconds per kilometre -> seconds per mile; a pace of 0 (or below, or NaN) stays as it is.
inline double pacePerKilometreToPerMile(double pace) { return pace > 0 ? pace * 1.60934 : pace; }

// The inverses of the miles read.
inline double paceFromMilesUnits(double pace) { return pace > 0 ? pace / 1.60934 : pace; }
inline double speedFromMilesUnits(double speed) { return speed / 2.23694; }
inline double distanceFromMilesUnits(double distance) { return distance / 0.621371; }

// Puts back the stored units of the summary values a session, segment or lap shares, and clears the mark;
// true when the record was marked.
template <class Record>
bool summaryInStoredUnits(Record& r) {
  if (!r.storedUnitConversion) return false;
  r.storedUnitConversion.reset();
  r.totalDistance = distanceFromMilesUnits(r.totalDistance);
  r.speedAvg = speedFromMilesUnits(r.speedAvg);
  r.speedMax = speedFromMilesUnits(r.speedMax);
  r.paceAverage = paceFromMilesUnits(r.paceAverage);
  r.paceMax = paceFromMilesUnits(r.paceMax);
  return true;
}

}  // namespace kestrun
