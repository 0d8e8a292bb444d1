#pragma once
// Web Mercator (EPSG:3857) for the slippy map: geographic points to world pixels at a fractional zoom,
// the raster tiles that cover a view, and camera fits. World pixels at zoom z span 256 × 2^z on each axis;
// x grows east from longitude −180, y grows south from latitude ≈ 85.05.
#include <optional>
#include <string>
#include <vector>

#include "core/common/geo_point.h"

namespace kestrun::map {

inline constexpr double kTileSize = 256.0;
inline constexpr double kMaxLatitude = 85.0511287798066;

struct WorldPoint {
  double x = 0;
  double y = 0;
  bool operator==(const WorldPoint&) const = default;
};

double worldSize(double zoom);
// At zoom 0 (the world is 256 wide); multiply by 2^zoom for another zoom.
WorldPoint projectToWorld(const GeoPoint& point);
GeoPoint unprojectFromWorld(const WorldPoint& world);
WorldPoint project(const GeoPoint& point, double zoom);
GeoPoint unproject(const WorldPoint& world, double zoom);

struct TileId {
  int z = 0;
  int x = 0;
  int y = 0;
  bool operator==(const TileId&) const = default;
  auto operator<=>(const TileId&) const = default;
  std::string key() const;  // "z/x/y"
};

// The tile at `zoom` holding the point (latitudes clamped to the Mercator limit).
TileId tileForPoint(const GeoPoint& point, int zoom);

struct LatLngBounds {
  double south = 0, west = 0, north = 0, east = 0;
  GeoPoint center() const { return {(north + south) / 2, (east + west) / 2}; }
  bool operator==(const LatLngBounds&) const = default;
};
// The box of every point; none without points.
std::optional<LatLngBounds> boundsOf(const std::vector<GeoPoint>& points);
void extend(std::optional<LatLngBounds>& bounds, const GeoPoint& point);

struct MapCamera {
  GeoPoint center{};
  double zoom = 3;
  double rotationDegrees = 0;  // clockwise
  bool operator==(const MapCamera&) const = default;
};

// A camera over a viewport of width × height screen pixels. Screen (0,0) is the top-left corner.
class MapViewport {
 public:
  MapViewport(MapCamera camera, double width, double height);
  const MapCamera& camera() const { return camera_; }
  double width() const { return width_; }
  double height() const { return height_; }
  double scale() const { return scale_; }  // world-at-zoom-0 pixels to screen pixels

  // Screen position of a world point at zoom 0, and back.
  void worldToScreen(double wx, double wy, double& sx, double& sy) const;
  WorldPoint screenToWorld(double sx, double sy) const;
  void toScreen(const GeoPoint& point, double& sx, double& sy) const;
  GeoPoint toGeo(double sx, double sy) const;
  // The part of the world (at zoom 0) that the screen shows, as an axis-aligned box (rotation included).
  void visibleWorldBox(double& minX, double& minY, double& maxX, double& maxY) const;

 private:
  MapCamera camera_;
  double width_, height_, scale_, cos_, sin_;
  WorldPoint centerWorld_;
};

// The tiles of `tileZoom` that cover the viewport, the centre ones first. Columns wrap around the
// antimeridian (x is reduced modulo 2^z; `drawX` keeps the unwrapped column for placing the tile);
// rows outside the world are left out.
struct CoveringTile {
  TileId id;
  int drawX = 0;
};
std::vector<CoveringTile> coveringTiles(const MapViewport& viewport, int tileZoom);
// The native tile zoom for a camera zoom: rounded, within 0 … 19.
int tileZoomFor(double zoom, int minNativeZoom = 0, int maxNativeZoom = 19);

// Fits a box into width × height with `padding` pixels on every side; the zoom is kept within
// minZoom … maxZoom. A box of no extent gets maxZoom.
MapCamera fitBounds(const LatLngBounds& bounds, double width, double height, double padding, double minZoom,
                    double maxZoom);
// The box widened by `fraction` of its span on both sides of each axis.
LatLngBounds widened(const LatLngBounds& bounds, double fraction);

// The session map's zoom for a box: 28 pixels of margin on every side, the smaller of the zooms by width and
// by height, 15 when every point is at one spot, else within 3 … 17.
double sessionMapZoomForBounds(const LatLngBounds& bounds, double width, double height);
// The centre and zoom of the session map for its routes' points: the box's middle and the zoom above;
// latitude 0, longitude 0 at zoom 12 without points.
MapCamera sessionMapFitCamera(const std::optional<LatLngBounds>& bounds, double width, double height);

// Squared distance from (px,py) to the segment (ax,ay)–(bx,by).
double squaredDistanceToSegment(double px, double py, double ax, double ay, double bx, double by);

}  // namespace kestrun::map
