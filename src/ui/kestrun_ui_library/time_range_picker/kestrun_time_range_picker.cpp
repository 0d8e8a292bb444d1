#include "ui/kestrun_ui_library/time_range_picker/kestrun_time_range_picker.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/ui_rules/value_formatters.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/popover/kestrun_popover.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

using QuickSelection = KestrunTimeRangeQuickSelection;

QString selectionLabel(QuickSelection s) {
  return QString::fromStdString(getKestrunWidgetTimeRangeQuickSelectionDisplayText(s));
}

class ClickArea : public QWidget {
 public:
  explicit ClickArea(std::function<void()> onTap) : onTap_(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

DateTime fromQDate(const QDate& d) { return DateTime::local(d.year(), d.month(), d.day()); }
QDate toQDate(const DateTime& d) { return QDate(d.year(), d.month(), d.day()); }

}  // namespace

KestrunTimeRangePicker::KestrunTimeRangePicker(TimeRange range, std::function<void(const TimeRange&)> onChanged,
                                               std::function<QString()> dateFormat, const Clock* clock, QWidget* parent)
    : QWidget(parent),
      controller_(new TimeRangePickerController(range, std::move(onChanged), std::move(dateFormat), clock, this)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(1, 1, 1, 1);
  l->setSpacing(0);
  mobile_ = isMobileSize(this);
  new DeviceClassTracker(this, [this](bool mobile) {
    mobile_ = mobile;
    rebuild();
  });
  connect(controller_, &TimeRangePickerController::changed, this, &KestrunTimeRangePicker::refresh);
  connect(controller_, &TimeRangePickerController::textsRewritten, this, &KestrunTimeRangePicker::refresh);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
  rebuild();
}

void KestrunTimeRangePicker::rebuild() {
  if (content_) content_->deleteLater();
  startField_ = endField_ = nullptr;
  panel_ = saveCancel_ = nullptr;
  if (panelAnim_) panelAnim_->stop();
  toggle_ = nullptr;
  content_ = new QWidget(this);
  auto* col = new QVBoxLayout(content_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  if (!mobile_) {
    panel_ = new QWidget();
    panel_->setObjectName(QStringLiteral("dateTextPanel"));
    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    const auto fieldColumn = [](const QString& title, KestrunDateTextField* field) {
      auto* w = new QWidget();
      auto* c = new QVBoxLayout(w);
      c->setContentsMargins(0, 0, 0, 0);
      c->setSpacing(4);
      c->addWidget(new ThemedLabel(title, [] {
        return appTheme().text.labelSmall.withColor((appTheme().scheme.onSurface & 0x00FFFFFF) | 0x99000000);
      }));
      c->addWidget(field);
      return w;
    };
    startField_ = new KestrunDateTextField();
    endField_ = new KestrunDateTextField();
    row->addWidget(fieldColumn(QStringLiteral("Start Date"), startField_), 1, Qt::AlignBottom);
    row->addSpacing(8);
    row->addWidget(new ThemedLabel(QStringLiteral("-"), [] { return appTheme().text.bodyMedium; }), 0, Qt::AlignBottom);
    row->addSpacing(8);
    row->addWidget(fieldColumn(QStringLiteral("End Date"), endField_), 1, Qt::AlignBottom);
    row->addSpacing(8);
    saveCancel_ = new QWidget();
    auto* sc = new QHBoxLayout(saveCancel_);
    sc->setContentsMargins(0, 0, 0, 0);
    sc->setSpacing(4);
    KestrunIconButton::Options so;
    so.tooltip = QStringLiteral("Save changes");
    sc->addWidget(new KestrunIconButton(glyph::check, [this] { controller_->saveTextInputChanges(); }, so));
    KestrunIconButton::Options co;
    co.tooltip = QStringLiteral("Cancel");
    sc->addWidget(new KestrunIconButton(glyph::close, [this] { controller_->cancelTextInputChanges(); }, co));
    row->addWidget(saveCancel_, 0, Qt::AlignBottom);
    const auto onTexts = [this] {
      if (!syncingTexts_) controller_->dateTextsChanged(startField_->text(), endField_->text());
    };
    connect(startField_, &OutlinedFieldBase::textChanged, this, onTexts);
    connect(endField_, &OutlinedFieldBase::textChanged, this, onTexts);
    connect(startField_, &OutlinedFieldBase::submitted, this, [this, onTexts] {
      onTexts();
      endField_->editor()->setFocus();
    });
    connect(endField_, &OutlinedFieldBase::submitted, this, [this, onTexts] {
      onTexts();
      endField_->editor()->clearFocus();
    });
    for (auto* f : {startField_, endField_}) f->editor()->installEventFilter(this);
    panel_->setVisible(false);
    panel_->setMaximumHeight(0);
    col->addWidget(panel_);
  }
  auto* controls = new QHBoxLayout();
  controls->setContentsMargins(8, 0, 0, 0);
  controls->setSpacing(0);
  auto* button = new ClickArea([this] { openCalendar(); });
  button->setObjectName(QStringLiteral("calendarButton"));
  button->setFixedHeight(30);
  auto* bl = new QHBoxLayout(button);
  bl->setContentsMargins(0, 0, 0, 0);
  label_ = new ThemedLabel(QString(), [] { return appTheme().text.bodySmall; });
  label_->setElide(true);
  bl->addWidget(label_, 1);
  calendarButton_ = button;
  controls->addWidget(button, 1);
  if (!mobile_) {
    toggle_ = new KestrunIconButton(glyph::chevronDown, [this] { controller_->toggleTextInputs(); });
    controls->addWidget(toggle_);
  }
  quick_ = new KestrunIconButton(glyph::more, [this] { openQuickRanges(); });
  controls->addWidget(quick_);
  col->addLayout(controls);
  layout()->addWidget(content_);
  refresh();
}

void KestrunTimeRangePicker::refresh() {
  if (label_) {
    label_->setText(controller_->rangeLabel());
    label_->label()->setToolTip(controller_->rangeLabel());
  }
  if (panel_) {
    // The panel opens and closes by animating its height over 200 ms (at once with reduced motion).
    const bool open = controller_->showTextInputs();
    if (open == panel_->isHidden() || panelAnim_ == nullptr) {
      const int full = panel_->sizeHint().height();
      if (!panelAnim_) {
        panelAnim_ = new QVariantAnimation(this);
        panelAnim_->setDuration(200);
        panelAnim_->setEasingCurve(QEasingCurve::InOutCubic);
        connect(panelAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
          if (panel_) panel_->setMaximumHeight(v.toInt());
        });
        connect(panelAnim_, &QVariantAnimation::finished, this, [this] {
          if (panel_ && !controller_->showTextInputs()) panel_->setVisible(false);
        });
      }
      panelAnim_->stop();
      if (open) panel_->setVisible(true);
      panelAnim_->setStartValue(open ? 0 : full);
      panelAnim_->setEndValue(open ? full : 0);
      if (shouldReduceMotion(this)) {
        panel_->setMaximumHeight(open ? full : 0);
        panel_->setVisible(open);
      } else {
        panelAnim_->start();
      }
    }
    saveCancel_->setVisible(controller_->hasPendingTextChanges());
    toggle_->setGlyph(controller_->showTextInputs() ? glyph::chevronUp : glyph::chevronDown);
    syncingTexts_ = true;
    if (startField_->text() != controller_->startText()) startField_->setText(controller_->startText());
    if (endField_->text() != controller_->endText()) endField_->setText(controller_->endText());
    syncingTexts_ = false;
  }
  update();
}

void KestrunTimeRangePicker::openQuickRanges() {
  const auto& order = TimeRangePickerController::quickMenuOrder();
  if (mobile_) {
    QPointer<KestrunTimeRangePicker> self(this);
    KestrunDialog::showPickerWithLabel<QuickSelection>(this, [](const QuickSelection& s) { return selectionLabel(s); },
                                                       QStringLiteral("Quick ranges"), controller_->sheetPreselection(),
                                                       order)
        .then(this, [self](std::optional<QuickSelection> s) {
          if (self && s) self->controller_->applyQuickSelection(*s);
        });
    return;
  }
  if (quickMenu_) {
    quickMenu_->close();
    return;
  }
  QPointer<KestrunTimeRangePicker> self(this);
  auto* popup = new KestrunPopover(this, [self] {
    if (self) self->quickMenu_ = nullptr;
  });
  popup->setObjectName(QStringLiteral("quickMenu"));
  auto* outer = new QVBoxLayout(popup);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* scroll = new QScrollArea();
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget();
  auto* list = new QVBoxLayout(inner);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  for (QuickSelection s : order) {
    auto* b = new KestrunTextButton(selectionLabel(s), [self, popup, s] {
      if (self) self->controller_->applyQuickSelection(s);
      popup->close();
    });
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    list->addWidget(b);
  }
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  popup->setFixedWidth(280);
  popup->setMaximumHeight(360);
  popup->resize(280, qMin(360, inner->sizeHint().height() + 8));
  popup->move(quick_->mapToGlobal(QPoint(quick_->width() - 280, quick_->height())));
  popup->show();
  quickMenu_ = popup;
}

void KestrunTimeRangePicker::openCalendar() {
  QPointer<KestrunTimeRangePicker> self(this);
  auto* popup = new KestrunPopover(this, [self] {
    if (!self) return;
    self->calendarPopover_ = nullptr;
    self->controller_->calendarPopoverClosed();
  });
  popup->setObjectName(QStringLiteral("calendarPopover"));
  auto* col = new QVBoxLayout(popup);
  col->setContentsMargins(12, 12, 12, 12);
  auto* select = new QComboBox();
  select->setObjectName(QStringLiteral("quickSelect"));
  for (int i = 0; i < 17; ++i) select->addItem(selectionLabel(static_cast<QuickSelection>(i)));
  select->setPlaceholderText(selectionLabel(controller_->selectedQuickSelection()));
  select->setCurrentIndex(-1);
  connect(select, qOverload<int>(&QComboBox::activated), popup, [self](int i) {
    if (self) self->controller_->applySelectChoice(static_cast<QuickSelection>(i));
  });
  col->addWidget(select);
  auto* months = new QHBoxLayout();
  const auto concrete = controller_->concreteRange();
  auto pendingStart = std::make_shared<std::optional<QDate>>();
  for (int m = 0; m < 2; ++m) {
    auto* cal = new QCalendarWidget();
    cal->setObjectName(QStringLiteral("rangeCalendar%1").arg(m));
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    cal->setGridVisible(false);
    const QDate endMonth = toQDate(concrete.end);
    const QDate shown = m == 0 ? endMonth : endMonth.addMonths(1);
    cal->setCurrentPage(shown.year(), shown.month());
    cal->setSelectedDate(m == 0 ? toQDate(concrete.start) : toQDate(concrete.end));
    connect(cal, &QCalendarWidget::clicked, popup, [self, pendingStart](const QDate& d) {
      if (!self) return;
      if (!*pendingStart) {
        *pendingStart = d;  // only the first day chosen: the end is the present moment until the second
        self->controller_->calendarRangeChanged(fromQDate(d), std::nullopt);
      } else {
        QDate a = **pendingStart, b = d;
        if (b < a) std::swap(a, b);
        self->controller_->calendarRangeChanged(fromQDate(a), fromQDate(b));
        pendingStart->reset();
      }
    });
    months->addWidget(cal);
  }
  col->addLayout(months);
  popup->adjustSize();
  popup->move(calendarButton_->mapToGlobal(QPoint(0, calendarButton_->height())));
  popup->show();
  calendarPopover_ = popup;
}

bool KestrunTimeRangePicker::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && startField_ && endField_ &&
      (watched == startField_->editor() || watched == endField_->editor()))
    controller_->setEditingFocus(startField_->editor()->hasFocus(), endField_->editor()->hasFocus());
  return false;
}

void KestrunTimeRangePicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(argb(appTheme().scheme.onSurface), 0.2), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  if (panel_ && panel_->isVisible()) {
    const int y = panel_->geometry().bottom() + 1;
    p.setPen(QPen(withOpacity(argb(appTheme().scheme.onSurface), 0.1), 1));
    p.drawLine(QPointF(1, y + 0.5), QPointF(width() - 1, y + 0.5));
  }
}

}  // namespace kestrun
