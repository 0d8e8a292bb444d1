#pragma once
// Indicators that work is going on: the ECG sweep, the spinner and the labelled progress bar.
#include <QColor>
#include <QWidget>
#include <functional>
#include <random>

#include "core/ui_rules/overlay_geometry.h"

class QVariantAnimation;
class QProgressBar;

namespace kestrun {

class ECGPulseIndicator : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    double width = 28;
    double height = 14;
    QColor color = QColor::fromRgba(0xFFC2185B);
    double strokeWidth = 1.5;
    int durationMs = 1400;
    double variability = 1.0;
  };
  explicit ECGPulseIndicator(Options options, QWidget* parent = nullptr);
  const EcgTrace& trace() const { return trace_; }
  double progress() const { return progress_; }
  void setProgress(double t);  // what each tick does: a restart draws a new wave
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Options o_;
  std::mt19937 random_;
  EcgTrace trace_;
  double progress_ = 0;
  double lastValue_ = 0;
  QVariantAnimation* controller_;
};

enum class KestrunSpinnerSize { small, medium };

class KestrunSpinner : public QWidget {
  Q_OBJECT
 public:
  KestrunSpinner(KestrunSpinnerSize size = KestrunSpinnerSize::medium, std::optional<double> strokeWidth = {},
                 std::optional<QColor> color = {}, QWidget* parent = nullptr);
  double strokeWidth() const { return stroke_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  KestrunSpinnerSize size_;
  double stroke_;
  std::optional<QColor> color_;
  double angle_ = 0;
};

class KestrunProgressIndicator : public QWidget {
  Q_OBJECT
 public:
  KestrunProgressIndicator(const QString& label, double progress, QWidget* parent = nullptr);
  bool isIndeterminate() const;
  QProgressBar* bar() const { return bar_; }

 private:
  QProgressBar* bar_;
};

}  // namespace kestrun
