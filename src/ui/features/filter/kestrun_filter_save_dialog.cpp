#include "ui/features/filter/kestrun_filter_save_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "core/common/uuid.h"
#include "core/features/filter/saved_filter_use_cases.h"
#include "core/kernel/service_container.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/filter_input/kestrun_filter_chip.h"

namespace kestrun {
namespace {

// The copies are new filters: they must not share ids with the editor's own.
std::vector<KestrunFilter> copiesWithFreshIds(const std::vector<KestrunFilter>& filters) {
  auto uuids = ServiceContainer::instance().tryFind<UuidGenerator>();
  std::vector<KestrunFilter> copies;
  copies.reserve(filters.size());
  for (const auto& f : filters) copies.push_back(f.copyWith({.id = uuids ? uuids->v1() : generateTimeBasedUuid()}));
  return copies;
}

// The chips wrap; past 200 units high they scroll.
class ChipScroll : public QScrollArea {
 public:
  static constexpr int kMaxHeight = 200;
  ChipScroll(QWidget* chips, FlowLayout* flow) : flow_(flow) {
    setObjectName(QStringLiteral("filtersToSaveScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(chips);
    viewport()->setAutoFillBackground(false);
    chips->setAutoFillBackground(false);
    fitHeight(width());
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    fitHeight(event->size().width());
  }

 private:
  void fitHeight(int width) {
    const int wanted = std::min(kMaxHeight, std::max(0, flow_->heightForWidth(std::max(1, width))));
    if (wanted != height()) setFixedHeight(wanted);
  }
  FlowLayout* flow_;
};

}  // namespace

KestrunFilterSaveView::KestrunFilterSaveView(std::vector<KestrunFilter> filters, std::function<void()> onClose,
                                             QWidget* parent)
    : QWidget(parent), filters_(std::move(filters)), onClose_(std::move(onClose)) {
  setObjectName(QStringLiteral("kestrunFilterSaveView"));
  useCase_ = ServiceContainer::instance().tryFind<SaveFilterUseCase>();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  name_ = new KestrunTextField(QStringLiteral("Filter name"), QStringLiteral("Enter a name for this filter"));
  name_->setObjectName(QStringLiteral("filterNameField"));
  connect(name_, &OutlinedFieldBase::submitted, this, [this] { save(); });
  column->addWidget(name_);

  column->addWidget(new ThemedLabel(QStringLiteral("Filters to save:"), [] { return appTheme().text.titleSmall; }));
  chipBox_ = new QWidget();
  chipBox_->setObjectName(QStringLiteral("filtersToSave"));
  auto* flow = new FlowLayout(chipBox_, 0, 6, 6);
  for (const auto& filter : filters_) {
    // For display only: a removed chip leaves the view, and the set that is saved stays as it is.
    auto self = std::make_shared<QPointer<KestrunFilterChip>>();
    auto* chip = new KestrunFilterChip(
        filter,
        [self] {
          if (*self) (*self)->hide();
        },
        {}, chipBox_);
    *self = chip;
    flow->addWidget(chip);
  }
  auto* scroll = new ChipScroll(chipBox_, flow);
  column->addWidget(scroll);

  column->addStretch(1);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  buttons->addStretch(1);
  auto* cancel = new KestrunOutlinedButton(QStringLiteral("Cancel"), [this] {
    // A copy: closing may delete this view.
    if (auto close = onClose_) close();
  });
  cancel->setObjectName(QStringLiteral("cancelSaveFilter"));
  buttons->addWidget(cancel);
  auto* saveButton = new KestrunButton(QStringLiteral("Save"), [this] { save(); });
  saveButton->setObjectName(QStringLiteral("saveFilter"));
  buttons->addWidget(saveButton);
  column->addLayout(buttons);
}

std::vector<KestrunFilterChip*> KestrunFilterSaveView::chips() const {
  const auto found = chipBox_->findChildren<KestrunFilterChip*>(Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

QString KestrunFilterSaveView::errorText() const { return name_->errorText(); }

void KestrunFilterSaveView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (focused_) return;
  focused_ = true;
  // After the surface has placed itself, so the focus lands in the shown field.
  QTimer::singleShot(0, name_, [field = QPointer<KestrunTextField>(name_)] {
    if (field && field->lineEdit()) field->lineEdit()->setFocus(Qt::OtherFocusReason);
  });
}

void KestrunFilterSaveView::save() {
  if (saving_) return;  // one save at a time; the button stays enabled
  if (!useCase_) {
    name_->setErrorText(QStringLiteral("Failed to save filter: saved filters are not available"));
    emit saveFinished(false);
    return;
  }
  saving_ = true;
  SaveFilterParams params{name_->text().trimmed().toStdString(), copiesWithFreshIds(filters_)};
  runOffUiThread([useCase = useCase_, params = std::move(params)] { return useCase->call(params); })
      .then(this, [this](QFuture<Result<Unit, SaveFilterFailure>> done) {
        saving_ = false;
        std::optional<std::string> error;
        try {
          const auto result = futureResult(done);
          if (result.isFailure()) error = result.failure().message;
        } catch (const std::exception& e) {
          error = std::string("Failed to save filter: ") + e.what();
        }
        if (error) {
          name_->setErrorText(QString::fromStdString(*error));
          emit saveFinished(false);
          return;
        }
        name_->setErrorText({});
        // The notice outlives the surface: it goes to the window, not to this view.
        QWidget* window = this->window();
        emit saveFinished(true);
        if (auto close = onClose_) close();
        showKestrunSuccessSnackbar(window, QStringLiteral("Filter saved"));
      });
}

QFuture<void> KestrunFilterSaveDialog::show(QWidget* context, std::vector<KestrunFilter> filters) {
  const bool sheet = KestrunDialog::useNativePresentation(context);
  auto builder = [filters = std::move(filters), sheet](std::function<void(std::optional<bool>)> close) -> QWidget* {
    auto* view = new KestrunFilterSaveView(filters, [close] { close(std::nullopt); });
    if (sheet) return view;
    view->setMinimumWidth(420);
    return new KestrunDialogChrome(true, view, QString::fromLatin1(kTitle), {}, {}, 520);
  };
  return KestrunDialog::showBuilder<bool>(context, std::move(builder), QString::fromLatin1(kTitle), true)
      .then([](std::optional<bool>) {});
}

}  // namespace kestrun
