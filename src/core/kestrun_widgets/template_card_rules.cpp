#include "core/kestrun_widgets/template_card_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/text.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

std::string paddedTwo(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

void flattenInto(const std::vector<WorkoutStepData>& steps, std::vector<WorkoutStepData>& out) {
  for (const WorkoutStepData& step : steps) {
    if (out.size() >= kMaxStripSteps) return;
    if (!step.subSteps || step.subSteps->empty()) {
      out.push_back(step);
      continue;
    }
    const int64_t times = step.repeatCount.value_or(1);
    for (int64_t i = 0; i < times && out.size() < kMaxStripSteps; ++i) flattenInto(*step.subSteps, out);
  }
}

}  // namespace

std::string formatPlannedHours(double hours) {
  const auto minutes = static_cast<int64_t>(std::llround(hours * 60.0));
  const int64_t h = minutes / 60, r = minutes % 60;
  if (h == 0) return std::to_string(r) + " min";
  if (r == 0) return std::to_string(h) + " h";
  return std::to_string(h) + " h " + std::to_string(r) + " min";
}

std::string formatPlannedDistance(double metres) {
  if (!(metres >= 1000)) return fixedDecimals(metres, 0) + " m";
  const double km = metres / 1000.0;
  return fixedDecimals(km, km >= 10 ? 0 : 1) + " km";
}

std::string formatStepLength(std::string_view unit, double value) {
  const std::string u = asciiLower(unit);
  if (u == "second" || u == "seconds") {
    const auto s = static_cast<int64_t>(std::llround(value));
    if (s < 3600) return std::to_string(s / 60) + ":" + paddedTwo(s % 60);
    return std::to_string(s / 3600) + ":" + paddedTwo(s / 60 % 60) + ":" + paddedTwo(s % 60);
  }
  if (u == "meter" || u == "meters") return formatPlannedDistance(value);
  return fixedDecimals(value, 0) + " " + std::string(unit);
}

Argb intensityClassColor(std::string_view intensityClass, Brightness brightness) {
  const std::string c = asciiLower(intensityClass);
  const bool dark = brightness == Brightness::dark;
  if (c == "warmup" || c == "warm_up") return dark ? 0xFFFB923C : 0xFFC2410C;
  if (c == "active") return dark ? 0xFF4ADE80 : 0xFF15803D;
  if (c == "rest" || c == "recovery") return dark ? 0xFF60A5FA : 0xFF1D4ED8;
  if (c == "cooldown" || c == "cool_down") return dark ? 0xFFC084FC : 0xFF6D28D9;
  return dark ? 0xFFA1A1AA : 0xFF52525B;
}

std::vector<TemplateMetricChipText> templateMetricChips(const TrainingSessionTemplateData& d) {
  std::vector<TemplateMetricChipText> chips;
  if (d.totalTimePlanned) chips.push_back({TemplateMetricChip::plannedTime, formatPlannedHours(*d.totalTimePlanned)});
  if (d.tssPlanned) chips.push_back({TemplateMetricChip::load, "TSS " + fixedDecimals(*d.tssPlanned, 0)});
  if (d.distancePlanned) chips.push_back({TemplateMetricChip::distance, formatPlannedDistance(*d.distancePlanned)});
  if (d.ifPlanned) chips.push_back({TemplateMetricChip::intensity, "IF " + fixedDecimals(*d.ifPlanned, 2)});
  if (d.caloriesPlanned) chips.push_back({TemplateMetricChip::energy, fixedDecimals(*d.caloriesPlanned, 0) + " kcal"});
  if (d.elevationGainPlanned)
    chips.push_back({TemplateMetricChip::climbing, fixedDecimals(*d.elevationGainPlanned, 0) + " m"});
  return chips;
}

std::string templateStepBadge(const WorkoutStepData& step, size_t index) {
  if (step.repeatCount) return std::to_string(*step.repeatCount) + "x";
  return paddedTwo(static_cast<int64_t>(index) + 1);
}

TemplateTileLayout templateTileLayout(const TrainingSessionTemplateData& d, double height) {
  const bool unbounded = std::isinf(height);
  double h = height;
  // Each part is taken only when its whole height still fits.
  auto take = [&h](bool wanted, double need) {
    if (!wanted || h < need) return false;
    h -= need;
    return true;
  };
  take(true, 44);  // the title is always drawn; it only reserves its height when there is room
  TemplateTileLayout layout;
  layout.showStrip = take(!d.structure.empty(), 48);
  layout.showChips = take(true, 30);
  layout.showDescription = take(d.description.has_value(), 38);
  layout.showTags = take(!d.tags.empty(), 28);
  const double extra = unbounded ? 24 : std::clamp(h, 0.0, 64.0);
  if (layout.showStrip) layout.stripHeight = extra + 36;
  return layout;
}

std::vector<WorkoutStepData> flattenWorkoutStructure(const std::vector<WorkoutStepData>& structure) {
  std::vector<WorkoutStepData> all;
  flattenInto(structure, all);
  std::erase_if(all, [](const WorkoutStepData& s) { return !(s.lengthValue > 0); });
  return all;
}

double workoutStepHeightFactor(std::string_view intensityClass) {
  const std::string c = asciiLower(intensityClass);
  if (c == "active") return 1.0;
  if (c == "warmup" || c == "warm_up" || c == "cooldown" || c == "cool_down") return 0.5;
  if (c == "rest" || c == "recovery") return 0.3;
  return 0.6;
}

std::vector<WorkoutStripBlock> workoutStripBlocks(const std::vector<WorkoutStepData>& structure, double width) {
  const std::vector<WorkoutStepData> steps = flattenWorkoutStructure(structure);
  std::vector<WorkoutStripBlock> blocks;
  if (steps.empty()) return blocks;
  double total = 0;
  for (const auto& s : steps) total += s.lengthValue;
  const double usable = width - static_cast<double>(steps.size() - 1) * kWorkoutStripGap;
  double x = 0;
  blocks.reserve(steps.size());
  for (const auto& s : steps) {
    WorkoutStripBlock b;
    b.x = x;
    b.width = std::max(1.0, s.lengthValue / total * usable);
    b.heightFactor = workoutStepHeightFactor(s.intensityClass);
    b.opacity = b.heightFactor >= 1 ? 1.0 : (b.heightFactor >= 0.5 ? 0.45 : 0.3);
    blocks.push_back(b);
    x += b.width + kWorkoutStripGap;
  }
  return blocks;
}

}  // namespace kestrun
