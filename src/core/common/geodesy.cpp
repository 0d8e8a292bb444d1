#include "core/common/geodesy.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace kestrun::geodesy {
namespace {

constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
constexpr int kMaxIterations = 200;
constexpr double kConvergence = 1e-12;

}  // namespace

double haversineMeters(double latitude1, double longitude1, double latitude2, double longitude2) {
  const double phi1 = latitude1 * kDegreesToRadians;
  const double phi2 = latitude2 * kDegreesToRadians;
  const double halfDeltaPhi = (phi2 - phi1) / 2;
  const double halfDeltaLambda = (longitude2 - longitude1) * kDegreesToRadians / 2;
  const double a = std::sin(halfDeltaPhi) * std::sin(halfDeltaPhi) +
                   std::cos(phi1) * std::cos(phi2) * std::sin(halfDeltaLambda) * std::sin(halfDeltaLambda);
  return 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * kSphereRadiusMeters;
}

double vincentyMeters(double latitude1, double longitude1, double latitude2, double longitude2) {
  constexpr double a = kWgs84SemiMajorAxisMeters;
  constexpr double f = kWgs84Flattening;
  constexpr double b = (1 - f) * a;

  const double L = (longitude2 - longitude1) * kDegreesToRadians;
  // Reduced latitudes.
  const double U1 = std::atan((1 - f) * std::tan(latitude1 * kDegreesToRadians));
  const double U2 = std::atan((1 - f) * std::tan(latitude2 * kDegreesToRadians));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
  const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

  double lambda = L;
  double sinSigma = 0, cosSigma = 0, sigma = 0, cosSqAlpha = 0, cos2SigmaM = 0;
  bool converged = false;
  for (int i = 0; i < kMaxIterations; ++i) {
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    const double t1 = cosU2 * sinLambda;
    const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    sinSigma = std::sqrt(t1 * t1 + t2 * t2);
    if (sinSigma == 0) return 0;  // the same point
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cosSqAlpha = 1 - sinAlpha * sinAlpha;
    // On the equator cos²α is 0 and the term has no meaning; its limit is 0.
    cos2SigmaM = cosSqAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0;
    const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
    const double previous = lambda;
    lambda = L + (1 - C) * f * sinAlpha *
                     (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    if (std::abs(lambda - previous) < kConvergence) {
      converged = true;
      break;
    }
  }
  if (!converged) return std::numeric_limits<double>::quiet_NaN();

  const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
  const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
  const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
  const double deltaSigma =
      B * sinSigma *
      (cos2SigmaM + B / 4 *
                        (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                         B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
  return b * A * (sigma - deltaSigma);
}

int64_t roundedVincentyMeters(double latitude1, double longitude1, double latitude2, double longitude2) {
  const double meters = vincentyMeters(latitude1, longitude1, latitude2, longitude2);
  if (!std::isfinite(meters)) return 0;
  return static_cast<int64_t>(std::llround(meters));
}

}  // namespace kestrun::geodesy
