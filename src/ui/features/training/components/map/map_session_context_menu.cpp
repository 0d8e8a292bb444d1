#include "ui/features/training/components/map/map_session_context_menu.h"

#include <QSize>
#include <QWidget>

#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"

namespace kestrun {

std::vector<KestrunMenuItem> MapSessionContextMenu::items(std::function<void()> onShowSession,
                                                          std::function<void()> onFullScreen) {
  return {{.icon = glyph::externalLink, .label = QStringLiteral("Show training session"), .onTap = std::move(onShowSession)},
          {.icon = 0xE112, .label = QStringLiteral("Show full screen"), .onTap = std::move(onFullScreen)}};
}

KestrunMenuPosition MapSessionContextMenu::positionFor(const QPoint& p, const QSize& window) {
  return {static_cast<double>(p.x()), static_cast<double>(p.y()), static_cast<double>(window.width() - p.x()),
          static_cast<double>(window.height() - p.y())};
}

void MapSessionContextMenu::show(QWidget* context, std::function<void()> onShowSession, std::function<void()> onFullScreen,
                                 const QPoint& pointerInWindow, const TrainingSessionWithTags&) {
  if (!context) return;
  const QSize window = context->window() ? context->window()->size() : context->size();
  showKestrunContextMenu(context, items(std::move(onShowSession), std::move(onFullScreen)), true, std::nullopt,
                         positionFor(pointerInWindow, window));
}

}  // namespace kestrun
