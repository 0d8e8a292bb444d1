#pragma once
// Opens web pages in the system browser. Tests install a recording launcher instead.
#include <QString>
#include <memory>

namespace kestrun {

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  virtual bool canLaunch(const QString& url) = 0;
  virtual bool launch(const QString& url) = 0;
};

// The process's launcher: the system browser unless one was installed.
UrlLauncher& urlLauncher();
// Null restores the system browser.
void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);

// The makers' web site followed by `path` ("/sign-in"); the site comes from the build configuration.
QString websiteAddress(const QString& path);

}  // namespace kestrun
