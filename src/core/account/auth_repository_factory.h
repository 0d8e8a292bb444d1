#pragma once
// The account backend the process starts with: the hosted one when the account service is configured and
// side effects are not suppressed, else the local-only demo backend.
#include <memory>

namespace kestrun {

class AuthRepository;
class SecretStore;
struct KestrunConfig;

// Sets up the hosted account client and restores its kept session (blocking on the keychain: call it
// before the event loop starts or on a worker). A client that cannot be set up is logged at error level
// and the hosted backend goes on without it.
std::shared_ptr<AuthRepository> createAuthRepository(const KestrunConfig& config,
                                                     std::shared_ptr<SecretStore> secrets = nullptr);

}  // namespace kestrun
