#pragma once
// The observable state behind the Sessions explorer page: the session list (its query service), the layout
// companion, and the workbench of sessions picked for comparison with their colours, series and the maps the
// user's session scripts produced. Created by the page for its lifetime. UI thread only; slow work runs on
// the worker pool and the state continues on the UI thread.
#include <QFuture>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/features/explorer/explorer_session_query_service.h"
#include "core/features/explorer/explorer_tab_coordinator.h"
#include "core/features/explorer/training_session_workbench_data.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

class ChartHoverBus;
class CustomScriptsFeed;
class ExplorerViewContext;
class KestrunDatabase;

struct SessionExplorerDependencies {
  std::shared_ptr<KestrunDatabase> database;
  std::shared_ptr<AbstractCustomScriptRepository> scriptRepository;  // none: the explorer holds no scripts
  std::shared_ptr<CustomScriptEvaluator> scriptEvaluator;            // none: maps stay plain
  CustomScriptsFeed* scriptsFeed = nullptr;                          // none: scripts are read once
  ExplorerSessionQueryDependencies query;
  // Stores, by default the app's own over `database` and the registered sample store.
  std::function<std::vector<TrainingSessionWorkbenchData>(const std::vector<std::string>&)> loadWorkbenchSessions;
  std::function<SamplesByVariable(const std::string&, const std::vector<std::string>&)> loadSessionSamples;
  std::function<SessionSamplesByVariable(const std::vector<std::string>&, const std::vector<std::string>&)>
      loadMultipleSessionsSamples;
  std::function<void(const std::string&)> deleteSession;
  std::function<void(const std::string&)> removeTag;
  // Background work (the worker pool by default) and the call after the next drawn frame (the next
  // event-loop turn by default).
  std::function<QFuture<void>(std::function<void()>)> runInBackground;
  std::function<void(std::function<void()>)> afterNextFrame;
  // The app's hover bus by default (none when not registered).
  std::function<ChartHoverBus*()> hoverBus;
};

class SessionExplorerState : public QObject {
  Q_OBJECT

 public:
  // The six series a workbench session keeps.
  static const std::vector<std::string>& workbenchVariables();

  explicit SessionExplorerState(SessionExplorerDependencies dependencies, QObject* parent = nullptr);
  ~SessionExplorerState() override;

  ExplorerSessionQueryService& query() { return *query_; }
  ExplorerTabCoordinator& tabs() { return *tabs_; }

  // Views of the companions.
  const std::vector<Json>& sessions() const { return query_->sessions(); }
  std::vector<std::string> selectedColumns() const { return query_->selectedColumns(); }
  std::vector<KestrunQuerableMetric> getAvailableTrainingMetrics() const { return query_->getAvailableTrainingMetrics(); }
  bool isLoading() const { return query_->isLoading(); }
  const std::vector<KestrunFilter>& filters() const { return query_->filters(); }
  const KestrunTimeRange& timeRange() const { return query_->timeRange(); }
  ResizablePanelController& resizableController() { return tabs_->resizableController(); }

  void updateSelectedColumns(const std::vector<std::string>& columns) { query_->updateSelectedColumns(columns); }
  void setTimeRange(const KestrunTimeRange& range) { query_->setTimeRange(range); }
  void updateFilters(const std::vector<KestrunFilter>& filters) { query_->updateFilters(filters); }
  QFuture<void> loadTrainingSessions() { return query_->loadTrainingSessionsWithMetricQuery(); }
  void addTagToSession(const std::string& sessionId, const Json& tagObject) { query_->addTagToSession(sessionId, tagObject); }

  const std::vector<TrainingSessionWorkbenchData>& workbenchSessions() const { return workbenchSessions_; }
  const std::vector<Json>& workbenchSessionMaps() const { return *workbenchSessionMaps_; }
  // The same maps as one immutable snapshot, for readers that keep them (the multi-session graph).
  std::shared_ptr<const std::vector<Json>> sharedWorkbenchSessionMaps() const { return workbenchSessionMaps_; }
  const std::map<std::string, Argb>& sessionColors() const { return sessionColors_; }
  const std::map<std::string, DateTime>& sessionStartTimes() const { return sessionStartTimes_; }
  const std::map<std::string, DateTime>& sessionEndTimes() const { return sessionEndTimes_; }
  const std::vector<CustomKestrunScript>& customScripts() const { return customScripts_; }
  bool isMapCollapsed() const { return isMapCollapsed_; }
  bool isGraphCollapsed() const { return isGraphCollapsed_; }
  bool showTags() const { return showTags_; }

  // Each completes when its work is done; none fails but tag removal and deletion.
  QFuture<void> addToWorkbenchById(const std::string& id);
  QFuture<void> addMultipleToWorkbench(const std::vector<std::string>& ids);
  QFuture<void> removeFromWorkbenchById(const std::string& id);
  QFuture<void> clearWorkbench();
  QFuture<void> addAllSessionsWithTag(const std::string& tag, std::shared_ptr<ExplorerViewContext> context);
  QFuture<void> addAllSessionsOfType(const std::string& type, std::shared_ptr<ExplorerViewContext> context);
  QFuture<void> removeTagFromSession(const std::string& sessionId, const std::string& tagId);
  QFuture<void> deleteSessionById(const std::string& id);
  void openSessionDetails(const TrainingSession& session, const std::shared_ptr<ExplorerViewContext>& context);
  void setShowTags(bool value);
  void toggleGraphCollapsed();
  void toggleMapCollapsed();
  // Chart time spans for the hover bus; listeners are not told.
  void setSessionStartTime(const std::string& chartId, const DateTime& time);
  void setSessionEndTime(const std::string& chartId, const DateTime& time);
  void dispose();

 signals:
  void changed();

 private:
  struct BulkAdd;
  template <class T>
  void inBackground(std::function<T()> job, std::function<void(T)> onValue,
                    std::function<void(std::exception_ptr)> onError);
  void inBackground(std::function<void()> job, std::function<void()> onDone,
                    std::function<void(std::exception_ptr)> onError);
  void loadInitialCustomScriptsAndSubscribe();
  void setSessionScripts(const std::vector<CustomKestrunScript>& all);
  // Runs the scripts over every workbench session; `then` runs once this pass has ended.
  void runScriptsPass(std::function<void()> then);
  bool onWorkbench(const std::string& id) const;
  void assignColor(const std::string& id);
  void notify();
  void resizeAfterFirstAddition(bool wasEmpty, bool hadTabGroups);
  QFuture<void> addAllSessionsMatching(const BulkAdd& bulk, std::shared_ptr<ExplorerViewContext> context);

  SessionExplorerDependencies deps_;
  ExplorerSessionQueryService* query_;
  ExplorerTabCoordinator* tabs_;
  std::vector<TrainingSessionWorkbenchData> workbenchSessions_;
  std::shared_ptr<const std::vector<Json>> workbenchSessionMaps_ = std::make_shared<const std::vector<Json>>();
  std::map<std::string, Argb> sessionColors_;
  std::map<std::string, DateTime> sessionStartTimes_;
  std::map<std::string, DateTime> sessionEndTimes_;
  bool isMapCollapsed_ = false;
  bool isGraphCollapsed_ = false;
  bool showTags_ = true;
  std::vector<CustomKestrunScript> customScripts_;
  QMetaObject::Connection scriptsSubscription_[2];
  uint64_t passGeneration_ = 0;
  bool disposed_ = false;
};

}  // namespace kestrun
