#pragma once
// Makes the desktop open "kestrun:" links with this program: a desktop entry for the scheme's handler
// type under $XDG_DATA_HOME/applications (written when missing or naming another executable) and the
// default-handler line in $XDG_CONFIG_HOME/mimeapps.list. The entry starts `kestrun <link>`, which hands
// the link to the running app.
#include <string>

namespace kestrun {

struct UrlProtocolRegistry {
  static constexpr const char* kDesktopFileName = "kestrun-url-handler.desktop";
  static constexpr const char* kMimeType = "x-scheme-handler/kestrun";

  struct Options {
    std::string executablePath;  // empty: this program
    std::string dataHome;        // empty: $XDG_DATA_HOME, else ~/.local/share
    std::string configHome;      // empty: $XDG_CONFIG_HOME, else ~/.config
  };

  // Registers and logs it; false (logged) when a file cannot be written. Skipped in integration-test builds.
  static bool registerProtocol();
  static bool registerProtocol(const Options& options);

  // The entry's text for an executable.
  static std::string desktopEntry(const std::string& executablePath);
};

}  // namespace kestrun
