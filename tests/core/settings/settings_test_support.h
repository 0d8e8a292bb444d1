#pragma once
// Shared fixtures of the settings tests: a temporary documents folder and preferences file, and a capture of
// the log lines written while a test runs.
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/logging/kestrun_logger.h"
#include "core/settings/preferences.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace kestrun::testing {

// A device of its own: documents folder, preferences file and (optionally) a cloud root, all temporary.
class TemporaryDevice {
 public:
  TemporaryDevice() {
    preferences_ = std::make_shared<Preferences>(root_.filePath("prefs/kestrun.ini").toStdString());
    Preferences::setShared(preferences_);
  }
  ~TemporaryDevice() { Preferences::setShared(nullptr); }
  std::string documents() const { return root_.filePath("documents").toStdString(); }
  std::string path(const std::string& relative) const { return root_.filePath(QString::fromStdString(relative)).toStdString(); }
  void setCloudRoot(const std::string& root) { ::setenv("KESTRUN_CLOUD_ROOT", root.c_str(), 1); }
  const std::shared_ptr<Preferences>& preferences() const { return preferences_; }

 private:
  QTemporaryDir root_;
  // The process environment as it was comes back when the device goes.
  test::ScopedEnv documentsEnv_{"KESTRUN_DOCUMENTS_DIR", root_.filePath("documents").toStdString()};
  test::ScopedEnv cloudEnv_{"KESTRUN_CLOUD_ROOT", std::nullopt};
  std::shared_ptr<Preferences> preferences_;
};

}  // namespace kestrun::testing
