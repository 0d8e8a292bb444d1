#pragma once
// Colours of the dashboard's docked AI composer, shared by the chat boxes that look like it.
#include <QColor>

#include "core/ui_rules/brightness.h"

namespace kestrun {

struct AppTheme;

// White at 32 % (light themes) or 2 % (dark themes) over the theme's surface.
QColor dockedComposerInputSurfaceColor(const AppTheme& theme);
// The AI accent at 65 %.
QColor dockedComposerInputBorderColor(Brightness brightness);

}  // namespace kestrun
