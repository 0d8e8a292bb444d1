#pragma once
// Placement and drawing geometry of the kit's overlays and small pictures.
#include <cstddef>
#include <random>
#include <vector>

#include "core/common/geo_point.h"

namespace kestrun {

// Distances from the overlay's edges; a menu opens with its top-left corner at (left, top).
struct MenuPosition {
  double left, top, right, bottom;
};
struct Rect {
  double x, y, width, height;
};

MenuPosition leftAlignedMenuPosition(const Rect& button, double overlayWidth, double overlayHeight);
// A 236-wide menu under the button, right-aligned with it, kept 12 from the left edge and inside the
// overlay. On overlays narrower than 260 the two limits cross; the left limit of 12 wins then.
MenuPosition anchoredMenuPosition(const Rect& button, double overlayWidth, double overlayHeight);

// Crumb trail: each location to a point of a w x h box, centred, north up; one scale for both axes.
struct PlanePoint {
  double x, y;
};
// A trail without extent (all points equal, or one point) is drawn at the centre of the box.
std::vector<PlanePoint> projectCrumbTrail(const std::vector<GeoPoint>& trail, double width, double height);

// The recent-summary card's layout from the space it gets (height may be infinite).
struct SummaryCardLayout {
  bool bounded;
  bool showStats;
  size_t statCells;
  bool showTrailing;
  bool showValueLabel;
};
SummaryCardLayout summaryCardLayout(double width, double height, size_t statCount, bool hasTrailing);

// The randomised heart trace of the ECG indicator.
struct EcgPoint {
  double x, y;
};
struct EcgNoiseTerm {
  double amplitude, frequency, phase;
};
struct EcgTrace {
  std::vector<EcgNoiseTerm> noiseTerms;
  double noiseScale = 1.0;
  std::vector<EcgPoint> points;
};
// `uniform` yields numbers in [0, 1).
template <class Uniform>
EcgTrace generateEcgTrace(Uniform&& uniform, double variability);
std::vector<PlanePoint> ecgPath(const EcgTrace& trace, double width, double height);
// Fade of the sweep at progress t: in over the first 8 %, out over the last 8 %.
double ecgFade(double t);

}  // namespace kestrun

#include "core/ui_rules/overlay_geometry_impl.h"

namespace kestrun {
// The phone sheet menu's tile animation: tile i runs over [0.05 i, 0.05 i + 0.3] (limited to 1) of a
// 400 ms run with an ease-out-back curve; tiles 20 and above jump in at the end of the run.
double sheetMenuTileValue(int index, double runProgress);
double easeOutBack(double t);
}  // namespace kestrun
