#include "core/features/training/power_curve/power_curve_pane_controller.h"

#include "core/kernel/clock.h"
#include "core/kernel/error_text.h"
#include "core/kernel/future_callbacks.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

PowerCurvePaneController::PowerCurvePaneController(std::shared_ptr<PowerCurvePaneSource> source,
                                                   PowerCurvePaneSettings settings,
                                                   BackgroundJobRunner<PowerCurveDashboardData> runner,
                                                   const Clock* clock, QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      settings_(std::move(settings)),
      runner_(std::move(runner)),
      clock_(clock ? *clock : kestrun::clock()) {}

void PowerCurvePaneController::start() { reload(); }

void PowerCurvePaneController::setSettings(const PowerCurvePaneSettings& settings) {
  const bool reloads = settings.sport != settings_.sport || settings.showRankings != settings_.showRankings;
  settings_ = settings;
  if (reloads) reload();
  else emit changed();
}

void PowerCurvePaneController::setRankingDuration(int seconds) {
  request_.rankingDurationSeconds = seconds;
  reload();
}

void PowerCurvePaneController::setRankingRange(PowerRankingRange range) {
  request_.rankingRange = range;
  reload();
}

PowerCurvePaneLook PowerCurvePaneController::look() const {
  if (!data_) return failed_ ? PowerCurvePaneLook::failure : PowerCurvePaneLook::loading;
  if (data_->hasNothingToShow()) return PowerCurvePaneLook::nothingToShow;
  return settings_.showRankings ? PowerCurvePaneLook::rankings : PowerCurvePaneLook::curves;
}

void PowerCurvePaneController::reload() {
  request_.sport = settings_.sport;
  request_.showRankings = settings_.showRankings;
  const int generation = ++generation_;
  ++pending_;
  auto future = runner_([source = source_, request = request_, attempted = backfillAttempted_, now = clock_.now()] {
    try {
      return loadPowerCurveDashboard(*source, request, *attempted, now);
    } catch (...) {
      // Logged here, where the error still has its own type and text.
      LogManager::logger().error("Power curve pane failed to load", errorTextForm(std::current_exception()));
      throw;
    }
  });
  emit changed();
  whenFinished(
      this, std::move(future),
      [this, generation](PowerCurveDashboardData data) {
        --pending_;
        if (generation != generation_) return;  // a newer load answers
        data_ = std::move(data);
        failed_ = false;
        emit changed();
      },
      [this, generation](const std::exception_ptr&) {
        --pending_;
        if (generation != generation_) return;
        if (!data_) failed_ = true;
        emit changed();
      });
}

}  // namespace kestrun
