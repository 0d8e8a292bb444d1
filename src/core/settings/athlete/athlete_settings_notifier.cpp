#include "core/settings/athlete/athlete_settings_notifier.h"

#include <QMetaObject>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_use_cases.h"

namespace kestrun {
namespace {

// The stored fields only: the version stamps take no part.
Json withoutStamps(const AthleteSettings& s) {
  Json m = s.toMap();
  m.erase("fileVersion");
  m.erase("updatedAt");
  m.erase("createdAt");
  return m;
}

}  // namespace

AthleteSettingsNotifier::AthleteSettingsNotifier(AthleteSettings initial, QObject* parent)
    : QObject(parent), settings_(std::move(initial)) {}

std::shared_ptr<AthleteSettingsNotifier> AthleteSettingsNotifier::withDefaults() {
  return std::make_shared<AthleteSettingsNotifier>(AthleteSettings::defaultSettings());
}

AthleteSettings AthleteSettingsNotifier::settings() {
  std::lock_guard lock(mutex_);
  if (!loaded_ && !loading_ && !loadScheduled_) {
    loadScheduled_ = true;
    QPointer<AthleteSettingsNotifier> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
          if (!self) return;
          {
            std::lock_guard lock(self->mutex_);
            self->loadScheduled_ = false;
          }
          self->load();
        },
        Qt::QueuedConnection);
  }
  return settings_;
}

bool AthleteSettingsNotifier::isLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

void AthleteSettingsNotifier::initialize() { load(); }

void AthleteSettingsNotifier::load() {
  {
    std::lock_guard lock(mutex_);
    if (loading_ || loaded_) return;
    loading_ = true;
  }
  emit changed();
  auto& container = ServiceContainer::instance();
  try {
    if (auto sync = container.tryFind<SyncAthleteSettingsUseCase>()) {
      sync->call().when(
          [](const SyncAthleteSettingsResult& r) {
            getLogger().debug(std::string("AthleteSettingsNotifier: Synced settings from ") +
                              (r.fromCloud ? "cloud" : "local"));
          },
          [](const SyncAthleteSettingsFailure& f) {
            getLogger().warning("AthleteSettingsNotifier: Sync failed, will try loading from local: " + f.message);
          });
    }
    const AthleteSettings loaded = container.find<AbstractAthleteSettingsRepository>()->loadAthleteSettings();
    std::lock_guard lock(mutex_);
    settings_ = loaded;
    loaded_ = true;
  } catch (const std::exception& e) {
    getLogger().warning("Failed to load athlete settings, using defaults", e.what());
    std::lock_guard lock(mutex_);
    loaded_ = true;
  }
  {
    std::lock_guard lock(mutex_);
    loading_ = false;
  }
  emit changed();
}

bool AthleteSettingsNotifier::updateSettings(const AthleteSettings& next, bool notify) {
  AthleteSettings previous;
  {
    std::lock_guard lock(mutex_);
    if (withoutStamps(settings_) == withoutStamps(next)) return true;
    previous = settings_;
    settings_ = next;
  }
  if (notify) emit changed();
  auto restore = [&] {
    {
      std::lock_guard lock(mutex_);
      settings_ = previous;
    }
    if (notify) emit changed();
  };
  auto& container = ServiceContainer::instance();
  try {
    if (auto save = container.tryFind<SaveAthleteSettingsUseCase>()) {
      const auto result = save->call({next});
      if (result.isFailure()) {
        restore();
        getLogger().warning("Failed to save athlete settings; restored previous settings: " + result.failure().message);
        return false;
      }
      return true;
    }
    container.find<AbstractAthleteSettingsRepository>()->saveAthleteSettings(next);
    return true;
  } catch (const std::exception& e) {
    restore();
    getLogger().warning("Failed to save athlete settings; restored previous settings", e.what());
    return false;
  }
}

}  // namespace kestrun
