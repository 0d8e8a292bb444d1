#include "ui/features/tags/tag_list_dialog.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/features/tags/tags_notifier.h"
#include "core/kernel/clock.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/text_rules.h"
#include "ui/features/tags/add_tag_view.h"
#include "ui/features/tags/assign_tag_dialog.h"
#include "ui/features/tags/tag_color_widgets.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/common/tap_target.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/info_box/kestrun_info_boxes.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/data_display/labeled_data.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {

TagListTexts TagListTexts::forLanguage(bool finnish) {
  TagListTexts t;
  t.finnish = finnish;
  if (finnish) {
    t.assignTags = QStringLiteral("Määritä tunnisteita");
    t.title = QStringLiteral("Tunnisteet");
    t.emptyTitle = QStringLiteral("Ei tunnisteita");
    t.emptyMessage = QStringLiteral("Luo tunniste tietojesi järjestämiseen.");
    t.createTag = QStringLiteral("Luo tunniste");
    t.source = QStringLiteral("Lähde");
    t.tagTypeCode = QStringLiteral("Tunnistetyypin koodi");
    t.deleteTitle = QStringLiteral("Poista tunniste");
    t.cancel = QStringLiteral("Peruuta");
    t.deleteLabel = QStringLiteral("Poista");
  } else {
    t.assignTags = QStringLiteral("Assign tags");
    t.title = QStringLiteral("Tags");
    t.emptyTitle = QStringLiteral("No tags yet");
    t.emptyMessage = QStringLiteral("Create a tag to organize your data.");
    t.createTag = QStringLiteral("Create tag");
    t.source = QStringLiteral("Source");
    t.tagTypeCode = QStringLiteral("Tag type code");
    t.deleteTitle = QStringLiteral("Delete tag");
    t.cancel = QStringLiteral("Cancel");
    t.deleteLabel = QStringLiteral("Delete");
  }
  t.actionFailed = QStringLiteral("Tag action failed");
  return t;
}

QString TagListTexts::deleteMessage(const QString& name) const {
  return finnish ? QStringLiteral("Poistetaanko tunniste \"%1\"? Se poistetaan myös kaikilta harjoituksilta ja päiviltä.")
                       .arg(name)
                 : QStringLiteral("Delete the tag \"%1\"? It is removed from every session and day that carries it.")
                       .arg(name);
}

namespace {

AbstractTag rowOf(const AbstractTagModel& m) { return {m.id, m.tagTypeCode, m.customName, m.integration, m.color}; }

void clearLayout(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

}  // namespace

TagList::TagList(std::function<void(const AbstractTag&)> onEdit, std::function<void()> onCreate, QWidget* parent)
    : QWidget(parent), onEdit_(std::move(onEdit)), onCreate_(std::move(onCreate)),
      texts_(TagListTexts::forLanguage(isFinnish(parent))) {
  setObjectName(QStringLiteral("tagList"));
  body_ = new QVBoxLayout(this);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(6);
  body_->addWidget(new KestrunSpinner(), 0, Qt::AlignCenter);
  notifier_ = ServiceContainer::instance().tryFind<TagsNotifier>().get();
  if (!notifier_) return;
  connect(notifier_, &TagsNotifier::changed, this, &TagList::onNotifierChanged);
  QPointer<TagList> self(this);
  try {
    stream_ = notifier_->abstractTagModelsStream([self](std::vector<AbstractTagModel> kinds) {
      if (!self) return;
      QMetaObject::invokeMethod(
          self, [self, kinds = std::move(kinds)]() mutable {
            if (self) self->showKinds(std::move(kinds));
          },
          Qt::QueuedConnection);
    }, [](const std::string& error) {
      // Before the first list the spinner stays; later the last list does.
      LogManager::logger().error("Reading the tag catalogue failed", error);
    });
  } catch (const std::exception& e) {
    // The spinner stays: the catalogue never arrived.
    LogManager::logger().error("Reading the tag catalogue failed", std::string(e.what()));
  }
}

TagList::~TagList() = default;

void TagList::onNotifierChanged() {
  if (!notifier_) return;
  const auto& error = notifier_->error();
  if (!error) {
    lastShownError_.reset();
    return;
  }
  if (error == lastShownError_) return;
  lastShownError_ = error;
  showKestrunErrorSnackbar(this, QString::fromStdString(formatKestrunSnackbarMessage(texts_.actionFailed.toStdString(), *error)));
}

void TagList::showKinds(std::vector<AbstractTagModel> kinds) {
  kinds_ = std::move(kinds);
  clearLayout(body_);
  if (kinds_.empty()) {
    state_ = State::empty;
    KestrunEmptyStateOptions o;
    o.icon = glyph::tag;
    o.title = texts_.emptyTitle;
    o.message = texts_.emptyMessage;
    if (onCreate_) {
      auto* create = new KestrunTextIconButton(glyph::plus, texts_.createTag, [create = onCreate_] { create(); });
      create->setObjectName(QStringLiteral("createTagKind"));
      o.action = create;
    }
    body_->addWidget(new KestrunEmptyState(o));
    emit listShown();
    return;
  }
  state_ = State::list;
  for (const auto& kind : kinds_) {
    auto* tile = new TapTarget([this, row = rowOf(kind)] {
      if (auto edit = onEdit_) edit(row);
    });
    tile->setObjectName(QStringLiteral("tagKindRow"));
    tile->setCursor(Qt::PointingHandCursor);
    auto* frame = new SurfaceFrame();
    frame->setStyleResolver([] {
      SurfaceStyle s;
      s.border = QColor::fromRgba(appTheme().scheme.outlineVariant);
      s.borderWidth = 1;
      s.radius = 8;
      return s;
    });
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(new TagColorContainer(QString::fromStdString(kind.color), 24));
    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    auto* title = new ThemedLabel(QString::fromStdString(kind.displayName()), [] { return appTheme().text.titleSmall; });
    title->setObjectName(QStringLiteral("tagKindTitle"));
    text->addWidget(title);
    auto* facts = new QHBoxLayout();
    facts->setSpacing(16);
    facts->addWidget(new LabeledData(texts_.source, QString::fromStdString(kind.integration)));
    facts->addWidget(new LabeledData(texts_.tagTypeCode, QString::fromStdString(kind.tagTypeCode)));
    facts->addStretch(1);
    text->addLayout(facts);
    row->addLayout(text, 1);
    KestrunIconButton::Options del;
    del.tooltip = texts_.deleteTitle;
    del.semanticsLabel = texts_.deleteTitle;
    del.destructive = true;
    auto* remove = new KestrunIconButton(glyph::close, [this, kind] { requestDelete(kind); }, del);
    remove->setObjectName(QStringLiteral("deleteTagKind"));
    row->addWidget(remove, 0, Qt::AlignVCenter);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(frame);
    body_->addWidget(tile);
  }
  body_->addStretch(1);
  emit listShown();
}

void TagList::requestDelete(const AbstractTagModel& kind) {
  // Deleting a kind removes every placement of it: ask first.
  QPointer<TagList> self(this);
  const QString name = QString::fromStdString(kind.displayName());
  KestrunDialog::confirmDestructive(this, texts_.deleteMessage(name), texts_.deleteTitle, texts_.cancel, texts_.deleteLabel)
      .then(this, [self, id = kind.id](std::optional<bool> yes) {
        if (!self || !yes || !*yes) return;
        auto useCase = ServiceContainer::instance().tryFind<DeleteAbstractTagUseCase>();
        if (!useCase) return;
        runOffUiThread([useCase, id] { return useCase->call({id}); }).then(self.data(), [self](QFuture<TagResult> done) {
          std::optional<std::string> error;
          try {
            const TagResult r = futureResult(done);
            if (r.isFailure()) error = r.failure().message;
          } catch (const std::exception& e) {
            error = e.what();
          }
          if (error)
            showKestrunErrorSnackbar(self, QString::fromStdString(formatKestrunSnackbarMessage(
                                               self->texts_.actionFailed.toStdString(), *error)));
          emit self->deleteFinished(!error);
        });
      });
}

TagListDialog::TagListDialog(bool asDialog, QWidget* parent)
    : QWidget(parent), asDialog_(asDialog), texts_(TagListTexts::forLanguage(isFinnish(parent))) {
  setObjectName(QStringLiteral("tagListDialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(asDialog ? 20 : 16, asDialog ? 16 : 0, asDialog ? 20 : 16, asDialog ? 16 : 0);
  column->setSpacing(10);
  auto* header = new QHBoxLayout();
  auto* assign = new KestrunTextIconButton(glyph::tag, texts_.assignTags, [this] {
    AssignTagDialog::show(this, clock().now(), std::nullopt);
  });
  assign->setObjectName(QStringLiteral("assignTagsButton"));
  header->addWidget(assign);
  header->addStretch(1);
  if (asDialog_) {
    header->addWidget(new ThemedLabel(texts_.title, [] { return appTheme().text.titleMedium; }));
    header->addStretch(1);
  }
  toggle_ = new KestrunIconButton(glyph::plus, [this] { toggleForm(); });
  toggle_->setObjectName(QStringLiteral("tagFormToggle"));
  header->addWidget(toggle_);
  column->addLayout(header);
  column->addWidget(kestrunDivider());
  body_ = new QVBoxLayout();
  body_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(body_, 1);
  showList();
}

void TagListDialog::toggleForm() {
  if (form_)
    showList();
  else
    showForm(std::nullopt);
}

void TagListDialog::showForm(std::optional<AbstractTag> editing) {
  if (current_) current_->deleteLater();
  list_ = nullptr;
  // The form's completion returns to the list; queued, because the form is still running its callback.
  form_ = new AddTagView([this] { QMetaObject::invokeMethod(this, &TagListDialog::showList, Qt::QueuedConnection); },
                         std::move(editing), this);
  current_ = form_;
  body_->addWidget(form_);
  toggle_->setGlyph(glyph::arrowLeft);
}

void TagListDialog::showList() {
  if (list_) return;
  if (current_) current_->deleteLater();
  form_ = nullptr;
  list_ = new TagList([this](const AbstractTag& kind) { showForm(kind); }, {}, this);
  // Both the dialog and the sheet's box have a bounded height: the list scrolls by itself.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(list_);
  current_ = scroll;
  body_->addWidget(current_);
  toggle_->setGlyph(glyph::plus);
}

void showTagListDialog(QWidget* context) {
  if (KestrunDialog::useNativePresentation(context)) {
    KestrunPageSheetOptions o;
    o.title = TagListTexts::forLanguage(isFinnish(context)).title;
    KestrunDialog::showPageSheet<bool>(
        context,
        [](std::function<void(std::optional<bool>)>) -> QWidget* {
          auto* dialog = new TagListDialog(false);
          if (QWidget* root = kestrunRootWindow()) dialog->setMinimumHeight(static_cast<int>(root->height() * 0.7));
          return dialog;
        },
        o);
    return;
  }
  KestrunDialog::showBuilder<bool>(context, [](std::function<void(std::optional<bool>)>) -> QWidget* {
    auto* dialog = new TagListDialog(true);
    dialog->setMinimumSize(600, 520);
    dialog->setMaximumSize(800, 600);
    return new KestrunDialogChrome(true, dialog, {}, {}, {}, 800);
  });
}

}  // namespace kestrun
