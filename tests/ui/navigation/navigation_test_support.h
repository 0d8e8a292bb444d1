#pragma once
// The main window as the detail windows see it: the app navigator over the window layer over an empty
// scaffold, shown at a given size, with a fresh window manager in the service container.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "support/geometry_printers.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/windows/kestrun_resizable_window.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/navigation/windows/kestrun_window_manager_widget.h"

namespace kestrun::test {

inline void drain() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A window body with state a person would lose if the window were rebuilt.
inline QLineEdit* editor(const QString& text = {}) {
  auto* e = new QLineEdit(text);
  e->setObjectName(QStringLiteral("windowEditor"));
  return e;
}

// Records hot-key registrations; can be told to fail.
class FakeHotKeys : public HotKeyManager {
 public:
  Id registerHotKey(const QKeySequence& keys, std::function<void()> handler) override {
    if (failRegister) throw std::runtime_error("no hot keys here");
    registered[next] = {keys, std::move(handler)};
    return next++;
  }
  void unregisterHotKey(Id id) override {
    if (failUnregister) throw std::runtime_error("cannot unregister");
    registered.erase(id);
  }
  std::map<Id, std::pair<QKeySequence, std::function<void()>>> registered;
  bool failRegister = false, failUnregister = false;
  Id next = 1;
};

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceContainer::instance().deleteAll();
    setReduceMotionOverride(true);
    ThemeManager::instance().setDarkMode(false);
    ThemeManager::instance().install();
  }
  void TearDown() override {
    navigator_.reset();
    ServiceContainer::instance().deleteAll();
    drain();
    setReduceMotionOverride(std::nullopt);
  }

  // The window of the app: navigator, window layer, scaffold. Registers a manager on the real hot keys
  // unless one is registered already.
  void showMainWindow(int width, int height = 900) {
    controller_ = KestrunWindowManagerController::ensureRegistered();
    scaffold_ = new QWidget;
    scaffold_->setObjectName(QStringLiteral("scaffold"));
    layer_ = new KestrunWindowManagerWidget(scaffold_);
    navigator_ = std::make_unique<KestrunAppNavigator>(layer_);
    navigator_->resize(width, height);
    navigator_->show();
    drain();
  }

  KestrunResizableWindow* chrome(const QString& id) const { return layer_->windowWidget(id); }

  std::vector<QString> ids() const {
    std::vector<QString> out;
    for (const auto& w : controller_->windows()) out.push_back(w.id);
    return out;
  }

  std::shared_ptr<KestrunWindowManagerController> controller_;
  std::unique_ptr<KestrunAppNavigator> navigator_;
  KestrunWindowManagerWidget* layer_ = nullptr;
  QWidget* scaffold_ = nullptr;
};

// A press, pointer moves and a release, as a person's drag: the pointer follows its own path on the
// screen while the widget under it may move.
inline void dragBy(QWidget* w, QPoint from, const std::vector<QPoint>& steps) {
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  QPoint pointer = w->mapToGlobal(from);
  for (const QPoint& step : steps) {
    pointer += step;
    QTest::mouseMove(w, w->mapFromGlobal(pointer));
  }
  QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(pointer));
  drain();
}

}  // namespace kestrun::test
