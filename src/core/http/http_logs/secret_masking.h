#pragma once
// What the request log and the console trace never show in the clear: credentials in headers and bodies.
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::http {

inline constexpr const char* kSecretMask = "********";

bool isSensitiveHeader(std::string_view name);
// "Bearer abc" -> "Bearer ********"; any other sensitive header -> "********"; others unchanged.
std::string maskHeaderValue(std::string_view name, const std::string& value);
// JSON bodies get the values of credential-like keys masked; other bodies get "key=value" credentials masked.
std::string maskBody(const std::string& body);
// The same, with the values of `alsoMasked` keys (compared without case) masked as well.
std::string maskBody(const std::string& body, const std::vector<std::string>& alsoMasked);

// A request's extra entry: a JSON array of body keys whose values are secrets of that call only (the OAuth
// exchange's "code" and "state"), masked wherever the call's bodies are shown.
inline constexpr const char* kMaskedBodyKeysExtra = "maskedBodyKeys";

}  // namespace kestrun::http
