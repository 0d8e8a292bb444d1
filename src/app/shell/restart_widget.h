#pragma once
// The outermost widget around the app widget: a restart drops the whole subtree and builds it anew.
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace kestrun {

class RestartWidget : public QWidget {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget*(QWidget* parent)>;
  explicit RestartWidget(Builder builder, QWidget* parent = nullptr);

  void restart();
  QWidget* child() const { return child_; }

 private:
  Builder builder_;
  QVBoxLayout* layout_;
  QWidget* child_ = nullptr;
};

}  // namespace kestrun
