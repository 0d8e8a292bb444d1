#include "core/slippy_map/tile_server_settings.h"

#include <QUrl>

#include "core/settings/preferences.h"

namespace kestrun::map {

TileServerSettings TileServerSettings::current() {
  TileServerSettings settings;
  if (auto prefs = Preferences::shared()) {
    if (auto url = prefs->getString(kTileServerPreferenceKey); url && !url->empty()) settings.baseUrl = *url;
  }
  return settings;
}

void TileServerSettings::setTileServerUrl(const std::string& url) {
  auto prefs = Preferences::shared();
  if (!prefs) return;
  if (url.empty())
    prefs->remove(kTileServerPreferenceKey);
  else
    prefs->setString(kTileServerPreferenceKey, url);
}

std::string TileServerSettings::tileUrl(const TileId& tile) const {
  std::string base = baseUrl;
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + std::to_string(tile.z) + "/" + std::to_string(tile.x) + "/" + std::to_string(tile.y) + ".png";
}

std::string tileUserAgent() { return "KestrunSlippyMap/1.0 (com.kestrun)"; }

bool isWebAddress(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  return scheme == "http" || scheme == "https";
}

}  // namespace kestrun::map
