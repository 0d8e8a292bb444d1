#include "ui/shared/utils/url_launcher.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/config/kestrun_config.h"

namespace kestrun {
namespace {

class DesktopUrlLauncher final : public UrlLauncher {
 public:
  bool canLaunch(const QString& url) override {
    const QUrl u(url);
    return u.isValid() && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http"));
  }
  bool launch(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
};

class ForwardingUrlLauncher final : public UrlLauncher {
 public:
  bool canLaunch(const QString& url) override { return urlLauncher().canLaunch(url); }
  bool launch(const QString& url) override { return urlLauncher().launch(url); }
};

std::shared_ptr<UrlLauncher>& installedLauncher() {
  static std::shared_ptr<UrlLauncher> launcher;
  return launcher;
}

}  // namespace

UrlLauncher& urlLauncher() {
  static DesktopUrlLauncher desktop;
  if (auto& installed = installedLauncher()) return *installed;
  return desktop;
}

void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) { installedLauncher() = std::move(launcher); }

std::shared_ptr<UrlLauncher> processUrlLauncher() { return std::make_shared<ForwardingUrlLauncher>(); }

QString websiteAddress(const QString& path) {
  QString site = QString::fromStdString(KestrunConfig::production().frontendUrl);
  while (site.endsWith(QLatin1Char('/'))) site.chop(1);
  return site + path;
}

}  // namespace kestrun
