#pragma once
// The account backend over our client of the hosted account service. Holds the client and nothing else:
// the session, its storage and its refresh belong to the client. Its stream replays the latest state.
#include <memory>

#include "core/account/auth_repository.h"

namespace kestrun {

class HostedAuthClient;

class HostedAuthRepository final : public AuthRepository {
 public:
  // A missing client (it could not be set up) makes every operation an unexpected-error failure and
  // every query throw.
  explicit HostedAuthRepository(std::shared_ptr<HostedAuthClient> client);
  ~HostedAuthRepository() override;

  using AuthRepository::refreshSession;
  using AuthRepository::signOut;

  AuthStateStream& authStateChanges() override { return stateChanges_; }
  AuthResult<AuthResponse> signInWithEmailAndPassword(const std::string& email, const std::string& password) override;
  AuthResult<AuthResponse> signUpWithEmailAndPassword(const std::string& email, const std::string& password) override;
  AuthResult<Unit> signOut() override;
  AuthResult<Unit> refreshSession() override;

  std::optional<AuthSession> getCurrentSession() override;
  std::optional<AuthUser> getCurrentUser() override;
  std::optional<std::string> getCurrentToken() override;
  bool isSessionExpired() override;

 private:
  HostedAuthClient& client();

  std::shared_ptr<HostedAuthClient> client_;
  AuthStateStream stateChanges_{true};
  int subscription_ = 0;
};

}  // namespace kestrun
