#pragma once
// The phone page "Athlete": heart rate, power, pace unit, zones and thresholds as grouped rows. It holds no
// state: it shows the shared athlete settings and rebuilds when they change; each row edits one value in a
// small dialog (written through the notifier's updateSettings) or the zones in a sheet (written through the
// repository, then the notifier).
#include <QFuture>
#include <QWidget>
#include <memory>
#include <string>

namespace kestrun {

class AthleteSettingsNotifier;

class AthleteSettingsMobile : public QWidget {
  Q_OBJECT
 public:
  // Without a notifier, the registered AthleteSettingsNotifier.
  explicit AthleteSettingsMobile(std::shared_ptr<AthleteSettingsNotifier> notifier = nullptr, QWidget* parent = nullptr);

  // The row actions (each opens its dialog; the value is written when the dialog closes with one).
  void showMaxHeartRateDialog();
  void showBirthYearDialog();
  void showResetHeartRateDialog();
  void showFtpDialog();
  void showWeightDialog();
  void showSpeedUnitDialog();
  void showFtpaDialog();
  void showLthrDialog();
  void showVo2MaxDialog();
  // "heart_rate", "power" or "pace"; completes when the sheet has closed.
  QFuture<void> navigateToZoneSettings(const std::string& kind);

 private:
  void rebuild();
  QString t(const char* en, const char* fi) const;

  std::shared_ptr<AthleteSettingsNotifier> notifier_;
  QWidget* body_ = nullptr;
};

}  // namespace kestrun
