#pragma once
// The context-menu entries of the training session a chart row names (open details, save as route …).
// The explorers register their builder in the service container; until they do, a session point offers no
// entries (and so opens no menu).
#include <QFuture>
#include <vector>

#include "core/kernel/json.h"
#include "ui/kestrun_ui_library/context_menu/kestrun_menu_item.h"

class QWidget;

namespace kestrun {

class TrainingSessionMenuEntries {
 public:
  virtual ~TrainingSessionMenuEntries() = default;
  virtual QFuture<std::vector<KestrunMenuItem>> build(QWidget* context, const Json& row) = 0;
};

// Through the registered builder; an empty list without one.
QFuture<std::vector<KestrunMenuItem>> trainingSessionMenuEntriesFor(QWidget* context, const Json& row);

}  // namespace kestrun
