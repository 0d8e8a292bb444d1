#include <QLabel>

#include "navigation_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/navigation/kestrun_page_with_actions.h"
#include "ui/navigation/mobile_navigation_helper.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

class AppNavigator : public ::testing::Test {
 protected:
  void SetUp() override {
    ThemeManager::instance().setDarkMode(false);
    ThemeManager::instance().install();
    home_ = new QLabel("home");
    navigator_ = std::make_unique<KestrunAppNavigator>(home_);
    navigator_->resize(1000, 800);
    navigator_->show();
    drain();
  }
  KestrunPageWithActions* top() const { return qobject_cast<KestrunPageWithActions*>(navigator_->topPage()); }

  QLabel* home_;
  std::unique_ptr<KestrunAppNavigator> navigator_;
};

QList<QString> labels(const QList<QWidget*>& widgets) {
  QList<QString> out;
  for (QWidget* w : widgets)
    if (auto* b = qobject_cast<KestrunLabelButton*>(w)) out << b->label();
  return out;
}

}  // namespace

TEST_F(AppNavigator, PushCompletesWithThePoppedValue) {
  EXPECT_EQ(KestrunAppNavigator::current(), navigator_.get());
  EXPECT_EQ(KestrunAppNavigator::of(home_), navigator_.get());
  QFuture<QVariant> first = MobileNavigationHelper::push(new QLabel("a"), "A");
  QFuture<QVariant> second = MobileNavigationHelper::push(new QLabel("b"), "B");
  EXPECT_EQ(navigator_->depth(), 2);
  EXPECT_EQ(top()->title(), "B");
  navigator_->pop(QVariant(42));
  ASSERT_TRUE(second.isFinished());
  EXPECT_EQ(second.result(), QVariant(42));
  EXPECT_FALSE(first.isFinished());
  EXPECT_EQ(top()->title(), "A");
  // The back button pops its own page; with nothing pushed, popping does nothing.
  QTest::mouseClick(top()->backButton(), Qt::LeftButton);
  ASSERT_TRUE(first.isFinished());
  EXPECT_FALSE(first.result().isValid());
  EXPECT_EQ(navigator_->topPage(), home_);
  navigator_->pop();
  EXPECT_EQ(navigator_->topPage(), home_);
  // A page still pushed when the navigator goes completes with no value.
  QFuture<QVariant> orphan = MobileNavigationHelper::push(new QLabel("c"), "C");
  navigator_.reset();
  EXPECT_TRUE(orphan.isFinished());
}

TEST_F(AppNavigator, WithoutANavigatorPushFailsWithAStateError) {
  navigator_.reset();
  ASSERT_EQ(KestrunAppNavigator::current(), nullptr);
  QPointer<QLabel> view = new QLabel("x");
  try {
    MobileNavigationHelper::push(view, "X");
    FAIL() << "expected a state error";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "No navigator context is available for mobile push.");
  }
  EXPECT_TRUE(view.isNull());
  EXPECT_THROW(MobileNavigationHelper::to(new QLabel("y"), "Y"), StateError);
}

TEST_F(AppNavigator, ActionsComeFromTheWidgetBuilderTheListBuilderOrTheList) {
  MobilePageOptions options;
  options.actions.actions = {new KestrunTextButton("Plain")};
  options.actions.actionsBuilder = [](QWidget*) -> std::optional<QList<QWidget*>> { return std::nullopt; };
  MobileNavigationHelper::push(new QLabel("a"), "A", options);
  EXPECT_EQ(labels(top()->actionWidgets()), (QList<QString>{"Plain"}));

  MobilePageOptions built;
  built.actions.actions = {new KestrunTextButton("Plain")};
  built.actions.actionsBuilder = [](QWidget*) -> std::optional<QList<QWidget*>> {
    return QList<QWidget*>{new KestrunTextButton("Built")};
  };
  MobileNavigationHelper::push(new QLabel("b"), "B", built);
  EXPECT_EQ(labels(top()->actionWidgets()), (QList<QString>{"Built"}));

  // The widget builder runs on the first frame and once more right after it, so what the page registered
  // during its first build shows on the second.
  bool registered = false;
  MobilePageOptions deferred;
  deferred.actions.actionsWidgetBuilder = [&registered](QWidget*) -> QWidget* {
    auto* w = new KestrunTextButton(registered ? "Ready" : "Waiting");
    registered = true;
    return w;
  };
  MobileNavigationHelper::push(new QLabel("c"), "C", deferred);
  auto* builder = qobject_cast<DeferredActionsBuilder*>(top()->actionWidgets().value(0));
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(builder->buildCount(), 1);
  drain();
  EXPECT_EQ(builder->buildCount(), 2);
  EXPECT_EQ(qobject_cast<KestrunTextButton*>(builder->built())->label(), "Ready");
  drain();
  EXPECT_EQ(builder->buildCount(), 2);  // once only
}

TEST_F(AppNavigator, TitleStylesFollowTheWidthAndTheAssistantHeader) {
  MobileNavigationHelper::push(new QLabel("a"), "Settings");
  drain();
  EXPECT_EQ(top()->titleLabel()->font().weight(), QFont::DemiBold);
  EXPECT_EQ(top()->titleLabel()->alignment() & Qt::AlignLeft, Qt::AlignLeft);
  navigator_->resize(700, 800);
  drain();
  EXPECT_EQ(top()->titleLabel()->font().weight(), appTheme().text.titleLarge.weight);

  MobilePageOptions ai;
  ai.useKestrunAiHeader = true;
  MobileNavigationHelper::push(new QLabel("chat"), "Kestrun AI", ai);
  EXPECT_EQ(top()->titleLabel()->palette().color(QPalette::WindowText), QColor(0xFFC2185B));
  EXPECT_EQ(top()->titleLabel()->font().weight(), QFont::DemiBold);
  ThemeManager::instance().setDarkMode(true);
  drain();
  EXPECT_EQ(top()->titleLabel()->palette().color(QPalette::WindowText), QColor(0xFFFECACA));
  ThemeManager::instance().setDarkMode(false);
  // `to` never uses the assistant's header.
  MobileNavigationHelper::to(new QLabel("chat"), "Kestrun AI", ai);
  EXPECT_NE(top()->titleLabel()->palette().color(QPalette::WindowText), QColor(0xFFC2185B));
}

TEST_F(AppNavigator, BackClosesAShowingSnackbarBeforePopping) {
  KestrunToaster::install(navigator_.get());
  MobileNavigationHelper::push(new QLabel("a"), "A");
  showKestrunInfoSnackbar(navigator_.get(), "Saved");
  ASSERT_NE(KestrunToaster::of(navigator_.get())->currentToast(), nullptr);
  KestrunAppNavigator::back();
  EXPECT_EQ(KestrunToaster::of(navigator_.get())->currentToast(), nullptr);
  EXPECT_EQ(navigator_->depth(), 1);
  KestrunAppNavigator::back();
  EXPECT_EQ(navigator_->depth(), 0);
  KestrunAppNavigator::back();  // nothing to pop
  EXPECT_EQ(navigator_->topPage(), home_);
}
