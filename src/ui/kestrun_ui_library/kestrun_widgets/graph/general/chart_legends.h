#pragma once
// The two legends of every chart: the table under the plot (a glyph, the name and min / avg / max per row)
// and the one-line legend for short charts (the lone series' average, or as many names as fit and a count
// of the rest); and the glyph that tells a series' plotted kind.
#include <QColor>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/graph/plot/chart_chrome_density.h"
#include "core/graph/plot/chart_legend_layout.h"
#include "core/graph/plot/models/chart_context.h"

namespace kestrun {

// The glyph drawn into `box` (16×12 in the table, 14×10 on the inline line).
void paintLegendGlyph(QPainter& painter, const QRectF& box, LegendGlyph glyph, const QColor& color);

// The app theme's brightness and surfaces with the active user theme's metric colours.
StaticChartThemeColors activeChartThemeColors(const QWidget* context = nullptr);

// The colour a legend row is drawn in: the colour its series is plotted in.
QColor legendRowColor(const KestrunVariable& variable);

class RichLegendWidget : public QWidget {
  Q_OBJECT

 public:
  RichLegendWidget(std::vector<KestrunVariableWithData> series, GraphLegendStyle style,
                   std::optional<size_t> maxRows, QWidget* parent = nullptr);
  static size_t rowCount(const std::vector<KestrunVariableWithData>& series) { return legendRowCount(variablesOf(series)); }
  static std::string averageText(const LegendRow& row);

  // The height the table takes: 4 + header 18 + 24 a row + 8; 0 without rows.
  int preferredHeight() const;
  QSize sizeHint() const override;

  // What the last paint showed, for tests: the columns, the names of the series rows and the "+N more" text.
  std::vector<std::string> columns() const { return legendStatColumns(width()); }
  std::vector<std::string> shownNames() const;
  std::optional<std::string> moreText() const;
  std::string valueText(size_t row, const std::string& column) const;
  QString rowKey(size_t row) const;  // "legend-item-<style>-<row>"

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static std::vector<KestrunVariable> variablesOf(const std::vector<KestrunVariableWithData>& series);

  std::vector<KestrunVariableWithData> series_;
  std::vector<LegendRow> rows_;
  std::vector<LegendRowStatistics> stats_;
  GraphLegendStyle style_;
  std::optional<size_t> maxRows_;
};

class InlineGraphLegend : public QWidget {
  Q_OBJECT

 public:
  InlineGraphLegend(std::vector<KestrunVariableWithData> series, bool valueOnly, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  // Leading rows that fit the current width, and the count of the rest.
  size_t shownEntries() const;
  size_t hiddenCount() const { return rows_.size() - std::min(rows_.size(), shownEntries()); }
  bool valueOnly() const { return valueOnly_; }
  QString averageText() const;  // "avg 52.3" of a lone row

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<KestrunVariableWithData> series_;
  std::vector<LegendRow> rows_;
  bool valueOnly_;
};

}  // namespace kestrun
