#pragma once
// The ordering block of a table editor: row limit, sort metric and sort direction. A limit typed in the
// field is reported 500 ms after the last keystroke, or at once when the field loses focus or the selector
// is hidden, whichever comes first.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/metric_catalogue/kestrun_querable_metric.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

class KestrunDenseTextField;
class KestrunDropdownButton;
class OrderingSelectorController;
class QuerableMetricsDropdown2;
class QueryableMetricsProvider;
class RecentMetricsRepository;
class RestartableTimer;

struct OrderingSelectorOptions {
  std::optional<int64_t> maxItems;
  std::optional<std::string> orderBy;  // null or "none": no sort metric
  std::vector<KestrunQuerableMetric> availableMetrics;
  std::optional<OrderType> orderType;  // null shows ascending
  std::function<void(std::optional<int64_t>)> onMaxItemsChanged;
  std::function<void(const std::string&)> onOrderByChanged;
  std::function<void(OrderType)> onOrderTypeChanged;
  // Seams: the picker's provider and recents, the limit's debounce timer.
  QueryableMetricsProvider* provider = nullptr;
  RecentMetricsRepository* recents = nullptr;
  std::function<std::unique_ptr<RestartableTimer>()> makeTimer;
};

class OrderingSelector : public QWidget {
  Q_OBJECT
 public:
  explicit OrderingSelector(OrderingSelectorOptions options, QWidget* parent = nullptr);
  ~OrderingSelector() override;

  // Reports a limit still waiting for its debounce; owners call it before they close the editor.
  void commitPendingLimit();
  KestrunDenseTextField* limitField() const { return limit_; }
  QuerableMetricsDropdown2* metricPicker() const { return picker_; }
  KestrunDropdownButton* orderTypeDropdown() const { return orderType_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent*) override;

 private:
  OrderingSelectorOptions options_;
  std::unique_ptr<OrderingSelectorController> controller_;
  KestrunDenseTextField* limit_;
  QuerableMetricsDropdown2* picker_;
  KestrunDropdownButton* orderType_;
};

}  // namespace kestrun
