#include "ui/features/tags/assign_tag_dialog.h"

#include <QDateEdit>
#include <algorithm>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/common/uuid.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/features/tags/tags_notifier.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "ui/features/tags/add_tag_view.h"
#include "ui/features/tags/similar_sessions_tagging_flow.h"
#include "ui/features/tags/tag_color_widgets.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/common/tap_target.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/info_box/kestrun_info_boxes.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {
namespace {

void clearBox(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

AssignTagView::AssignTagView(const DateTime& initialDate, std::optional<std::string> sessionId, AssignTagInitial initial,
                             bool pageSheet, QWidget* parent)
    : QWidget(parent),
      date_(initial.date.value_or(initialDate)),
      sessionId_(std::move(sessionId)),
      pageSheet_(pageSheet),
      texts_(AssignTagTexts::forLanguage(isFinnish(parent))),
      selection_(initial.selectedTags.value_or(std::vector<AbstractTag>{})),
      commentText_(initial.comment),
      error_(initial.error) {
  setObjectName(QStringLiteral("assignTagView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  assignPane_ = new QWidget(this);
  outer->addWidget(assignPane_);
  auto* column = new QVBoxLayout(assignPane_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  if (sessionId_) {
    summaryTitle_ = new ThemedLabel({}, [] { return appTheme().text.titleSmall; });
    summaryTime_ = new ThemedLabel({}, [] { return appTheme().text.bodySmall; });
    summaryTitle_->setObjectName(QStringLiteral("sessionSummaryTitle"));
    summaryTitle_->hide();
    summaryTime_->hide();
    column->addWidget(summaryTitle_);
    column->addWidget(summaryTime_);
    loadSessionSummary();
  } else {
    auto* picker = new QDateEdit(QDate(date_.year(), date_.month(), date_.day()));
    picker->setObjectName(QStringLiteral("assignTagDate"));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(DateFormatHelper::themePattern(parent).isEmpty() ? QStringLiteral("yyyy-MM-dd")
                                                                                : DateFormatHelper::themePattern(parent));
    connect(picker, &QDateEdit::dateChanged, this, [this](const QDate& d) {
      if (d.isValid()) setDate(DateTime::local(d.year(), d.month(), d.day(), date_.hour(), date_.minute(), date_.second()));
    });
    column->addWidget(picker);
  }
  if (pageSheet_) {
    chipsBox_ = new QWidget();
    column->addWidget(chipsBox_);
  }
  column->addWidget(new ThemedLabel(q(texts_.commentHeading), [] { return appTheme().text.labelLarge; }));
  comment_ = new KestrunTextField(QString(), q(texts_.commentPlaceholder));
  comment_->setObjectName(QStringLiteral("assignTagComment"));
  if (commentText_) comment_->setText(q(*commentText_));
  connect(comment_, &OutlinedFieldBase::textChanged, this, [this](const QString& text) {
    commentText_ = text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
  });
  column->addWidget(comment_);
  errorLabel_ = new ThemedLabel({}, [] {
    auto s = appTheme().text.bodySmall;
    return s.withColor(appTheme().scheme.error);
  });
  errorLabel_->setObjectName(QStringLiteral("assignTagError"));
  errorLabel_->setWordWrap(true);
  column->addWidget(errorLabel_);
  if (pageSheet_) column->addWidget(new ThemedLabel(q(texts_.availableTags), [] { return appTheme().text.labelLarge; }));

  auto* listHost = new QWidget();
  catalogue_ = new QVBoxLayout(listHost);
  catalogue_->setContentsMargins(0, 0, 0, 0);
  catalogue_->setSpacing(2);
  if (pageSheet_) {
    column->addWidget(listHost);
  } else {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(180);
    scroll->setWidget(listHost);
    column->addWidget(scroll, 1);
  }
  spinner_ = new KestrunSpinner(KestrunSpinnerSize::small);
  spinner_->hide();
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  auto* create = new KestrunOutlinedButton(q(texts_.createNewTag), [this] { enterCreateMode(); });
  create->setObjectName(QStringLiteral("createNewTag"));
  createButton_ = create;
  column->addWidget(createButton_);

  notifier_ = ServiceContainer::instance().tryFind<TagsNotifier>().get();
  if (notifier_) connect(notifier_, &TagsNotifier::changed, this, [this] {
    rebuildCatalogue();
    refreshError();
  });
  rebuildCatalogue();
  rebuildSelectedChips();
  refreshError();
  // After the first frame: start the catalogue (nothing happens when it already runs).
  QTimer::singleShot(0, this, [this] {
    if (notifier_) notifier_->initialize();
  });
}

void AssignTagView::loadSessionSummary() {
  const std::string id = *sessionId_;
  runOffUiThread([id] { return fetchTrainingSessionSummary(id); })
      .then(this, [this](QFuture<std::optional<TrainingSessionSummary>> done) {
        std::optional<TrainingSessionSummary> summary;
        try {
          summary = futureResult(done);
        } catch (const std::exception& e) {
          LogManager::logger().error("Reading the session summary failed", std::string(e.what()));
        }
        if (!summary) return;
        const QString type = q(summary->type);
        summaryTitle_->setText(type.left(1).toUpper() + type.mid(1).toLower());
        summaryTitle_->show();
        if (summary->startTime) {
          summaryTime_->setText(DateFormatHelper::formatDateTime(this, *summary->startTime));
          summaryTime_->show();
        }
      });
}

void AssignTagView::rebuildCatalogue() {
  clearBox(catalogue_);
  const std::vector<AbstractTag> kinds = notifier_ ? notifier_->abstractTags() : std::vector<AbstractTag>{};
  if (kinds.empty()) {
    KestrunEmptyStateOptions o;
    o.compact = true;
    o.icon = glyph::tag;
    o.title = q(texts_.emptyTitle);
    o.message = q(texts_.emptyHint);
    catalogue_->addWidget(new KestrunEmptyState(o));
    return;
  }
  for (const auto& kind : kinds) {
    const bool selected = std::find(selection_.begin(), selection_.end(), kind) != selection_.end();
    auto* row = new TapTarget([this, kind] { toggle(kind); });
    row->setObjectName(QStringLiteral("assignTagKind"));
    row->setProperty("kindId", q(kind.id));
    row->setProperty("selected", selected);
    row->setAutoFillBackground(false);
    auto* frame = new SurfaceFrame();
    frame->setStyleResolver([selected] {
      SurfaceStyle s;
      if (selected) {
        QColor c = QColor::fromRgba(appTheme().scheme.primary);
        c.setAlphaF(0.08f);
        s.fill = c;
      }
      s.radius = 6;
      return s;
    });
    auto* l = new QHBoxLayout(frame);
    l->setContentsMargins(8, 6, 8, 6);
    l->setSpacing(10);
    l->addWidget(new KestrunCheckbox(selected, [this, kind](bool) { toggle(kind); }));
    l->addWidget(new TagColorContainer(q(kind.color), 24));
    // This list names a kind without custom name by its id.
    l->addWidget(new ThemedLabel(q(kind.customName.value_or(kind.id)), [] { return appTheme().text.bodyMedium; }), 1);
    auto* rl = new QVBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(frame);
    catalogue_->addWidget(row);
  }
  catalogue_->addStretch(1);
}

void AssignTagView::rebuildSelectedChips() {
  if (!chipsBox_) return;
  delete chipsBox_->layout();
  for (auto* child : chipsBox_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->deleteLater();
  auto* column = new QVBoxLayout(chipsBox_);
  column->setContentsMargins(0, 0, 0, 0);
  chipsBox_->setVisible(!selection_.empty());
  if (selection_.empty()) return;
  column->addWidget(new ThemedLabel(q(texts_.selectedTags), [] { return appTheme().text.labelLarge; }));
  auto* wrap = new QWidget();
  auto* flow = new FlowLayout(wrap, 0, 6, 6);
  for (const auto& kind : selection_) flow->addWidget(new TagChipSquared(q(kind.customName.value_or(kind.tagTypeCode)), q(kind.color)));
  column->addWidget(wrap);
}

void AssignTagView::toggle(const AbstractTag& kind) {
  toggleTagSelection(selection_, kind);
  QMetaObject::invokeMethod(this, [this] {
    rebuildCatalogue();
    rebuildSelectedChips();
  }, Qt::QueuedConnection);
}

void AssignTagView::setComment(const QString& text) { comment_->setText(text); }

void AssignTagView::setDate(const DateTime& date) { date_ = date; }

QString AssignTagView::shownError() const { return errorLabel_->text(); }

void AssignTagView::refreshError() {
  QString text;
  if (error_)
    text = q(*error_);
  else if (notifier_ && notifier_->error())
    text = q(texts_.loadFailedPrefix + *notifier_->error());
  errorLabel_->setText(text);
  errorLabel_->setVisible(!text.isEmpty());
}

void AssignTagView::enterCreateMode() {
  if (busy_ || createMode_) return;
  createMode_ = true;
  assignPane_->hide();
  createPane_ = new QWidget(this);
  auto* column = new QVBoxLayout(createPane_);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout();
  auto* back = new KestrunIconButton(glyph::arrowLeft, [this] { leaveCreateMode(); });
  back->setObjectName(QStringLiteral("leaveCreateTag"));
  header->addWidget(back);
  header->addWidget(new ThemedLabel(q(texts_.createTagHeader), [] { return appTheme().text.titleMedium; }), 1);
  column->addLayout(header);
  column->addWidget(new AddTagView([this] { QMetaObject::invokeMethod(this, &AssignTagView::leaveCreateMode, Qt::QueuedConnection); },
                                   std::nullopt, this));
  layout()->addWidget(createPane_);
}

void AssignTagView::leaveCreateMode() {
  if (!createMode_) return;
  createMode_ = false;
  if (createPane_) createPane_->deleteLater();
  createPane_ = nullptr;
  assignPane_->show();
}

TagAssignmentRequest AssignTagView::request() const { return {selection_, date_, sessionId_, commentText_}; }

void AssignTagView::performAssignment(std::function<void(std::optional<std::vector<TagModel>>)> done) {
  if (busy_) return;
  auto& c = ServiceContainer::instance();
  auto assign = c.tryFind<AssignTagToSessionUseCase>();
  auto uuids = c.tryFind<UuidGenerator>();
  if (!uuids) uuids = std::make_shared<UuidGenerator>();
  if (!assign) return;
  busy_ = true;
  error_.reset();
  refreshError();
  spinner_->show();
  createButton_->setEnabled(false);
  runOffUiThread([assign, uuids, request = request(), texts = texts_] {
    return performTagAssignment(*assign, *uuids, request, texts);
  }).then(this, [this, done = std::move(done)](QFuture<TagAssignmentOutcome> finished) {
    TagAssignmentOutcome outcome;
    try {
      outcome = futureResult(finished);
    } catch (const std::exception& e) {
      outcome.error = texts_.assignFailedPrefix + e.what();
    }
    busy_ = false;
    spinner_->hide();
    createButton_->setEnabled(true);
    error_ = outcome.error;
    refreshError();
    emit assignmentFinished(!outcome.error);
    if (done) done(outcome.error ? std::nullopt : std::optional<std::vector<TagModel>>(outcome.created));
  });
}

void AssignTagDialog::show(QWidget* context, const DateTime& date, std::optional<std::string> sessionId,
                           std::function<void(const std::vector<TagModel>&)> onSave) {
  if (isMobileSize(context))
    showSheet(context, date, std::move(sessionId), std::move(onSave));
  else
    showDialog(context, date, std::move(sessionId), std::move(onSave), {});
}

namespace {

void offerSimilarSessions(QWidget* context, const std::optional<std::string>& sessionId,
                          const std::vector<TagModel>& created) {
  if (!context || !sessionId || created.empty()) return;
  showSimilarSessionsTaggingFlow(context, created, *sessionId);
}

}  // namespace

void AssignTagDialog::showDialog(QPointer<QWidget> context, const DateTime& date, std::optional<std::string> sessionId,
                                 std::function<void(const std::vector<TagModel>&)> onSave, AssignTagInitial initial) {
  if (!context) return;
  const AssignTagTexts texts = AssignTagTexts::forLanguage(isFinnish(context));
  // What the user had when Assign was pressed: the dialog's view is gone once it closes.
  auto pressed = std::make_shared<std::optional<TagAssignmentRequest>>();
  KestrunDialog::showBuilder<bool>(context, [=](std::function<void(std::optional<bool>)> close) -> QWidget* {
    auto* view = new AssignTagView(date, sessionId, initial, false);
    view->setMinimumSize(440, 420);
    auto* cancel = new KestrunTextButton(q(texts.cancel), [close] { close(false); });
    auto* assign = new KestrunButton(q(texts.assign), [close, view, pressed] {
      *pressed = view->request();
      close(true);
    });
    assign->setObjectName(QStringLiteral("assignTagConfirm"));
    return new KestrunDialogChrome(true, view, q(sessionId ? texts.titleSession : texts.titleDate), {}, {cancel, assign}, 520);
  }).then(context.data(), [=](std::optional<bool> answer) {
    if (!answer || !*answer || !*pressed) return;
    auto& c = ServiceContainer::instance();
    auto assign = c.tryFind<AssignTagToSessionUseCase>();
    auto uuids = c.tryFind<UuidGenerator>();
    if (!uuids) uuids = std::make_shared<UuidGenerator>();
    if (!assign) return;
    const TagAssignmentRequest request = **pressed;
    runOffUiThread([assign, uuids, request, texts] { return performTagAssignment(*assign, *uuids, request, texts); })
        .then(context.data(), [=](QFuture<TagAssignmentOutcome> finished) {
          TagAssignmentOutcome outcome;
          try {
            outcome = futureResult(finished);
          } catch (const std::exception& e) {
            outcome.error = texts.assignFailedPrefix + e.what();
          }
          if (!context) return;
          if (outcome.error) {
            // Reopen with what the user had and the reason; only stored tags ever reach the caller.
            showDialog(context, date, sessionId, onSave,
                       {request.date, request.selection, request.comment, outcome.error});
            return;
          }
          if (onSave) onSave(outcome.created);
          offerSimilarSessions(context, sessionId, outcome.created);
        });
  });
}

void AssignTagDialog::showSheet(QPointer<QWidget> context, const DateTime& date, std::optional<std::string> sessionId,
                                std::function<void(const std::vector<TagModel>&)> onSave) {
  if (!context) return;
  const AssignTagTexts texts = AssignTagTexts::forLanguage(isFinnish(context));
  struct SheetState {
    QPointer<AssignTagView> view;
    std::function<void(std::optional<bool>)> close;
  };
  auto state = std::make_shared<SheetState>();
  KestrunPageSheetOptions o;
  o.title = q(sessionId ? texts.titleSession : texts.titleDate);
  o.showCloseButton = false;
  KestrunIconButton::Options save;
  save.tooltip = save.semanticsLabel = QStringLiteral("Save");
  auto* saveButton = new KestrunIconButton(
      glyph::save,
      [state, context, sessionId, onSave] {
        if (!state->view || state->view->isBusy()) return;
        state->view->performAssignment([state, context, sessionId, onSave](std::optional<std::vector<TagModel>> created) {
          if (!created || !context) return;  // the sheet stays open showing the error
          if (state->close) state->close(true);
          if (onSave) onSave(*created);
          QTimer::singleShot(0, context.data(), [context, sessionId, created] { offerSimilarSessions(context, sessionId, *created); });
        });
      },
      save);
  saveButton->setObjectName(QStringLiteral("assignTagSave"));
  o.trailing = saveButton;
  KestrunDialog::showPageSheet<bool>(
      context,
      [state, date, sessionId](std::function<void(std::optional<bool>)> close) -> QWidget* {
        state->close = close;
        auto* view = new AssignTagView(date, sessionId, {}, true);
        state->view = view;
        auto* scroll = new QScrollArea();
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* inner = new QWidget();
        auto* l = new QVBoxLayout(inner);
        l->setContentsMargins(16, 0, 16, 16);
        l->addWidget(kestrunTabletWidthConstraint(view, 500));
        l->addStretch(1);
        scroll->setWidget(inner);
        return scroll;
      },
      o);
}

}  // namespace kestrun
