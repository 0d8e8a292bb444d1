#pragma once
// Small helpers of the kit's widget tests: a shown window of a given width, finding buttons by label,
// clicking through QTest and draining posted events.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun::test {

inline std::unique_ptr<QWidget> makeWindow(int width, int height = 800, bool dark = false) {
  ThemeManager::instance().setDarkMode(dark);
  ThemeManager::instance().install();
  auto w = std::make_unique<QWidget>();
  w->resize(width, height);
  w->show();
  QApplication::processEvents();
  return w;
}

inline void drain() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The visible button whose text (or accessible name) is `label`, searched under `root`.
inline QAbstractButton* findButton(QWidget* root, const QString& label) {
  for (auto* b : root->findChildren<QAbstractButton*>())
    if ((b->text() == label || b->accessibleName() == label) && b->isVisibleTo(root)) return b;
  return nullptr;
}

inline void click(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  drain();
}

}  // namespace kestrun::test
