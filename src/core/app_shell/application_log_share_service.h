#pragma once
// Packs the app's daily log files into one ZIP archive for the user to send to the makers.
#include <functional>
#include <stdexcept>
#include <string>

namespace kestrun {

// There is no log file to share. Carries no text.
struct NoApplicationLogsException : std::runtime_error {
  NoApplicationLogsException() : std::runtime_error("") {}
};

class ApplicationLogShareService {
 public:
  // `dataFolder` answers the data folder whose "logs" folder holds the day files (the app's data folder by
  // default); `tempFolder` where the archive goes (the system's temporary folder by default).
  explicit ApplicationLogShareService(std::function<std::string()> dataFolder = {},
                                      std::function<std::string()> tempFolder = {});

  // Writes "kestrun_logs_<now in ms>.zip" holding every "kestrun_logs_YYYY-MM-DD.txt" of the logs folder
  // (plain files only, links and other files left out), oldest day first, each under its own name with its
  // bytes and the permission bits 0644; answers the archive's path. Throws NoApplicationLogsException when
  // there is none, StateError "Failed to create application log archive" when the encoding gave nothing,
  // and a file error when a log cannot be read or the archive cannot be written. Blocking: run it on a worker.
  std::string createArchive() const;

 private:
  std::function<std::string()> dataFolder_;
  std::function<std::string()> tempFolder_;
};

}  // namespace kestrun
