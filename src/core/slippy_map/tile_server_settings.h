#pragma once
// Where the map's raster tiles come from: a base address serving "/{z}/{x}/{y}.png" and the page that
// credits its data. A setting of the app (the preference "map.tile_server_url"); without it the
// OpenStreetMap standard tile server.
#include <string>

#include "core/slippy_map/web_mercator.h"

namespace kestrun::map {

inline constexpr const char* kDefaultTileServerUrl = "https://tile.openstreetmap.org";
inline constexpr const char* kDefaultAttributionUrl = "https://www.openstreetmap.org/copyright";
inline constexpr const char* kTileServerPreferenceKey = "map.tile_server_url";
inline constexpr const char* kAttributionText = "OpenStreetMap contributors";

struct TileServerSettings {
  std::string baseUrl = kDefaultTileServerUrl;
  std::string attributionUrl = kDefaultAttributionUrl;

  // From the app's preferences; the defaults when unset or empty.
  static TileServerSettings current();
  // Stores the address (an empty text restores the default).
  static void setTileServerUrl(const std::string& url);

  // The base address followed by "/z/x/y.png" (one trailing slash of the base dropped).
  std::string tileUrl(const TileId& tile) const;
  bool operator==(const TileServerSettings&) const = default;
};

// The User-Agent of tile requests: names the map and the app identifier.
std::string tileUserAgent();

// True for http and https addresses only; other schemes are never opened.
bool isWebAddress(const std::string& url);

}  // namespace kestrun::map
