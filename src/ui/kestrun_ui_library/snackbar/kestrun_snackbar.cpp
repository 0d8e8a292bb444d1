#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QPointer<QWidget> gRootWindow;
SnackbarDismissLabelResolver& resolverSlot() {
  static SnackbarDismissLabelResolver r;
  return r;
}

QColor borderFor(SnackbarType type) {
  const AppTheme& t = appTheme();
  switch (type) {
    case SnackbarType::error: return argb(t.scheme.error);
    case SnackbarType::success: return argb(t.isDark() ? 0xFF4ADE80 : 0xFF15803D);
    case SnackbarType::info: break;
  }
  return argb(t.scheme.primary);
}

QLabel* messageLabel(const QString& message, QColor color) {
  auto* label = new QLabel(message);
  label->setObjectName(QStringLiteral("snackbarMessage"));
  label->setWordWrap(true);
  label->setFont(appTheme().text.bodyMedium.font());
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

}  // namespace

void setKestrunRootWindow(QWidget* window) { gRootWindow = window; }
QWidget* kestrunRootWindow() { return gRootWindow; }

KestrunToaster::KestrunToaster(QWidget* window) : QWidget(window), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("kestrunToaster"));
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &KestrunToaster::hideCurrent);
  window->installEventFilter(this);
  hide();
}

KestrunToaster* KestrunToaster::install(QWidget* window) {
  if (auto* existing = window->findChild<KestrunToaster*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  return new KestrunToaster(window);
}

KestrunToaster* KestrunToaster::of(QWidget* context) {
  if (!context) return nullptr;
  QWidget* w = context->window();
  return w ? w->findChild<KestrunToaster*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void KestrunToaster::showToast(const QString& message, const QColor& border, QWidget* action) {
  hideCurrent();
  auto* toast = new SurfaceFrame(this);
  toast->setObjectName(QStringLiteral("kestrunToast"));
  toast->setStyleResolver([border] {
    const KitTheme& k = kitTheme();
    return SurfaceStyle{argb(k.popover), border, 1, k.radius, false, 4};
  });
  auto* row = new QHBoxLayout(toast);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(12);
  row->addWidget(messageLabel(message, argb(kitTheme().popoverForeground)), 1);
  if (action) row->addWidget(action);
  current_ = toast;
  toast->setFixedWidth(356);
  toast->adjustSize();
  show();
  raise();
  place();
  toast->show();
  timer_->start(displayMs_);
}

void KestrunToaster::hideCurrent() {
  timer_->stop();
  if (!current_) return;
  current_->hide();
  current_->deleteLater();
  current_ = nullptr;
  hide();
}

void KestrunToaster::place() {
  QWidget* w = parentWidget();
  if (!w || !current_) return;
  const QSize s = current_->sizeHint().expandedTo(QSize(356, 0));
  const int width = qMin(s.width(), w->width() - 32);
  const int height = current_->hasHeightForWidth() ? current_->heightForWidth(width) : s.height();
  setGeometry(w->width() - width - 16, w->height() - height - 16, width, height);
  current_->setGeometry(0, 0, width, height);
}

bool KestrunToaster::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded) raise();
  return false;
}

KestrunSnackbarBar::KestrunSnackbarBar(QWidget* window, const QString& message, QWidget* action) : QWidget(window) {
  setObjectName(QStringLiteral("kestrunSnackbar"));
  if (auto* old = currentOf(window); old && old != this) old->deleteLater();
  auto* frame = new SurfaceFrame(this);
  frame->setStyleResolver([] { return SurfaceStyle{argb(appTheme().scheme.inverseSurface), Qt::transparent, 0, 4}; });
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(16, 8, 8, 8);
  row->addWidget(messageLabel(message, argb(appTheme().isDark() ? 0xFF000000 : 0xFFFFFFFF)), 1);
  if (action) row->addWidget(action);
  window->installEventFilter(this);
  place();
  show();
  raise();
  QPointer<KestrunSnackbarBar> self(this);
  QTimer::singleShot(4000, this, [self] {
    if (self) self->deleteLater();
  });
}

KestrunSnackbarBar* KestrunSnackbarBar::currentOf(QWidget* window) {
  if (!window) return nullptr;
  const auto bars = window->findChildren<KestrunSnackbarBar*>(QString(), Qt::FindDirectChildrenOnly);
  for (auto it = bars.rbegin(); it != bars.rend(); ++it)
    if ((*it)->isVisible()) return *it;
  return nullptr;
}

void KestrunSnackbarBar::place() {
  QWidget* w = parentWidget();
  const int h = qMax(48, sizeHint().height());
  setGeometry(8, w->height() - h - 8, w->width() - 16, h);
}

bool KestrunSnackbarBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return false;
}

void setKestrunSnackbarDismissLabelResolver(SnackbarDismissLabelResolver resolver) {
  resolverSlot() = std::move(resolver);
}

QString resolveKestrunSnackbarDismissLabel(const QWidget* context, SnackbarType type) {
  if (resolverSlot())
    if (auto label = resolverSlot()(context, type)) return *label;
  return QString::fromStdString(defaultSnackbarDismissLabel(type));
}

void hideKestrunSnackbar(QWidget* context) {
  if (auto* toaster = KestrunToaster::of(context)) return toaster->hideCurrent();
  if (auto* toaster = KestrunToaster::of(kestrunRootWindow())) return toaster->hideCurrent();
  QWidget* window = context ? context->window() : kestrunRootWindow();
  if (auto* bar = KestrunSnackbarBar::currentOf(window)) bar->deleteLater();
}

QWidget* buildKestrunSnackbarActionButton(const QString& label, std::function<void()> onPressed) {
  auto* button = new KestrunButton(label);
  QPointer<KestrunButton> self(button);
  button->setOnPressed([self, onPressed] {
    if (onPressed) onPressed();  // the callback runs before the notice goes
    if (self) hideKestrunSnackbar(self);
  });
  return button;
}

QWidget* buildKestrunSnackbarDismissAction(QWidget* context, SnackbarType type) {
  auto* button = new KestrunButton(resolveKestrunSnackbarDismissLabel(context, type));
  QPointer<KestrunButton> self(button);
  button->setOnPressed([self] {
    if (self) hideKestrunSnackbar(self);
  });
  return button;
}

void showKestrunSnackbar(QWidget* context, const QString& messageIn, SnackbarType type, QWidget* action) {
  const QString message = messageIn.trimmed();
  if (message.isEmpty()) {
    delete action;
    return;
  }
  const QColor border = borderFor(type);
  KestrunToaster* toaster = KestrunToaster::of(context);
  if (!toaster) toaster = KestrunToaster::of(kestrunRootWindow());
  if (!action) action = buildKestrunSnackbarDismissAction(context, type);
  if (toaster) return toaster->showToast(message, border, action);
  QWidget* window = context ? context->window() : kestrunRootWindow();
  if (!window) {
    delete action;
    return;
  }
  new KestrunSnackbarBar(window, message, action);
}

void showKestrunErrorSnackbar(QWidget* context, const QString& message, QWidget* action) {
  showKestrunSnackbar(context, message, SnackbarType::error, action);
}
void showKestrunSuccessSnackbar(QWidget* context, const QString& message) {
  showKestrunSnackbar(context, message, SnackbarType::success);
}
void showKestrunInfoSnackbar(QWidget* context, const QString& message) {
  showKestrunSnackbar(context, message, SnackbarType::info);
}

}  // namespace kestrun
