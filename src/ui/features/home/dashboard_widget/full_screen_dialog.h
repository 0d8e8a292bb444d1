#pragma once
// One widget, large, with a close button: the tile in its full-screen form in a box the window's size less
// 64 in each direction. Shown as a dialog on desktop-sized windows and pushed as a page on phone-sized ones.
#include <QWidget>
#include <functional>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

class KestrunWidgetWidget;

class FullScreenDialog : public QWidget {
  Q_OBJECT
 public:
  // `onClose` closes whatever shows the page (the dialog, or the pushed page).
  FullScreenDialog(const KestrunWidgetSpecV2& spec, std::function<void()> onClose, QWidget* parent = nullptr);

  KestrunWidgetWidget* tile() const { return tile_; }
  QWidget* closeButton() const { return close_; }
  // The box in a window of that size (no safe-area insets on this platform).
  static QSize boxSize(const QSize& window);

 private:
  KestrunWidgetWidget* tile_;
  QWidget* close_;
};

// Desktop-sized window: a dialog whose barrier closes it; phone-sized: a page titled with the widget's title.
void showFullScreenKestrunWidget(const KestrunWidgetSpecV2& spec, QWidget* context);
// The same for any view, titled `title`.
void showFullScreenWidget(QWidget* view, const QString& title, QWidget* context);

}  // namespace kestrun
