#include "core/features/stress/stress_model.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/common/json_text.h"
#include "core/common/keyed_map.h"
#include "core/common/optional_json.h"
#include "core/features/training/model/model_hash.h"

namespace kestrun {

namespace {

constexpr std::array<KeyPair, 18> kKeys = {{
    {"id", "stress.id"},
    {"date", "stress.date"},
    {"stress_high", "stress.stress_high"},
    {"recovery_high", "stress.recovery_high"},
    {"day_summary", "stress.day_summary"},
    {"integration", "stress.integration"},
    {"cardio_load", "stress.training_load_cardio"},
    {"strain", "stress.strain"},
    {"tolerance", "stress.tolerance"},
    {"cardio_load_ratio", "stress.training_load_ratio"},
    {"very_low_level", "stress.very_low_level"},
    {"low_level", "stress.low_level"},
    {"medium_level", "stress.medium_level"},
    {"high_level", "stress.high_level"},
    {"very_high_level", "stress.very_high_level"},
    {"cardio_load_status", "stress.training_load_status"},
    {"resilience_level", "stress.resilience_level"},
    {"device_id", "stress.device_id"},
}};

std::array<Json, 18> values(const StressModel& s) {
  return {orNull(s.id),
          s.date.millisecondsSinceEpoch(),
          s.stressHigh,
          s.recoveryHigh,
          orNull(s.daySummary),
          s.integration,
          orNull(s.cardioLoad),
          orNull(s.strain),
          orNull(s.tolerance),
          orNull(s.cardioLoadRatio),
          orNull(s.veryLowLevel),
          orNull(s.lowLevel),
          orNull(s.mediumLevel),
          orNull(s.highLevel),
          orNull(s.veryHighLevel),
          orNull(s.cardioLoadStatus),
          orNull(s.resilienceLevel),
          nullptr};
}

std::string text(const std::optional<double>& v) { return v ? realToText(*v) : "null"; }

}  // namespace

Json StressModel::toMap() const {
  auto v = values(*this);
  return keyedMap(kKeys, v);
}

Json StressModel::toMapDomainPrefixed() const {
  auto v = values(*this);
  return keyedMap(kKeys, v, "stress");
}

std::string StressModel::toJson() const { return toMap().dump(); }

bool StressModel::operator==(const StressModel& o) const {
  return id == o.id && date == o.date && stressHigh == o.stressHigh && recoveryHigh == o.recoveryHigh &&
         daySummary == o.daySummary && cardioLoad == o.cardioLoad && strain == o.strain && tolerance == o.tolerance &&
         cardioLoadRatio == o.cardioLoadRatio && veryLowLevel == o.veryLowLevel && lowLevel == o.lowLevel &&
         mediumLevel == o.mediumLevel && highLevel == o.highLevel && veryHighLevel == o.veryHighLevel &&
         cardioLoadStatus == o.cardioLoadStatus && resilienceLevel == o.resilienceLevel;
}

size_t StressModel::hash() const {
  FieldHasher h;
  h.add(id).add(date).add(stressHigh).add(recoveryHigh).add(daySummary);
  for (const auto* v : {&cardioLoad, &strain, &tolerance, &cardioLoadRatio, &veryLowLevel, &lowLevel, &mediumLevel,
                        &highLevel, &veryHighLevel})
    h.add(*v);
  return h.add(cardioLoadStatus).add(resilienceLevel).value();
}

std::string StressModel::toString() const {
  return "StressModel(id: " + id.value_or("null") + ", date: " + date.toString() +
         ", stressHigh: " + realToText(stressHigh) + ", recoveryHigh: " + realToText(recoveryHigh) +
         ", daySummary: " + daySummary.value_or("null") + ", cardioLoad: " + text(cardioLoad) +
         ", strain: " + text(strain) + ", tolerance: " + text(tolerance) +
         ", cardioLoadRatio: " + text(cardioLoadRatio) + ", veryLowLevel: " + text(veryLowLevel) +
         ", lowLevel: " + text(lowLevel) + ", mediumLevel: " + text(mediumLevel) + ", highLevel: " + text(highLevel) +
         ", veryHighLevel: " + text(veryHighLevel) + ")";
}

}  // namespace kestrun
