#include "core/features/home/dashboard_grid/dashboard_tile_menu.h"

#include <algorithm>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

std::vector<DashboardActionButtonMenuItem> buildDashboardTileMenuItems(const KestrunWidgetSpecV2& specification,
                                                                       bool isMobile, Brightness brightness,
                                                                       const DashboardTileMenuActions& actions) {
  auto items = DashboardMenuHelper::buildCommonItems(isMobile, actions.copy, actions.copyWithChanges, actions.edit,
                                                     actions.exportWidget, actions.refresh, actions.remove,
                                                     actions.fullScreen, specification);
  auto find = [&items](const char* id) {
    return std::find_if(items.begin(), items.end(), [id](const auto& item) { return item.id == id; });
  };

  if (actions.attachToAiChat) {
    DashboardActionButtonMenuItem attach{"attach-to-ai", "Attach to Kestrun AI chat", tile_glyph::attachToAi,
                                         [attach = actions.attachToAiChat, specification] { attach(specification); }};
    auto exportEntry = find("export");
    items.insert(exportEntry == items.end() ? items.end() : exportEntry + 1, std::move(attach));
  }

  if (auto copyEntry = find("copy-with-changes"); copyEntry != items.end()) {
    if (!actions.copyWithChanges && !actions.copyWithChangesAt) {
      items.erase(copyEntry);
    } else {
      const Argb accent = aiAccentColor(brightness);
      copyEntry->label = "Copy and describe changes";
      copyEntry->icon = tile_glyph::copyAndDescribe;
      copyEntry->iconColor = accent;
      copyEntry->textColor = accent;
      if (actions.copyWithChangesAt)
        copyEntry->onTapAt = [at = actions.copyWithChangesAt, specification](const MenuPosition& anchor) {
          at(specification, anchor);
        };
    }
  }
  return items;
}

}  // namespace kestrun
