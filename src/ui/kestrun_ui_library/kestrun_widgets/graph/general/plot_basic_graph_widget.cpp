#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/plot_basic_graph_widget.h"

#include <QLabel>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "core/graph/graph_tag_lookup.h"
#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/graph/plot/chart_bar_slots.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/chart_inspect_controller.h"
#include "core/graph/plot/chart_tooltip_content.h"
#include "core/graph/plot/plot_composition.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/kestrun_theme_notifier.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_chrome_widgets.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/qt_text_measurer.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {

// ---- ChartEmptyState -------------------------------------------------------------------------------------

ChartEmptyState::ChartEmptyState(QString text, std::function<double(double)> iconSide, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), iconSideFor_(std::move(iconSide)) {
  setObjectName(QStringLiteral("chart-empty-state"));
  icon_ = new KestrunIconSvg(KestrunSvgVariant::bike, this);
  label_ = new QLabel(text_, this);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  label_->setFont(appTheme().text.titleSmall.font());
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().scheme.onSurface));
  label_->setPalette(pal);
}

double ChartEmptyState::iconSide() const { return iconSideFor_(height()); }

void ChartEmptyState::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const double side = iconSide();
  const QRect inner = rect().adjusted(8, 8, -8, -8);
  const int textHeight = std::min(label_->heightForWidth(inner.width()) > 0 ? label_->heightForWidth(inner.width())
                                                                              : label_->sizeHint().height(),
                                  label_->fontMetrics().lineSpacing() * 3);
  const double total = side + 8 + textHeight;
  const double top = inner.top() + std::max(0.0, (inner.height() - total) / 2);
  // The picture widget keeps a fixed size of its own: fixed to the side here.
  icon_->setFixedSize(static_cast<int>(side), static_cast<int>(side));
  icon_->move(static_cast<int>(inner.center().x() - side / 2), static_cast<int>(top));
  label_->setGeometry(inner.left(), static_cast<int>(top + side + 8), inner.width(), textHeight);
}

// ---- PlotBasicGraphWidget --------------------------------------------------------------------------------

PlotBasicGraphWidget::PlotBasicGraphWidget(PlotBasicGraphInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), hover_(std::make_unique<ChartHoverController>()) {
  setObjectName(QStringLiteral("plot-basic-graph"));
  if (inputs_.onHoverControllerCreated) inputs_.onHoverControllerCreated(*hover_);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { rebuild(false); });
  rebuild();
}

PlotBasicGraphWidget::~PlotBasicGraphWidget() {
  if (listenedInspect_) disconnect(listenedInspect_, nullptr, this, nullptr);
  // Children that follow the controllers go before them.
  clearChildren();
}

ChartInspectController* PlotBasicGraphWidget::inspectController() {
  if (!mobileInspect()) return inputs_.inspectController;
  ChartInspectController* controller = inputs_.inspectController;
  // Switching mobile inspect on after creation needs a controller too: the chart makes its own then.
  if (!controller) {
    if (!ownInspect_) ownInspect_ = std::make_unique<ChartInspectController>();
    controller = ownInspect_.get();
  }
  if (listenedInspect_ != controller) {
    if (listenedInspect_) disconnect(listenedInspect_, nullptr, this, nullptr);
    listenedInspect_ = controller;
    connect(controller, &ChartInspectController::changed, this, &PlotBasicGraphWidget::onInspectModeChanged);
  }
  return controller;
}

bool PlotBasicGraphWidget::isInspectActive() const {
  const ChartInspectController* c = inputs_.inspectController ? inputs_.inspectController : ownInspect_.get();
  return mobileInspect() && c && c->isActive();
}

void PlotBasicGraphWidget::onInspectModeChanged() {
  if (!listenedInspect_) return;
  if (listenedInspect_->isActive()) {
    if (inputs_.onTouchDown) inputs_.onTouchDown();
  } else if (inputs_.onTouchUp) {
    inputs_.onTouchUp();
  }
}

void PlotBasicGraphWidget::setInputs(PlotBasicGraphInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
}

const PlotSpec& PlotBasicGraphWidget::plotSpec() const {
  static const PlotSpec none;
  return stack_ ? stack_->canvas()->spec() : none;
}

void PlotBasicGraphWidget::clearChildren() {
  for (QWidget** w : {reinterpret_cast<QWidget**>(&empty_), reinterpret_cast<QWidget**>(&richLegend_),
                      reinterpret_cast<QWidget**>(&inlineLegend_), &stackArea_}) {
    delete *w;
    *w = nullptr;
  }
  stack_ = nullptr;
  title_ = nullptr;
  correlation_ = nullptr;
  gestures_ = nullptr;
  pill_ = nullptr;
  builtChrome_.reset();
}

void PlotBasicGraphWidget::rebuild(bool reprocess) {
  clearChildren();
  colors_ = std::make_shared<const StaticChartThemeColors>(activeChartThemeColors(this));
  try {
    std::vector<KestrunVariableWithData> processed;
    if (!reprocess && build_.processed.size() == inputs_.series.size()) {
      processed = std::move(build_.processed);
    } else {
      processed = processChartSeries(inputs_.configuration, inputs_.series);
      ++processRuns_;
    }
    build_ = buildGeneralChart({inputs_.configuration, inputs_.series, inputs_.startDate, inputs_.endDate, *colors_},
                               std::move(processed));
  } catch (const std::exception& e) {
    // Rows the processor cannot read: the chart shows nothing rather than half a plot.
    LogManager::logger().warning("Chart build failed", std::string(e.what()));
    build_ = {};
    build_.emptyText = kChartNothingPlottedText;
  }
  if (build_.emptyText) {
    empty_ = new ChartEmptyState(QString::fromStdString(*build_.emptyText), [](double) { return 48.0; }, this);
    empty_->show();
    relayout();
    return;
  }
  hover_->updateXValues(build_.hoverXValues);
  if (build_.barsReindexed) hover_->setDomainToX(slotDomainMapping(build_.reindexedXValues));
  else hover_->setDomainToX({});
  if (mobileInspect()) inspectController();
  relayout();
}

void PlotBasicGraphWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void PlotBasicGraphWidget::relayout() {
  const double w = width();
  layoutHeight_ = height() > 0 ? height() : kUnboundedChartHeight;
  if (empty_) {
    empty_->setGeometry(rect());
    return;
  }
  layoutChrome(w, layoutHeight_);
}

void PlotBasicGraphWidget::layoutChrome(double w, double h) {
  chrome_ = chartChromeLayout(hasTitle(), inputs_.configuration.showLegend,
                              RichLegendWidget::rowCount(build_.processed), h);
  const bool rebuildChrome = !builtChrome_ || builtChrome_->showTitle != chrome_.showTitle ||
                             builtChrome_->legend != chrome_.legend ||
                             builtChrome_->richLegendMaxRows != chrome_.richLegendMaxRows;
  if (rebuildChrome) {
    delete richLegend_;
    richLegend_ = nullptr;
    delete inlineLegend_;
    inlineLegend_ = nullptr;
    delete stackArea_;
    stackArea_ = new QWidget(this);
    stackArea_->setObjectName(QStringLiteral("chart-stack"));
    stack_ = new PlotChartStack(stackArea_);
    const bool wantsTitle = chrome_.showTitle && hasTitle();
    InlineGraphLegend* besideTitle = nullptr;
    if (chrome_.legend == ChartLegendPlacement::valueOnlyBesideTitle)
      besideTitle = new InlineGraphLegend(build_.processed, true);
    title_ = wantsTitle ? new GraphFloatingTitle(*inputs_.title, besideTitle, *hover_, stackArea_) : nullptr;
    if (!title_) delete besideTitle;
    if (mobileInspect()) {
      auto* controller = inspectController();
      gestures_ = new ChartInspectGestureLayer(
          *controller, *hover_, [this](double x) { notifyHover(x, 0); },
          [this](QPointF global) { openContextMenuAtHighlight(global); }, stackArea_);
      pill_ = new ChartInspectActiveIndicator(*controller, *hover_, inputs_.featureConfig.inspectLabel, stackArea_);
    }
    correlation_ = wrapWithCorrelationOverlay(stack_, inputs_.configuration.correlationMode, inputs_.correlationData,
                                              inputs_.configuration.showCorrelations);
    if (chrome_.legend == ChartLegendPlacement::inlineBelow)
      inlineLegend_ = new InlineGraphLegend(build_.processed, false, this);
    if (chrome_.legend == ChartLegendPlacement::richBelow)
      richLegend_ = new RichLegendWidget(build_.processed, inputs_.configuration.legendStyle,
                                         chrome_.richLegendMaxRows, this);
    builtChrome_ = chrome_;
  }
  double stackHeight = h;
  if (inlineLegend_) stackHeight = h - chrome_.legendGap - 20;
  if (richLegend_) stackHeight = h - chrome_.legendGap - richLegend_->preferredHeight();
  stackHeight = std::max(0.0, stackHeight);
  stackArea_->setGeometry(0, 0, static_cast<int>(w), static_cast<int>(stackHeight));
  if (inlineLegend_)
    inlineLegend_->setGeometry(0, static_cast<int>(stackHeight + chrome_.legendGap), static_cast<int>(w), 20);
  if (richLegend_)
    richLegend_->setGeometry(0, static_cast<int>(stackHeight + chrome_.legendGap), static_cast<int>(w),
                             richLegend_->preferredHeight());
  layoutStack();
  for (QWidget* child : {static_cast<QWidget*>(inlineLegend_), static_cast<QWidget*>(richLegend_), stackArea_})
    if (child) child->show();
}

void PlotBasicGraphWidget::layoutStack() {
  const auto& config = inputs_.configuration;
  const XAxisType axisType = config.xAxisType;
  const double w = stackArea_->width();
  const double H = stackArea_->height();
  const QtTextMeasurer measurer;
  const ChartTextStyle labelStyle{"", GraphLabelTheme::axisLabelFontSize, 400};
  std::optional<std::string> dateFormat;
  if (auto* themes = kestrunThemeProviderOf(this); themes && themes->activeTheme())
    dateFormat = themes->activeTheme()->dateFormat();

  const auto bottom = ChartAxisLabelAdapter::bottomAxisLayout(w, build_.axis, build_.reindexedXValues, axisType);
  const bool bottomShown = config.showXLabels && H >= 2 * bottom.reservedSize;
  ChartAxisLabelAdapter::TitleInputs titleInputs{w, build_.axis, labelStyle, build_.reindexedXValues,
                                                 build_.primaryMetric, build_.secondaryMetric, bottomShown,
                                                 config.showYLabels, measurer};
  titleInputs.dateFormat = dateFormat;
  titleInputs.xAxisType = axisType;
  const ChartAxisTitles titles = ChartAxisLabelAdapter::buildTitles(titleInputs);
  const double L = config.showYLabels
                       ? ChartAxisLabelAdapter::measuredYAxisSize(build_.primaryMetric, build_.axis, labelStyle, measurer)
                       : 0;
  const double R = config.showYLabels && build_.axis.hasSecondaryAxis
                       ? ChartAxisLabelAdapter::measuredYAxisSize(build_.secondaryMetric, build_.axis, labelStyle,
                                                                  measurer, 1, true)
                       : 0;
  const double B = bottomShown ? bottom.reservedSize : 0;
  const double band = title_ ? 28 : 0;
  const double plotHeight = std::max(0.0, H - band);

  const double plotWidth = w - L - R;
  const ChartSeriesBundle bars = plotWidth > 0 ? scaleBarWidths(build_.bars, plotWidth) : build_.bars;
  MixedPlotInputs mixed{build_.axis, bars, build_.lines, titles, *hover_};
  mixed.mode = mobileInspect() ? ChartTouchInteractionMode::mobileInspect : ChartTouchInteractionMode::pointerHover;
  mixed.dividerColor = appTheme().dividerColor;
  mixed.fillBetweenPeriodOverPeriod = config.fillBetweenPeriodOverPeriod;
  mixed.differenceSeriesKeys = config.differenceSeriesKeys;
  mixed.animate = inputs_.animate;
  mixed.onTouchDown = inputs_.onTouchDown;
  mixed.onTouchUp = inputs_.onTouchUp;
  QPointer<PlotBasicGraphWidget> self(this);
  mixed.notifyHover = [self](double x, double y) {
    if (self) self->notifyHover(x, y);
  };
  // A pointer that hits no spot or rod still moves the cursor, and the charts in step with this one follow
  // it: a bar chart under its own average line would otherwise never tell them.
  mixed.pointerFallback = [self, hover = hover_.get(), axis = build_.axis, w, L, R](double localX, double) {
    const auto x = resolveHoverFallbackX(localX, w, L, R, axis.minX, axis.maxX, *hover);
    if (x && self) self->notifyHover(*x, 0);
    return x;
  };
  PlotSpec spec = buildMixedPlot(mixed);
  if (!build_.limits.isEmpty() && !spec.layers.empty()) {
    // Limit lines: their own layer under the series lines (over bars), never hit-tested or highlighted.
    PlotLayer limits;
    limits.kind = ChartBundleKind::line;
    limits.setLines(normalizeSecondaryLines(build_.limits, build_.axis));
    limits.minX = build_.axis.minX;
    limits.maxX = build_.axis.maxX;
    limits.minY = build_.axis.minY;
    limits.maxY = build_.axis.maxY;
    limits.titles = reserveOnlyTitles(titles);
    const bool topIsLines = spec.layers.back().kind == ChartBundleKind::line;
    spec.layers.insert(topIsLines ? spec.layers.end() - 1 : spec.layers.end(), std::move(limits));
  }

  stack_->setGeometry(0, static_cast<int>(band), static_cast<int>(w), static_cast<int>(plotHeight));
  stack_->canvas()->setSpec(std::move(spec));
  ChartTrackballOverlayConfig overlay;
  overlay.controller = hover_.get();
  overlay.minX = build_.axis.minX;
  overlay.maxX = build_.axis.maxX;
  overlay.leftInset = L;
  overlay.rightInset = R;
  overlay.bottomInset = B;
  overlay.tooltipBuilder = [self]() -> std::optional<ChartTooltipData> {
    if (!self) return std::nullopt;
    const auto& b = self->build_;
    const ChartTooltipInputs in{self->inputs_.configuration, b.processed, b.plotted, self->inputs_.series,
                                std::nullopt, b.reindexedXValues, b.barsReindexed, *self->colors_};
    return buildChartTooltip(in, self->hover_->highlightX());
  };
  stack_->overlay()->setConfig(std::move(overlay));

  if (gestures_) {
    gestures_->setGeometry(stack_->geometry());
    gestures_->setGeometryInputs({w, L, R, build_.axis.minX, build_.axis.maxX});
    gestures_->raise();
  }
  if (title_) {
    title_->setInsets(config.showYLabels ? L : 0, config.showYLabels && build_.axis.hasSecondaryAxis ? R : 0);
    title_->raise();
  }
  if (pill_) pill_->setRightInset(R);
  if (correlation_) correlation_->place();
}

void PlotBasicGraphWidget::notifyHover(double x, double y) {
  if (!inputs_.onHover) return;
  // Bars on slots: the rest of the app knows the slot by its real x.
  if (build_.barsReindexed) {
    const auto real = realXOfSlot(build_.reindexedXValues, x);
    if (!real) return;
    x = *real;
  }
  try {
    inputs_.onHover(x, y);
  } catch (const std::exception& e) {
    LogManager::logger().warning("Hover listener failed", std::string(e.what()));
  }
}

void PlotBasicGraphWidget::openContextMenuAtHighlight(QPointF globalPos) {
  const auto& builder = inputs_.featureConfig.contextMenuItemsBuilder;
  if (!builder || !build_.mapper) return;
  const auto data = buildContextMenuDataAtHighlightX(inputs_.configuration.xAxis, hover_->highlightX(),
                                                     build_.reindexedXValues, build_.barsReindexed, build_.processed,
                                                     build_.plotted, inputs_.configuration.xAxisType);
  if (!data) return;
  QFuture<std::vector<KestrunMenuItem>> items = builder(this, *data);
  QPointer<PlotBasicGraphWidget> self(this);
  auto show = [self, globalPos](std::vector<KestrunMenuItem> entries) {
    if (!self || entries.empty()) return;
    QPointF anchor = globalPos;
    if (anchor.isNull()) anchor = self->mapToGlobal(QPointF(self->width() * 0.5, self->height() * 0.35));
    QWidget* window = self->window();
    const QPointF local = window->mapFromGlobal(anchor);
    KestrunMenuPosition position{local.x(), local.y(), window->width() - local.x(), window->height() - local.y()};
    try {
      showKestrunContextMenu(self, std::move(entries), false, KestrunMobileMenuPresentation::anchored, position);
    } catch (const std::exception& e) {
      LogManager::logger().warning("Context menu failed", std::string(e.what()));
    }
  };
  if (items.isFinished()) {
    show(items.isValid() && items.resultCount() > 0 ? items.result() : std::vector<KestrunMenuItem>{});
    return;
  }
  items.then(this, [show](std::vector<KestrunMenuItem> entries) { show(std::move(entries)); });
}

// ---- MultiTypeGraphWidget --------------------------------------------------------------------------------

MultiTypeGraphWidget::MultiTypeGraphWidget(PlotBasicGraphInputs inputs, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("multi-type-graph"));
  const bool hasData = std::any_of(inputs.series.begin(), inputs.series.end(),
                                   [](const auto& s) { return !s.seriesData.empty(); });
  if (inputs.series.empty() || !hasData) {
    const QString text = inputs.series.empty() ? kChartNoSeriesText : kChartNothingPlottedText;
    empty_ = new ChartEmptyState(text, [](double h) { return std::clamp(0.4 * h, 40.0, 80.0); }, this);
    return;
  }
  chart_ = new PlotBasicGraphWidget(std::move(inputs), this);
}

void MultiTypeGraphWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (chart_) chart_->setGeometry(rect());
  if (empty_) empty_->setGeometry(rect());
}

}  // namespace kestrun
