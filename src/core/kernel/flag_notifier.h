#pragma once
// One observable boolean: views read `value` and connect to `changed`, which fires only on a real change.
#include <QObject>

namespace kestrun {

class FlagNotifier : public QObject {
  Q_OBJECT
 public:
  explicit FlagNotifier(bool value = false, QObject* parent = nullptr) : QObject(parent), value_(value) {}

  bool value() const { return value_; }
  void setValue(bool value) {
    if (value == value_) return;
    value_ = value;
    emit changed(value_);
  }

 signals:
  void changed(bool value);

 private:
  bool value_;
};

}  // namespace kestrun
