#include "ui/kestrun_ui_library/context_menu/kestrun_adaptive_menu_button.h"

#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

KestrunAdaptiveMenuButton::KestrunAdaptiveMenuButton(std::vector<Entry> entries, std::function<void(int)> onSelected,
                                                     char32_t icon, const QString& tooltip, double iconSize,
                                                     QWidget* parent)
    : QToolButton(parent), entries_(std::move(entries)), onSelected_(std::move(onSelected)) {
  setIcon(glyphIcon(icon, iconSize, argb(appTheme().iconColor)));
  setIconSize(QSize(static_cast<int>(iconSize), static_cast<int>(iconSize)));
  setToolTip(tooltip);
  setAutoRaise(true);
  setStyleSheet(QStringLiteral("QToolButton { padding: 8px; border: none; }"));
  connect(this, &QToolButton::clicked, this, &KestrunAdaptiveMenuButton::showEntries);
}

void KestrunAdaptiveMenuButton::showEntries() {
  std::vector<KestrunMenuItem> items;
  const QColor error = argb(appTheme().scheme.error);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    KestrunMenuItem item{e.icon, e.label};
    item.enabled = e.enabled;
    if (e.destructive) {
      item.iconColor = error;
      item.textColor = error;
    }
    auto selected = onSelected_;
    item.onTap = [selected, i] {
      if (selected) selected(static_cast<int>(i));
    };
    items.push_back(item);
  }
  list_ = new KitContextMenu(std::move(items), window());
  connect(list_, &QObject::destroyed, this, [this] { list_ = nullptr; });
  list_->popupAt(mapToGlobal(QPoint(0, height())));
}

}  // namespace kestrun
