#pragma once
// Stored sessions (with their tags) to the route records that the map views draw.
#include <vector>

#include "core/features/training/model/training_session_with_route.h"
#include "core/kestrun_widgets/session_map/session_route.h"

namespace kestrun {

class SessionRouteAdapter {
 public:
  static SessionRoute toSessionRoute(const TrainingSessionWithTags& sessionWithTags);
  static std::vector<SessionRoute> toSessionRoutes(const std::vector<TrainingSessionWithTags>& sessions);
};

}  // namespace kestrun
