#include "core/features/training/sessions/training_samples_source.h"

#include "core/features/training/session_tools/training_samples_loader.h"

namespace kestrun {

const TrainingSamplesLoader& orDefault(const TrainingSamplesLoader& loader) {
  static const TrainingSamplesLoader fallback = [](const std::vector<std::string>& ids,
                                                   const std::set<SampleColumn>& columns) {
    return getTrainingSamples(ids, columns);
  };
  return loader ? loader : fallback;
}

}  // namespace kestrun
