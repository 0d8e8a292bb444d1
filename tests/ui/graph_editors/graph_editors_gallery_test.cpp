// Screenshots of the metric selectors and limit editors, light and dark, under <build>/gallery/graph_editors/.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QVBoxLayout>

#include "graph_editors_support.h"
#include "support/gallery_shots.h"
#include "ui/common_components/graph/graph_metric_list/graph_data_selector.h"
#include "ui/common_components/graph/graph_metric_list/graph_data_selector_mobile_layout.h"
#include "ui/common_components/graph/graph_metric_list/graph_variable_list.h"
#include "ui/common_components/graph/graph_metric_list/graph_variable_selector_compact.h"
#include "ui/common_components/graph/limits/graph_limit_editor.h"
#include "ui/common_components/graph/limits/graph_limit_editor_mobile.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/popover/kestrun_popover.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

using namespace graph_editors_test;

const char* themeName(bool dark) { return dark ? "dark" : "light"; }

void shot(QWidget* w, const QString& name, bool dark) {
  QDir().mkpath(test::galleryDir() + "/graph_editors");
  drain();
  test::saveGrab(w, QStringLiteral("graph_editors/%1_%2").arg(name, themeName(dark)));
}

std::vector<GraphLimit> threeLimits() {
  return {limit("l1", 150, 0xFFE53935u, LimitType::moreThan), limit("l2", 120, 0xFFFB8C00u, LimitType::moreThan),
          limit("l3", 95, 0xFF1E88E5u, LimitType::lessThan)};
}

std::vector<KestrunVariable> weeklyMetrics() {
  auto distance = series("distance", "training.distance", GraphType::bar, 0xFF0EA5E9u);
  distance.name = "Weekly distance";
  distance.calculationType = CalculationType::sum;
  auto hr = series("hr", "training.hr_avg", GraphType::line, 0xFFE11D48u);
  hr.name = "Average heart rate";
  hr.position = 1;
  hr.yAxisSide = YAxisSide::right;
  hr.showMovingAverage = true;
  hr.limits = threeLimits();
  return {distance, hr};
}

KestrunVariable stackedParent() {
  auto parent = series("split", "", GraphType::stackedBar, 0xFF7C3AEDu);
  auto easy = series("easy", "training.easy_hours", GraphType::line, 0xFF16A34Au);
  easy.name = "Easy hours";
  auto hard = series("hard", "training.hard_hours", GraphType::line, 0xFFF97316u);
  hard.name = "Hard hours";
  hard.position = 1;
  parent.children = {easy, hard};
  return parent;
}

class GraphEditorsGallery : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ThemeManager::instance().setDarkMode(GetParam());
    ThemeManager::instance().install();
    setReduceMotionOverride(true);
  }
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays()) o->finish(std::nullopt);
    drain();
    setReduceMotionOverride(std::nullopt);
  }
  std::unique_ptr<QWidget> page(int w, int h) {
    auto p = std::make_unique<QWidget>();
    p->resize(w, h);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, argb(appTheme().scaffoldBackground));
    p->setPalette(pal);
    new QVBoxLayout(p.get());
    return p;
  }
  GraphVariableList* list(QWidget* parent, std::vector<KestrunVariable> vars, int width) {
    GraphConfiguration config;
    config.xAxisType = XAxisType::week;
    config.metrics = vars;
    auto* l = new GraphVariableList(vars, config, std::nullopt, {}, fixture.services);
    parent->layout()->addWidget(l);
    static_cast<QVBoxLayout*>(parent->layout())->addStretch(1);
    parent->resize(width, parent->height());
    return l;
  }
  Fixture fixture;
};

TEST_P(GraphEditorsGallery, DesktopRowWithDetails) {
  auto p = page(1300, 330);
  list(p.get(), weeklyMetrics(), 1300);
  p->show();
  drain();
  shot(p.get(), "desktop_row_details", GetParam());
}

TEST_P(GraphEditorsGallery, StackedParentWithChildren) {
  auto p = page(1300, 520);
  list(p.get(), {stackedParent()}, 1300);
  p->show();
  drain();
  shot(p.get(), "stacked_parent_children", GetParam());
}

TEST_P(GraphEditorsGallery, CompactCardClosedAndOpen) {
  auto p = page(640, 1100);
  auto* l = list(p.get(), weeklyMetrics(), 640);
  p->show();
  drain();
  shot(p.get(), "compact_card_closed", GetParam());
  l->selectors()[1]->formAs<GraphVariableSelectorCompact>()->toggleCollapse();
  drain();
  shot(p.get(), "compact_card_open", GetParam());
}

TEST_P(GraphEditorsGallery, PhoneRowAndSheet) {
  auto p = page(390, 844);
  GraphDataSelectorInputs in;
  in.variable = weeklyMetrics()[1];
  in.variable.calculationType = CalculationType::cumulative;
  in.color = in.variable.color;
  in.layoutType = VariableSelectorLayoutType::mobile;
  auto* selector = new GraphDataSelector(in, {}, fixture.services);
  auto second = in;
  second.variable = weeklyMetrics()[0];
  auto* other = new GraphDataSelector(second, {}, fixture.services);
  p->layout()->addWidget(other);
  p->layout()->addWidget(selector);
  static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
  p->show();
  drain();
  shot(p.get(), "phone_rows", GetParam());
  auto* row = selector->formAs<GraphDataSelectorMobileLayout>();
  row->showEditBottomSheet();
  drain();
  row->sheet()->setExtraVisualizationsExpanded(true);
  drain();
  shot(p.get(), "phone_sheet", GetParam());
}

TEST_P(GraphEditorsGallery, LimitEditors) {
  auto p = page(560, 230);
  p->layout()->addWidget(new GraphLimitEditor(threeLimits(), {}, fixture.services->limits));
  p->show();
  drain();
  shot(p.get(), "limit_editor_desktop", GetParam());

  auto m = page(390, 620);
  auto* mobile = new GraphLimitEditorMobile(threeLimits(), {}, fixture.services->limits);
  m->layout()->addWidget(mobile);
  static_cast<QVBoxLayout*>(m->layout())->addStretch(1);
  m->show();
  drain();
  mobile->toggleEditing(1);
  drain();
  shot(m.get(), "limit_editor_mobile", GetParam());
}

TEST_P(GraphEditorsGallery, ColourDialog) {
  auto p = page(900, 620);
  auto* l = list(p.get(), weeklyMetrics(), 900);
  p->show();
  drain();
  l->selectors()[1]->form()->openColorDialog();
  drain();
  shot(p.get(), "color_dialog", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Themes, GraphEditorsGallery, ::testing::Bool(),
                         [](const auto& info) { return std::string(themeName(info.param)); });

}  // namespace
}  // namespace kestrun
