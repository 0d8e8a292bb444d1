#pragma once
// The editable state of one phone zone sheet: the threshold text (heart rate, power) and one row of texts
// per zone, filled once from the athlete settings and read back into zone records when the sheet saves.
// Rows carry an identity so that removing one by a swipe removes exactly that zone, also when several are
// named alike. A bound whose text is still the one it was filled with reads back as the stored value, so a
// save that did not edit it cannot shift it (a pace of 7.47 is shown as 7:28).
#include <QObject>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/athlete/athlete_settings.h"

namespace kestrun {

struct ZoneBoundText {
  std::string text;
  // The text and value it was filled with from the stored zone; none for a typed or calculated bound.
  std::string filledText;
  std::optional<double> filledValue;
};

struct ZoneTextRow {
  uint64_t id = 0;
  std::string name;
  ZoneBoundText lower, upper;
};

class ZoneNotifierBase : public QObject {
  Q_OBJECT
 public:
  const std::vector<ZoneTextRow>& rows() const { return rows_; }
  size_t zoneCount() const { return rows_.size(); }
  bool isInitialized() const { return initialized_; }

  // Typing: changes one text and does not notify.
  void setName(uint64_t rowId, const std::string& text);
  void setLower(uint64_t rowId, const std::string& text);
  void setUpper(uint64_t rowId, const std::string& text);

  void removeZone(size_t index);
  // The row with this identity, wherever it is now.
  void removeZoneWithId(uint64_t rowId);

 signals:
  void changed();

 protected:
  void appendRow(const std::string& name, ZoneBoundText lower, ZoneBoundText upper);
  void clearRows() { rows_.clear(); }
  bool markInitialized();
  ZoneTextRow* rowWithId(uint64_t rowId);

 private:
  std::vector<ZoneTextRow> rows_;
  uint64_t nextId_ = 1;
  bool initialized_ = false;
};

class HeartRateZoneNotifier : public ZoneNotifierBase {
  Q_OBJECT
 public:
  std::string maxHeartRateText;

  // Only the first call fills the texts; later ones keep the edits.
  void initialize(int64_t maxHeartRate, const std::vector<HeartRateZone>& zones);
  void addNewZone();
  bool canCalculateZones() const;
  // Five zones at 60/70/80/90 % of the maximum. Throws FormatError when the text is no whole number.
  void calculateAutomaticZones();
  int64_t getMaxHeartRate() const;
  std::vector<HeartRateZone> getZones() const;

 private:
  void fill(const std::vector<HeartRateZone>& zones);
};

class PowerZoneNotifier : public ZoneNotifierBase {
  Q_OBJECT
 public:
  std::string ftpText;

  void initialize(int64_t ftp, const std::vector<PowerZone>& zones);
  void addNewZone();
  bool canCalculateZones() const;
  // The eight default zones (percent of FTP). Throws FormatError for an unusable FTP text or one below 1.
  void calculateAutomaticZones();
  int64_t getFtp() const;
  std::vector<PowerZone> getZones() const;

 private:
  void fill(const std::vector<PowerZone>& zones);
};

class PaceZoneNotifier : public ZoneNotifierBase {
  Q_OBJECT
 public:
  // The unit is not used: the texts are the same for kilometres and miles.
  void initialize(SpeedUnit speedUnit, const std::vector<PaceZone>& zones);
  void addNewZone();
  // Throws FormatError "Invalid pace format" for a bound without exactly one colon.
  std::vector<PaceZone> getZones() const;
};

// The settings a saved sheet writes. The maximum heart rate and the FTP must lie in 1–1000, the range of
// the page's own number dialogs (FTP 0 would later divide by zero); FormatError otherwise.
AthleteSettings withHeartRateSheet(const AthleteSettings& settings, const HeartRateZoneNotifier& notifier);
AthleteSettings withPowerSheet(const AthleteSettings& settings, const PowerZoneNotifier& notifier);
AthleteSettings withPaceSheet(const AthleteSettings& settings, const PaceZoneNotifier& notifier);

}  // namespace kestrun
