#pragma once
// On small screens a chart draws no legend: a compact table under it names every plotted series with its
// colour marker and the minimum, average and maximum of the loaded values. The frame places the chart over
// the table; the table shows two rows until asked for all.
#include <QWidget>
#include <vector>

#include "core/common_components/graph/graph_stats_rows.h"

class QAbstractButton;
class QScrollArea;

namespace kestrun {

class KestrunText;

// The colour marker of a row: a square for bars, a circle for points, a faint bar for areas, else a line.
class GraphStatsSwatch : public QWidget {
  Q_OBJECT
 public:
  GraphStatsSwatch(GraphType type, QColor color, QWidget* parent = nullptr);
  GraphType graphType() const { return type_; }
  QColor color() const { return color_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  GraphType type_;
  QColor color_;
};

class MobileGraphStatsTable : public QWidget {
  Q_OBJECT
 public:
  explicit MobileGraphStatsTable(std::vector<KestrunVariableWithData> variablesWithData, QWidget* parent = nullptr);

  const std::vector<GraphStatsRow>& rows() const { return rows_; }
  bool showAll() const { return showAll_; }
  void setShowAll(bool showAll);
  // The rows shown now: their labels and value texts, and the swatches (for tests).
  QStringList shownLabels() const;
  std::vector<std::array<std::string, 3>> shownValues() const;
  std::vector<GraphStatsSwatch*> shownSwatches() const;
  QAbstractButton* toggleButton() const { return toggle_; }
  int preferredHeight() const;

 signals:
  void shownRowsChanged();

 private:
  void rebuild();

  std::vector<KestrunVariableWithData> series_;
  std::vector<GraphStatsRow> rows_;
  bool showAll_ = false;
  QWidget* body_ = nullptr;
  QAbstractButton* toggle_ = nullptr;
  std::vector<QWidget*> rowWidgets_;
};

class MobileGraphStatsFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kUnboundedHeight = 360;

  // Takes `graph` as its child. Without `showStatistics` the frame is the chart alone.
  MobileGraphStatsFrame(QWidget* graph, std::vector<KestrunVariableWithData> variablesWithData, bool showStatistics,
                        QWidget* parent = nullptr);

  QWidget* graph() const { return graph_; }
  MobileGraphStatsTable* table() const { return table_; }  // null without statistics
  QScrollArea* tableArea() const { return area_; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void relayout();

  QWidget* graph_;
  MobileGraphStatsTable* table_ = nullptr;
  QScrollArea* area_ = nullptr;
  int dividerTop_ = -1;
};

}  // namespace kestrun
