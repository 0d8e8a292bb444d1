#pragma once
// The deep-link receiver of the "kestrun:" URL scheme. The desktop entry of the scheme starts
// `kestrun <link>`: while the app runs, that process hands the link to the main window's process and ends;
// otherwise it becomes the app, with the link as its launch link. A secondary window never receives links.
#include <string>
#include <vector>

class QMainWindow;

namespace kestrun {

// True when the arguments carry a "kestrun:" link that a running main window's process accepted; the
// process then exits 0. Runs before any Qt application object exists.
bool handOverDeepLinkToRunningApp(const std::vector<std::string>& arguments);

// Notes the launch link and whether this process is the main window's, before its window registers the
// plug-ins. Without it (a test that builds a host window) the plug-in registers nothing.
void prepareAppLinks(const std::vector<std::string>& arguments);

// The plug-in registration: in the main window's process, installs the shared receiver and listens.
void registerAppLinks(QMainWindow& window);

}  // namespace kestrun
