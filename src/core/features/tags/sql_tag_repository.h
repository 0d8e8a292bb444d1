#pragma once
// The tag store: tag instances (`tags`), the catalogue of tag kinds (`abstract_tags`) and the links of
// workout templates to kinds (`template_tags`). Every statement binds its values.
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/planning_tables.h"
#include "core/features/tags/tag_model.h"

namespace kestrun {

class KestrunDatabase;

// One `tags` row with its catalogue row.
struct TypedTag {
  Tag tag;
  AbstractTag abstractTag;
};

// One template link with its catalogue entry.
struct TemplateTagWithAbstractTag {
  TemplateTag templateTag;
  AbstractTag abstractTag;
  std::string displayName() const { return abstractTag.customName ? *abstractTag.customName : abstractTag.tagTypeCode; }
};

TagModel tagModelFromEntity(const TypedTag& typed);
AbstractTagModel abstractTagModelFromEntity(const AbstractTag& row);

// A live query: runs once at once and again after every write to one of its tables, until destroyed.
// Results arrive on the writing thread; UI code forwards them to its own thread.
class LiveQuery {
 public:
  LiveQuery(KestrunDatabase& database, std::set<std::string> tables, std::function<void()> run);
  ~LiveQuery();
  LiveQuery(const LiveQuery&) = delete;
  LiveQuery& operator=(const LiveQuery&) = delete;

 private:
  KestrunDatabase& database_;
  int subscription_ = 0;
};

class AbstractTagRepository {
 public:
  virtual ~AbstractTagRepository() = default;
  virtual std::vector<TypedTag> getTagsForRange(const DateTime& start, const DateTime& end) = 0;
  virtual std::vector<TagModel> getTagsForSessions(const std::vector<std::string>& sessionIds) = 0;
  virtual std::vector<TypedTag> getAllTypedTags() = 0;
  virtual std::vector<AbstractTag> getAbstractTags() = 0;
  virtual std::vector<std::string> getTagNameSuggestions() = 0;
  virtual std::map<std::string, std::vector<std::string>> getTrainingSessionIdsByTags(
      const std::vector<std::string>& tagIds) = 0;
  virtual void insertTag(const Tag& tag) = 0;
  virtual void deleteTag(const std::string& id) = 0;
  virtual void insertAbstractTag(const AbstractTag& row) = 0;
  virtual void updateAbstractTag(const std::string& id, const AbstractTag& row) = 0;
  virtual void deleteAbstractTag(const std::string& id) = 0;
  virtual std::optional<AbstractTag> findAbstractTagByName(const std::string& name) = 0;
};

class SqlTagRepository : public AbstractTagRepository {
 public:
  explicit SqlTagRepository(KestrunDatabase& database) : database_(database) {}

  std::vector<TypedTag> getTagsForRange(const DateTime& start, const DateTime& end) override;
  std::vector<TagModel> getTagsForSessions(const std::vector<std::string>& sessionIds) override;
  std::vector<TypedTag> getAllTypedTags() override;
  std::vector<AbstractTag> getAbstractTags() override;
  std::vector<std::string> getTagNameSuggestions() override;
  // Logs and answers an empty map on failure.
  std::map<std::string, std::vector<std::string>> getTrainingSessionIdsByTags(const std::vector<std::string>& tagIds) override;
  void insertTag(const Tag& tag) override;
  void deleteTag(const std::string& id) override;
  void insertAbstractTag(const AbstractTag& row) override;
  void updateAbstractTag(const std::string& id, const AbstractTag& row) override;
  // Removes the kind's template links and instances with it, in one transaction.
  void deleteAbstractTag(const std::string& id) override;
  std::optional<AbstractTag> findAbstractTagByName(const std::string& name) override;

  // The whole catalogue now and after every change of `abstract_tags`. Without `onError` a failed read
  // throws (from the constructor on the first run); with it the error's text goes there instead.
  std::unique_ptr<LiveQuery> watchAbstractTags(std::function<void(std::vector<AbstractTag>)> onList,
                                               std::function<void(const std::string&)> onError = {});
  // The tags of one session (with their kinds) now and after every change of `tags` or `abstract_tags`.
  std::unique_ptr<LiveQuery> watchTagsForSession(const std::string& sessionId,
                                                 std::function<void(std::vector<TagModel>)> onList);

 private:
  KestrunDatabase& database_;
};

// Joined select of `tags` and `abstract_tags` with a fixed WHERE tail and bound values (shared with the
// search and the route map).
std::vector<TypedTag> selectTypedTags(KestrunDatabase& database, const std::string& whereTail, const sql::Args& args);

// Top-level tag queries through the repository registered as AbstractTagRepository.
std::vector<TagModel> getTagsForDateRange(const DateTime& start, const DateTime& end);
std::vector<TagModel> getTagsForSessions(const std::vector<std::string>& sessionIds);
std::vector<std::string> getTagNameSuggestions();
std::map<std::string, std::vector<std::string>> getTrainingSessionIdsByTags(const std::vector<std::string>& tagIds);

std::vector<AbstractTagModel> getAbstractTags(KestrunDatabase& database);
// Deletes the `tags` row with that id (none: nothing happens), then signals the write.
void deleteTag(KestrunDatabase& database, const std::string& id);

// Template links.
void addTemplateTag(KestrunDatabase& database, const std::string& templateId, const std::string& abstractTagId);
void removeTemplateTag(KestrunDatabase& database, const std::string& templateId, const std::string& abstractTagId);
void removeAllTemplateTagsForTemplate(KestrunDatabase& database, const std::string& templateId);
void setTemplateTags(KestrunDatabase& database, const std::string& templateId,
                     const std::vector<std::string>& abstractTagIds);
std::vector<TemplateTagWithAbstractTag> getTemplateTagsWithAbstractTag(KestrunDatabase& database,
                                                                       const std::string& templateId);
// Catalogue ids for typed names, creating missing kinds ("kestrun", "#808080"); blank names are skipped.
// Throws StateError when several kinds match one name (kinds made for earlier names stay).
std::vector<std::string> getOrCreateAbstractTagIdsByName(KestrunDatabase& database, const std::vector<std::string>& names);

}  // namespace kestrun
