#include "core/config/kestrun_config.h"

#include <cstdlib>

namespace kestrun {
namespace {
std::string setting(const char* env, const char* built) {
  const char* v = std::getenv(env);
  return v && *v ? std::string(v) : std::string(built);
}
std::string withoutTrailingSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}
}  // namespace

std::string KestrunConfig::updateFeedUrl() const {
  return apiBaseUrl.empty() ? std::string() : apiBaseUrl + "/downloads/macos/appcast";
}

const KestrunConfig& KestrunConfig::production() {
  static const KestrunConfig config = [] {
    KestrunConfig c;
    c.apiBaseUrl = withoutTrailingSlash(setting("KESTRUN_API_BASE_URL", KESTRUN_API_BASE_URL));
    c.frontendUrl = withoutTrailingSlash(setting("KESTRUN_FRONTEND_URL", KESTRUN_FRONTEND_URL));
    c.authServiceUrl = setting("KESTRUN_AUTH_SERVICE_URL", KESTRUN_AUTH_SERVICE_URL);
    c.authServiceAnonKey = setting("KESTRUN_AUTH_SERVICE_ANON_KEY", KESTRUN_AUTH_SERVICE_ANON_KEY);
    c.crashReportDsn = setting("KESTRUN_CRASH_REPORT_DSN", KESTRUN_CRASH_REPORT_DSN);
    return c;
  }();
  return config;
}

AppProfile appProfile() { return AppProfile::production; }
std::string appProfileString() { return "production"; }
bool suppressIntegrationTestSideEffects() { return false; }
std::string storageNamespacePrefix() { return ""; }
std::string namespacedStorageName(const std::string& name) { return storageNamespacePrefix() + name; }
std::string kestrunStorageDirectoryName() { return namespacedStorageName("kestrun"); }

}  // namespace kestrun
