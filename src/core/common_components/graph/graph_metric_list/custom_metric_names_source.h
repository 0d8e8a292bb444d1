#pragma once
// The custom metrics the metric pickers offer after the catalogue, by name, with a notice when they change.
// The app's source reads the custom metrics notifier when one is registered; without one there are none.
#include <QObject>
#include <memory>
#include <string>
#include <vector>

namespace kestrun {

class CustomMetricsNotifier;

class CustomMetricNamesSource : public QObject {
  Q_OBJECT
 public:
  virtual std::vector<std::string> customMetricNames() = 0;

 signals:
  void changed();
};

// Over a notifier (none: no custom metrics).
std::shared_ptr<CustomMetricNamesSource> customMetricNamesFrom(std::shared_ptr<CustomMetricsNotifier> notifier);
// Over the notifier registered in the service container, if any.
std::shared_ptr<CustomMetricNamesSource> registeredCustomMetricNames();

}  // namespace kestrun
