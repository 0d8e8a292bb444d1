// The readiness tile content: which sections fit the tile, the level colours and texts, the load and its
// failure, and screenshots of a full score, a TSB-only score and no data in both themes at two tile sizes.
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "support/gallery_shots.h"
#include "support/log_capture.h"
#include "ui/features/wellness/readiness/readiness_widget_content.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

ReadinessScore fullScore() {
  ReadinessScore s;
  s.date = DateTime::local(2024, 3, 7);
  s.score = 83;
  s.level = ReadinessLevel::optimal;
  s.confidence = 1.0;
  s.factors = {.sleep = 88, .hrv = 79, .restingHr = 85, .tsb = 80};
  s.recommendation = "Go full training load. Good day for high-intensity work.";
  s.insights = {"Short sleep detected (6.8h), consider extra recovery"};
  return s;
}

ReadinessScore tsbOnlyScore() {
  ReadinessScore s;
  s.date = DateTime::local(2024, 3, 7);
  s.score = 100;
  s.level = ReadinessLevel::optimal;
  s.confidence = 0.25;
  s.factors = {.tsb = 100};
  s.recommendation = "Go full training load. Good day for high-intensity work.";
  return s;
}

// A loaded content; the load runs on the worker pool and reports its end.
std::unique_ptr<ReadinessWidgetContent> loaded(ReadinessWidgetContent::Loader loader) {
  auto w = std::make_unique<ReadinessWidgetContent>(std::move(loader));
  QSignalSpy done(w.get(), &ReadinessWidgetContent::loadFinished);
  EXPECT_TRUE(w->isLoading());
  EXPECT_TRUE(done.wait(10'000));
  return w;
}

TEST(ReadinessWidget, SectionsFollowTheTileHeight) {
  ReadinessScore limited = tsbOnlyScore();
  limited.insights = {"one", "two"};
  struct Case {
    const char* name;
    ReadinessScore score;
    int width;
    std::optional<int> height;
    ReadinessWidgetLayout expected;
  };
  const Case cases[] = {
      {"small tile", fullScore(), 200, 60, {.compact = true, .ringSize = 48, .recommendationLines = 1}},
      {"300x200 limited", limited, 300, 200,
       {.ringSize = 60, .recommendationLines = 2, .factors = true, .limitedDataNote = true, .centred = false}},
      {"unbounded", limited, 300, std::nullopt,
       {.ringSize = 60, .factors = true, .limitedDataNote = true, .insight = true, .centred = false}},
      {"confidence one half", [] { auto s = tsbOnlyScore(); s.confidence = 0.5; return s; }(), 300, std::nullopt,
       {.factors = true, .centred = false}},
      {"tall full", fullScore(), 300, 420, {.factors = true, .insight = true, .centred = false}},
      {"note without bars", limited, 300, 100, {.limitedDataNote = true, .centred = false}},
  };
  for (const auto& c : cases) EXPECT_EQ(readinessWidgetLayout(c.score, c.width, c.height), c.expected) << c.name;
}

TEST(ReadinessWidget, LevelColoursAndFinnishTexts) {
  EXPECT_EQ(readinessLevelColor(ReadinessLevel::optimal, false), QColor(0x15803D));
  EXPECT_EQ(readinessLevelColor(ReadinessLevel::good, true), QColor(0xFACC15));
  EXPECT_EQ(readinessLevelColor(ReadinessLevel::poor, false), QColor(0xDC2626));
  EXPECT_EQ(readinessLevelColor(readinessLevelForScore(79), true), QColor(0xFACC15));  // a 79 bar is "good"
  EXPECT_EQ(readinessLevelLabel(ReadinessLevel::reduced, nullptr), "Reduced");
  setAppLanguageResolver([](const QWidget*) -> std::optional<AppLanguage> { return AppLanguage::fi; });
  EXPECT_EQ(readinessLevelLabel(ReadinessLevel::good, nullptr), QString::fromUtf8("Hyv\u00e4"));
  EXPECT_EQ(readinessLevelLabel(ReadinessLevel::optimal, nullptr), "Optimaalinen");
  setAppLanguageResolver({});
}

TEST(ReadinessWidget, LoadsOnceAndShowsNoDataWhenTheLoadFails) {
  int calls = 0;
  auto ok = loaded([&calls] {
    ++calls;
    return fullScore();
  });
  EXPECT_FALSE(ok->isLoading());
  EXPECT_FALSE(ok->hasFailed());
  ASSERT_TRUE(ok->score());
  EXPECT_EQ(ok->score()->score, 83);
  ok->resize(300, 200);
  ok->grab();
  EXPECT_EQ(calls, 1);  // drawing again loads nothing

  testing::LogCapture log;
  auto failed = loaded([]() -> ReadinessScore { throw std::runtime_error("store closed"); });
  EXPECT_TRUE(failed->hasFailed());
  EXPECT_FALSE(failed->score());
  EXPECT_TRUE(log.contains("ReadinessWidget: failed to load"));
  failed->resize(300, 200);
  EXPECT_FALSE(failed->grab().isNull());
}

TEST(ReadinessWidget, Gallery) {
  QDir().mkpath(test::galleryDir() + "/readiness");
  struct Shot {
    const char* name;
    ReadinessWidgetContent::Loader loader;
  };
  const Shot shots[] = {
      {"full", [] { return fullScore(); }},
      {"limited", [] { return tsbOnlyScore(); }},
      {"nodata", []() -> ReadinessScore { throw std::runtime_error("no store"); }},
  };
  for (bool dark : {false, true}) {
    ThemeManager::instance().setDarkMode(dark);
    for (const auto& shot : shots) {
      for (const int height : {200, 420}) {
        auto content = loaded(shot.loader);
        auto* raw = content.release();
        KestrunCard card(raw);
        card.resize(300, height);
        card.show();
        const QString name = QString("readiness/readiness_%1%2_%3")
                                 .arg(shot.name)
                                 .arg(height == 200 ? "" : "_tall")
                                 .arg(dark ? "dark" : "light");
        test::saveGrab(&card, name);
      }
    }
  }
  ThemeManager::instance().setDarkMode(false);
}

}  // namespace
}  // namespace kestrun
