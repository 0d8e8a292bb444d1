#include "ui/features/training/details/training_session_details_controller.h"

#include <QPointer>
#include <map>
#include <mutex>

#include "core/data/database/kestrun_database.h"
#include "core/features/training/analytics/stores/efficiency_zone_analyzer.h"
#include "core/features/training/model/session_model_mapper.h"
#include "core/features/training/session_details/session_details_figures.h"
#include "core/features/training/session_tools/session_trimming.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"

namespace kestrun {
namespace {

std::map<std::string, int>& pageCounts() {
  static std::map<std::string, int> counts;  // UI thread only
  return counts;
}

TrainingSessionDetailsController::Loaders withDefaults(TrainingSessionDetailsController::Loaders l) {
  if (!l.athleteSettings)
    l.athleteSettings = [] { return locate<AbstractAthleteSettingsRepository>()->loadAthleteSettings(); };
  if (!l.optimalZone)
    l.optimalZone = [](const std::string& sport) {
      return analytics::EfficiencyZoneAnalyzer(*locate<KestrunDatabase>()).getOptimalZone(sport);
    };
  return l;
}

}  // namespace

TrainingSessionDetailsController::TrainingSessionDetailsController(const TrainingSession& session, Loaders loaders)
    : session_(sessionInStoredUnits(session)), loaders_(withDefaults(std::move(loaders))) {}

void TrainingSessionDetailsController::onInit() {
  connect(this, &TrainingSessionDetailsController::sessionChanged, this,
          &TrainingSessionDetailsController::initializeData);
  initializeData();
  loadAthleteSettings();
  loadOptimalZone();
}

void TrainingSessionDetailsController::setSession(const TrainingSession& session) {
  // The page and its tables convert from stored units, whatever the read gave.
  session_ = sessionInStoredUnits(session);
  emit sessionChanged();
}

void TrainingSessionDetailsController::updateCurrentTime(std::optional<DateTime> time) {
  currentTime_ = time;
  emit currentTimeChanged();
}

void TrainingSessionDetailsController::setTemplateToShow(std::optional<TrainingSessionTemplate> tmpl) {
  templateToShow_ = std::move(tmpl);
  emit templateToShowChanged();
}

void TrainingSessionDetailsController::initializeData() {
  lapColors_ = lapColorsFor(session_);
  emit lapColorsChanged();
}

void TrainingSessionDetailsController::setAthleteSettings(const AthleteSettings& settings) {
  athleteSettings_ = settings;
  isLoading_ = false;
  emit athleteSettingsChanged();
}

void TrainingSessionDetailsController::loadAthleteSettings() {
  isLoading_ = true;
  error_.clear();
  runOffUiThread(loaders_.athleteSettings).then(this, [this](QFuture<AthleteSettings> done) {
    try {
      athleteSettings_ = futureResult(done);
    } catch (const std::exception& e) {
      error_ = QStringLiteral("Failed to load athlete settings: ") + QString::fromStdString(e.what());
      athleteSettings_ = AthleteSettings::defaultSettings();
    } catch (...) {
      error_ = QStringLiteral("Failed to load athlete settings: unknown error");
      athleteSettings_ = AthleteSettings::defaultSettings();
    }
    isLoading_ = false;
    emit athleteSettingsChanged();
  });
}

void TrainingSessionDetailsController::loadOptimalZone() {
  auto query = [load = loaders_.optimalZone, sport = session_.type] { return load(sport); };
  runOffUiThread(std::move(query)).then(this, [this](QFuture<std::optional<analytics::OptimalZoneResult>> done) {
    try {
      optimalZone_ = futureResult(done);
      emit optimalZoneChanged();
    } catch (...) {
      // No band is drawn; the page shows no message for it.
    }
  });
}

void TrainingSessionDetailsController::handleTrim(const TrainingSession& session, const DateTime& start,
                                                  const DateTime& end) {
  const TrainingSession cut = trimTrainingSession(sessionInStoredUnits(session), start, end);
  auto opener = ServiceContainer::instance().tryFind<TrimViewOpener>();
  QWidget* root = kestrunRootWindow();
  if (!opener || !root) return;
  QPointer<TrainingSessionDetailsController> self(this);
  opener->openTrimView(root, cut, [self, cut](const TrimSaveOutcome& outcome) {
    // The page shows what was stored: the saved trim after an overwrite, the untouched original otherwise.
    if (self && outcome.overwritten) self->setSession(cut);
  });
}

std::shared_ptr<TrainingSessionDetailsController> TrainingSessionDetailsController::acquire(
    const TrainingSession& session) {
  auto& container = ServiceContainer::instance();
  if (!container.isRegistered<TrainingSessionDetailsController>(session.id))
    container.put(std::make_shared<TrainingSessionDetailsController>(session), session.id);
  ++pageCounts()[session.id];
  return container.find<TrainingSessionDetailsController>(session.id);
}

void TrainingSessionDetailsController::release(const std::string& sessionId) {
  auto& counts = pageCounts();
  const auto it = counts.find(sessionId);
  if (it != counts.end() && --it->second > 0) return;
  if (it != counts.end()) counts.erase(it);
  ServiceContainer::instance().remove<TrainingSessionDetailsController>(sessionId);
}

int TrainingSessionDetailsController::pageCount(const std::string& sessionId) {
  const auto it = pageCounts().find(sessionId);
  return it == pageCounts().end() ? 0 : it->second;
}

}  // namespace kestrun
