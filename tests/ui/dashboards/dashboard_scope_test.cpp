// The dashboard scope: its actions bound to the home page controller, the layout notifier that mirrors
// the controller, and the rename and delete dialogs.
#include <gtest/gtest.h>

#include "support/fake_widget_use_cases.h"
#include "tile_chrome_support.h"
#include "ui/features/dashboard/screens/dialogs/dashboard_delete_dialog.h"
#include "ui/features/dashboard/screens/dialogs/dashboard_rename_dialog.h"
#include "ui/features/home/providers/home_dashboard_layout_notifier.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/features/home/widget_add/copy_with_additions_chat_interface.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

TEST(DashboardScopeNotifier, MirrorsTheControllerAndNotifiesOnlyOnChanges) {
  FakeDashboardHost host;
  host.emptyLanes = {3};
  host.emptySections = {{1, {0, 2}}};
  HomeDashboardLayoutNotifier notifier(host);
  EXPECT_FALSE(notifier.isEditing());
  EXPECT_TRUE(notifier.isLoading());
  EXPECT_EQ(notifier.emptyLanes(), std::set<int>{3});
  int notified = 0;
  QObject::connect(&notifier, &HomeDashboardLayoutNotifier::changed, [&] { ++notified; });

  host.setEditing(false);  // unchanged
  EXPECT_EQ(notified, 0);
  host.setEditing(true);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(notifier.isEditing());
  host.loading = false;
  emit host.isLoadingDashboardsChanged(false);
  emit host.isLoadingDashboardsChanged(false);
  EXPECT_EQ(notified, 2);
  EXPECT_FALSE(notifier.isLoading());

  const Dashboard d = runnerDashboard(2);
  host.setDashboard(d);
  host.setDashboard(d);  // every emission of the dashboard counts
  EXPECT_EQ(notified, 4);
  EXPECT_EQ(notifier.dashboard(), d);

  host.emptySections[1].insert(5);
  emit host.emptySectionIndicesChanged();
  EXPECT_EQ(notified, 5);
  host.emptySections[1].insert(7);  // the controller changes its own set again, without telling
  EXPECT_EQ(notifier.emptySections().at(1), (std::set<int>{0, 2, 5}));
  host.emptyLanes.insert(4);
  emit host.emptyLaneIndicesChanged();
  EXPECT_EQ(notifier.emptyLanes(), (std::set<int>{3, 4}));
  EXPECT_EQ(notified, 6);

  notifier.dispose();
  host.setEditing(false);
  EXPECT_EQ(notified, 6);
  EXPECT_TRUE(notifier.isEditing());
}

class DashboardScopeActions : public ::testing::Test {
 protected:
  void SetUp() override {
    host.setDashboard(runnerDashboard(3));
    HomePageOperations ops;
    ops.openWidgetEditor = [this](const KestrunWidgetSpecV2& s, const std::string& name) {
      host.calls.push_back("openWidgetEditor:" + s.id() + ":" + name);
    };
    ops.showFullScreen = [this](const KestrunWidgetSpecV2& s, QWidget* from) {
      host.calls.push_back("showFullScreen:" + s.id() + (from ? ":context" : ":none"));
    };
    ops.openDataPoint = [this](const KestrunWidgetSpecV2& s, const Json& point) {
      host.calls.push_back("openDataPoint:" + s.id() + ":" + point.value("id", std::string()));
    };
    ops.openAddWidgetDialog = [this](std::optional<int> lane, std::optional<int> section, bool top) {
      host.calls.push_back("openAddWidgetDialog:" + std::to_string(lane.value_or(-1)) + "," +
                           std::to_string(section.value_or(-1)) + (top ? ":top" : ""));
    };
    window = makeWindow(1400, 900);
    child = new QWidget;
    scope = new HomeDashboardScope(&host, ops, child, window.get());
  }
  const KestrunWidgetSpecV2& widget(size_t i) { return host.dashboard->widgets[i]; }

  FakeDashboardHost host{std::make_shared<RecordingOverlayFrames>()};
  std::unique_ptr<QWidget> window;
  QWidget* child = nullptr;
  HomeDashboardScope* scope = nullptr;
};

TEST_F(DashboardScopeActions, ViewsFindTheControllerAndTheActionsAbove) {
  auto* deep = new QWidget(child);
  EXPECT_EQ(HomeDashboardScope::hostOf(deep), &host);
  EXPECT_EQ(HomeDashboardActions::of(deep), &scope->actions());
  EXPECT_EQ(HomeDashboardActions::of(window.get()), nullptr);
  EXPECT_FALSE(scope->actions().onAttachToAiChat);  // the page gives no AI chat
}

TEST_F(DashboardScopeActions, EachActionReachesTheControllerOrThePage) {
  const auto& a = scope->actions();
  a.onEditWidget(widget(0));
  a.onShowFullScreen(widget(0), child);
  a.onOpenDataPoint(widget(0), Json{{"id", "s-1"}});
  a.onUpdateWidget(widget(1));
  a.onCopyWidget(widget(1));
  a.onAddLane(std::nullopt);
  a.onAddLane(2);
  a.onRemoveEmptyLane(2);
  a.onAddSection(1);
  a.onRemoveEmptySection(1, 3);
  const std::string w0 = widget(0).id(), w1 = widget(1).id();
  EXPECT_EQ(host.calls, (std::vector<std::string>{
                            "openWidgetEditor:" + w0 + ":Run week", "showFullScreen:" + w0 + ":context",
                            "openDataPoint:" + w0 + ":s-1", "modifyWidget:" + w1, "copyWidget:" + w1,
                            "addEmptyLane:-1", "addEmptyLane:2", "removeEmptyLane:2", "addEmptySection:1",
                            "removeEmptySection:1,3"}));
}

TEST_F(DashboardScopeActions, AddWidgetTurnsEditModeOnBeforeTheDialogOpens) {
  scope->actions().onAddWidget(1, 2, true);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"setEditing:true", "openAddWidgetDialog:1,2:top"}));
  EXPECT_TRUE(host.isEditingDashboard());
}

TEST_F(DashboardScopeActions, RemoveTakesTheFirstWidgetWithTheIdAndNothingForAnUnknownOne) {
  scope->actions().onRemoveWidget("no-such-widget");
  EXPECT_TRUE(host.calls.empty());
  scope->actions().onRemoveWidget(widget(2).id());
  EXPECT_EQ(host.calls, std::vector<std::string>{"removeWidget:" + widget(2).id()});
}

TEST_F(DashboardScopeActions, CopyWithChangesBuildsTheChatForTheWidgetsLaneAndSection) {
  auto useCase = std::make_shared<FakeCopyWidgetUseCase>();
  ScopedRegistration<CopyWidgetWithAdditionsUseCase> registration(useCase);
  const KestrunWidgetSpecV2 source = widget(1);
  const int x = static_cast<int>(source.layout().x), y = static_cast<int>(source.layout().y);
  scope->actions().onCopyWithChangesAt(source, MenuPosition{600, 300, 700, 400});
  const std::string opened = "showCopyWithAdditionsOverlay:" + source.id() + "@" + std::to_string(x) + "," +
                             std::to_string(y);
  ASSERT_EQ(host.calls, std::vector<std::string>{opened});
  ASSERT_TRUE(host.lastCopyPosition);
  EXPECT_EQ(host.lastCopyPosition->left, 600);
  auto* chat = qobject_cast<CopyWithAdditionsChatInterface*>(host.lastCopyChat.data());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->controller()->options().sourceWidget.id(), source.id());

  chat->controller()->submit("add a pace series");
  ASSERT_EQ(useCase->calls.size(), 1u);
  EXPECT_EQ(useCase->calls[0].z, x * 10 + y);  // the controller's next order value of that section
  useCase->succeed(test::realisticWidgets(5)[4]);
  const std::string made = test::realisticWidgets(5)[4].id();
  EXPECT_EQ(host.calls, (std::vector<std::string>{opened,
                                                  "addAiGeneratedWidgetToLayout:" + made + "@" + std::to_string(x) +
                                                      "," + std::to_string(y),
                                                  "hideCopyWithAdditionsOverlay"}));
  EXPECT_FALSE(host.overlayManager().copyWithAdditionsState());

  host.calls.clear();
  scope->actions().onCopyWithChanges(source);
  EXPECT_EQ(host.calls, std::vector<std::string>{opened});
  EXPECT_FALSE(host.lastCopyPosition);
}

TEST(DashboardScopeRenameDialog, PassesATrimmedNewNameOnceAndNothingElse) {
  struct Case {
    QString typed;
    const char* pressed;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"  Race block  ", "Rename", {"Race block"}},
      {"Base", "Rename", {}},
      {"  Base  ", "Rename", {}},
      {"   ", "Rename", {}},
      {"", "Rename", {}},
      {"Race block", "Cancel", {}},
  };
  auto window = makeWindow(1280, 800);
  for (const Case& c : cases) {
    std::vector<std::string> renamed;
    auto done = DashboardRenameDialog::show(window.get(), "Base",
                                            [&](const std::string& name) { renamed.push_back(name); });
    drain();
    auto* field = window->findChild<KestrunDenseTextField*>("dashboardNameField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Base");
    field->setText(c.typed);
    QAbstractButton* button = findButton(window.get(), c.pressed);
    ASSERT_NE(button, nullptr) << c.pressed;
    click(button);
    waitFor(done);
    EXPECT_EQ(renamed, c.expected) << c.typed.toStdString() << " / " << c.pressed;
  }
  // Dismissed by its barrier.
  std::vector<std::string> renamed;
  auto done = DashboardRenameDialog::show(window.get(), "Base", [&](const std::string& n) { renamed.push_back(n); });
  drain();
  window->findChild<KestrunDenseTextField*>("dashboardNameField")->setText("Other");
  for (auto* o : ModalOverlay::openOverlays(window.get())) o->finish(std::nullopt);
  waitFor(done);
  EXPECT_TRUE(renamed.empty());
}

TEST(DashboardScopeDeleteDialog, ConfirmsOnlyWithDelete) {
  auto window = makeWindow(1280, 800);
  for (const char* pressed : {"Cancel", "Delete"}) {
    int confirmed = 0;
    auto done = DashboardDeleteDialog::show(window.get(), [&] { ++confirmed; });
    drain();
    EXPECT_NE(findButton(window.get(), "Delete"), nullptr);
    click(findButton(window.get(), pressed));
    waitFor(done);
    EXPECT_EQ(confirmed, std::string(pressed) == "Delete" ? 1 : 0) << pressed;
  }
}

}  // namespace
}  // namespace kestrun
