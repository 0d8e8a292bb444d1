#pragma once
// Inspect mode of a chart for touch use: the controller holds the mode; the gestures turn taps, long presses
// and drags on the plot into cursor moves, and a second tap on the point under the cursor (or a long press)
// into the context menu. Widget-free so the chart and its tests share it. UI thread only.
#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>

#include "core/common/enum_names.h"

namespace kestrun {

class ChartHoverController;

enum class ChartInspectMode { idle, active };
KESTRUN_ENUM_NAMES(ChartInspectMode, "idle", "active");

class ChartInspectController : public QObject {
  Q_OBJECT

 public:
  explicit ChartInspectController(QObject* parent = nullptr) : QObject(parent) {}
  ChartInspectMode mode() const { return mode_; }
  bool isActive() const { return mode_ == ChartInspectMode::active; }
  void activate();    // notifies only on a change
  void deactivate();  // notifies only on a change

 signals:
  void changed();

 private:
  ChartInspectMode mode_ = ChartInspectMode::idle;
};

// The plot box the gestures cover, in the chart's x units.
struct ChartInspectGeometry {
  double width = 0;
  double leftInset = 0;
  double rightInset = 0;
  double minX = 0;
  double maxX = 0;

  // The x of a local pointer x, clamped into the plot; none when the x range is empty.
  std::optional<double> domainXFromLocal(double localX) const;
  // Two x values within a millionth of the range (1e-9 without a range) are one slot.
  bool isSameSlot(double previous, double current) const;
};

class ChartInspectGestures {
 public:
  enum class TapOutcome { none, placed, openedMenu };

  ChartInspectGestures(ChartInspectController& controller, ChartHoverController& hover, ChartInspectGeometry geometry,
                       std::function<void(double x)> onInspectX,
                       std::function<void(QPointF globalPos)> onContextMenu = {});

  void setGeometry(const ChartInspectGeometry& geometry) { geometry_ = geometry; }
  void tapDown(QPointF localPos, QPointF globalPos);
  TapOutcome tap();
  // Activates, places the cursor and opens the menu when a cursor stands; true when the menu opened.
  bool longPress(QPointF localPos, QPointF globalPos);
  // Drags move the cursor only while inspecting; in idle they belong to the views around the chart.
  bool drag(QPointF localPos);

 private:
  std::optional<double> applyLocal(double localX);

  ChartInspectController& controller_;
  ChartHoverController& hover_;
  ChartInspectGeometry geometry_;
  std::function<void(double)> onInspectX_;
  std::function<void(QPointF)> onContextMenu_;
  std::optional<QPointF> tapLocal_, tapGlobal_;
};

}  // namespace kestrun
