// The menu bar and its coordinator: one live binding per key, and actions that reach the app through the
// navigation context.
#include <QMenu>

#include "shell_test_support.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/navigation/commands/command_palette.h"
#include "ui/navigation/commands/command_provider.h"
#include "ui/navigation/commands/macos_platform_menu_bar.h"

using namespace kestrun;
using namespace kestrun::test;

class MainNavigationMenuBarTest : public ShellFixture {
 protected:
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays()) o->finish(std::nullopt);
    drain();
    ShellFixture::TearDown();
  }
};

TEST_F(MainNavigationMenuBarTest, MenusShowTheKeysTheirOwnersBind) {
  int imports = 0;
  navigationRegistry().openers.manualImportTrainingSession = [&] { ++imports; };
  navigationRegistry().openers.showSettingsNavigation = [](QWidget*) {};
  MacOSPlatformMenuBar bar;
  QStringList menus;
  for (QAction* a : bar.actions()) menus.push_back(a->text());
  EXPECT_EQ(menus, (QStringList{"File", "Edit", "View", "Help"}));

  struct Item {
    const char* label;
    QKeySequence bound;
    const char* shown;
  };
  for (const Item& item : {Item{"Import Training File\u2026", QKeySequence("Ctrl+I"), ""},
                           Item{"Open Settings", QKeySequence("Ctrl+,"), ""},
                           Item{"Open Command Palette", QKeySequence(), "Ctrl+Shift+P"},
                           Item{"Refresh Dashboard", QKeySequence(), "Ctrl+R"},
                           Item{"Copy", QKeySequence(), "Ctrl+C"}, Item{"Kestrun Help", QKeySequence(), ""}}) {
    QAction* action = bar.findItem(item.label);
    ASSERT_NE(action, nullptr) << item.label;
    EXPECT_EQ(action->shortcut(), item.bound) << item.label;
    EXPECT_EQ(action->text().section('\t', 1), item.shown) << item.label;
  }
  EXPECT_NE(bar.findItem("Quit"), nullptr);
  EXPECT_NE(bar.findItem("Minimize"), nullptr);
  EXPECT_NE(bar.findItem("Toggle Full Screen"), nullptr);

  // Without a navigation context the palette does not open; the import still starts.
  bar.findItem("Open Command Palette")->trigger();
  EXPECT_FALSE(isCommandPaletteOpen());
  bar.findItem("Import Training File\u2026")->trigger();
  EXPECT_EQ(imports, 1);
}

TEST_F(MainNavigationMenuBarTest, AbsentViewsHaveNoItemsAndHelpTellsWhatComes) {
  MacOSPlatformMenuBar bar;
  EXPECT_EQ(bar.findItem("Import Training File\u2026"), nullptr);
  EXPECT_EQ(bar.findItem("Open Settings"), nullptr);
  showShell(1200);
  bar.findItem("Kestrun Help")->trigger();
  EXPECT_EQ(snackbarText(navigator_.get()),
            "Kestrun Help: Help menu integration is coming soon. Use Command Palette for now.");
  bar.findItem("Open Command Palette")->trigger();
  drain();
  EXPECT_TRUE(isCommandPaletteOpen());
}

TEST_F(MainNavigationMenuBarTest, TheShellCarriesItsCommandsByIdentity) {
  showShell(1200);
  CommandProvider* provider = CommandProvider::of(shell_->pages());
  ASSERT_NE(provider, nullptr);
  ASSERT_TRUE(provider->commands());
  int notified = 0;
  QObject::connect(provider, &CommandProvider::commandsChanged, [&] { ++notified; });
  const auto same = provider->commands();
  provider->setCommands(same);
  EXPECT_EQ(notified, 0);
  provider->setCommands(std::make_shared<const std::vector<Command>>(*same));  // equal contents, new list
  EXPECT_EQ(notified, 1);
}
