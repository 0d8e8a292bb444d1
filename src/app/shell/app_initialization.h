#pragma once
// The initialisation sequence of an app instance: stores, worker pool, registrations and the shared state
// objects. Blocking: the app widget runs it on a worker thread while the window shows the placeholder.
#include <memory>

namespace kestrun {

class SettingsNotifier;
class KestrunThemeNotifier;
class LocaleProvider;

struct AppInitializationData {
  std::shared_ptr<SettingsNotifier> settingsNotifier;
  std::shared_ptr<KestrunThemeNotifier> themeNotifier;
  std::shared_ptr<LocaleProvider> localeProvider;
  bool usedFallback = false;
};

// Never throws unless the fallback path itself fails. Objects with signals are handed to the UI thread.
AppInitializationData initializeApp(bool isMainWindow);

}  // namespace kestrun
