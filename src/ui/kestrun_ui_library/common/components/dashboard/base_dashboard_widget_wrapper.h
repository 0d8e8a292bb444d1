#pragma once
// The chrome every dashboard tile shares: the tile's content with a layer of controls over it, the hover
// state (pointer over the tile) and the actions-visible state (a long press shows the tile's actions until
// the next tap). Children get presses first: the wrapper only sees what its content leaves unhandled.
#include <QPointer>
#include <QWidget>
#include <functional>

class QTimer;

namespace kestrun {

class FlagNotifier;

// The controls laid over a tile. Each control sits at an alignment inside an 8 px margin; presses reach
// the tile's content everywhere except on a shown control.
class TileOverlayLayer : public QWidget {
  Q_OBJECT
 public:
  explicit TileOverlayLayer(QWidget* parent = nullptr);
  void addOverlay(QWidget* control, Qt::Alignment alignment);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void updateHitRegion();
};

class BaseDashboardWidgetWrapper : public QWidget {
  Q_OBJECT
 public:
  using OverlayBuilder = std::function<void(TileOverlayLayer* layer, FlagNotifier* isHovered, FlagNotifier* actionsVisible)>;

  BaseDashboardWidgetWrapper(QWidget* child, const OverlayBuilder& overlayBuilder, QWidget* parent = nullptr);

  FlagNotifier* isHovered() const { return hovered_; }
  FlagNotifier* actionsVisible() const { return actionsVisible_; }
  QWidget* child() const { return child_; }
  TileOverlayLayer* overlayLayer() const { return layer_; }
  // How long a press must be held to count as a long press (the platform's value by default).
  void setLongPressDelayMs(int ms);

 protected:
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void onLongPress();

  QWidget* child_;
  TileOverlayLayer* layer_;
  FlagNotifier* hovered_;
  FlagNotifier* actionsVisible_;
  QTimer* longPress_;
  QPoint pressPos_;
  bool pressing_ = false;
  bool longPressed_ = false;
};

// The hover state of the tile around a view: chart contents show their floating title and correlation
// card only while the pointer is over their tile.
struct CardHoverScope {
  // False outside any tile.
  static bool of(const QWidget* context);
  // The notifier to follow for changes; null outside any tile.
  static FlagNotifier* notifierOf(const QWidget* context);
};

}  // namespace kestrun
