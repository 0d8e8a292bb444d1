#include "ui/shared/metric_picker/metric_picker_popover.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/ui_rules/metric_picker/metric_picker_controller.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/metric_picker/metric_list_canvas.h"

namespace kestrun {
namespace {

constexpr int kPopoverMargin = 8;
constexpr int kPopoverMaxHeight = 400;
constexpr int kSidePanelWidth = 200;

Argb onSurfaceArgb(double opacity) { return withAlpha(appTheme().scheme.onSurface, opacity); }

}  // namespace

KestrunDenseTextField* makeMetricSearchField(const MetricPickerTexts& texts) {
  OutlinedFieldBase::Config config;
  config.label = QString::fromStdString(texts.searchLabel);
  config.hint = QString::fromStdString(texts.searchHint);
  config.dense = true;
  config.clearFocusOnOutsideTap = false;
  auto* field = new KestrunDenseTextField(config);
  field->setPrefixWidget(new GlyphLabel(glyph::search, 16));
  return field;
}

namespace {

QWidget* metricPickerEmptyPanel(const std::pair<std::string, std::string>& texts, bool phone) {
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("metricPickerEmptyState"));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(16, 24, 16, 24);
  col->setSpacing(0);
  col->addWidget(new GlyphLabel(glyph::databaseZap, phone ? 28 : 24, withOpacity(argb(appTheme().scheme.onSurface), 0.6)), 0,
                 Qt::AlignHCenter);
  col->addSpacing(12);
  auto* title = new ThemedLabel(QString::fromStdString(texts.first), [] { return appTheme().text.titleSmall; });
  title->setAlignment(Qt::AlignHCenter);
  title->setWordWrap(true);
  col->addWidget(title);
  col->addSpacing(8);
  auto* message = new ThemedLabel(QString::fromStdString(texts.second), [] {
    return appTheme().text.bodySmall.withColor(onSurfaceArgb(0.7));
  });
  message->setAlignment(Qt::AlignHCenter);
  message->setWordWrap(true);
  col->addWidget(message);
  box->setMaximumWidth(phone ? 300 : 420);
  box->setMaximumHeight(260);
  return box;
}

}  // namespace

MetricPickerPopover::MetricPickerPopover(MetricPickerController& controller, QWidget* trigger,
                                         std::function<void(const KestrunQuerableMetric&)> onChoose, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      controller_(controller),
      trigger_(trigger),
      onChoose_(std::move(onChoose)) {
  setObjectName(QStringLiteral("metricPickerPopover"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPopoverMargin, kPopoverMargin, kPopoverMargin, kPopoverMargin);
  row->setSpacing(0);

  auto* main = new QWidget();
  auto* col = new QVBoxLayout(main);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  search_ = makeMetricSearchField(MetricPickerTexts::forLanguage(isFinnish(parent)));
  search_->lineEdit()->installEventFilter(this);
  connect(search_, &OutlinedFieldBase::textChanged, this, &MetricPickerPopover::onSearchChanged);
  col->addWidget(search_);
  recents_ = new MetricListCanvas();
  recents_->setObjectName(QStringLiteral("metricPickerRecents"));
  connect(recents_, &MetricListCanvas::entryActivated, this, [this](int i) { chooseEntry(recents_, i); });
  col->addWidget(recents_);
  list_ = new MetricListCanvas();
  list_->setObjectName(QStringLiteral("metricPickerList"));
  connect(list_, &MetricListCanvas::entryActivated, this, [this](int i) { chooseEntry(list_, i); });
  connect(list_, &MetricListCanvas::metricHovered, this, &MetricPickerPopover::onHovered);
  scroll_ = bareScrollAreaFor(list_);
  col->addWidget(scroll_, 1);
  empty_ = new QWidget();
  new QVBoxLayout(empty_);
  empty_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(empty_, 1);
  row->addWidget(main, 3);

  divider_ = new SurfaceFrame();
  static_cast<SurfaceFrame*>(divider_)->setStyleResolver([] { return SurfaceStyle{argb(appTheme().dividerColor)}; });
  divider_->setFixedWidth(1);
  row->addSpacing(8);
  row->addWidget(divider_);
  side_ = new QWidget();
  side_->setFixedWidth(kSidePanelWidth);
  auto* sideCol = new QVBoxLayout(side_);
  sideCol->setContentsMargins(12, 4, 4, 4);
  description_ = new ThemedLabel(QString(), [] { return appTheme().text.bodySmall; });
  description_->setObjectName(QStringLiteral("metricPickerDescription"));
  description_->setWordWrap(true);
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  sideCol->addWidget(description_);
  sideCol->addStretch(1);
  row->addWidget(side_);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { refresh(); });
}

QString MetricPickerPopover::searchText() const { return search_->text(); }

void MetricPickerPopover::setSearchText(const QString& text) {
  applyingText_ = true;
  search_->setText(text);
  applyingText_ = false;
}

QString MetricPickerPopover::sidePanelText() const { return description_->text(); }

void MetricPickerPopover::setSelectedVariable(std::optional<std::string> variable) {
  selected_ = std::move(variable);
  refresh();
}

void MetricPickerPopover::open(bool phone) {
  phone_ = phone;
  side_->setVisible(!phone);
  divider_->setVisible(!phone);
  refresh();
  placeUnderTrigger();
  show();
  raise();
  search_->lineEdit()->setFocus(Qt::PopupFocusReason);
}

void MetricPickerPopover::refresh() {
  const std::string text = search_->text().toStdString();
  std::vector<MetricListEntry> recent;
  const auto recentMetrics = controller_.shownRecentMetrics(text);
  if (!recentMetrics.empty()) {
    recent.push_back(MetricListEntry::caption(QString::fromUtf8(kMetricPickerRecentCaption)));
    for (const auto& m : recentMetrics) recent.push_back(MetricListEntry::forMetric(m, selected_ == m.variable));
    recent.push_back(MetricListEntry::divider());
  }
  recents_->setEntries(std::move(recent));
  recents_->setVisible(!recentMetrics.empty());

  std::vector<MetricListEntry> rows;
  for (const auto& row : controller_.rows()) {
    if (row.kind == MetricPickerController::Row::Kind::header) {
      const bool first = row.group == MetricPickerGroup::allSources;
      rows.push_back(MetricListEntry::header(
          QString::fromUtf8(first ? kMetricPickerAllSourcesTitle : kMetricPickerByIntegrationTitle),
          first ? QString::fromUtf8(kMetricPickerAllSourcesSubtitle) : QString(), !first && controller_.firstGroupSize() > 0));
      continue;
    }
    const auto& m = controller_.shownMetrics()[static_cast<size_t>(row.metricRow)];
    auto entry = MetricListEntry::forMetric(m, selected_ == m.variable, row.metricRow);
    entry.showBadge = row.metricRow < controller_.firstGroupSize();
    entry.showInfo = phone_;
    rows.push_back(std::move(entry));
  }
  list_->setEntries(std::move(rows));
  list_->setHighlight(controller_.highlight());
  description_->setText(QString::fromStdString(controller_.hoveredDescription().value_or("")));
  rebuildEmptyState();
  resizeToContent();
}

void MetricPickerPopover::rebuildEmptyState() {
  const bool empty = controller_.filtered().empty();
  auto* layout = empty_->layout();
  while (auto* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (empty) {
    const auto texts = metricPickerEmptyTexts(MetricPickerTexts::forLanguage(isFinnish(parentWidget())),
                                              search_->text().toStdString());
    QWidget* panel = metricPickerEmptyPanel(texts, phone_);
    layout->addWidget(panel);
    panel->show();  // a child added to a shown parent stays hidden until shown
  }
  empty_->setVisible(empty);
  scroll_->setVisible(!empty);
}

void MetricPickerPopover::resizeToContent() {
  const int width = phone_ ? 300 : 600;
  int content = search_->sizeHint().height() + 8;
  if (recents_->isVisibleTo(this)) content += recents_->contentHeight() + 8;
  content += empty_->isVisibleTo(this) ? empty_->sizeHint().height() : list_->contentHeight();
  setFixedSize(width, std::min(kPopoverMaxHeight, content + 2 * kPopoverMargin));
}

void MetricPickerPopover::placeUnderTrigger() {
  if (!trigger_) return;
  QPoint pos = trigger_->mapToGlobal(QPoint(0, trigger_->height() + 4));
  if (const QScreen* screen = trigger_->screen()) {
    const QRect area = screen->availableGeometry();
    if (pos.y() + height() > area.bottom() && trigger_->mapToGlobal(QPoint(0, 0)).y() - height() - 4 >= area.top())
      pos.setY(trigger_->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
    pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - width())));
  }
  move(pos);
}

void MetricPickerPopover::onSearchChanged(const QString& text) {
  if (applyingText_) return;
  controller_.applyQuery(text.toStdString());
  scroll_->verticalScrollBar()->setValue(0);
  refresh();
}

void MetricPickerPopover::onHovered(int metricRow) {
  if (phone_) return;
  controller_.hoverMetricRow(metricRow);
  list_->setHighlight(controller_.highlight());
  description_->setText(QString::fromStdString(controller_.hoveredDescription().value_or("")));
}

void MetricPickerPopover::chooseEntry(const MetricListCanvas* canvas, int entryIndex) {
  if (entryIndex < 0 || entryIndex >= static_cast<int>(canvas->entries().size())) return;
  const KestrunQuerableMetric metric = canvas->entries()[static_cast<size_t>(entryIndex)].metric;
  if (onChoose_) onChoose_(metric);
}

void MetricPickerPopover::showHighlight() {
  list_->setHighlight(controller_.highlight());
  const QRect r = list_->metricRowRect(controller_.highlight());
  if (!r.isEmpty()) scroll_->ensureVisible(r.center().x(), r.center().y(), 0, r.height() / 2 + 1);
}

bool MetricPickerPopover::eventFilter(QObject* watched, QEvent* event) {
  if (watched != search_->lineEdit() || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Escape:
      close();
      return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
      // Only the first press of a held key moves the highlight.
      if (!key->isAutoRepeat()) {
        controller_.handleKey(key->key() == Qt::Key_Down ? MetricPickerController::Key::down
                                                         : MetricPickerController::Key::up);
        showHighlight();
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!key->isAutoRepeat())
        if (const auto metric = controller_.handleKey(MetricPickerController::Key::enter)) {
          if (onChoose_) onChoose_(*metric);
        }
      return true;
    default: return QWidget::eventFilter(watched, event);
  }
}

void MetricPickerPopover::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) close();
  else QWidget::keyPressEvent(e);
}

void MetricPickerPopover::mousePressEvent(QMouseEvent* e) {
  if (!rect().contains(e->position().toPoint())) {
    // A press on the trigger closes the popover without reaching the trigger, which would open it again.
    if (trigger_ && trigger_->rect().contains(trigger_->mapFromGlobal(e->globalPosition().toPoint())))
      setAttribute(Qt::WA_NoMouseReplay);
    close();
    return;
  }
  QWidget::mousePressEvent(e);
}

void MetricPickerPopover::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  emit opened();
}

void MetricPickerPopover::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  emit closed();
}

void MetricPickerPopover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KitTheme& k = kitTheme();
  p.setPen(QPen(argb(k.border), 1));
  p.setBrush(argb(k.popover));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), k.radius, k.radius);
}

}  // namespace kestrun
