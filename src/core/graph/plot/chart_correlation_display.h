#pragma once
// What the chart's correlation card shows: each plotted series' Pearson coefficient against the focus
// series, as a colour on a continuous white/grey-to-red (positive) or blue (negative) scale and as a signed
// two-decimal number; and the card's focus and width rules.
#include <optional>
#include <string>
#include <vector>

#include "core/common/argb_color.h"
#include "core/common/ordered_map.h"

namespace kestrun {

struct CorrelationDisplayData {
  // Display name → display name → coefficient (NaN when none), each series against itself 1.0.
  InsertionOrderedMap<InsertionOrderedMap<double>> correlationMatrix{};
  std::vector<std::string> selectedMetrics{};
  InsertionOrderedMap<ArgbColor> variableColors{};
  std::vector<std::string> allVariableNames{};

  bool hasValidData() const { return !correlationMatrix.empty() && !allVariableNames.empty(); }
};

ArgbColor correlationColor(bool isDark, double r);
// "–" for NaN, else "−0.50" / "0.73".
std::string correlationCoefficientText(double r);
// The first variable name, else the first selected metric, else "".
std::string defaultCorrelationFocus(const CorrelationDisplayData& data);
// The focus kept over new data while its name is still plotted, else the default.
std::string correlationFocusAfterUpdate(const std::string& focus, const CorrelationDisplayData& data);
// 178 from a 1200 wide window, 140 below 600 (compact), else 160.
double correlationCardWidth(double windowWidth);
inline bool correlationCardIsCompact(double windowWidth) { return windowWidth < 600; }

// The floating title's opacity: faint under a cursor, full while the card around it is hovered, else by theme.
double floatingTitleOpacity(bool cursorShown, bool cardHovered, bool isDark);

}  // namespace kestrun
