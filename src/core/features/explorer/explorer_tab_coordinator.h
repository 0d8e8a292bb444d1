#pragma once
// The layout companion of the Sessions explorer: the panel sizes of the workbench panes and the tab groups.
#include <QObject>
#include <vector>

#include "core/features/explorer/resizable_panel_controller.h"

namespace kestrun {

// A group of explorer tabs; nothing reads or adds one yet.
struct TabGroup {};

class ExplorerTabCoordinator : public QObject {
  Q_OBJECT

 public:
  explicit ExplorerTabCoordinator(QObject* parent = nullptr) : QObject(parent), resizableController_(this) {
    connect(&resizableController_, &ResizablePanelController::changed, this, &ExplorerTabCoordinator::changed);
  }

  ResizablePanelController& resizableController() { return resizableController_; }
  std::vector<TabGroup>& tabGroups() { return tabGroups_; }
  const std::vector<TabGroup>& tabGroups() const { return tabGroups_; }

 signals:
  void changed();

 private:
  ResizablePanelController resizableController_;
  std::vector<TabGroup> tabGroups_;
};

}  // namespace kestrun
