#pragma once
// Copies of a widget data controller's values for the views of one tile: each notifier watches its
// controller, keeps copies (collections copied, compared element by element) and tells its listeners once
// per real change. A controller that sets an equal value, or a reload that yields equal rows, tags or series,
// causes no rebuild. The controller must be registered under the tag before a notifier is made.
#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "ui/common_components/graph/graph_widget_state_notifier.h"
#include "ui/features/home/dashboard_widget/neighbour_widgets.h"

namespace kestrun {

class GraphWithDataQueryController;

// The common part: the widget's specification; an update notifies only when it differs.
class WidgetStateNotifier {
 public:
  explicit WidgetStateNotifier(KestrunWidgetSpecV2 spec) : spec_(std::move(spec)) {}
  virtual ~WidgetStateNotifier();
  const KestrunWidgetSpecV2& spec() const { return spec_; }
  void updateWidget(const KestrunWidgetSpecV2& spec);

 protected:
  virtual void notifyListeners() = 0;
  // Cancelled in order when the notifier goes; the controller is not touched.
  std::vector<QMetaObject::Connection> subscriptions_;

 private:
  KestrunWidgetSpecV2 spec_;
};

// Rows equal when, position by position, the maps have the same size and equal values under every key.
bool deepRowListEquals(const std::vector<Json>& a, const std::vector<Json>& b);
// Tags equal when, position by position, they have the same id.
bool tagListEquals(const std::vector<TagModel>& a, const std::vector<TagModel>& b);

// The chart tile's state, from the graph controller under the tag.
class DashboardGraphWidgetStateNotifier final : public GraphWidgetStateNotifier, public WidgetStateNotifier {
  Q_OBJECT
 public:
  DashboardGraphWidgetStateNotifier(const KestrunWidgetSpecV2& spec, const std::string& tag, QObject* parent = nullptr);
  ~DashboardGraphWidgetStateNotifier() override;
  const GraphWidgetViewState& state() const override { return state_; }

 protected:
  void notifyListeners() override { emit stateChanged(); }

 private:
  void pull();
  std::shared_ptr<GraphWithDataQueryController> controller_;
  GraphWidgetViewState state_;
};

class ListWidgetStateNotifier final : public QObject, public WidgetStateNotifier {
  Q_OBJECT
 public:
  explicit ListWidgetStateNotifier(const KestrunWidgetSpecV2& spec, QObject* parent = nullptr);
  ~ListWidgetStateNotifier() override;

  bool isLoading() const { return isLoading_; }
  const std::vector<Json>& rows() const { return rows_; }
  const std::vector<TagModel>& tags() const { return tags_; }
  const std::vector<std::string>& columns() const { return columns_; }
  bool showTags() const { return showTags_; }
  const DateTimeRange& dateRange() const { return dateRange_; }
  const std::vector<KestrunFilter>& filters() const { return filters_; }
  DomainType domain() const;
  // The table loads again (through the cache); the result arrives through the watched values.
  void refresh();

 signals:
  void changed();

 protected:
  void notifyListeners() override { emit changed(); }

 private:
  void pull();
  std::shared_ptr<DataTableWithDataQueryController> controller_;
  bool isLoading_ = false;
  std::vector<Json> rows_;
  std::vector<TagModel> tags_;
  std::vector<std::string> columns_;
  bool showTags_ = true;
  DateTimeRange dateRange_;
  std::vector<KestrunFilter> filters_;
};

class ProgressBarWidgetStateNotifier final : public QObject, public WidgetStateNotifier {
  Q_OBJECT
 public:
  explicit ProgressBarWidgetStateNotifier(const KestrunWidgetSpecV2& spec, QObject* parent = nullptr);
  ~ProgressBarWidgetStateNotifier() override;

  bool isLoading() const { return isLoading_; }
  bool hasError() const { return hasError_; }
  const std::string& errorMessage() const { return errorMessage_; }
  double currentValue() const { return currentValue_; }
  double progress() const { return progress_; }
  std::optional<double> target() const { return target_; }
  const std::optional<std::string>& metric() const { return metric_; }
  // None while no metric is chosen or no target is set.
  std::optional<ProgressBarData> progressBarData() const;

 signals:
  void changed();

 protected:
  void notifyListeners() override { emit changed(); }

 private:
  void pull();
  std::shared_ptr<ProgressBarController> controller_;
  bool isLoading_ = false, hasError_ = false;
  std::string errorMessage_;
  double currentValue_ = 0, progress_ = 0;
  std::optional<double> target_;
  std::optional<std::string> metric_;
  CalculationType calculationType_ = CalculationType::sum;
  std::optional<std::string> widgetType_;
};

class QueryValueWidgetStateNotifier final : public QObject, public WidgetStateNotifier {
  Q_OBJECT
 public:
  explicit QueryValueWidgetStateNotifier(const KestrunWidgetSpecV2& spec, QObject* parent = nullptr);
  ~QueryValueWidgetStateNotifier() override;

  bool isLoading() const { return isLoading_; }
  bool hasError() const { return hasError_; }
  const std::string& errorMessage() const { return errorMessage_; }
  const QueryValueMetric& metric() const { return metric_; }
  const std::optional<TextQueryVariableResult>& result() const { return result_; }
  const DateTimeRange& dateRange() const { return dateRange_; }

 signals:
  void changed();

 protected:
  void notifyListeners() override { emit changed(); }

 private:
  void pull();
  std::shared_ptr<TextQueryWidgetController> controller_;
  bool isLoading_ = false, hasError_ = false;
  std::string errorMessage_;
  QueryValueMetric metric_;
  std::optional<TextQueryVariableResult> result_;
  DateTimeRange dateRange_;
};

}  // namespace kestrun
