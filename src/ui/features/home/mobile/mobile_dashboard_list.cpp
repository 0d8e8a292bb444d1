#include "ui/features/home/mobile/mobile_dashboard_list.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/features/home/dashboard_host.h"
#include "ui/features/home/managers/overlay_manager.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/common/empty_dashboard_state.h"
#include "ui/kestrun_ui_library/common/scroll_controller.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {

namespace {

constexpr char32_t kReorderGlyph = 0xE0EB;
constexpr char32_t kAddGlyph = 0xE1C1;

QString text(const QWidget* context, const char* en, const char* fi) {
  return QString::fromUtf8(isFinnish(context) ? fi : en);
}

// The tile at its preset's height for the list's width; the list sets that width.
class MobileWidgetFrame : public QWidget {
 public:
  MobileWidgetFrame(const KestrunWidgetSpecV2& widget, QWidget* tile) : widget_(widget), tile_(tile) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tile);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyWidth(358);
  }
  void applyWidth(int width) {
    const auto size = mobileFrameSize(widget_, width);
    double h = size.minHeight;
    if (!size.fixed()) {
      const int wanted = std::max(tile_->heightForWidth(width), tile_->minimumSizeHint().height());
      h = std::clamp<double>(wanted, size.minHeight, size.maxHeight);
    }
    setFixedHeight(static_cast<int>(h));
  }

 private:
  KestrunWidgetSpecV2 widget_;
  QWidget* tile_;
};

// The edit outline and the AI highlight, drawn over the tile and letting every press through.
class FrameDecoration : public QWidget {
 public:
  explicit FrameDecoration(MobileDashboardListItem* item) : QWidget(item), item_(item) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override { item_->paintDecoration(this); }

 private:
  MobileDashboardListItem* item_;
};

}  // namespace

MobileResizeHandle::MobileResizeHandle(const KestrunWidgetSpecV2& widget, std::function<void(int64_t)> onHeightChanged,
                                       QWidget* parent)
    : QWidget(parent), current_(mobilePresetOf(widget)), onHeightChanged_(std::move(onHeightChanged)) {
  setObjectName(QStringLiteral("mobileResizeHandle"));
  const QString size = text(parent, "Size", "Koko");
  setAccessibleName(size);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(new ThemedLabel(size, [] { return appTheme().text.labelMedium; }));
  control_ = new KestrunSegmentedControl(
      {text(parent, "Compact", "Kompakti"), text(parent, "Normal", "Normaali"), text(parent, "Tall", "Korkea")},
      static_cast<int>(current_), [this](int index) { setPreset(static_cast<MobileResizePreset>(index)); });
  row->addWidget(control_, 1);
}

void MobileResizeHandle::setWidget(const KestrunWidgetSpecV2& widget) {
  const auto preset = mobilePresetOf(widget);
  if (preset == current_) return;
  current_ = preset;
  control_->setSelectedIndex(static_cast<int>(preset));
}

void MobileResizeHandle::setPreset(MobileResizePreset preset) {
  if (preset == current_) return;
  current_ = preset;
  control_->setSelectedIndex(static_cast<int>(preset));
  if (onHeightChanged_) onHeightChanged_(smallScreenHeightOf(preset));
}

MobileDashboardListItem::MobileDashboardListItem(const KestrunWidgetSpecV2& widget, int, bool isEditing, QWidget* tile,
                                                 bool isHighlighted, std::function<void(int64_t)> onHeightChanged,
                                                 QWidget* parent)
    : QWidget(parent), id_(widget.id()), editing_(isEditing), highlighted_(isHighlighted) {
  setObjectName(QStringLiteral("mobileDashboardListItem"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  frame_ = new MobileWidgetFrame(widget, tile);
  col->addWidget(frame_);
  if (isEditing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* handle = new GlyphLabel(kReorderGlyph, 20);
    handle->setObjectName(QStringLiteral("mobileReorderHandle"));
    handle->setFixedSize(44, 44);
    const QString reorder = text(parent, "Reorder", "Järjestä");
    handle->setToolTip(reorder);
    handle->setAccessibleName(reorder);
    handle->setCursor(Qt::OpenHandCursor);
    reorder_ = handle;
    row->addWidget(handle);
    if (mobileFrameSupportsResize(widget.view())) {
      resize_ = new MobileResizeHandle(widget, std::move(onHeightChanged), parent);
      row->addWidget(resize_, 1);
    } else {
      row->addStretch(1);
    }
    col->addLayout(row);
  }
  decoration_ = new FrameDecoration(this);
  if (isHighlighted) {
    if (shouldReduceMotion(parent)) {
      highlight_ = 1;
    } else {
      auto* a = new QVariantAnimation(this);
      a->setDuration(350);
      a->setStartValue(0.0);
      a->setEndValue(1.0);
      connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        highlight_ = v.toDouble();
        decoration_->update();
      });
      a->start(QAbstractAnimation::DeleteWhenStopped);
    }
  }
}

void MobileDashboardListItem::applyWidth(int width) { static_cast<MobileWidgetFrame*>(frame_)->applyWidth(width); }

void MobileDashboardListItem::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  decoration_->setGeometry(frame_->geometry());
  decoration_->raise();
}

void MobileDashboardListItem::paintDecoration(QWidget* surface) const {
  if (!editing_ && !highlighted_) return;
  QPainter p(surface);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(surface->rect()).adjusted(1, 1, -1, -1);
  if (highlighted_) {
    QColor accent = argb(aiAccentColor(ThemeManager::instance().brightness()));
    QColor glow = accent;
    glow.setAlphaF(0.25 * highlight_);
    p.setPen(QPen(glow, 6));
    p.drawRoundedRect(r, 10, 10);
    accent.setAlphaF(highlight_);
    p.setPen(QPen(accent, 2));
    p.drawRoundedRect(r, 10, 10);
  } else {
    p.setPen(QPen(argb(appTheme().scheme.primary), 1.5));
    p.drawRoundedRect(r, 10, 10);
  }
}

MobileDashboardList::MobileDashboardList(DashboardHost* host, const HomeDashboardActions& actions, Options options,
                                         QWidget* parent)
    : QWidget(parent), host_(host), o_(std::move(options)), stack_(new QStackedLayout(this)), scroll_(new QScrollArea) {
  setObjectName(QStringLiteral("mobileDashboardList"));
  callbacks_ = home::tileCallbacksFrom(actions, this);
  onAddWidget_ = actions.onAddWidget;
  auto* spinnerBox = new QWidget;
  (new QVBoxLayout(spinnerBox))->addWidget(new KestrunIconSvgBouncySpinAnimated(KestrunSvgVariant::bike), 0, Qt::AlignCenter);
  spinner_ = spinnerBox;
  stack_->addWidget(spinner_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  stack_->addWidget(scroll_);
  if (host_) {
    host_->gridScrollController().attach(scroll_);
    connect(host_, &DashboardHost::selectedDashboardChanged, this, [this] { rebuild(); });
    connect(host_, &DashboardHost::isLoadingDashboardsChanged, this, [this] { rebuild(); });
    connect(host_, &DashboardHost::isEditingDashboardChanged, this, [this] { rebuild(); });
    connect(&host_->overlayManager(), &OverlayManager::copyWithAdditionsStateChanged, this, [this] { rebuild(); });
  }
  rebuild();
}

QString MobileDashboardList::shownState() const {
  if (stack_->currentWidget() == spinner_) return QStringLiteral("spinner");
  if (empty_ && stack_->currentWidget() == empty_) return QStringLiteral("empty");
  return QStringLiteral("list");
}

std::vector<MobileDashboardListItem*> MobileDashboardList::items() const {
  std::vector<MobileDashboardListItem*> out;
  for (const auto& i : items_)
    if (i) out.push_back(i);
  return out;
}

void MobileDashboardList::rebuild() {
  if (!host_) return;
  if (host_->isLoadingDashboards()) {
    stack_->setCurrentWidget(spinner_);
    return;
  }
  const auto widgets = host_->getMobileListOrderedWidgets();
  if (widgets.empty()) {
    if (!empty_) {
      auto* box = new QWidget;
      auto* col = new QVBoxLayout(box);
      col->setContentsMargins(12, 12, 12, static_cast<int>(o_.bottomPadding) + 24);
      col->addStretch(1);
      col->addWidget(new EmptyDashboardState({.contentBuilder = {},
                                              .onAddWidget =
                                                  [this] {
                                                    if (!host_) return;
                                                    host_->setEditingDashboard(true);
                                                    if (onAddWidget_) onAddWidget_(0, 0, false);
                                                  },
                                              .onAddLane = {},
                                              .message = QStringLiteral("No widgets yet")}));
      col->addStretch(1);
      empty_ = box;
      stack_->addWidget(empty_);
    }
    stack_->setCurrentWidget(empty_);
    return;
  }
  const bool editing = host_->isEditingDashboard();
  const auto& copy = host_->overlayManager().copyWithAdditionsState();
  const std::string highlighted = copy ? copy->sourceWidget.id() : std::string();
  const int offset = scroll_->verticalScrollBar()->value();
  if (QWidget* old = scroll_->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  listLayout_ = new QVBoxLayout(content);
  listLayout_->setContentsMargins(12, 12, 12, static_cast<int>(o_.bottomPadding) + 24);
  listLayout_->setSpacing(12);
  items_.clear();
  for (size_t i = 0; i < widgets.size(); ++i) {
    const auto& w = widgets[i];
    auto* tile = new home::DashboardWidgetWithActionButtons(host_, w, callbacks_, editing);
    std::function<void(int64_t)> onHeightChanged;
    if (editing)
      onHeightChanged = [host = host_, w](int64_t height) {
        if (host) host->updateWidget(w.copyWithLayout({.smallScreenHeight = height}), w.id());
      };
    auto* item = new MobileDashboardListItem(w, static_cast<int>(i), editing, tile, w.id() == highlighted,
                                             std::move(onHeightChanged), this);
    item->setParent(content);
    if (item->reorderHandle()) item->reorderHandle()->installEventFilter(this);
    listLayout_->addWidget(item);
    items_.push_back(item);
  }
  listLayout_->addStretch(1);
  scroll_->setWidget(content);
  applyItemWidths();
  scroll_->verticalScrollBar()->setValue(offset);
  stack_->setCurrentWidget(scroll_);
}

void MobileDashboardList::applyItemWidths() {
  const int width = std::max(1, scroll_->viewport()->width() - 24);
  for (auto* item : items()) item->applyWidth(width);
}

void MobileDashboardList::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  applyItemWidths();
}

bool MobileDashboardList::eventFilter(QObject* watched, QEvent* event) {
  try {
    auto* e = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        for (size_t i = 0; i < items_.size(); ++i)
          if (items_[i] && items_[i]->reorderHandle() == watched) {
            drag_ = Drag{static_cast<int>(i), static_cast<int>(e->globalPosition().y()), items_[i]->pos()};
            items_[i]->raise();
            return true;
          }
        return false;
      case QEvent::MouseMove:
        if (!drag_) return false;
        if (auto* item = items_[static_cast<size_t>(drag_->from)].data())
          item->move(drag_->startPos + QPoint(0, static_cast<int>(e->globalPosition().y()) - drag_->pressY));
        return true;
      case QEvent::MouseButtonRelease:
        if (!drag_) return false;
        finishReorder();
        return true;
      default:
        return false;
    }
  } catch (const std::exception& ex) {
    qWarning("Reordering the dashboard list failed: %s", ex.what());
    drag_.reset();
    return true;
  }
}

void MobileDashboardList::finishReorder() {
  const Drag d = *drag_;
  drag_.reset();
  auto* moving = items_[static_cast<size_t>(d.from)].data();
  if (!moving || !host_) return;
  // The new index in "insert before" terms: past the items whose middle the dragged item's middle passed.
  const int middle = moving->geometry().center().y();
  int newIndex = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (static_cast<int>(i) == d.from || !items_[i]) continue;
    if (items_[i]->geometry().center().y() < middle) newIndex = static_cast<int>(i) + 1;
  }
  listLayout_->invalidate();
  listLayout_->activate();
  if (host_->isEditingDashboard() && newIndex != d.from && newIndex != d.from + 1)
    host_->reorderMobileListWidgets(d.from, newIndex);
}

QWidget* MobileHomeDashboardEditActions::buildDoneButton(QWidget* context, DashboardHost* rawHost) {
  if (!rawHost || !rawHost->isEditingDashboard()) return nullptr;
  const QPointer<DashboardHost> host(rawHost);
  auto* button = new KestrunButton(rawHost->hasUnsavedChanges() ? text(context, "Save now", "Tallenna nyt")
                                                                : text(context, "Done", "Valmis"),
                                   [host] {
                                     if (host) host->toggleDashboardEditing();
                                   });
  button->setObjectName(QStringLiteral("mobile_dashboard_edit_done"));
  button->setButtonTooltip(text(context, "Save changes", "Tallenna muutokset"));
  return button;
}

QWidget* MobileHomeDashboardEditActions::buildAddWidgetButton(QWidget* context, DashboardHost* rawHost) {
  if (!rawHost || !rawHost->isEditingDashboard()) return nullptr;
  const auto dashboard = rawHost->selectedDashboard();
  if (!dashboard || dashboard->layoutType != DashboardLayoutType::grid) return nullptr;
  const QPointer<DashboardHost> host(rawHost);
  const QPointer<QWidget> ctx(context);
  KestrunIconButton::Options o;
  o.tooltip = text(context, "Add widget", "Lisää widgetti");
  o.size = 16;
  auto* button = new KestrunIconButton(kAddGlyph, [host, ctx] {
    if (host) host->openAddWidgetDialog(ctx);
  }, o);
  button->setObjectName(QStringLiteral("mobile_dashboard_add_widget"));
  return button;
}

}  // namespace kestrun
