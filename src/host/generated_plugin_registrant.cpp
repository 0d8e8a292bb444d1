#include "host/generated_plugin_registrant.h"

#include "host/app_links_plugin.h"

namespace kestrun {

// Each layer registers itself here as its subsystem lands; until then its key keeps its place.
const std::vector<PluginRegistration>& generatedPlugins() {
  static const std::vector<PluginRegistration> plugins = {
      {"app_links", registerAppLinks},     // deep-link receiver for the custom URL scheme
      {"window_frame", nullptr},           // window-frame customisation
      {"native_controls", nullptr},        // native-style controls
      {"duckdb", nullptr},                 // DuckDB native library (linked directly)
      {"multi_window", nullptr},           // secondary windows: a second process of this executable
      {"device_info", nullptr},            // device information
      {"file_selector", nullptr},          // file and folder picker
      {"secure_storage", nullptr},         // keychain-backed secure storage
      {"bookmarks", nullptr},              // security-scoped bookmarks: no-op on this platform
      {"window_manager", nullptr},         // window utilities
      {"barcode_scanner", nullptr},        // camera barcode scanner: unavailable
      {"package_info", nullptr},           // package information
      {"crash_reports", nullptr},          // crash reports: recorded locally
      {"share", nullptr},                  // share sheet: a save dialog
      {"shared_preferences", nullptr},     // key-value preferences
      {"speech_to_text", nullptr},         // speech dictation: unavailable
      {"sqlite3", nullptr},                // SQLite native library: nothing to register
      {"url_launcher", nullptr},           // URL launcher
  };
  return plugins;
}

void registerGeneratedPlugins(QMainWindow& window) {
  for (const auto& plugin : generatedPlugins())
    if (plugin.registerWith) plugin.registerWith(window);
}

}  // namespace kestrun
