#include "core/chart_sync/chart_hover_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace kestrun {
namespace {

using std::chrono::minutes;

// Runs the queued sync of the bus: one turn of the event loop.
void nextTurn() { QCoreApplication::processEvents(); }

DateTime at(int h, int m) { return DateTime::local(2024, 6, 1, h, m); }
double millis(const DateTime& t) { return static_cast<double>(t.millisecondsSinceEpoch()); }

class ChartHoverBusTest : public ::testing::Test {
 protected:
  ChartHoverBus bus;
  ChartHoverController a, b, c;

  void subscribe(const char* id, ChartHoverController& controller, ChartAxisType type = ChartAxisType::dateTime,
                 std::optional<DateTime> start = std::nullopt, std::optional<DateTime> end = std::nullopt) {
    bus.subscribe({id, type, &controller, start, end});
  }
  ChartHoverEvent instant(const char* source, const DateTime& t) { return {source, ChartAxisType::dateTime, t, 7}; }
};

TEST_F(ChartHoverBusTest, TheActiveChartMovesItsPeersOneTurnLater) {
  subscribe("a", a);
  subscribe("b", b);
  subscribe("c", c, ChartAxisType::elapsed, at(10, 0));
  bus.setActiveChart("a");
  a.showAtX(1);  // the publisher's own cursor
  bus.publishHover(instant("a", at(12, 0)));
  EXPECT_FALSE(b.highlightX());  // nothing before the event loop turns
  nextTurn();
  EXPECT_EQ(b.highlightX(), millis(at(12, 0)));
  EXPECT_EQ(a.highlightX(), 1);     // never its own publisher
  EXPECT_FALSE(c.highlightX());     // nor a chart sharing elapsed time

  // Events of any other chart are dropped.
  bus.publishHover(instant("b", at(13, 0)));
  nextTurn();
  EXPECT_EQ(a.highlightX(), 1);
  bus.clearActiveChart("a");
  bus.publishHover(instant("a", at(13, 0)));
  nextTurn();
  EXPECT_FALSE(b.highlightX());
}

TEST_F(ChartHoverBusTest, APublishFromInsideAReceiverIsDropped) {
  subscribe("a", a);
  subscribe("b", b);
  subscribe("c", c);
  bus.setActiveChart("a");
  int echoes = 0;
  // A move of b reaches code that publishes for the active chart while the bus is syncing.
  QObject::connect(&b, &ChartHoverController::changed, [&] {
    ++echoes;
    bus.publishHover(instant("a", at(15, 0)));
  });
  bus.publishHover(instant("a", at(12, 0)));
  nextTurn();
  nextTurn();
  EXPECT_EQ(echoes, 1);
  EXPECT_EQ(c.highlightX(), millis(at(12, 0)));  // the echo never reached c
  // Two events of one turn are both applied, in order.
  QObject::disconnect(&b, nullptr, nullptr, nullptr);
  bus.publishHover(instant("a", at(16, 0)));
  bus.publishHover(instant("a", at(17, 0)));
  nextTurn();
  EXPECT_EQ(c.highlightX(), millis(at(17, 0)));
}

TEST_F(ChartHoverBusTest, ElapsedTimeIsClampedToTheReceiversSpan) {
  struct Case {
    Duration offset;
    bool withEnd;
    DateTime expected;
    bool clamped;
  };
  const Case cases[] = {{minutes(45), true, at(10, 30), true},
                        {minutes(5), true, at(10, 5), false},
                        {minutes(-5), true, at(10, 0), true},
                        {minutes(-5), false, at(9, 55), false}};
  for (const auto& k : cases) {
    ChartHoverController receiver;
    applyChartHoverEvent(receiver, {"x", ChartAxisType::elapsed, k.offset, 0},
                         k.withEnd ? std::optional(at(10, 30)) : std::nullopt, at(10, 0));
    EXPECT_EQ(receiver.highlightX(), millis(k.expected)) << k.offset.count();
    EXPECT_EQ(receiver.isClamped(), k.clamped) << k.offset.count();
  }
  // The wrong kind of x, or no start, leaves the cursor alone.
  ChartHoverController untouched;
  applyChartHoverEvent(untouched, {"x", ChartAxisType::elapsed, at(10, 0), 0}, std::nullopt, at(10, 0));
  applyChartHoverEvent(untouched, {"x", ChartAxisType::elapsed, minutes(1), 0}, std::nullopt, std::nullopt);
  applyChartHoverEvent(untouched, {"x", ChartAxisType::dateTime, minutes(1), 0}, std::nullopt, std::nullopt);
  EXPECT_FALSE(untouched.highlightX());

  // Through the bus: two workouts compared on elapsed time.
  subscribe("a", a, ChartAxisType::elapsed, at(8, 0));
  subscribe("b", b, ChartAxisType::elapsed, at(10, 0), at(10, 30));
  bus.setActiveChart("a");
  bus.publishHover({"a", ChartAxisType::elapsed, minutes(5), 0});
  nextTurn();
  EXPECT_EQ(b.highlightX(), millis(at(10, 5)));
}

TEST_F(ChartHoverBusTest, ActiveChartChangesHideCursors) {
  subscribe("a", a);
  subscribe("b", b);
  a.showAtX(1);
  b.showAtX(2);
  bus.setActiveChart("nobody");  // an id without a subscription hides every cursor
  EXPECT_FALSE(a.highlightX() || b.highlightX());
  bus.setActiveChart("a");
  a.showAtX(1);
  b.showAtX(2);
  bus.clearActiveChart("b");  // not the active chart: every cursor hides, a stays active
  EXPECT_FALSE(a.highlightX() || b.highlightX());
  EXPECT_EQ(bus.activeChartId(), "a");
  b.showAtX(2);
  bus.unsubscribe("a");  // the active chart goes; other cursors stay
  EXPECT_FALSE(bus.activeChartId());
  EXPECT_EQ(b.highlightX(), 2);
}

TEST_F(ChartHoverBusTest, SubscriptionsKeepTheirPlace) {
  subscribe("a", a);
  subscribe("b", b);
  subscribe("a", c, ChartAxisType::elapsed);  // replaces a in place, dropping its old controller
  const auto subscribers = bus.subscribers();
  ASSERT_EQ(subscribers.size(), 2u);
  EXPECT_EQ(subscribers[0].chartId, "a");
  EXPECT_EQ(subscribers[0].hoverController, &c);
  EXPECT_EQ(subscribers[0].toString(), "ChartSubscription(chartId: a, axisType: ChartAxisType.elapsed)");
  bus.unsubscribe("a");
  EXPECT_EQ(subscribers.size(), 2u);  // a copy
  EXPECT_EQ(bus.subscribers().size(), 1u);
  // A chart that goes away without unsubscribing is skipped.
  {
    ChartHoverController gone;
    subscribe("gone", gone);
  }
  bus.setActiveChart("b");
  bus.publishHover(instant("b", at(9, 0)));
  nextTurn();
  bus.setActiveChart("b");
  bus.onClose();
  EXPECT_TRUE(bus.subscribers().empty());
  EXPECT_FALSE(bus.activeChartId());
  EXPECT_EQ(instant("a", DateTime::local(2024, 6, 1, 12)).toString(),
            "ChartHoverEvent(source: a, axisType: ChartAxisType.dateTime, x: " +
                DateTime::local(2024, 6, 1, 12).toString() + ", y: 7.0)");
  const ChartHoverEvent elapsed{"a", ChartAxisType::elapsed, minutes(-5), 1.5};
  EXPECT_EQ(elapsed.toString(), "ChartHoverEvent(source: a, axisType: ChartAxisType.elapsed, x: -0:05:00.000000, y: 1.5)");
}

}  // namespace
}  // namespace kestrun
