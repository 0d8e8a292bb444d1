#pragma once
// The outermost widget around the app widget: a restart drops the whole subtree and builds it anew.
#include <QWidget>
#include <functional>

#include "core/app_shell/soft_restart.h"

class QVBoxLayout;

namespace kestrun {

class RestartWidget : public QWidget {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget*(QWidget* parent)>;
  explicit RestartWidget(Builder builder, QWidget* parent = nullptr);

  void restart();
  QWidget* child() const { return child_; }

  // Where the user lands after a soft restart; read once and reset to none.
  static void setPendingReturn(AppRestartReturnTo value);
  static AppRestartReturnTo consumePendingReturn();

 private:
  Builder builder_;
  QVBoxLayout* layout_;
  QWidget* child_ = nullptr;
};

}  // namespace kestrun
