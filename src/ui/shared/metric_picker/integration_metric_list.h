#pragma once
// The metrics one integration delivers, in catalogue order, each with a check when the user's data already
// holds it. Follows the shared catalogue provider and starts its load when it has not run.
#include <QWidget>
#include <string>

namespace kestrun {

class QueryableMetricsProvider;

class IntegrationMetricList : public QWidget {
  Q_OBJECT
 public:
  // `provider` null: the app's shared provider.
  explicit IntegrationMetricList(std::string integration, QueryableMetricsProvider* provider = nullptr,
                                 QWidget* parent = nullptr);
  const std::string& integration() const { return integration_; }
  int rowCount() const;
  int availableCount() const;

 private:
  void rebuild();

  std::string integration_;
  QueryableMetricsProvider* provider_;
  QWidget* body_ = nullptr;
  int rows_ = 0;
  int available_ = 0;
};

}  // namespace kestrun
