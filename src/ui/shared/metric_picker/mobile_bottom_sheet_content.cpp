#include "ui/shared/metric_picker/mobile_bottom_sheet_content.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/ui_rules/metric_picker/metric_picker_controller.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/info_box/kestrun_info_boxes.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/metric_picker/metric_list_canvas.h"
#include "ui/shared/metric_picker/metric_picker_popover.h"

namespace kestrun {
namespace {

ModalOverlay* enclosingOverlay(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* overlay = qobject_cast<ModalOverlay*>(w)) return overlay;
  return nullptr;
}

MetricListEntry sheetItem(const KestrunQuerableMetric& m, const std::optional<KestrunQuerableMetric>& selected) {
  auto entry = MetricListEntry::forMetric(m, selected && selected->variable == m.variable);
  entry.showDescription = true;
  entry.showCheck = true;
  return entry;
}

}  // namespace

MobileBottomSheetContent::MobileBottomSheetContent(Params params, QWidget* parent)
    : SurfaceFrame(parent),
      params_(std::move(params)),
      controller_(std::make_unique<MobileMetricSheetController>(params_.items, params_.recentMetrics)) {
  setObjectName(QStringLiteral("metricPickerSheet"));
  setStyleResolver([] { return bottomSheetSurfaceStyle(); });
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 12, 0, 16);  // the bottom gap: the safe-area inset (none here) and 16 px
  col->setSpacing(0);
  if (!params_.label.isEmpty()) {
    auto* title = new ThemedLabel(params_.label, [] { return appTheme().text.titleMedium.withWeight(600); });
    title->setContentsMargins(16, 4, 16, 4);
    col->addWidget(title);
  }
  MetricPickerTexts texts;
  texts.searchLabel = params_.searchLabel.toStdString();
  texts.searchHint = params_.searchHint.toStdString();
  search_ = makeMetricSearchField(texts);
  auto* searchBox = new QWidget();
  auto* sl = new QVBoxLayout(searchBox);
  sl->setContentsMargins(8, 8, 8, 8);
  sl->addWidget(search_);
  col->addWidget(searchBox);

  MetricListStyle style;
  style.metricRowHeight = 44;
  style.largeTitle = true;
  style.selectedOpacity = 0.1;
  style.spacing = 4;
  style.horizontalInset = 8;
  style.hoverFollowsMouse = true;
  recents_ = new MetricListCanvas(style);
  recents_->setObjectName(QStringLiteral("metricPickerSheetRecents"));
  connect(recents_, &MetricListCanvas::entryActivated, this,
          [this](int i) { choose(recents_->entries()[static_cast<size_t>(i)].metric); });
  col->addWidget(recents_);
  results_ = new MetricListCanvas(style);
  results_->setObjectName(QStringLiteral("metricPickerSheetResults"));
  connect(results_, &MetricListCanvas::entryActivated, this,
          [this](int i) { choose(results_->entries()[static_cast<size_t>(i)].metric); });
  scroll_ = bareScrollAreaFor(results_);
  col->addWidget(scroll_, 1);
  emptyHolder_ = new QWidget();
  new QVBoxLayout(emptyHolder_);
  emptyHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(emptyHolder_, 1);

  search_->setText(params_.initialQuery);
  connect(search_, &OutlinedFieldBase::textChanged, this, &MobileBottomSheetContent::updateFilteredItems);
  updateFilteredItems(params_.initialQuery);
}

MobileBottomSheetContent::~MobileBottomSheetContent() = default;

void MobileBottomSheetContent::updateFilteredItems(const QString& query) {
  controller_->setQuery(query.toStdString());
  std::vector<MetricListEntry> recent;
  if (controller_->showsRecents()) {
    recent.push_back(MetricListEntry::caption(QString::fromUtf8(kMetricPickerRecentCaption)));
    for (const auto& m : controller_->recentMetrics()) recent.push_back(sheetItem(m, params_.selectedMetric));
    recent.push_back(MetricListEntry::divider());
  }
  recents_->setEntries(std::move(recent));
  recents_->setVisible(controller_->showsRecents());

  std::vector<MetricListEntry> rows;
  for (const auto& m : controller_->results()) rows.push_back(sheetItem(m, params_.selectedMetric));
  results_->setEntries(std::move(rows));
  scroll_->verticalScrollBar()->setValue(0);

  const bool empty = controller_->results().empty();
  if (empty_) {
    delete empty_;
    empty_ = nullptr;
  }
  if (empty) {
    const bool typed = !query.trimmed().isEmpty();
    KestrunEmptyStateOptions o;
    o.compact = true;
    o.iconWidget = new GlyphLabel(glyph::databaseZap, 28, withOpacity(argb(appTheme().scheme.onSurface), 0.65));
    o.title = typed ? params_.noResultsTitle : params_.emptyTitle;
    o.message = typed ? params_.noResultsMessage : params_.emptyMessage;
    empty_ = new KestrunEmptyState(o);
    empty_->setObjectName(QStringLiteral("metricPickerSheetEmptyState"));
    emptyHolder_->layout()->addWidget(empty_);
    empty_->show();
  }
  emptyHolder_->setVisible(empty);
  scroll_->setVisible(!empty);
}

void MobileBottomSheetContent::choose(const KestrunQuerableMetric& metric) {
  const KestrunQuerableMetric chosen = metric;
  auto onSelected = params_.onSelected;
  // Closing the sheet destroys this view: nothing of it is touched afterwards.
  if (ModalOverlay* overlay = enclosingOverlay(this)) overlay->finish(std::nullopt);
  if (onSelected) onSelected(chosen);
}

MobileBottomSheetContent* showMobileMetricSheet(QWidget* context, MobileBottomSheetContent::Params params) {
  auto* overlay = new ModalOverlay(context, QColor(0, 0, 0, 138), true);
  auto* sheet = new MobileBottomSheetContent(std::move(params));
  QWidget* window = hostWindowOf(context);
  const double height = window ? window->height() : 800;
  overlay->setPanel(sheet, ModalOverlay::Placement::bottom, -1, height * 0.7);
  sheet->searchField()->lineEdit()->setFocus(Qt::OtherFocusReason);
  return sheet;
}

}  // namespace kestrun
