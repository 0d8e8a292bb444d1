#pragma once
// The content area of a dashboard widget (below the tile's header, and the form in which chat messages embed
// a widget): picks the content for the presentation view through the registry, and hands the contents two
// services: showing a widget full screen, and opening the record behind a clicked row, route or sample point.
// Without a home page controller the area stays empty.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/kernel/json.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

class DashboardHost;

struct WidgetContentCallbacks {
  std::function<void(const KestrunWidgetSpecV2&, QWidget* context)> showFullScreenWidget;
  std::function<QFuture<void>(const KestrunWidgetSpecV2&, const Json& dataPoint)> openSubDataPointInDetail;
};

class WidgetContentRegistry {
 public:
  // The content of the specification's view (all sixteen views have one).
  static QWidget* buildWidgetContent(const KestrunWidgetSpecV2& spec, const WidgetContentCallbacks& callbacks,
                                     const std::optional<std::string>& controllerTag, DashboardHost* host,
                                     bool isFullScreen);
};

// The drill-down: a table row opens its session (or, in a sleep table, its sleep record: "Sleep <date>" as an
// in-app window, a pushed page on phone-sized windows, "Could not open sleep details" when it is gone); a map
// route or sample point opens its session. A data point without an id opens nothing; the error goes to the
// guarded zone's log. `context` is the view the click came from.
QFuture<void> openWidgetSubDataPointInDetail(const KestrunWidgetSpecV2& spec, const Json& dataPoint, QWidget* context);

class KestrunWidgetContentV2 : public QWidget {
  Q_OBJECT
 public:
  KestrunWidgetContentV2(const KestrunWidgetSpecV2& spec, bool isFullScreen,
                         std::optional<std::string> controllerTag = std::nullopt, QWidget* parent = nullptr);

  // Built on first polish, once the area sits below its dashboard; callable earlier.
  void ensureBuilt();
  QWidget* content() const { return content_; }
  const KestrunWidgetSpecV2& spec() const { return spec_; }
  WidgetContentCallbacks callbacks();

 protected:
  bool event(QEvent* event) override;

 private:
  KestrunWidgetSpecV2 spec_;
  bool fullScreen_;
  std::optional<std::string> tag_;
  bool built_ = false;
  QWidget* content_ = nullptr;
};

}  // namespace kestrun
