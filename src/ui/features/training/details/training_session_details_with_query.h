#pragma once
// The page of a session known only by its id: loads it off the UI thread, then shows the session page, or a
// waiting, not-found or error view. "Retry" on the error view loads again.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/features/training/model/training_session.h"

namespace kestrun {

class TrainingSessionDetails;

class TrainingSessionDetailsWithQuery : public QWidget {
  Q_OBJECT
 public:
  enum class State { loading, failed, notFound, loaded };
  using Loader = std::function<std::optional<TrainingSession>(const std::string& id)>;

  // Without a loader, the session is read from the registered relational store.
  explicit TrainingSessionDetailsWithQuery(std::string id, Loader loader = {}, QWidget* parent = nullptr);

  State state() const { return state_; }
  QString errorText() const { return error_; }
  TrainingSessionDetails* page() const { return page_; }
  void retry();

 signals:
  void settled();

 private:
  void load();
  void present(State state, std::optional<TrainingSession> session = std::nullopt);

  std::string id_;
  Loader loader_;
  State state_ = State::loading;
  QString error_;
  QWidget* body_ = nullptr;
  TrainingSessionDetails* page_ = nullptr;
  int load_ = 0;
};

}  // namespace kestrun
