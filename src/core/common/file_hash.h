#pragma once
// SHA-256 of a whole stream, read in 1 MB chunks so files of any size hash in bounded memory.
#include <optional>
#include <string>

class QIODevice;

namespace kestrun {

// 64 lowercase hex digits, or nothing when the device fails to read (its errorString says why).
std::optional<std::string> sha256HexOf(QIODevice& device);

}  // namespace kestrun
