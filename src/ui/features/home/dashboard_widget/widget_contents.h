#pragma once
// The contents of the view registry that bind a widget view to its display: each makes sure of its data
// controller under the widget id (or the given tag), hands down a state notifier where the Parts ask for one,
// and shows a spinner, an error, an empty-state text or the display.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/graph/plot/chart_inspect_controller.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_content_v2.h"
#include "ui/kestrun_ui_library/common/components/dashboard/chart_inspect_scope.h"

class QStackedLayout;

namespace kestrun {

class DashboardHost;
class DashboardGraphWidgetStateNotifier;
class GraphWithDataQuery;
class ListWidgetStateNotifier;
class ProgressBarWidgetStateNotifier;
class QueryValueWidget;
class QueryValueWidgetStateNotifier;
class TextQueryWidgetController;
struct HomeDashboardActions;

// --- Chart --------------------------------------------------------------------------------------------------

// The chart of a `chart` widget, joined to the dashboard: its cursor moves with the other charts' (the pointer
// entering makes it the active chart on the hover bus, leaving ends that), its inspect mode is reported to the
// home page controller, and its empty state offers "Edit widget" on the dashboard (not in previews).
class GraphWidgetContent : public QWidget, public ChartInspectScope {
  Q_OBJECT
 public:
  GraphWidgetContent(const KestrunWidgetSpecV2& spec, DashboardHost* host, std::optional<std::string> controllerTag,
                     const HomeDashboardActions* actions, QWidget* parent = nullptr);
  ~GraphWidgetContent() override;

  bool isInspectActive() const override { return inspect_.isActive(); }
  ChartInspectController& inspectController() { return inspect_; }
  GraphWithDataQuery* graph() const { return graph_; }
  DashboardGraphWidgetStateNotifier* notifier() const { return notifier_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  KestrunWidgetSpecV2 spec_;
  QPointer<DashboardHost> host_;
  ChartInspectController inspect_;
  DashboardGraphWidgetStateNotifier* notifier_ = nullptr;
  GraphWithDataQuery* graph_ = nullptr;
};

// --- Table --------------------------------------------------------------------------------------------------

inline constexpr const char* kNoSleepRecordsText = "No sleep records";
inline constexpr const char* kNoTrainingSessionsText =
    "No training sessions, try to change time range, filters or columns to see data";

// The query key and title of a training table's column chart; none for "tags" and "position_samples".
std::optional<std::pair<std::string, std::string>> tableColumnChart(const std::string& column);

// "Remove session" of a training table: asks for confirmation, deletes the session, then refreshes; a failed
// deletion shows an error snackbar and keeps the row. `remove` runs on a worker.
using RemoveTrainingSession = std::function<void(const std::string& sessionId)>;
void removeTrainingSessionFromTable(QWidget* context, const Json& row, RemoveTrainingSession remove,
                                    std::function<void()> refresh);
// Through the relational store's deletion (throws when no store is registered).
RemoveTrainingSession storeTrainingSessionRemover();

class ListWidgetContent : public QWidget {
  Q_OBJECT
 public:
  ListWidgetContent(const KestrunWidgetSpecV2& spec, bool isFullScreen, WidgetContentCallbacks callbacks,
                    DashboardHost* host, QWidget* parent = nullptr);
  ~ListWidgetContent() override;
  ListWidgetStateNotifier* notifier() const { return notifier_; }
  QWidget* body() const { return body_; }
  QString emptyText() const;

 private:
  void rebuild();
  KestrunWidgetSpecV2 spec_;
  WidgetContentCallbacks callbacks_;
  QPointer<DashboardHost> host_;
  bool fullScreen_;
  ListWidgetStateNotifier* notifier_ = nullptr;
  QWidget* body_ = nullptr;
};

// --- Calendars, progress, stat card, clock, recent, text, map, template -----------------------------------

class CalendarWidgetContent : public QWidget {
  Q_OBJECT
 public:
  CalendarWidgetContent(const KestrunWidgetSpecV2& spec, bool isFullScreen, QWidget* parent = nullptr);
};

inline constexpr const char* kNoProgressDataText = "No progress data available";

class ProgressBarWidgetContent : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressBarWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent = nullptr);
  ~ProgressBarWidgetContent() override;
  void setSpec(const KestrunWidgetSpecV2& spec);  // a spec that differs by value updates the notifier
  ProgressBarWidgetStateNotifier* notifier() const { return notifier_; }
  QString shownText() const;

 private:
  void rebuild();
  ProgressBarWidgetStateNotifier* notifier_;
  QWidget* body_ = nullptr;
};

// The stat card fed from the nearest stat-card notifier (given), else from the controller under the widget id
// when one is registered, else empty ("–").
class QueryValueWithQuery : public QWidget {
  Q_OBJECT
 public:
  QueryValueWithQuery(const KestrunWidgetSpecV2& spec, QueryValueWidgetStateNotifier* notifier, QWidget* parent = nullptr);
  QueryValueWidget* display() const { return display_; }

 private:
  void refresh();
  KestrunWidgetSpecV2 spec_;
  QPointer<QueryValueWidgetStateNotifier> notifier_;
  std::shared_ptr<TextQueryWidgetController> controller_;
  QueryValueWidget* display_;
};

class QueryValueWidgetContent : public QWidget {
  Q_OBJECT
 public:
  explicit QueryValueWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent = nullptr);
  QueryValueWithQuery* card() const { return card_; }

 private:
  QueryValueWidgetStateNotifier* notifier_;
  QueryValueWithQuery* card_;
};

class ClockGraphWidgetContent : public QWidget {
  Q_OBJECT
 public:
  explicit ClockGraphWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent = nullptr);
};

// The latest session or sleep card, made anew after each reload of all the dashboard's widget queries.
class RecentWidgetContent : public QWidget {
  Q_OBJECT
 public:
  RecentWidgetContent(const KestrunWidgetSpecV2& spec, DashboardHost* host, QWidget* parent = nullptr);
  QWidget* card() const { return card_; }
  std::string viewKey() const { return key_; }

 private:
  void rebuild(int count);
  KestrunWidgetSpecV2 spec_;
  QWidget* card_ = nullptr;
  std::string key_;
};

class MarkdownWidgetContent : public QWidget {
  Q_OBJECT
 public:
  explicit MarkdownWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent = nullptr);
};

class NoteWidgetContent : public QWidget {
  Q_OBJECT
 public:
  explicit NoteWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent = nullptr);
};

class SessionMapWidgetContent : public QWidget {
  Q_OBJECT
 public:
  SessionMapWidgetContent(const KestrunWidgetSpecV2& spec, WidgetContentCallbacks callbacks,
                          std::optional<std::string> controllerTag, QWidget* parent = nullptr);
};

class TrainingSessionTemplateWidgetContent : public QWidget {
  Q_OBJECT
 public:
  explicit TrainingSessionTemplateWidgetContent(const KestrunWidgetSpecV2& spec, QWidget* parent = nullptr);
};

// The text of a note or markdown widget: its content's text, "-" without a content section.
QString widgetContentText(const KestrunWidgetSpecV2& spec);

}  // namespace kestrun
