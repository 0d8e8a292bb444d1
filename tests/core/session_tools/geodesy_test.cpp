#include "core/common/geodesy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace kestrun::geodesy {
namespace {

struct GeodesicCase {
  double lat1, lon1, lat2, lon2;
  double meters;  // reference geodesic length
};

// Reference lengths from GeographicLib 2.1.2: `GeodSolve -i -p 6` fed "lat1 lon1 lat2 lon2" per line
// (WGS-84, micrometre output). No pair is nearly antipodal.
const GeodesicCase kReference[] = {
    {60.1699, 24.9384, 60.1710, 24.9400, 151.357846},
    {60.1699, 24.9384, 59.4370, 24.7536, 82307.766198},
    {51.5074, -0.1278, 48.8566, 2.3522, 343923.120091},
    {40.7128, -74.0060, 34.0522, -118.2437, 3944422.231490},
    {-33.8688, 151.2093, -37.8136, 144.9631, 713857.665117},
    {0, 0, 0, 1, 111319.490793},
    {0, 0, 1, 0, 110574.388558},
    {0, 0, 0, 179, 19926188.851996},
    {10, 20, 10, 20.000001, 0.109639},
    {89.9, 0, 89.9, 180, 22338.795683},
    {-45, 170, -44, -170, 1590410.120778},
    {35.6762, 139.6503, -33.9249, 18.4241, 14725335.504050},
    {0, 0, 30, 60, 7154900.606777},
    {64.1466, -21.9426, 78.2232, 15.6267, 1999348.150551},
    {1.3521, 103.8198, -6.2088, 106.8456, 901164.989086},
    {60.0, 25.0, 60.0018, 25.0, 200.542145},
    {37.7749, -122.4194, 21.3069, -157.8583, 3857000.781043},
};

constexpr double kMillimetre = 0.001;

TEST(Vincenty, MatchesReferenceGeodesicsWithinAMillimetre) {
  for (const auto& c : kReference) {
    SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
    EXPECT_NEAR(vincentyMeters(c.lat1, c.lon1, c.lat2, c.lon2), c.meters, kMillimetre);
    EXPECT_NEAR(vincentyMeters(c.lat2, c.lon2, c.lat1, c.lon1), c.meters, kMillimetre);  // either direction
    EXPECT_EQ(roundedVincentyMeters(c.lat1, c.lon1, c.lat2, c.lon2), std::llround(c.meters));
  }
}

// When GeodSolve is installed, pairs beyond the table are checked against it live.
TEST(Vincenty, MatchesGeodSolveLiveWhenInstalled) {
  if (std::system("command -v GeodSolve >/dev/null 2>&1") != 0) GTEST_SKIP() << "GeodSolve not installed";
  std::ostringstream input;
  std::vector<GeodesicCase> cases;
  for (int i = 0; i < 40; ++i) {
    // A deterministic spread of pairs: short hops, continental and long lines, both hemispheres.
    const double lat1 = -80 + 4.1 * i;
    const double lon1 = -170 + 8.3 * i;
    const double lat2 = lat1 + std::sin(i) * 30 * (i % 3 == 0 ? 0.001 : 1);
    const double lon2 = lon1 + std::cos(i) * 90 * (i % 3 == 0 ? 0.001 : 1);
    cases.push_back({lat1, lon1, std::clamp(lat2, -89.0, 89.0), lon2, 0});
    char line[128];
    std::snprintf(line, sizeof line, "%.10f %.10f %.10f %.10f\n", cases.back().lat1, cases.back().lon1,
                  cases.back().lat2, cases.back().lon2);
    input << line;
  }
  const std::string path = testing::TempDir() + "geodsolve_pairs.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(input.str().c_str(), f);
  std::fclose(f);
  FILE* out = popen(("GeodSolve -i -p 6 < " + path).c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[256];
  size_t i = 0;
  while (std::fgets(line, sizeof line, out) && i < cases.size()) {
    double azi1 = 0, azi2 = 0, s12 = 0;
    ASSERT_EQ(std::sscanf(line, "%lf %lf %lf", &azi1, &azi2, &s12), 3) << line;
    const auto& c = cases[i++];
    EXPECT_NEAR(vincentyMeters(c.lat1, c.lon1, c.lat2, c.lon2), s12, kMillimetre)
        << c.lat1 << " " << c.lon1 << " " << c.lat2 << " " << c.lon2;
  }
  pclose(out);
  EXPECT_EQ(i, cases.size());
}

TEST(Vincenty, SamePointIsZeroAndNearlyAntipodalCountsAsZero) {
  EXPECT_EQ(vincentyMeters(60.17, 24.94, 60.17, 24.94), 0.0);
  EXPECT_EQ(roundedVincentyMeters(0, 0, 0, 0), 0);
  // Points on the equator nearly opposite each other: the iteration does not settle.
  EXPECT_TRUE(std::isnan(vincentyMeters(0, 0, 0.5, 179.7)));
  EXPECT_EQ(roundedVincentyMeters(0, 0, 0.5, 179.7), 0);
  EXPECT_EQ(roundedVincentyMeters(NAN, 0, 1, 1), 0);
}

TEST(Vincenty, RoundsHalvesAwayFromZero) {
  // 0.109639 m and 200.542145 m from the reference table.
  EXPECT_EQ(roundedVincentyMeters(10, 20, 10, 20.000001), 0);
  EXPECT_EQ(roundedVincentyMeters(60.0, 25.0, 60.0018, 25.0), 201);
  EXPECT_EQ(roundedVincentyMeters(60.1699, 24.9384, 60.1710, 24.9400), 151);
}

TEST(Haversine, UsesASphereOf6371Kilometres) {
  const double degree = kSphereRadiusMeters * M_PI / 180;  // 111,194.93 m
  EXPECT_NEAR(haversineMeters(0, 0, 1, 0), 111194.9, 0.05);
  EXPECT_NEAR(haversineMeters(45, 10, 46, 10), degree, 1e-6);
  EXPECT_NEAR(haversineMeters(0, 0, 0, 1), degree, 1e-6);            // along the equator as along a meridian
  // Along a parallel the great circle is the chord-like arc 2·asin(cos φ · sin(Δλ/2)), a little under cos φ · Δλ.
  EXPECT_NEAR(haversineMeters(60, 0, 60, 1), 2 * std::asin(0.5 * std::sin(M_PI / 360)) * kSphereRadiusMeters, 1e-6);
  EXPECT_NEAR(haversineMeters(0, 0, 0, 180), M_PI * kSphereRadiusMeters, 1e-6);
  EXPECT_NEAR(haversineMeters(0, 179.5, 0, -179.5), degree, 1e-6);  // across the date line
  EXPECT_EQ(haversineMeters(12.5, 7.25, 12.5, 7.25), 0.0);
  EXPECT_DOUBLE_EQ(haversineMeters(60.17, 24.94, 59.44, 24.75), haversineMeters(59.44, 24.75, 60.17, 24.94));
}

}  // namespace
}  // namespace kestrun::geodesy
