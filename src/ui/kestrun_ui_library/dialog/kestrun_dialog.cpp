#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

const QColor kKitBarrier = QColor::fromRgba(0x66000000);
const QColor kDefaultBarrier = QColor::fromRgba(0x8A000000);  // plain modal dialogs: black at 54 %

ThemedLabel* styled(const QString& text, std::function<TextStyle()> style, QWidget* parent = nullptr) {
  auto* l = new ThemedLabel(text, std::move(style), parent);
  l->setWordWrap(true);
  return l;
}

QWidget* actionButton(const KestrunDialog::ActionSpec& spec, bool phone, std::function<void()> onPressed) {
  if (phone) {
    std::optional<QColor> color;
    if (spec.style == KestrunDialogActionStyle::destructive) color = QColor::fromRgba(0xFFF44336);
    return new MaterialTextButton(spec.label, std::move(onPressed), color);
  }
  switch (spec.style) {
    case KestrunDialogActionStyle::cancel: return new KestrunOutlinedButton(spec.label, std::move(onPressed));
    case KestrunDialogActionStyle::destructive: {
      auto* b = new KestrunButtonDestructive(spec.label, std::move(onPressed));
      b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // in a button row it takes its label's width
      return b;
    }
    case KestrunDialogActionStyle::primary: break;
  }
  return new KestrunButton(spec.label, std::move(onPressed));
}

QWidget* buttonRow(const QList<QWidget*>& buttons, int spacing) {
  auto* row = new QWidget();
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  l->addStretch(1);
  for (QWidget* b : buttons) l->addWidget(b);
  return row;
}

SurfaceFrame* sheetSurface(double radius) {
  auto* s = new SurfaceFrame();
  s->setStyleResolver([radius] { return bottomSheetSurfaceStyle(radius); });
  return s;
}

QWidget* dragHandle(QColor color, int above, int below) {
  auto* holder = new QWidget();
  auto* l = new QHBoxLayout(holder);
  l->setContentsMargins(0, above, 0, below);
  auto* handle = new SurfaceFrame();
  handle->setFixedSize(40, 4);
  handle->setSurfaceStyle({color, Qt::transparent, 0, 2});
  handle->setObjectName(QStringLiteral("dragHandle"));
  l->addStretch(1);
  l->addWidget(handle);
  l->addStretch(1);
  return holder;
}

QColor onSurfaceAt(double opacity) { return withOpacity(argb(appTheme().scheme.onSurface), opacity); }

// Dragging the page sheet by its top area: between the minimum and maximum height; at the minimum it closes.
class SheetDrag : public QObject {
 public:
  SheetDrag(ModalOverlay* overlay, double available, double minRatio, double maxRatio, double initialRatio)
      : QObject(overlay), overlay_(overlay), available_(available), min_(minRatio), max_(maxRatio),
        height_(available * initialRatio) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        lastY_ = static_cast<QMouseEvent*>(event)->globalPosition().y();
        dragging_ = true;
        return false;
      case QEvent::MouseMove:
        if (dragging_) {
          const double y = static_cast<QMouseEvent*>(event)->globalPosition().y();
          height_ = std::max(available_ * min_, std::min(available_ * max_, height_ - (y - lastY_)));
          lastY_ = y;
          overlay_->setPanelHeight(height_);
        }
        return false;
      case QEvent::MouseButtonRelease:
        dragging_ = false;
        if (height_ <= available_ * min_ + 0.5) overlay_->finish(std::nullopt);
        return false;
      default: return false;
    }
  }

 private:
  ModalOverlay* overlay_;
  double available_, min_, max_, height_;
  double lastY_ = 0;
  bool dragging_ = false;
};

}  // namespace

QWidget* buildKitDialogPanel(const QString& title, const QString& description, QWidget* body,
                             const QList<QWidget*>& buttons, double maxWidth) {
  auto* panel = new SurfaceFrame();
  panel->setObjectName(QStringLiteral("kitDialog"));
  panel->setStyleResolver([] {
    const KitTheme& k = kitTheme();
    return SurfaceStyle{argb(k.background), argb(k.border), 1, k.radius, false, 6};
  });
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(24, 24, 24, 24);
  col->setSpacing(8);
  if (!title.isEmpty())
    col->addWidget(styled(title, [] {
      return TextStyle{18, 600, 0, 0, kitTheme().foreground};
    }));
  if (!description.isEmpty())
    col->addWidget(styled(description, [] {
      return TextStyle{14, 400, 0, 0, kitTheme().mutedForeground};
    }));
  if (body) {
    col->addSpacing(8);
    col->addWidget(body, 1);
  }
  if (!buttons.isEmpty()) {
    col->addSpacing(8);
    col->addWidget(buttonRow(buttons, 8));
  }
  if (maxWidth > 0) panel->setMaximumWidth(static_cast<int>(maxWidth));
  return panel;
}

bool KestrunDialog::useNativePresentation(const QWidget* context) { return isMobileSize(context); }

QFuture<std::optional<int>> KestrunDialog::showIndexed(QWidget* context, QWidget* content,
                                                       const std::vector<ActionSpec>* actions,
                                                       const KestrunDialogOptions& o) {
  const bool phone = useNativePresentation(context);
  const bool messageForm = actions && content == nullptr;
  QWidget* window = hostWindowOf(context);
  const double winH = window ? window->height() : 800;
  const double winW = window ? window->width() : 800;

  if (phone && o.useBottomSheet) {
    auto* overlay = new ModalOverlay(context, kDefaultBarrier, true);
    auto* sheet = sheetSurface(16);
    sheet->setObjectName(QStringLiteral("bottomSheet"));
    auto* col = new QVBoxLayout(sheet);
    col->setContentsMargins(0, 0, 0, 16);
    col->setSpacing(0);
    col->addWidget(dragHandle(onSurfaceAt(0.3), 12, 8));
    if (!o.title.isEmpty()) {
      auto* t = styled(o.title, [] { return appTheme().text.titleMedium.withWeight(600); });
      t->setContentsMargins(16, 8, 16, 8);
      col->addWidget(t);
    }
    if (content) col->addWidget(content, 1);
    overlay->setPanel(sheet, ModalOverlay::Placement::bottom, -1, o.maxHeight.value_or(winH * 0.8));
    return overlay->future();
  }

  if (phone) {
    auto* overlay = new ModalOverlay(context, o.barrierColor.value_or(kDefaultBarrier), o.barrierDismissible);
    auto* panel = new SurfaceFrame();
    panel->setStyleResolver([] { return SurfaceStyle{argb(appTheme().dialogBackground), argb(appTheme().dialogBorder), 0.5, 4}; });
    auto* col = new QVBoxLayout(panel);
    QList<QWidget*> buttons;
    if (actions)
      for (size_t i = 0; i < actions->size(); ++i)
        buttons.push_back(actionButton((*actions)[i], true, [overlay, i] { overlay->finish(static_cast<int>(i)); }));
    if (messageForm) {
      panel->setObjectName(QStringLiteral("phoneMessageDialog"));
      col->setContentsMargins(24, 20, 24, 12);
      col->setSpacing(0);
      if (!o.title.isEmpty()) col->addWidget(styled(o.title, [] { return appTheme().text.titleLarge; }));
      if (!o.message.isEmpty()) {
        col->addSpacing(12);
        col->addWidget(styled(o.message, [] { return appTheme().text.bodyMedium; }));
      }
      col->addSpacing(12);
      auto* row = new QWidget();
      auto* flow = new FlowLayout(row, 0, 8, 4);
      flow->setAlignment(Qt::AlignRight);
      for (QWidget* b : buttons) flow->addWidget(b);
      col->addWidget(row);
      overlay->setPanel(panel, ModalOverlay::Placement::center, qMin(560.0, winW - 48));
    } else {
      panel->setObjectName(QStringLiteral("phoneContentDialog"));
      col->setContentsMargins(0, 0, 0, 0);
      col->setSpacing(0);
      if (!o.title.isEmpty()) {
        auto* t = styled(o.title, [] { return appTheme().text.titleLarge; });
        t->setContentsMargins(16, 16, 16, 16);
        col->addWidget(t);
      }
      if (content) col->addWidget(content, 1);
      if (actions) {
        col->addWidget(kestrunDivider());
        auto* row = new QWidget();
        auto* flow = new FlowLayout(row, 8, 8, 8);
        flow->setAlignment(Qt::AlignRight);
        for (QWidget* b : buttons) flow->addWidget(b);
        col->addWidget(row);
      }
      overlay->setPanel(panel, ModalOverlay::Placement::center, winW * 0.9, o.maxHeight.value_or(winH * 0.8));
    }
    return overlay->future();
  }

  // Desktop.
  auto* overlay = new ModalOverlay(context, o.barrierColor.value_or(kKitBarrier), o.barrierDismissible);
  QList<QWidget*> buttons;
  if (actions)
    for (size_t i = 0; i < actions->size(); ++i)
      buttons.push_back(actionButton((*actions)[i], false, [overlay, i] { overlay->finish(static_cast<int>(i)); }));
  if (messageForm) {
    QWidget* panel = buildKitDialogPanel(o.title, o.message, nullptr, buttons, -1);
    panel->setObjectName(QStringLiteral("kitAlertDialog"));
    overlay->setPanel(panel, ModalOverlay::Placement::center, 512);
  } else if (!o.useKitDialog) {
    QWidget* body = content ? content : new QWidget();
    overlay->setPanel(body, ModalOverlay::Placement::center);
  } else {
    QWidget* panel = buildKitDialogPanel(o.title, o.message, content, buttons, o.maxWidth.value_or(800));
    overlay->setPanel(panel, ModalOverlay::Placement::center, o.maxWidth.value_or(800));
  }
  return overlay->future();
}

QFuture<std::optional<bool>> KestrunDialog::confirm(QWidget* context, const QString& message, const QString& confirmLabel,
                                                    const QString& title, const QString& cancelText) {
  return alert<bool>(context,
                     {{cancelText, false, KestrunDialogActionStyle::cancel},
                      {confirmLabel, true, KestrunDialogActionStyle::primary}},
                     message, title, true);
}

QFuture<std::optional<bool>> KestrunDialog::confirmDestructive(QWidget* context, const QString& message,
                                                               const QString& title, const QString& cancelText,
                                                               const QString& deleteText) {
  return alert<bool>(context,
                     {{cancelText, false, KestrunDialogActionStyle::cancel},
                      {deleteText, true, KestrunDialogActionStyle::destructive}},
                     message, title, true);
}

QFuture<std::optional<int>> KestrunDialog::showBuilderIndexed(QWidget* context, std::function<QWidget*(Closer)> builder,
                                                              const QString& title, bool usePageSheet) {
  const bool phone = useNativePresentation(context);
  if (phone && usePageSheet) {
    KestrunPageSheetOptions o;
    o.title = title;
    return showPageSheetIndexed(
        context,
        [builder](Closer close) {
          auto* scroll = new QScrollArea();
          scroll->setWidgetResizable(true);
          scroll->setFrameShape(QFrame::NoFrame);
          auto* inner = new QWidget();
          auto* l = new QVBoxLayout(inner);
          l->setContentsMargins(16, 0, 16, 0);
          l->addWidget(builder(close));
          scroll->setWidget(inner);
          return scroll;
        },
        o);
  }
  if (phone) {
    // The builder's widget in the phone bottom sheet.
    auto holder = std::make_shared<ModalOverlay*>(nullptr);
    Closer close = [holder](std::optional<int> r) {
      if (*holder) (*holder)->finish(r);
    };
    KestrunDialogOptions o;
    o.title = title;
    o.useBottomSheet = true;
    QWidget* content = builder(close);
    auto future = showIndexed(context, content, nullptr, o);
    const auto overlays = ModalOverlay::openOverlays(hostWindowOf(context));
    *holder = overlays.isEmpty() ? nullptr : overlays.last();
    return future;
  }
  auto* overlay = new ModalOverlay(context, kKitBarrier, true);
  QPointer<ModalOverlay> guard(overlay);
  QWidget* body = builder([guard](std::optional<int> r) {
    if (guard) guard->finish(r);
  });
  overlay->setPanel(body, ModalOverlay::Placement::center);
  return overlay->future();
}

QFuture<std::optional<int>> KestrunDialog::showPageSheetIndexed(QWidget* context, std::function<QWidget*(Closer)> builder,
                                                                const KestrunPageSheetOptions& o) {
  const bool phone = useNativePresentation(context);
  if (!phone) {
    auto* overlay = new ModalOverlay(context, o.barrierColor.value_or(kKitBarrier), true);
    QPointer<ModalOverlay> guard(overlay);
    overlay->setPanel(builder([guard](std::optional<int> r) {
      if (guard) guard->finish(r);
    }),
                      ModalOverlay::Placement::center);
    return overlay->future();
  }
  auto* overlay = new ModalOverlay(context, o.barrierColor.value_or(QColor::fromRgba(0x80000000)), true);
  QPointer<ModalOverlay> guard(overlay);
  const bool dark = ThemeManager::instance().isDark();
  const QColor background = dark ? QColor::fromRgba(0xFF1C1C1E) : QColor(Qt::white);
  const QColor labelColor = dark ? QColor(Qt::white) : QColor(Qt::black);
  const QColor handleColor = QColor::fromRgba(dark ? 0x99EBEBF5 : 0x993C3C43);
  auto* sheet = new SurfaceFrame();
  sheet->setObjectName(QStringLiteral("pageSheet"));
  sheet->setSurfaceStyle({background, Qt::transparent, 0, 24, true});
  auto* col = new QVBoxLayout(sheet);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  if (o.showHandle) col->addWidget(dragHandle(handleColor, 12, 0));
  const bool header = !o.title.isEmpty() || o.leading || o.trailing || o.showCloseButton;
  if (header) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("pageSheetHeader"));
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(16, 16, 16, 16);
    if (o.leading) l->addWidget(o.leading);
    else if (o.showCloseButton) l->addSpacing(40);
    auto* title = new QLabel(o.title);
    title->setObjectName(QStringLiteral("pageSheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);  // a long title wraps instead of running off both edges
    title->setFont(appTheme().text.titleLarge.withWeight(600).font());
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, labelColor);
    title->setPalette(pal);
    l->addWidget(title, 1);
    if (o.trailing) {
      l->addWidget(o.trailing);
    } else if (o.showCloseButton) {
      KestrunIconButton::Options io;
      io.color = labelColor;
      l->addWidget(new KestrunIconButton(glyph::close, [guard] {
        if (guard) guard->finish(std::nullopt);
      }, io));
    } else {
      l->addSpacing(40);
    }
    col->addWidget(row);
  }
  col->addWidget(builder([guard](std::optional<int> r) {
    if (guard) guard->finish(r);
  }),
                 1);
  QWidget* window = hostWindowOf(context);
  const double available = window ? window->height() : 800;
  const double ratio = std::max(o.minHeightRatio, std::min(o.initialHeightRatio, o.maxHeightRatio));
  overlay->setPanel(sheet, ModalOverlay::Placement::bottom, -1, -1, available * ratio);
  auto* drag = new SheetDrag(overlay, available, o.minHeightRatio, o.maxHeightRatio, ratio);
  sheet->installEventFilter(drag);
  if (auto* header = sheet->findChild<QWidget*>(QStringLiteral("pageSheetHeader"))) header->installEventFilter(drag);
  return overlay->future();
}

QWidget* KestrunDialog::pageSheetTrailingConfirm(std::function<void()> onPressed) {
  KestrunIconButton::Options o;
  o.color = Qt::white;
  return new KestrunIconButton(glyph::check, std::move(onPressed), o);
}

QFuture<std::optional<int>> KestrunDialog::showNumberPicker(QWidget* context, int initialValue, int maximum, int minimum,
                                                            const QString& title, const QString& suffix) {
  // Explicit min-then-max: with crossed bounds the minimum wins instead of undefined behaviour.
  const int initial = std::max(minimum, std::min(initialValue, maximum));
  auto* overlay = new ModalOverlay(context, kDefaultBarrier, true);
  auto* panel = new SurfaceFrame();
  panel->setObjectName(QStringLiteral("numberPicker"));
  panel->setStyleResolver([] { return SurfaceStyle{argb(appTheme().dialogBackground), argb(appTheme().dialogBorder), 0.5, 4}; });
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(24, 20, 24, 12);
  col->setSpacing(8);
  col->addWidget(styled(title, [] { return appTheme().text.titleLarge; }));
  auto* label = styled(suffix.isEmpty() ? QStringLiteral("Value") : QStringLiteral("Value (%1)").arg(suffix),
                       [] { return appTheme().text.labelMedium; });
  col->addWidget(label);
  auto* field = new QLineEdit(QString::number(initial));
  field->setObjectName(QStringLiteral("numberField"));
  field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(text); border-radius: 4px; padding: 6px 8px; }"));
  col->addWidget(field);
  col->addWidget(styled(QStringLiteral("Range: %1 - %2").arg(minimum).arg(maximum), [] { return appTheme().text.bodySmall; }));
  QPointer<ModalOverlay> guard(overlay);
  auto done = [guard, field, minimum, maximum] {
    bool ok = false;
    const int v = field->text().trimmed().toInt(&ok);
    if (!ok || v < minimum || v > maximum || !guard) return;
    guard->finish(v);
  };
  auto* cancel = new MaterialTextButton(QStringLiteral("Cancel"), [guard] {
    if (guard) guard->finish(std::nullopt);
  });
  auto* doneButton = new MaterialTextButton(QStringLiteral("Done"), done);
  QObject::connect(field, &QLineEdit::returnPressed, field, done);
  col->addWidget(buttonRow({cancel, doneButton}, 8));
  overlay->setPanel(panel, ModalOverlay::Placement::center, 360);
  field->setFocus();
  return overlay->future();
}

namespace {

class PickerRow : public KestrunButtonBase {
 public:
  PickerRow(const QString& label, bool selected, bool trailingCheck, std::function<void()> onPressed)
      : KestrunButtonBase(std::move(onPressed), nullptr), label_(label), selected_(selected), trailingCheck_(trailingCheck) {
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setProperty("selected", selected);
  }
  QSize sizeHint() const override { return {200, 44}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = appTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected_ && trailingCheck_) p.fillRect(rect(), withOpacity(argb(t.scheme.primary), 0.1));
    else if (hovered_) p.fillRect(rect(), argb(t.hoverColor));
    const QColor primary = argb(t.scheme.primary);
    double x = 16;
    if (selected_ && !trailingCheck_) {
      p.setFont(iconFont(18));
      p.setPen(primary);
      p.drawText(QRectF(x, 0, 18, height()), Qt::AlignCenter, glyphText(glyph::check));
    }
    if (!trailingCheck_) x += 32;
    p.setFont(t.text.bodyMedium.font());
    p.setPen(argb(t.text.bodyMedium.color));
    p.drawText(QRectF(x, 0, width() - x - 40, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(label_, Qt::ElideRight, width() - static_cast<int>(x) - 40));
    if (selected_ && trailingCheck_) {
      p.setFont(iconFont(18));
      p.setPen(primary);
      p.drawText(QRectF(width() - 36, 0, 20, height()), Qt::AlignCenter, glyphText(glyph::check));
    }
  }

 private:
  QString label_;
  bool selected_;
  bool trailingCheck_;
};

QScrollArea* rowList(const std::vector<QString>& labels, int selectedIndex, bool trailingCheck, ModalOverlay* overlay) {
  auto* scroll = new QScrollArea();
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget();
  auto* l = new QVBoxLayout(inner);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  QPointer<ModalOverlay> guard(overlay);
  for (size_t i = 0; i < labels.size(); ++i)
    l->addWidget(new PickerRow(labels[i], static_cast<int>(i) == selectedIndex, trailingCheck, [guard, i] {
      if (guard) guard->finish(static_cast<int>(i));
    }));
  l->addStretch(1);
  scroll->setWidget(inner);
  return scroll;
}

}  // namespace

QFuture<std::optional<int>> KestrunDialog::showPickerIndexed(QWidget* context, const std::vector<QString>& labels,
                                                             int selectedIndex, const QString& title) {
  auto* overlay = new ModalOverlay(context, kDefaultBarrier, true);
  auto* panel = new SurfaceFrame();
  panel->setObjectName(QStringLiteral("picker"));
  panel->setStyleResolver([] { return SurfaceStyle{argb(appTheme().dialogBackground), argb(appTheme().dialogBorder), 0.5, 4}; });
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(24, 20, 24, 12);
  col->addWidget(styled(title, [] { return appTheme().text.titleLarge; }));
  auto* list = rowList(labels, selectedIndex, false, overlay);
  list->setFixedHeight(200);
  col->addWidget(list);
  QPointer<ModalOverlay> guard(overlay);
  col->addWidget(buttonRow({new MaterialTextButton(QStringLiteral("Cancel"), [guard] {
                   if (guard) guard->finish(std::nullopt);
                 })},
                           8));
  overlay->setPanel(panel, ModalOverlay::Placement::center, 400);
  return overlay->future();
}

QFuture<std::optional<int>> KestrunDialog::showPickerWithLabelIndexed(QWidget* context, const std::vector<QString>& labels,
                                                                      int selectedIndex, const QString& title) {
  auto* overlay = new ModalOverlay(context, kDefaultBarrier, true);
  auto* sheet = sheetSurface(16);
  sheet->setObjectName(QStringLiteral("pickerSheet"));
  auto* col = new QVBoxLayout(sheet);
  col->setContentsMargins(0, 0, 0, 16);
  col->setSpacing(0);
  col->addWidget(dragHandle(onSurfaceAt(0.3), 12, 8));
  if (!title.isEmpty()) {
    auto* t = styled(title, [] { return appTheme().text.titleMedium.withWeight(600); });
    t->setContentsMargins(16, 8, 16, 8);
    col->addWidget(t);
  }
  auto* list = rowList(labels, selectedIndex, true, overlay);
  list->setMinimumHeight(qMin(static_cast<int>(labels.size()) * 44, 300));
  col->addWidget(list, 1);
  QWidget* window = hostWindowOf(context);
  overlay->setPanel(sheet, ModalOverlay::Placement::bottom, -1, (window ? window->height() : 800) * 0.6);
  return overlay->future();
}

KestrunDialogChrome::KestrunDialogChrome(bool asDialog, QWidget* child, const QString& title,
                                         const QString& description, const QList<QWidget*>& actions, double maxWidth,
                                         QWidget* parent)
    : QWidget(parent), asDialog_(asDialog) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (asDialog) {
    l->addWidget(buildKitDialogPanel(title, description, child, actions, maxWidth));
    return;
  }
  l->setSpacing(0);
  if (!description.isEmpty()) {
    l->addWidget(styled(description, [] { return appTheme().text.bodyMedium; }));
    l->addSpacing(12);
  }
  if (child) l->addWidget(child);
  if (!actions.isEmpty()) {
    l->addSpacing(16);
    auto* row = new QWidget();
    auto* flow = new FlowLayout(row, 0, 8, 8);
    flow->setAlignment(Qt::AlignRight);
    for (QWidget* a : actions) flow->addWidget(a);
    l->addWidget(row);
  }
}

KestrunAlertDialog::KestrunAlertDialog(const QString& title, QWidget* content, const QList<QWidget*>& actions,
                                       double maxWidth, QWidget* parent)
    : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (!isMobileSize(parent)) {
    l->addWidget(buildKitDialogPanel(title, QString(), content, actions, maxWidth));
    return;
  }
  auto* panel = new SurfaceFrame();
  panel->setObjectName(QStringLiteral("phoneAlertDialog"));
  panel->setStyleResolver([] { return SurfaceStyle{argb(appTheme().dialogBackground), argb(appTheme().dialogBorder), 0.5, 4}; });
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(24, 20, 24, 12);
  col->addWidget(styled(title, [] { return appTheme().text.titleLarge; }));
  if (content) col->addWidget(content);
  col->addWidget(buttonRow(actions, 8));
  if (maxWidth > 0) panel->setMaximumWidth(static_cast<int>(maxWidth));
  l->addWidget(panel);
}

QFuture<std::optional<int>> showKestrunAlertDialog(QWidget* context, std::function<QWidget*(KestrunDialog::Closer)> builder,
                                                   bool barrierDismissible) {
  const bool phone = KestrunDialog::useNativePresentation(context);
  auto* overlay = new ModalOverlay(context, phone ? kDefaultBarrier : QColor::fromRgba(0xCC000000), barrierDismissible);
  QPointer<ModalOverlay> guard(overlay);
  overlay->setPanel(builder([guard](std::optional<int> r) {
    if (guard) guard->finish(r);
  }),
                    ModalOverlay::Placement::center, 560);
  return overlay->future();
}

}  // namespace kestrun
