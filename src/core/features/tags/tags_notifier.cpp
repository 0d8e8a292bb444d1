#include "core/features/tags/tags_notifier.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

QString foldedDisplayName(const AbstractTag& t) {
  return QString::fromStdString(t.customName ? *t.customName : t.tagTypeCode).toLower();
}

}  // namespace

TagsNotifier::TagsNotifier(std::shared_ptr<SqlTagRepository> repository, std::shared_ptr<SaveAbstractTagUseCase> save,
                           std::shared_ptr<UpdateAbstractTagUseCase> update)
    : repository_(std::move(repository)), save_(std::move(save)), update_(std::move(update)) {}

TagsNotifier::~TagsNotifier() = default;

void TagsNotifier::initialize() {
  if (watch_) return;
  emit changed();
  try {
    // The live query reports on the thread that wrote (its first list at once); every list and error is
    // queued to this object's thread, so the catalogue changes only there and after this start has finished.
    QPointer<TagsNotifier> self(this);
    watch_ = repository_->watchAbstractTags(
        [self](std::vector<AbstractTag> list) {
          if (!self) return;
          QMetaObject::invokeMethod(
              self, [self, list = std::move(list)]() mutable {
                if (self) self->receive(std::move(list));
              },
              Qt::QueuedConnection);
        },
        [self](const std::string& error) {
          if (!self) return;
          QMetaObject::invokeMethod(
              self, [self, error] {
                if (self) self->setError("Failed to load abstract tags: " + error);
              },
              Qt::QueuedConnection);
        });
    loadTypedTags();
    setError(std::nullopt);
  } catch (...) {
    setError("Failed to initialize tags: " + exceptionMessage(std::current_exception()));
  }
  emit changed();
}

void TagsNotifier::receive(std::vector<AbstractTag> list) {
  catalogue_ = std::move(list);
  emit changed();
}

void TagsNotifier::loadTypedTags() {
  try {
    repository_->getAllTypedTags();
    emit changed();
  } catch (...) {
    setError("Failed to load typed tags: " + exceptionMessage(std::current_exception()));
  }
}

std::vector<AbstractTagModel> TagsNotifier::abstractTagModels() const {
  std::vector<AbstractTagModel> out;
  for (const auto& row : catalogue_) out.push_back(abstractTagModelFromEntity(row));
  return out;
}

std::vector<AbstractTag> TagsNotifier::getAbstractTagSuggestions(const std::string& query) const {
  if (query.empty()) return catalogue_;
  const QString needle = QString::fromStdString(query).toLower();
  std::vector<AbstractTag> out;
  for (const auto& row : catalogue_)
    if (foldedDisplayName(row).contains(needle)) out.push_back(row);
  return out;
}

void TagsNotifier::insertAbstractTag(const AbstractTag& row) {
  const TagResult r = save_->call({row});
  if (r.isFailure()) setError(r.failure().message.empty() ? "Failed to insert tag" : r.failure().message);
}

void TagsNotifier::updateAbstractTag(const std::string& id, const AbstractTag& row) {
  const TagResult r = update_->call({id, row});
  if (r.isFailure()) setError(r.failure().message.empty() ? "Failed to update tag" : r.failure().message);
}

std::unique_ptr<LiveQuery> TagsNotifier::abstractTagsStream(std::function<void(std::vector<AbstractTag>)> onList,
                                                            std::function<void(const std::string&)> onError) {
  return repository_->watchAbstractTags(std::move(onList), std::move(onError));
}

std::unique_ptr<LiveQuery> TagsNotifier::abstractTagModelsStream(
    std::function<void(std::vector<AbstractTagModel>)> onList, std::function<void(const std::string&)> onError) {
  return repository_->watchAbstractTags(
      [onList = std::move(onList)](std::vector<AbstractTag> rows) {
        std::vector<AbstractTagModel> models;
        for (const auto& row : rows) models.push_back(abstractTagModelFromEntity(row));
        onList(std::move(models));
      },
      std::move(onError));
}

void TagsNotifier::setError(std::optional<std::string> error) {
  error_ = std::move(error);
  emit changed();
}

void TagsNotifier::dispose() { watch_.reset(); }

}  // namespace kestrun
