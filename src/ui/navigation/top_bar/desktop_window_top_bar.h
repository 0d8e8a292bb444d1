#pragma once
// The 44-pixel strip across the top of a desktop window's content: a leading drag area, the sidebar toggle,
// the page title or the home page's top actions, a drag area filling the middle, the command-palette button,
// the cloud and integration sync chips, a divider, the theme toggle and the help button. The window tab bar
// of the in-app windows sits directly below the strip.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QVariantAnimation;

namespace kestrun {

class KestrunIconButton;
class ThemedLabel;

struct DesktopWindowTopBarOptions {
  std::function<void()> onCommandPalette;
  std::function<void()> onToggleSidebar;  // only the main shell passes one
  bool isSidebarExpanded = false;
  bool hasSidebar = false;
  bool isMainShell = false;
  QString title;
  QWidget* topActions = nullptr;  // taken; shown instead of the title
};

class DesktopWindowTopBar : public QWidget {
  Q_OBJECT
 public:
  explicit DesktopWindowTopBar(DesktopWindowTopBarOptions options, QWidget* parent = nullptr);

  // The main shell's updates: the sidebar state, the title and the home page's actions (taken; null for none).
  void setSidebarState(bool expanded, bool hasSidebar);
  void setTitle(const QString& title);
  void setTopActions(QWidget* actions);

  // 16 beside an expanded sidebar, 24 beside a collapsed one, 78 otherwise (the window buttons' space).
  int leadingWidthTarget() const;
  int leadingWidth() const;
  KestrunIconButton* sidebarToggle() const { return toggle_; }
  ThemedLabel* titleLabel() const { return title_; }
  QWidget* topActions() const { return actions_; }
  KestrunIconButton* paletteButton() const { return palette_; }
  KestrunIconButton* themeButton() const { return theme_; }
  KestrunIconButton* helpButton() const { return help_; }
  QWidget* strip() const { return strip_; }
  void finishAnimation();

 private:
  void refresh();

  DesktopWindowTopBarOptions options_;
  QWidget* strip_;
  QWidget* leading_;
  QVariantAnimation* leadingAnimation_;
  KestrunIconButton* toggle_;
  QWidget* toggleGap_;
  ThemedLabel* title_;
  QPointer<QWidget> actions_;
  QHBoxLayout* row_;
  KestrunIconButton* palette_;
  KestrunIconButton* theme_;
  KestrunIconButton* help_;
};

// Frames a stand-alone page (sign-in, onboarding, the licences page) with the top bar, so that it keeps the
// drag area, the window buttons' space and the command-palette button.
class WindowButtonScaffold : public QWidget {
  Q_OBJECT
 public:
  explicit WindowButtonScaffold(QWidget* page, QWidget* parent = nullptr);
  DesktopWindowTopBar* topBar() const { return topBar_; }
  QWidget* page() const { return page_; }

 private:
  DesktopWindowTopBar* topBar_;
  QWidget* page_;
};

// "Help & getting started": the welcome dialog over the view's window.
void showHelpAndGettingStarted(QWidget* context);
// The palette with the global commands of this moment as extra commands (the top bars and the profile sheet).
void openCommandPaletteWithGlobalCommands(QWidget* context);

}  // namespace kestrun
