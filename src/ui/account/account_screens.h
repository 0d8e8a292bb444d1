#pragma once
// Who is signed in, in the settings: the desktop account card and the phone "Account" page with the
// connected services and the account deletion.
#include <QWidget>
#include <functional>
#include <memory>

#include "core/account/kestrun_user.h"

namespace kestrun {

class AccountState;

// Avatar letter, name (or e-mail address), "Signed in" and one chip per distinct integration.
class UserInfoCard : public QWidget {
  Q_OBJECT
 public:
  explicit UserInfoCard(const KestrunUserInfo& userInfo, QWidget* parent = nullptr);
  // The first character of the name (or the e-mail address) upper-cased; "?" when both are empty.
  static QString avatarLetter(const KestrunUserInfo& userInfo);
  static QString shownName(const KestrunUserInfo& userInfo);
  // The record's integrations without repeats, in the record's order.
  static std::vector<std::string> distinctIntegrations(const KestrunUserInfo& userInfo);
};

class AccountSettingsMobile : public QWidget {
  Q_OBJECT
 public:
  // `deleteAccount` runs after a confirmed deletion (default: the settings state's deletion, on a worker,
  // reported in a snackbar); `openSignIn` pushes the sign-in page from the signed-out header.
  AccountSettingsMobile(std::shared_ptr<AccountState> account, std::function<void()> deleteAccount = {},
                        std::function<void(QWidget*)> openSignIn = {}, QWidget* parent = nullptr);
  ~AccountSettingsMobile() override;
  // The deletion alert; runs the deletion only for "delete_account".
  void confirmDeletion();

 signals:
  // The deletion alert closed (for tests and observers); `deleted` when the deletion ran.
  void deletionAnswered(bool deleted);

 private:
  void rebuild();
  std::shared_ptr<AccountState> account_;
  std::function<void()> deleteAccount_;
  std::function<void(QWidget*)> openSignIn_;
  QWidget* content_ = nullptr;
  int listener_ = 0;
};

}  // namespace kestrun
