#pragma once
// Raster tiles for the slippy map. A provider loads one tile at a time on request; the loaded images live
// in one bounded in-memory cache shared by every map (least recently used out; nothing goes to disk).
#include <QImage>
#include <QString>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/slippy_map/tile_server_settings.h"
#include "core/slippy_map/web_mercator.h"

namespace kestrun {

namespace http {
class HttpClient;
class CancelToken;
}  // namespace http

class TileProvider {
 public:
  // The decoded tile, or none when it failed or could not be decoded. Never called after cancel().
  using Done = std::function<void(std::optional<QImage>)>;
  virtual ~TileProvider() = default;
  virtual void request(const map::TileId& tile, Done done) = 0;
  virtual void cancel(const map::TileId& tile) = 0;
  // Names the tile set in the shared cache (the server address).
  virtual std::string cacheKey(const map::TileId& tile) const = 0;
};

// Tiles of a tile server ("/{z}/{x}/{y}.png") through a plain HTTP client of its own: never the hosted
// service's client, so no authorisation header and no request log sees a tile request.
class NetworkTileProvider : public TileProvider {
 public:
  explicit NetworkTileProvider(map::TileServerSettings settings = map::TileServerSettings::current());
  ~NetworkTileProvider() override;

  void request(const map::TileId& tile, Done done) override;
  void cancel(const map::TileId& tile) override;
  std::string cacheKey(const map::TileId& tile) const override { return settings_.tileUrl(tile); }

  const map::TileServerSettings& settings() const { return settings_; }
  size_t inFlight() const { return inFlight_.size(); }

 private:
  map::TileServerSettings settings_;
  std::shared_ptr<http::HttpClient> client_;
  std::map<map::TileId, std::shared_ptr<http::CancelToken>> inFlight_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Light tiles to dark ones: inverted, hue turned half round, contrast eased (the usual dark map filter).
QImage applyDarkTileFilter(const QImage& tile);

class TileCache {
 public:
  static TileCache& instance();
  explicit TileCache(size_t capacity = 768) : capacity_(capacity) {}

  std::optional<QImage> find(const std::string& key);
  void insert(const std::string& key, QImage image);
  void clear();
  size_t size() const { return entries_.size(); }
  size_t capacity() const { return capacity_; }
  void setCapacity(size_t capacity);

 private:
  using Entry = std::pair<std::string, QImage>;
  void trim();
  size_t capacity_;
  std::list<Entry> order_;  // most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> entries_;
};

}  // namespace kestrun
