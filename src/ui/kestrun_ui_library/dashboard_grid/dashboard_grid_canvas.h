#pragma once
// Our grid component for dashboards: tiles on a grid of slot columns and fixed-height rows, placed by the
// placement engine (core). In edit mode a tile moves when dragged (also after a long press) and resizes
// when grabbed within 20 px of an edge (corners both ways); tiles it pushes aside animate over 200 ms,
// the background shows the slot grid and where the dragged tile would land, and when the gesture ends the
// position-changed callback runs once per changed item, after the current event. Only tiles within
// 500 px of the visible area are built. Scrolling is clamped and off while a tile is being dragged.
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/kestrun_widgets/dashboard_grid/grid_layout_engine.h"

class QPropertyAnimation;

namespace kestrun {

class DashboardGridCanvas : public QScrollArea {
  Q_OBJECT
 public:
  using ItemBuilder = std::function<QWidget*(const std::string& id, QWidget* parent)>;
  using PositionChanged = std::function<void(const GridLayoutItem& item)>;

  struct Options {
    double slotHeight = 75;
    double gap = 8;
    QMargins padding{8, 8, 8, 8};
    double cacheExtent = 500;
    double resizeEdge = 20;
    int animationMs = 200;
    ItemBuilder itemBuilder;
    PositionChanged onPositionChanged;
  };

  DashboardGridCanvas(std::vector<GridLayoutItem> items, int columns, Options options, QWidget* parent = nullptr);
  ~DashboardGridCanvas() override;

  // New items and columns; tiles of ids in `rebuild` (or no longer present) are built afresh, the others
  // keep their state.
  void setItems(std::vector<GridLayoutItem> items, int columns, const std::set<std::string>& rebuild = {});
  void setSlotHeight(double slotHeight);
  void setBottomPadding(int bottom);
  void setEditing(bool editing);
  bool isEditing() const { return editing_; }

  const GridLayoutEngine& engine() const { return engine_; }
  double slotWidth() const;
  // The pixel rectangle of a slot rectangle, in content coordinates.
  QRect pixelRect(const GridRect& rect) const;
  QWidget* content() const { return content_; }
  QWidget* tile(const std::string& id) const;
  std::vector<std::string> builtTileIds() const;
  // Where the dragged tile would land while a gesture runs.
  std::optional<GridRect> landingSlots() const;
  bool isDragging() const { return gesture_.has_value() && gesture_->started; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  struct Gesture {
    std::string id;
    bool resize = false;
    bool left = false, right = false, top = false, bottom = false;
    QPoint pressGlobal;
    QRect startPixels;
    bool started = false;
  };

  void relayout(bool animate);
  void syncBuiltTiles();
  void placeTile(const std::string& id, QWidget* tile, bool animate);
  void watch(QWidget* widget);
  std::optional<std::string> tileIdOf(QObject* watched) const;
  bool handlePress(QObject* watched, const QPoint& global);
  void handleMove(const QPoint& global);
  void handleRelease();
  GridRect slotsOfPixels(const QRect& pixels, bool resize) const;

  QWidget* content_;
  GridLayoutEngine engine_;
  Options o_;
  bool editing_ = false;
  std::map<std::string, QPointer<QWidget>> tiles_;
  std::map<QWidget*, QPointer<QPropertyAnimation>> animations_;
  std::optional<Gesture> gesture_;
};

}  // namespace kestrun
