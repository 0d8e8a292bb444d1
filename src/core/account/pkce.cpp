#include "core/account/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace kestrun::pkce {

std::string generateCodeVerifier() {
  static constexpr char kUnreserved[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  constexpr int kAlphabet = sizeof(kUnreserved) - 1;
  std::string verifier(64, ' ');
  auto* random = QRandomGenerator::system();
  for (char& c : verifier) c = kUnreserved[random->bounded(kAlphabet)];
  return verifier;
}

std::string codeChallengeS256(const std::string& verifier) {
  const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256);
  return digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

}  // namespace kestrun::pkce
