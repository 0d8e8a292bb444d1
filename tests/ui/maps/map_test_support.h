#pragma once
// Support of the map tests: a loopback tile server of generated 256-pixel PNGs that logs every request
// (and can hold chosen tiles until released), an in-memory tile provider, realistic routes in two places,
// and waiting on explicit conditions.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "core/features/training/model/training_session_with_route.h"
#include "support/fake_http_server.h"
#include "ui/kestrun_ui_library/slippy_map/tile_provider.h"

namespace kestrun::maps_test {

// Runs the event loop until `done` holds; fails the test after `limitMs` instead of hanging.
inline bool awaitUntil(const std::function<bool()>& done, int limitMs = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// A light street-map look, different per tile: a paper background, a grid of roads and a park.
inline QImage generatedTile(int z, int x, int y) {
  QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0xF2, 0xEF, 0xE9));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const unsigned seed = static_cast<unsigned>(z * 73856093 ^ x * 19349663 ^ y * 83492791);
  p.fillRect(QRectF(20 + seed % 90, 30 + (seed >> 8) % 90, 70, 50), QColor(0xC8, 0xE6, 0xC1));
  p.fillRect(QRectF((seed >> 4) % 160, 150 + (seed >> 12) % 60, 60, 40), QColor(0xAA, 0xD3, 0xDF));
  p.setPen(QPen(Qt::white, 6));
  for (int k = 0; k < 3; ++k) {
    p.drawLine(QPointF(0, 40 + k * 85 + (seed >> k) % 20), QPointF(256, 50 + k * 80 + (seed >> (k + 3)) % 20));
    p.drawLine(QPointF(30 + k * 90 + (seed >> (k + 5)) % 20, 0), QPointF(40 + k * 85, 256));
  }
  p.setPen(QPen(QColor(0xF7, 0xD5, 0x8B), 9));
  p.drawLine(QPointF(0, 128 + (seed % 40) - 20.0), QPointF(256, 128 - (seed % 40) + 20.0));
  return image;
}

inline std::string pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

class LoopbackTileServer {
 public:
  struct Logged {
    std::string path;
    std::string userAgent;
  };

  LoopbackTileServer() {
    server_.server().Get(R"(/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      const int z = std::stoi(req.matches[1]), x = std::stoi(req.matches[2]), y = std::stoi(req.matches[3]);
      {
        std::unique_lock lock(mutex_);
        log_.push_back({req.path, req.get_header_value("User-Agent")});
        if (hold_ && hold_(z, x, y)) {
          ++heldNow_;
          released_.wait(lock, [this] { return !hold_; });
          --heldNow_;
        }
      }
      if (broken_) {
        res.set_content("not a picture", "image/png");
        return;
      }
      res.set_content(pngBytes(generatedTile(z, x, y)), "image/png");
    });
    server_.start();
  }
  ~LoopbackTileServer() {
    release();
    server_.stop();
  }

  std::string baseUrl() const { return server_.baseUrl(); }
  std::vector<Logged> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // Requests for tiles matching `hold` wait until release().
  void holdTiles(std::function<bool(int z, int x, int y)> hold) {
    std::lock_guard lock(mutex_);
    hold_ = std::move(hold);
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      hold_ = nullptr;
    }
    released_.notify_all();
  }
  int heldNow() const {
    std::lock_guard lock(mutex_);
    return heldNow_;
  }
  void setBroken(bool broken) { broken_ = broken; }

 private:
  test::FakeHttpServer server_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::vector<Logged> log_;
  std::function<bool(int, int, int)> hold_;
  int heldNow_ = 0;
  std::atomic<bool> broken_ = false;
};

// Generated tiles at once, in memory, for tests that are not about the network.
class GeneratedTileProvider : public TileProvider {
 public:
  void request(const map::TileId& tile, Done done) override {
    ++requests;
    done(generatedTile(tile.z, tile.x, tile.y));
  }
  void cancel(const map::TileId&) override {}
  std::string cacheKey(const map::TileId& tile) const override { return "generated:" + tile.key(); }
  int requests = 0;
};

inline DateTime sessionStart(int day) { return DateTime::utc(2024, 5, 1 + day, 6, 30, 0); }

// A one-hour running loop of `n` points around (lat, lng), wobbling by `variant` so no two are alike.
inline std::vector<GeoPoint> loopRoute(double lat, double lng, int n, int variant, double radius = 0.012) {
  std::vector<GeoPoint> points;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.141592653589793 * i / n;
    const double wobble = 0.0004 * std::sin(a * 7 + variant) + 0.00005 * variant;
    points.push_back({lat + (radius + wobble) * std::sin(a), lng + (radius * 1.9 + wobble) * (1 - std::cos(a))});
  }
  return points;
}

inline TrainingSessionWithTags mapSession(const std::string& id, const std::string& type, int day,
                                          const std::vector<GeoPoint>& points, std::vector<TagModel> tags = {},
                                          double distance = 10230) {
  TrainingSession s(id, type, "garmin", sessionStart(day), sessionStart(day),
                    sessionStart(day).add(std::chrono::seconds(3600)), std::chrono::seconds(3600));
  s.totalDistance = distance;
  s.distanceUnits = "m";
  TrainingSubSession seg("sub_" + id, s.startTime, s.endTime, s.duration);
  Lap lap(id, s.startTime, s.endTime, s.duration);
  for (size_t i = 0; i < points.size(); ++i)
    lap.positionSamples.insert(s.startTime.add(std::chrono::seconds(static_cast<int64_t>(i) * 3600 / static_cast<int64_t>(points.size()))), points[i]);
  seg.laps.push_back(std::move(lap));
  s.sessions.push_back(std::move(seg));
  return {std::move(s), std::move(tags)};
}

inline TagModel mapTag(const std::string& id, const std::string& name, const std::string& color) {
  TagModel t;
  t.id = id;
  t.tagTypeCode = id;
  t.customName = name;
  t.color = color;
  return t;
}

// Sessions in two places: three loops in Helsinki and three in Tampere, plus a ride and a walk elsewhere.
inline std::vector<TrainingSessionWithTags> twoPlaceSessions() {
  std::vector<TrainingSessionWithTags> s;
  for (int k = 0; k < 3; ++k)
    s.push_back(mapSession("hki-" + std::to_string(k), "running", k, loopRoute(60.1699, 24.9384, 360, k),
                           k == 0 ? std::vector<TagModel>{mapTag("t1", "Intervals", "#E91E63"), mapTag("t2", "Race", "#FFC107")}
                                  : std::vector<TagModel>{}));
  for (int k = 0; k < 3; ++k)
    s.push_back(mapSession("tre-" + std::to_string(k), "running", 3 + k, loopRoute(61.4978, 23.7610, 360, k)));
  return s;
}

// A dozen routes around Helsinki for the screenshots: four loops of one course, three of another, rides and walks.
inline std::vector<TrainingSessionWithTags> dozenSessions() {
  std::vector<TrainingSessionWithTags> s;
  for (int k = 0; k < 4; ++k)
    s.push_back(mapSession("park-" + std::to_string(k), "running", k, loopRoute(60.1780, 24.9150, 420, k, 0.010),
                           k == 0 ? std::vector<TagModel>{mapTag("t1", "Intervals", "#E91E63"), mapTag("t2", "Long run", "#3F51B5")}
                                  : std::vector<TagModel>{mapTag("t3", "Easy", "#8BC34A")}));
  for (int k = 0; k < 3; ++k)
    s.push_back(mapSession("shore-" + std::to_string(k), "running", 4 + k, loopRoute(60.1560, 24.9500, 420, k, 0.007)));
  for (int k = 0; k < 3; ++k) {
    std::vector<GeoPoint> ride;
    for (int i = 0; i < 600; ++i)
      ride.push_back({60.1650 + 0.035 * i / 600.0 + 0.002 * std::sin(i / 40.0 + k), 24.9000 + 0.09 * i / 600.0 + 0.003 * k});
    s.push_back(mapSession("ride-" + std::to_string(k), "cycling", 7 + k, ride, {}, 28400));
  }
  s.push_back(mapSession("walk-0", "walking", 10, loopRoute(60.1900, 24.9600, 200, 0, 0.004), {}, 4100));
  s.push_back(mapSession("hike-0", "hiking", 11, loopRoute(60.2000, 24.8900, 300, 2, 0.006), {}, 7900));
  return s;
}

}  // namespace kestrun::maps_test
