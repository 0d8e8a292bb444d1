#pragma once
// A layer over a window that holds one modal surface (dialog, sheet, action sheet) above a barrier.
// Clicking the barrier or pressing Escape dismisses it when allowed; the result completes once.
#include <QFuture>
#include <QPromise>
#include <QWidget>
#include <memory>
#include <optional>

namespace kestrun {

// The window a view lives in (the active window when there is no view).
QWidget* hostWindowOf(QWidget* context);

class ModalOverlay : public QWidget {
  Q_OBJECT
 public:
  enum class Placement { center, bottom };

  ModalOverlay(QWidget* context, QColor barrier, bool barrierDismissible);
  ~ModalOverlay() override;

  // The surface; the overlay owns it. maxWidth/maxHeight < 0: unbounded.
  void setPanel(QWidget* panel, Placement placement, double maxWidth = -1, double maxHeight = -1,
                double fixedHeight = -1);
  QWidget* panel() const { return panel_; }
  void setPanelHeight(double height);  // a dragged sheet's height
  void finish(std::optional<int> result);  // closes the surface; only the first call counts
  QFuture<std::optional<int>> future() { return promise_->future(); }
  bool barrierDismissible() const { return dismissible_; }
  QColor barrierColor() const { return barrier_; }
  // Every overlay currently shown above `window`, oldest first.
  static QList<ModalOverlay*> openOverlays(QWidget* window = nullptr);

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutPanel();

  QColor barrier_;
  bool dismissible_;
  QWidget* panel_ = nullptr;
  Placement placement_ = Placement::center;
  double maxWidth_ = -1, maxHeight_ = -1, fixedHeight_ = -1;
  std::shared_ptr<QPromise<std::optional<int>>> promise_;
  bool finished_ = false;
};

}  // namespace kestrun
