#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPromise>
#include <QScrollArea>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/kernel/errors.h"
#include "core/ui_rules/overlay_geometry.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

// One row of the desktop menu or of the phone sheet.
class MenuRow : public KestrunButtonBase {
 public:
  MenuRow(const KestrunMenuItem& item, bool sheet, int indent, std::function<void()> onPressed)
      : KestrunButtonBase(std::move(onPressed), nullptr), item_(item), sheet_(sheet), indent_(indent) {
    setText(item.label);
    setAccessibleName(item.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    interactiveFlag_ = item.enabled || item.isParent();
    setProperty("menuEnabled", item.enabled);
  }
  QSize sizeHint() const override {
    const QFont f = appTheme().text.labelMedium.font();
    const int w = QFontMetrics(f).horizontalAdvance(item_.label) + 16 + 16 + 8 + 40 + 16 * indent_;
    return {w, sheet_ ? 48 : 32};
  }
  void setRotation(double r) {
    rotation_ = r;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = appTheme();
    const KitTheme& k = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!item_.enabled && !item_.isParent()) p.setOpacity(0.5);
    if (hovered_ && isInteractive()) {
      p.setPen(Qt::NoPen);
      p.setBrush(argb(k.accent));
      p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 4, 4);
    }
    const double left = (sheet_ ? 12 : 8) + 16 * indent_;
    const QColor textColor = item_.textColor.value_or(argb(t.text.labelMedium.color));
    if (item_.icon) {
      p.setFont(iconFont(sheet_ ? 20 : 16));
      p.setPen(item_.iconColor.value_or(argb(t.iconColor)));
      p.drawText(QRectF(left, 0, sheet_ ? 20 : 16, height()), Qt::AlignCenter, glyphText(item_.icon));
    }
    const double textLeft = left + (sheet_ ? 32 : 24);
    QFont f = t.text.labelMedium.font();
    if (sheet_) f.setPixelSize(15);
    p.setFont(f);
    p.setPen(textColor);
    p.drawText(QRectF(textLeft, 0, width() - textLeft - 40, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(item_.label, Qt::ElideRight, width() - static_cast<int>(textLeft) - 40));
    const QRectF trailingRect(width() - 36, 0, 28, height());
    if (!item_.trailing.isEmpty()) {
      p.setFont(t.text.labelSmall.font());
      p.setPen(argb(k.mutedForeground));
      p.drawText(QRectF(width() - 120, 0, 112, height()), Qt::AlignVCenter | Qt::AlignRight, item_.trailing);
    } else if (item_.isParent()) {
      p.save();
      p.translate(trailingRect.center());
      p.rotate((sheet_ ? rotation_ : -0.25) * 360.0);
      p.setFont(iconFont(16));
      p.setPen(argb(t.iconColor));
      p.drawText(QRectF(-8, -8, 16, 16), Qt::AlignCenter, glyphText(glyph::chevronDown));
      p.restore();
    }
  }

 private:
  KestrunMenuItem item_;
  bool sheet_;
  int indent_;
  double rotation_ = 0;
};

}  // namespace

// ---- desktop menu

KitContextMenu::KitContextMenu(std::vector<KestrunMenuItem> items, QWidget* parent, std::optional<double> fixedWidth,
                               double minWidth, bool scrollCapped)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), items_(std::move(items)) {
  setObjectName(QStringLiteral("kitContextMenu"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  parentMenu_ = qobject_cast<KitContextMenu*>(parent);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  outer->setSpacing(0);
  QWidget* host = this;
  QVBoxLayout* rowsLayout = outer;
  QScrollArea* scroll = nullptr;
  if (scrollCapped) {
    // The entries of a parent with a maximum height scroll in one column at most 300 high.
    scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("submenuScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(300);
    host = new QWidget();
    rowsLayout = new QVBoxLayout(host);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    const KestrunMenuItem& item = items_[i];
    auto* row = new MenuRow(item, false, 0, {});
    QPointer<KitContextMenu> self(this);
    const int index = static_cast<int>(i);
    row->setOnPressed([self, index, row] {
      if (!self) return;
      const KestrunMenuItem& it = self->items_[static_cast<size_t>(index)];
      if (it.isParent()) {
        self->openSubmenuFor(index, row->mapToGlobal(QPoint(row->width(), 0)));
        return;
      }
      auto tap = it.onTap;
      self->closeAll();
      if (tap) tap();
    });
    row->installEventFilter(this);
    rows_.push_back(row);
    rowsLayout->addWidget(row);
  }
  if (scroll) {
    scroll->setWidget(host);
    outer->addWidget(scroll);
  }
  if (fixedWidth) setFixedWidth(static_cast<int>(*fixedWidth));
  else setMinimumWidth(static_cast<int>(qMin(minWidth, 300.0)));
  setMaximumWidth(fixedWidth ? static_cast<int>(*fixedWidth) : 300);
  adjustSize();
}

KitContextMenu::~KitContextMenu() = default;

QWidget* KitContextMenu::rowAt(int index) const { return rows_.value(index); }

void KitContextMenu::popupAt(const QPoint& globalTopLeft) {
  move(globalTopLeft);
  show();
  raise();
  setFocus();
}

void KitContextMenu::openSubmenuFor(int index, const QPoint& globalTopLeft) {
  if (submenu_) submenu_->close();
  const KestrunMenuItem& item = items_[static_cast<size_t>(index)];
  submenu_ = new KitContextMenu(item.subItems, this, std::nullopt, 128, item.submenuMaxHeight.has_value());
  submenu_->popupAt(globalTopLeft);
}

void KitContextMenu::closeAll() {
  KitContextMenu* top = this;
  while (top->parentMenu_) top = top->parentMenu_;
  top->close();
}

void KitContextMenu::hideEvent(QHideEvent* e) {
  if (submenu_) submenu_->close();
  QWidget::hideEvent(e);
  emit closed();
}

void KitContextMenu::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

void KitContextMenu::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(argb(t.popupMenuBorder), 0.5));
  p.setBrush(argb(kitTheme().popover));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kitTheme().radius, kitTheme().radius);
}

QFuture<void> showMenu(QWidget* context, std::vector<KestrunMenuItem> items, const KestrunMenuPosition& position,
                       std::optional<double> fixedWidth, double minWidth, QPoint offset) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QWidget* window = hostWindowOf(context);
  auto* menu = new KitContextMenu(std::move(items), window, fixedWidth, minWidth);
  QObject::connect(menu, &KitContextMenu::closed, menu, [promise] {
    if (!promise->future().isFinished()) promise->finish();
  });
  QObject::connect(menu, &QObject::destroyed, [promise] {
    if (!promise->future().isFinished()) promise->finish();
  });
  const QPoint local(static_cast<int>(position.left) + offset.x(), static_cast<int>(position.top) + offset.y());
  menu->popupAt(window ? window->mapToGlobal(local) : local);
  return promise->future();
}

QRectF kestrunMenuButtonRect(const QWidget* button) {
  const QWidget* window = button->window();
  const QPoint origin = button->mapTo(window, QPoint(0, 0));
  return QRectF(origin, button->size());
}

KestrunMenuPosition leftAlignedKestrunMenuPosition(const QWidget* button) {
  const QRectF r = kestrunMenuButtonRect(button);
  const QWidget* w = button->window();
  const auto p = leftAlignedMenuPosition({r.x(), r.y(), r.width(), r.height()}, w->width(), w->height());
  return {p.left, p.top, p.right, p.bottom};
}

KestrunMenuPosition anchoredKestrunMenuPosition(const QWidget* button) {
  const QRectF r = kestrunMenuButtonRect(button);
  const QWidget* w = button->window();
  const auto p = anchoredMenuPosition({r.x(), r.y(), r.width(), r.height()}, w->width(), w->height());
  return {p.left, p.top, p.right, p.bottom};
}

// ---- phone presentations

namespace {

// A section of the sheet menu that expands in place.
class ExpandableSection : public QWidget {
 public:
  ExpandableSection(const KestrunMenuItem& item, int indent, std::function<QList<QWidget*>(int)> buildChildren)
      : anim_(new QVariantAnimation(this)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    header_ = new MenuRow(item, true, indent, [this] { toggle(); });
    col->addWidget(header_);
    body_ = new QWidget();
    auto* bl = new QVBoxLayout(body_);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    for (QWidget* c : buildChildren(indent + 1)) bl->addWidget(c);
    body_->setMaximumHeight(0);
    col->addWidget(body_);
    anim_->setDuration(shouldReduceMotion() ? 0 : 250);
    anim_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toDouble()); });
  }
  bool isExpanded() const { return expanded_; }
  void toggle() {
    expanded_ = !expanded_;
    anim_->stop();
    anim_->setStartValue(value_);
    anim_->setEndValue(expanded_ ? 1.0 : 0.0);
    if (anim_->duration() == 0) apply(expanded_ ? 1.0 : 0.0);
    else anim_->start();
  }

 private:
  void apply(double v) {
    value_ = v;
    body_->setMaximumHeight(static_cast<int>(body_->sizeHint().height() * v));
    header_->setRotation(0.5 * v * 0.5);  // a quarter turn when expanded
  }
  MenuRow* header_;
  QWidget* body_;
  QVariantAnimation* anim_;
  bool expanded_ = false;
  double value_ = 0;
};

QList<QWidget*> sheetTiles(const std::vector<KestrunMenuItem>& items, int indent, QPointer<ModalOverlay> overlay) {
  QList<QWidget*> out;
  for (const KestrunMenuItem& item : items) {
    if (item.isParent()) {
      out.push_back(new ExpandableSection(item, indent, [sub = item.subItems, overlay](int level) {
        return sheetTiles(sub, level, overlay);
      }));
      continue;
    }
    auto tap = item.onTap;
    const bool enabled = item.enabled;
    out.push_back(new MenuRow(item, true, indent, [overlay, tap, enabled] {
      if (!enabled) return;
      if (overlay) overlay->finish(std::nullopt);  // close first, then act
      if (tap) tap();
    }));
  }
  return out;
}

QFuture<void> asVoid(QFuture<std::optional<int>> f) {
  return f.then([](std::optional<int>) {});
}

QFuture<void> showSheetMenu(QWidget* context, const std::vector<KestrunMenuItem>& items) {
  auto* overlay = new ModalOverlay(context, QColor::fromRgba(0x8A000000), true);
  auto* sheet = new SurfaceFrame();
  sheet->setObjectName(QStringLiteral("sheetMenu"));
  sheet->setStyleResolver([] { return bottomSheetSurfaceStyle(); });
  auto* col = new QVBoxLayout(sheet);
  col->setContentsMargins(16, 16 + 8, 16, 16 + 16);
  col->setSpacing(0);
  auto* handleRow = new QHBoxLayout();
  auto* handle = new SurfaceFrame();
  handle->setFixedSize(40, 4);
  handle->setSurfaceStyle({QColor::fromRgba(0xFFE0E0E0), Qt::transparent, 0, 2});
  handleRow->addStretch(1);
  handleRow->addWidget(handle);
  handleRow->addStretch(1);
  col->addLayout(handleRow);
  col->addSpacing(24);
  const QList<QWidget*> tiles = sheetTiles(items, 0, overlay);
  QList<QGraphicsOpacityEffect*> effects;
  for (int i = 0; i < tiles.size(); ++i) {
    auto* effect = new QGraphicsOpacityEffect(tiles[i]);
    effect->setOpacity(0);
    tiles[i]->setGraphicsEffect(effect);
    tiles[i]->setProperty("tileIndex", i);
    effects.push_back(effect);
    col->addWidget(tiles[i]);
  }
  QWidget* window = hostWindowOf(context);
  overlay->setPanel(sheet, ModalOverlay::Placement::bottom, -1, window ? window->height() * 0.9 : -1);
  auto* run = new QVariantAnimation(sheet);
  run->setObjectName(QStringLiteral("sheetMenuRun"));
  run->setDuration(shouldReduceMotion() ? 0 : 400);
  run->setStartValue(0.0);
  run->setEndValue(1.0);
  auto applyRun = [effects](double t) {
    for (int i = 0; i < effects.size(); ++i) effects[i]->setOpacity(std::clamp(sheetMenuTileValue(i, t), 0.0, 1.0));
  };
  QObject::connect(run, &QVariantAnimation::valueChanged, sheet, [applyRun](const QVariant& v) { applyRun(v.toDouble()); });
  QObject::connect(run, &QVariantAnimation::finished, sheet, [applyRun] { applyRun(1.0); });
  if (run->duration() == 0) applyRun(1.0);
  else run->start(QAbstractAnimation::DeleteWhenStopped);
  return asVoid(overlay->future());
}

QFuture<void> showActionSheet(QWidget* context, const std::vector<KestrunMenuItem>& items) {
  // Flatten one level: a disabled top-level entry goes with its sub-items; then only enabled entries remain.
  std::vector<KestrunMenuItem> entries;
  for (const auto& item : items) {
    if (!item.enabled) continue;
    if (item.isParent()) {
      for (const auto& sub : item.subItems)
        if (sub.enabled) entries.push_back(sub);
    } else {
      entries.push_back(item);
    }
  }
  auto* overlay = new ModalOverlay(context, QColor::fromRgba(0x66000000), true);
  QPointer<ModalOverlay> guard(overlay);
  auto* panel = new QWidget();
  panel->setObjectName(QStringLiteral("actionSheet"));
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(8, 8, 8, 8);
  col->setSpacing(8);
  auto* group = new SurfaceFrame();
  group->setStyleResolver([] { return SurfaceStyle{argb(appTheme().scheme.surfaceContainerHigh), Qt::transparent, 0, 14}; });
  auto* gl = new QVBoxLayout(group);
  gl->setContentsMargins(0, 4, 0, 4);
  gl->setSpacing(0);
  for (const auto& entry : entries) {
    KestrunMenuItem shown = entry;
    if (!shown.iconColor) shown.iconColor = QColor(Qt::white);
    shown.subItems.clear();
    auto tap = entry.onTap;
    gl->addWidget(new MenuRow(shown, true, 0, [guard, tap] {
      if (guard) guard->finish(std::nullopt);
      if (tap) tap();
    }));
  }
  col->addWidget(group);
  auto* cancel = new MaterialTextButton(QStringLiteral("Cancel"), [guard] {
    if (guard) guard->finish(std::nullopt);
  });
  cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  col->addWidget(cancel);
  overlay->setPanel(panel, ModalOverlay::Placement::bottom);
  return asVoid(overlay->future());
}

}  // namespace

QFuture<void> showKestrunContextMenu(QWidget* context, std::vector<KestrunMenuItem> items, bool /*isAction*/,
                                     std::optional<KestrunMobileMenuPresentation> mobilePresentation,
                                     std::optional<KestrunMenuPosition> position) {
  if (!isMobileSize(context)) {
    if (!position) throw ArgumentError("position is required for desktop context menu");
    return showMenu(context, std::move(items), *position);
  }
  switch (mobilePresentation.value_or(KestrunMobileMenuPresentation::bottomSheet)) {
    case KestrunMobileMenuPresentation::anchored:
      if (!position) throw ArgumentError("position is required for anchored mobile context menu");
      return showMenu(context, std::move(items), *position, 236.0, 128, QPoint(0, 4));
    case KestrunMobileMenuPresentation::actionSheet: return showActionSheet(context, items);
    case KestrunMobileMenuPresentation::bottomSheet: break;
  }
  return showSheetMenu(context, items);
}

}  // namespace kestrun
