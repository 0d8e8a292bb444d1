#pragma once
// The running app's package information: its name and version, as the host sets them on the application
// from the build. The update check compares the version with the newest one offered.
#include <string>

namespace kestrun {

struct PackageInfo {
  std::string appName;
  std::string organizationName;
  std::string version;  // three numbers separated by points, e.g. "0.1.0"
};

// The version this build was made as (the project version).
std::string buildVersion();

// Sets the application's name, organisation and version; call once the application object exists.
void installPackageInfo();

// What the application says, the build's version when nothing set one (tests, tools).
PackageInfo packageInfo();

}  // namespace kestrun
