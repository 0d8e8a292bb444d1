#include "ui/features/training/details/session_tag_row.h"

#include <QDateTime>
#include <QFuture>
#include <QPointer>

#include "core/common/uuid.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/training/session_details/session_tagging.h"
#include "core/kernel/service_container.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/features/tags/tags_notifier_suggestions.h"
#include "ui/shared/tag_input/tag_input_field.h"

namespace kestrun {

SessionTagRow::SessionTagRow(const TrainingSession& session, QWidget* parent)
    : QWidget(parent), session_(session), chips_(this), input_(nullptr) {
  setObjectName(QStringLiteral("sessionTagRow"));
  auto* flow = new FlowLayout(this, 0, 8, 6);
  input_ = new TagInputField([this](const QString& name) { addTagToSession(name); }, 120, registeredTagSuggestions());
  flow->addWidget(input_);
  auto& c = ServiceContainer::instance();
  if (auto sql = std::dynamic_pointer_cast<SqlTagRepository>(c.tryFind<AbstractTagRepository>())) {
    // Results arrive on the writing thread; the chips change on this one.
    QPointer<SessionTagRow> self(this);
    watch_ = sql->watchTagsForSession(session.id, [self](std::vector<TagModel> list) {
      QMetaObject::invokeMethod(
          qApp, [self, list = std::move(list)]() mutable {
            if (self) self->showTags(std::move(list));
          },
          Qt::QueuedConnection);
    });
  }
}

SessionTagRow::~SessionTagRow() = default;

void SessionTagRow::showTags(std::vector<TagModel> tags) {
  tags_ = std::move(tags);
  auto* flow = static_cast<FlowLayout*>(layout());
  for (auto* chip : findChildren<TagChipSquared*>(Qt::FindDirectChildrenOnly)) chip->deleteLater();
  // Chips first, the input field last.
  flow->removeWidget(input_);
  for (const auto& tag : tags_) {
    const std::string id = tag.id;
    auto* chip = new TagChipSquared(QString::fromStdString(tag.tagTypeCode), QString::fromStdString(tag.color), 1, [id] {
      if (auto remove = ServiceContainer::instance().tryFind<RemoveTagFromSessionUseCase>())
        runOffUiThread([remove, id] { remove->call({id}); });
    });
    flow->addWidget(chip);
  }
  flow->addWidget(input_);
  emit tagsChanged();
}

void SessionTagRow::addTagToSession(const QString& name) {
  if (name.isEmpty()) return;
  auto& c = ServiceContainer::instance();
  auto saveEntry = c.tryFind<SaveAbstractTagUseCase>();
  auto assign = c.tryFind<AssignTagToSessionUseCase>();
  if (!saveEntry || !assign) return;
  const auto tag = sessionTagByName(session_, name.toStdString(), QDateTime::currentMSecsSinceEpoch(),
                                    generateRandomUuid());
  runOffUiThread([saveEntry, assign, tag] { return addTagToSessionByName(*saveEntry, *assign, tag); })
      .then(this, [this, name](QFuture<TagResult> done) {
        TagResult result = TagResult::failure({"unknown error"});
        try {
          result = futureResult(done);
        } catch (const std::exception& e) {
          result = TagResult::failure({e.what()});
        }
        if (result.isSuccess())
          showKestrunSuccessSnackbar(this, QStringLiteral("Tag '") + name + QStringLiteral("' added to session"));
        else
          showKestrunErrorSnackbar(this, QStringLiteral("Failed to add tag: ") +
                                             QString::fromStdString(result.failure().message));
        emit tagAddFinished(result.isSuccess());
      });
}

}  // namespace kestrun
