#pragma once
// Reads the halves of sessions from the sample store and classifies their splits.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/analytics/split_analysis.h"

namespace kestrun {
class AbstractDuckDbService;
}

namespace kestrun::analytics {

class SplitAnalysisRepository {
 public:
  explicit SplitAnalysisRepository(AbstractDuckDbService& sampleStore) : store_(sampleStore) {}

  // Sessions without two timed halves are absent; errors are logged and give an empty map.
  std::map<std::string, SplitAnalysis> getSplitsForSessions(const std::vector<std::string>& sessionIds);
  // None when the store is not ready, the session has no usable samples or the query fails.
  std::optional<SplitAnalysis> getSplitForSession(const std::string& sessionId);

 private:
  std::map<std::string, SplitAnalysis> query(const std::vector<std::string>& distinctIds);
  AbstractDuckDbService& store_;
};

}  // namespace kestrun::analytics
