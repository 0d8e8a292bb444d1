#include "core/account/kestrun_user_api.h"

#include <variant>

#include "core/http/kestrun_http_client.h"
#include "core/kernel/service_container.h"

namespace kestrun {

std::string signupSourceForCurrentPlatform() { return "web"; }

std::optional<KestrunUserInfo> getMe(http::HttpClient& client, bool createUser) {
  try {
    http::HttpRequest get;
    get.method = "GET";
    get.path = "/api/users/me";
    auto outcome = client.sendAndWait(get);
    const auto* answer = std::get_if<http::HttpResponse>(&outcome);
    if (!answer) return std::nullopt;
    if (answer->statusCode == 404) {
      if (!createUser) return std::nullopt;
      http::HttpRequest create;
      create.method = "POST";
      create.path = "/api/user";
      create.jsonBody = Json{{"signupSource", signupSourceForCurrentPlatform()}};
      if (!std::holds_alternative<http::HttpResponse>(client.sendAndWait(create))) return std::nullopt;
      return getMe(client, false);
    }
    return KestrunUserInfo::fromApiMap(answer->data);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<KestrunUserInfo> getMe(bool createUser) {
  try {
    auto client = ServiceContainer::instance().tryFind<http::KestrunHttpClient>();
    return client ? getMe(*client, createUser) : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace kestrun
