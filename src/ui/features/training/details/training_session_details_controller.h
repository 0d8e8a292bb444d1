#pragma once
// The observable state of one session's page: the session shown (always in stored units), the instant under
// the cursor, the lap colours, the athlete settings with their loading state, the planned workout to show and
// the optimal heart-rate zone. Pages of one session share one controller registered under the session's id;
// it leaves the service container with the last of them.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/athlete/athlete_settings.h"
#include "core/features/training/analytics/optimal_zone.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/session_details/session_page_sources.h"
#include "core/kernel/service_container.h"

class QWidget;

namespace kestrun {

// The quick trim view of the session tools. Until one registers, "Trim session" is not offered.
struct TrimSaveOutcome {
  bool overwritten = false;  // false: saved as a new session, the original stays as it was
};
class TrimViewOpener {
 public:
  virtual ~TrimViewOpener() = default;
  virtual void openTrimView(QWidget* context, const TrainingSession& cut,
                            std::function<void(const TrimSaveOutcome&)> onSaved) = 0;
};

class TrainingSessionDetailsController : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  struct Loaders {
    std::function<AthleteSettings()> athleteSettings;  // throws on failure
    std::function<std::optional<analytics::OptimalZoneResult>(const std::string& sport)> optimalZone;
  };
  // Loaders default to the registered athlete-settings repository and the optimal-zone query on the store.
  explicit TrainingSessionDetailsController(const TrainingSession& session, Loaders loaders = {});

  // Lap colours now; athlete settings and optimal zone loaded off the UI thread side by side.
  void onInit() override;

  const TrainingSession& session() const { return session_; }
  void setSession(const TrainingSession& session);
  const std::optional<DateTime>& currentTime() const { return currentTime_; }
  void updateCurrentTime(std::optional<DateTime> time);
  const std::optional<DateTime>& trimStart() const { return trimStart_; }
  const std::optional<DateTime>& trimEnd() const { return trimEnd_; }
  const std::vector<uint32_t>& lapColors() const { return lapColors_; }
  const std::optional<AthleteSettings>& athleteSettings() const { return athleteSettings_; }
  bool isLoading() const { return isLoading_; }
  // Settings a host loaded itself (the graph of a trim view, whose controller never starts).
  void setAthleteSettings(const AthleteSettings& settings);
  const QString& error() const { return error_; }
  const std::optional<TrainingSessionTemplate>& templateToShow() const { return templateToShow_; }
  void setTemplateToShow(std::optional<TrainingSessionTemplate> tmpl);
  const std::optional<analytics::OptimalZoneResult>& optimalZone() const { return optimalZone_; }
  bool hasAnySamples() const { return session_.hasAnySamples(); }

  // Cuts the session to the range and opens the trim view with the cut. An overwrite shows the saved trim;
  // a save as a new session keeps the original on this page.
  void handleTrim(const TrainingSession& session, const DateTime& start, const DateTime& end);

  // The controller of a session's page: registered under the session's id by the first page, shared by
  // later ones, removed (forced) when the last page releases it.
  static std::shared_ptr<TrainingSessionDetailsController> acquire(const TrainingSession& session);
  static void release(const std::string& sessionId);
  static int pageCount(const std::string& sessionId);

 signals:
  void sessionChanged();
  void currentTimeChanged();
  void lapColorsChanged();
  void athleteSettingsChanged();  // also the loading flag and the error text
  void templateToShowChanged();
  void optimalZoneChanged();

 private:
  void initializeData();
  void loadAthleteSettings();
  void loadOptimalZone();

  TrainingSession session_;
  Loaders loaders_;
  std::optional<DateTime> currentTime_, trimStart_, trimEnd_;
  std::vector<uint32_t> lapColors_;
  std::optional<AthleteSettings> athleteSettings_;
  bool isLoading_ = true;
  QString error_;
  std::optional<TrainingSessionTemplate> templateToShow_;
  std::optional<analytics::OptimalZoneResult> optimalZone_;
};

}  // namespace kestrun
