#pragma once
// Shares the app's log files: the archive is made on a worker, then the user saves it where they choose (the
// desktop's stand-in for a share sheet).
#include <QFuture>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace kestrun {

class ApplicationLogShareService;
class PlatformFileDialogs;

// Completes once the archive is saved or the user cancelled. The archive's failures reach the caller
// unchanged through the future (NoApplicationLogsException when there is no log). `origin` is the asking
// control's rectangle; a save dialog needs none.
QFuture<void> shareApplicationLogs(QWidget* context, const QString& subject, std::optional<QRect> origin = std::nullopt,
                                   std::shared_ptr<ApplicationLogShareService> service = {},
                                   std::shared_ptr<PlatformFileDialogs> files = {});

}  // namespace kestrun
