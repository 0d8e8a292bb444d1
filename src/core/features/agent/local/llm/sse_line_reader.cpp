#include "core/features/agent/local/llm/sse_line_reader.h"

#include <cstdint>
#include <cstring>

#include "core/kernel/errors.h"

namespace kestrun::agent {

bool isValidUtf8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    // Runs of plain ASCII, eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + length > n) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // No overlong forms, surrogates or values beyond Unicode.
    if ((length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
        (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
      return false;
    i += length;
  }
  return true;
}

void SseLineReader::take(std::string_view line, std::vector<std::string>& out) const {
  const auto begin = line.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return;
  line = line.substr(begin, line.find_last_not_of(" \t\r\n") - begin + 1);
  if (line.front() == ':') return;
  if (!isValidUtf8(line)) throw FormatError("The answer is not valid UTF-8");
  out.emplace_back(line);
}

std::vector<std::string> SseLineReader::feed(std::string_view piece) {
  std::vector<std::string> lines;
  // A line feed never occurs inside a UTF-8 sequence, so splitting bytes at it keeps characters whole.
  size_t start = 0;
  for (size_t end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n', start)) {
    if (pending_.empty()) {
      take(piece.substr(start, end - start), lines);
    } else {
      pending_.append(piece.substr(start, end - start));
      take(pending_, lines);
      pending_.clear();
    }
    start = end + 1;
  }
  pending_.append(piece.substr(start));
  return lines;
}

std::vector<std::string> SseLineReader::finish() {
  std::vector<std::string> lines;
  take(pending_, lines);
  pending_.clear();
  return lines;
}

}  // namespace kestrun::agent
