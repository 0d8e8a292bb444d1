#pragma once
// "Attach widget context": the dashboard's widgets one below the other, each with a mark telling whether
// it is attached already, its title and its view's name. A tap picks the row and closes the sheet.
#include <QFuture>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kestrun {

class KestrunWidgetSpecV2;

QFuture<std::optional<int>> showWidgetAttachmentSheet(QWidget* context, const std::vector<KestrunWidgetSpecV2>& widgets,
                                                      const std::function<bool(const std::string& widgetId)>& isAttached,
                                                      std::function<void(const KestrunWidgetSpecV2&)> onPick);

}  // namespace kestrun
