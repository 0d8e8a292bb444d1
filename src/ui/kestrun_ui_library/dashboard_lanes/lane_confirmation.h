#pragma once
// The confirmation before a lane or section with content is deleted: "Cancel" closes, "Delete" deletes and
// then closes.
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kestrun {

class KestrunWidgetSpecV2;

void confirmLaneDeletion(QWidget* context, const QString& title, const QString& message, std::function<void()> onDelete);

// Deleting a lane or section: each widget in it is removed (in list order); without any, only its marker.
void removeLaneWidgets(const std::vector<KestrunWidgetSpecV2>& widgets,
                       const std::function<bool(const KestrunWidgetSpecV2&)>& inPlace,
                       std::function<void(const std::string&)> removeWidget, const std::function<void()>& removeMarker);

}  // namespace kestrun
