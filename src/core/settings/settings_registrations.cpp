#include "core/settings/settings_registrations.h"

#include "core/kernel/service_container.h"
#include "core/settings/advanced_settings_controller.h"
#include "core/settings/app_directory.h"
#include "core/settings/athlete/athlete_settings_controller.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "core/settings/athlete/athlete_settings_use_cases.h"
#include "core/settings/file_settings_repository.h"

namespace kestrun {

void registerSettingsServices(ServiceContainer& container, std::shared_ptr<sql::Database> database) {
  auto settingsStore = container.put<AbstractSettingsRepository>(std::make_shared<FileSettingsRepository>());
  const SettingsModel settings = settingsStore->loadSettings();

  auto athleteRepository = std::make_shared<std::shared_ptr<SqliteAthleteSettingsRepository>>();
  auto repository = [athleteRepository, database, settings] {
    if (!*athleteRepository)
      *athleteRepository =
          std::make_shared<SqliteAthleteSettingsRepository>(database, getKestrunSettingsDirectory(settings));
    return *athleteRepository;
  };
  container.lazyPut<AbstractAthleteSettingsRepository>([repository] { return repository(); });
  container.lazyPut<SaveAthleteSettingsUseCase>(
      [repository] { return std::make_shared<SaveAthleteSettingsUseCase>(repository()); });
  container.lazyPut<SyncAthleteSettingsUseCase>(
      [repository] { return std::make_shared<SyncAthleteSettingsUseCase>(repository()); });
  container.lazyPut<UpdateAthleteSettingsUseCase>(
      [repository] { return std::make_shared<UpdateAthleteSettingsUseCase>(repository()); });

  container.lazyPut<AthleteSettingsController>([] { return std::make_shared<AthleteSettingsController>(); });
  container.lazyPut<AdvancedSettingsController>([] { return std::make_shared<AdvancedSettingsController>(); });
}

}  // namespace kestrun
