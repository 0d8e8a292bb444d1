#include "core/features/training/components/map/route_shape_hash.h"

#include <QCryptographicHash>
#include <cmath>
#include <charconv>
#include <utility>

#include "core/common/geodesy.h"
#include "core/features/training/model/training_session.h"

namespace kestrun {
namespace route_hash_detail {
namespace {

constexpr double kTolerance = 0.0001;

std::string fixed(double value, int decimals) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);  // no locale: always a decimal point
}

std::string pointText(const GeoPoint& p, int decimals) {
  return fixed(p.latitude, decimals) + "," + fixed(p.longitude, decimals);
}

double chordDistance(const GeoPoint& p, const GeoPoint& a, const GeoPoint& b) {
  const double numerator = std::abs(p.longitude * (b.latitude - a.latitude) + p.latitude * (a.longitude - b.longitude) +
                                    (b.longitude * a.latitude - a.longitude * b.latitude));
  const double dLat = b.latitude - a.latitude, dLng = a.longitude - b.longitude;
  return numerator / std::sqrt(dLat * dLat + dLng * dLng);
}

}  // namespace

std::vector<GeoPoint> extractAllPositions(const TrainingSession& session) {
  std::vector<GeoPoint> points;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps)
      for (const auto& [time, point] : lap.positionSamples) points.push_back(point);
  return points;
}

std::vector<GeoPoint> douglasPeucker(const std::vector<GeoPoint>& points, double tolerance) {
  const size_t n = points.size();
  if (n <= 2) return points;
  std::vector<char> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  std::vector<std::pair<size_t, size_t>> stack{{0, n - 1}};
  while (!stack.empty()) {
    const auto [first, last] = stack.back();
    stack.pop_back();
    if (last - first < 2) continue;
    double largest = 0;
    size_t index = first;
    for (size_t i = first + 1; i < last; ++i) {
      const double d = chordDistance(points[i], points[first], points[last]);
      if (d > largest) {  // NaN never wins; the earliest index wins ties
        largest = d;
        index = i;
      }
    }
    if (largest > tolerance) {
      keep[index] = 1;
      stack.push_back({index, last});
      stack.push_back({first, index});
    }
  }
  std::vector<GeoPoint> kept;
  for (size_t i = 0; i < n; ++i)
    if (keep[i]) kept.push_back(points[i]);
  return kept;
}

std::vector<GeoPoint> reduceRouteToKeyPoints(const std::vector<GeoPoint>& points) {
  return points.size() > 50 ? douglasPeucker(points, kTolerance) : points;
}

std::string keyPointsText(const std::vector<GeoPoint>& keyPoints, double length) {
  if (keyPoints.empty()) return {};
  const auto rounded = static_cast<long long>(std::round(length / 50.0)) * 50;
  std::string text = std::to_string(rounded) + "|" + pointText(keyPoints.front(), 4) + "|" +
                     pointText(keyPoints.back(), 4) + "|";
  for (size_t i = 1; i + 1 < keyPoints.size(); ++i) {
    if (i > 1) text += "|";
    text += pointText(keyPoints[i], 3);
  }
  return text;
}

std::string hashKeyPoints(const std::vector<GeoPoint>& keyPoints, double length) {
  if (keyPoints.empty()) return {};
  const std::string text = keyPointsText(keyPoints, length);
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex();
  return digest.left(16).toStdString();
}

std::string generateSimpleHash(const std::vector<GeoPoint>& points) {
  return pointText(points.front(), 4) + "|" + pointText(points.back(), 4) + "|" +
         fixed(calculateRouteLength(points), 1);
}

}  // namespace route_hash_detail

double calculateRouteLength(const std::vector<GeoPoint>& points) {
  double total = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const auto& a = points[i - 1];
    const auto& b = points[i];
    if (a == b) continue;
    total += static_cast<double>(geodesy::roundedVincentyMeters(a.latitude, a.longitude, b.latitude, b.longitude));
  }
  return total;
}

std::string generateRouteHashFromPoints(const std::vector<GeoPoint>& points) {
  using namespace route_hash_detail;
  if (points.empty()) return {};
  if (points.size() < 10) return generateSimpleHash(points);
  return hashKeyPoints(reduceRouteToKeyPoints(points), calculateRouteLength(points));
}

std::string generateRouteHash(const TrainingSession& session) {
  if (!session.hasPositionSamples()) return {};
  return generateRouteHashFromPoints(route_hash_detail::extractAllPositions(session));
}

}  // namespace kestrun
