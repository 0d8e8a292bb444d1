#pragma once
// Builds a FIT file from data messages made in memory, inventing definitions at local id 0 whenever
// the next message's layout does not fit the definition in force.
#include <memory>
#include <vector>

#include "core/features/training/fit/fit_file.h"

namespace kestrun::fit {

class FitFileBuilder {
 public:
  // The message is not copied: attaching a definition resizes its fields in place, and later value
  // changes show in the bytes written.
  void add(std::shared_ptr<DataMessage> message);
  void addAll(const std::vector<std::shared_ptr<DataMessage>>& messages);
  FitFile build() const;

  const std::vector<FitRecord>& records() const { return records_; }

 private:
  std::vector<FitRecord> records_;
  std::shared_ptr<DefinitionMessage> current_;  // local id 0
};

}  // namespace kestrun::fit
