#pragma once
// The time range selected on one session page: the route map starts and ends it, the sample graph draws it
// and clears it. Page-scoped; every operation but a refused update emits `changed` synchronously.
#include <QObject>
#include <optional>

#include "core/kernel/date_time.h"

namespace kestrun {

class SessionSelectionNotifier : public QObject {
  Q_OBJECT

 public:
  explicit SessionSelectionNotifier(QObject* parent = nullptr) : QObject(parent) {}

  const std::optional<DateTime>& selectionStart() const { return selectionStart_; }
  const std::optional<DateTime>& selectionEnd() const { return selectionEnd_; }
  bool isSelecting() const { return isSelecting_; }
  // Both ends present (while selecting they may still be in either order).
  bool hasSelection() const { return selectionStart_ && selectionEnd_; }

  void startSelection(const DateTime& time);
  void updateSelection(const DateTime& time);  // only while selecting
  void endSelection();                          // orders the ends
  void clearSelection();

 signals:
  void changed();

 private:
  std::optional<DateTime> selectionStart_;
  std::optional<DateTime> selectionEnd_;
  bool isSelecting_ = false;
};

}  // namespace kestrun
