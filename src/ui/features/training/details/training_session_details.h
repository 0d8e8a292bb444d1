#pragma once
// The page of one recorded session: matched route, actions, title with tags, summary figures, statistics
// with notes and linked plan, planned workout and laps. The sample graph, maps, zone bars and analysis
// sections join it as their views land. Pages of one session share one controller.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/features/training/model/training_session.h"
#include "core/features/training/session_details/session_page_sources.h"

class QScrollArea;
class QVBoxLayout;

namespace kestrun {

class TrainingSessionDetailsController;
class TrainingChartsSyncService;
class SessionPageNotifiers;
class TrainingMultiValueGraph;

class TrainingSessionDetails : public QWidget {
  Q_OBJECT
 public:
  // `fromImport` is what callers pass; the page does not use it.
  explicit TrainingSessionDetails(const TrainingSession& session, bool fromImport = false, QWidget* parent = nullptr);
  ~TrainingSessionDetails() override;

  TrainingSessionDetailsController& controller() const { return *controller_; }
  const std::optional<MatchedRouteInfo>& matchedRoute() const { return route_; }
  QWidget* body() const { return body_; }
  // The catalogue menu of the action anchor ("Tag options" / "More actions").
  void showTagMenu();
  // The notifiers the page provides below it, each created at its first read.
  SessionPageNotifiers& notifiers() const { return *notifiers_; }
  // The page's chart sync, handed only to charts of the page's own session (none otherwise), and the id
  // of a chart of a kind ("training", "elevation") on it.
  TrainingChartsSyncService* resolveSync() const;
  std::string syncChartId(const std::string& kind) const;
  TrainingMultiValueGraph* sampleGraph() const;
  void showGraphFullScreen();

 signals:
  void routeLoaded();
  void rebuilt();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void loadMatchedRoute();
  void rebuild();
  bool miles() const;
  QWidget* buildActionRow();
  QWidget* buildRouteBadge() const;
  QWidget* buildSectionEfforts() const;
  QWidget* buildSummary() const;
  QWidget* sampleGraphBox();

  std::string sessionKey_;
  std::shared_ptr<TrainingSessionDetailsController> controller_;
  std::optional<MatchedRouteInfo> route_;
  QScrollArea* scroll_;
  QWidget* body_ = nullptr;
  QPointer<QWidget> actionAnchor_;
  bool phone_ = false;
  int routeLoad_ = 0;
  std::unique_ptr<TrainingChartsSyncService> chartSync_;
  std::unique_ptr<SessionPageNotifiers> notifiers_;
  // Kept across rebuilds of the body, so its zoom and axis sides stay.
  QPointer<TrainingMultiValueGraph> graph_;
};

}  // namespace kestrun
