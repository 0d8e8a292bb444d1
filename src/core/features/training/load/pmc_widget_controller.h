#pragma once
// The state of the performance widget's load mode: one load of the sample store's efforts, started once,
// run off the UI thread, and what the content shows for it (the loading picture, the figures, the no-data
// text or the failure text).
#include <QObject>
#include <functional>
#include <memory>

#include "core/features/training/load/background_job_runner.h"
#include "core/features/training/load/pmc_data.h"

namespace kestrun {

class Clock;

enum class PmcWidgetLook { loading, content, noData, failure };

class PmcWidgetController : public QObject {
  Q_OBJECT

 public:
  // The load as of a time; it runs on the runner's thread and never throws.
  using Loader = std::function<PmcLoadResult(const DateTime& now)>;
  // By default the load reads the sample store registered in the service container; the process clock.
  PmcWidgetController(BackgroundJobRunner<PmcLoadResult> runner, Loader loader = {}, const Clock* clock = nullptr,
                      QObject* parent = nullptr);
  // The load over one sample store (none: "Database not available").
  static Loader sampleStoreLoader(std::shared_ptr<AbstractDuckDbService> service);

  // The one load; later calls do nothing.
  void start();
  PmcWidgetLook look() const { return look_; }
  // The figures while the look is content.
  const std::optional<PmcData>& data() const { return result_.data; }
  DateTime loadedAt() const { return now_; }

 signals:
  void changed();

 private:
  void finish(PmcLoadResult result);

  BackgroundJobRunner<PmcLoadResult> runner_;
  Loader loader_;
  const Clock& clock_;
  bool started_ = false;
  PmcWidgetLook look_ = PmcWidgetLook::loading;
  PmcLoadResult result_;
  DateTime now_;
};

}  // namespace kestrun
