#include "core/common/file_hash.h"

#include <openssl/evp.h>

#include <QByteArray>
#include <QIODevice>
#include <memory>

namespace kestrun {

// OpenSSL's digest uses the CPU's SHA instructions where it has them: backups of hundreds of megabytes
// hash several times faster than with a portable implementation.
std::optional<std::string> sha256HexOf(QIODevice& device) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  constexpr qint64 kChunk = 1024 * 1024;
  QByteArray buffer(kChunk, Qt::Uninitialized);
  for (;;) {
    const qint64 n = device.read(buffer.data(), kChunk);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), buffer.constData(), static_cast<size_t>(n)) != 1) return std::nullopt;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return std::nullopt;
  return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex().toStdString();
}

}  // namespace kestrun
