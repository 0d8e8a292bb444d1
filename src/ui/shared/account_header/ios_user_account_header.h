#pragma once
// The account header of the phone settings page: a sign-in tile when signed out, a larger tile with the
// user's initials in a round avatar when signed in.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/account/account_state.h"

namespace kestrun {

class KestrunUserAvatar : public QWidget {
  Q_OBJECT
 public:
  KestrunUserAvatar(const QString& displayName, const QString& email, double size, QWidget* parent = nullptr);
  QString initials() const { return initials_; }
  double fontSize() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString initials_;
  double size_;
};

class IosUserAccountHeader : public QWidget {
  Q_OBJECT
 public:
  // `openSignIn` pushes the sign-in page (a neighbour of the account subsystem).
  IosUserAccountHeader(std::optional<KestrunUserInfo> userInfo, std::function<void()> onTap = {},
                       std::function<void(QWidget*)> openSignIn = {}, QWidget* parent = nullptr);
  static QString shownName(const KestrunUserInfo& user);
};

class IosUserAccountHeaderFromProvider : public QWidget {
  Q_OBJECT
 public:
  IosUserAccountHeaderFromProvider(std::shared_ptr<AccountState> state, std::function<void()> onTap = {},
                                   std::function<void(QWidget*)> openSignIn = {}, QWidget* parent = nullptr);
  ~IosUserAccountHeaderFromProvider() override;
  IosUserAccountHeader* header() const { return header_; }

 private:
  void rebuild();
  std::shared_ptr<AccountState> state_;
  std::function<void()> onTap_;
  std::function<void(QWidget*)> openSignIn_;
  IosUserAccountHeader* header_ = nullptr;
  int listener_ = 0;
};

}  // namespace kestrun
