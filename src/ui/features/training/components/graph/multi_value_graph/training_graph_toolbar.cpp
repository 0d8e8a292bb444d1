#include "ui/features/training/components/graph/multi_value_graph/training_graph_toolbar.h"

#include <QHBoxLayout>
#include <algorithm>
#include <cmath>
#include <QResizeEvent>
#include <QScrollArea>

#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/kernel/guarded_zone.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph.h"
#include "ui/features/training/components/graph/threshold_lines/threshold_line_dialog.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

struct MenuTexts {
  bool fi;
  QString operator()(const char* en, const char* fiText) const { return QString::fromUtf8(fi ? fiText : en); }
};

KestrunMenuItem toggleItem(const QString& label, bool checked, std::function<void()> action) {
  KestrunMenuItem item;
  item.label = label;
  if (checked) item.icon = glyph::check;
  item.onTap = std::move(action);
  return item;
}

// "hr" reads "Hr", "speed" reads "Speed".
QString capitalised(const std::string& key) {
  QString s = QString::fromStdString(key).toLower();
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

using GraphRef = QPointer<TrainingMultiValueGraph>;
using SettingsRef = QPointer<GraphSettingsNotifier>;

std::vector<KestrunMenuItem> sideItems(const MenuTexts& t, bool on, std::optional<YAxisSide> side,
                                       std::function<void(std::optional<YAxisSide>)> choose) {
  const bool right = side == YAxisSide::right;
  return {toggleItem(t("Left", "Vasen"), on && !right, [choose] { choose(YAxisSide::left); }),
          toggleItem(t("Right", "Oikea"), on && right, [choose] { choose(YAxisSide::right); }),
          toggleItem(t("None", "Ei mitään"), !on, [choose] { choose(std::nullopt); })};
}

}  // namespace

std::vector<KestrunMenuItem> TrainingGraphMenus::build(TrainingMultiValueGraph& graph, GraphSettingsNotifier& settings,
                                                       QWidget* context, bool overflow) {
  const MenuTexts t{isFinnish(context)};
  GraphRef g(&graph);
  SettingsRef s(&settings);
  const auto available = settings.availableMetrics();
  const auto has = [&](const char* key) { return std::find(available.begin(), available.end(), key) != available.end(); };
  const auto sideOf = [&graph](const std::string& key) -> std::optional<YAxisSide> {
    const auto it = graph.yAxisSides().find(key);
    return it == graph.yAxisSides().end() ? std::nullopt : std::optional<YAxisSide>(it->second);
  };

  KestrunMenuItem variables{.label = t("Variables", "Muuttujat")};
  if (available.empty()) {
    variables.subItems.push_back({.label = t("No variables available", "Ei muuttujia saatavilla"), .enabled = false});
  }
  for (const auto& metric : available) {
    const bool visible = settings.isVisible(metric);
    auto item = toggleItem(capitalised(metric), visible, {});
    item.subItems = sideItems(t, visible, sideOf(metric), [g, s, metric](std::optional<YAxisSide> side) {
      if (!g || !s) return;
      const bool shown = s->isVisible(metric);
      if (!side) {
        if (shown) s->toggleVariable(metric);
        return;
      }
      if (!shown) s->toggleVariable(metric);
      g->yAxisSides()[metric] = *side;
      g->refresh();
    });
    variables.subItems.push_back(std::move(item));
  }

  KestrunMenuItem zones{.label = t("Zones", "Vyöhykkeet")};
  const auto zoneItem = [&](const QString& label, const std::string& zoneKey, bool flag,
                            void (GraphSettingsNotifier::*op)(bool)) {
    const auto side = sideOf(zoneKey);
    auto item = toggleItem(label, flag, {});
    item.subItems = sideItems(t, flag, side, [g, s, zoneKey, op](std::optional<YAxisSide> chosen) {
      if (!g || !s) return;
      if (!chosen) {
        ((*s).*op)(false);
        return;
      }
      ((*s).*op)(true);
      g->yAxisSides()[zoneKey] = *chosen;
      g->refresh();
    });
    zones.subItems.push_back(std::move(item));
  };
  if (has("hr")) zoneItem(t("HR zones", "Sykevyöhykkeet"), "hr_zones", settings.showHRZones(), &GraphSettingsNotifier::toggleHRZones);
  if (has("pace"))
    zoneItem(t("Pace zones", "Vauhtivyöhykkeet"), "pace_zones", settings.showPaceZones(), &GraphSettingsNotifier::togglePaceZones);
  if (has("power"))
    zoneItem(t("Power zones", "Tehoalueet"), "power_zones", settings.showPowerZones(), &GraphSettingsNotifier::togglePowerZones);
  if (has("hr")) {
    const bool on = settings.showOptimalHRZone();
    zones.subItems.push_back(toggleItem(on ? t("Hide optimal HR zone", "Piilota optimaalinen sykevyöhyke")
                                           : t("Show optimal HR zone", "Näytä optimaalinen sykevyöhyke"),
                                        on, [s, on] { if (s) s->toggleOptimalHRZone(!on); }));
  }

  KestrunMenuItem thresholds{.label = t("Thresholds", "Kynnykset")};
  {
    const bool on = settings.showThresholdLines();
    thresholds.subItems.push_back(toggleItem(on ? t("Hide threshold lines", "Piilota kynnysviivat")
                                                : t("Show threshold lines", "Näytä kynnysviivat"),
                                             on, [s, on] { if (s) s->toggleThresholdLines(!on); }));
    thresholds.subItems.push_back(toggleItem(t("Add threshold", "Lisää kynnys"), false, [g, s] {
      if (g && s) showAddThresholdDialog(*g, *s);
    }));
    const auto n = QString::number(settings.thresholdLines().size());
    thresholds.subItems.push_back(toggleItem(t("Manage thresholds (", "Hallitse kynnyksiä (") + n + ")", false, [g, s] {
      if (g && s) showThresholdLinesPanel(s->availableMetrics(), g, *s);
    }));
    if (!settings.thresholdLines().empty()) {
      if (overflow) thresholds.subItems.push_back({.label = QString(), .enabled = false});
      auto clear = toggleItem(t("Clear all", "Tyhjennä kaikki"), false, [g, s] {
        if (g && s) confirmClearAllThresholds(g, *s);
      });
      clear.icon = 0xE18D;  // trash
      clear.iconColor = argb(appTheme().scheme.error);
      clear.textColor = argb(appTheme().scheme.error);
      thresholds.subItems.push_back(std::move(clear));
    }
  }

  KestrunMenuItem options{.label = t("Options", "Asetukset")};
  {
    const bool multiple = settings.showMultipleGraphs();
    options.subItems.push_back(toggleItem(multiple ? t("Single graph", "Yksi kuvaaja") : t("Multiple graphs", "Useita kuvaajia"),
                                          multiple, [s, multiple] { if (s) s->toggleMultipleGraphs(!multiple); }));
    if (graph.inputs().showFullScreenButton && graph.inputs().onFullScreen) {
      auto onFull = graph.inputs().onFullScreen;
      options.subItems.push_back(toggleItem(t("Full screen", "Koko näyttö"), false, [onFull] { onFull(); }));
    }
  }

  KestrunMenuItem view{.label = t("View", "Näkymä")};
  {
    const bool zoomed = graph.isZoomed();
    view.subItems.push_back(toggleItem(t("Zoom in", "Lähennä"), false, [g] { if (g && !g->isZoomed()) g->zoomIn(); }));
    view.subItems.push_back(toggleItem(t("Zoom out", "Loitonna"), false, [g] { if (g && g->isZoomed()) g->zoomOut(); }));
    view.subItems.push_back(toggleItem(t("Reset zoom", "Nollaa zoomaus"), false, [g] { if (g && g->isZoomed()) g->resetZoom(); }));
    auto label = toggleItem(zoomLabel(graph.currentZoomLevel(), t.fi), zoomed, {});
    label.enabled = false;
    view.subItems.push_back(std::move(label));
  }
  return {variables, zones, thresholds, options, view};
}

QString TrainingGraphMenus::zoomLabel(double zoomLevel, bool finnish) {
  const auto level = static_cast<long long>(std::trunc(zoomLevel * 100));
  return (finnish ? QStringLiteral("Zoomaus: ") : QStringLiteral("Zoom: ")) + QString::number(level) + "%";
}

QFuture<void> TrainingGraphMenus::confirmClearAllThresholds(QWidget* context, GraphSettingsNotifier& settings) {
  const MenuTexts t{isFinnish(context)};
  std::vector<KestrunDialogAction<bool>> actions{{t("Cancel", "Peruuta"), false, KestrunDialogActionStyle::cancel},
                                                 {t("Clear all", "Tyhjennä kaikki"), true, KestrunDialogActionStyle::destructive}};
  SettingsRef s(&settings);
  return KestrunDialog::alert<bool>(context, std::move(actions),
                                    t("Delete all threshold lines? This cannot be undone.",
                                      "Poista kaikki kynnysviivat? Tätä ei voi perua."),
                                    t("Clear all thresholds", "Tyhjennä kaikki kynnykset"))
      .then([s](std::optional<bool> ok) {
        if (s && ok.value_or(false)) runGuarded([&] { s->clearThresholdLines(); });
      });
}

void TrainingGraphMenus::showAddThresholdDialog(TrainingMultiValueGraph& graph, GraphSettingsNotifier& settings) {
  GraphRef g(&graph);
  SettingsRef s(&settings);
  // Every available metric, not only the visible ones.
  showAddThresholdLineDialog(settings.availableMetrics(), &graph).then(&graph, [g, s](std::optional<ThresholdLine> line) {
    if (g && s && line) runGuarded([&] { s->addThresholdLine(*line); });
  });
}

TrainingGraphToolbar::TrainingGraphToolbar(TrainingMultiValueGraph& graph, GraphSettingsNotifier& settings, QWidget* parent)
    : QWidget(parent), graph_(&graph), settings_(&settings) {
  setObjectName(QStringLiteral("trainingGraphToolbar"));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(4);
  connect(&settings, &GraphSettingsNotifier::changed, this, &TrainingGraphToolbar::rebuild);
  connect(&graph, &TrainingMultiValueGraph::chartsRebuilt, this, &TrainingGraphToolbar::rebuild);
  rebuild();
}

void TrainingGraphToolbar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (TrainingGraphMenus::usesMenuBar(e->size().width()) != menuBar_) {
    menuBar_ = !menuBar_;
    rebuild();
  }
}

void TrainingGraphToolbar::rebuild() {
  if (!graph_ || !settings_) return;
  while (auto* item = row_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  menuButtons_.clear();
  more_ = nullptr;
  if (menuBar_) {
    const auto menus = TrainingGraphMenus::build(*graph_, *settings_, this, false);
    for (int i = 0; i < static_cast<int>(menus.size()); ++i) {
      auto* b = new KestrunTextButton(menus[static_cast<size_t>(i)].label, [this, i] { openMenu(i); }, this);
      b->setObjectName(QStringLiteral("graphMenu_%1").arg(i));
      menuButtons_ << b;
      row_->addWidget(b);
    }
    row_->addStretch(1);
  } else {
    const MenuTexts t{isFinnish(this)};
    auto* more = new KestrunOutlinedIconButton(glyph::more, t("More", "Lisää"), [this] { openOverflowMenu(); }, this);
    more->setButtonTooltip(t("Graph options", "Kuvaaja-asetukset"));
    more->setObjectName(QStringLiteral("graphMoreButton"));
    more_ = more;
    row_->addStretch(1);
    row_->addWidget(more);
  }
}

QFuture<void> TrainingGraphToolbar::openMenu(int index) {
  if (!graph_ || !settings_ || index < 0 || index >= menuButtons_.size()) return QtFuture::makeReadyFuture();
  auto menus = TrainingGraphMenus::build(*graph_, *settings_, this, false);
  auto* button = menuButtons_[index];
  const QRectF r = kestrunMenuButtonRect(button);
  KestrunMenuPosition position{r.left(), r.bottom() + 4, 0, 0};
  return showMenu(button, std::move(menus[static_cast<size_t>(index)].subItems), position, std::nullopt, 200);
}

QFuture<void> TrainingGraphToolbar::openOverflowMenu() {
  if (!graph_ || !settings_ || !more_) return QtFuture::makeReadyFuture();
  // Read once: the open menu shows the state of this moment.
  auto menus = TrainingGraphMenus::build(*graph_, *settings_, this, true);
  for (auto& m : menus) m.trailing = QStringLiteral("›");
  const QRectF r = kestrunMenuButtonRect(more_);
  KestrunMenuPosition position{r.left(), r.top() + 4, 0, 0};
  return showMenu(more_, std::move(menus), position, std::nullopt, 260);
}

}  // namespace kestrun
