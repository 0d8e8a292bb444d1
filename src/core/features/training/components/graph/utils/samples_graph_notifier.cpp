#include "core/features/training/components/graph/utils/samples_graph_notifier.h"

#include <algorithm>

namespace kestrun {

std::vector<std::string> TrainingSessionSamplesGraphNotifier::visibleVariables() const {
  std::vector<std::string> out;
  for (const auto& v : variables_)
    if (std::find(hidden_.begin(), hidden_.end(), v) == hidden_.end()) out.push_back(v);
  return out;
}

YAxisSide TrainingSessionSamplesGraphNotifier::sideOf(const std::string& key) const {
  const auto it = sides_.find(key);
  return it == sides_.end() ? YAxisSide::left : it->second;
}

void TrainingSessionSamplesGraphNotifier::initializeVariables(const std::vector<std::string>& keys) {
  variables_ = keys;
  hidden_ = {};
  std::map<std::string, YAxisSide> sides;
  for (const auto& k : keys) sides[k] = YAxisSide::left;
  sides_ = std::move(sides);
  emit changed();
}

void TrainingSessionSamplesGraphNotifier::toggleVariable(const std::string& key) {
  auto hidden = hidden_;
  if (const auto it = std::find(hidden.begin(), hidden.end(), key); it != hidden.end()) hidden.erase(it);
  else hidden.push_back(key);
  hidden_ = std::move(hidden);
  emit changed();
}

void TrainingSessionSamplesGraphNotifier::setVariableAxisSide(const std::string& key, YAxisSide side) {
  auto sides = sides_;
  sides[key] = side;
  sides_ = std::move(sides);
  emit changed();
}

}  // namespace kestrun
