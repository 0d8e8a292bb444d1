#pragma once
// Looks up the planned session a training session is linked to and that plan's workout template. Nothing
// on the session page reads it, so the page never creates it; it stays usable for a future reader. Loads
// run on the worker pool; overlapping calls share one load. UI thread only.
#include <QFuture>
#include <QObject>
#include <optional>
#include <string>

namespace kestrun {

class LinkedSessionNotifier : public QObject {
  Q_OBJECT

 public:
  explicit LinkedSessionNotifier(std::string trainingSessionId, QObject* parent = nullptr);

  const std::string& trainingSessionId() const { return trainingSessionId_; }
  bool isLoading() const { return inFlight_.has_value(); }
  // The load in flight, or a new one. Repositories that are not registered end it quietly; a failure is
  // printed and ends it too. Listeners hear of its start and of its end.
  QFuture<void> loadLinkedSession();

 signals:
  void changed();

 private:
  std::string trainingSessionId_;
  std::optional<QFuture<void>> inFlight_;
};

}  // namespace kestrun
