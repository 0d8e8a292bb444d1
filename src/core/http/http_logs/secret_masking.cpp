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

bool isListedKey(std::string_view key, const std::vector<std::string>& listed) {
  const std::string k = lower(key);
  for (const auto& entry : listed)
    if (lower(entry) == k) return true;
  return false;
}

void maskJson(Json& value, const std::vector<std::string>& alsoMasked) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const bool secret = isCredentialKey(it.key()) || isListedKey(it.key(), alsoMasked);
      if (secret && (it->is_string() || it->is_number()))
        *it = kSecretMask;
      else
        maskJson(*it, alsoMasked);
    }
  } else if (value.is_array()) {
    for (auto& item : value) maskJson(item, alsoMasked);
  }
}

// "key=value" pairs of the listed keys in a form or query text.
std::string maskListedPairs(const std::string& text, const std::vector<std::string>& listed) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("&\n ", start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    const size_t equals = pair.find('=');
    if (equals != std::string::npos && isListedKey(pair.substr(0, equals), listed))
      out += pair.substr(0, equals + 1) + kSecretMask;
    else
      out += pair;
    if (end < text.size()) out += text[end];
    start = end + 1;
  }
  return out;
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

std::string maskBody(const std::string& body) { return maskBody(body, {}); }

std::string maskBody(const std::string& body, const std::vector<std::string>& alsoMasked) {
  Json parsed = Json::parse(body, nullptr, false);
  if (!parsed.is_discarded() && (parsed.is_object() || parsed.is_array())) {
    maskJson(parsed, alsoMasked);
    return parsed.dump();
  }
  static const std::regex pairs(R"(((?:[A-Za-z_\-]*)(?:token|password|secret|api_key|apikey)[A-Za-z_\-]*)=([^&\s]*))",
                                std::regex::icase);
  const std::string masked = std::regex_replace(body, pairs, std::string("$1=") + kSecretMask);
  if (alsoMasked.empty()) return masked;
  // Text that is not whole JSON may still hold JSON members of the listed keys.
  std::string alternatives;
  for (const auto& key : alsoMasked) {
    std::string escaped;
    for (const char c : key) {
      if (!std::isalnum(static_cast<unsigned char>(c))) escaped += '\\';
      escaped += c;
    }
    alternatives += (alternatives.empty() ? "" : "|") + escaped;
  }
  const std::regex members("(\"(?:" + alternatives + ")\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\"", std::regex::icase);
  return maskListedPairs(std::regex_replace(masked, members, std::string("$1\"") + kSecretMask + "\""), alsoMasked);
}

}  // namespace kestrun::http
