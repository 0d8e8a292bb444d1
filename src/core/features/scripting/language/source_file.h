#pragma once
// One file of a script program and the compile error that points into it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrun::script {

struct SourceLocation {
  int line = 1;    // 1-based
  int column = 1;  // 1-based, in UTF-16 code units as editors count them
};

class SourceFile {
 public:
  SourceFile(std::string uri, std::string text);
  const std::string& uri() const { return uri_; }
  const std::string& text() const { return text_; }
  SourceLocation locate(uint32_t offset) const;

 private:
  std::string uri_;
  std::string text_;
  std::vector<uint32_t> lineStarts_;
};

// A syntax error or a name that resolves to nothing. The text reads
// "CompileError: <uri>:<line>:<column>: <message>", which the error texts shown to users look for.
class CompileError : public std::runtime_error {
 public:
  CompileError(std::string uri, SourceLocation location, std::string message);
  const std::string& uri() const { return uri_; }
  SourceLocation location() const { return location_; }
  const std::string& message() const { return message_; }

 private:
  std::string uri_;
  SourceLocation location_;
  std::string message_;
};

}  // namespace kestrun::script
