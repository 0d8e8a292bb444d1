#pragma once
// Grouping sessions for the multi-session route map: by where they start (density clustering in the manner
// of DBSCAN) or by how alike their routes are. Distances are WGS-84 geodesics in whole metres.
#include <optional>
#include <vector>

#include "core/features/training/model/training_session_with_route.h"

namespace kestrun {

struct DBScanResult {
  std::vector<std::vector<TrainingSessionWithTags>> clusters;
  std::vector<TrainingSessionWithTags> noise;
};

class SessionDBScanner {
 public:
  SessionDBScanner(std::vector<TrainingSessionWithTags> sessions, double epsilon, int minPoints)
      : sessions_(std::move(sessions)), epsilon_(epsilon), minPoints_(minPoints) {}

  // The first position of the first lap of the first segment; later laps are not searched.
  static std::optional<GeoPoint> startOfSessionOrDefault(const TrainingSession& session);

  // Clusters of sessions whose start positions lie within `epsilon` metres of a dense neighbourhood of at
  // least `minPoints` starts. Of sessions starting at exactly the same position only the later one is
  // listed. Sessions without a start position appear nowhere.
  DBScanResult scan() const;

  // Groups each not yet grouped session (the seed) with every other not yet grouped session, earlier or later,
  // whose thinned route is similar to the seed's (route distance at most about 357 m); a group of at least
  // `minPoints` becomes a cluster.
  DBScanResult scanUsingRouteSimilarity() const;

 private:
  std::vector<TrainingSessionWithTags> sessions_;
  double epsilon_;
  int minPoints_;
};

}  // namespace kestrun
