#pragma once
// The chrome the general chart lays over its plot: the correlation card in the top-right corner, the inspect
// gesture layer and its "Inspect" pill, and the floating title. Each follows the chart's cursor or the
// hover of the dashboard card around it.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/graph/plot/chart_correlation_display.h"
#include "core/graph/plot/chart_inspect_controller.h"
#include "core/widget_spec/widget_enums.h"

class QTimer;
class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace kestrun {

class ChartHoverController;
class FlagNotifier;

// The correlation card: swatches of every series against the focus series at 42 % opacity, names and
// coefficients fading in over 150 ms while the pointer is over it; a row tap makes its series the focus. It
// keeps 8 from the top and 8 from the right (48 while the dashboard card is hovered, sliding over 180 ms).
class CorrelationOverlay : public QWidget {
  Q_OBJECT

 public:
  CorrelationOverlay(CorrelationDisplayData data, QWidget* parent);
  void setData(CorrelationDisplayData data);
  const std::string& focus() const { return focus_; }
  void setFocusMetric(const std::string& name);
  double hoverValue() const { return hover_; }       // 0 idle .. 1 hovered
  double rightOffset() const { return right_; }      // from the parent's right edge
  double cardWidth() const;
  bool isCompact() const;
  // Places the card in its parent (call on parent resizes).
  void place();
  // Moves the hover state without animation (tests and screenshots).
  void setHoveredNow(bool hovered);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QSize cardSize() const;
  void animateHover(bool hovered);
  void followCardHover();
  double targetRight() const;

  CorrelationDisplayData data_;
  std::string focus_;
  double hover_ = 0;
  double right_ = 8;
  QVariantAnimation* hoverAnimation_;
  QVariantAnimation* slideAnimation_;
  QPointer<FlagNotifier> cardHover_;
};

// Returns `chart` unchanged unless correlations are on, the mode is not none and the data are valid; then
// lays the card over it (returned; the chart's parent becomes the card's parent).
CorrelationOverlay* wrapWithCorrelationOverlay(QWidget* chart, CorrelationMode mode,
                                               const std::optional<CorrelationDisplayData>& data,
                                               bool showCorrelations);

// Turns taps, long presses and drags over the plot into cursor moves while inspecting (see
// ChartInspectGestures); covers the plot box with its axis label room.
class ChartInspectGestureLayer : public QWidget {
  Q_OBJECT

 public:
  ChartInspectGestureLayer(ChartInspectController& controller, ChartHoverController& hover,
                           std::function<void(double x)> onInspectX, std::function<void(QPointF global)> onContextMenu,
                           QWidget* parent);
  ~ChartInspectGestureLayer() override;
  void setGeometryInputs(const ChartInspectGeometry& geometry);
  ChartInspectGestures& gestures() { return *gestures_; }
  static constexpr int kLongPressMs = 500;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::unique_ptr<ChartInspectGestures> gestures_;
  QTimer* longPress_;
  QPointF pressLocal_, pressGlobal_;
  bool pressed_ = false, moved_ = false, longPressed_ = false;
};

// The "Inspect ×" pill at the chart's top right while inspecting; a tap ends inspect mode and hides the cursor.
class ChartInspectActiveIndicator : public QWidget {
  Q_OBJECT

 public:
  ChartInspectActiveIndicator(ChartInspectController& controller, ChartHoverController& hover, QString label,
                              QWidget* parent);
  void setRightInset(double inset);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void sync();

  ChartInspectController& controller_;
  ChartHoverController& hover_;
  QString label_;
  double rightInset_ = 0;
};

// The chart's title over the top of its plot, with an optional legend trailing it; 15 % opaque under a
// cursor, full while the dashboard card is hovered, else 92 % (dark) or 50 % (light), fading over 150 ms.
// Lets every pointer event through.
class GraphFloatingTitle : public QWidget {
  Q_OBJECT

 public:
  GraphFloatingTitle(QString title, QWidget* trailing, ChartHoverController& hover, QWidget* parent);
  void setInsets(double left, double right);
  double targetOpacity() const;
  double currentOpacity() const;
  QString title() const { return title_; }
  QWidget* trailing() const { return trailing_; }
  void place();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void retarget();
  QRectF titleRect() const;

  QString title_;
  QWidget* trailing_;
  ChartHoverController& hover_;
  double left_ = 0, right_ = 0;
  QGraphicsOpacityEffect* effect_;
  QVariantAnimation* fade_;
  QPointer<FlagNotifier> cardHover_;
};

}  // namespace kestrun
