#include "core/graph/plot/chart_touch_adapter.h"

#include <cmath>
#include <cstdio>

#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

// Steps 1-3 shared by both plots: report, hide on leaving, announce a touch. False when the event ends there.
bool beginPointerEvent(ChartHoverController& controller, const ChartTouchAdapter::Callbacks& cb,
                       const ChartPointerEvent& event, const ChartTouchResponse& response) {
  if (cb.onTouch) cb.onTouch(event, response);
  switch (event.kind) {
    case ChartPointerEventKind::exit:
    case ChartPointerEventKind::tapUp:
    case ChartPointerEventKind::dragEnd:
      controller.hide();
      if (cb.onTouchUp) cb.onTouchUp();
      return false;
    case ChartPointerEventKind::tapDown:
    case ChartPointerEventKind::dragStart:
    case ChartPointerEventKind::dragUpdate:
      if (cb.onTouchDown) cb.onTouchDown();
      return true;
    case ChartPointerEventKind::move: return true;
  }
  return true;
}

std::optional<double> fallbackX(const ChartTouchAdapter::Callbacks& cb, const ChartPointerEvent& event) {
  if (!cb.resolveFallbackX || !event.localX || !event.localY) return std::nullopt;
  return cb.resolveFallbackX(*event.localX, *event.localY);
}

ChartTouchConfig inspectOnly() {
  ChartTouchConfig c;
  c.enabled = false;
  return c;
}

}  // namespace

Argb ChartSpotIndicatorStyle::dotFill(Argb seriesColor) {
  auto channel = [&](int shift) {
    const double c = static_cast<double>((seriesColor >> shift) & 0xFF);
    return static_cast<Argb>(std::lround(c + (255.0 - c) * 0.22)) << shift;
  };
  return channel(24) | channel(16) | channel(8) | channel(0);
}

ChartTouchConfig ChartTouchAdapter::lineTouchData(ChartHoverController& controller,
                                                  const std::vector<ChartLineSeries>& lines,
                                                  ChartTouchInteractionMode mode, Callbacks cb, bool styledTooltip) {
  if (mode == ChartTouchInteractionMode::mobileInspect) return inspectOnly();
  ChartTouchConfig c;
  c.touchSpotThreshold = 10;
  c.distanceAlongXOnly = true;
  c.styledTooltip = styledTooltip;
  c.onEvent = [&controller, &lines, cb = std::move(cb)](const ChartPointerEvent& event,
                                                        const ChartTouchResponse& response) {
    if (!beginPointerEvent(controller, cb, event, response)) return;
    std::optional<double> x = response.firstSpotX;
    if (!x) x = fallbackX(cb, event);
    if (!x) return;
    controller.showAtX(*x);
    controller.updateIndicatorsForBars(lines);
  };
  return c;
}

ChartTouchConfig ChartTouchAdapter::barTouchData(ChartHoverController& controller, ChartTouchInteractionMode mode,
                                                 Callbacks cb) {
  if (mode == ChartTouchInteractionMode::mobileInspect) return inspectOnly();
  ChartTouchConfig c;
  c.touchSpotThreshold = 4;
  c.distanceAlongXOnly = false;
  c.touchesBarBackground = false;
  c.onEvent = [&controller, cb = std::move(cb)](const ChartPointerEvent& event, const ChartTouchResponse& response) {
    if (!beginPointerEvent(controller, cb, event, response)) return;
    std::optional<double> x;
    if (response.touchedGroupX) x = static_cast<double>(*response.touchedGroupX);
    else x = fallbackX(cb, event);
    if (x) controller.showAtX(*x);
  };
  return c;
}

std::string ChartTouchAdapter::formatTooltipValue(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18)
    return std::to_string(static_cast<int64_t>(value));
  std::string text = fixedDecimals(value, 2);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

Argb ChartTouchAdapter::tooltipTextColor(Brightness brightness) {
  return brightness == Brightness::dark ? 0xFFFFFFFFu : 0xFF000000u;
}

std::vector<std::vector<ChartTooltipSpan>> ChartTouchAdapter::tooltipLines(const std::vector<ChartTouchedSpot>& spots,
                                                                          const std::vector<std::string>& seriesNames) {
  std::vector<std::vector<ChartTooltipSpan>> lines;
  for (const auto& spot : spots) {
    const std::string value = formatTooltipValue(spot.y);
    const bool named = spot.seriesIndex >= 0 && static_cast<size_t>(spot.seriesIndex) < seriesNames.size() &&
                       !seriesNames[static_cast<size_t>(spot.seriesIndex)].empty();
    if (!named) {
      lines.push_back({{value, std::nullopt, 600}});
      continue;
    }
    lines.push_back({{"● ", spot.seriesColor, 400},
                     {seriesNames[static_cast<size_t>(spot.seriesIndex)] + ": ", std::nullopt, 500},
                     {value, std::nullopt, 600}});
  }
  return lines;
}

std::vector<ChartLineSeries> ChartTouchAdapter::applyIndicators(const std::vector<ChartLineSeries>& lines,
                                                                const ChartHoverController& controller) {
  const auto spots = controller.resolveIndicatorsForBars(lines);
  std::vector<ChartLineSeries> out = lines;
  for (size_t i = 0; i < out.size(); ++i) {
    auto it = spots.find(static_cast<int>(i));
    out[i].shownIndicators = it == spots.end() ? std::vector<size_t>{} : std::vector<size_t>{static_cast<size_t>(it->second)};
  }
  return out;
}

}  // namespace kestrun
