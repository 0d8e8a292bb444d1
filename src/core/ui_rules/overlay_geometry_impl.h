#pragma once
// Template part of overlay_geometry.h.
#include <algorithm>
#include <cmath>

namespace kestrun {
namespace detail {
inline double clampRange(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }
}  // namespace detail

template <class Uniform>
EcgTrace generateEcgTrace(Uniform&& uniform, double variability) {
  using detail::clampRange;
  const double v = clampRange(variability, 0.0, 1.4);
  const auto s = [&] { return 2.0 * uniform() - 1.0; };
  const double qx = clampRange(0.27 + s() * 0.012 * v, 0.245, 0.285);
  const double rx = clampRange(0.30 + s() * 0.014 * v, qx + 0.018, 0.318);
  const double sx = clampRange(0.33 + s() * 0.012 * v, rx + 0.018, 0.355);
  const double tx = clampRange(0.66 + s() * 0.04 * v, 0.60, 0.71);
  const double qy = clampRange(-0.15 * (1 + s() * 0.45 * v), -0.24, -0.08);
  const double ry = clampRange(1 + s() * 0.2 * v, 0.78, 1.15);
  const double sy = clampRange(-0.35 * (1 + s() * 0.32 * v), -0.5, -0.2);
  const double ty = clampRange(0.3 * (1 + s() * 0.38 * v), 0.17, 0.42);
  EcgTrace trace;
  trace.points = {{0, 0},
                  {clampRange(qx - 0.035, 0.2, qx - 0.01), 0},
                  {qx, qy},
                  {rx, ry},
                  {sx, sy},
                  {clampRange(sx + 0.04, sx + 0.01, 0.4), 0},
                  {clampRange(tx - 0.08, 0.52, tx - 0.02), 0},
                  {tx, ty},
                  {clampRange(tx + 0.08, tx + 0.02, 0.78), 0},
                  {1, 0}};
  static constexpr double table[3][4] = {{0.05, 0.04, 0.7, 1.0}, {0.03, 0.02, 0.9, 2.2}, {0.018, 0.01, 1.6, 4.0}};
  for (const auto& row : table) {
    const double r1 = uniform(), r2 = uniform(), r3 = uniform();
    trace.noiseTerms.push_back({r1 * row[0] + row[1], r2 * row[2] + row[3], r3 * 2 * M_PI});
  }
  trace.noiseScale = 1.0;
  return trace;
}

}  // namespace kestrun
