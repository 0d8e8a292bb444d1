#include "core/features/routes/usecases/create_section.h"

#include <memory>

#include "core/common/uuid.h"
#include "core/features/routes/data/route_entity.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"

namespace kestrun {

namespace {

const RoutePoint& pointAt(const std::vector<RoutePoint>& points, int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= points.size())
    throw RangeError("Point index " + std::to_string(index) + " is outside the route's " +
                     std::to_string(points.size()) + " points");
  return points[static_cast<size_t>(index)];
}

}  // namespace

RouteSection createSection(KestrunDatabase& database, const std::string& routeId, const std::string& name,
                           const std::vector<RoutePoint>& points, int64_t startIndex, int64_t endIndex,
                           int64_t sortOrder, const UuidGenerator* uuids) {
  const RoutePoint& start = pointAt(points, startIndex);
  const RoutePoint& end = pointAt(points, endIndex);
  RouteSection section;
  if (start.distanceFromStart && end.distanceFromStart)
    section.distance = *end.distanceFromStart - *start.distanceFromStart;
  double gain = 0;
  for (int64_t i = startIndex + 1; i <= endIndex; ++i) {
    const auto& a = points[static_cast<size_t>(i - 1)];
    const auto& b = points[static_cast<size_t>(i)];
    if (a.elevation && b.elevation && *b.elevation > *a.elevation) gain += *b.elevation - *a.elevation;
  }
  if (gain > 0) section.elevationGain = gain;
  std::shared_ptr<UuidGenerator> registered;
  if (!uuids) {
    registered = ServiceContainer::instance().find<UuidGenerator>();
    uuids = registered.get();
  }
  section.id = uuids->v4();
  section.routeId = routeId;
  section.name = name;
  section.startIndex = startIndex;
  section.endIndex = endIndex;
  section.startLat = start.latitude;
  section.startLon = start.longitude;
  section.endLat = end.latitude;
  section.endLon = end.longitude;
  section.sortOrder = sortOrder;
  section.createdAt = clock().now();
  insertRouteSection(database, section);
  return section;
}

}  // namespace kestrun
