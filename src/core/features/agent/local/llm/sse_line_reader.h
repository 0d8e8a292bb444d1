#pragma once
// Splits a server-sent-events body, fed in arbitrary byte pieces, into its lines: a line or a UTF-8
// character cut between two pieces is joined, "\r\n" ends work, surrounding white space is trimmed, and
// empty lines and ":" comments (keep-alives) are dropped. Malformed UTF-8 in a line throws FormatError.
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::agent {

class SseLineReader {
 public:
  // The complete lines of the data so far; the unfinished last line waits for the next piece.
  std::vector<std::string> feed(std::string_view piece);
  // The unfinished last line at the end of the body, if it holds one.
  std::vector<std::string> finish();

 private:
  void take(std::string_view line, std::vector<std::string>& out) const;
  std::string pending_;
};

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

}  // namespace kestrun::agent
