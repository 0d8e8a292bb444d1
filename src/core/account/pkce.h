#pragma once
// Proof Key for Code Exchange with the S256 method: a fresh random verifier per sign-in, and the
// challenge sent ahead of it.
#include <string>

namespace kestrun::pkce {

// 64 characters of the unreserved set [A-Za-z0-9-._~], from the system's secure random source.
std::string generateCodeVerifier();
// BASE64URL(SHA-256(verifier)) without padding.
std::string codeChallengeS256(const std::string& verifier);

}  // namespace kestrun::pkce
