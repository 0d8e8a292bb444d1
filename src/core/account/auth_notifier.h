#pragma once
// The account state shared with every view: who is signed in, and a notice left by start-up (an expired
// session that could not be restored) for the content gate to show once.
#include <QObject>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/account/account_state.h"

namespace kestrun {

class AuthRepository;

struct StartupNotice {
  std::string title;
  std::string message;
  bool offerSignIn = false;
  bool operator==(const StartupNotice&) const = default;
};

class AuthNotifier : public QObject, public AccountState {
  Q_OBJECT
 public:
  explicit AuthNotifier(std::shared_ptr<AuthRepository> repository, QObject* parent = nullptr);
  ~AuthNotifier() override;

  // Reads the stored session: none is signed out; an expired one is refreshed first (a failed refresh
  // leaves a start-up notice and signs nobody in); then loads the user and follows later changes. Blocks
  // until a refresh answers. May throw what the repository throws.
  void initialize();
  bool isInitialized() const;
  bool isSignedIn() const { return currentUser().has_value(); }

  std::optional<StartupNotice> startupNotice() const;
  void clearStartupNotice();
  void dispose();

  std::optional<KestrunUserInfo> currentUser() const override;
  int addListener(std::function<void()> listener) override;
  void removeListener(int id) override;
  // Nothing here deletes accounts; the hosted account service's client does.
  void deleteSelf() override;

 signals:
  void changed();

 private:
  void reloadUser();
  void notify();

  std::shared_ptr<AuthRepository> repository_;
  mutable std::mutex mutex_;
  std::optional<KestrunUserInfo> user_;
  std::optional<StartupNotice> notice_;
  bool initialized_ = false;
  std::optional<int> subscription_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
};

}  // namespace kestrun
