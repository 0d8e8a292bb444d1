#include "ui/features/home/providers/home_dashboard_layout_notifier.h"

#include "ui/features/home/dashboard_host.h"

namespace kestrun {

HomeDashboardLayoutNotifier::HomeDashboardLayoutNotifier(DashboardHost& host, QObject* parent)
    : QObject(parent), host_(&host) {
  isEditing_ = host.isEditingDashboard();
  isLoading_ = host.isLoadingDashboards();
  dashboard_ = host.selectedDashboard();
  emptyLanes_ = host.emptyLaneIndices();
  emptySections_ = host.emptySectionIndices();

  subscriptions_ = {
      connect(&host, &DashboardHost::isEditingDashboardChanged, this,
              [this](bool editing) {
                if (editing == isEditing_) return;
                isEditing_ = editing;
                emit changed();
              }),
      connect(&host, &DashboardHost::isLoadingDashboardsChanged, this,
              [this](bool loading) {
                if (loading == isLoading_) return;
                isLoading_ = loading;
                emit changed();
              }),
      connect(&host, &DashboardHost::selectedDashboardChanged, this,
              [this] {
                if (!host_) return;
                dashboard_ = host_->selectedDashboard();
                emit changed();
              }),
      connect(&host, &DashboardHost::emptyLaneIndicesChanged, this,
              [this] {
                if (!host_) return;
                emptyLanes_ = host_->emptyLaneIndices();
                emit changed();
              }),
      connect(&host, &DashboardHost::emptySectionIndicesChanged, this,
              [this] {
                if (!host_) return;
                emptySections_ = host_->emptySectionIndices();
                emit changed();
              }),
  };
}

HomeDashboardLayoutNotifier::~HomeDashboardLayoutNotifier() { dispose(); }

void HomeDashboardLayoutNotifier::dispose() {
  for (const auto& c : subscriptions_) disconnect(c);
  subscriptions_.clear();
}

}  // namespace kestrun
