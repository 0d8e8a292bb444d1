#pragma once
// The summary cards of the latest workout and the latest night: one record through the library's
// summary card (icon, title, date, a large value, the source and a row of statistics), or several
// workouts as a list card.
#include <QWidget>
#include <functional>
#include <vector>

#include "core/kestrun_widgets/recent_card_data.h"

namespace kestrun {

class RecentSummaryCard;

// The line icon of a sport group.
char32_t trainingCardSportIcon(TrainingCardSportGroup group);

class TrainingCardWidget : public QWidget {
  Q_OBJECT
 public:
  enum class Form { empty, single, list };

  // Shows the first `maxSessions` cards in the caller's order; a tap on a session calls `onTap` with it.
  TrainingCardWidget(std::vector<TrainingCardData> cards, int maxSessions = 1,
                     std::function<void(const TrainingCardData&)> onTap = {}, QWidget* parent = nullptr);

  Form form() const { return form_; }
  // The summary card of the single form (null otherwise).
  RecentSummaryCard* summaryCard() const { return summary_; }
  // The tappable rows of the list form, in order.
  const std::vector<QWidget*>& rows() const { return rows_; }
  // When the parent gives no height bound the summary card counts its height as infinite.
  void setUnboundedHeight(bool unbounded);

 private:
  void tapped(const TrainingCardData& card);

  std::function<void(const TrainingCardData&)> onTap_;
  Form form_ = Form::empty;
  RecentSummaryCard* summary_ = nullptr;
  std::vector<QWidget*> rows_;
};

class SleepCardWidget : public QWidget {
  Q_OBJECT
 public:
  explicit SleepCardWidget(SleepCardData data, QWidget* parent = nullptr);
  RecentSummaryCard* summaryCard() const { return summary_; }
  void setUnboundedHeight(bool unbounded);

 private:
  RecentSummaryCard* summary_;
};

}  // namespace kestrun
