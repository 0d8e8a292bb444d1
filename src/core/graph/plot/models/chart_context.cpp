#include "core/graph/plot/models/chart_context.h"

#include "core/ui_rules/kestrun_theme.h"

namespace kestrun {

StaticChartThemeColors::StaticChartThemeColors(Brightness brightness, std::shared_ptr<const KestrunTheme> theme)
    : StaticChartThemeColors(brightness, std::move(theme), brightness == Brightness::dark ? 0xFF1C1B1Fu : 0xFFFFFBFEu,
                             brightness == Brightness::dark ? 0xFFE6E1E5u : 0xFF1C1B1Fu) {}

StaticChartThemeColors::StaticChartThemeColors(Brightness brightness, std::shared_ptr<const KestrunTheme> theme,
                                               Argb surface, Argb onSurface)
    : brightness_(brightness), theme_(std::move(theme)), surface_(surface), onSurface_(onSurface) {}

std::optional<Argb> StaticChartThemeColors::colorForMetric(std::string_view metric) const {
  return theme_ ? theme_->getColorForMetric(metric) : std::nullopt;
}

}  // namespace kestrun
