#pragma once
// Listeners of a database's writes: after every write (or committed transaction or batch) each listener
// receives the set of tables written. Listeners run on the writing thread after the writer is released;
// UI code forwards to its own thread (a queued signal or a continuation). Deliveries are serialised.
#include <functional>
#include <map>
#include <mutex>

#include "core/data/database/sqlite/sqlite_connection.h"

namespace kestrun::sql {

class TableUpdateNotifier {
 public:
  using Listener = std::function<void(const TableSet&)>;

  // `onDone` runs when the notifier closes (the database closes) with the listener still subscribed.
  int subscribe(Listener onUpdate, std::function<void()> onDone = {});
  void unsubscribe(int id);
  void notify(const TableSet& tables);
  // Ends every subscription; later subscriptions are ignored.
  void closeAll();
  size_t listenerCount() const;

 private:
  struct Entry {
    Listener onUpdate;
    std::function<void()> onDone;
  };
  mutable std::mutex mutex_;
  // Held while listeners run, so that after unsubscribe() returns the listener is never called again.
  std::recursive_mutex dispatch_;
  std::map<int, Entry> listeners_;
  int nextId_ = 1;
  bool closed_ = false;
};

}  // namespace kestrun::sql
