#pragma once
// Charts that can enter inspect mode (a cursor the user moves over the data) implement this, so that the
// dashboard tile around them keeps its long press away while they inspect.
class QWidget;

namespace kestrun {

class ChartInspectScope {
 public:
  virtual ~ChartInspectScope() = default;
  virtual bool isInspectActive() const = 0;

  // The nearest scope among `context` and its ancestors, or null.
  static const ChartInspectScope* maybeOf(const QWidget* context);
  // Whether a scope around the tile or a chart inside it is inspecting now.
  static bool isInspectingWithin(const QWidget* tile);
};

}  // namespace kestrun
