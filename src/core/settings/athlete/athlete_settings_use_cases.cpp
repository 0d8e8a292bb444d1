#include "core/settings/athlete/athlete_settings_use_cases.h"

#include "core/logging/kestrun_logger.h"

namespace kestrun {

void SaveAthleteSettingsUseCase::writeLocal(const SaveAthleteSettingsParams& params) {
  repository_->saveAthleteSettings(params.settings);
  getLogger().debug("SaveAthleteSettingsUseCase: Saved athlete settings to local");
}

Result<SyncAthleteSettingsResult, SyncAthleteSettingsFailure> SyncAthleteSettingsUseCase::call(const NoParams&) {
  using R = Result<SyncAthleteSettingsResult, SyncAthleteSettingsFailure>;
  try {
    repository_->loadAthleteSettings();
    getLogger().debug("SyncAthleteSettingsUseCase: Loaded athlete settings from local");
    getLogger().debug("SyncAthleteSettingsUseCase: Cloud sync disabled, using local data only");
    return R::success({false});
  } catch (const std::exception& e) {
    getLogger().error("SyncAthleteSettingsUseCase: Sync failed", e.what());
    return R::failure({std::string("Sync failed: ") + e.what()});
  }
}

Result<Unit, UpdateAthleteSettingsFailure> UpdateAthleteSettingsUseCase::updatePowerZones(
    const UpdatePowerZonesParams& params) {
  using R = Result<Unit, UpdateAthleteSettingsFailure>;
  try {
    repository_->updatePowerZonesFromGarmin(params.zonesBySport, params.ftp);
    getLogger().debug("UpdateAthleteSettingsUseCase: Updated power zones in local storage");
    getLogger().debug("UpdateAthleteSettingsUseCase: Cloud sync disabled, local update only");
    return R::success({});
  } catch (const std::exception& e) {
    getLogger().error("UpdateAthleteSettingsUseCase: Failed to update power zones from Garmin", e.what());
    return R::failure({});
  }
}

Result<Unit, UpdateAthleteSettingsFailure> UpdateAthleteSettingsUseCase::updateHeartRateZones(
    const UpdateHeartRateZonesParams& params) {
  using R = Result<Unit, UpdateAthleteSettingsFailure>;
  try {
    repository_->updateHeartRateZonesFromGarmin(params.zones, params.maxHeartRate);
    getLogger().debug("UpdateAthleteSettingsUseCase: Updated HR zones in local storage");
    getLogger().debug("UpdateAthleteSettingsUseCase: Cloud sync disabled, local update only");
    return R::success({});
  } catch (const std::exception& e) {
    getLogger().error("UpdateAthleteSettingsUseCase: Failed to update HR zones from Garmin", e.what());
    return R::failure({});
  }
}

}  // namespace kestrun
