#pragma once
// A dashboard tile of the widget library: the content the owner builds, in the shared tile chrome, with
// the "Widget actions" button and any further controls the owner lays over it. It knows nothing of the
// home page: content, button, menu entries and the menu come from builders.
#include <QWidget>

#include "ui/kestrun_ui_library/common/components/dashboard/base_dashboard_widget_wrapper.h"
#include "ui/kestrun_ui_library/common/components/dashboard/dashboard_widget_action_overlay.h"

namespace kestrun {

class DashboardWidgetWithActionButtons : public QWidget {
  Q_OBJECT
 public:
  using WidgetBuilder = std::function<QWidget*(QWidget* context, const KestrunWidgetSpecV2& specification)>;

  struct Options {
    KestrunWidgetSpecV2 specification;
    WidgetBuilder widgetBuilder;
    DashboardIconButtonBuilder iconButtonBuilder;  // optional
    DashboardContextMenuBuilder contextMenuBuilder;
    DashboardMenuItemBuilder menuItemBuilder;
    BaseDashboardWidgetWrapper::OverlayBuilder extraOverlayBuilder;  // optional, below the actions button
    bool isMobile = false;
    bool isEditing = false;
  };

  explicit DashboardWidgetWithActionButtons(Options options, QWidget* parent = nullptr);

  const KestrunWidgetSpecV2& specification() const { return specification_; }
  void setEditing(bool editing);
  void setMobile(bool mobile);
  BaseDashboardWidgetWrapper* wrapper() const { return wrapper_; }
  DashboardWidgetActionOverlay* actionOverlay() const { return actionOverlay_; }
  QWidget* content() const { return content_; }

 private:
  KestrunWidgetSpecV2 specification_;
  QWidget* content_ = nullptr;
  BaseDashboardWidgetWrapper* wrapper_ = nullptr;
  DashboardWidgetActionOverlay* actionOverlay_ = nullptr;
};

}  // namespace kestrun
