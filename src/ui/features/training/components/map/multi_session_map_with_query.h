#pragma once
// The session-map widget content bound to its controller: a spinner while loading, the error text on
// failure, otherwise the map its builder makes.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/kernel/json.h"

namespace kestrun {

class MultiSessionMapWithQueryController;

class MultiSessionMapWithQuery : public QWidget {
  Q_OBJECT
 public:
  using OpenDetail = std::function<void(const Json& dataPoint)>;
  using MapBuilder = std::function<QWidget*(MultiSessionMapWithQueryController& controller, OpenDetail openDetail)>;

  // Finds the controller registered under the widget id (it must exist).
  MultiSessionMapWithQuery(const std::string& widgetId, OpenDetail openDetail, MapBuilder builder,
                           QWidget* parent = nullptr);

  enum class Face { loading, failed, map };
  Face face() const { return face_; }
  QWidget* content() const { return content_; }

 private:
  void rebuild();

  std::shared_ptr<MultiSessionMapWithQueryController> controller_;
  OpenDetail openDetail_;
  MapBuilder builder_;
  Face face_ = Face::loading;
  QPointer<QWidget> content_;
  const void* shownSessions_ = nullptr;
};

// The map the dashboard's session-map content shows: the controller's sessions and configuration, and
// opening a session as the data point {"id": session id}.
QWidget* buildDashboardMultiSessionMap(MultiSessionMapWithQueryController& controller,
                                       MultiSessionMapWithQuery::OpenDetail openDetail);

}  // namespace kestrun
