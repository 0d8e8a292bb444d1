#pragma once
// The cursor of one chart: where it stands, which spot of each series it highlights, whether the hover bus
// put it at a bound, and the snapping of a pointer x to the nearest plotted x. Every change emits `changed`
// synchronously (the hover bus relies on it). Lives on the UI thread; the chart that creates it owns it.
#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/graph/plot/models/chart_series_bundle.h"
#include "core/kernel/date_time.h"

namespace kestrun {

class ChartHoverController : public QObject {
  Q_OBJECT

 public:
  explicit ChartHoverController(std::vector<double> xValues = {}, QObject* parent = nullptr);

  const std::vector<double>& xValues() const { return xValues_; }
  std::optional<double> highlightX() const { return highlightX_; }
  const std::map<int, int>& indicators() const { return indicators_; }  // series index → spot index
  bool isClamped() const { return isClamped_; }

  // Replaces the x values by an ascending copy; the cursor stays and nobody is notified.
  void updateXValues(std::vector<double> values);
  void showAtX(double x);
  void showAtXClamped(bool clamped, double x);  // the hover bus only
  // The cursor at an instant: through the chart's domain mapping (identity on epoch milliseconds unless set,
  // as a chart that re-indexed its bars into slots sets it).
  void showAtDomainValue(const DateTime& instant);
  void setDomainToX(std::function<double(double epochMillis)> mapping);
  void hide();  // no notification when already hidden
  void updateIndicatorsForBars(const std::vector<ChartLineSeries>& series);

  // The spot of each series at the snapped x: its nearest point when within a millionth of the x.
  std::map<int, int> resolveIndicatorsForBars(const std::vector<ChartLineSeries>& series) const;
  // Index of the x value nearest to x (ties to the lower index); absent without x values.
  std::optional<size_t> nearestSpotIndex(double x) const;
  std::optional<double> nearestXValue(double x) const;

 signals:
  void changed();

 private:
  void show(double x, bool clamped);

  std::vector<double> xValues_;
  std::optional<double> highlightX_;
  std::map<int, int> indicators_;
  bool isClamped_ = false;
  std::function<double(double)> domainToX_;
};

}  // namespace kestrun
