#pragma once
// A plain area that is one tap target: a left-button release inside it calls `onTap` (what the tap
// throws is logged, never passed to the event loop). Holds whatever layout its owner gives it.
#include <QWidget>
#include <functional>

namespace kestrun {

class TapTarget : public QWidget {
  Q_OBJECT
 public:
  explicit TapTarget(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::function<void()> onTap_;
};

}  // namespace kestrun
