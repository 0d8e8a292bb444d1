#include "core/features/training/notifiers/session_selection_notifier.h"

#include <utility>

namespace kestrun {

void SessionSelectionNotifier::startSelection(const DateTime& time) {
  isSelecting_ = true;
  selectionStart_ = time;
  selectionEnd_ = time;
  emit changed();
}

void SessionSelectionNotifier::updateSelection(const DateTime& time) {
  if (!isSelecting_) return;
  selectionEnd_ = time;
  emit changed();
}

void SessionSelectionNotifier::endSelection() {
  isSelecting_ = false;
  if (selectionStart_ && selectionEnd_ && selectionStart_->isAfter(*selectionEnd_)) std::swap(selectionStart_, selectionEnd_);
  emit changed();
}

void SessionSelectionNotifier::clearSelection() {
  selectionStart_.reset();
  selectionEnd_.reset();
  isSelecting_ = false;
  emit changed();
}

}  // namespace kestrun
