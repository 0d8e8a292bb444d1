#include "core/data/database/sqlite/table_update_notifier.h"

#include <vector>

namespace kestrun::sql {

int TableUpdateNotifier::subscribe(Listener onUpdate, std::function<void()> onDone) {
  std::lock_guard lock(mutex_);
  if (closed_) return 0;
  const int id = nextId_++;
  listeners_.emplace(id, Entry{std::move(onUpdate), std::move(onDone)});
  return id;
}

void TableUpdateNotifier::unsubscribe(int id) {
  std::lock_guard dispatch(dispatch_);
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void TableUpdateNotifier::notify(const TableSet& tables) {
  if (tables.empty()) return;
  std::lock_guard dispatch(dispatch_);
  std::vector<Listener> targets;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, entry] : listeners_) targets.push_back(entry.onUpdate);
  }
  for (auto& listener : targets) listener(tables);
}

void TableUpdateNotifier::closeAll() {
  std::map<int, Entry> ended;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ended.swap(listeners_);
  }
  for (auto& [id, entry] : ended)
    if (entry.onDone) entry.onDone();
}

size_t TableUpdateNotifier::listenerCount() const {
  std::lock_guard lock(mutex_);
  return listeners_.size();
}

}  // namespace kestrun::sql
