#include "core/features/training/load/performance_widget_texts.h"

namespace kestrun {

PmcTexts PmcTexts::forLanguage(bool finnish) {
  PmcTexts t;
  t.finnish = finnish;
  if (finnish) {
    t.fitness = "Kunto (CTL)";
    t.fatigue = "Väsymys (ATL)";
    t.form = "Vire (TSB)";
    t.chartTitle = "Treenikuorma · 28 pv";
    t.loadSeries = "Kuorma";
    t.trend7Series = "Trendi (7 pv ka)";
    t.trend28Series = "Trendi (28 pv ka)";
    t.noData = "Ei vielä harjoituskuormadataa";
    t.failure = "Harjoituskuormaa ei voitu ladata";
  } else {
    t.fitness = "Fitness (CTL)";
    t.fatigue = "Fatigue (ATL)";
    t.form = "Form (TSB)";
    t.chartTitle = "Training load · 28d";
    t.loadSeries = "Load";
    t.trend7Series = "Trend (7d avg)";
    t.trend28Series = "Trend (28d avg)";
    t.noData = "No training load data yet";
    t.failure = "Couldn't load training load data";
  }
  return t;
}

std::string PmcTexts::formLabel(analytics::FormCategory category) const {
  using analytics::FormCategory;
  switch (category) {
    case FormCategory::veryFresh: return finnish ? "Erittäin palautunut" : "Very fresh";
    case FormCategory::fresh: return finnish ? "Palautunut" : "Fresh";
    case FormCategory::neutral: return finnish ? "Neutraali" : "Neutral";
    case FormCategory::fatigued: return finnish ? "Väsynyt" : "Fatigued";
    case FormCategory::veryFatigued: return finnish ? "Erittäin väsynyt" : "Very fatigued";
    case FormCategory::overreached: return finnish ? "Ylikuormittunut" : "Overreached";
  }
  return {};
}

std::string PmcTexts::projectionPrefix(int days) const {
  return finnish ? std::to_string(days) + " pv päästä: " : "In " + std::to_string(days) + " d: ";
}

std::string PmcTexts::atPeak(const std::string& peak) const {
  return (finnish ? "Huippukunnossa (" : "At peak fitness (") + peak + " CTL)";
}

std::string PmcTexts::belowPeak(const std::string& peak) const {
  return (finnish ? "Huippukunto: " : "Peak fitness: ") + peak + " CTL";
}

std::string PmcTexts::daysAgo(int64_t days) const { return std::to_string(days) + (finnish ? " pv sitten" : " d ago"); }

PowerPaneTexts PowerPaneTexts::forLanguage(bool finnish) {
  PowerPaneTexts t;
  if (finnish) {
    t.last90Days = "Viim. 90 päivää";
    t.allTime = "Kaikkien aikojen";
    t.previousSeason = "Edellinen kausi";
    t.durationHint = "Kesto";
    t.rangeHint = "Aikaväli";
    t.noPowerData = "Ei vielä tehodataa";
    t.noEfforts = "Ei suorituksia tällä valinnalla";
    t.failure = "Tehodataa ei voitu ladata";
  } else {
    t.last90Days = "Last 90 days";
    t.allTime = "All time";
    t.previousSeason = "Previous season";
    t.durationHint = "Duration";
    t.rangeHint = "Range";
    t.noPowerData = "No power data yet";
    t.noEfforts = "No efforts for this selection";
    t.failure = "Couldn't load power data";
  }
  return t;
}

}  // namespace kestrun
