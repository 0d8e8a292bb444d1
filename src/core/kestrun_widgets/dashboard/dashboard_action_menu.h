#pragma once
// The action menu of a dashboard tile as data: its entries, the entries every tile menu shares, and the
// rule that shows the tile's actions button. The views turn entries into kit menu items; nothing here
// draws.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ui_rules/brightness.h"
#include "core/ui_rules/overlay_geometry.h"

namespace kestrun {

class KestrunWidgetSpecV2;

// Line-icon code points of the tile menus.
namespace tile_glyph {
inline constexpr char32_t widgetActions = 0xE0B7;
inline constexpr char32_t refresh = 0xE145;
inline constexpr char32_t edit = 0xE12F;
inline constexpr char32_t fullscreen = 0xE112;
inline constexpr char32_t exportWidget = 0xE19E;
inline constexpr char32_t copy = 0xE09E;
inline constexpr char32_t copyWithChanges = 0xE120;
inline constexpr char32_t remove = 0xE18D;
inline constexpr char32_t attachToAi = 0xE12D;
inline constexpr char32_t copyAndDescribe = 0xE3FD;
}  // namespace tile_glyph

struct DashboardActionButtonMenuItem {
  std::string id{};
  std::string label{};
  char32_t icon = 0;
  std::function<void()> onTap{};
  bool isDestructive = false;
  std::optional<Argb> iconColor{};
  std::optional<Argb> textColor{};
  // When set it replaces onTap: the entry wants to know where the menu was opened.
  std::function<void(const MenuPosition& anchor)> onTapAt{};

  void invokeTap(const MenuPosition& anchor) const;
  // "DashboardActionButtonMenuItem(id: <id>, label: <label>, isDestructive: <flag>)"
  std::string toString() const;
};

using TileMenuAction = std::function<void(const KestrunWidgetSpecV2&)>;

struct DashboardMenuHelper {
  // The entries every tile menu shares, in menu order: refresh, edit, fullscreen, export, then (not on
  // phone-sized screens) copy and copy-with-changes, then the destructive remove. Every callback but
  // `remove` receives the specification; `remove` receives its id.
  static std::vector<DashboardActionButtonMenuItem> buildCommonItems(
      bool isMobile, TileMenuAction copy, TileMenuAction copyWithChanges, TileMenuAction edit,
      TileMenuAction exportWidget, TileMenuAction refresh, std::function<void(const std::string& id)> remove,
      TileMenuAction fullScreen, const KestrunWidgetSpecV2& specification);

  // The menu as shown: copies of the entries, without onTapAt, whose taps run the original entry's
  // invokeTap with the anchor of the actions button.
  static std::vector<DashboardActionButtonMenuItem> bindToAnchor(const std::vector<DashboardActionButtonMenuItem>& items,
                                                                 const MenuPosition& anchor);
};

// Whether a tile shows its actions button: on phone-sized screens after a long press or in edit mode,
// elsewhere also while the pointer is over the tile.
constexpr bool isTileActionButtonShown(bool isMobile, bool isHovered, bool actionsVisible, bool isEditing) {
  return isMobile ? (actionsVisible || isEditing) : (isHovered || actionsVisible || isEditing);
}

}  // namespace kestrun
