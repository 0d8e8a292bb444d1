#include "core/data/duckdb/sleep/sleep_phase.h"

#include <array>
#include <span>

namespace kestrun {
namespace {

using P = SleepPhase;
constexpr std::array<P, 5> kGarmin = {P::awake, P::light, P::deep, P::rem, P::awake};
constexpr std::array<P, 4> kEnumOrder = {P::rem, P::deep, P::light, P::awake};
constexpr std::array<P, 5> kOura = {P::awake, P::rem, P::light, P::light, P::deep};

std::span<const P> tableOf(std::string_view source) {
  if (source == "garmin") return kGarmin;
  // Polar hypnograms arrive as enumeration positions and are kept that way, like Apple Health's.
  if (source == "apple_health" || source == "polar") return kEnumOrder;
  return kOura;
}

}  // namespace

std::optional<SleepPhase> sleepPhaseFromPosition(int64_t position) {
  if (position < 0 || position >= static_cast<int64_t>(kEnumOrder.size())) return std::nullopt;
  return kEnumOrder[static_cast<size_t>(position)];
}

int sleepPhasePosition(SleepPhase phase) { return static_cast<int>(phase); }

SleepPhase decodeSleepPhase(std::string_view source, int64_t code) {
  const auto table = tableOf(source);
  if (code < 0 || code >= static_cast<int64_t>(table.size())) return P::awake;
  return table[static_cast<size_t>(code)];
}

int encodeSleepPhase(std::string_view source, SleepPhase phase) {
  const auto table = tableOf(source);
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == phase) return static_cast<int>(i);
  return 0;
}

}  // namespace kestrun
