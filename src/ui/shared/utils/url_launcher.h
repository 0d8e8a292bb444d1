#pragma once
// Opens web pages in the system browser. Tests install a recording launcher instead.
#include <QString>
#include <memory>

#include "core/platform/url_launcher.h"

namespace kestrun {

// The process's launcher: the system browser unless one was installed.
UrlLauncher& urlLauncher();
// Null restores the system browser.
void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);
// A launcher for core services that forwards each call to the process's launcher of that moment.
std::shared_ptr<UrlLauncher> processUrlLauncher();

// The makers' web site followed by `path` ("/sign-in"); the site comes from the build configuration.
QString websiteAddress(const QString& path);

}  // namespace kestrun
