#include "ui/navigation/windows/kestrun_window_manager_controller.h"

#include <QCoreApplication>
#include <QWidget>

#include "core/navigation/window_geometry.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/kestrun_page_with_actions.h"
#include "ui/navigation/windows/kestrun_resizable_window.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {
namespace {

std::optional<QSizeF> navigationContextSize() {
  if (KestrunAppNavigator* navigator = KestrunAppNavigator::current()) return QSizeF(navigator->size());
  return std::nullopt;
}

// The phone-size form of a window: a page whose app bar pops it, over the frameless chrome.
QWidget* detailViewPage(QWidget* content, const QString& title) {
  auto* body = new KestrunResizableWindow(title, {content}, KestrunResizableWindow::Callbacks{},
                                          /*showFrame=*/false);
  KestrunPageWithActions::Options look;
  look.titleStyle = KestrunPageWithActions::TitleStyle::plain;
  look.backIconSize = 16;
  return new KestrunPageWithActions(title, body, {}, look);
}

}  // namespace

KestrunWindowManagerController::KestrunWindowManagerController(std::shared_ptr<HotKeyManager> hotKeys)
    : hotKeys_(std::move(hotKeys)) {
  // Start-up registers it from its worker thread; the views observe it on the UI thread.
  if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
    moveToThread(app->thread());
}

KestrunWindowManagerController::~KestrunWindowManagerController() {
  // Windows end with their controller (a soft restart).
  for (auto& [id, content] : contents_)
    if (content) content->deleteLater();
}

std::shared_ptr<KestrunWindowManagerController> KestrunWindowManagerController::ensureRegistered() {
  ServiceContainer& c = ServiceContainer::instance();
  if (auto existing = c.tryFind<KestrunWindowManagerController>()) return existing;
  return c.put(std::make_shared<KestrunWindowManagerController>());
}

void KestrunWindowManagerController::onInit() {
  if (!hotKeys_ || closeHotKey_) return;
  QPointer<KestrunWindowManagerController> self(this);
  try {
    closeHotKey_ = hotKeys_->registerHotKey(QKeySequence(Qt::CTRL | Qt::Key_W), [self] {
      if (self) self->closeTopDetailView();
    });
  } catch (...) {
    // The manager works without the shortcut.
  }
}

void KestrunWindowManagerController::onClose() {
  if (!hotKeys_ || !closeHotKey_) return;
  try {
    hotKeys_->unregisterHotKey(*closeHotKey_);
  } catch (...) {
    // Nothing to undo: a new controller registers its own.
  }
  closeHotKey_.reset();
}

QSizeF KestrunWindowManagerController::screenSize() {
  if (auto context = navigationContextSize()) return *context;
  if (QWidget* window = kestrunRootWindow()) return QSizeF(window->size());
  return kFallbackScreenSize;
}

void KestrunWindowManagerController::openInDetailView(QWidget* content, const QString& title) {
  KestrunAppNavigator* navigator = KestrunAppNavigator::current();
  if (navigator && isAppMobileSize(navigator)) {
    navigator->push(detailViewPage(content, title));
    return;
  }
  const bool fullHeight = dynamic_cast<FullHeightWindowContent*>(content) != nullptr;
  const QString id = stack_.open(title, fullHeight, screenSize(), navigationContextSize());
  contents_[id] = content;
  afterListChange(true);
}

void KestrunWindowManagerController::focusWindow(const QString& id) {
  if (stack_.focus(id)) afterListChange(true);
}

void KestrunWindowManagerController::hideDetailViewWindowById(const QString& id) {
  hideDetailViewWindow(stack_.indexOf(id));
}

void KestrunWindowManagerController::hideDetailViewWindow(int index) {
  if (stack_.hide(index, navigationContextSize())) afterListChange(true);
}

void KestrunWindowManagerController::restoreDetailViewWindow(const QString& id) {
  if (stack_.restore(id, navigationContextSize())) afterListChange(true);
}

void KestrunWindowManagerController::removeDetailViewWindowById(const QString& id) {
  removeDetailViewWindow(stack_.indexOf(id));
}

void KestrunWindowManagerController::removeDetailViewWindow(int index) {
  const auto removed = stack_.remove(index);
  if (!removed) return;
  dropContent(removed);
  afterListChange(true);
}

void KestrunWindowManagerController::closeTopDetailView() {
  const auto removed = stack_.closeTop();
  if (!removed) return;
  dropContent(removed);
  afterListChange(true);
}

void KestrunWindowManagerController::updateDetailViewPositionById(const QString& id, const QRectF& position,
                                                                  bool animate) {
  updateDetailViewPosition(stack_.indexOf(id), position, animate);
}

void KestrunWindowManagerController::updateDetailViewPosition(int index, const QRectF& position, bool animate) {
  // Positions change on every drag step: only the window layer hears of them.
  if (stack_.updatePosition(index, position, animate)) afterListChange(false);
}

std::optional<QRectF> KestrunWindowManagerController::getDetailViewPositionById(const QString& id) const {
  const int index = stack_.indexOf(id);
  if (index < 0) return std::nullopt;
  return stack_.windows()[static_cast<size_t>(index)].position;
}

std::vector<KestrunDetailViewWindow> KestrunWindowManagerController::windows() const {
  std::vector<KestrunDetailViewWindow> out;
  out.reserve(stack_.windows().size());
  for (const DetailWindowRecord& record : stack_.windows()) {
    KestrunDetailViewWindow window{record, {}};
    if (auto it = contents_.find(record.id); it != contents_.end()) window.content = it->second;
    out.push_back(std::move(window));
  }
  return out;
}

std::vector<WindowTab> KestrunWindowManagerController::tabs() const {
  std::vector<WindowTab> out;
  QPointer<KestrunWindowManagerController> self(const_cast<KestrunWindowManagerController*>(this));
  for (const WindowTabInfo& info : stack_.tabs()) {
    WindowTab tab{info, {}, {}};
    tab.onRestore = [self, id = info.id] {
      if (self) self->restoreDetailViewWindow(id);
    };
    tab.onFocus = [self, id = info.id] {
      if (self) self->focusWindow(id);
    };
    out.push_back(std::move(tab));
  }
  return out;
}

void KestrunWindowManagerController::restoreTab(const QString& id) {
  if (stack_.restoreTab(id, navigationContextSize())) afterListChange(true);
}

void KestrunWindowManagerController::setActiveTab(const QString& id) {
  if (stack_.setActiveTab(id)) emit changed();
}

void KestrunWindowManagerController::afterListChange(bool notify) {
  emit windowsChanged();
  if (notify) emit changed();
}

void KestrunWindowManagerController::dropContent(const std::optional<QString>& removedId) {
  auto it = contents_.find(*removedId);
  if (it == contents_.end()) return;
  if (it->second) it->second->deleteLater();
  contents_.erase(it);
}

}  // namespace kestrun
