#include "core/features/training/power_curve/session_power_curve_controller.h"

#include "core/features/training/analytics/stores/power_curve_repository.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/error_text.h"
#include "core/kernel/future_callbacks.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

RepositorySessionPowerCurveSource::RepositorySessionPowerCurveSource(std::shared_ptr<sql::Database> database)
    : database_(std::move(database)) {}

analytics::PowerCurveSummary RepositorySessionPowerCurveSource::getSessionCurve(const std::string& sessionId,
                                                                              const std::string& sport) {
  return analytics::PowerCurveRepository(*database_).getSessionCurve(sessionId, sport);
}

void RepositorySessionPowerCurveSource::upsertSessionBestEfforts(const TrainingSession& session) {
  analytics::PowerCurveRepository(*database_).upsertSessionBestEfforts(session);
}

analytics::PowerCurveComparisonResult RepositorySessionPowerCurveSource::getComparisonCurves(const std::string& sport) {
  return analytics::PowerCurveRepository(*database_).getComparisonCurves(sport);
}

SessionPowerCurveData loadSessionPowerCurve(SessionPowerCurveSource& source, const std::string& sessionId,
                                            const std::string& sportType, const TrainingSession* session) {
  const std::string sport = analytics::normalizePowerCurveSportType(sportType);
  SessionPowerCurveData data;
  data.session = source.getSessionCurve(sessionId, sport);
  if (data.session.points.empty() && session && session->hasPowerSamples()) {
    source.upsertSessionBestEfforts(*session);
    data.session = source.getSessionCurve(sessionId, sport);
  }
  data.comparison = source.getComparisonCurves(sport);
  return data;
}

SessionPowerCurveController::SessionPowerCurveController(std::shared_ptr<SessionPowerCurveSource> source,
                                                         BackgroundJobRunner<SessionPowerCurveData> runner,
                                                         QObject* parent)
    : QObject(parent), source_(std::move(source)), runner_(std::move(runner)) {}

void SessionPowerCurveController::setSession(const std::string& sessionId, const std::string& sportType,
                                             std::shared_ptr<const TrainingSession> session) {
  const bool sameSession = session_ == session || (session_ && session && *session_ == *session);
  if (sessionId_ == sessionId && sportType_ == sportType && sameSession) return;
  sessionId_ = sessionId;
  sportType_ = sportType;
  session_ = std::move(session);
  load();
}

void SessionPowerCurveController::setShowWattsPerKg(bool on) {
  if (showWattsPerKg_ == on) return;
  showWattsPerKg_ = on;
  emit changed();
}

void SessionPowerCurveController::load() {
  const int generation = ++generation_;
  look_ = SessionPowerCurveLook::loading;
  emit changed();
  auto future = runner_([source = source_, id = *sessionId_, sport = sportType_, session = session_] {
    try {
      return loadSessionPowerCurve(*source, id, sport, session.get());
    } catch (...) {
      LogManager::logger().error("SessionPowerCurveSection: failed to load the power curve",
                                 errorTextForm(std::current_exception()));
      throw;
    }
  });
  whenFinished(
      this, std::move(future),
      [this, generation](SessionPowerCurveData data) {
        if (generation != generation_) return;
        look_ = data.session.points.empty() ? SessionPowerCurveLook::empty : SessionPowerCurveLook::content;
        data_ = std::move(data);
        emit changed();
      },
      [this, generation](const std::exception_ptr&) {
        if (generation != generation_) return;
        look_ = SessionPowerCurveLook::failure;
        data_.reset();
        emit changed();
      });
}

}  // namespace kestrun
