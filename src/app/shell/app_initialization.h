#pragma once
// The initialisation sequence of an app instance: stores, worker pool, registrations and the shared state
// objects. Blocking: the app widget runs it on a worker thread while the window shows the placeholder.
#include <memory>

namespace kestrun {

struct AthleteSettings;

class SettingsNotifier;
class KestrunThemeNotifier;
class LocaleProvider;
class AthleteSettingsNotifier;
class AuthNotifier;
class TagsNotifier;
class CustomMetricsNotifier;

struct AppInitializationData {
  std::shared_ptr<SettingsNotifier> settingsNotifier;
  std::shared_ptr<KestrunThemeNotifier> themeNotifier;
  std::shared_ptr<AuthNotifier> authNotifier;  // absent when the account set-up failed
  std::shared_ptr<AthleteSettingsNotifier> athleteSettingsNotifier;
  std::shared_ptr<LocaleProvider> localeProvider;
  std::shared_ptr<TagsNotifier> tagsNotifier;  // started unless the fallback made it
  std::shared_ptr<CustomMetricsNotifier> customMetricsNotifier;  // over the default custom metric store
  bool usedFallback = false;
};

// Stores the onboarding flag when the loaded athlete profile shows onboarding was done before the flag
// existed (completed, or changed from the defaults in maximum heart rate, FTP or speed unit).
void repairOnboardingCompletion(const AthleteSettings& athlete);
// Whether onboarding counts as done for the content gate.
bool onboardingDone(bool flag, const AthleteSettings& athlete);

// Never throws unless the fallback path itself fails. Objects with signals are handed to the UI thread.
AppInitializationData initializeApp(bool isMainWindow);

}  // namespace kestrun
