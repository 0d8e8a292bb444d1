#pragma once
// The session page's "POWER CURVE" section: the session's mean-maximal power against the athlete's
// all-time, last-90-days and previous-season curves of the same sport, with eFTP, CP and W' pills and a
// W or W/kg choice. Shown for sessions with power samples; the load runs off the UI thread (it may store
// the session's best efforts first) and a failure shows its text instead of spinning.
#include <QWidget>
#include <memory>

#include "core/features/training/power_curve/session_power_curve_controller.h"

namespace kestrun {

class KestrunSegmentedControl;
class PowerCurveChart;

class SessionPowerCurveSection : public QWidget {
  Q_OBJECT

 public:
  // By default the relational store of the service container and the worker pool.
  SessionPowerCurveSection(std::string sessionId, std::string sportType, double weightKg,
                           std::shared_ptr<const TrainingSession> session,
                           SessionPowerCurveController* controller = nullptr, QWidget* parent = nullptr);

  // A new session id, sport or session loads again; a new weight alone redraws.
  void setInputs(std::string sessionId, std::string sportType, double weightKg,
                 std::shared_ptr<const TrainingSession> session);

  SessionPowerCurveController& controller() const { return *controller_; }
  // What is on screen, for tests.
  bool showsSpinner() const { return controller_->look() == SessionPowerCurveLook::loading; }
  QString errorText() const;  // empty unless the failure text shows
  QStringList pillTexts() const;
  PowerCurveChart* chart() const { return chart_; }
  KestrunSegmentedControl* unitControl() const { return unit_; }

 private:
  void rebuild();

  SessionPowerCurveController* controller_;
  double weightKg_;
  QString error_;
  QStringList pills_;
  PowerCurveChart* chart_ = nullptr;
  KestrunSegmentedControl* unit_ = nullptr;
};

// "312 W" / "18450 J", or "-" when absent.
QString sessionPowerPillValue(const std::optional<double>& value, const char* unit);

}  // namespace kestrun
