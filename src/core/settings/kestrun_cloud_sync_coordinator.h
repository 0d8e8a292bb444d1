#pragma once
// The hosted cloud sync as views see it: a status that says whether a sync runs. Nothing creates one yet (no
// hosted cloud sync exists); the top bar's cloud indicator shows a chip only while one is provided and syncing.
#include <QObject>

namespace kestrun {

enum class KestrunCloudSyncStatus { idle, syncing, failed };

class KestrunCloudSyncCoordinator : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  KestrunCloudSyncStatus status() const { return status_; }
  void setStatus(KestrunCloudSyncStatus status) {
    if (status == status_) return;
    status_ = status;
    emit statusChanged();
  }

 signals:
  void statusChanged();

 private:
  KestrunCloudSyncStatus status_ = KestrunCloudSyncStatus::idle;
};

}  // namespace kestrun
