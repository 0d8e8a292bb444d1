#pragma once
// The 28-pixel strip of tabs, one per in-app window in opening order: the only way back to a window hidden
// to a tab, and the mark of the window on top. It takes no space at all without windows or below 850
// logical pixels of window width. A tap restores a hidden window or brings a visible one to the top.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/navigation/detail_window_stack.h"

class QHBoxLayout;
class QScrollArea;

namespace kestrun {

class KestrunWindowManagerController;

// One tab: 100 to 220 pixels wide, its title cut with an ellipsis, looking as its state says.
class WindowTabButton : public QAbstractButton {
  Q_OBJECT
 public:
  WindowTabButton(const QString& id, const QString& title, WindowTabLook look, QWidget* parent = nullptr);
  QString id() const { return id_; }
  WindowTabLook look() const { return look_; }
  QColor textColor() const;
  int textWeight() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QFont tabFont() const;

  QString id_;
  WindowTabLook look_;
  bool hovered_ = false;
};

class WindowTabBarWidget : public QWidget {
  Q_OBJECT
 public:
  // Observes the registered window manager, registering one when there is none.
  explicit WindowTabBarWidget(QWidget* parent = nullptr);
  WindowTabBarWidget(std::shared_ptr<KestrunWindowManagerController> controller, QWidget* parent = nullptr);

  QList<WindowTabButton*> tabButtons() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void watchWindow();

  QPointer<KestrunWindowManagerController> controller_;
  QScrollArea* scroll_;
  QWidget* row_;
  QHBoxLayout* rowLayout_;
  QPointer<QWidget> watchedWindow_;
  bool mobile_ = false;
};

}  // namespace kestrun
