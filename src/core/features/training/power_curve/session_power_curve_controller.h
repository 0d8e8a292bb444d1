#pragma once
// The state of the session page's power-curve section: the session's own curve (its best efforts computed
// and stored first when the session has power samples but no rows yet) and the comparison curves of its
// sport, loaded off the UI thread; the unit choice only redraws. A failed load is logged once and ends in
// the failure look instead of a spinner that never stops.
#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "core/features/training/analytics/power_curve.h"
#include "core/features/training/load/background_job_runner.h"

namespace kestrun {

struct TrainingSession;
namespace sql {
class Database;
}

class SessionPowerCurveSource {
 public:
  virtual ~SessionPowerCurveSource() = default;
  virtual analytics::PowerCurveSummary getSessionCurve(const std::string& sessionId, const std::string& sport) = 0;
  virtual void upsertSessionBestEfforts(const TrainingSession& session) = 0;
  virtual analytics::PowerCurveComparisonResult getComparisonCurves(const std::string& sport) = 0;
};

class RepositorySessionPowerCurveSource final : public SessionPowerCurveSource {
 public:
  explicit RepositorySessionPowerCurveSource(std::shared_ptr<sql::Database> database);
  analytics::PowerCurveSummary getSessionCurve(const std::string& sessionId, const std::string& sport) override;
  void upsertSessionBestEfforts(const TrainingSession& session) override;
  analytics::PowerCurveComparisonResult getComparisonCurves(const std::string& sport) override;

 private:
  std::shared_ptr<sql::Database> database_;
};

struct SessionPowerCurveData {
  analytics::PowerCurveSummary session;
  analytics::PowerCurveComparisonResult comparison;
};

// The section's load, in order: the session's curve (after storing its best efforts when it has none and
// has power samples), then the comparison curves of the normalised sport.
SessionPowerCurveData loadSessionPowerCurve(SessionPowerCurveSource& source, const std::string& sessionId,
                                            const std::string& sportType, const TrainingSession* session);

enum class SessionPowerCurveLook { loading, failure, empty, content };

inline constexpr const char* kSessionPowerCurveFailure = "Couldn't load the power curve";

class SessionPowerCurveController : public QObject {
  Q_OBJECT

 public:
  SessionPowerCurveController(std::shared_ptr<SessionPowerCurveSource> source,
                              BackgroundJobRunner<SessionPowerCurveData> runner, QObject* parent = nullptr);

  // A new session id, sport or session (by value) loads again; the same inputs do nothing.
  void setSession(const std::string& sessionId, const std::string& sportType,
                  std::shared_ptr<const TrainingSession> session);
  void setShowWattsPerKg(bool on);
  bool showWattsPerKg() const { return showWattsPerKg_; }

  SessionPowerCurveLook look() const { return look_; }
  const std::optional<SessionPowerCurveData>& data() const { return data_; }

 signals:
  void changed();

 private:
  void load();

  std::shared_ptr<SessionPowerCurveSource> source_;
  BackgroundJobRunner<SessionPowerCurveData> runner_;
  std::optional<std::string> sessionId_;
  std::string sportType_;
  std::shared_ptr<const TrainingSession> session_;
  bool showWattsPerKg_ = false;
  SessionPowerCurveLook look_ = SessionPowerCurveLook::loading;
  std::optional<SessionPowerCurveData> data_;
  int generation_ = 0;
};

}  // namespace kestrun
