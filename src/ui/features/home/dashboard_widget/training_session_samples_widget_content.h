#pragma once
// The session-samples tile: the per-second curves of the picked sessions (or the three latest of the
// widget's range), one colour per session, one variable at a time (chips) or one small chart per variable,
// with a legend of session start times. Loads on the worker pool; a reload keeps the chosen variable.
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/features/home/dashboard_widget/session_samples.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_content_v2.h"

namespace kestrun {

class PlotCanvas;

class TrainingSessionSamplesWidgetContent : public QWidget {
  Q_OBJECT
 public:
  // Runs on a worker; never throws.
  using Loader = std::function<SessionSamplesLoadResult(const KestrunWidgetSpecV2&)>;

  // Without a loader: the registered relational and sample stores.
  TrainingSessionSamplesWidgetContent(const KestrunWidgetSpecV2& spec, WidgetContentCallbacks callbacks = {},
                                      Loader loader = {}, QWidget* parent = nullptr);

  // A new specification reloads only when its data, presentation or time range changed.
  void setSpec(const KestrunWidgetSpecV2& spec);
  void selectVariable(const std::string& variable);

  // What the tile shows now.
  enum class Face { loading, failed, empty, charts };
  Face face() const { return face_; }
  const std::optional<SessionSamplesLoadResult>& result() const { return result_; }
  std::vector<std::string> availableVariables() const;
  std::optional<std::string> shownVariable() const;
  int chartCount() const { return charts_; }
  bool hasChips() const { return chips_; }
  bool hasLegend() const { return legend_; }
  // Completes when the running load has been shown.
  QFuture<void> loaded() const { return loaded_; }

  static Loader storeLoader();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void load();
  void rebuild();
  QWidget* chartFor(const std::string& variable, bool titled, int height);

  KestrunWidgetSpecV2 spec_;
  WidgetContentCallbacks callbacks_;
  Loader loader_;
  std::optional<SessionSamplesLoadResult> result_;
  std::optional<std::string> selected_;
  uint64_t generation_ = 0;
  QFuture<void> loaded_;
  QWidget* body_ = nullptr;
  Face face_ = Face::loading;
  int charts_ = 0;
  bool chips_ = false, legend_ = false;
  int builtForHeight_ = -1;
};

}  // namespace kestrun
