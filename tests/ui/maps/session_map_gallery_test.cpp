// Screenshots of the multi-session map in both themes: a dozen routes on loopback tiles (the dark filter in
// the dark theme), a hovered group with halos, the hover and selected cards; and the editor.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "core/widget_spec/widget_spec_v2.h"
#include "map_test_support.h"
#include "support/gallery_shots.h"
#include "ui/features/training/components/map/multi_session_map.h"
#include "ui/features/training/components/map/multi_session_map_edit_view.h"
#include "ui/kestrun_ui_library/kestrun_widgets/session_map/session_map_widget.h"
#include "ui/kestrun_ui_library/slippy_map/slippy_map_widget.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

using namespace maps_test;

TEST(SessionMapGallery, DozenRoutesHoverAndSelectionInBothThemes) {
  LoopbackTileServer server;
  auto sessions = std::make_shared<const std::vector<TrainingSessionWithTags>>(dozenSessions());
  for (const bool dark : {false, true}) {
    ThemeManager::instance().setDarkMode(dark);
    ThemeManager::instance().install();
    TileCache::instance().clear();
    MultiSessionMapInputs in;
    in.sessions = sessions;
    in.configuration.coloringMode = MapColoringMode::cluster;
    in.onOpenSession = [](const TrainingSessionWithTags&) {};
    in.tileProviderFactory = [&server] {
      return std::make_shared<NetworkTileProvider>(map::TileServerSettings{server.baseUrl(), ""});
    };
    MultiSessionMap map(in);
    map.resize(1100, 700);
    map.show();
    SessionMapWidget* sm = map.sessionMap();
    ASSERT_TRUE(awaitUntil([&] { return sm->zoomApplied(); }));
    ASSERT_TRUE(awaitUntil([&] { return sm->map()->pendingTileCount() == 0; }));
    EXPECT_EQ(sm->map()->darkTileFilter(), dark);
    // Select a ride, then hover one loop of the park course: its group of four gets halos.
    const auto& routes = map.grouping().routes;
    const QPointF ride = sm->map()->screenPosition(routes[8].points[380]);
    QMouseEvent moveRide(QEvent::MouseMove, ride, sm->map()->mapToGlobal(ride), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(sm->map(), &moveRide);
    QMouseEvent press(QEvent::MouseButtonPress, ride, sm->map()->mapToGlobal(ride), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sm->map(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, ride, sm->map()->mapToGlobal(ride), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(sm->map(), &release);
    ASSERT_TRUE(map.selectedRoute().has_value());
    const QPointF park = sm->map()->screenPosition(routes[1].points[300]);
    QMouseEvent movePark(QEvent::MouseMove, park, sm->map()->mapToGlobal(park), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(sm->map(), &movePark);
    QApplication::processEvents();
    EXPECT_GE(map.highlightedRoutes().size(), 3u);
    EXPECT_NE(sm->hoverCard(), nullptr);
    EXPECT_NE(sm->selectedCard(), nullptr);
    QApplication::processEvents();
    test::saveGrab(&map, dark ? "session_map_dark" : "session_map_light");
  }
  ThemeManager::instance().setDarkMode(false);
}

TEST(SessionMapGallery, EditorWithRouteClusterChosen) {
  for (const bool dark : {false, true}) {
    ThemeManager::instance().setDarkMode(dark);
    ThemeManager::instance().install();
    const auto spec = KestrunWidgetSpecV2::fromMap(Json{{"version", 2},
                                                        {"id", "gallery-map"},
                                                        {"title", "Recent runs"},
                                                        {"layout", {{"x", 0}, {"y", 0}, {"z", 0}, {"width", 4}, {"height", 4}}},
                                                        {"presentation", {{"view", "sessionMap"}}},
                                                        {"timeRange", {{"type", "pastRolling28Days"}}}});
    QWidget window;
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new MultiSessionMapEditView(spec, [](const KestrunWidgetSpecV2&) {});
    layout->addWidget(editor);
    editor->chooseMode(MapColoringMode::cluster);
    EXPECT_EQ(editor->mapOptions().coloringMode, MapColoringMode::cluster);
    window.resize(620, 760);
    window.show();
    QApplication::processEvents();
    test::saveGrab(&window, dark ? "session_map_editor_dark" : "session_map_editor_light");
  }
  ThemeManager::instance().setDarkMode(false);
}

}  // namespace
}  // namespace kestrun
