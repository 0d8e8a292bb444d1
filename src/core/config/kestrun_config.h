#pragma once
// The build configuration. Deployment addresses and keys are not part of the source: they come from the
// environment (KESTRUN_API_BASE_URL, …) or the build configuration, and are empty by default, in which
// case the app runs local-only.
#include <string>

namespace kestrun {

enum class Environment { production };
enum class AppProfile { production, integrationTest };

struct KestrunConfig {
  std::string apiBaseUrl;
  std::string frontendUrl;
  Environment environment = Environment::production;
  std::string environmentName = "production";
  std::string authServiceUrl;
  std::string authServiceAnonKey;  // never shown or logged
  std::string crashReportDsn;

  // apiBaseUrl followed by "/downloads/macos/appcast"; empty when there is no API address.
  std::string updateFeedUrl() const;
  bool hasHostedService() const { return !apiBaseUrl.empty(); }

  // Created on first use; constant for the life of the process.
  static const KestrunConfig& production();
};

AppProfile appProfile();
std::string appProfileString();
bool suppressIntegrationTestSideEffects();
std::string storageNamespacePrefix();
// The prefix followed directly by `name`: every file, folder and preference-key name passes through it.
std::string namespacedStorageName(const std::string& name);
std::string kestrunStorageDirectoryName();

}  // namespace kestrun
