// The state notifiers of the tiles: they copy their controller's values and notify only on real changes.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/features/home/dashboard_widget/widget_state_notifiers.h"
#include "widget_tile_fakes.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

TagModel tag(const std::string& id, const std::string& name, const std::string& color) {
  TagModel t;
  t.id = id;
  t.customName = name;
  t.color = color;
  return t;
}

TEST(WidgetStateNotifier, TableRowsEqualKeyByKeyNotifyNothing) {
  CleanTileServices clean;
  const auto spec = tileSpec("table-1", "table");
  auto controller = registerController<FakeTableController>(spec);
  controller->rowList = {{{"training.id", "a"}, {"training.distance", 10.5}}};
  ListWidgetStateNotifier notifier(spec);
  QSignalSpy spy(&notifier, &ListWidgetStateNotifier::changed);

  struct Case {
    const char* name;
    std::vector<Json> rows;
    bool notifies;
  };
  const Case cases[] = {
      {"same keys and values, another order", {{{"training.distance", 10.5}, {"training.id", "a"}}}, false},
      {"a value differs", {{{"training.id", "a"}, {"training.distance", 11.0}}}, true},
      {"an extra key", {{{"training.id", "a"}, {"training.distance", 11.0}, {"x", 1}}}, true},
      {"one more row", {{{"training.id", "a"}}, {{"training.id", "b"}}}, true},
  };
  for (const auto& c : cases) {
    spy.clear();
    controller->rowList = c.rows;
    controller->publish();
    EXPECT_EQ(spy.count(), c.notifies ? 1 : 0) << c.name;
  }
}

TEST(WidgetStateNotifier, TagsCompareByIdsInOrder) {
  CleanTileServices clean;
  const auto spec = tileSpec("table-1", "table");
  auto controller = registerController<FakeTableController>(spec);
  controller->tagList = {tag("t1", "Race", "#ff0000"), tag("t2", "Easy", "#00ff00")};
  ListWidgetStateNotifier notifier(spec);
  QSignalSpy spy(&notifier, &ListWidgetStateNotifier::changed);

  controller->tagList = {tag("t1", "Renamed", "#000000"), tag("t2", "", "bad")};
  controller->publish();
  EXPECT_EQ(spy.count(), 0) << "same ids in the same order, other names and colours";
  controller->tagList = {tag("t2", "Easy", "#00ff00"), tag("t1", "Race", "#ff0000")};
  controller->publish();
  EXPECT_EQ(spy.count(), 1) << "same ids in another order";
  EXPECT_TRUE(tagListEquals({tag("a", "x", "")}, {tag("a", "y", "#fff")}));
  EXPECT_FALSE(tagListEquals({tag("a", "x", "")}, {}));
}

TEST(WidgetStateNotifier, EqualLoadingFlagNotifiesNothingAndDisposingKeepsTheController) {
  CleanTileServices clean;
  const auto spec = tileSpec("stat-1", "statCard");
  auto controller = registerController<FakeTextQueryController>(spec);
  {
    QueryValueWidgetStateNotifier notifier(spec);
    QSignalSpy spy(&notifier, &QueryValueWidgetStateNotifier::changed);
    controller->publish();  // nothing changed
    EXPECT_EQ(spy.count(), 0);
    controller->loading = true;
    controller->publish();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(notifier.isLoading());
    controller->resultValue = TextQueryVariableResult{42195, 3};
    controller->loading = false;
    controller->publish();
    EXPECT_EQ(spy.count(), 2) << "two values changed, one notification";
    EXPECT_EQ(notifier.result()->itemCountForResult, 3);

    notifier.updateWidget(spec);  // an equal specification
    EXPECT_EQ(spy.count(), 2);
  }
  EXPECT_TRUE(ServiceContainer::instance().isRegistered<AbstractKestrunWidgetController>("stat-1"));
  controller->publish();  // no notifier listens any more
}

TEST(WidgetStateNotifier, ProgressBarDataNeedsMetricAndTarget) {
  CleanTileServices clean;
  const auto spec = tileSpec("bar-1", "progressBar", "Weekly distance");
  auto controller = registerController<FakeProgressController>(spec);
  ProgressBarWidgetStateNotifier notifier(spec);
  struct Case {
    std::optional<std::string> metric;
    std::optional<double> target;
    bool hasData;
  };
  const Case cases[] = {{std::nullopt, std::nullopt, false},
                        {std::nullopt, 50000.0, false},
                        {std::string(""), 50000.0, false},
                        {std::string("training.distance"), std::nullopt, false},
                        {std::string("training.distance"), 50000.0, true}};
  for (const auto& c : cases) {
    controller->metricKey = c.metric;
    controller->targetValue = c.target;
    controller->value = 31200;
    controller->publish();
    const auto data = notifier.progressBarData();
    ASSERT_EQ(data.has_value(), c.hasData) << c.metric.value_or("<none>");
    if (data) {
      EXPECT_EQ(*data, (ProgressBarData{31200, 50000, "training.distance", "Weekly distance"}));
    }
  }
}

TEST(WidgetStateNotifier, AMissingOrForeignControllerFailsTheConstructor) {
  CleanTileServices clean;
  const auto spec = tileSpec("bar-1", "progressBar");
  EXPECT_ANY_THROW(ProgressBarWidgetStateNotifier{spec});
  registerController<FakeTextQueryController>(spec);
  EXPECT_THROW(ProgressBarWidgetStateNotifier{spec}, WidgetControllerTypeError);
}

}  // namespace
}  // namespace kestrun
