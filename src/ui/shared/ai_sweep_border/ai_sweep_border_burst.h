#pragma once
// A glowing stroke that runs round a widget's border while the AI works (`active`) or for a 2.4 s burst
// after a request is submitted (`trigger`). The stroke never takes taps.
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace kestrun {

class AiSweepBorderBurst : public QWidget {
  Q_OBJECT
 public:
  // Starts `callback` after `ms` and returns a cancel function; default a single-shot timer.
  using Scheduler = std::function<std::function<void()>(int ms, std::function<void()> callback)>;

  AiSweepBorderBurst(QWidget* child, double borderRadius = 18, int padding = 0, bool active = false,
                     Scheduler scheduler = {}, QWidget* parent = nullptr);
  ~AiSweepBorderBurst() override;

  void setActive(bool active);
  void trigger();
  bool isStrokeVisible() const { return visible_; }
  bool hasPendingBurstEnd() const { return static_cast<bool>(cancelBurst_); }
  double progress() const;
  QWidget* strokeLayer() const { return layer_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void activate();
  void deactivate();
  void cancelTimer();

  QWidget* child_;
  QWidget* layer_;
  double radius_;
  int padding_;
  bool active_;
  bool visible_ = false;
  Scheduler scheduler_;
  std::function<void()> cancelBurst_;
  QVariantAnimation* controller_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrun
