// The session map widget: empty state, the camera fit, route styles, hover, taps and the overlay positions.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "map_test_support.h"
#include "ui/kestrun_ui_library/kestrun_widgets/session_map/map_controls.h"
#include "ui/kestrun_ui_library/kestrun_widgets/session_map/session_map_widget.h"
#include "ui/kestrun_ui_library/slippy_map/slippy_map_widget.h"
#include "ui/shared/data_display/small_data_pieces.h"

namespace kestrun {
namespace {

using namespace maps_test;

SessionRoute route(const std::string& id, std::vector<GeoPoint> points) {
  SessionRoute r;
  r.sessionId = id;
  r.points = std::move(points);
  if (!r.points.empty()) {
    r.startPosition = r.points.front();
    r.endPosition = r.points.back();
  }
  return r;
}

std::vector<GeoPoint> eastward(double lat, double lng0, double lng1, int n = 50) {
  std::vector<GeoPoint> points;
  for (int i = 0; i < n; ++i) points.push_back({lat, lng0 + (lng1 - lng0) * i / (n - 1)});
  return points;
}

SessionMapInputs baseInputs(std::vector<SessionRoute> routes) {
  SessionMapInputs in;
  in.routes = std::move(routes);
  in.tileProviderFactory = [] { return std::make_shared<GeneratedTileProvider>(); };
  return in;
}

void moveMouse(QWidget* w, QPointF at) {
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

void click(QWidget* w, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST(SlippyMapSessionMap, NoRoutesShowsTheNoticeAtZoomThreeWithoutFitting) {
  SessionMapWidget map(baseInputs({}));
  map.resize(456, 356);
  map.show();
  QApplication::processEvents();
  EXPECT_EQ(map.map()->camera().zoom, 3);
  EXPECT_EQ(map.map()->camera().center, (GeoPoint{0, 0}));
  EXPECT_FALSE(map.zoomApplied());
  ASSERT_NE(map.noDataOverlay(), nullptr);
  EXPECT_EQ(map.noDataOverlay()->message(), "No position data available");
  EXPECT_NE(map.zoomControls(), nullptr);
  EXPECT_EQ(map.zoomControls()->pos(), QPoint(16, 16));
  EXPECT_TRUE(map.map()->hitValuesAt({228, 178}).empty());
}

TEST(SlippyMapSessionMap, FitsTheCameraToTheRoutesAfterTheFrame) {
  struct Case {
    std::vector<SessionRoute> routes;
    GeoPoint center;
    double zoom;
  };
  const Case cases[] = {
      {{route("a", eastward(0, 0, 1))}, {0, 0.5}, 9.1357092861044},           // the Part's example
      {{route("a", {{60.17, 24.94}, {60.17, 24.94}}), route("b", {{60.17, 24.94}})}, {60.17, 24.94}, 15},
  };
  for (const auto& c : cases) {
    SessionMapWidget map(baseInputs(c.routes));
    map.resize(456, 356);
    map.show();
    ASSERT_TRUE(awaitUntil([&] { return map.zoomApplied() && std::abs(map.map()->camera().zoom - c.zoom - 0.0001) < 1e-9; }));
    EXPECT_NEAR(map.map()->camera().center.latitude, c.center.latitude, 1e-9);
    EXPECT_NEAR(map.map()->camera().center.longitude, c.center.longitude, 1e-9);
    EXPECT_EQ(map.noDataOverlay(), nullptr);
  }
}

TEST(SlippyMapSessionMap, LapsDrawAndFitWhileTheCentreEstimateUsesPoints) {
  SessionRoute r = route("a", eastward(10, 10, 10.01));
  r.laps = {{eastward(0, 0, 1), DateTime(), DateTime()}};
  SessionMapWidget map(baseInputs({r}));
  EXPECT_NEAR(map.map()->camera().center.latitude, 10, 1e-9);  // before the fit: the points' mean
  map.resize(456, 356);
  map.show();
  ASSERT_TRUE(awaitUntil([&] { return map.zoomApplied(); }));
  ASSERT_TRUE(awaitUntil([&] { return std::abs(map.map()->camera().center.longitude - 0.5) < 1e-9; }));
}

TEST(SlippyMapSessionMap, NewDataAfterNoneFitsAgainButLaterDataKeepsTheCamera) {
  SessionMapWidget map(baseInputs({}));
  map.resize(456, 356);
  map.show();
  map.setInputs(baseInputs({route("a", eastward(0, 0, 1))}));
  ASSERT_TRUE(awaitUntil([&] { return map.zoomApplied(); }));
  const double fitted = map::sessionMapZoomForBounds({0, 0, 0, 1}, 456, 356) + 0.0001;
  ASSERT_TRUE(awaitUntil([&] { return std::abs(map.map()->camera().zoom - fitted) < 1e-9; }));  // the second step
  map.map()->moveCamera({0, 0.5}, 5);
  map.setInputs(baseInputs({route("b", eastward(20, 20, 20.1))}));
  QApplication::processEvents();
  EXPECT_EQ(map.map()->camera().zoom, 5);
  map.setInputs(baseInputs({}));
  map.setInputs(baseInputs({route("b", eastward(20, 20, 20.1))}));
  ASSERT_TRUE(awaitUntil([&] { return map.map()->camera().zoom > 10; }));
}

TEST(SlippyMapSessionMap, EmphasisAndDimmingOfRoutes) {
  const auto a = route("a", eastward(60.17, 24.90, 24.95)), b = route("b", eastward(60.175, 24.90, 24.95)),
             c = route("c", eastward(60.18, 24.90, 24.95));
  SessionMapInputs in = baseInputs({a, b, c});
  in.routeColorBuilder = [](const SessionRoute& r, int) { return r.sessionId == "a" ? QColor(Qt::red) : QColor(Qt::blue); };
  in.highlightedRoutes = {b};
  in.hoveredSessionId = "a";  // hovered elsewhere: focused
  SessionMapWidget map(in);
  ASSERT_TRUE(map.externallyHoveredRoute().has_value());
  const auto focused = map.styleOf(0), emphasised = map.styleOf(1), other = map.styleOf(2);
  EXPECT_EQ(focused.width, 6);
  EXPECT_EQ(focused.haloWidth, 9);
  EXPECT_EQ(emphasised.width, 5);
  EXPECT_EQ(emphasised.haloWidth, 8);
  EXPECT_EQ(emphasised.color.alphaF(), 1.0f);
  EXPECT_EQ(other.width, 4);
  EXPECT_FALSE(other.haloWidth);
  EXPECT_NEAR(other.color.alphaF(), 0.3, 0.01);
  in.hoveredSessionId.reset();
  in.highlightedRoutes.clear();
  map.setInputs(in);
  EXPECT_NEAR(map.styleOf(2).color.alphaF(), 1.0, 1e-6);  // nothing focused: nothing dimmed
}

TEST(SlippyMapSessionMap, HoverTapAndContextMenuFollowTheRouteUnderThePointer) {
  const auto a = route("a", eastward(60.17, 24.90, 24.95, 400)), b = route("b", eastward(60.16, 24.90, 24.95, 400));
  SessionMapInputs in = baseInputs({a, b});
  std::vector<std::optional<std::string>> hovers;
  std::vector<std::string> taps;
  std::vector<GeoPoint> mapTaps, positions;
  std::vector<std::string> menus;
  in.onRouteHover = [&](const std::optional<SessionRoute>& r) { hovers.push_back(r ? std::optional(r->sessionId) : std::nullopt); };
  in.onHoverPosition = [&](const std::string&, const GeoPoint& p) { positions.push_back(p); };
  in.onRouteTap = [&](const SessionRoute& r) { taps.push_back(r.sessionId); };
  in.onMapTap = [&](const GeoPoint& p) { mapTaps.push_back(p); };
  in.onRouteContextMenu = [&](QWidget*, const SessionRoute& r, const QPoint&) { menus.push_back(r.sessionId); };
  in.hoverInfoBuilder = [](const SessionRoute& r, const MapOverlayInfo& info) {
    EXPECT_TRUE(info.values.contains("similarCount") && info.values.contains("isSecondaryHover"));
    return new QLabel(QString::fromStdString(r.sessionId));
  };
  in.sessionInfoBuilder = [](const SessionRoute& r, const MapOverlayInfo&) { return new QLabel(QString::fromStdString(r.sessionId)); };
  SessionMapWidget map(in);
  map.resize(800, 600);
  map.show();
  ASSERT_TRUE(awaitUntil([&] { return map.zoomApplied(); }));
  QApplication::processEvents();
  SlippyMapWidget* m = map.map();
  const QPointF onA = m->screenPosition({60.17, 24.925});
  moveMouse(m, onA + QPointF(0, 3));
  moveMouse(m, onA + QPointF(1, 3));
  ASSERT_EQ(hovers, (std::vector<std::optional<std::string>>{"a"}));  // heard once
  ASSERT_FALSE(positions.empty());
  EXPECT_NEAR(positions.back().latitude, 60.17, 1e-9);
  EXPECT_EQ(m->cursor().shape(), Qt::PointingHandCursor);
  ASSERT_NE(map.hoverCard(), nullptr);
  EXPECT_EQ(map.hoverCard()->y(), 52);
  click(m, onA);
  EXPECT_EQ(taps, std::vector<std::string>{"a"});
  click(m, onA, Qt::RightButton);
  EXPECT_EQ(menus, std::vector<std::string>{"a"});
  // A start marker taps like the line.
  click(m, m->screenPosition(b.points.front()));
  EXPECT_EQ(taps.back(), "b");
  // Away from every route: the map tap, and the hover ends.
  click(m, {400, 20});
  EXPECT_EQ(mapTaps.size(), 1u);
  EXPECT_EQ(hovers.back(), std::nullopt);
  EXPECT_EQ(m->cursor().shape(), Qt::ArrowCursor);

  // With a selection, hovering the selected route shows no hover card; another route's card stands lower.
  in.selectedRoute = a;
  map.setInputs(in);
  moveMouse(m, onA + QPointF(0, 2));
  QApplication::processEvents();
  EXPECT_EQ(map.hoverCard(), nullptr);
  ASSERT_NE(map.selectedCard(), nullptr);
  moveMouse(m, m->screenPosition({60.16, 24.925}));
  QApplication::processEvents();
  ASSERT_NE(map.hoverCard(), nullptr);
  EXPECT_EQ(map.hoverCard()->y(), 180);
}

TEST(SlippyMapSessionMap, NearestPointOnlyWithinAboutTwoHundredthsOfADegree) {
  const auto r = route("a", {{60, 24}, {60.01, 24.01}, {60.02, 24.02}});
  EXPECT_EQ(SessionMapWidget::findNearestPointOnRoute(r, {60.011, 24.009}), (GeoPoint{60.01, 24.01}));
  EXPECT_EQ(SessionMapWidget::findNearestPointOnRoute(r, {60.031, 24.04}), std::nullopt);  // 0.00052 squared
  EXPECT_EQ(SessionMapWidget::findNearestPointOnRoute(route("e", {}), {60, 24}), std::nullopt);
}

TEST(SlippyMapControls, CardPlacesButtonsAndBanner) {
  EXPECT_EQ(hoverInfoOverlayGeometry({800, 600}, {200, 90}, false, false).topLeft(), QPoint(16, 52));
  EXPECT_EQ(hoverInfoOverlayGeometry({800, 600}, {200, 90}, true, false).topLeft(), QPoint(16, 180));
  EXPECT_EQ(hoverInfoOverlayGeometry({800, 600}, {200, 90}, false, true).topLeft(), QPoint(16, 180));
  EXPECT_EQ(sessionInfoOverlayGeometry({599, 500}, {300, 100}, false), QRect(12, 388, 575, 100));
  EXPECT_EQ(sessionInfoOverlayGeometry({600, 500}, {400, 100}, false), QRect(16, 32, 320, 100));
  EXPECT_EQ(sessionInfoOverlayGeometry({600, 500}, {200, 100}, true), QRect(16, 80, 200, 100));

  int taps = 0;
  MapControlButton enabled(0xE1B6, [&] { ++taps; }, "Zoom in");
  MapControlButton disabled(0xE1B6, {}, "Zoom in");
  EXPECT_DOUBLE_EQ(enabled.iconOpacity(), 0.9);
  EXPECT_DOUBLE_EQ(disabled.iconOpacity(), 0.4);
  QTest::mouseClick(&enabled, Qt::LeftButton);
  QTest::mouseClick(&disabled, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(enabled.toolTip(), "Zoom in");

  std::vector<double> steps;
  session_map::MapZoomControls zoom([&](double s) { steps.push_back(s); }, [&](double s) { steps.push_back(-s); });
  const auto buttons = zoom.findChildren<MapZoomButton*>();
  ASSERT_EQ(buttons.size(), 2);
  QTest::mouseClick(buttons[0], Qt::LeftButton, {}, QPoint(16, 16));
  QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(16, 16));
  EXPECT_EQ(steps, (std::vector<double>{-1, 1}));
  map_controls::MapZoomControls kit([] {}, [] {});
  const auto kitButtons = kit.findChildren<MapControlButton*>();
  ASSERT_EQ(kitButtons.size(), 2);
  EXPECT_EQ(kitButtons[0]->toolTip(), "Zoom out");
  EXPECT_EQ(kitButtons[1]->toolTip(), "Zoom in");

  int cleared = 0;
  SimilarSessionsHighlightBanner three(3, [&] { ++cleared; });
  EXPECT_EQ(three.text(), "3 similar routes highlighted");
  EXPECT_EQ(three.clearButton()->toolTip(), "Clear highlighted routes");
  SimilarSessionsHighlightBanner none(0, {});
  EXPECT_EQ(none.size(), QSize(0, 0));
}

TEST(SlippyMapGestures, DragWheelAndDoubleClickMoveTheCamera) {
  SlippyMapWidget map(std::make_shared<GeneratedTileProvider>());
  map.resize(400, 300);
  map.moveCamera({60.17, 24.94}, 12);
  map.show();
  const GeoPoint under = map.geoAt({100, 100});
  QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(100, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(150, 130), map.mapToGlobal(QPointF(150, 130)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&map, &move);
  QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(150, 130));
  const GeoPoint after = map.geoAt({150, 130});
  EXPECT_NEAR(after.latitude, under.latitude, 1e-9);
  EXPECT_NEAR(after.longitude, under.longitude, 1e-9);

  const GeoPoint anchor = map.geoAt({300, 60});
  QWheelEvent wheel(QPointF(300, 60), map.mapToGlobal(QPointF(300, 60)), {}, QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&map, &wheel);
  EXPECT_NEAR(map.camera().zoom, 13, 1e-9);
  EXPECT_NEAR(map.geoAt({300, 60}).latitude, anchor.latitude, 1e-9);
  QTest::mouseDClick(&map, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_NEAR(map.camera().zoom, 14, 1e-9);
  map.moveCamera(map.camera().center, 40);
  EXPECT_EQ(map.camera().zoom, 18);
  map.zoomBy(-30);
  EXPECT_EQ(map.camera().zoom, 3);
  map.setRotation(30);
  EXPECT_EQ(map.camera().rotationDegrees, 30);
}

}  // namespace
}  // namespace kestrun
