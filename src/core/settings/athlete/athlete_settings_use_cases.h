#pragma once
// The athlete profile's use cases: the local-first save, the start-up load and the Garmin zone updates.
// None throws to its caller.
#include <memory>
#include <string>
#include <vector>

#include "core/settings/athlete/athlete_settings_repository.h"
#include "core/settings/local_first/local_first_list_sync_use_case.h"
#include "core/settings/local_first/local_first_write_use_case.h"

namespace kestrun {

struct SaveAthleteSettingsParams {
  AthleteSettings settings;
};
struct SaveAthleteSettingsFailure {
  std::string message;
};

class SaveAthleteSettingsUseCase : public LocalFirstWriteUseCase<SaveAthleteSettingsParams, SaveAthleteSettingsFailure> {
 public:
  explicit SaveAthleteSettingsUseCase(std::shared_ptr<AbstractAthleteSettingsRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  void writeLocal(const SaveAthleteSettingsParams& params) override;
  SaveAthleteSettingsFailure mapFailure(const std::exception& error) const override {
    return {std::string("Failed to save athlete settings: ") + error.what()};
  }
  std::string logTag() const override { return "SaveAthleteSettingsUseCase"; }

 private:
  std::shared_ptr<AbstractAthleteSettingsRepository> repository_;
};

struct SyncAthleteSettingsResult {
  bool fromCloud = false;
};
struct SyncAthleteSettingsFailure {
  std::string message;
};

class SyncAthleteSettingsUseCase {
 public:
  explicit SyncAthleteSettingsUseCase(std::shared_ptr<AbstractAthleteSettingsRepository> repository)
      : repository_(std::move(repository)) {}
  Result<SyncAthleteSettingsResult, SyncAthleteSettingsFailure> call(const NoParams& = {});

 private:
  std::shared_ptr<AbstractAthleteSettingsRepository> repository_;
};

struct UpdatePowerZonesParams {
  InsertionOrderedMap<std::vector<PowerZone>> zonesBySport;
  int64_t ftp = 0;
};
struct UpdateHeartRateZonesParams {
  std::vector<HeartRateZone> zones;
  int64_t maxHeartRate = 0;
};
struct UpdateAthleteSettingsFailure {};

class UpdateAthleteSettingsUseCase {
 public:
  explicit UpdateAthleteSettingsUseCase(std::shared_ptr<SqliteAthleteSettingsRepository> repository)
      : repository_(std::move(repository)) {}
  Result<Unit, UpdateAthleteSettingsFailure> updatePowerZones(const UpdatePowerZonesParams& params);
  Result<Unit, UpdateAthleteSettingsFailure> updateHeartRateZones(const UpdateHeartRateZonesParams& params);

 private:
  std::shared_ptr<SqliteAthleteSettingsRepository> repository_;
};

}  // namespace kestrun
