#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "ui/shared/notifications/floating_notifications.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {
struct FakeTimers {
  std::vector<std::pair<int, std::function<void()>>> pending;
  NotificationController::Scheduler scheduler() {
    return [this](int ms, std::function<void()> f) { pending.emplace_back(ms, std::move(f)); };
  }
  void fireAll() {
    auto due = std::move(pending);
    pending.clear();
    for (auto& [ms, f] : due) f();
  }
};
QStringList cardIds(QWidget* root) {
  QStringList ids;
  for (auto* c : root->findChildren<QWidget*>("notificationCard"))
    if (c->isVisibleTo(root)) ids << c->property("notificationId").toString();
  return ids;
}
}  // namespace

TEST(Notifications, DistinctIdsAutoDismissAndOrder) {
  FakeTimers timers;
  auto controller = std::make_shared<NotificationController>(timers.scheduler());
  const QString a = controller->show("one", "A", NotificationType::info);
  const QString b = controller->show("two", "B", NotificationType::success);  // same millisecond, own id
  const QString c = controller->show("three", "C", NotificationType::update, std::vector<NotificationAction>{});
  EXPECT_NE(a, b);
  ASSERT_EQ(controller->notifications().size(), 3u);
  EXPECT_EQ(timers.pending.size(), 2u);  // an empty action list is no automatic removal
  EXPECT_EQ(timers.pending[0].first, 5000);
  controller->dismiss(b);
  ASSERT_EQ(controller->notifications().size(), 2u);
  EXPECT_EQ(controller->notifications()[0].id, a);
  EXPECT_EQ(controller->notifications()[1].id, c);
  timers.fireAll();  // the timer of the closed one finds nothing
  ASSERT_EQ(controller->notifications().size(), 1u);
  EXPECT_EQ(controller->notifications()[0].id, c);
  controller->show("x", "X", NotificationType::error);
  controller->dismissAll();
  timers.fireAll();
  EXPECT_TRUE(controller->notifications().empty());
}

TEST(Notifications, CardsStackBottomRightAndCloseByTheirButton) {
  auto window = makeWindow(1000, 700);
  FakeTimers timers;
  auto controller = std::make_shared<NotificationController>(timers.scheduler());
  auto* floating = new FloatingNotifications(new QWidget(), controller, window.get());
  floating->setGeometry(window->rect());
  floating->show();
  bool updated = false;
  const QString first = controller->show("Version 2 is ready", "Update available", NotificationType::update,
                                         std::vector<NotificationAction>{{"Update Now", [&] { updated = true; }}, {"Later", [] {}}});
  const QString second = controller->show("Saved", "Done", NotificationType::success);
  const QString third = controller->show("Synced", "Sync", NotificationType::info);
  drain();
  EXPECT_EQ(cardIds(floating), QStringList({first, second, third}));
  QWidget* stack = floating->stack();
  EXPECT_EQ(stack->geometry().right(), window->width() - 16 - 1);
  EXPECT_EQ(stack->geometry().bottom(), window->height() - 16 - 1);
  click(findButton(floating, "Update Now"));
  EXPECT_TRUE(updated);
  EXPECT_EQ(controller->notifications().size(), 3u);  // the action decides; nothing removed by itself
  auto cards = floating->findChildren<QWidget*>("notificationCard");
  QWidget* middle = nullptr;
  for (auto* c : cards)
    if (c->property("notificationId").toString() == second) middle = c;
  ASSERT_NE(middle, nullptr);
  click(findButton(middle, "Close"));
  drain();
  EXPECT_EQ(cardIds(floating), QStringList({first, third}));
}
