#pragma once
// The filters a query widget's controller passes to the metric query: filled from the widget's query
// scope on each update. Mixed into controllers beside AbstractKestrunWidgetController.
#include <vector>

#include "core/widget_spec/kestrun_filter.h"

namespace kestrun {

class FilterableControllerMixin {
 public:
  virtual ~FilterableControllerMixin() = default;

  const std::vector<KestrunFilter>& filters() const { return filters_; }
  // Calls onFiltersChanged when the list differs.
  void setFilters(std::vector<KestrunFilter> filters) {
    if (filters == filters_) return;
    filters_ = std::move(filters);
    onFiltersChanged();
  }

 protected:
  // Controllers forward this to their own change signal.
  virtual void onFiltersChanged() {}

 private:
  std::vector<KestrunFilter> filters_;
};

}  // namespace kestrun
