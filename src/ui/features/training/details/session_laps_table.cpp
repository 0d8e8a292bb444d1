#include "ui/features/training/details/session_laps_table.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/features/training/session_details/session_details_figures.h"
#include "core/kernel/service_container.h"
#include "ui/features/training/details/training_session_details_controller.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/utils/app_device_class.h"
#include "ui/shared/widgets/column_chip.h"

namespace kestrun {

SessionLapsTable::SessionLapsTable(const TrainingSession& session, QWidget* parent)
    : QWidget(parent), session_(session), layout_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("sessionLapsTable"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(8);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SessionLapsTable::resetColumns);
  if (auto c = ServiceContainer::instance().tryFind<TrainingSessionDetailsController>(session.id))
    connect(c.get(), &TrainingSessionDetailsController::athleteSettingsChanged, this, &SessionLapsTable::rebuild);
  phone_ = isAppMobileSize(this);
  visible_ = defaultLapColumns(allLaps(session_), phone_);
  rebuild();
}

bool SessionLapsTable::miles() const {
  const auto c = ServiceContainer::instance().tryFind<TrainingSessionDetailsController>(session_.id);
  return c && c->athleteSettings() && c->athleteSettings()->speedUnit != SpeedUnit::meters;
}

bool SessionLapsTable::finnish() const { return isFinnish(this); }

std::vector<QString> SessionLapsTable::addableColumns() const {
  return addableLapColumns(allLaps(session_), visible_, miles(), finnish());
}

void SessionLapsTable::addColumn(const QString& id) {
  visible_.push_back(id);
  rebuild();
}

void SessionLapsTable::removeColumn(const QString& id) {
  std::erase(visible_, id);
  rebuild();
}

void SessionLapsTable::resetColumns() {
  phone_ = isAppMobileSize(this);
  visible_ = defaultLapColumns(allLaps(session_), phone_);
  rebuild();
}

void SessionLapsTable::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (isAppMobileSize(this) != phone_) resetColumns();
}

void SessionLapsTable::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::LanguageChange) resetColumns();
}

KestrunDropdownButton::Options SessionLapsTable::addColumnOptions() const {
  KestrunDropdownButton::Options o;
  o.hint = finnish() ? QStringLiteral("Lisää sarake") : QStringLiteral("Add column");
  o.width = phone_ ? -1.0 : 140.0;
  return o;
}

void SessionLapsTable::rebuild() {
  if (controls_) controls_->deleteLater();
  if (table_) table_->deleteLater();
  const auto laps = allLaps(session_);
  const auto columns = lapTableColumns(miles(), finnish());
  const auto columnOf = [&](const QString& id) -> const LapTableColumn* {
    for (const auto& c : columns)
      if (c.id == id) return &c;
    return nullptr;
  };

  controls_ = new QWidget(this);
  auto* controlsLayout = phone_ ? static_cast<QBoxLayout*>(new QVBoxLayout(controls_))
                                : static_cast<QBoxLayout*>(new QHBoxLayout(controls_));
  controlsLayout->setContentsMargins(0, 0, 0, 0);
  controlsLayout->setSpacing(8);
  const auto addable = addableColumns();
  if (!addable.empty()) {
    QStringList labels;
    for (const auto& id : addable) labels << columnOf(id)->label;
    auto* add = new KestrunDropdownButton(
        labels, -1, std::nullopt,
        [this, addable](int i) {
          const QString id = addable[size_t(i)];
          QMetaObject::invokeMethod(this, [this, id] { addColumn(id); }, Qt::QueuedConnection);
        },
        addColumnOptions());
    add->setObjectName(QStringLiteral("addColumn"));
    controlsLayout->addWidget(add, 0, Qt::AlignTop);
  }
  auto* chips = new QWidget(controls_);
  auto* flow = new FlowLayout(chips, 0, 8, 6);
  for (const auto& id : visible_) {
    if (isFixedLapColumn(id)) continue;
    if (const auto* c = columnOf(id))
      flow->addWidget(new ColumnChip(c->label, std::nullopt, [this, id] {
        QMetaObject::invokeMethod(this, [this, id] { removeColumn(id); }, Qt::QueuedConnection);
      }));
  }
  controlsLayout->addWidget(chips, 1);
  layout_->addWidget(controls_);

  table_ = new QTableWidget(int(laps.size()), int(visible_.size()), this);
  table_->setObjectName(QStringLiteral("lapsTable"));
  QStringList headers;
  for (size_t col = 0; col < visible_.size(); ++col) {
    const auto* c = columnOf(visible_[col]);
    headers << (c ? c->label : visible_[col]);
    for (size_t row = 0; row < laps.size(); ++row) {
      auto* item = new QTableWidgetItem(c ? c->cell(*laps[row], int(row)) : QString());
      if (visible_[col] == QLatin1String("index")) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (row % 2 == 1) item->setBackground(argb(appTheme().scheme.surfaceContainerLow));
      table_->setItem(int(row), int(col), item);
    }
  }
  table_->setHorizontalHeaderLabels(headers);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->setFrameShape(QFrame::NoFrame);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);
  if (!visible_.empty() && visible_.front() == QLatin1String("index")) {
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    table_->setColumnWidth(0, 40);
  }
  table_->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; background: transparent; }")
                            .arg(argb(appTheme().dividerColor).name(QColor::HexArgb)));
  const int rowsHeight = table_->horizontalHeader()->sizeHint().height() +
                         int(laps.size()) * table_->verticalHeader()->defaultSectionSize() + 2;
  table_->setFixedHeight(std::min(400, rowsHeight));
  layout_->addWidget(table_);
}

}  // namespace kestrun
