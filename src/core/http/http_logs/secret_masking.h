#pragma once
// What the request log and the console trace never show in the clear: credentials in headers and bodies.
#include <string>
#include <string_view>

namespace kestrun::http {

inline constexpr const char* kSecretMask = "********";

bool isSensitiveHeader(std::string_view name);
// "Bearer abc" -> "Bearer ********"; any other sensitive header -> "********"; others unchanged.
std::string maskHeaderValue(std::string_view name, const std::string& value);
// JSON bodies get the values of credential-like keys masked; other bodies get "key=value" credentials masked.
std::string maskBody(const std::string& body);

}  // namespace kestrun::http
