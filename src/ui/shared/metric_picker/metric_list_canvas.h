#pragma once
// The picker's lists drawn row by row: only the rows in view are painted, so the whole catalogue costs no
// widgets. Rows are group headers, captions, dividers and metric tiles; the owner decides what each shows
// and hears of hovers and taps.
#include <QWidget>
#include <optional>

class QScrollArea;
#include <vector>

#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun {

struct MetricListEntry {
  enum class Kind { header, caption, divider, metric };
  Kind kind = Kind::metric;
  QString title;     // header and caption text
  QString subtitle;  // header subtitle
  bool dividerAbove = false;  // header: a thin line before it
  KestrunQuerableMetric metric;
  int metricRow = -1;         // position among the highlightable rows; -1 when not highlightable
  bool selected = false;      // the picker's selected metric
  bool showBadge = false;     // produced-by-app badge after the key
  bool showInfo = false;      // phone: information icon with the description
  bool showDescription = false;  // phone sheet: the description under the key
  bool showCheck = false;     // phone sheet: check mark when selected

  static MetricListEntry header(QString title, QString subtitle, bool dividerAbove) {
    MetricListEntry e;
    e.kind = Kind::header;
    e.title = std::move(title);
    e.subtitle = std::move(subtitle);
    e.dividerAbove = dividerAbove;
    return e;
  }
  static MetricListEntry caption(QString title) {
    MetricListEntry e;
    e.kind = Kind::caption;
    e.title = std::move(title);
    return e;
  }
  static MetricListEntry divider() {
    MetricListEntry e;
    e.kind = Kind::divider;
    return e;
  }
  static MetricListEntry forMetric(KestrunQuerableMetric metric, bool selected, int metricRow = -1) {
    MetricListEntry e;
    e.metric = std::move(metric);
    e.selected = selected;
    e.metricRow = metricRow;
    return e;
  }
};

struct MetricListStyle {
  double metricRowHeight = 40;  // popover rows; the sheet's rows grow with their description
  bool largeTitle = false;      // body-medium keys (phone sheet) instead of body-small
  double selectedOpacity = 0.4; // primary at this opacity behind the selected metric
  double spacing = 0;           // between metric rows
  double horizontalInset = 4;
  bool hoverFollowsMouse = false;  // paint the hover colour under the mouse (else only the highlight)
};

class MetricListCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit MetricListCanvas(MetricListStyle style = {}, QWidget* parent = nullptr);

  void setEntries(std::vector<MetricListEntry> entries);
  const std::vector<MetricListEntry>& entries() const { return entries_; }
  void setHighlight(int metricRow);
  int highlight() const { return highlight_; }
  // The rectangle of the entry holding that highlightable row (empty when none).
  QRect metricRowRect(int metricRow) const;
  int entryAt(const QPoint& pos) const;
  int contentHeight() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void metricHovered(int metricRow);
  void entryActivated(int entryIndex);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  bool event(QEvent*) override;

 private:
  void relayout();
  double entryHeight(const MetricListEntry& e, double width) const;
  QRectF infoIconRect(int entryIndex) const;
  void paintMetric(QPainter& p, const MetricListEntry& e, const QRectF& r, bool hovered) const;

  MetricListStyle style_;
  std::vector<MetricListEntry> entries_;
  std::vector<double> tops_;  // one per entry, then the total height
  int highlight_ = -1;
  int hoverEntry_ = -1;
  int laidOutWidth_ = -1;
};

// The canvas in a frameless, transparent scroll area without scroll bars (the picker hides them).
QScrollArea* bareScrollAreaFor(MetricListCanvas* canvas);

}  // namespace kestrun
