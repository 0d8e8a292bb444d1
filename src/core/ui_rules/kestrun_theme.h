#pragma once
// A user theme: the colours the user gave to metrics and the date pattern dates are printed with.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/json.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

class KestrunTheme {
 public:
  using MetricColors = std::vector<std::pair<std::string, Argb>>;  // stored order matters for suffix lookup

  KestrunTheme() = default;
  KestrunTheme(std::string id, std::string name, MetricColors metricColors, bool isActive,
               std::optional<std::string> premadeThemeType, std::string dateFormat = "yyyy-MM-dd");

  static KestrunTheme fromMap(const Json& map);  // throws FormatError on a value of the wrong type
  Json toMap() const;
  std::string toJson() const;
  KestrunTheme copyWith(std::optional<bool> isActive = {}, std::optional<std::string> dateFormat = {}) const;

  std::optional<Argb> getColorForMetric(std::string_view metricKey) const;

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  const MetricColors& metricColors() const { return metricColors_; }
  bool isActive() const { return isActive_; }
  const std::optional<std::string>& premadeThemeType() const { return premadeThemeType_; }
  const std::string& dateFormat() const { return dateFormat_; }

  bool operator==(const KestrunTheme& other) const;  // colour maps compared regardless of entry order
  size_t hash() const;                                // independent of entry order
  std::string toString() const;

 private:
  std::string id_;
  std::string name_;
  MetricColors metricColors_;
  bool isActive_ = false;
  std::optional<std::string> premadeThemeType_;
  std::string dateFormat_ = "yyyy-MM-dd";
};

// The theme module's own console logger (not the app-wide log; writes no file).
using ThemeLogSink = std::function<void(const std::string& level, const std::string& message, const std::string& error)>;
void themeLogError(const std::string& message, const std::string& error);
void setThemeLogSink(ThemeLogSink sink);  // empty restores the console

}  // namespace kestrun
