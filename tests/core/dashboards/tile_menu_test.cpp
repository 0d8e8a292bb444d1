// The action menus of dashboard tiles: the shared entries, the home page's tile menu with its AI entries,
// the anchor handed to the entries and the rule that shows the actions button.
#include <gtest/gtest.h>

#include "core/features/home/dashboard_grid/dashboard_tile_menu.h"
#include "dashboard_test_support.h"

namespace kestrun {
namespace {

using test::widgetAt;

std::vector<std::string> menuIds(const std::vector<DashboardActionButtonMenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

const DashboardActionButtonMenuItem& entry(const std::vector<DashboardActionButtonMenuItem>& items, const std::string& id) {
  for (const auto& i : items)
    if (i.id == id) return i;
  throw std::logic_error("no entry " + id);
}

// Every action records "<action>:<widget id>".
struct MenuCalls {
  std::vector<std::string> log;
  TileMenuAction record(const std::string& action) {
    return [this, action](const KestrunWidgetSpecV2& spec) { log.push_back(action + ":" + spec.id()); };
  }
  DashboardTileMenuActions all(bool withCopyWithChanges, bool withAttach) {
    DashboardTileMenuActions a;
    a.refresh = record("refresh");
    a.edit = record("edit");
    a.fullScreen = record("fullscreen");
    a.exportWidget = record("export");
    a.copy = record("copy");
    if (withCopyWithChanges) {
      a.copyWithChanges = record("copy-with-changes");
      a.copyWithChangesAt = [this](const KestrunWidgetSpecV2& spec, const MenuPosition& at) {
        log.push_back("copy-with-changes-at:" + spec.id() + "@" + std::to_string(int(at.left)) + "," +
                      std::to_string(int(at.top)));
      };
    }
    if (withAttach) a.attachToAiChat = record("attach");
    a.remove = [this](const std::string& id) { log.push_back("remove:" + id); };
    return a;
  }
};

TEST(TileChromeMenu, CommonEntriesInMenuOrderWithTheirLabelsIconsAndArguments) {
  MenuCalls calls;
  const auto a = calls.all(true, false);
  const auto spec = widgetAt("w1", 0, 0, 2, 2);
  const auto desktop = DashboardMenuHelper::buildCommonItems(false, a.copy, a.copyWithChanges, a.edit, a.exportWidget,
                                                             a.refresh, a.remove, a.fullScreen, spec);
  EXPECT_EQ(menuIds(desktop), (std::vector<std::string>{"refresh", "edit", "fullscreen", "export", "copy",
                                                        "copy-with-changes", "remove"}));
  const std::vector<std::pair<std::string, char32_t>> labels = {
      {"Refresh widget", 0xE145}, {"Edit widget", 0xE12F}, {"Show fullscreen", 0xE112},
      {"Export widget", 0xE19E},  {"Copy widget", 0xE09E}, {"Copy widget with changes", 0xE120},
      {"Remove widget", 0xE18D}};
  for (size_t i = 0; i < desktop.size(); ++i) {
    EXPECT_EQ(desktop[i].label, labels[i].first);
    EXPECT_EQ(desktop[i].icon, labels[i].second) << desktop[i].id;
    EXPECT_EQ(desktop[i].isDestructive, desktop[i].id == "remove");
  }
  for (const auto& item : desktop) item.onTap();
  EXPECT_EQ(calls.log, (std::vector<std::string>{"refresh:w1", "edit:w1", "fullscreen:w1", "export:w1", "copy:w1",
                                                 "copy-with-changes:w1", "remove:w1"}));
  EXPECT_EQ(entry(desktop, "remove").toString(),
            "DashboardActionButtonMenuItem(id: remove, label: Remove widget, isDestructive: true)");

  const auto phone = DashboardMenuHelper::buildCommonItems(true, a.copy, a.copyWithChanges, a.edit, a.exportWidget,
                                                           a.refresh, a.remove, a.fullScreen, spec);
  EXPECT_EQ(menuIds(phone), (std::vector<std::string>{"refresh", "edit", "fullscreen", "export", "remove"}));
}

TEST(TileChromeMenu, ShownEntriesTapWithTheAnchorOnlyWhereAsked) {
  std::vector<std::string> log;
  std::vector<DashboardActionButtonMenuItem> items(2);
  items[0].id = "plain";
  items[0].onTap = [&] { log.push_back("plain"); };
  items[1].id = "anchored";
  items[1].onTap = [&] { log.push_back("anchored without anchor"); };
  items[1].onTapAt = [&](const MenuPosition& at) { log.push_back("anchored at " + std::to_string(int(at.left))); };
  const auto shown = DashboardMenuHelper::bindToAnchor(items, MenuPosition{612, 40, 600, 700});
  for (const auto& item : shown) {
    EXPECT_FALSE(item.onTapAt);
    item.onTap();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"plain", "anchored at 612"}));
}

TEST(TileChromeMenu, HomeTileMenuWithAndWithoutItsAiEntries) {
  const auto spec = widgetAt("w7", 0, 0, 2, 2);
  struct Case {
    bool mobile, copyWithChanges, attach;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {false, true, true,
       {"refresh", "edit", "fullscreen", "export", "attach-to-ai", "copy", "copy-with-changes", "remove"}},
      {true, true, true, {"refresh", "edit", "fullscreen", "export", "attach-to-ai", "remove"}},
      {false, false, false, {"refresh", "edit", "fullscreen", "export", "copy", "remove"}},
      {false, true, false, {"refresh", "edit", "fullscreen", "export", "copy", "copy-with-changes", "remove"}},
      {true, false, false, {"refresh", "edit", "fullscreen", "export", "remove"}},
  };
  for (const Case& c : cases) {
    MenuCalls calls;
    const auto items =
        buildDashboardTileMenuItems(spec, c.mobile, Brightness::light, calls.all(c.copyWithChanges, c.attach));
    EXPECT_EQ(menuIds(items), c.ids) << "mobile " << c.mobile << " copy " << c.copyWithChanges << " attach " << c.attach;
  }
}

TEST(TileChromeMenu, CopyAndDescribeChangesIsTheAccentEntryOpenedAtTheAnchor) {
  const auto spec = widgetAt("w7", 0, 0, 2, 2);
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    MenuCalls calls;
    const auto items = buildDashboardTileMenuItems(spec, false, b, calls.all(true, true));
    const auto& copy = entry(items, "copy-with-changes");
    EXPECT_EQ(copy.label, "Copy and describe changes");
    EXPECT_EQ(copy.icon, 0xE3FD);
    const Argb accent = b == Brightness::dark ? 0xFFFECACA : 0xFFC2185B;
    EXPECT_EQ(copy.iconColor, accent);
    EXPECT_EQ(copy.textColor, accent);
    EXPECT_FALSE(copy.isDestructive);
    const auto& attach = entry(items, "attach-to-ai");
    EXPECT_EQ(attach.label, "Attach to Kestrun AI chat");
    EXPECT_EQ(attach.icon, 0xE12D);

    for (const auto& shown : DashboardMenuHelper::bindToAnchor(items, MenuPosition{1100, 64, 276, 700})) shown.onTap();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"refresh:w7", "edit:w7", "fullscreen:w7", "export:w7", "attach:w7",
                                                   "copy:w7", "copy-with-changes-at:w7@1100,64", "remove:w7"}));
  }
}

TEST(TileChromeMenu, ActionsButtonVisibilityRule) {
  struct Case {
    bool mobile, hovered, actionsVisible, editing, shown;
  };
  const Case cases[] = {
      {false, false, false, false, false}, {false, true, false, false, true},  {false, false, true, false, true},
      {false, false, false, true, true},   {true, true, false, false, false},  {true, false, true, false, true},
      {true, false, false, true, true},    {true, false, false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isTileActionButtonShown(c.mobile, c.hovered, c.actionsVisible, c.editing), c.shown)
        << c.mobile << c.hovered << c.actionsVisible << c.editing;
}

}  // namespace
}  // namespace kestrun
