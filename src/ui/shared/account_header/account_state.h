#pragma once
// What the welcome dialog and the account header read of the account state (a neighbour: the account
// subsystem provides the real one): the signed-in user, and a signal when it changes.
#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace kestrun {

struct KestrunUserInfo {
  QString email;
  QString displayName;
};

class AccountState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual std::optional<KestrunUserInfo> currentUser() const = 0;

 signals:
  void changed();
};

// A settable account state: the default until the account subsystem registers its own, and the tests' fake.
class SimpleAccountState final : public AccountState {
  Q_OBJECT
 public:
  std::optional<KestrunUserInfo> currentUser() const override { return user_; }
  void setUser(std::optional<KestrunUserInfo> user) {
    user_ = std::move(user);
    emit changed();
  }

 private:
  std::optional<KestrunUserInfo> user_;
};

}  // namespace kestrun
