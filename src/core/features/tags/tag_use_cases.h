#pragma once
// Single writes of tag instances and catalogue entries. A call never throws: a store error becomes a
// failure whose message the caller shows or logs. Each write is followed by the cloud-sync notice.
#include <memory>
#include <string>

#include "core/data/database/generated/planning_tables.h"
#include "core/data/result.h"

namespace kestrun {

class AbstractTagRepository;

struct TagFailure {
  std::string message;
  bool operator==(const TagFailure&) const = default;
};
using TagResult = Result<Unit, TagFailure>;

struct AssignTagToSessionParams {
  Tag tag;
};
struct RemoveTagFromSessionParams {
  std::string id;
};
struct SaveAbstractTagParams {
  AbstractTag tag;
};

class AssignTagToSessionUseCase {
 public:
  explicit AssignTagToSessionUseCase(std::shared_ptr<AbstractTagRepository> repository);
  TagResult call(const AssignTagToSessionParams& params) const;

 private:
  std::shared_ptr<AbstractTagRepository> repository_;
};

class RemoveTagFromSessionUseCase {
 public:
  explicit RemoveTagFromSessionUseCase(std::shared_ptr<AbstractTagRepository> repository);
  TagResult call(const RemoveTagFromSessionParams& params) const;

 private:
  std::shared_ptr<AbstractTagRepository> repository_;
};

class SaveAbstractTagUseCase {
 public:
  explicit SaveAbstractTagUseCase(std::shared_ptr<AbstractTagRepository> repository);
  TagResult call(const SaveAbstractTagParams& params) const;

 private:
  std::shared_ptr<AbstractTagRepository> repository_;
};

}  // namespace kestrun
