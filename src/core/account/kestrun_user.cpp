#include "core/account/kestrun_user.h"

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

std::string textOrEmpty(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return {};
  if (!it->is_string()) throw FormatError(std::string("KestrunUser: \"") + key + "\" is not a text");
  return it->get<std::string>();
}

DateTime requiredDate(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string())
    throw FormatError(std::string("KestrunUser: \"") + key + "\" must be an ISO-8601 text");
  const auto parsed = DateTime::tryParse(it->get<std::string>());
  if (!parsed) throw FormatError(std::string("KestrunUser: \"") + key + "\" is not an ISO-8601 date");
  return *parsed;
}

}  // namespace

KestrunUser KestrunUser::fromMap(const Json& map) {
  if (!map.is_object()) throw FormatError("KestrunUser: the record is not an object");
  KestrunUser user;
  user.id = textOrEmpty(map, "id");
  user.email = textOrEmpty(map, "email");
  user.displayName = textOrEmpty(map, "displayName");
  user.createdAt = requiredDate(map, "createdAt");
  user.updatedAt = requiredDate(map, "updatedAt");
  if (const auto it = map.find("polarUserId"); it != map.end() && !it->is_null())
    user.polarUserId = it->is_string() ? it->get<std::string>() : valueToText(*it);
  return user;
}

Json KestrunUser::toMap() const {
  Json map = Json::object();
  map["id"] = id;
  map["email"] = email;
  map["displayName"] = displayName;
  map["createdAt"] = createdAt.toIso8601String();
  map["updatedAt"] = updatedAt.toIso8601String();
  map["polarUserId"] = polarUserId ? Json(*polarUserId) : Json(nullptr);
  return map;
}

std::string KestrunUser::toJson() const { return toMap().dump(); }

std::string KestrunUser::toString() const {
  return "KestrunUser(id: " + id + ", email: " + email + ", displayName: " + displayName +
         ", createdAt: " + createdAt.toIso8601String() + ", updatedAt: " + updatedAt.toIso8601String() +
         ", polarUserId: " + (polarUserId ? *polarUserId : std::string("null")) + ")";
}

KestrunUserInfo KestrunUserInfo::fromApiMap(const Json& map) {
  if (!map.is_object()) throw FormatError("KestrunUserInfo: the body is not an object");
  const auto user = map.find("user");
  if (user == map.end() || !user->is_object()) throw FormatError("KestrunUserInfo: \"user\" is not an object");
  const auto integrations = map.find("integrations");
  if (integrations == map.end() || !integrations->is_array())
    throw FormatError("KestrunUserInfo: \"integrations\" is not an array");
  KestrunUserInfo info;
  info.user = KestrunUser::fromMap(*user);
  for (const auto& key : *integrations) {
    if (!key.is_string()) throw FormatError("KestrunUserInfo: an integration key is not a text");
    info.integrations.push_back({key.get<std::string>(), IntegrationMethod::oauth});
  }
  return info;
}

Json KestrunUserInfo::toMap() const {
  Json list = Json::array();
  for (const auto& integration : integrations) list.push_back(integration.toMap());
  Json map = Json::object();
  map["user"] = user.toMap();
  map["integrations"] = std::move(list);
  return map;
}

std::string KestrunUserInfo::toJson() const { return toMap().dump(); }

}  // namespace kestrun

size_t std::hash<kestrun::KestrunUser>::operator()(const kestrun::KestrunUser& u) const noexcept {
  using kestrun::hashCombine;
  size_t h = std::hash<std::string>()(u.id);
  h = hashCombine(h, std::hash<std::string>()(u.email));
  h = hashCombine(h, std::hash<std::string>()(u.displayName));
  h = hashCombine(h, std::hash<kestrun::DateTime>()(u.createdAt));
  return hashCombine(h, std::hash<kestrun::DateTime>()(u.updatedAt));
}

size_t std::hash<kestrun::KestrunUserInfo>::operator()(const kestrun::KestrunUserInfo& u) const noexcept {
  size_t h = std::hash<kestrun::KestrunUser>()(u.user);
  for (const auto& i : u.integrations) h = kestrun::hashCombine(h, std::hash<kestrun::IntegrationWithMethod>()(i));
  return h;
}
