#include "ui/features/filter/saved_filter_list_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/features/filter/abstract_kestrun_filter_repository.h"
#include "core/features/filter/saved_filter_use_cases.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/text_rules.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/common/tap_target.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr char32_t kSavedFilterTrashGlyph = 0xE18D;

void showSavedFilterError(QWidget* context, const std::string& message) {
  showKestrunErrorSnackbar(context, QString::fromStdString(formatKestrunSnackbarMessage("Error", message)));
}

QWidget* savedFilterRow(const SavedKestrunFilter& filter, const SavedFilterList::Callback& onSelected,
                        const SavedFilterList::Callback& onDelete) {
  auto* tile = new TapTarget([onSelected, filter] {
    if (onSelected) onSelected(filter);
  });
  tile->setObjectName(QStringLiteral("savedFilterRow"));
  tile->setProperty("savedFilterId", QString::fromStdString(filter.id));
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
  row->setContentsMargins(14, 6, 6, 6);
  row->setSpacing(8);
  auto* name = new ThemedLabel(QString::fromStdString(filter.name), [] { return appTheme().text.titleSmall; });
  name->setObjectName(QStringLiteral("savedFilterName"));
  name->setElide(true);
  row->addWidget(name, 1);
  KestrunIconButton::Options options;
  options.tooltip = QStringLiteral("Delete");
  options.semanticsLabel = QStringLiteral("Delete");
  options.destructive = true;
  auto* remove = new KestrunIconButton(
      kSavedFilterTrashGlyph,
      [onDelete, filter] {
        if (onDelete) onDelete(filter);
      },
      options);
  remove->setObjectName(QStringLiteral("deleteSavedFilter"));
  row->addWidget(remove, 0, Qt::AlignVCenter);
  auto* tileLayout = new QVBoxLayout(tile);
  tileLayout->setContentsMargins(0, 0, 0, 0);
  tileLayout->addWidget(frame);
  return tile;
}

}  // namespace

SavedFilterList::SavedFilterList(std::vector<SavedKestrunFilter> filters, Callback onSelected, Callback onDelete,
                                 QWidget* parent)
    : QWidget(parent), filters_(std::move(filters)) {
  setObjectName(QStringLiteral("savedFilterList"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  for (const auto& filter : filters_) column->addWidget(savedFilterRow(filter, onSelected, onDelete));
  column->addStretch(1);
}

SavedFilterListDialog::SavedFilterListDialog(Close close, bool asDialog, QWidget* parent)
    : QWidget(parent), close_(std::move(close)) {
  setObjectName(QStringLiteral("savedFilterListDialog"));
  auto& c = ServiceContainer::instance();
  repository_ = c.tryFind<AbstractKestrunFilterRepository>();
  deleteUseCase_ = c.tryFind<DeleteFilterUseCase>();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);  // the kit dialog or the sheet gives the margins
  column->setSpacing(10);
  if (asDialog) {
    auto* title = new ThemedLabel(QString::fromLatin1(kTitle), [] { return appTheme().text.titleMedium; });
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(kestrunDivider());
  }
  auto* scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  auto* inner = new QWidget();
  inner->setAutoFillBackground(false);
  body_ = new QVBoxLayout(inner);
  body_->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(inner);
  column->addWidget(scroll, 1);
  showFilters({});
}

void SavedFilterListDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  // Once it sits in its surface, so a failure's notice finds the window.
  reload();
}

void SavedFilterListDialog::showFilters(std::vector<SavedKestrunFilter> filters) {
  filters_ = std::move(filters);
  if (list_) {
    list_->hide();
    list_->deleteLater();
  }
  list_ = new SavedFilterList(
      filters_, [this](const SavedKestrunFilter& f) { select(f); }, [this](const SavedKestrunFilter& f) { remove(f); });
  body_->addWidget(list_);
}

void SavedFilterListDialog::reload() {
  if (!repository_) {
    emit loaded(false);
    return;
  }
  const int generation = ++loadGeneration_;
  runOffUiThread([repository = repository_] { return repository->getFilters(); })
      .then(this, [this, generation](QFuture<std::vector<SavedKestrunFilter>> done) {
        if (generation != loadGeneration_) return;  // a newer load answers
        try {
          showFilters(futureResult(done));
          emit loaded(true);
        } catch (const std::exception& e) {
          // The list stays as it was (empty at first); the reason is shown, the stored sets are untouched.
          getLogger().error("SavedFilterListDialog: Loading saved filters failed", e.what());
          showSavedFilterError(this, e.what());
          emit loaded(false);
        }
      });
}

void SavedFilterListDialog::select(const SavedKestrunFilter& filter) {
  if (auto close = close_) close(filter);  // a copy: closing may delete this dialog
}

void SavedFilterListDialog::remove(const SavedKestrunFilter& filter) {
  if (!deleteUseCase_) return;
  runOffUiThread([useCase = deleteUseCase_, id = filter.id] { return useCase->call({id}); })
      .then(this, [this](QFuture<Result<Unit, DeleteFilterFailure>> done) {
        std::optional<std::string> error;
        try {
          const auto result = futureResult(done);
          if (result.isFailure()) error = result.failure().message;
        } catch (const std::exception& e) {
          error = std::string("Failed to delete filter: ") + e.what();
        }
        if (error) {
          showSavedFilterError(this, *error);
        } else {
          reload();
        }
        emit deleteFinished(!error);
      });
}

QFuture<std::optional<SavedKestrunFilter>> SavedFilterListDialog::show(QWidget* context) {
  const bool sheet = KestrunDialog::useNativePresentation(context);
  return KestrunDialog::showBuilder<SavedKestrunFilter>(
      context,
      [sheet](std::function<void(std::optional<SavedKestrunFilter>)> close) -> QWidget* {
        auto* dialog = new SavedFilterListDialog(std::move(close), !sheet);
        if (sheet) {
          dialog->setMinimumHeight(360);
          return dialog;
        }
        dialog->setMinimumSize(420, 360);
        dialog->setMaximumSize(560, 560);
        return new KestrunDialogChrome(true, dialog, {}, {}, {}, 560);
      },
      QString::fromLatin1(kTitle), true);
}

}  // namespace kestrun
