#pragma once
// The selected range under the session graph's header: its statistics card with a mini graph, and the
// small action panel over the chart's top-right corner (trim, view in a window, clear).
#include <QPointer>
#include <QWidget>

#include "core/kernel/date_time.h"

namespace kestrun {

class GraphSettingsNotifier;
class SessionSelectionNotifier;
class TrainingMultiValueGraph;
class TrainingMiniGraphPlot;
class RangeStatisticsFlow;

class TrainingSelectionStatsCard : public QWidget {
  Q_OBJECT
 public:
  TrainingSelectionStatsCard(TrainingMultiValueGraph& graph, GraphSettingsNotifier& settings,
                             SessionSelectionNotifier& selection, QWidget* parent = nullptr);
  TrainingMiniGraphPlot* miniGraph() const { return mini_; }
  RangeStatisticsFlow* statistics() const { return stats_; }
  QWidget* openButton() const { return open_; }
  QWidget* clearButton() const { return clear_; }
  void rebuild();

 private:
  QPointer<TrainingMultiValueGraph> graph_;
  QPointer<GraphSettingsNotifier> settings_;
  QPointer<SessionSelectionNotifier> selection_;
  QWidget* body_ = nullptr;
  TrainingMiniGraphPlot* mini_ = nullptr;
  RangeStatisticsFlow* stats_ = nullptr;
  QWidget* open_ = nullptr;
  QWidget* clear_ = nullptr;
};

class TrainingSelectionActions : public QWidget {
  Q_OBJECT
 public:
  TrainingSelectionActions(TrainingMultiValueGraph& graph, SessionSelectionNotifier& selection, QWidget* parent);
  void trim();
  void viewInDetail();
  void clear();
  // Follows the chart's size: 8 px from its top and right edges.
  void place();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void refresh();
  QPointer<TrainingMultiValueGraph> graph_;
  QPointer<SessionSelectionNotifier> selection_;
};

// Opens the range's rows in an in-app window titled "Snapshot HH:mm - <type>"; nothing for an empty range.
bool openSelectedAreaInDetailView(TrainingMultiValueGraph& graph, const DateTime& start, const DateTime& end);

}  // namespace kestrun
