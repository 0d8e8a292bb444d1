#include "ui/features/tags/add_tag_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "ui/features/tags/tag_color_widgets.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {

AddTagView::AddTagView(std::function<void()> onDone, std::optional<AbstractTag> editing, QWidget* parent)
    : QWidget(parent),
      onDone_(std::move(onDone)),
      editing_(std::move(editing)),
      texts_(TagKindFormTexts::forLanguage(isFinnish(parent), editing_.has_value())) {
  setObjectName(QStringLiteral("addTagView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(12);
  column->addWidget(new ThemedLabel(QString::fromStdString(texts_.title), [] { return appTheme().text.titleMedium; }));

  name_ = new KestrunTextField(QString::fromStdString(texts_.nameLabel), QString::fromStdString(texts_.nameHint));
  if (editing_) name_->setText(QString::fromStdString(editing_->customName.value_or("")));
  connect(name_, &OutlinedFieldBase::submitted, this, [this] { save(); });
  column->addWidget(name_);
  if (editing_ && editing_->integration != "kestrun") {
    auto* note = new ThemedLabel(QString::fromStdString(texts_.otherIntegrationNote), [] { return appTheme().text.labelSmall; });
    note->setObjectName(QStringLiteral("otherIntegrationNote"));
    note->setWordWrap(true);
    column->addWidget(note);
  }
  column->addWidget(new ThemedLabel(QString::fromStdString(texts_.colorHeading), [] { return appTheme().text.titleSmall; }));
  picker_ = new TagColorPicker(tagKindStartColor(editing_));
  picker_->setMaximumHeight(260);
  column->addWidget(picker_);
  column->addStretch(1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(new KestrunTextButton(QString::fromStdString(texts_.cancel), [this] {
    // A copy: the owner may delete this form from the callback.
    if (auto done = onDone_) done();
  }));
  buttons->addWidget(new KestrunButton(QString::fromStdString(texts_.save), [this] { save(); }));
  column->addLayout(buttons);
}

QString AddTagView::errorText() const { return name_->errorText(); }

void AddTagView::save() {
  if (saving_) return;
  auto& c = ServiceContainer::instance();
  auto repository = c.tryFind<AbstractTagRepository>();
  auto saveUseCase = c.tryFind<SaveAbstractTagUseCase>();
  auto update = c.tryFind<UpdateAbstractTagUseCase>();
  if (!repository || !saveUseCase || !update) return;
  saving_ = true;
  const std::string name = name_->text().toStdString();
  const uint32_t argb = picker_->argb();
  runOffUiThread([repository, saveUseCase, update, editing = editing_, name, argb, texts = texts_] {
    return saveTagKind({*repository, *saveUseCase, *update}, editing, name, argb, texts);
  }).then(this, [this](QFuture<std::optional<std::string>> done) {
    saving_ = false;
    std::optional<std::string> error;
    try {
      error = futureResult(done);
    } catch (const std::exception& e) {
      error = texts_.saveFailed(e.what());
    }
    name_->setErrorText(error ? QString::fromStdString(*error) : QString());
    emit saveFinished(!error);
    if (error) return;
    if (auto finished = onDone_) finished();
  });
}

}  // namespace kestrun
