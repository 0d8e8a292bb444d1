#include "core/slippy_map/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestrun::map {
namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

double worldSize(double zoom) { return kTileSize * std::exp2(zoom); }

WorldPoint projectToWorld(const GeoPoint& point) {
  const double lat = std::clamp(point.latitude, -kMaxLatitude, kMaxLatitude);
  const double x = (point.longitude + 180.0) / 360.0 * kTileSize;
  const double s = std::sin(lat * kPi / 180.0);
  const double y = (0.5 - std::log((1 + s) / (1 - s)) / (4 * kPi)) * kTileSize;
  return {x, y};
}

GeoPoint unprojectFromWorld(const WorldPoint& world) {
  const double lng = world.x / kTileSize * 360.0 - 180.0;
  const double n = kPi - 2.0 * kPi * world.y / kTileSize;
  const double lat = 180.0 / kPi * std::atan(std::sinh(n));
  return {lat, lng};
}

WorldPoint project(const GeoPoint& point, double zoom) {
  const WorldPoint w = projectToWorld(point);
  const double s = std::exp2(zoom);
  return {w.x * s, w.y * s};
}

GeoPoint unproject(const WorldPoint& world, double zoom) {
  const double s = std::exp2(zoom);
  return unprojectFromWorld({world.x / s, world.y / s});
}

std::string TileId::key() const { return std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y); }

TileId tileForPoint(const GeoPoint& point, int zoom) {
  const WorldPoint w = project(point, zoom);
  const int n = 1 << zoom;
  const int x = std::clamp(static_cast<int>(std::floor(w.x / kTileSize)), 0, n - 1);
  const int y = std::clamp(static_cast<int>(std::floor(w.y / kTileSize)), 0, n - 1);
  return {zoom, x, y};
}

void extend(std::optional<LatLngBounds>& bounds, const GeoPoint& p) {
  if (!bounds) {
    bounds = LatLngBounds{p.latitude, p.longitude, p.latitude, p.longitude};
    return;
  }
  bounds->south = std::min(bounds->south, p.latitude);
  bounds->north = std::max(bounds->north, p.latitude);
  bounds->west = std::min(bounds->west, p.longitude);
  bounds->east = std::max(bounds->east, p.longitude);
}

std::optional<LatLngBounds> boundsOf(const std::vector<GeoPoint>& points) {
  std::optional<LatLngBounds> b;
  for (const auto& p : points) extend(b, p);
  return b;
}

MapViewport::MapViewport(MapCamera camera, double width, double height)
    : camera_(camera), width_(width), height_(height), scale_(std::exp2(camera.zoom)) {
  const double r = camera.rotationDegrees * kPi / 180.0;
  cos_ = std::cos(r);
  sin_ = std::sin(r);
  centerWorld_ = projectToWorld(camera.center);
}

void MapViewport::worldToScreen(double wx, double wy, double& sx, double& sy) const {
  const double dx = (wx - centerWorld_.x) * scale_;
  const double dy = (wy - centerWorld_.y) * scale_;
  sx = dx * cos_ - dy * sin_ + width_ / 2;
  sy = dx * sin_ + dy * cos_ + height_ / 2;
}

WorldPoint MapViewport::screenToWorld(double sx, double sy) const {
  const double rx = sx - width_ / 2;
  const double ry = sy - height_ / 2;
  const double dx = rx * cos_ + ry * sin_;
  const double dy = -rx * sin_ + ry * cos_;
  return {centerWorld_.x + dx / scale_, centerWorld_.y + dy / scale_};
}

void MapViewport::toScreen(const GeoPoint& point, double& sx, double& sy) const {
  const WorldPoint w = projectToWorld(point);
  worldToScreen(w.x, w.y, sx, sy);
}

GeoPoint MapViewport::toGeo(double sx, double sy) const { return unprojectFromWorld(screenToWorld(sx, sy)); }

void MapViewport::visibleWorldBox(double& minX, double& minY, double& maxX, double& maxY) const {
  minX = minY = std::numeric_limits<double>::infinity();
  maxX = maxY = -std::numeric_limits<double>::infinity();
  const double corners[4][2] = {{0, 0}, {width_, 0}, {0, height_}, {width_, height_}};
  for (const auto& c : corners) {
    const WorldPoint w = screenToWorld(c[0], c[1]);
    minX = std::min(minX, w.x);
    maxX = std::max(maxX, w.x);
    minY = std::min(minY, w.y);
    maxY = std::max(maxY, w.y);
  }
}

int tileZoomFor(double zoom, int minNativeZoom, int maxNativeZoom) {
  return std::clamp(static_cast<int>(std::lround(zoom)), minNativeZoom, maxNativeZoom);
}

std::vector<CoveringTile> coveringTiles(const MapViewport& viewport, int tileZoom) {
  double minX, minY, maxX, maxY;
  viewport.visibleWorldBox(minX, minY, maxX, maxY);
  const double tileWorld = kTileSize / std::exp2(tileZoom);  // one tile in zoom-0 world pixels
  const int n = 1 << tileZoom;
  const int x0 = static_cast<int>(std::floor(minX / tileWorld));
  const int x1 = static_cast<int>(std::floor(maxX / tileWorld));
  const int y0 = std::max(0, static_cast<int>(std::floor(minY / tileWorld)));
  const int y1 = std::min(n - 1, static_cast<int>(std::floor(maxY / tileWorld)));
  std::vector<CoveringTile> tiles;
  if (x1 - x0 > 4 * n + 64 || y1 < y0) return tiles;  // a degenerate viewport asks for nothing
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) tiles.push_back({{tileZoom, ((x % n) + n) % n, y}, x});
  const double cx = (minX + maxX) / 2 / tileWorld - 0.5, cy = (minY + maxY) / 2 / tileWorld - 0.5;
  std::stable_sort(tiles.begin(), tiles.end(), [&](const CoveringTile& a, const CoveringTile& b) {
    const double da = std::hypot(a.drawX - cx, a.id.y - cy), db = std::hypot(b.drawX - cx, b.id.y - cy);
    return da < db;
  });
  return tiles;
}

LatLngBounds widened(const LatLngBounds& b, double fraction) {
  const double dLat = (b.north - b.south) * fraction, dLng = (b.east - b.west) * fraction;
  return {b.south - dLat, b.west - dLng, b.north + dLat, b.east + dLng};
}

MapCamera fitBounds(const LatLngBounds& bounds, double width, double height, double padding, double minZoom,
                    double maxZoom) {
  const WorldPoint sw = projectToWorld({bounds.south, bounds.west});
  const WorldPoint ne = projectToWorld({bounds.north, bounds.east});
  const double spanX = std::abs(ne.x - sw.x), spanY = std::abs(sw.y - ne.y);
  const double usableW = std::max(width - 2 * padding, 1.0), usableH = std::max(height - 2 * padding, 1.0);
  double zoom = maxZoom;
  if (spanX > 0 || spanY > 0) {
    const double zx = spanX > 0 ? std::log2(usableW / spanX) : std::numeric_limits<double>::infinity();
    const double zy = spanY > 0 ? std::log2(usableH / spanY) : std::numeric_limits<double>::infinity();
    zoom = std::clamp(std::min(zx, zy), minZoom, maxZoom);
  }
  const WorldPoint mid{(sw.x + ne.x) / 2, (sw.y + ne.y) / 2};
  return {unprojectFromWorld(mid), zoom, 0};
}

double sessionMapZoomForBounds(const LatLngBounds& b, double width, double height) {
  const double usableW = std::max(width - 56, 1.0), usableH = std::max(height - 56, 1.0);
  const double lngShare = std::abs(b.east - b.west) / 360.0;
  auto mercY = [](double lat) {
    const double l = std::clamp(lat, -85.0, 85.0) * kPi / 180.0;
    return std::log(std::tan(l / 2 + kPi / 4));
  };
  const double latShare = std::abs(mercY(b.north) - mercY(b.south)) / (2 * kPi);
  const double inf = std::numeric_limits<double>::infinity();
  const double byWidth = lngShare > 0 ? std::log2(usableW / (lngShare * kTileSize)) : inf;
  const double byHeight = latShare > 0 ? std::log2(usableH / (latShare * kTileSize)) : inf;
  const double zoom = std::min(byWidth, byHeight);
  if (std::isinf(zoom)) return 15;
  return std::clamp(zoom, 3.0, 17.0);
}

MapCamera sessionMapFitCamera(const std::optional<LatLngBounds>& bounds, double width, double height) {
  if (!bounds) return {{0, 0}, 12, 0};
  return {bounds->center(), sessionMapZoomForBounds(*bounds, width, height), 0};
}

double squaredDistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double cx = ax + t * dx - px, cy = ay + t * dy - py;
  return cx * cx + cy * cy;
}

}  // namespace kestrun::map
