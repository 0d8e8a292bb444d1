#pragma once
// Reports its child's size after layout, once per change, never during layout itself (a queued call).
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrun {

class MeasureChildSize : public QWidget {
  Q_OBJECT
 public:
  MeasureChildSize(QWidget* child, std::function<void(QSize)> onChange, QWidget* parent = nullptr);
  void setOnChange(std::function<void(QSize)> onChange) { onChange_ = std::move(onChange); }  // no new report
  std::optional<QSize> lastReported() const { return last_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void check();
  QPointer<QWidget> child_;
  std::function<void(QSize)> onChange_;
  std::optional<QSize> last_;
};

}  // namespace kestrun
