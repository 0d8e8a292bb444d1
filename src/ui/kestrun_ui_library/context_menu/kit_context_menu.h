#pragma once
// The kit's context menu: a popup list of entries with icons, submenus opening to the side, optional
// scroll cap, closing on an outside click. `showMenu` shows it at a point and completes when it closes.
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/kestrun_ui_library/context_menu/kestrun_menu_item.h"

class QVBoxLayout;

namespace kestrun {

class KitContextMenu : public QWidget {
  Q_OBJECT
 public:
  KitContextMenu(std::vector<KestrunMenuItem> items, QWidget* parent = nullptr, std::optional<double> fixedWidth = {},
                 double minWidth = 128, bool scrollCapped = false);
  ~KitContextMenu() override;

  void popupAt(const QPoint& globalTopLeft);
  const std::vector<KestrunMenuItem>& items() const { return items_; }
  KitContextMenu* openSubmenu() const { return submenu_; }
  void openSubmenuFor(int index, const QPoint& globalTopLeft);
  void closeAll();  // this menu and its parents
  QWidget* rowAt(int index) const;

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void hideEvent(QHideEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  std::vector<KestrunMenuItem> items_;
  QPointer<KitContextMenu> submenu_;
  KitContextMenu* parentMenu_ = nullptr;
  QList<QWidget*> rows_;
};

// Shows `items` with their top-left corner at the overlay position (UI library version: anchor offset 0).
QFuture<void> showMenu(QWidget* context, std::vector<KestrunMenuItem> items, const KestrunMenuPosition& position,
                       std::optional<double> fixedWidth = {}, double minWidth = 128, QPoint offset = {});

// The rectangle of a button in its window's coordinates, and the two positions computed from it.
QRectF kestrunMenuButtonRect(const QWidget* button);
KestrunMenuPosition leftAlignedKestrunMenuPosition(const QWidget* button);
KestrunMenuPosition anchoredKestrunMenuPosition(const QWidget* button);

// Picks the presentation by device class. Desktop (and `anchored` on a phone) need a position: without
// one this throws ArgumentError and shows nothing.
QFuture<void> showKestrunContextMenu(QWidget* context, std::vector<KestrunMenuItem> items, bool isAction = false,
                                     std::optional<KestrunMobileMenuPresentation> mobilePresentation = {},
                                     std::optional<KestrunMenuPosition> position = {});

}  // namespace kestrun
