#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph_mobile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "ui/features/training/components/graph/threshold_lines/threshold_line_dialog.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {

QString TrainingMultiValueGraphMobile::variableDisplayName(const std::string& key) {
  static const std::map<std::string, const char*> names{
      {"hr", "Heart Rate"}, {"speed", "Speed"},       {"pace", "Pace"},
      {"power", "Power"},   {"cadence", "Cadence"},   {"distance", "Distance"},
      {"altitude", "Altitude"}, {"temperature", "Temperature"}, {"elevation", "Elevation"}};
  const auto it = names.find(key);
  return it == names.end() ? QString::fromStdString(key) : QString::fromLatin1(it->second);
}

TrainingGraphVariableSheet::TrainingGraphVariableSheet(GraphSettingsNotifier& settings,
                                                       std::map<std::string, YAxisSide>& axisSides,
                                                       std::function<void()> onChanged,
                                                       std::function<void()> openThresholds, QWidget* parent)
    : QWidget(parent),
      settings_(&settings),
      sides_(axisSides),
      onChanged_(std::move(onChanged)),
      openThresholds_(std::move(openThresholds)) {
  setObjectName(QStringLiteral("graphVariableSheet"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  connect(&settings, &GraphSettingsNotifier::changed, this, &TrainingGraphVariableSheet::rebuild);
  rebuild();
}

void TrainingGraphVariableSheet::rebuild() {
  while (auto* item = column_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  if (!settings_) return;
  const bool fi = isFinnish(this);
  const auto t = [fi](const char* en, const char* fiText) { return QString::fromUtf8(fi ? fiText : en); };
  QPointer<GraphSettingsNotifier> s(settings_);
  const auto changed = [this] {
    if (onChanged_) onChanged_();
  };
  QList<QWidget*> rows;
  const auto available = settings_->availableMetrics();
  std::map<std::string, bool> shownNow;
  for (const auto& metric : available) {
    const bool visible = settings_->isVisible(metric);
    // The box's own value is not used: the settings may refuse to hide the last metric.
    auto* row = FormRow::checkbox(TrainingMultiValueGraphMobile::variableDisplayName(metric), [s, metric, changed](bool) {
      if (!s) return;
      s->toggleVariable(metric);
      changed();
    }, visible);
    row->setObjectName(QStringLiteral("sheetRow_") + QString::fromStdString(metric));
    rows << row;
    shownNow[metric] = visible;
    if (!visible) continue;
    const auto it = sides_.find(metric);
    const int index = it != sides_.end() && it->second == YAxisSide::right ? 1 : 0;
    auto* segments = new KestrunSegmentedControl({t("Left", "Vasen"), t("Right", "Oikea")}, index, [this, metric, changed](int i) {
      sides_[metric] = i == 1 ? YAxisSide::right : YAxisSide::left;
      rebuild();
      changed();
    });
    segments->setObjectName(QStringLiteral("axis_") + QString::fromStdString(metric));
    auto* axisRow = new FormRow(segments, nullptr, t("Axis", "Akseli"));
    axisRow->setObjectName(QStringLiteral("axisRow_") + QString::fromStdString(metric));
    if (!axisShown_[metric]) {
      // Opens with a size animation of 300 ms.
      auto* grow = new QPropertyAnimation(axisRow, "maximumHeight", axisRow);
      grow->setDuration(300);
      grow->setEasingCurve(QEasingCurve::InOutCubic);
      grow->setStartValue(0);
      grow->setEndValue(axisRow->sizeHint().height());
      connect(grow, &QPropertyAnimation::finished, axisRow, [axisRow] { axisRow->setMaximumHeight(QWIDGETSIZE_MAX); });
      grow->start(QAbstractAnimation::DeleteWhenStopped);
    }
    rows << axisRow;
  }
  axisShown_ = shownNow;
  const auto has = [&](const char* key) { return std::find(available.begin(), available.end(), key) != available.end(); };
  const auto check = [&](const QString& label, bool value, void (GraphSettingsNotifier::*op)(bool)) {
    rows << FormRow::checkbox(label, [s, op, changed](bool v) {
      if (!s) return;
      ((*s).*op)(v);
      changed();
    }, value);
  };
  if (has("hr")) check(t("Show HR zones", "Näytä sykevyöhykkeet"), settings_->showHRZones(), &GraphSettingsNotifier::toggleHRZones);
  if (has("pace"))
    check(t("Show pace zones", "Näytä vauhtivyöhykkeet"), settings_->showPaceZones(), &GraphSettingsNotifier::togglePaceZones);
  if (has("power"))
    check(t("Show power zones", "Näytä tehoalueet"), settings_->showPowerZones(), &GraphSettingsNotifier::togglePowerZones);
  check(t("Show threshold lines", "Näytä kynnysviivat"), settings_->showThresholdLines(), &GraphSettingsNotifier::toggleThresholdLines);
  check(t("Multiple graphs", "Useita kuvaajia"), settings_->showMultipleGraphs(), &GraphSettingsNotifier::toggleMultipleGraphs);
  KestrunIconButton::Options o;
  auto* open = new KestrunIconButton(glyph::chevronRight, [this] { if (openThresholds_) openThresholds_(); }, o);
  open->setObjectName(QStringLiteral("manageThresholds"));
  rows << new FormRow(new QLabel(QStringLiteral("Manage Thresholds (%1)").arg(settings_->thresholdLines().size())), open);
  column_->addWidget(new IosSettingsSection(rows, {}, this));
  column_->addStretch(1);
}

QFuture<void> TrainingMultiValueGraphMobile::openVariableSelectionSheet(QWidget* context, GraphSettingsNotifier& settings,
                                                                        std::function<void()> onChanged,
                                                                        std::map<std::string, YAxisSide>& axisSides) {
  const bool fi = isFinnish(context);
  KestrunPageSheetOptions options;
  options.title = fi ? QStringLiteral("Mittarit") : QStringLiteral("Metrics");
  QPointer<GraphSettingsNotifier> s(&settings);
  QPointer<QWidget> ctx(context);
  auto* sides = &axisSides;
  auto openPanel = std::make_shared<bool>(false);
  return KestrunDialog::showPageSheet<bool>(
             context,
             [s, sides, onChanged, openPanel](std::function<void(std::optional<bool>)> close) -> QWidget* {
               if (!s) return new QWidget;
               auto* sheet = new TrainingGraphVariableSheet(*s, *sides, onChanged, [close, openPanel] {
                 *openPanel = true;
                 close(std::nullopt);
               });
               auto* scroll = new QScrollArea;
               scroll->setFrameShape(QFrame::NoFrame);
               scroll->setWidgetResizable(true);
               scroll->setWidget(new KestrunTabletWidthConstraint(sheet, 500));
               return scroll;
             },
             options)
      .then([s, ctx, openPanel](std::optional<bool>) {
        if (*openPanel && s && ctx) showThresholdLinesPanel(s->availableMetrics(), ctx, *s);
      });
}

}  // namespace kestrun
