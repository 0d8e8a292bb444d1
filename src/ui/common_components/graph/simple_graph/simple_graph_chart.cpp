#include "ui/common_components/graph/simple_graph/simple_graph_chart.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/ui_rules/color_utils.h"
#include "core/ui_rules/metric_value_format.h"
#include "core/ui_rules/value_formatters.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

std::vector<double> drawnPositions(const SimpleGraphScale& scale) {
  std::vector<double> xs;
  for (const auto& [i, y] : scale.drawn) xs.push_back(static_cast<double>(i));
  return xs;
}

ChartGridStyle simpleGraphGrid() {
  ChartGridStyle g;
  g.horizontal = true;
  g.vertical = true;
  g.color = withAlpha(appTheme().dividerColor, 0.35);
  return g;
}

}  // namespace

SimpleGraphChart::SimpleGraphChart(SimpleGraphData data, SimpleGraphType type, SimpleGraphXLabelFormatter formatter,
                                   QWidget* parent)
    : CursorChart(drawnPositions(*simpleGraphScale(data.points, type)), {}, parent),
      data_(std::move(data)),
      type_(type),
      formatter_(formatter ? std::move(formatter) : createDateOnlyFormatter()),
      scale_(*simpleGraphScale(data_.points, type_)),
      color_(generateSeededColor(data_.yField)) {
  ChartTrackballOverlayConfig overlay;
  overlay.controller = &controller();
  // The cursor spans every position, so a point keeps its place when others have no value.
  overlay.minX = scale_.minX;
  overlay.maxX = scale_.maxX;
  overlay.leftInset = kLeftReserved;
  overlay.rightInset = 0;
  overlay.bottomInset = kBottomReserved;
  overlay.tooltipBuilder = [this] { return tooltip(); };
  stack()->overlay()->setConfig(std::move(overlay));
  startRebuilding();
}

std::optional<ChartTooltipData> SimpleGraphChart::tooltip() const {
  const auto x = controller().highlightX();
  if (!x) return std::nullopt;
  const auto i = static_cast<long long>(std::llround(*x));
  if (i < 0 || i >= static_cast<long long>(data_.points.size())) return std::nullopt;
  const auto& point = data_.points[static_cast<size_t>(i)];
  ChartTooltipData card;
  card.title = formatter_(point.x);
  card.entries.push_back({data_.yField, point.y ? plainText(Json(*point.y)) : "-", color_,
                          type_ == SimpleGraphType::bar ? kChartGlyphBar : kChartGlyphLine});
  return card;
}

void SimpleGraphChart::rebuild() {
  const int n = static_cast<int>(scale_.positions);
  stride_ = ChartAxisLabelAdapter::bottomLabelStride(
      n, ChartAxisLabelAdapter::bottomLabelMaxCount(width() > 0 ? std::optional<double>(width()) : std::nullopt,
                                                    kLabelWidth));
  PlotLayer layer;
  layer.minX = scale_.minX;
  layer.maxX = scale_.maxX;
  layer.minY = scale_.minY;
  layer.maxY = scale_.maxY;
  layer.grid = simpleGraphGrid();
  layer.hover = &controller();

  auto& left = layer.titles.left;
  left.show = true;
  left.reservedSize = kLeftReserved;
  left.style = {"", 10, 400};
  auto& bottom = layer.titles.bottom;
  bottom.show = true;
  bottom.reservedSize = kBottomReserved;
  bottom.interval = stride_;
  bottom.style = {"", 9, 400};
  auto labelAt = [points = data_.points, formatter = formatter_](long long i) {
    return ChartAxisLabel{formatter(points[static_cast<size_t>(i)].x), -std::numbers::pi / 4, false, 14};
  };

  ChartTouchConfig touch;
  touch.touchSpotThreshold = 10;
  if (type_ == SimpleGraphType::bar) {
    layer.kind = ChartBundleKind::bar;
    for (int i = 0; i < n; ++i) {
      BarGroup group{i, {}, 2, {}};
      if (const auto& y = data_.points[static_cast<size_t>(i)].y; y && std::isfinite(*y))
        group.rods.push_back(BarRod{scale_.barBase, *y, color_, 12, {}, {4, 4, 0, 0}});
      layer.groups.push_back(std::move(group));
    }
    left.label = [metric = data_.yField](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
      return ChartAxisLabel{app::attemptToFormatVariableData(metric, v), 0, true, 0};
    };
    bottom.label = [n, stride = stride_, labelAt](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
      const auto i = std::llround(v);
      if (!simpleGraphBarLabelShown(static_cast<int>(i), n, stride)) return std::nullopt;
      return labelAt(i);
    };
    touch.distanceAlongXOnly = false;
    touch.onEvent = [this](const ChartPointerEvent&, const ChartTouchResponse& response) {
      if (response.touchedGroupIndex) controller().showAtX(static_cast<double>(*response.touchedGroupIndex));
    };
  } else {
    layer.kind = ChartBundleKind::line;
    ChartLineSeries line;
    for (const auto& [i, y] : scale_.drawn) line.points.push_back({static_cast<double>(i), y});
    line.color = color_;
    line.width = 2;
    line.curved = false;
    line.dots.show = true;
    // A 4 px dot with a 2 px outline of the same colour.
    line.dots.plain = ChartDot{5, color_};
    line.markXOrder();
    layer.setLines({std::move(line)});
    left.label = [](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
      return ChartAxisLabel{ChartAxisLabelAdapter::formatY(std::nullopt, v), 0, true, 0};
    };
    bottom.label = [n, labelAt](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
      const auto i = std::llround(v);
      if (std::fabs(v - static_cast<double>(i)) > 1e-6 || i < 0 || i >= n) return std::nullopt;
      return labelAt(i);
    };
    touch.distanceAlongXOnly = true;
    touch.onEvent = [this](const ChartPointerEvent&, const ChartTouchResponse& response) {
      if (response.firstSpotX) controller().showAtX(*response.firstSpotX);
    };
  }
  layer.touch = std::move(touch);

  PlotSpec spec;
  spec.layers.push_back(std::move(layer));
  spec.animate = true;
  stack()->canvas()->setSpec(std::move(spec));
}

}  // namespace kestrun
