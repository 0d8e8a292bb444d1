#pragma once
// The table-update notifications as a Qt signal, for views and caches on the UI thread: the signal is
// emitted on the writing thread, so receivers in another thread get it queued (automatic connection).
#include <QObject>
#include <QStringList>

namespace kestrun {

namespace sql {
class Database;
}

class TableUpdatesSignal : public QObject {
  Q_OBJECT
 public:
  explicit TableUpdatesSignal(sql::Database& db, QObject* parent = nullptr);
  ~TableUpdatesSignal() override;

 signals:
  // The names of the tables one write, transaction or batch changed.
  void tablesUpdated(const QStringList& tables);
  // The database closed; no further updates come.
  void closed();

 private:
  sql::Database& db_;
  int subscription_ = 0;
};

}  // namespace kestrun
