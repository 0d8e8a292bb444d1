#pragma once
// The command palette: one search box over the global commands and the stored records. Without a query it
// lists the ask entry (when the agent chat is registered) and every command; while the user types it keeps
// the commands whose label contains the query and, 100 ms after the last key, appends the records the
// generic search finds (a superseded query's results are dropped). Enter or a click runs an entry: the
// palette closes, moves to the page the entry requires and runs its action.
//
// A floating panel on desktop windows, a sheet below 850 logical pixels. One palette at a time per process.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/navigation/command.h"
#include "core/navigation/command_palette_search.h"
#include "ui/navigation/main_navigation_controller.h"

class QLineEdit;
class QListView;
class QVariantAnimation;

namespace kestrun {

class PaletteListModel;

// Opens the palette for a view unless one is open or being prepared; returns at once. `extraCommands` are
// listed after the global commands without the filter for inactive integrations, duplicates left out.
void showCommandDialog(QWidget* context, std::optional<std::vector<Command>> extraCommands = std::nullopt);
// Whether a palette is open or being prepared.
bool isCommandPaletteOpen();

// The record search of a palette; by default the generic search over the registered store, on a worker.
using PaletteSearch = std::function<QFuture<std::vector<GenericSearchRecord>>(const std::string& query)>;
struct CommandPaletteHooks {
  PaletteSearch search;
  MainNavigationController::TimerFactory debounceTimers;
};
// Empty members restore the defaults.
void setCommandPaletteHooksForTesting(CommandPaletteHooks hooks);

class CommandDialog : public QWidget {
  Q_OBJECT
 public:
  // `close` closes the surface the palette sits in.
  CommandDialog(std::vector<Command> commands, bool phone, std::function<void()> close, QWidget* parent = nullptr);
  ~CommandDialog() override;

  const std::vector<Command>& entries() const;
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  QLineEdit* searchField() const { return field_; }
  QListView* list() const { return list_; }
  bool isPhone() const { return phone_; }

  void executeSelectedCommand();
  QSize sizeHint() const override;

 signals:
  // The list was replaced (a query's results arrived, or it was cleared).
  void entriesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildWithoutQuery();
  void filterCommands(const QString& text);
  void setEntries(std::vector<Command> entries);
  std::optional<Command> askEntry(const std::string& query) const;
  PaletteRecordOpener recordOpener() const;

  PaletteCommandIndex commands_;
  bool phone_;
  std::function<void()> close_;
  QLineEdit* field_;
  QListView* list_;
  PaletteListModel* model_;
  int selected_ = 0;
  std::unique_ptr<RestartableTimer> debounce_;
  uint64_t generation_ = 0;
  QVariantAnimation* intro_ = nullptr;
  double introProgress_ = 1;
  bool introStarted_ = false;
};

}  // namespace kestrun
