#pragma once
// The athlete profile shared with every view: loaded once per start (eagerly through initialize, or lazily
// on the first read), and updated with a save that restores the previous profile when it fails.
#include <QObject>
#include <memory>
#include <mutex>

#include "core/athlete/athlete_settings.h"

namespace kestrun {

class AthleteSettingsNotifier : public QObject {
  Q_OBJECT
 public:
  explicit AthleteSettingsNotifier(AthleteSettings initial, QObject* parent = nullptr);
  static std::shared_ptr<AthleteSettingsNotifier> withDefaults();

  // The current profile; the first read of a notifier that has not loaded schedules the load for the next
  // turn of the event loop.
  AthleteSettings settings();
  bool isLoaded() const;

  // Runs the first load unless it has finished or is running.
  void initialize();

  // Replaces and saves the profile (through the registered save use case, else the repository). True when
  // saved or unchanged; false when the save failed, with the previous profile restored.
  bool updateSettings(const AthleteSettings& settings, bool notify = true);

 signals:
  void changed();

 private:
  void load();

  mutable std::mutex mutex_;
  AthleteSettings settings_;
  bool loading_ = false;
  bool loaded_ = false;
  bool loadScheduled_ = false;
};

}  // namespace kestrun
