// The multi-session map, its query controller, the bound content and the editor.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <future>

#include "core/features/training/components/map/multi_session_map_sessions.h"
#include "core/widget_spec/widget_query_scope.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "map_test_support.h"
#include "ui/features/training/components/map/map_session_context_menu.h"
#include "ui/features/training/components/map/multi_session_map.h"
#include "ui/features/training/components/map/multi_session_map_edit_view.h"
#include "ui/features/training/components/map/multi_session_map_with_query.h"
#include "ui/features/training/components/map/multi_session_map_with_query_controller.h"
#include "ui/kestrun_ui_library/kestrun_widgets/session_map/session_map_widget.h"
#include "ui/kestrun_ui_library/slippy_map/slippy_map_widget.h"

namespace kestrun {
namespace {

using namespace maps_test;

KestrunWidgetSpecV2 mapSpec(const std::string& id, Json presentation = Json{{"view", "sessionMap"}}) {
  return KestrunWidgetSpecV2::fromMap(Json{{"version", 2},
                                           {"id", id},
                                           {"title", "Recent runs"},
                                           {"layout", {{"x", 0}, {"y", 0}, {"z", 0}, {"width", 4}, {"height", 4}}},
                                           {"presentation", presentation},
                                           {"timeRange", {{"type", "pastRolling28Days"}}}});
}

std::shared_ptr<const std::vector<TrainingSessionWithTags>> shared(std::vector<TrainingSessionWithTags> s) {
  return std::make_shared<const std::vector<TrainingSessionWithTags>>(std::move(s));
}

MultiSessionMapInputs mapInputs(std::shared_ptr<const std::vector<TrainingSessionWithTags>> sessions,
                                MapColoringMode mode = MapColoringMode::cluster) {
  MultiSessionMapInputs in;
  in.sessions = std::move(sessions);
  in.configuration.coloringMode = mode;
  in.tileProviderFactory = [] { return std::make_shared<GeneratedTileProvider>(); };
  return in;
}

// The answers of the store for the sessions, as the controller's query gives them.
std::vector<TrainingSessionWithRoute> answersFor(const std::vector<TrainingSessionWithTags>& sessions) {
  std::vector<TrainingSessionWithRoute> out;
  for (const auto& s : sessions) {
    TrainingSessionWithRoute a;
    a.id = s.trainingSession.id;
    a.type = s.trainingSession.type;
    a.startTime = s.trainingSession.startTime;
    a.endTime = s.trainingSession.endTime;
    a.totalDistance = s.trainingSession.totalDistance;
    a.durationSeconds = 3600;
    for (const auto& [t, p] : s.trainingSession.sessions[0].laps[0].positionSamples) a.routePoints[a.id].push_back(p);
    a.tags = s.tags;
    out.push_back(std::move(a));
  }
  return out;
}

QPointF pointOnRoute(SessionMapWidget* map, const SessionRoute& r) { return map->map()->screenPosition(r.points[r.points.size() / 4]); }

void hover(QWidget* w, QPointF at) {
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

void tap(QWidget* w, QPointF at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST(MultiSessionMap, ClusterModeGroupsTwoPlacesAndHighlightsTheHoveredGroup) {
  MultiSessionMap map(mapInputs(shared(twoPlaceSessions())));
  ASSERT_EQ(map.grouping().groups.size(), 2u);
  EXPECT_EQ(map.grouping().groups[0].first, "cluster_0");
  EXPECT_EQ(map.buildRouteColor(map.grouping().routes[1], 1), map.buildRouteColor(map.grouping().routes[0], 0));
  EXPECT_NE(map.buildRouteColor(map.grouping().routes[3], 3), map.buildRouteColor(map.grouping().routes[0], 0));
  map.resize(900, 600);
  map.show();
  SessionMapWidget* sm = map.sessionMap();
  ASSERT_TRUE(awaitUntil([&] { return sm->zoomApplied(); }));
  QApplication::processEvents();
  // Tampere's routes are near the top of the fitted view; hover one.
  const SessionRoute tre = map.grouping().routes[4];
  hover(sm->map(), pointOnRoute(sm, tre));
  ASSERT_EQ(map.highlightedRoutes().size(), 3u);
  for (const auto& r : map.highlightedRoutes()) EXPECT_EQ(r.sessionId.rfind("tre-", 0), 0u);
  // The highlight stays when the pointer leaves.
  hover(sm->map(), {5, 590});
  EXPECT_EQ(map.highlightedRoutes().size(), 3u);
  EXPECT_EQ(sm->hoverCard(), nullptr);
}

TEST(MultiSessionMap, ATapSelectsARouteWhoseCardOpensTheSession) {
  std::vector<std::string> opened;
  auto in = mapInputs(shared(twoPlaceSessions()));
  in.onOpenSession = [&](const TrainingSessionWithTags& s) { opened.push_back(s.trainingSession.id); };
  MultiSessionMap map(in);
  map.resize(900, 600);
  map.show();
  SessionMapWidget* sm = map.sessionMap();
  ASSERT_TRUE(awaitUntil([&] { return sm->zoomApplied(); }));
  QApplication::processEvents();
  const QPointF at = pointOnRoute(sm, map.grouping().routes[0]);
  hover(sm->map(), at);
  tap(sm->map(), at);
  ASSERT_TRUE(map.selectedRoute().has_value());
  EXPECT_EQ(map.selectedRoute()->sessionId.rfind("hki-", 0), 0u);
  ASSERT_NE(sm->selectedCard(), nullptr);
  QWidget* row = sm->selectedCard()->findChild<QWidget*>("openSessionRow");
  ASSERT_NE(row, nullptr);
  bool hasOpen = false;
  for (auto* l : row->findChildren<QLabel*>()) hasOpen |= l->text() == "Open session";
  EXPECT_TRUE(hasOpen);
  auto* card = static_cast<MapInfoCard*>(sm->selectedCard());
  QTest::mouseClick(card->body(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(opened, std::vector<std::string>{map.selectedRoute()->sessionId});
  // A tap away from the routes clears the selection.
  tap(sm->map(), {450, 20});
  EXPECT_FALSE(map.selectedRoute().has_value());
}

TEST(MultiSessionMap, CardsWithoutAnOpenActionAndTheirLines) {
  MultiSessionMap map(mapInputs(shared(twoPlaceSessions())));
  const SessionRoute& r = map.grouping().routes[0];
  auto texts = [](QWidget* w) {
    QStringList out;
    for (auto* l : w->findChildren<QLabel*>()) out << l->text();
    delete w;
    return out;
  };
  const QStringList selected = texts(map.buildSessionOverlay(r));
  EXPECT_FALSE(selected.contains("Open session"));
  EXPECT_TRUE(selected.contains("Distance: 10.23 km"));
  EXPECT_TRUE(selected.contains("Date: 2024-05-01"));
  EXPECT_TRUE(selected.contains("Tags:"));
  for (const Json& count : {Json(), Json(0), Json(2.5), Json("3")}) {
    MapOverlayInfo info;
    if (!count.is_null()) info.values["similarCount"] = count;
    EXPECT_FALSE(texts(map.buildHoverOverlay(r, info)).join("|").contains("Similar sessions")) << count.dump();
  }
  MapOverlayInfo two;
  two.values["similarCount"] = 2;
  EXPECT_TRUE(texts(map.buildHoverOverlay(r, two)).contains("Similar sessions: 2"));
}

TEST(MultiSessionMap, RegroupsOnlyForANewListOrAnotherConfiguration) {
  auto sessions = shared(twoPlaceSessions());
  MultiSessionMap map(mapInputs(sessions));
  EXPECT_EQ(map.groupingRuns(), 1);
  map.setInputs(mapInputs(sessions));
  EXPECT_EQ(map.groupingRuns(), 1);
  auto wider = mapInputs(sessions);
  wider.configuration.routeStrokeWidth = 5;
  map.setInputs(wider);
  EXPECT_EQ(map.groupingRuns(), 2);
  map.setInputs(mapInputs(shared(twoPlaceSessions())));
  EXPECT_EQ(map.groupingRuns(), 3);
}

TEST(MultiSessionMap, ContextMenuOffersBothActionsAtThePointer) {
  int shown = 0, full = 0;
  const auto items = MapSessionContextMenu::items([&] { ++shown; }, [&] { ++full; });
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Show training session");
  EXPECT_EQ(items[1].label, "Show full screen");
  items[0].onTap();
  items[1].onTap();
  EXPECT_EQ(shown + full, 2);
  const KestrunMenuPosition p = MapSessionContextMenu::positionFor({100, 40}, {800, 600});
  EXPECT_EQ(p.left, 100);
  EXPECT_EQ(p.top, 40);
  EXPECT_EQ(p.right, 700);
  EXPECT_EQ(p.bottom, 560);
  // "Show full screen" selects the route made afresh from the session.
  MultiSessionMap map(mapInputs(shared(twoPlaceSessions())));
  map.handleShowFullScreen(map.grouping().routes[2]);
  ASSERT_TRUE(map.selectedRoute());
  EXPECT_EQ(map.selectedRoute()->sessionId, "hki-2");
}

class MapControllerTest : public ::testing::Test {
 protected:
  void TearDown() override { ServiceContainer::instance().remove<AbstractKestrunWidgetController>("map1"); }

  static void await(QFuture<void> f) { ASSERT_TRUE(awaitUntil([&] { return f.isFinished(); })); }
};

TEST_F(MapControllerTest, OnlyTheNewestFetchIsApplied) {
  const auto helsinki = answersFor({twoPlaceSessions()[0]});
  const auto tampere = answersFor({twoPlaceSessions()[3]});
  std::promise<void> firstMayEnd;
  std::shared_future<void> gate = firstMayEnd.get_future().share();
  std::atomic<int> calls = 0;
  std::promise<void> firstEntered;
  auto query = [&](const DateTime&, const DateTime&, const std::vector<KestrunFilter>&, std::optional<int64_t>) {
    if (calls++ == 0) {
      firstEntered.set_value();
      gate.wait();  // the slow first fetch
      return Result<std::vector<TrainingSessionWithRoute>>::success(helsinki);
    }
    return Result<std::vector<TrainingSessionWithRoute>>::success(tampere);
  };
  MultiSessionMapWithQueryController controller(mapSpec("map1"), query);
  QFuture<void> first = controller.fetchData();
  // The second fetch starts once the first one's query runs, so the slow query is the first fetch's.
  ASSERT_EQ(firstEntered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  QFuture<void> second = controller.fetchData();
  await(second);
  ASSERT_EQ(controller.sessions()->size(), 1u);
  EXPECT_EQ(controller.sessions()->front().trainingSession.id, "tre-0");
  EXPECT_FALSE(controller.loading());
  firstMayEnd.set_value();
  await(first);
  EXPECT_EQ(controller.sessions()->front().trainingSession.id, "tre-0");
  EXPECT_FALSE(controller.loading());
}

TEST_F(MapControllerTest, FailureShowsTheErrorAndLimitAndRangeReachTheQuery) {
  std::optional<int64_t> askedLimit;
  DateTime askedStart;
  bool fail = true;
  auto query = [&](const DateTime& start, const DateTime&, const std::vector<KestrunFilter>&, std::optional<int64_t> limit) {
    askedLimit = limit;
    askedStart = start;
    if (fail) return Result<std::vector<TrainingSessionWithRoute>>::failure({"disk I/O error"});
    return Result<std::vector<TrainingSessionWithRoute>>::success(answersFor(twoPlaceSessions()));
  };
  auto controller = getOrCreateWidgetController<MultiSessionMapWithQueryController>("map1", [&] {
    return std::make_shared<MultiSessionMapWithQueryController>(
        mapSpec("map1", Json{{"view", "sessionMap"}, {"coloringMode", "tag"}, {"maxItems", 5}}), query);
  });
  EXPECT_EQ(controller->mapConfiguration().coloringMode, MapColoringMode::tag);
  EXPECT_EQ(controller->limit(), 5);
  MultiSessionMapWithQuery content("map1", {}, buildDashboardMultiSessionMap);
  // Registration starts the first load after the first frame.
  ASSERT_TRUE(awaitUntil([&] { return askedLimit.has_value() && !controller->loading(); }));
  EXPECT_EQ(askedLimit, 5);
  EXPECT_EQ(askedStart, controller->dateRange().start);
  EXPECT_TRUE(controller->failed());
  EXPECT_EQ(controller->errorMessage(), "Failed to load map data. Please try again.");
  EXPECT_TRUE(controller->sessions()->empty());
  EXPECT_EQ(content.face(), MultiSessionMapWithQuery::Face::failed);
  fail = false;
  await(controller->fetchData());
  EXPECT_EQ(content.face(), MultiSessionMapWithQuery::Face::map);
  EXPECT_EQ(controller->sessions()->size(), 6u);
  auto* map = qobject_cast<MultiSessionMap*>(content.content());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->grouping().routes.size(), 6u);

  // Another presentation: the default configuration and no limit.
  controller->updateWidget(mapSpec("map1", Json{{"view", "note"}}), false);
  EXPECT_EQ(controller->mapConfiguration(), TrainingSessionMapConfiguration{});
  EXPECT_FALSE(controller->limit().has_value());
}

TEST_F(MapControllerTest, EditorWritesTheModeAndFiltersAsWholeSpecifications) {
  std::vector<KestrunWidgetSpecV2> changes;
  const KestrunWidgetSpecV2 spec =
      mapSpec("map1", Json{{"view", "sessionMap"}, {"useDBScan", false}, {"dbscanMinPoints", 3}, {"maxItems", 7}});
  MultiSessionMapEditView editor(spec, [&](const KestrunWidgetSpecV2& s) { changes.push_back(s); });
  editor.chooseMode(MapColoringMode::sportType);  // the current one: nothing
  EXPECT_TRUE(changes.empty());
  QTest::mouseClick(editor.modeRow(MapColoringMode::tag), Qt::LeftButton);
  ASSERT_EQ(changes.size(), 1u);
  const auto* p = changes[0].presentationAs<SessionMapPresentation>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->coloringMode, MapColoringMode::tag);
  EXPECT_FALSE(p->useDBScan);
  EXPECT_EQ(p->dbscanMinPoints, 3);
  EXPECT_EQ(p->maxItems, 7);
  EXPECT_EQ(changes[0].title(), "Recent runs");
}

TEST(MultiSessionMapSessionsUi, MinimalSessionsFeedTheMap) {
  const auto answers = answersFor(twoPlaceSessions());
  const auto sessions = toTrainingSessionsWithTags(answers);
  ASSERT_EQ(sessions.size(), 6u);
  EXPECT_EQ(sessions[0].tags.size(), 2u);
  MultiSessionMap map(mapInputs(shared(sessions)));
  EXPECT_EQ(map.grouping().groups.size(), 2u);
}

}  // namespace
}  // namespace kestrun
