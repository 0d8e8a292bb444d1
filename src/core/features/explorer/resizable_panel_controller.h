#pragma once
// The sizes of a group of resizable panes, as fractions of the group's extent, without any widget: the view
// lays its panes out from `sizes` and follows `changed`. UI thread only.
#include <QObject>
#include <vector>

namespace kestrun {

class ResizablePanelController : public QObject {
  Q_OBJECT

 public:
  explicit ResizablePanelController(QObject* parent = nullptr) : QObject(parent) {}

  const std::vector<double>& sizes() const { return sizes_; }
  size_t panelCount() const { return sizes_.size(); }
  // The view tells the controller its panes when it lays them out.
  void setSizes(std::vector<double> sizes);
  // Moves the divider after panel `divider` by `delta`: that panel grows by it and the next one shrinks,
  // neither below zero. The other panels keep the sizes given.
  void resize(std::vector<double> currentSizes, size_t divider, double delta);

 signals:
  void changed();

 private:
  std::vector<double> sizes_;
};

// The first panel ends at 0.4 of the group and the second takes up the difference; fewer than two panels
// are left alone.
void setPanelSize(ResizablePanelController& controller);

}  // namespace kestrun
