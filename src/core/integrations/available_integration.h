#pragma once
// The integrations the app knows: Garmin, Polar and Oura through Kestrun Cloud, Intervals with the user's
// API key, Apple Health and the app's own data. Each kind is a fixed record, built fresh wherever needed;
// records of one kind are equal and interchangeable as map keys.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrun {

class AppLocalizations;

enum class IntegrationKind { oura, polar, garmin, intervals, appleHealth, kestrun };

struct AvailableIntegration {
  IntegrationKind kind = IntegrationKind::kestrun;
  std::string name;  // the key of storage, preference keys, server paths and maps: "oura", "apple_health", …
  std::string displayName;
  std::string url;
  std::string description;  // English
  std::vector<std::string> connectionMethods;  // chip labels: "Web OAuth", …

  // The record of one kind.
  static AvailableIntegration of(IntegrationKind kind);
  // "OuraIntegration", "AppleHealthIntegration", …: the kind's type name in logs and errors.
  std::string typeName() const;
  std::string toString() const;

  // The connection labels take no part: two records of one kind always compare equal.
  bool operator==(const AvailableIntegration& o) const {
    return name == o.name && displayName == o.displayName && url == o.url && description == o.description;
  }
};

// The six kinds, each built without arguments: OuraIntegration() is the Oura record.
template <IntegrationKind Kind>
struct IntegrationOfKind : AvailableIntegration {
  IntegrationOfKind() : AvailableIntegration(of(Kind)) {}
};
using OuraIntegration = IntegrationOfKind<IntegrationKind::oura>;
using PolarIntegration = IntegrationOfKind<IntegrationKind::polar>;
using GarminIntegration = IntegrationOfKind<IntegrationKind::garmin>;
using IntervalsIntegration = IntegrationOfKind<IntegrationKind::intervals>;
using AppleHealthIntegration = IntegrationOfKind<IntegrationKind::appleHealth>;
using KestrunIntegration = IntegrationOfKind<IntegrationKind::kestrun>;

// The integrations page's list: Oura, Polar, Garmin, Intervals.
std::vector<AvailableIntegration> getAvailableIntegrations();
// Key to record in the order "polar", "oura", "garmin", "intervals", "kestrun" (no Apple Health).
std::vector<std::pair<std::string, AvailableIntegration>> getAvailableIntegrationsMap();
// The record of an integration key ("polar", "apple_health", ...), Apple Health included; none for an unknown key.
std::optional<AvailableIntegration> availableIntegrationNamed(const std::string& name);
// The description in the active language (Finnish or English); the record's own for `kestrun`.
std::string localizedIntegrationDescription(const AvailableIntegration& integration,
                                            const AppLocalizations& localizations);

}  // namespace kestrun

template <>
struct std::hash<kestrun::AvailableIntegration> {
  size_t operator()(const kestrun::AvailableIntegration& i) const noexcept;
};
