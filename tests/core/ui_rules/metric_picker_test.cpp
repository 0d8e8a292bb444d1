// The metric picker without a window: ranked search, the popover's filter, groups and keyboard, the phone
// sheet, and the recent metrics kept in a preference file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/config/kestrun_config.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/metric_catalogue/recent_metrics_repository.h"
#include "core/settings/preferences.h"
#include "core/ui_rules/metric_picker/metric_picker_controller.h"
#include "core/ui_rules/metric_picker/metric_search.h"
#include "core/ui_rules/preference_store.h"

namespace kestrun {
namespace {

KestrunQuerableMetric pickerMetric(std::string variable, std::string description = {}) {
  KestrunQuerableMetric m;
  m.variable = std::move(variable);
  m.description = std::move(description);
  return m;
}

std::vector<std::string> variablesOf(const std::vector<KestrunQuerableMetric>& metrics) {
  std::vector<std::string> out;
  for (const auto& m : metrics) out.push_back(m.variable);
  return out;
}

std::vector<KestrunQuerableMetric> rankedSearch(const std::vector<KestrunQuerableMetric>& items, const std::string& query) {
  return searchMetrics(items, query, [](const KestrunQuerableMetric& m) { return m.variable; },
                       [](const KestrunQuerableMetric& m) { return m.description; });
}

// Writes of the repository run at once on the recording thread.
RecentMetricsRepository::BackgroundRunner immediately() {
  return [](std::function<void()> work) { work(); };
}

TEST(MetricPickerSearch, RanksExactKeysThenKeyMatchesThenLabelMatches) {
  const std::vector<KestrunQuerableMetric> items = {
      pickerMetric("training.hr_average_ratio"), pickerMetric("training.hr_average", "Average heart rate"),
      pickerMetric("sleep.hr_average"),          pickerMetric("garmin.training.hr_average"),
      pickerMetric("training.average_hr_hint"),  pickerMetric("training.distance", "Total distance covered"),
      pickerMetric("garmin.training.distance"),  pickerMetric("sleep.duration", "HR average while asleep")};
  struct Case {
    const char* query;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // rank 0: the last part is the query; rank 1: both words in the key; rank 2: only with the label.
      {"hr_average",
       {"garmin.training.hr_average", "sleep.hr_average", "training.hr_average", "training.average_hr_hint",
        "training.hr_average_ratio", "sleep.duration"}},
      {"average",
       {"garmin.training.hr_average", "sleep.hr_average", "training.average_hr_hint", "training.hr_average",
        "training.hr_average_ratio", "sleep.duration"}},
      {"training.distance", {"training.distance", "garmin.training.distance"}},
      {"covered", {"training.distance"}},
      {"  TRAINING--Distance ", {"training.distance", "garmin.training.distance"}},
      {"nothing", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(variablesOf(rankedSearch(items, c.query)), c.expected) << c.query;

  std::vector<std::string> sorted = variablesOf(items);
  std::sort(sorted.begin(), sorted.end());
  for (const char* noTokens : {"", "   ", "._-"}) EXPECT_EQ(variablesOf(rankedSearch(items, noTokens)), sorted) << noTokens;

  EXPECT_EQ(normalizeMetricSearchText(" Training.HR__average-Max\tx "), "training hr average max x");
}

TEST(MetricPickerSearch, WholeCatalogueRanksTheExactKeyFirst) {
  const auto results = rankedSearch(canonicalMetrics(), "hr_average");
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results[0].variable, "sleep.hr_average");
  EXPECT_EQ(results[1].variable, "training.hr_average");
}

class MetricPickerControllerTest : public ::testing::Test {
 protected:
  std::vector<KestrunQuerableMetric> items_ = {
      pickerMetric("training.distance", "Total distance covered"), pickerMetric("sleep.duration", "Total sleep"),
      pickerMetric("garmin.training.distance", "Distance from Garmin"), pickerMetric("custom.load", "My load"),
      pickerMetric("tags", "Tags"), pickerMetric("activity.distance_in_meters", "Moved  far"),
      pickerMetric("activity.steps", "Daily steps")};
  RecentMetricsRepository recents_{std::make_shared<MemoryPreferenceStore>(), immediately()};
};

TEST_F(MetricPickerControllerTest, FiltersByKeyOrDescriptionAndGroups) {
  MetricPickerController c(items_, {}, &recents_);
  // Sorted by key; "tags" is in neither group.
  EXPECT_EQ(variablesOf(c.filtered()),
            (std::vector<std::string>{"activity.distance_in_meters", "activity.steps", "custom.load",
                                      "garmin.training.distance", "sleep.duration", "tags", "training.distance"}));
  EXPECT_EQ(variablesOf(c.shownMetrics()),
            (std::vector<std::string>{"activity.distance_in_meters", "activity.steps", "sleep.duration",
                                      "training.distance", "custom.load", "garmin.training.distance"}));
  EXPECT_EQ(c.firstGroupSize(), 4);
  ASSERT_EQ(c.rows().size(), 8u);
  EXPECT_EQ(c.rows()[0].kind, MetricPickerController::Row::Kind::header);
  EXPECT_EQ(c.rows()[0].group, MetricPickerGroup::allSources);
  EXPECT_EQ(c.rows()[5].group, MetricPickerGroup::byIntegration);
  EXPECT_EQ(c.rows()[6].metricRow, 4);

  c.applyQuery("Distance");
  EXPECT_EQ(variablesOf(c.filtered()), (std::vector<std::string>{"activity.distance_in_meters",
                                                                 "garmin.training.distance", "training.distance"}));
  c.applyQuery("My");
  EXPECT_EQ(c.rows().size(), 2u);  // only the second group and its header
  EXPECT_EQ(c.rows()[0].group, MetricPickerGroup::byIntegration);
  // Blanks are not trimmed for filtering: only "Moved  far" holds two.
  c.applyQuery("  ");
  EXPECT_EQ(variablesOf(c.filtered()), std::vector<std::string>{"activity.distance_in_meters"});
  EXPECT_EQ(c.lastAppliedQuery(), "  ");

  const auto texts = MetricPickerTexts::forLanguage(false);
  EXPECT_EQ(metricPickerEmptyTexts(texts, "  ").first, "No queryable metrics available yet");
  EXPECT_EQ(metricPickerEmptyTexts(texts, " zz ").first, "No metrics match your search");
  EXPECT_EQ(metricPickerEmptyTexts(MetricPickerTexts::forLanguage(true), "zz").second,
            "Kokeile toista mittarin nimeä tai tyhjennä haku.");
  EXPECT_EQ(MetricPickerTexts::forLanguage(true).searchHint, "Hae...");
}

TEST_F(MetricPickerControllerTest, KeyboardMovesOverMetricRowsOnly) {
  MetricPickerController c(items_, {}, &recents_);
  using Key = MetricPickerController::Key;
  EXPECT_EQ(c.handleKey(Key::enter), std::nullopt);  // no highlight: nothing happens
  c.handleKey(Key::up);
  EXPECT_EQ(c.highlight(), 5);  // from none to the last metric row
  c.handleKey(Key::down);
  EXPECT_EQ(c.highlight(), 0);  // wraps to the first
  c.handleKey(Key::up);
  EXPECT_EQ(c.highlight(), 5);  // from the first to the last
  c.handleKey(Key::up);
  EXPECT_EQ(c.highlight(), 4);
  EXPECT_EQ(c.handleKey(Key::enter)->variable, "custom.load");
  c.handleKey(Key::other);
  EXPECT_EQ(c.highlight(), 4);

  c.hoverMetricRow(1);
  EXPECT_EQ(c.highlight(), 1);
  EXPECT_EQ(c.hoveredDescription(), "Daily steps");
  c.applyQuery("activity");
  EXPECT_EQ(c.highlight(), -1);  // every filtering clears it
  c.applyQuery("no such metric");
  c.handleKey(Key::down);
  c.handleKey(Key::up);
  EXPECT_EQ(c.highlight(), -1);
  EXPECT_EQ(c.handleKey(Key::enter), std::nullopt);
}

TEST_F(MetricPickerControllerTest, ChoosingRecordsARecentMetric) {
  MetricPickerController c(items_, {}, &recents_);
  c.setRecentKeys(recents_.getRecentMetrics());
  c.hoverMetricRow(2);
  for (int row : {2, 0, 2}) c.choose(c.shownMetrics()[static_cast<size_t>(row)]);
  EXPECT_EQ(c.recentKeys(), (std::vector<std::string>{"sleep.duration", "activity.distance_in_meters"}));
  EXPECT_EQ(c.highlight(), -1);
  EXPECT_EQ(c.hoveredDescription(), std::nullopt);

  // Recents show while the trimmed search is empty, for keys still in the filtered list.
  c.setRecentKeys({"sleep.duration", "gone.metric", "activity.distance_in_meters"});
  EXPECT_EQ(variablesOf(c.shownRecentMetrics("")), (std::vector<std::string>{"sleep.duration", "activity.distance_in_meters"}));
  EXPECT_TRUE(c.shownRecentMetrics("sleep").empty());
  c.applyQuery("  ");
  EXPECT_EQ(variablesOf(c.shownRecentMetrics("  ")), std::vector<std::string>{"activity.distance_in_meters"});

  // A choice in the phone sheet is recorded too and leaves the popover's state alone.
  c.applyQuery("");
  c.hoverMetricRow(3);
  c.chooseFromSheet(items_[0]);
  EXPECT_EQ(c.recentKeys().front(), "training.distance");
  EXPECT_EQ(c.highlight(), 3);
}

TEST_F(MetricPickerControllerTest, SelectableMetricsFallBackToTheCatalogue) {
  MetricPickerController fromProvider(std::nullopt, [this] { return items_; }, &recents_);
  EXPECT_EQ(fromProvider.selectableMetrics().size(), items_.size());
  EXPECT_FALSE(fromProvider.hasFixedItems());
  MetricPickerController empty(std::nullopt, [] { return std::vector<KestrunQuerableMetric>{}; }, &recents_);
  EXPECT_EQ(empty.selectableMetrics().size(), 315u);
  MetricPickerController failing(std::nullopt, []() -> std::vector<KestrunQuerableMetric> { throw std::runtime_error("x"); },
                                 &recents_);
  EXPECT_EQ(failing.selectableMetrics().size(), 315u);
  MetricPickerController fixedEmpty(std::vector<KestrunQuerableMetric>{}, {}, &recents_);
  EXPECT_TRUE(fixedEmpty.filtered().empty());

  MetricPickerController c(items_, {}, &recents_);
  c.saveScrollOffset(120);
  EXPECT_EQ(c.openingScrollOffset(std::nullopt), 120);
  EXPECT_EQ(c.openingScrollOffset("custom.load"), 2 * kMetricPickerRowExtent);  // filtered position, before grouping
  EXPECT_EQ(c.openingScrollOffset("not.listed"), std::nullopt);
}

TEST_F(MetricPickerControllerTest, PhoneSheetRanksAndShowsRecentsOnlyWithoutText) {
  MetricPickerController picker(items_, {}, &recents_);
  picker.setRecentKeys({"training.distance", "gone.metric"});
  MobileMetricSheetController sheet(items_, picker.recentMetricsAmong(items_));
  sheet.setQuery("");
  EXPECT_EQ(sheet.results().size(), items_.size());
  EXPECT_EQ(sheet.results().front().variable, "activity.distance_in_meters");
  EXPECT_TRUE(sheet.showsRecents());
  EXPECT_EQ(variablesOf(sheet.recentMetrics()), std::vector<std::string>{"training.distance"});
  sheet.setQuery("distance");
  EXPECT_FALSE(sheet.showsRecents());
  EXPECT_EQ(variablesOf(sheet.results()),
            (std::vector<std::string>{"garmin.training.distance", "training.distance", "activity.distance_in_meters"}));
  sheet.setQuery(" ");
  EXPECT_FALSE(sheet.showsRecents());  // a blank hides them, and lists everything
  EXPECT_EQ(sheet.results().size(), items_.size());
}

// ---- recent metrics in a preference file

class MetricPickerRecentsTest : public ::testing::Test {
 protected:
  std::shared_ptr<PreferenceStore> fileStore() {
    return std::make_shared<SharedPreferenceStore>(std::make_shared<Preferences>(dir_.filePath("prefs.ini").toStdString()));
  }
  QTemporaryDir dir_;
};

TEST_F(MetricPickerRecentsTest, KeepsFourNewestFirstInThePreferences) {
  fileStore()->setString(namespacedStorageName("recent_metrics_v1"),
                         R"(["training.distance","sleep.sleep_score","activity.steps","training.duration"])");
  RecentMetricsRepository recents(fileStore(), immediately());
  EXPECT_TRUE(recents.cachedRecents().empty());  // nothing before the first read
  EXPECT_EQ(recents.getRecentMetrics(),
            (std::vector<std::string>{"training.distance", "sleep.sleep_score", "activity.steps", "training.duration"}));
  recents.recordMetric("sleep.sleep_score");
  EXPECT_EQ(recents.cachedRecents(),
            (std::vector<std::string>{"sleep.sleep_score", "training.distance", "activity.steps", "training.duration"}));
  recents.recordMetric("training.calories");
  const std::vector<std::string> expected = {"training.calories", "sleep.sleep_score", "training.distance",
                                             "activity.steps"};
  EXPECT_EQ(recents.cachedRecents(), expected);
  recents.recordMetric("Training.Calories");  // compared exactly
  EXPECT_EQ(recents.cachedRecents().size(), 4u);
  EXPECT_EQ(recents.cachedRecents()[1], "training.calories");

  RecentMetricsRepository reread(fileStore(), immediately());
  EXPECT_EQ(reread.getRecentMetrics(),
            (std::vector<std::string>{"Training.Calories", "training.calories", "sleep.sleep_score", "training.distance"}));
}

TEST_F(MetricPickerRecentsTest, WritesOnlyRealChangesAndNeverDropsTheStoredList) {
  auto store = std::make_shared<MemoryPreferenceStore>();
  store->setString(namespacedStorageName("recent_metrics_v1"), R"(["a.x","b.y"])");
  const int before = store->writeCount();
  RecentMetricsRepository recents(store, immediately());
  recents.recordMetric("");
  EXPECT_EQ(store->writeCount(), before);
  // Recorded before the first read: the stored list is read first and kept behind the new key.
  recents.recordMetric("c.z");
  EXPECT_EQ(recents.cachedRecents(), (std::vector<std::string>{"c.z", "a.x", "b.y"}));
  recents.recordMetric("c.z");  // already first: written again, unchanged
  EXPECT_EQ(store->writeCount(), before + 2);
  EXPECT_EQ(*store->getString(namespacedStorageName("recent_metrics_v1")), R"(["c.z","a.x","b.y"])");

  store->failWrites(true);
  recents.recordMetric("d.w");  // the failing write does not reach the caller; memory keeps the list
  EXPECT_EQ(recents.cachedRecents().front(), "d.w");
}

TEST_F(MetricPickerRecentsTest, ALateWriteNeverReplacesANewerList) {
  auto store = std::make_shared<MemoryPreferenceStore>();
  std::vector<std::function<void()>> queued;
  RecentMetricsRepository recents(store, [&](std::function<void()> w) { queued.push_back(std::move(w)); });
  recents.getRecentMetrics();
  recents.recordMetric("a.x");
  recents.recordMetric("b.y");
  queued[1]();
  queued[0]();  // the older write runs last
  EXPECT_EQ(*store->getString(namespacedStorageName("recent_metrics_v1")), R"(["b.y","a.x"])");
}

}  // namespace
}  // namespace kestrun
