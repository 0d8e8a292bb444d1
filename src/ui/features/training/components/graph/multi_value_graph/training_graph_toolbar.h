#pragma once
// The session graph's header on desktop windows: a menu bar of five menus (Variables, Zones, Thresholds,
// Options, View) when the header offers 760 px or more, else one "More" button that opens the same menus
// as one floating menu. Menu toggles carry a check mark while on; their text names what choosing does.
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "ui/kestrun_ui_library/context_menu/kestrun_menu_item.h"

class QHBoxLayout;

namespace kestrun {

class GraphSettingsNotifier;
class TrainingMultiValueGraph;
class KestrunLabelButton;

class TrainingGraphMenus {
 public:
  static constexpr double kMenuBarMinWidth = 760;
  static bool usesMenuBar(double offeredWidth) { return offeredWidth >= kMenuBarMinWidth; }
  // The five menus with their items as they stand now; `overflow` puts a divider before "Clear all".
  static std::vector<KestrunMenuItem> build(TrainingMultiValueGraph& graph, GraphSettingsNotifier& settings,
                                            QWidget* context, bool overflow);
  // "Zoom: 149%" for 1.499: the level cut, not rounded.
  static QString zoomLabel(double zoomLevel, bool finnish);
  // The alert of "Clear all"; clears the page's lines only when confirmed.
  static QFuture<void> confirmClearAllThresholds(QWidget* context, GraphSettingsNotifier& settings);
  // Asks the threshold dialog for a line and adds it while the graph is still shown.
  static void showAddThresholdDialog(TrainingMultiValueGraph& graph, GraphSettingsNotifier& settings);
};

class TrainingGraphToolbar : public QWidget {
  Q_OBJECT
 public:
  TrainingGraphToolbar(TrainingMultiValueGraph& graph, GraphSettingsNotifier& settings, QWidget* parent = nullptr);

  bool showsMenuBar() const { return menuBar_; }
  QWidget* moreButton() const { return more_; }
  const QList<KestrunLabelButton*>& menuButtons() const { return menuButtons_; }
  // Opens one drop-down of the menu bar, or the overflow menu.
  QFuture<void> openMenu(int index);
  QFuture<void> openOverflowMenu();
  // Labels and check marks follow the settings and the graph.
  void rebuild();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QPointer<TrainingMultiValueGraph> graph_;
  QPointer<GraphSettingsNotifier> settings_;
  QHBoxLayout* row_;
  QWidget* more_ = nullptr;
  QList<KestrunLabelButton*> menuButtons_;
  bool menuBar_ = true;
  bool built_ = false;
};

}  // namespace kestrun
