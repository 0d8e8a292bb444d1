#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"
#include "core/ui_rules/kestrun_theme_notifier.h"

using namespace kestrun;

namespace {

KestrunTheme themeWithColors(KestrunTheme::MetricColors colors, std::string id = "t1") {
  return KestrunTheme(id, "Mine", std::move(colors), true, std::nullopt, "dd.MM.yyyy");
}

struct CapturedLog {
  CapturedLog() {
    setThemeLogSink([this](const std::string&, const std::string& message, const std::string&) { lines.push_back(message); });
  }
  ~CapturedLog() { setThemeLogSink({}); }
  std::vector<std::string> lines;
};

}  // namespace

TEST(KestrunThemeRecord, MapFormKeepsKeyOrderAndDefaults) {
  const auto t = themeWithColors({{"hr_average", 0xFFFF0000}});
  EXPECT_EQ(t.toJson(),
            R"({"id":"t1","name":"Mine","metricColors":{"hr_average":4294901760},"isActive":true,)"
            R"("premadeThemeType":null,"dateFormat":"dd.MM.yyyy"})");
  EXPECT_EQ(KestrunTheme::fromMap(Json::parse(t.toJson())), t);
  const auto empty = KestrunTheme::fromMap(Json::object());
  EXPECT_EQ(empty.id(), "");
  EXPECT_EQ(empty.dateFormat(), "yyyy-MM-dd");
  EXPECT_FALSE(empty.isActive());
  EXPECT_EQ(empty.toString(),
            "KestrunTheme(id: , name: , metricColors: 0 entries, isActive: false, premadeThemeType: null, dateFormat: yyyy-MM-dd)");
}

TEST(KestrunThemeRecord, WrongTypesAreErrors) {
  for (const char* text : {R"({"isActive":"yes"})", R"({"metricColors":{"a":1.5}})", R"({"metricColors":[]})",
                           R"({"name":3})", R"([])"})
    EXPECT_THROW(KestrunTheme::fromMap(Json::parse(text)), FormatError) << text;
}

TEST(KestrunThemeRecord, ExactKeyWinsThenFirstSuffixInStoredOrder) {
  const auto t = themeWithColors({{"hr_average", 0xFFFF0000}, {"training.hr_average", 0xFF0000FF}});
  EXPECT_EQ(t.getColorForMetric("training.hr_average"), 0xFF0000FFu);
  EXPECT_EQ(t.getColorForMetric("garmin.training.hr_average"), 0xFFFF0000u);
  EXPECT_EQ(t.getColorForMetric("sleep.score"), std::nullopt);
  EXPECT_EQ(themeWithColors({{"", 0xFF123456}}).getColorForMetric("anything"), 0xFF123456u);
}

TEST(KestrunThemeRecord, EqualityAndHashIgnoreColourOrder) {
  const auto a = themeWithColors({{"a", 1}, {"b", 2}});
  const auto b = themeWithColors({{"b", 2}, {"a", 1}});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(a, themeWithColors({{"a", 1}, {"b", 3}}));
  EXPECT_NE(a, a.copyWith(false));
  EXPECT_EQ(a.copyWith(std::nullopt, "yyyy").dateFormat(), "yyyy");
}

TEST(KestrunThemeRepository, LoadsResolvesActiveAndSaves) {
  auto store = std::make_shared<MemoryPreferenceStore>();
  KestrunThemeRepository empty(store);
  EXPECT_TRUE(empty.loadThemes().empty());
  EXPECT_FALSE(empty.getActiveTheme());

  const KestrunTheme a("a", "A", {}, false, std::nullopt);
  const KestrunTheme b("b", "B", {}, true, std::nullopt);
  KestrunThemeRepository repo(store);
  repo.saveThemes({a, b});
  store->setString(kActiveThemePreferenceKey, "missing");
  KestrunThemeRepository fresh(store);
  EXPECT_EQ(fresh.getActiveTheme()->id(), "b");  // first flagged active
  EXPECT_EQ(store->getString(kActiveThemePreferenceKey), "missing");  // nothing rewritten

  fresh.setActiveTheme("a");
  KestrunThemeRepository again(store);
  const auto themes = again.loadThemes();
  ASSERT_EQ(themes.size(), 2u);
  EXPECT_TRUE(themes[0].isActive());
  EXPECT_FALSE(themes[1].isActive());
  EXPECT_EQ(again.getActiveTheme()->id(), "a");
}

TEST(KestrunThemeRepository, AnUnreadableStoredListIsNeverOverwritten) {
  CapturedLog log;
  auto store = std::make_shared<MemoryPreferenceStore>();
  const std::string unreadable = R"([{"id":"x","name":"Mine","metricColors":{"hr":"red"}}])";
  store->setString(kThemesPreferenceKey, unreadable);

  auto notifier = loadKestrunThemeNotifier(store);
  EXPECT_TRUE(notifier->themes().empty());
  EXPECT_FALSE(notifier->activeTheme());
  EXPECT_TRUE(notifier->updateDateFormat("dd.MM.yyyy"));
  EXPECT_EQ(notifier->activeTheme()->dateFormat(), "dd.MM.yyyy");  // in force for this run
  EXPECT_EQ(store->getString(kThemesPreferenceKey), unreadable);   // the user's themes survive
  EXPECT_FALSE(store->getString(kActiveThemePreferenceKey));
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "Error loading themes"), log.lines.end());
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "Error saving themes"), log.lines.end());
}

TEST(KestrunThemeNotifier, FirstDateChangeCreatesTheDefaultTheme) {
  auto store = std::make_shared<MemoryPreferenceStore>();
  FakeClock clock(DateTime::fromMillisecondsSinceEpoch(1700000000123));
  auto notifier = loadKestrunThemeNotifier(store, &clock);
  int changes = 0;
  QObject::connect(notifier.get(), &KestrunThemeNotifier::changed, [&] { ++changes; });
  EXPECT_FALSE(notifier->getColorForMetric("training.hr_average"));
  ASSERT_TRUE(notifier->updateDateFormat("MMM d, yyyy"));
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(notifier->activeTheme());
  EXPECT_EQ(notifier->activeTheme()->id(), "1700000000123");
  EXPECT_EQ(notifier->activeTheme()->name(), "Default Theme");
  EXPECT_EQ(store->getString(kActiveThemePreferenceKey), "1700000000123");

  ASSERT_TRUE(notifier->updateDateFormat("yyyy"));
  EXPECT_EQ(changes, 3);  // the save notifies, then the update again
  auto reloaded = loadKestrunThemeNotifier(store);
  ASSERT_EQ(reloaded->themes().size(), 1u);
  EXPECT_EQ(reloaded->activeTheme()->dateFormat(), "yyyy");
}

TEST(KestrunThemeNotifier, FailedWritesKeepTheInMemoryState) {
  CapturedLog log;
  auto store = std::make_shared<MemoryPreferenceStore>();
  KestrunThemeRepository(store).saveThemes({KestrunTheme("a", "A", {{"hr", 0xFF00FF00}}, true, std::nullopt)});
  auto notifier = loadKestrunThemeNotifier(store);
  store->failWrites(true);
  EXPECT_TRUE(notifier->updateDateFormat("dd/MM"));
  EXPECT_EQ(notifier->activeTheme()->dateFormat(), "dd/MM");
  EXPECT_EQ(notifier->getColorForMetric("training.hr"), 0xFF00FF00u);
  EXPECT_EQ(KestrunThemeRepository(store).loadThemes()[0].dateFormat(), "yyyy-MM-dd");
}
