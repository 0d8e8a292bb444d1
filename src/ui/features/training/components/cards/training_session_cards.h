#pragma once
// One recorded session as a card: the plain card with date, sport, duration, heart rate and distance,
// and the recent-training content of a dashboard, which loads the past week itself and shows the newest
// session in the recent-training card.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/kestrun_widgets/recent_card_data.h"

namespace kestrun {

struct TrainingSession;
class TrainingCardWidget;

class TrainingSessionCard : public QWidget {
  Q_OBJECT
 public:
  explicit TrainingSessionCard(const TrainingSession& session, QWidget* parent = nullptr);
};

class TrainingCardWithFuture : public QWidget {
  Q_OBJECT
 public:
  enum class State { loading, failed, empty, loaded };
  // Runs on a worker; absent means an empty week.
  using Loader = std::function<std::optional<TrainingCardData>()>;

  // Loads from the registered relational store on the worker pool, once, when created.
  explicit TrainingCardWithFuture(QWidget* parent = nullptr);
  // The same with another source (tests, previews).
  explicit TrainingCardWithFuture(Loader loader, QWidget* parent = nullptr);

  State state() const { return state_; }
  TrainingCardWidget* card() const { return card_; }

 signals:
  // The load has ended (whatever its outcome) and the card shows it.
  void settled();

 private:
  void start(Loader loader);
  void present(State state, std::optional<TrainingCardData> data = std::nullopt);

  State state_ = State::loading;
  QWidget* body_ = nullptr;
  TrainingCardWidget* card_ = nullptr;
};

}  // namespace kestrun
