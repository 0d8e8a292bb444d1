#pragma once
// Every dashboard on a phone-sized screen: one column of full-width tiles in the small-screen order, sized
// by each widget's size preset. In edit mode each tile gets a reorder handle (drag it to move the tile)
// and, where the view can change height, a Compact / Normal / Tall control; every change goes to the
// controller's in-memory dashboard at once and is saved when edit mode ends.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/features/home/mobile/mobile_widget_frame.h"
#include "ui/features/home/dashboard_grid/dashboard_widget_with_action_buttons.h"

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kestrun {

class DashboardHost;
class KestrunSegmentedControl;
struct HomeDashboardActions;

// The Compact / Normal / Tall control of one widget.
class MobileResizeHandle : public QWidget {
  Q_OBJECT
 public:
  MobileResizeHandle(const KestrunWidgetSpecV2& widget, std::function<void(int64_t)> onHeightChanged,
                     QWidget* parent = nullptr);
  MobileResizePreset currentPreset() const { return current_; }
  void setWidget(const KestrunWidgetSpecV2& widget);
  void setPreset(MobileResizePreset preset);
  KestrunSegmentedControl* control() const { return control_; }

 private:
  MobileResizePreset current_;
  std::function<void(int64_t)> onHeightChanged_;
  KestrunSegmentedControl* control_;
};

class MobileDashboardListItem : public QWidget {
  Q_OBJECT
 public:
  MobileDashboardListItem(const KestrunWidgetSpecV2& widget, int index, bool isEditing, QWidget* tile, bool isHighlighted,
                          std::function<void(int64_t)> onHeightChanged, QWidget* parent = nullptr);
  const std::string& widgetId() const { return id_; }
  QWidget* reorderHandle() const { return reorder_; }
  MobileResizeHandle* resizeHandle() const { return resize_; }
  QWidget* frame() const { return frame_; }
  bool isHighlighted() const { return highlighted_; }
  void paintDecoration(QWidget* surface) const;
  // The frame's height for the list's inner width.
  void applyWidth(int width);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  std::string id_;
  bool editing_;
  bool highlighted_;
  double highlight_ = 0;  // 0..1 of the AI border, animated over 350 ms
  QWidget* frame_ = nullptr;
  QWidget* reorder_ = nullptr;
  MobileResizeHandle* resize_ = nullptr;
  QWidget* decoration_ = nullptr;
};

class MobileDashboardList : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::function<void()> onRefresh;
    double bottomPadding = 0;
  };
  MobileDashboardList(DashboardHost* host, const HomeDashboardActions& actions, Options options, QWidget* parent = nullptr);

  std::vector<MobileDashboardListItem*> items() const;
  // "spinner", "empty" or "list".
  QString shownState() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void rebuild();
  void applyItemWidths();
  void finishReorder();

  QPointer<DashboardHost> host_;
  home::DashboardTileCallbacks callbacks_;
  std::function<void(int, int, bool)> onAddWidget_;
  Options o_;
  QStackedLayout* stack_;
  QWidget* spinner_;
  QWidget* empty_ = nullptr;
  QScrollArea* scroll_;
  QVBoxLayout* listLayout_ = nullptr;
  std::vector<QPointer<MobileDashboardListItem>> items_;
  struct Drag {
    int from = 0;
    int pressY = 0;
    QPoint startPos;
  };
  std::optional<Drag> drag_;
};

// The edit-mode buttons of the phone-sized app bar.
struct MobileHomeDashboardEditActions {
  // Null outside edit mode; "Save now" with unsaved changes, else "Done"; it saves and leaves edit mode.
  static QWidget* buildDoneButton(QWidget* context, DashboardHost* host);
  // Null unless in edit mode on a grid dashboard; opens the add-widget dialog.
  static QWidget* buildAddWidgetButton(QWidget* context, DashboardHost* host);
};

}  // namespace kestrun
