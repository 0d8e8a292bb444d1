#include "core/integrations/available_integration.h"

#include <array>

#include "core/common/json_text.h"
#include "core/l10n/app_localizations.h"

namespace kestrun {
namespace {

struct KindRow {
  IntegrationKind kind;
  const char* typeName;
  const char* name;
  const char* displayName;
  const char* url;
  const char* connectionMethod;
  const char* english;
  const char* finnish;
};

// The deployment's own web site is configured, not fixed, so the `kestrun` record names no address.
constexpr std::array<KindRow, 6> kKinds{{
    {IntegrationKind::oura, "OuraIntegration", "oura", "Oura", "https://ouraring.com", "Web OAuth",
     "Sleep, readiness and activity", "Uni, valmius ja aktiivisuus"},
    {IntegrationKind::polar, "PolarIntegration", "polar", "Polar Flow", "https://flow.polar.com", "Web OAuth",
     "Training sessions, sleep and 24/7 heart rate", "Harjoitukset, uni ja ympärivuorokautinen syke"},
    {IntegrationKind::garmin, "GarminIntegration", "garmin", "Garmin Connect", "https://connect.garmin.com",
     "Web OAuth", "Training, sleep, stress and daily activity",
     "Harjoittelu, uni, stressi ja päivittäinen aktiivisuus"},
    {IntegrationKind::intervals, "IntervalsIntegration", "intervals", "Intervals", "https://intervals.icu",
     "Personal Access Token", "Activities and wellness via API key",
     "Suoritukset ja hyvinvointitiedot API-avaimella"},
    {IntegrationKind::appleHealth, "AppleHealthIntegration", "apple_health", "Apple Health",
     "https://developer.apple.com/health-fitness/", "Direct Import",
     "Workouts, sleep, heart rate and activity from your iPhone", "Harjoitukset, uni, syke ja aktiivisuus iPhonesta"},
    {IntegrationKind::kestrun, "KestrunIntegration", "kestrun", "Kestrun", "", "Direct",
     "Kestrun is a comprehensive sports analytics platform. This represents the core app functionality and data.",
     nullptr},
}};

const KindRow& rowOf(IntegrationKind kind) { return kKinds.at(static_cast<size_t>(kind)); }

const KindRow* rowNamed(const std::string& name) {
  for (const auto& row : kKinds)
    if (name == row.name) return &row;
  return nullptr;
}

}  // namespace

AvailableIntegration AvailableIntegration::of(IntegrationKind kind) {
  const KindRow& row = rowOf(kind);
  return AvailableIntegration{kind, row.name, row.displayName, row.url, row.english, {row.connectionMethod}};
}

std::string AvailableIntegration::typeName() const { return rowOf(kind).typeName; }

std::string AvailableIntegration::toString() const {
  std::string methods;
  for (const auto& m : connectionMethods) methods += (methods.empty() ? "" : ", ") + m;
  return typeName() + "(name: " + name + ", displayName: " + displayName + ", url: " + url +
         ", description: " + description + ", connectionMethods: [" + methods + "])";
}

std::vector<AvailableIntegration> getAvailableIntegrations() {
  return {OuraIntegration(), PolarIntegration(), GarminIntegration(), IntervalsIntegration()};
}

std::vector<std::pair<std::string, AvailableIntegration>> getAvailableIntegrationsMap() {
  std::vector<std::pair<std::string, AvailableIntegration>> map;
  for (AvailableIntegration i : {AvailableIntegration(PolarIntegration()), AvailableIntegration(OuraIntegration()),
                                 AvailableIntegration(GarminIntegration()),
                                 AvailableIntegration(IntervalsIntegration()),
                                 AvailableIntegration(KestrunIntegration())})
    map.emplace_back(i.name, std::move(i));
  return map;
}

std::optional<AvailableIntegration> availableIntegrationNamed(const std::string& name) {
  for (auto& [key, record] : getAvailableIntegrationsMap())
    if (key == name) return std::move(record);
  if (AppleHealthIntegration apple; apple.name == name) return apple;
  return std::nullopt;
}

std::string localizedIntegrationDescription(const AvailableIntegration& integration,
                                            const AppLocalizations& localizations) {
  const KindRow* row = rowNamed(integration.name);
  if (!row || !row->finnish) return integration.description;
  return localizations.language() == AppLanguage::fi ? row->finnish : row->english;
}

}  // namespace kestrun

size_t std::hash<kestrun::AvailableIntegration>::operator()(const kestrun::AvailableIntegration& i) const noexcept {
  const std::hash<std::string> h;
  size_t seed = h(i.name);
  for (const std::string* field : {&i.displayName, &i.url, &i.description})
    seed = kestrun::hashCombine(seed, h(*field));
  return seed;
}
