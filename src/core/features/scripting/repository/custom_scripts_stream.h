#pragma once
// The change stream of one script store: each event is the complete list after a save or a delete made
// through that store. A new listener hears nothing until the next change.
#include <QObject>
#include <vector>

#include "core/features/training/sessions/custom_scripts.h"

namespace kestrun {

class CustomScriptsStream : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 signals:
  // Emitted on the thread that made the change; listeners on another thread get it queued.
  void scriptsChanged(const std::vector<kestrun::CustomKestrunScript>& scripts);
};

}  // namespace kestrun
