#include "core/features/explorer/resizable_panel_controller.h"

#include <algorithm>

namespace kestrun {

void ResizablePanelController::setSizes(std::vector<double> sizes) {
  if (sizes == sizes_) return;
  sizes_ = std::move(sizes);
  emit changed();
}

void ResizablePanelController::resize(std::vector<double> currentSizes, size_t divider, double delta) {
  if (divider + 1 >= currentSizes.size()) return;
  // Limited so that neither neighbour becomes negative.
  delta = std::clamp(delta, -currentSizes[divider], currentSizes[divider + 1]);
  currentSizes[divider] += delta;
  currentSizes[divider + 1] -= delta;
  setSizes(std::move(currentSizes));
}

void setPanelSize(ResizablePanelController& controller) {
  const auto sizes = controller.sizes();
  if (sizes.size() < 2) return;
  controller.resize(sizes, 0, 0.4 - sizes[0]);
}

}  // namespace kestrun
