#pragma once
// The state of the performance widget's power mode: the settings it was given, the ranking's duration and
// window, and the data of the latest finished load. Loads run off the UI thread; while one runs the
// previous data stays; only the newest load's answer is taken. A failed first load shows the failure text
// instead of the loading picture; a failed later load keeps the previous data. Both are logged.
#include <QObject>
#include <atomic>
#include <memory>
#include <optional>

#include "core/features/training/load/background_job_runner.h"
#include "core/features/training/power_curve/power_curve_pane_data.h"

namespace kestrun {

class Clock;

struct PowerCurvePaneSettings {
  std::string sport;
  bool useWattsPerKg = false;
  bool showRankings = false;
};

enum class PowerCurvePaneLook { loading, failure, nothingToShow, curves, rankings };

class PowerCurvePaneController : public QObject {
  Q_OBJECT

 public:
  PowerCurvePaneController(std::shared_ptr<PowerCurvePaneSource> source, PowerCurvePaneSettings settings,
                           BackgroundJobRunner<PowerCurveDashboardData> runner, const Clock* clock = nullptr,
                           QObject* parent = nullptr);

  void start();
  // A new sport or rankings choice loads again; a new unit only redraws.
  void setSettings(const PowerCurvePaneSettings& settings);
  void setRankingDuration(int seconds);
  void setRankingRange(PowerRankingRange range);

  const PowerCurvePaneSettings& settings() const { return settings_; }
  int rankingDurationSeconds() const { return request_.rankingDurationSeconds; }
  PowerRankingRange rankingRange() const { return request_.rankingRange; }
  const std::optional<PowerCurveDashboardData>& data() const { return data_; }
  bool isLoading() const { return pending_ > 0; }
  bool backfillAttempted() const { return backfillAttempted_->load(); }
  PowerCurvePaneLook look() const;

 signals:
  void changed();

 private:
  void reload();

  std::shared_ptr<PowerCurvePaneSource> source_;
  PowerCurvePaneSettings settings_;
  BackgroundJobRunner<PowerCurveDashboardData> runner_;
  const Clock& clock_;
  PowerCurvePaneRequest request_;
  std::shared_ptr<std::atomic<bool>> backfillAttempted_ = std::make_shared<std::atomic<bool>>(false);
  std::optional<PowerCurveDashboardData> data_;
  bool failed_ = false;
  int generation_ = 0;
  int pending_ = 0;
};

}  // namespace kestrun
