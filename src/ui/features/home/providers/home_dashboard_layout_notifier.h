#pragma once
// The home page controller's layout state as one change notifier, so that only the dashboard view rebuilds
// when it changes: edit mode, loading, the shown dashboard and the empty-lane and empty-section markers.
// The values are the notifier's own copies, safe to read while the controller changes its markers.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/features/dashboard/dashboard.h"

namespace kestrun {

class DashboardHost;

class HomeDashboardLayoutNotifier : public QObject {
  Q_OBJECT
 public:
  explicit HomeDashboardLayoutNotifier(DashboardHost& host, QObject* parent = nullptr);
  ~HomeDashboardLayoutNotifier() override;

  bool isEditing() const { return isEditing_; }
  bool isLoading() const { return isLoading_; }
  const std::optional<Dashboard>& dashboard() const { return dashboard_; }
  const std::set<int>& emptyLanes() const { return emptyLanes_; }
  const std::map<int, std::set<int>>& emptySections() const { return emptySections_; }

  // Stops following the controller; the values stay as they were.
  void dispose();

 signals:
  void changed();

 private:
  QPointer<DashboardHost> host_;
  bool isEditing_ = false;
  bool isLoading_ = true;
  std::optional<Dashboard> dashboard_;
  std::set<int> emptyLanes_;
  std::map<int, std::set<int>> emptySections_;
  std::vector<QMetaObject::Connection> subscriptions_;
};

}  // namespace kestrun
