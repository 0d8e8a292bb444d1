#include "ui/kestrun_ui_library/slippy_map/tile_provider.h"

#include <QColor>
#include <algorithm>
#include <variant>

#include "core/http/http_client.h"

namespace kestrun {

NetworkTileProvider::NetworkTileProvider(map::TileServerSettings settings) : settings_(std::move(settings)) {
  http::HttpClientOptions options;
  options.connectTimeout = std::chrono::seconds(10);
  options.receiveTimeout = std::chrono::seconds(20);
  client_ = std::make_shared<http::HttpClient>(options);
}

NetworkTileProvider::~NetworkTileProvider() {
  *alive_ = false;
  for (auto& [tile, token] : inFlight_) token->cancel("map closed");
}

void NetworkTileProvider::request(const map::TileId& tile, Done done) {
  if (inFlight_.count(tile)) return;
  auto token = std::make_shared<http::CancelToken>();
  inFlight_[tile] = token;
  http::HttpRequest request;
  request.path = settings_.tileUrl(tile);
  http::setHeader(request.headers, "User-Agent", map::tileUserAgent());
  request.cancelToken = token;
  std::weak_ptr<bool> alive = alive_;
  client_->send(std::move(request), [this, alive, tile, token, done = std::move(done)](http::Outcome outcome) {
    if (alive.expired() || !*alive.lock()) return;
    const auto it = inFlight_.find(tile);
    if (it != inFlight_.end() && it->second == token) inFlight_.erase(it);
    if (token->isCancelled()) return;
    std::optional<QImage> image;
    if (auto* response = std::get_if<http::HttpResponse>(&outcome)) {
      QImage decoded;
      if (decoded.loadFromData(response->body) && !decoded.isNull())
        image = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    done(std::move(image));
  });
}

void NetworkTileProvider::cancel(const map::TileId& tile) {
  const auto it = inFlight_.find(tile);
  if (it == inFlight_.end()) return;
  auto token = it->second;
  inFlight_.erase(it);
  token->cancel("tile left the view");
}

QImage applyDarkTileFilter(const QImage& tile) {
  QImage out = tile.convertToFormat(QImage::Format_ARGB32);
  // Invert, then hue-rotate by 180 degrees (the luminance-preserving matrix), then ease the contrast.
  constexpr double m[3][3] = {{-0.574, 1.430, 0.144}, {0.426, 0.430, 0.144}, {0.426, 1.430, -0.856}};
  constexpr double contrast = 0.9, brightness = 0.95;
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = line[x];
      const double r = 255 - qRed(p), g = 255 - qGreen(p), b = 255 - qBlue(p);
      double c[3];
      for (int k = 0; k < 3; ++k) {
        const double v = m[k][0] * r + m[k][1] * g + m[k][2] * b;
        c[k] = std::clamp(((v * brightness) - 128) * contrast + 128, 0.0, 255.0);
      }
      line[x] = qRgba(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]), qAlpha(p));
    }
  }
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TileCache& TileCache::instance() {
  static TileCache cache;
  return cache;
}

std::optional<QImage> TileCache::find(const std::string& key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  order_.splice(order_.begin(), order_, it->second);
  return it->second->second;
}

void TileCache::insert(const std::string& key, QImage image) {
  if (const auto it = entries_.find(key); it != entries_.end()) {
    it->second->second = std::move(image);
    order_.splice(order_.begin(), order_, it->second);
    return;
  }
  order_.emplace_front(key, std::move(image));
  entries_[key] = order_.begin();
  trim();
}

void TileCache::clear() {
  order_.clear();
  entries_.clear();
}

void TileCache::setCapacity(size_t capacity) {
  capacity_ = capacity;
  trim();
}

void TileCache::trim() {
  while (entries_.size() > capacity_ && !order_.empty()) {
    entries_.erase(order_.back().first);
    order_.pop_back();
  }
}

}  // namespace kestrun
