#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_zone_annotations.h"

#include <algorithm>
#include <array>

#include "core/features/training/notifiers/graph_settings_notifier.h"

namespace kestrun {
namespace {

constexpr Argb kZoneGrey = 0xFF9E9E9Eu;
constexpr std::array<Argb, 5> kHeartRateZoneColors{0xFF9AA5B1u, 0xFF4A90C2u, 0xFF4CAF7Au, 0xFFF0A040u, 0xFFE0524Du};
constexpr std::array<Argb, 5> kPaceZoneColors{0xFF9DB4C0u, 0xFF5C89A8u, 0xFF7B6B8Cu, 0xFF503D6Eu, 0xFF2A4B6Du};
constexpr Argb kOptimalZoneColor = 0xFF22C55Eu;
constexpr double kKilometresPerMile = 1.60934;

PlotRangeBand horizontalBand(double from, double to, Argb color) {
  return PlotRangeBand{PlotLineOrientation::horizontal, from, to, color};
}

// A band cut to [lo, hi] along its axis; none when it lies wholly outside.
std::optional<PlotRangeBand> cutBand(const PlotRangeBand& band, double lo, double hi) {
  const double from = std::min(band.from, band.to), to = std::max(band.from, band.to);
  if (to <= lo || from >= hi) return std::nullopt;
  PlotRangeBand out = band;
  out.from = std::clamp(from, lo, hi);
  out.to = std::clamp(to, lo, hi);
  return out;
}

}  // namespace

Argb MultiValueGraphPlotZoneAnnotations::heartRateZoneColor(size_t zoneIndex) {
  return zoneIndex < kHeartRateZoneColors.size() ? kHeartRateZoneColors[zoneIndex] : kZoneGrey;
}

Argb MultiValueGraphPlotZoneAnnotations::paceZoneColor(size_t zoneIndex) {
  return zoneIndex < kPaceZoneColors.size() ? kPaceZoneColors[zoneIndex] : kZoneGrey;
}

std::vector<PlotRangeBand> MultiValueGraphPlotZoneAnnotations::forVariable(
    const std::optional<AthleteSettings>& athleteSettings,
    const std::optional<analytics::OptimalZoneResult>& optimalZone, const GraphSettingsNotifier& settings,
    const std::string& key) {
  std::vector<PlotRangeBand> bands;
  if (key == "hr") {
    if (settings.showHRZones() && athleteSettings)
      for (size_t i = 0; i < athleteSettings->heartRateZones.size(); ++i) {
        const auto& z = athleteSettings->heartRateZones[i];
        bands.push_back(horizontalBand(static_cast<double>(z.lowerBound), static_cast<double>(z.upperBound),
                                       colorWithOpacity(heartRateZoneColor(i), 0.2)));
      }
    if (settings.showOptimalHRZone() && optimalZone)
      bands.push_back(horizontalBand(optimalZone->zoneMinBpm, optimalZone->zoneMaxBpm,
                                     colorWithOpacity(kOptimalZoneColor, 0.15)));
  } else if (key == "pace") {
    if (settings.showPaceZones() && athleteSettings) {
      // Chart rows hold s/km for every athlete; a miles athlete's bounds are minutes per mile.
      const double scale = athleteSettings->speedUnit == SpeedUnit::miles ? 60.0 / kKilometresPerMile : 60.0;
      for (size_t i = 0; i < athleteSettings->paceZones.size(); ++i) {
        const auto& z = athleteSettings->paceZones[i];
        bands.push_back(horizontalBand(z.lowerBound * scale, z.upperBound * scale,
                                       colorWithOpacity(paceZoneColor(i), 0.25)));
      }
    }
  } else if (key == "power") {
    if (settings.showPowerZones() && athleteSettings && athleteSettings->ftp > 0) {
      const double ftp = static_cast<double>(athleteSettings->ftp);
      for (size_t i = 0; i < athleteSettings->powerZones.size(); ++i) {
        const auto& z = athleteSettings->powerZones[i];
        bands.push_back(horizontalBand(z.lowerBound * ftp / 100.0, z.upperBound * ftp / 100.0,
                                       colorWithOpacity(heartRateZoneColor(i), 0.2)));
      }
    }
  }
  return bands;
}

std::optional<ChartRangeAnnotations> MultiValueGraphPlotZoneAnnotations::mergeVerticalAndHorizontal(
    const std::vector<PlotRangeBand>& zoneBands, const std::optional<ChartRangeAnnotations>& plotBands) {
  if (!plotBands && zoneBands.empty()) return std::nullopt;
  ChartRangeAnnotations out;
  out.horizontal = zoneBands;
  if (plotBands) out.vertical = plotBands->vertical;
  return out;
}

std::optional<ChartRangeAnnotations> MultiValueGraphPlotZoneAnnotations::clampToWindow(
    const std::optional<ChartRangeAnnotations>& annotations, double maxX, double maxY, double minX, double minY) {
  if (!annotations) return std::nullopt;
  const double xLo = std::min(minX, maxX), xHi = std::max(minX, maxX);
  const double yLo = std::min(minY, maxY), yHi = std::max(minY, maxY);
  ChartRangeAnnotations out;
  for (const auto& band : annotations->horizontal)
    if (auto cut = cutBand(band, yLo, yHi)) out.horizontal.push_back(*cut);
  for (const auto& band : annotations->vertical) {
    if (band.from == band.to) {
      if (band.from >= xLo && band.from <= xHi) out.vertical.push_back(band);
    } else if (auto cut = cutBand(band, xLo, xHi)) {
      out.vertical.push_back(*cut);
    }
  }
  return out;
}

}  // namespace kestrun
