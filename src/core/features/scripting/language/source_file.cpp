#include "core/features/scripting/language/source_file.h"

#include <algorithm>

namespace kestrun::script {

SourceFile::SourceFile(std::string uri, std::string text) : uri_(std::move(uri)), text_(std::move(text)) {
  lineStarts_.push_back(0);
  for (uint32_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\n') lineStarts_.push_back(i + 1);
}

SourceLocation SourceFile::locate(uint32_t offset) const {
  offset = std::min<uint32_t>(offset, static_cast<uint32_t>(text_.size()));
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - 1;
  SourceLocation location;
  location.line = static_cast<int>(it - lineStarts_.begin()) + 1;
  int column = 1;
  for (uint32_t i = *it; i < offset; ++i) {
    auto byte = static_cast<unsigned char>(text_[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    column += byte >= 0xF0 ? 2 : 1;       // four-byte sequences are surrogate pairs in UTF-16
  }
  location.column = column;
  return location;
}

CompileError::CompileError(std::string uri, SourceLocation location, std::string message)
    : std::runtime_error("CompileError: " + uri + ":" + std::to_string(location.line) + ":" +
                         std::to_string(location.column) + ": " + message),
      uri_(std::move(uri)),
      location_(location),
      message_(std::move(message)) {}

}  // namespace kestrun::script
