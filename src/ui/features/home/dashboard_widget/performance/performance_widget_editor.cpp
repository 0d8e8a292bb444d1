#include "ui/features/home/dashboard_widget/performance/performance_widget_editor.h"

#include <QVBoxLayout>
#include <algorithm>

#include "core/kernel/guarded_zone.h"
#include "ui/features/home/dashboard_widget/performance/performance_widget_content.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

void clearEditorLayout(QLayout* layout) {
  while (auto* item = layout->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
}

QWidget* caption(const QString& text, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(8, 0, 0, 8);
  l->addWidget(new ThemedLabel(text, [] { return appTheme().text.labelMedium.withColor(appTheme().scheme.onSurface); }, box));
  return box;
}

}  // namespace

QString performanceSportLabel(const std::string& sport) {
  if (sport.empty()) return QStringLiteral("Auto");
  QString text = QString::fromStdString(sport);
  text[0] = text[0].toUpper();
  return text;
}

PerformanceWidgetEditor::PerformanceWidgetEditor(KestrunWidgetSpecV2 specification,
                                                 std::function<void(const KestrunWidgetSpecV2&)> onChanged,
                                                 QWidget* parent)
    : QWidget(parent), spec_(std::move(specification)), onChanged_(std::move(onChanged)),
      pres_(performancePresentationOf(spec_)) {
  setMaximumWidth(500);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  rebuild();
}

void PerformanceWidgetEditor::update(PerformanceManagementPresentation presentation) {
  pres_ = std::move(presentation);
  spec_ = spec_.copyWith({.presentation = std::make_shared<const PerformanceManagementPresentation>(pres_)});
  rebuild();
  if (onChanged_) onChanged_(spec_);
}

void PerformanceWidgetEditor::chooseMode(PerformanceWidgetMode mode) {
  if (pres_.mode == mode) return;
  auto next = pres_;
  next.mode = mode;
  update(next);
}

void PerformanceWidgetEditor::chooseShowRankings(bool showRankings) {
  if (pres_.showRankings == showRankings) return;
  auto next = pres_;
  next.showRankings = showRankings;
  update(next);
}

void PerformanceWidgetEditor::chooseSport(const std::string& sport) {
  auto next = pres_;
  next.sport = sport;
  update(next);
}

void PerformanceWidgetEditor::chooseWattsPerKg(bool on) {
  if (pres_.useWattsPerKg == on) return;
  auto next = pres_;
  next.useWattsPerKg = on;
  update(next);
}

void PerformanceWidgetEditor::rebuild() {
  clearEditorLayout(layout());
  auto* column = static_cast<QVBoxLayout*>(layout());
  // Choices arrive from a control that this rebuild replaces: apply them after its event.
  auto later = [this](std::function<void()> f) {
    QMetaObject::invokeMethod(this, [f = std::move(f)] { runGuarded(f); }, Qt::QueuedConnection);
  };
  column->addWidget(caption(QStringLiteral("Mode"), this));
  mode_ = new KestrunSegmentedControl({QStringLiteral("Load"), QStringLiteral("Power")},
                                      pres_.mode == PerformanceWidgetMode::power ? 1 : 0,
                                      [this, later](int i) {
                                        later([this, i] { chooseMode(i == 1 ? PerformanceWidgetMode::power : PerformanceWidgetMode::load); });
                                      },
                                      this);
  column->addWidget(mode_);
  view_ = nullptr;
  unit_ = nullptr;
  sport_ = nullptr;
  if (pres_.mode == PerformanceWidgetMode::power) {
    column->addSpacing(16);
    column->addWidget(caption(QStringLiteral("View"), this));
    view_ = new KestrunSegmentedControl({QStringLiteral("Curve"), QStringLiteral("Rankings")}, pres_.showRankings ? 1 : 0,
                                        [this, later](int i) { later([this, i] { chooseShowRankings(i == 1); }); }, this);
    column->addWidget(view_);
    column->addSpacing(16);
    KestrunDropdownButton::Options options;
    options.width = 160;
    options.label = QStringLiteral("Sport");
    options.hint = QStringLiteral("Select sport");
    const auto& sports = kPerformanceEditorSports;
    const std::string shown = std::find(sports.begin(), sports.end(), pres_.sport) != sports.end() ? pres_.sport : "";
    sport_ = makeKestrunDropdown<std::string>(
        sports, shown, [](const std::string& s) { return performanceSportLabel(s); },
        [this, later](std::string s) { later([this, s] { chooseSport(s); }); }, options, this);
    column->addWidget(sport_, 0, Qt::AlignLeft);
    column->addSpacing(16);
    column->addWidget(caption(QStringLiteral("Unit"), this));
    unit_ = new KestrunSegmentedControl({QStringLiteral("W"), QStringLiteral("W/kg")}, pres_.useWattsPerKg ? 1 : 0,
                                        [this, later](int i) { later([this, i] { chooseWattsPerKg(i == 1); }); }, this);
    column->addWidget(unit_);
  }
  column->addStretch(1);
}

}  // namespace kestrun
