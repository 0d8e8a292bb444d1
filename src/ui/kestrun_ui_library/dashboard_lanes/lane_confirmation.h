#pragma once
// The confirmation before a lane or section with content is deleted: "Cancel" closes, "Delete" deletes and
// then closes.
#include <QString>
#include <functional>

class QWidget;

namespace kestrun {

void confirmLaneDeletion(QWidget* context, const QString& title, const QString& message, std::function<void()> onDelete);

}  // namespace kestrun
