#include "core/data/data_frame.h"

namespace kestrun {

std::shared_ptr<DataFrame> DataFrame::instance() {
  static const std::shared_ptr<DataFrame> frame = std::make_shared<DataFrame>();
  return frame;
}

}  // namespace kestrun
