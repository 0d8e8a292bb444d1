#pragma once
// Pace, heart rate, speed, power, cadence and altitude of one session as minimum, maximum and average.
#include <QWidget>

#include "core/features/training/model/training_session.h"

namespace kestrun {

class MetricStatisticsTable : public QWidget {
  Q_OBJECT
 public:
  MetricStatisticsTable(const TrainingSession& session, bool miles, QWidget* parent = nullptr);
  int rowCount() const { return rows_; }

 private:
  int rows_ = 0;
};

}  // namespace kestrun
