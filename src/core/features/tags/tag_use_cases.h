#pragma once
// Single writes of tag instances and catalogue entries. A call never throws: a store error becomes a
// failure whose message the caller shows or logs. Each write is followed by the cloud-sync notice.
#include <memory>
#include <string>

#include "core/data/database/generated/planning_tables.h"
#include "core/data/result.h"

namespace kestrun {

class AbstractTagRepository;
class KestrunDatabase;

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
struct UpdateAbstractTagParams {
  std::string id;
  AbstractTag tag;
};
struct DeleteAbstractTagParams {
  std::string id;
};
struct AssignTagToTemplateParams {
  std::string templateId;
  std::string abstractTagId;
};
struct RemoveTagFromTemplateParams {
  std::string templateId;
  std::string abstractTagId;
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

class UpdateAbstractTagUseCase {
 public:
  explicit UpdateAbstractTagUseCase(std::shared_ptr<AbstractTagRepository> repository);
  TagResult call(const UpdateAbstractTagParams& params) const;

 private:
  std::shared_ptr<AbstractTagRepository> repository_;
};

// Removes the kind with its template links and every instance of it, in one transaction.
class DeleteAbstractTagUseCase {
 public:
  explicit DeleteAbstractTagUseCase(std::shared_ptr<AbstractTagRepository> repository);
  TagResult call(const DeleteAbstractTagParams& params) const;

 private:
  std::shared_ptr<AbstractTagRepository> repository_;
};

// The template link writes signal the cloud sync themselves.
class AssignTagToTemplateUseCase {
 public:
  explicit AssignTagToTemplateUseCase(std::shared_ptr<KestrunDatabase> database);
  TagResult call(const AssignTagToTemplateParams& params) const;

 private:
  std::shared_ptr<KestrunDatabase> database_;
};

class RemoveTagFromTemplateUseCase {
 public:
  explicit RemoveTagFromTemplateUseCase(std::shared_ptr<KestrunDatabase> database);
  TagResult call(const RemoveTagFromTemplateParams& params) const;

 private:
  std::shared_ptr<KestrunDatabase> database_;
};

// Removes one instance through the registered RemoveTagFromSessionUseCase; a failure is thrown as a
// runtime_error with its message ("Failed to remove tag" when it has none).
void removeTag(const std::string& id);

}  // namespace kestrun
