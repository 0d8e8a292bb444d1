#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/crumb_trail_map/crumb_trail_map.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {
RecentSummaryCardData data(size_t stats) {
  RecentSummaryCardData d;
  d.title = "Running";
  d.subtitle = "2025-06-18";
  d.value = "1:02:05";
  d.valueLabel = "Duration";
  d.trailing = "Garmin";
  for (size_t i = 0; i < stats; ++i) d.stats.push_back({QString("S%1").arg(i), "1", ""});
  return d;
}
}  // namespace

TEST(SummaryCard, AdaptsToItsSpace) {
  auto window = makeWindow(1000);
  auto* narrow = new RecentSummaryCard(data(5), window.get());
  narrow->setGeometry(0, 0, 200 + 34, 170 + 34);
  narrow->show();
  drain();
  EXPECT_EQ(narrow->shownStatCells(), 2);
  EXPECT_FALSE(narrow->showsTrailing());
  EXPECT_TRUE(narrow->showsValueLabel());
  narrow->resize(400 + 34, 130 + 34);
  drain();
  EXPECT_EQ(narrow->shownStatCells(), 5);
  EXPECT_TRUE(narrow->showsTrailing());
  EXPECT_FALSE(narrow->showsValueLabel());
  narrow->resize(400 + 34, 100 + 34);
  drain();
  EXPECT_EQ(narrow->shownStatCells(), 0);
  narrow->setUnboundedHeight(true);
  EXPECT_TRUE(narrow->showsValueLabel());
  EXPECT_EQ(narrow->shownStatCells(), 5);
  EXPECT_EQ(recentSummaryStatCaption({"HR", "140", "62"}), "HR · avg 62");
  EXPECT_EQ(recentSummaryStatCaption({"HR", "140", ""}), "HR");

  bool tapped = false;
  auto d = data(1);
  d.onTap = [&] { tapped = true; };
  auto* tappable = new RecentSummaryCard(d, window.get());
  tappable->setGeometry(0, 300, 300, 200);
  tappable->show();
  click(tappable);
  EXPECT_TRUE(tapped);
}

TEST(CrumbTrailMapWidget, EmptyTrailIsZeroSizedAndDegenerateTrailsPaint) {
  CrumbTrailMap empty({}, Qt::blue);
  EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
  CrumbTrailMap still({{60, 25}, {60, 25}}, Qt::blue);
  still.resize(100, 50);
  EXPECT_FALSE(still.grab().isNull());  // no infinite scale, no NaN points
}

TEST(SheetMenu, SectionsExpandInPlaceAndLeavesCloseThenAct) {
  auto phone = makeWindow(390);
  setReduceMotionOverride(true);
  std::vector<std::string> log;
  std::vector<KestrunMenuItem> items = {
      {0xE17F, "Tags", [&] { log.push_back("parent"); }, {{0xE13D, "Add tag", [&] {
                                                             log.push_back(ModalOverlay::openOverlays(phone.get()).isEmpty() ? "closed first" : "still open");
                                                           }}}}};
  showKestrunContextMenu(phone.get(), items);
  QWidget* sheet = phone->findChild<QWidget*>("sheetMenu");
  ASSERT_NE(sheet, nullptr);
  click(findButton(sheet, "Tags"));
  EXPECT_TRUE(log.empty());  // a parent only expands
  auto* child = findButton(sheet, "Add tag");
  ASSERT_NE(child, nullptr);
  drain();
  click(child);
  EXPECT_EQ(log, std::vector<std::string>{"closed first"});
  setReduceMotionOverride(std::nullopt);
}
