#pragma once
// A session's sample graph enlarged to nearly the whole window, with a controller of its own registered
// under "fullscreen" (replacing an earlier dialog's) and settings and a selection of its own.
#include <QDialog>
#include <memory>

#include "core/features/training/model/training_session.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

class GraphSettingsNotifier;
class SessionSelectionNotifier;
class TrainingMultiValueGraph;
class TrainingSessionDetailsController;

class TrainingGraphFullScreenDialog : public QDialog {
  Q_OBJECT

 public:
  TrainingGraphFullScreenDialog(const TrainingSession& session, std::vector<Argb> lapColors, QWidget* parent = nullptr);
  ~TrainingGraphFullScreenDialog() override;

  TrainingSessionDetailsController& controller() const { return *controller_; }
  TrainingMultiValueGraph* graph() const { return graph_; }
  // "Training Session" for an empty sport type.
  static QString titleFor(const TrainingSession& session);
  // Hours, minutes and seconds with at least two digits each: 01:02:03, 100:00:00.
  static QString durationText(Duration duration);

 private:
  std::shared_ptr<TrainingSessionDetailsController> controller_;
  std::unique_ptr<GraphSettingsNotifier> settings_;
  std::unique_ptr<SessionSelectionNotifier> selection_;
  TrainingMultiValueGraph* graph_ = nullptr;
};

}  // namespace kestrun
