#include "core/common_components/graph/graph_metric_list/custom_metric_names_source.h"

#include "core/features/custom_metrics/custom_metrics_notifier.h"
#include "core/kernel/service_container.h"

namespace kestrun {
namespace {

class NotifierNames final : public CustomMetricNamesSource {
 public:
  explicit NotifierNames(std::shared_ptr<CustomMetricsNotifier> notifier) : notifier_(std::move(notifier)) {
    if (notifier_) connect(notifier_.get(), &CustomMetricsNotifier::changed, this, &CustomMetricNamesSource::changed);
  }
  std::vector<std::string> customMetricNames() override {
    std::vector<std::string> names;
    if (notifier_)
      for (const auto& m : notifier_->customMetrics()) names.push_back(m.name);
    return names;
  }

 private:
  std::shared_ptr<CustomMetricsNotifier> notifier_;
};

}  // namespace

std::shared_ptr<CustomMetricNamesSource> customMetricNamesFrom(std::shared_ptr<CustomMetricsNotifier> notifier) {
  return std::make_shared<NotifierNames>(std::move(notifier));
}

std::shared_ptr<CustomMetricNamesSource> registeredCustomMetricNames() {
  return customMetricNamesFrom(ServiceContainer::instance().tryFind<CustomMetricsNotifier>());
}

}  // namespace kestrun
