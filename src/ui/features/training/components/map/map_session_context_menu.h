#pragma once
// The context menu of one session on a route map: "Show training session" and "Show full screen".
#include <QPoint>
#include <QSize>
#include <functional>
#include <vector>

#include "core/features/training/model/training_session_with_route.h"
#include "ui/kestrun_ui_library/context_menu/kestrun_menu_item.h"

class QWidget;

namespace kestrun {

class MapSessionContextMenu {
 public:
  // "Show full screen" is always offered.
  static std::vector<KestrunMenuItem> items(std::function<void()> onShowSession, std::function<void()> onFullScreen);
  // Anchored at the pointer: left = x, top = y, right = window width − x, bottom = window height − y.
  static KestrunMenuPosition positionFor(const QPoint& pointerInWindow, const QSize& windowSize);
  static void show(QWidget* context, std::function<void()> onShowSession, std::function<void()> onFullScreen,
                   const QPoint& pointerInWindow, const TrainingSessionWithTags& session);
};

}  // namespace kestrun
