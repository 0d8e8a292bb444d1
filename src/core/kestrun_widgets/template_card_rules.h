#pragma once
// What the workout template card shows and how big: the planned-value texts, the metric chips, the step
// rows' badges and lengths, the colours of the intensity classes, which parts the adaptive tile keeps at a
// given height, and the proportional block strip of the structure.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/kestrun_widgets/training_session_template_data.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

// Whole minutes: "15 min", "2 h", "1 h 30 min" (0.999 h -> "1 h").
std::string formatPlannedHours(double hours);
// Below 1000 "999 m" (rounded, so 999.6 -> "1000 m"); below 10 km one decimal ("10.0 km" for 9990); from
// 10 km whole kilometres ("12 km").
std::string formatPlannedDistance(double metres);
// By the unit in lower case: "second(s)" as "1:35" or "1:02:05", "meter(s)" as a planned distance, any
// other unit the value without decimals and the unit as given ("5 kilometer").
std::string formatStepLength(std::string_view unit, double value);

// The class colour for the theme: warm-up orange, active green, rest/recovery blue, cool-down violet,
// anything else grey.
Argb intensityClassColor(std::string_view intensityClass, Brightness brightness);

enum class TemplateMetricChip { plannedTime, load, distance, intensity, energy, climbing };
struct TemplateMetricChipText {
  TemplateMetricChip kind;
  std::string text;
  bool operator==(const TemplateMetricChipText&) const = default;
};
// The set planned values in chip order: time, "TSS 85", distance, "IF 0.85", "650 kcal", "420 m".
std::vector<TemplateMetricChipText> templateMetricChips(const TrainingSessionTemplateData& data);

// "3x" for a repeat block, else the position from 1 as two digits ("01").
std::string templateStepBadge(const WorkoutStepData& step, size_t index);

// The parts of the adaptive tile that fit `height` (infinity when unbounded), taken in priority order
// after the title: strip 48, chips 30, description 38, tags 28, each only when its full height fits.
// Whatever is left, up to 64 (24 when unbounded), makes the strip taller than its 36.
struct TemplateTileLayout {
  bool showStrip = false;
  bool showChips = false;
  bool showDescription = false;
  bool showTags = false;
  double stripHeight = 0;  // extra height + 36 when shown
  bool operator==(const TemplateTileLayout&) const = default;
};
TemplateTileLayout templateTileLayout(const TrainingSessionTemplateData& data, double height);

// The steps a strip draws: repeat blocks unrolled (their steps repeatCount times, once without a count,
// recursively), steps without a positive length dropped. At most kMaxStripSteps, so a corrupt repeat
// count cannot stall the view.
inline constexpr size_t kMaxStripSteps = 2000;
std::vector<WorkoutStepData> flattenWorkoutStructure(const std::vector<WorkoutStepData>& structure);

// Block height as a share of the strip: active 1.0; warm-up and cool-down 0.5; rest and recovery 0.3;
// any other 0.6.
double workoutStepHeightFactor(std::string_view intensityClass);

struct WorkoutStripBlock {
  double x = 0;
  double width = 0;
  double heightFactor = 0;
  double opacity = 0;  // 1.0 from factor 1, 0.45 from 0.5, else 0.3
};
inline constexpr double kWorkoutStripGap = 1.5;
// Blocks proportional to the raw lengths (units are not converted), 1.5 apart, each at least 1 wide.
std::vector<WorkoutStripBlock> workoutStripBlocks(const std::vector<WorkoutStepData>& structure, double width);

}  // namespace kestrun
