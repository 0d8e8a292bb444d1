#pragma once
// The app-wide holder of the tag catalogue: a live copy of `abstract_tags`, the last error text and the
// catalogue writes of the settings editor. Failures never throw: they become the error text. Lives on the
// UI thread; the live query's lists are forwarded to it.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/planning_tables.h"
#include "core/features/tags/tag_model.h"

namespace kestrun {

class LiveQuery;
class SqlTagRepository;
class SaveAbstractTagUseCase;
class UpdateAbstractTagUseCase;

class TagsNotifier : public QObject {
  Q_OBJECT
 public:
  TagsNotifier(std::shared_ptr<SqlTagRepository> repository, std::shared_ptr<SaveAbstractTagUseCase> save,
               std::shared_ptr<UpdateAbstractTagUseCase> update);
  ~TagsNotifier() override;

  // Subscribes to the catalogue once; later calls do nothing.
  void initialize();
  bool isInitialized() const { return watch_ != nullptr; }
  void loadTypedTags();

  std::vector<AbstractTag> abstractTags() const { return catalogue_; }
  std::vector<AbstractTagModel> abstractTagModels() const;
  // Kinds whose display name contains the query, ignoring case; all kinds for an empty query.
  std::vector<AbstractTag> getAbstractTagSuggestions(const std::string& query) const;

  void insertAbstractTag(const AbstractTag& row);
  void updateAbstractTag(const std::string& id, const AbstractTag& row);

  // A new live query of the catalogue (the rows, or as models); results arrive on the writing thread. A failed
  // read goes to `onError` when given, else it is thrown.
  std::unique_ptr<LiveQuery> abstractTagsStream(std::function<void(std::vector<AbstractTag>)> onList,
                                                std::function<void(const std::string&)> onError = {});
  std::unique_ptr<LiveQuery> abstractTagModelsStream(std::function<void(std::vector<AbstractTagModel>)> onList,
                                                     std::function<void(const std::string&)> onError = {});

  const std::optional<std::string>& error() const { return error_; }
  void setError(std::optional<std::string> error);

  // Ends the catalogue subscription; the notifier stays readable.
  void dispose();

 signals:
  void changed();

 private:
  void receive(std::vector<AbstractTag> list);

  std::shared_ptr<SqlTagRepository> repository_;
  std::shared_ptr<SaveAbstractTagUseCase> save_;
  std::shared_ptr<UpdateAbstractTagUseCase> update_;
  std::vector<AbstractTag> catalogue_;
  std::optional<std::string> error_;
  std::unique_ptr<LiveQuery> watch_;
};

}  // namespace kestrun
