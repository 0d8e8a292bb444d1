#include "core/config/package_info.h"

#include <QCoreApplication>

namespace kestrun {
namespace {
constexpr const char* kAppName = "Kestrun";
}

std::string buildVersion() { return KESTRUN_VERSION; }

void installPackageInfo() {
  QCoreApplication::setApplicationName(kAppName);
  QCoreApplication::setOrganizationName(kAppName);
  QCoreApplication::setApplicationVersion(QString::fromStdString(buildVersion()));
}

PackageInfo packageInfo() {
  PackageInfo info;
  info.appName = QCoreApplication::applicationName().toStdString();
  info.organizationName = QCoreApplication::organizationName().toStdString();
  info.version = QCoreApplication::applicationVersion().toStdString();
  if (info.version.empty()) info.version = buildVersion();
  return info;
}

}  // namespace kestrun
