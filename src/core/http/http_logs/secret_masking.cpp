#include "core/http/http_logs/secret_masking.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::http {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool isCredentialKey(std::string_view key) {
  const std::string k = lower(key);
  for (const char* word : {"token", "password", "secret", "api_key", "apikey", "api-key", "authorization", "cookie"})
    if (k.find(word) != std::string::npos) return true;
  return false;
}

void maskJson(Json& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (isCredentialKey(it.key()) && (it->is_string() || it->is_number()))
        *it = kSecretMask;
      else
        maskJson(*it);
    }
  } else if (value.is_array()) {
    for (auto& item : value) maskJson(item);
  }
}

}  // namespace

bool isSensitiveHeader(std::string_view name) {
  const std::string n = lower(name);
  return n == "authorization" || n == "proxy-authorization" || n == "set-cookie" || n == "cookie" ||
         n.find("token") != std::string::npos || n.find("api-key") != std::string::npos ||
         n.find("apikey") != std::string::npos || n.find("secret") != std::string::npos;
}

std::string maskHeaderValue(std::string_view name, const std::string& value) {
  if (!isSensitiveHeader(name)) return value;
  const std::string n = lower(name);
  if (n == "authorization" || n == "proxy-authorization") {
    const auto space = value.find(' ');
    if (space != std::string::npos) return value.substr(0, space + 1) + kSecretMask;
  }
  return kSecretMask;
}

std::string maskBody(const std::string& body) {
  Json parsed = Json::parse(body, nullptr, false);
  if (!parsed.is_discarded() && (parsed.is_object() || parsed.is_array())) {
    maskJson(parsed);
    return parsed.dump();
  }
  static const std::regex pairs(R"(((?:[A-Za-z_\-]*)(?:token|password|secret|api_key|apikey)[A-Za-z_\-]*)=([^&\s]*))",
                                std::regex::icase);
  return std::regex_replace(body, pairs, std::string("$1=") + kSecretMask);
}

}  // namespace kestrun::http
