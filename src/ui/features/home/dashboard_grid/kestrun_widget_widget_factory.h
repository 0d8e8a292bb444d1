#pragma once
// The content of one dashboard tile for a widget specification (its card, header and view). The tile
// contents register their factory in the service container; until one is registered a tile is an empty box.
#include <optional>
#include <string>

class QWidget;

namespace kestrun {

class KestrunWidgetSpecV2;

class KestrunWidgetWidgetFactory {
 public:
  virtual ~KestrunWidgetWidgetFactory() = default;
  virtual QWidget* build(const KestrunWidgetSpecV2& specification, bool isFullScreen,
                         const std::optional<std::string>& controllerTag) = 0;
};

// Through the registered factory; an empty widget when there is none.
QWidget* buildKestrunWidgetWidget(const KestrunWidgetSpecV2& specification, bool isFullScreen = false,
                                  const std::optional<std::string>& controllerTag = std::nullopt);

}  // namespace kestrun
