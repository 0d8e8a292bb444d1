#pragma once
// Icon-button options of the session page: a tooltip and whether the button takes presses.
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"

namespace kestrun {

inline KestrunIconButton::Options sessionPageIcon(const QString& tooltip, bool enabled = true) {
  KestrunIconButton::Options o;
  o.tooltip = tooltip;
  o.enabled = enabled;
  return o;
}

}  // namespace kestrun
