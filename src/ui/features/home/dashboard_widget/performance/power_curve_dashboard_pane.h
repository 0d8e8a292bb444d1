#pragma once
// The performance widget's power mode: the power curve of one sport over the last 90 days, all time and
// the previous season, or the ranking of the best efforts of one duration with a tap-through to each
// session. State and loading live in `PowerCurvePaneController`; this view draws its look.
#include <QWidget>

#include "core/features/training/power_curve/power_curve_pane_controller.h"

namespace kestrun {

class KestrunDropdownButton;
class PowerCurveChart;

// The ranked efforts: rank, date and value per row; a tap opens the session.
class PowerRankingsList : public QWidget {
  Q_OBJECT

 public:
  PowerRankingsList(std::vector<analytics::PowerRankingEntry> entries, bool useWattsPerKg, double weightKg,
                    QString emptyText, QWidget* parent = nullptr);
  // "#1", the date and "312 W" / "4.46 W/kg" of a row at the current width.
  QStringList rowTexts(size_t row) const;
  int rowHeight() const { return 36; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::vector<analytics::PowerRankingEntry> entries_;
  bool useWattsPerKg_;
  double weightKg_;
  QString emptyText_;
};

// "4.46 W/kg" (watts when the weight is not above 0) or "312 W".
QString powerRankingValueText(double watts, bool useWattsPerKg, double weightKg);

class PowerCurveDashboardPane : public QWidget {
  Q_OBJECT

 public:
  // By default the stores of the service container and the worker pool.
  explicit PowerCurveDashboardPane(PowerCurvePaneSettings settings, PowerCurvePaneController* controller = nullptr,
                                   QWidget* parent = nullptr);

  PowerCurvePaneController& controller() const { return *controller_; }
  void setSettings(const PowerCurvePaneSettings& settings) { controller_->setSettings(settings); }

  // What is on screen, for tests.
  bool showsLoading() const { return controller_->look() == PowerCurvePaneLook::loading; }
  QString messageText() const { return message_; }
  KestrunDropdownButton* durationDropdown() const { return duration_; }
  KestrunDropdownButton* rangeDropdown() const { return range_; }
  PowerCurveChart* chart() const { return chart_; }
  PowerRankingsList* rankings() const { return rankings_; }

 private:
  void rebuild();

  PowerCurvePaneController* controller_;
  QString message_;
  KestrunDropdownButton* duration_ = nullptr;
  KestrunDropdownButton* range_ = nullptr;
  PowerCurveChart* chart_ = nullptr;
  PowerRankingsList* rankings_ = nullptr;
};

// The pane's default source: the relational store, athlete settings and sample store of the container.
std::shared_ptr<PowerCurvePaneSource> registeredPowerCurvePaneSource();

}  // namespace kestrun
