#include "ui/features/home/dashboard_widget/performance/pmc_widget_content.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/kernel/guarded_zone.h"
#include "core/ui_rules/value_formatters.h"
#include "ui/features/home/dashboard_widget/performance/performance_pieces.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/training_load/training_load_chart_card.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

constexpr char32_t kProjectionGlyph = 0xE191;  // trending up
constexpr char32_t kPeakGlyph = 0xE373;        // trophy
constexpr char32_t kNoLoadGlyph = 0xE038;      // activity

void clearLayout(QLayout* layout) {
  while (auto* item = layout->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
}

}  // namespace

PmcPalette PmcPalette::current() {
  if (appTheme().isDark()) return {QColor::fromRgba(0xFF79BEB3), QColor::fromRgba(0xFFE2A373), QColor::fromRgba(0xFF9AA8B6)};
  return {QColor::fromRgba(0xFF2F746C), QColor::fromRgba(0xFFA96943), QColor::fromRgba(0xFF8391A0)};
}

QColor PmcPalette::formStatus(analytics::FormCategory category) const {
  using analytics::FormCategory;
  switch (category) {
    case FormCategory::overreached:
    case FormCategory::veryFatigued:
    case FormCategory::fatigued: return fatigue;
    case FormCategory::neutral: return performanceSecondaryText();
    case FormCategory::fresh:
    case FormCategory::veryFresh: return fitness;
  }
  return performanceSecondaryText();
}

// --- PmcMetricTile ---

PmcMetricTile::PmcMetricTile(QString label, QString value, QColor color, std::optional<QString> badge,
                             std::optional<QColor> badgeColor, bool compact, QWidget* parent)
    : QWidget(parent),
      label_(std::move(label)),
      value_(std::move(value)),
      color_(color),
      badge_(std::move(badge)),
      badgeColor_(badgeColor.value_or(color)),
      compact_(compact) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString PmcMetricTile::shownLabel() const {
  return isNarrow() ? QString::fromStdString(pmcShortLabel(label_.toStdString())) : label_;
}

// Within the stat row's allowance: 50 high when compact, 62 otherwise.
QSize PmcMetricTile::sizeHint() const {
  const double line = compact_ ? 13 : 14;
  const double h = line + (compact_ ? 1 : 2) + (compact_ ? 22 : 28) + (badge_ ? line : 0);
  return {120, static_cast<int>(h)};
}

void PmcMetricTile::paintEvent(QPaintEvent*) {
  runGuarded([&] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& text = appTheme().text;
    const QFont labelFont = text.labelSmall.font();
    const QFontMetricsF labelMetrics(labelFont);
    p.setFont(labelFont);
    p.setPen(performanceSecondaryText());
    const double line = compact_ ? 13 : 14;
    p.drawText(QRectF(0, 0, width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               labelMetrics.elidedText(shownLabel(), Qt::ElideRight, width()));

    const double valueTop = line + (compact_ ? 1 : 2);
    const double valueHeight = compact_ ? 22 : 28;
    QFont valueFont = (compact_ ? text.titleMedium : text.titleLarge).withWeight(700).font();
    const QFont badgeFont = text.labelSmall.withWeight(600).font();
    const QFontMetricsF badgeMetrics(badgeFont);
    const bool pill = badge_ && !isNarrow();
    const double pillWidth = pill ? badgeMetrics.horizontalAdvance(*badge_) + 12 : 0;
    const double valueRoom = std::max(1.0, width() - (pill ? pillWidth + 6 : 0));
    // Scaled down to fit on one line.
    double valueWidth = QFontMetricsF(valueFont).horizontalAdvance(value_);
    if (valueWidth > valueRoom) {
      valueFont.setPixelSize(std::max(8, static_cast<int>(valueFont.pixelSize() * valueRoom / valueWidth)));
      valueWidth = QFontMetricsF(valueFont).horizontalAdvance(value_);
    }
    p.setFont(valueFont);
    p.setPen(color_);
    p.drawText(QRectF(0, valueTop, valueRoom, valueHeight), Qt::AlignLeft | Qt::AlignVCenter, value_);
    if (!badge_) return;
    p.setFont(badgeFont);
    if (pill) {
      const QRectF box(valueWidth + 6, valueTop + (valueHeight - 18) / 2, pillWidth, 18);
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(badgeColor_, 0.12));
      p.drawRoundedRect(box, 9, 9);
      p.setPen(badgeColor_);
      p.drawText(box, Qt::AlignCenter, *badge_);
    } else {
      p.setPen(badgeColor_);
      p.drawText(QRectF(0, valueTop + valueHeight, width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                 badgeMetrics.elidedText(*badge_, Qt::ElideRight, width()));
    }
  });
}

// --- PmcWidgetContent ---

PmcWidgetContent::PmcWidgetContent(PmcWidgetController* controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller ? controller
                             : new PmcWidgetController(
                                   [](std::function<PmcLoadResult()> job) { return runOffUiThread(std::move(job)); })) {
  controller_->setParent(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  connect(controller_, &PmcWidgetController::changed, this, [this] { runGuarded([&] { rebuild(); }); });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { runGuarded([&] { rebuild(); }); });
  rebuild();
  controller_->start();
}

PmcTexts PmcWidgetContent::texts() const { return PmcTexts::forLanguage(isFinnish(this)); }

void PmcWidgetContent::setUnboundedHeight(bool unbounded) {
  unbounded_ = unbounded;
  rebuild();
}

PmcLayout PmcWidgetContent::currentLayout() const {
  const bool hasPeak = controller_->data() && controller_->data()->peakCtl > 0;
  return pmcLayout(width(), unbounded_ ? std::nullopt : std::optional<double>(height()), hasPeak);
}

QString PmcWidgetContent::messageText() const { return message_; }

bool PmcWidgetContent::showsLoading() const { return controller_->look() == PmcWidgetLook::loading; }

std::vector<PmcMetricTile*> PmcWidgetContent::statTiles() const { return tiles_; }

QString PmcWidgetContent::projectionText() const { return projections_ ? projections_->text() : QString(); }

QString PmcWidgetContent::peakText() const { return peak_ ? peak_->text() : QString(); }

void PmcWidgetContent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (controller_->look() != PmcWidgetLook::content || !builtFor_) return;
  const auto layout = currentLayout();
  if (layout.compact != builtFor_->compact || layout.chartHeight != builtFor_->chartHeight)
    runGuarded([&] { rebuild(); });
}

void PmcWidgetContent::rebuild() {
  clearLayout(layout());
  chart_ = nullptr;
  projections_ = nullptr;
  peak_ = nullptr;
  tiles_.clear();
  message_.clear();
  builtFor_.reset();
  const auto t = texts();
  switch (controller_->look()) {
    case PmcWidgetLook::loading: {
      auto* icon = new KestrunIconSvgAnimated(KestrunSvgVariant::bike, 120, this);
      layout()->addWidget(icon);
      layout()->setAlignment(icon, Qt::AlignCenter);
      return;
    }
    case PmcWidgetLook::noData: message_ = QString::fromStdString(t.noData); break;
    case PmcWidgetLook::failure: message_ = QString::fromStdString(t.failure); break;
    case PmcWidgetLook::content: buildContent(*controller_->data()); return;
  }
  layout()->addWidget(new PerformanceMessage(kNoLoadGlyph, message_, this));
}

void PmcWidgetContent::buildContent(const PmcData& data) {
  const auto t = texts();
  const auto palette = PmcPalette::current();
  const auto layoutRule = currentLayout();
  builtFor_ = layoutRule;
  const auto category = analytics::formCategoryFromTsb(data.tsb);
  const auto onSurface = argb(appTheme().scheme.onSurface);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* page = new QWidget();
  page->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(page);
  const int pad = static_cast<int>(layoutRule.padding);
  const int gap = static_cast<int>(layoutRule.gap);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(gap);

  auto* stats = new QWidget(page);
  auto* row = new QHBoxLayout(stats);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(gap);
  auto tile = [&](const std::string& label, const std::string& value, QColor color, std::optional<QString> badge = {},
                  std::optional<QColor> badgeColor = {}) {
    auto* w = new PmcMetricTile(QString::fromStdString(label), QString::fromStdString(value), color, badge, badgeColor,
                                layoutRule.compact, stats);
    row->addWidget(w, 1);
    tiles_.push_back(w);
  };
  tile(t.fitness, fixedDecimals(data.ctl, 0), palette.fitness);
  tile(t.fatigue, fixedDecimals(data.atl, 0), palette.fatigue);
  tile(t.form, formatPmcForm(data.tsb), onSurface, QString::fromStdString(t.formLabel(category)),
       palette.formStatus(category));
  // One height for the three, so that labels and values line up whatever carries a badge.
  int rowHeight = 0;
  for (auto* t : tiles_) rowHeight = std::max(rowHeight, t->sizeHint().height());
  for (auto* t : tiles_) t->setFixedHeight(rowHeight);
  column->addWidget(stats);

  std::vector<TrainingLoadChartPoint> points;
  for (size_t i = 0; i < data.days.size(); ++i)
    points.push_back({data.days[i], data.dailyLoads[i], data.trend7d[i], data.trend28d[i]});
  TrainingLoadChartCardOptions options;
  options.title = QString::fromStdString(t.chartTitle);
  options.loadLabel = QString::fromStdString(t.loadSeries);
  options.shortTermLabel = QString::fromStdString(t.trend7Series);
  options.longTermLabel = QString::fromStdString(t.trend28Series);
  options.chartHeight = layoutRule.chartHeight;
  options.compact = layoutRule.compact;
  options.frameless = true;
  options.loadColor = palette.load;
  options.shortTermColor = palette.fatigue;
  options.longTermColor = palette.fitness;
  chart_ = new TrainingLoadChartCard(std::move(points), options, page);
  column->addWidget(chart_);

  std::vector<ColoredRun> runs;
  for (const auto& [days, value] : {std::pair{7, data.projectedTsb7d}, std::pair{14, data.projectedTsb14d}}) {
    if (!runs.empty()) runs.push_back({QStringLiteral("  ·  "), onSurface});
    const auto projected = analytics::formCategoryFromTsb(value);
    runs.push_back({QString::fromStdString(t.projectionPrefix(days)), onSurface});
    runs.push_back({QString::fromStdString(formatPmcProjectedForm(value) + " " + t.formLabel(projected)),
                    palette.formStatus(projected)});
  }
  projections_ = new IconTextLine(kProjectionGlyph, performanceSecondaryText(), std::move(runs), 14, page);
  column->addWidget(projections_);

  if (data.peakCtl > 0) {
    const std::string peak = fixedDecimals(data.peakCtl, 0);
    if (data.isAtPeak()) {
      peak_ = new IconTextLine(kPeakGlyph, palette.fitness, {{QString::fromStdString(t.atPeak(peak)), palette.fitness}}, 14, page);
    } else {
      std::string text = t.belowPeak(peak);
      if (const auto since = data.daysSincePeak(controller_->loadedAt())) text += " · " + t.daysAgo(*since);
      peak_ = new IconTextLine(kPeakGlyph, performanceSecondaryText(),
                               {{QString::fromStdString(text), performanceSecondaryText()}}, 14, page);
    }
    column->addWidget(peak_);
  }
  column->addStretch(1);
  scroll->setWidget(page);
  layout()->addWidget(scroll);
}

}  // namespace kestrun
