#include "core/data/database/table_updates_signal.h"

#include <QPointer>

#include "core/data/database/sqlite/pooled_database.h"

namespace kestrun {

TableUpdatesSignal::TableUpdatesSignal(sql::Database& db, QObject* parent) : QObject(parent), db_(db) {
  subscription_ = db_.tableUpdates().subscribe(
      [this](const sql::TableSet& tables) {
        QStringList names;
        for (const auto& t : tables) names << QString::fromStdString(t);
        emit tablesUpdated(names);
      },
      [this] {
        subscription_ = 0;
        emit closed();
      });
}

TableUpdatesSignal::~TableUpdatesSignal() {
  if (subscription_) db_.tableUpdates().unsubscribe(subscription_);
}

}  // namespace kestrun
