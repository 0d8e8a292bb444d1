// The page of a secondary window: records by their domain type, registered views by the window id, the wait
// for the relational store and the errors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "app/shell/sub_window_content.h"
#include "core/data/database/kestrun_database.h"
#include "core/kernel/service_container.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/kestrun_page_with_actions.h"
#include "ui/navigation/navigation_registry.h"

namespace kestrun {
namespace {

QStringList shownTexts(QWidget* w) {
  QStringList out;
  for (auto* l : w->findChildren<ThemedLabel*>())
    if (!l->text().isEmpty() && !l->isHidden()) out.push_back(l->text());
  return out;
}

QString titleOf(QWidget* w) {
  auto* page = qobject_cast<KestrunPageWithActions*>(w);
  if (!page) page = w->findChild<KestrunPageWithActions*>();
  return page ? page->title() : QString();
}

class SubWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceContainer::instance().deleteAll();
    navigationRegistry().reset();
  }
  void TearDown() override {
    if (database_) database_->close();
    ServiceContainer::instance().deleteAll();
    navigationRegistry().reset();
  }
  void registerDatabase() {
    database_ = ServiceContainer::instance().put(std::make_shared<KestrunDatabase>(dir_.path().toStdString()));
  }
  std::unique_ptr<QWidget> build(const Json& args, std::optional<std::string> id = std::nullopt) {
    return std::unique_ptr<QWidget>(buildSubWindow(args, id ? id : std::optional<std::string>(args.value("id", ""))));
  }
  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> database_;
};

TEST_F(SubWindowTest, RecordWindowsByDomainType) {
  registerDatabase();
  struct Case {
    Json args;
    const char* text;
  };
  for (const Case& c : {Case{{{"id", "a"}, {"domainType", "DomainType.sleep"}}, "Sleep details not implemented"},
                        Case{{{"id", "a"}, {"domainType", "DomainType.sensing"}}, "Sensing details not implemented"},
                        Case{{{"id", "a"}, {"domainType", "DomainType.stress"}}, "Stress details not implemented"},
                        Case{{{"id", "a"}, {"domainType", "DomainType.body"}}, "Body details not implemented"},
                        Case{{{"id", "a"}, {"domainType", "sleep"}}, "Training session data is required"},
                        Case{{{"id", "a"}, {"domainType", "DomainType.activity"}}, "Activity data is required"}}) {
    auto window = build(c.args);
    EXPECT_TRUE(shownTexts(window.get()).contains(c.text)) << c.text;
    EXPECT_EQ(titleOf(window.get()), "Kestrun Window");
  }
  auto titled = build({{"id", "a"}, {"domainType", "DomainType.sleep"}, {"header", "Night of 7 March"}});
  EXPECT_EQ(titleOf(titled.get()), "Night of 7 March");
}

TEST_F(SubWindowTest, ARejectedRecordShowsItsErrorForm) {
  registerDatabase();
  auto window = build({{"id", "a"}, {"domainType", "DomainType.training"}, {"data", {{"start_time", 12}}}});
  const QStringList texts = shownTexts(window.get());
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts.front().startsWith("Error: ")) << texts.front().toStdString();
  auto activity = build({{"id", "a"}, {"domainType", "DomainType.activity"}, {"data", {{"date", "not a date"}}}});
  EXPECT_TRUE(shownTexts(activity.get()).front().startsWith("Error: "));

  // A readable record goes to the registered view.
  navigationRegistry().openers.activityDetailsView = [](const DateTime& date, const std::string&) {
    return new ThemedLabel(QString::fromStdString("activity of " + date.toIso8601String().substr(0, 10)),
                           [] { return appTheme().text.bodyMedium; });
  };
  auto day = build({{"id", "a"}, {"domainType", "DomainType.activity"}, {"data", {{"date", "2024-03-07T00:00:00.000"}}}});
  EXPECT_TRUE(shownTexts(day.get()).contains("activity of 2024-03-07"));
}

TEST_F(SubWindowTest, LoadingUntilTheStoreIsRegistered) {
  auto window = build({{"id", "a"}, {"domainType", "DomainType.sleep"}});
  auto* content = window->findChild<SubWindowContent*>();
  if (!content) content = qobject_cast<SubWindowContent*>(window.get());
  ASSERT_NE(content, nullptr);
  EXPECT_FALSE(content->isInitialized());
  EXPECT_TRUE(shownTexts(window.get()).contains("Loading..."));
  EXPECT_TRUE(window->findChild<KestrunPageWithActions*>()->backButton()->isHidden());
  registerDatabase();
  ASSERT_TRUE(QTest::qWaitFor([&] { return content->isInitialized(); }, 2000));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shownTexts(window.get()).contains("Sleep details not implemented"));
}

TEST_F(SubWindowTest, ViewWindowsByTheirId) {
  auto none = build(Json::object(), std::string("w1"));
  EXPECT_TRUE(shownTexts(none.get()).contains("Error loading window content"));
  auto views = std::make_shared<WindowWidgets>();
  (*views)["w1"] = [] { return new ThemedLabel("the view", [] { return appTheme().text.bodyMedium; }); };
  ServiceContainer::instance().put(views, "window_widgets");
  auto found = build(Json{{"header", "Charts"}}, std::string("w1"));
  EXPECT_TRUE(shownTexts(found.get()).contains("the view"));
  EXPECT_EQ(titleOf(found.get()), "Charts");
  auto missing = build(Json::object(), std::string("w2"));
  EXPECT_TRUE(shownTexts(missing.get()).contains("Window content not found"));
  auto noArguments = std::unique_ptr<QWidget>(buildSubWindow(std::nullopt, std::nullopt));
  EXPECT_TRUE(shownTexts(noArguments.get()).contains("Window arguments not found"));
}

}  // namespace
}  // namespace kestrun
