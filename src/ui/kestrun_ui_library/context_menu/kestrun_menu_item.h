#pragma once
// The entry of every context and "more" menu.
#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kestrun {

struct KestrunMenuItem {
  char32_t icon = 0;
  QString label{};
  std::function<void()> onTap{};
  std::vector<KestrunMenuItem> subItems{};
  QString trailing{};  // a chevron or shortcut text at the end of the row
  bool enabled = true;
  std::optional<QColor> iconColor{};
  std::optional<QColor> textColor{};
  std::optional<double> submenuMaxHeight{};

  bool isParent() const { return !subItems.empty(); }
};

enum class KestrunMobileMenuPresentation { bottomSheet, anchored, actionSheet };

// Distances from the overlay's edges; the menu opens with its top-left corner at (left, top).
struct KestrunMenuPosition {
  double left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace kestrun
