#include "ui/shared/metric_picker/querable_metrics_dropdown2.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "core/logging/kestrun_logger.h"
#include "core/metric_catalogue/queryable_metrics_provider.h"
#include "core/metric_catalogue/recent_metrics_repository.h"
#include "core/ui_rules/color_utils.h"
#include "core/ui_rules/metric_picker/metric_picker_controller.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/metric_picker/metric_picker_popover.h"
#include "ui/shared/metric_picker/mobile_bottom_sheet_content.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {
namespace {

// The default trigger: the chosen key (or the label) in its metric colour and a drop-down chevron.
class MetricPickerTrigger : public QWidget {
 public:
  MetricPickerTrigger(std::function<QString()> text, std::optional<SurfaceStyle> decoration, double width,
                      std::function<void()> onTap)
      : text_(std::move(text)), decoration_(std::move(decoration)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("metricPickerTrigger"));
    setCursor(Qt::PointingHandCursor);
    if (std::isfinite(width)) {
      setFixedWidth(static_cast<int>(width));
      setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
      setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
    setFixedHeight(height_);
  }
  QSize sizeHint() const override { return {260, height_}; }
  void refresh() {
    setToolTip(text_());
    update();
  }

 protected:
  bool phone() const { return isAppMobileSize(this); }
  // Taller on a phone-sized window: the height follows the window across the 850-pixel line.
  void updateHeight() {
    height_ = phone() ? 44 : 38;
    setFixedHeight(height_);
  }
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (window() != watched_) {
      if (watched_) watched_->removeEventFilter(this);
      watched_ = window();
      watched_->installEventFilter(this);
    }
    updateHeight();
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == watched_ && e->type() == QEvent::Resize) updateHeight();
    return QWidget::eventFilter(watched, e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& t = appTheme();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (decoration_) {
      p.setPen(decoration_->borderWidth > 0 ? QPen(decoration_->border, decoration_->borderWidth) : QPen(Qt::NoPen));
      p.setBrush(decoration_->fill);
      p.drawRoundedRect(box, decoration_->radius, decoration_->radius);
    } else {
      p.setPen(QPen(withOpacity(argb(t.scheme.onSurface), 0.2), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box, 6, 6);
    }
    const double chevron = phone() ? 24 : 16;
    const QString text = text_();
    const QFont font = t.text.bodySmall.font();
    const QRectF textRect = QRectF(rect()).adjusted(12, 0, -(chevron + 16), 0);
    p.setFont(font);
    p.setPen(argb(getColorForVariable(text.toStdString(), t.brightness)));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text, Qt::ElideRight, textRect.width()));
    p.drawPixmap(QPointF(width() - chevron - 8, (height() - chevron) / 2),
                 glyphPixmap(glyph::chevronDown, chevron, withOpacity(argb(t.scheme.onSurface), 0.6),
                             devicePixelRatioF()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<QString()> text_;
  std::optional<SurfaceStyle> decoration_;
  std::function<void()> onTap_;
  QPointer<QWidget> watched_;
  int height_ = 38;
};

}  // namespace

QuerableMetricsDropdown2::QuerableMetricsDropdown2(QuerableMetricsDropdownOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  QueryableMetricsProvider* provider = options_.items ? nullptr : options_.provider;
  if (!options_.items && !provider) provider = &QueryableMetricsProvider::instance();
  options_.provider = provider;
  MetricPickerController::MetricSource source;
  if (provider) source = [provider] { return provider->metricsForReaders(); };
  controller_ = std::make_unique<MetricPickerController>(options_.items, std::move(source), options_.recents);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  if (options_.showLabel && !options_.label.isEmpty())
    col->addWidget(new ThemedLabel(options_.label, [] { return appTheme().text.labelMedium; }));
  buildTrigger();
  col->addWidget(trigger_);
  if (!std::isfinite(options_.width)) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  else setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  if (provider) {
    connect(provider, &QueryableMetricsProvider::changed, this, &QuerableMetricsDropdown2::onProviderChanged);
    if (!provider->isInitialized() && !provider->isLoading()) provider->initialize();
  }

  RecentMetricsRepository* recents = options_.recents ? options_.recents : &RecentMetricsRepository::instance();
  if (recents->isLoaded()) {
    controller_->setRecentKeys(recents->cachedRecents());
  } else {
    QtConcurrent::run([recents] { return recents->getRecentMetrics(); })
        .then(this,
              [this](const std::vector<std::string>& keys) {
                controller_->setRecentKeys(keys);
                if (popover_) popover_->refresh();
                emit recentsLoaded();
              })
        .onFailed(this, [](const std::exception& e) {
          LogManager::logger().warning("Could not read the recent metrics", e.what());
        });
  }
}

QuerableMetricsDropdown2::~QuerableMetricsDropdown2() { *alive_ = false; }

QString QuerableMetricsDropdown2::triggerText() const {
  return options_.selectedMetric ? QString::fromStdString(options_.selectedMetric->variable) : options_.label;
}

void QuerableMetricsDropdown2::buildTrigger() {
  if (options_.triggerBuilder) {
    trigger_ = options_.triggerBuilder([this] { openPicker(); });
    return;
  }
  trigger_ = new MetricPickerTrigger([this] { return triggerText(); }, options_.decoration, options_.width,
                                     [this] { openPicker(); });
  static_cast<MetricPickerTrigger*>(trigger_)->refresh();
}

void QuerableMetricsDropdown2::setSelectedMetric(std::optional<KestrunQuerableMetric> metric) {
  options_.selectedMetric = std::move(metric);
  if (auto* t = dynamic_cast<MetricPickerTrigger*>(trigger_)) t->refresh();
  if (popover_) popover_->setSelectedVariable(options_.selectedMetric ? std::optional(options_.selectedMetric->variable)
                                                                      : std::nullopt);
}

void QuerableMetricsDropdown2::openPicker() {
  if (isAppMobileSize(this)) {
    showMobileSheet();
    return;
  }
  ensurePopover();
  if (popover_->isVisible()) {
    popover_->close();
    return;
  }
  popover_->open(false);
}

void QuerableMetricsDropdown2::ensurePopover() {
  if (popover_) return;
  popover_ = new MetricPickerPopover(*controller_, trigger_, [this](const KestrunQuerableMetric& m) { choose(m); }, this);
  connect(popover_, &MetricPickerPopover::opened, this, &QuerableMetricsDropdown2::onPopoverOpened);
  connect(popover_, &MetricPickerPopover::closed, this, &QuerableMetricsDropdown2::onPopoverClosed);
}

void QuerableMetricsDropdown2::onPopoverOpened() {
  const QString query = QString::fromStdString(controller_->lastAppliedQuery());
  popover_->setSearchText(query);
  controller_->applyQuery(query.toStdString());
  popover_->setSelectedVariable(options_.selectedMetric ? std::optional(options_.selectedMetric->variable) : std::nullopt);
  // Once the list is laid out: back to where the user left it, or to the selected metric.
  QTimer::singleShot(50, popover_, [this] {
    const auto offset = controller_->openingScrollOffset(
        options_.selectedMetric ? std::optional(options_.selectedMetric->variable) : std::nullopt);
    if (offset) popover_->scrollArea()->verticalScrollBar()->setValue(static_cast<int>(*offset));
  });
}

void QuerableMetricsDropdown2::onPopoverClosed() {
  controller_->saveScrollOffset(popover_->scrollArea()->verticalScrollBar()->value());
}

void QuerableMetricsDropdown2::choose(const KestrunQuerableMetric& metric) {
  const KestrunQuerableMetric chosen = metric;
  if (popover_) popover_->hide();
  controller_->choose(chosen);
  if (popover_) popover_->refresh();
  // Last: the owner's reaction may replace this picker.
  if (auto onSelected = options_.onSelected) onSelected(chosen);
}

void QuerableMetricsDropdown2::showMobileSheet() {
  const bool finnish = isFinnish(this);
  const auto texts = MetricPickerTexts::forLanguage(finnish);
  MobileBottomSheetContent::Params p;
  p.label = options_.label;
  p.items = controller_->selectableMetrics();
  p.recentMetrics = controller_->recentMetricsAmong(p.items);
  p.selectedMetric = options_.selectedMetric;
  p.initialQuery = popover_ ? popover_->searchText() : QString::fromStdString(controller_->lastAppliedQuery());
  p.searchLabel = QString::fromStdString(texts.searchLabel);
  p.searchHint = QString::fromStdString(texts.searchHint);
  p.emptyTitle = QString::fromStdString(texts.emptyTitle);
  p.emptyMessage = QString::fromStdString(texts.emptyMessage);
  p.noResultsTitle = QString::fromStdString(texts.noResultsTitle);
  p.noResultsMessage = QString::fromStdString(texts.noResultsMessage);
  RecentMetricsRepository* recents = options_.recents ? options_.recents : &RecentMetricsRepository::instance();
  p.onSelected = [alive = std::weak_ptr<bool>(alive_), this, recents, onSelected = options_.onSelected](
                     const KestrunQuerableMetric& metric) {
    if (auto a = alive.lock(); a && *a) controller_->chooseFromSheet(metric);
    else recents->recordMetric(metric.variable);
    if (onSelected) onSelected(metric);
  };
  showMobileMetricSheet(this, std::move(p));
}

void QuerableMetricsDropdown2::onProviderChanged() {
  if (options_.items) return;
  controller_->applyQuery(popover_ ? popover_->searchText().toStdString() : controller_->lastAppliedQuery());
  if (popover_) popover_->refresh();
}

}  // namespace kestrun
