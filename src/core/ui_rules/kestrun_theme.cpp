#include "core/ui_rules/kestrun_theme.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <mutex>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

std::string readText(const Json& map, const char* key, std::string fallback) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw FormatError(std::string("KestrunTheme: \"") + key + "\" is not a text");
  return it->get<std::string>();
}

}  // namespace

KestrunTheme::KestrunTheme(std::string id, std::string name, MetricColors metricColors, bool isActive,
                           std::optional<std::string> premadeThemeType, std::string dateFormat)
    : id_(std::move(id)),
      name_(std::move(name)),
      metricColors_(std::move(metricColors)),
      isActive_(isActive),
      premadeThemeType_(std::move(premadeThemeType)),
      dateFormat_(std::move(dateFormat)) {}

KestrunTheme KestrunTheme::fromMap(const Json& map) {
  if (!map.is_object()) throw FormatError("KestrunTheme: not a map");
  KestrunTheme t;
  t.id_ = readText(map, "id", "");
  t.name_ = readText(map, "name", "");
  if (auto it = map.find("metricColors"); it != map.end() && !it->is_null()) {
    if (!it->is_object()) throw FormatError("KestrunTheme: \"metricColors\" is not a map");
    for (auto c = it->begin(); c != it->end(); ++c) {
      if (!c->is_number_integer()) throw FormatError("KestrunTheme: colour of \"" + c.key() + "\" is not an integer");
      const int64_t v = c->is_number_unsigned() ? static_cast<int64_t>(c->get<uint64_t>()) : c->get<int64_t>();
      t.metricColors_.emplace_back(c.key(), static_cast<Argb>(v & 0xFFFFFFFF));
    }
  }
  if (auto it = map.find("isActive"); it != map.end() && !it->is_null()) {
    if (!it->is_boolean()) throw FormatError("KestrunTheme: \"isActive\" is not a boolean");
    t.isActive_ = it->get<bool>();
  }
  if (auto it = map.find("premadeThemeType"); it != map.end() && !it->is_null()) {
    if (!it->is_string()) throw FormatError("KestrunTheme: \"premadeThemeType\" is not a text");
    t.premadeThemeType_ = it->get<std::string>();
  }
  t.dateFormat_ = readText(map, "dateFormat", "yyyy-MM-dd");
  return t;
}

Json KestrunTheme::toMap() const {
  Json colors = Json::object();
  for (const auto& [key, color] : metricColors_) colors[key] = static_cast<int64_t>(color);
  Json map = Json::object();
  map["id"] = id_;
  map["name"] = name_;
  map["metricColors"] = colors;
  map["isActive"] = isActive_;
  map["premadeThemeType"] = premadeThemeType_ ? Json(*premadeThemeType_) : Json(nullptr);
  map["dateFormat"] = dateFormat_;
  return map;
}

std::string KestrunTheme::toJson() const { return toMap().dump(); }

KestrunTheme KestrunTheme::copyWith(std::optional<bool> isActive, std::optional<std::string> dateFormat) const {
  KestrunTheme t = *this;
  if (isActive) t.isActive_ = *isActive;
  if (dateFormat) t.dateFormat_ = *dateFormat;
  return t;
}

std::optional<Argb> KestrunTheme::getColorForMetric(std::string_view metricKey) const {
  for (const auto& [key, color] : metricColors_)
    if (key == metricKey) return color;
  for (const auto& [key, color] : metricColors_)
    if (metricKey.size() >= key.size() && metricKey.substr(metricKey.size() - key.size()) == key) return color;
  return std::nullopt;
}

bool KestrunTheme::operator==(const KestrunTheme& o) const {
  if (id_ != o.id_ || name_ != o.name_ || isActive_ != o.isActive_ || premadeThemeType_ != o.premadeThemeType_ ||
      dateFormat_ != o.dateFormat_ || metricColors_.size() != o.metricColors_.size())
    return false;
  for (const auto& [key, color] : metricColors_) {
    bool found = false;
    for (const auto& [k2, c2] : o.metricColors_)
      if (k2 == key) {
        found = c2 == color;
        break;
      }
    if (!found) return false;
  }
  return true;
}

size_t KestrunTheme::hash() const {
  const std::hash<std::string> hs;
  size_t colors = 0;
  for (const auto& [key, color] : metricColors_) colors ^= hs(key) ^ std::hash<uint32_t>()(color);
  return hs(id_) ^ hs(name_) ^ colors ^ std::hash<bool>()(isActive_) ^
         (premadeThemeType_ ? hs(*premadeThemeType_) : 0) ^ hs(dateFormat_);
}

std::string KestrunTheme::toString() const {
  return "KestrunTheme(id: " + id_ + ", name: " + name_ + ", metricColors: " + std::to_string(metricColors_.size()) +
         " entries, isActive: " + (isActive_ ? "true" : "false") +
         ", premadeThemeType: " + premadeThemeType_.value_or("null") + ", dateFormat: " + dateFormat_ + ")";
}

namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
ThemeLogSink& sinkSlot() {
  static ThemeLogSink s;
  return s;
}
}  // namespace

void themeLogError(const std::string& message, const std::string& error) {
  ThemeLogSink sink;
  {
    std::lock_guard lock(sinkMutex());
    sink = sinkSlot();
  }
  if (sink) return sink("error", message, error);
  std::cerr << "[theme] " << logTimestamp(kestrun::clock().now()) << " ERROR " << message << (error.empty() ? "" : ": " + error) << '\n';
}

void setThemeLogSink(ThemeLogSink sink) {
  std::lock_guard lock(sinkMutex());
  sinkSlot() = std::move(sink);
}

}  // namespace kestrun
