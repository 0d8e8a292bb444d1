#pragma once
// The stream of the user's scripts as readers of the stored scripts follow it: the full list after each save
// or delete, or an error. The script store publishes into one feed; the explorer state and the multi-session
// graph listen to it. UI thread only.
#include <QObject>
#include <string>
#include <vector>

#include "core/features/training/sessions/custom_scripts.h"

namespace kestrun {

class CustomScriptsFeed : public QObject {
  Q_OBJECT

 public:
  explicit CustomScriptsFeed(QObject* parent = nullptr) : QObject(parent) {}

  void publish(const std::vector<CustomKestrunScript>& scripts) { emit scriptsChanged(scripts); }
  void publishError(const std::string& error) { emit failed(error); }

 signals:
  void scriptsChanged(const std::vector<CustomKestrunScript>& scripts);
  void failed(const std::string& error);
};

}  // namespace kestrun
