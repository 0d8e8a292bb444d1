#include "core/common/file_hash.h"

#include <QCryptographicHash>
#include <QIODevice>

namespace kestrun {

std::optional<std::string> sha256HexOf(QIODevice& device) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  constexpr qint64 kChunk = 1024 * 1024;
  QByteArray buffer(kChunk, Qt::Uninitialized);
  for (;;) {
    const qint64 n = device.read(buffer.data(), kChunk);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    hash.addData(QByteArrayView(buffer.constData(), n));
  }
  return hash.result().toHex().toStdString();
}

}  // namespace kestrun
