#include "core/integrations/oauth/deep_link_query.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>

namespace kestrun {
namespace {

std::string decodeQueryComponent(QByteArray text) {
  text.replace('+', ' ');
  return QByteArray::fromPercentEncoding(text).toStdString();
}

// Unreserved characters stay, a blank becomes "+", everything else is percent-encoded.
std::string encodeQueryComponent(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

bool isOAuthSecretKey(std::string key) {
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key == "code" || key == "state";
}

}  // namespace

LinkQueryParameters decodeLinkQuery(const QUrl& url) {
  LinkQueryParameters out;
  if (!url.hasQuery()) return out;
  const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
  for (const QByteArray& element : query.split('&')) {
    if (element.isEmpty()) continue;
    const int equals = element.indexOf('=');
    if (equals == 0) continue;
    const std::string key = decodeQueryComponent(equals < 0 ? element : element.left(equals));
    const std::string value = equals < 0 ? std::string() : decodeQueryComponent(element.mid(equals + 1));
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == key; });
    if (it == out.end())
      out.emplace_back(key, value);
    else
      it->second = value;
  }
  return out;
}

std::optional<std::string> linkQueryValue(const LinkQueryParameters& parameters, const std::string& key) {
  for (const auto& [k, v] : parameters)
    if (k == key) return v;
  return std::nullopt;
}

std::string loggableLink(const QUrl& url) {
  const LinkQueryParameters parameters = decodeLinkQuery(url);
  if (parameters.empty()) return url.toString(QUrl::FullyEncoded).toStdString();
  std::string query;
  for (const auto& [key, value] : parameters) {
    if (!query.empty()) query += '&';
    query += encodeQueryComponent(key) + "=" + (isOAuthSecretKey(key) ? "redacted" : encodeQueryComponent(value));
  }
  QUrl masked = url;
  masked.setQuery(QString::fromStdString(query), QUrl::StrictMode);
  return masked.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace kestrun
