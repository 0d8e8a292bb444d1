#include "core/common/text.h"

#include <QString>

#include <cctype>
#include <cstdio>

namespace kestrun {

std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto b = text.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  return std::string(text.substr(b, text.find_last_not_of(kSpace) - b + 1));
}

std::string unicodeLower(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

size_t utf16Length(std::string_view text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;  // every lead byte starts a code point
    if (c >= 0xF0) ++units;           // four-byte sequences are surrogate pairs
  }
  return units;
}

std::string utf16Prefix(std::string_view text, size_t units) {
  if (utf16Length(text) <= units) return std::string(text);
  QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  qsizetype end = static_cast<qsizetype>(units);
  if (end > 0 && whole.at(end - 1).isHighSurrogate()) --end;
  return whole.left(end).toStdString();
}

std::string oneDecimal(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  return buf;
}

}  // namespace kestrun
