#pragma once
// The planned workout a recorded session fulfilled: link kind, workout title and colour, planned date, a
// template-graph toggle and an unlink button. Shows nothing without a link, or when the link's planned
// session or template is gone, or when the planning repositories are not registered.
#include <QWidget>
#include <functional>
#include <optional>

#include "core/features/training/session_details/session_page_sources.h"

namespace kestrun {

class KestrunIconButton;

// Material shade 400 (dark theme) or 600 (light theme) of the workout type's colour.
QColor workoutTypeColor(const std::string& workoutType, bool dark);
// 5 March 2025 -> "5/3/2025".
QString formatPlannedDate(const DateTime& date);

class LinkedPlannedSessionWidget : public QWidget {
  Q_OBJECT
 public:
  LinkedPlannedSessionWidget(std::string sessionId, std::function<void()> onUnlinked,
                             std::function<void(std::optional<TrainingSessionTemplate>)> onTemplateGraph,
                             QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  bool isUnlinking() const { return unlinking_; }
  bool showsPanel() const { return planned_ && template_; }
  QString linkLabel() const { return linkLabel_; }
  void toggleTemplateGraph();
  void unlinkSession();

 signals:
  void loaded();
  void unlinkFinished();

 private:
  struct Found {
    std::optional<SessionLink> link;
    std::optional<PlannedTrainingSession> planned;
    std::optional<TrainingSessionTemplate> tmpl;
  };
  void rebuild();

  std::string sessionId_;
  std::function<void()> onUnlinked_;
  std::function<void(std::optional<TrainingSessionTemplate>)> onTemplateGraph_;
  bool loading_ = false, unlinking_ = false, graphShown_ = false;
  std::optional<SessionLink> link_;
  QString linkLabel_;
  std::optional<PlannedTrainingSession> planned_;
  std::optional<TrainingSessionTemplate> template_;
  QWidget* body_ = nullptr;
};

}  // namespace kestrun
