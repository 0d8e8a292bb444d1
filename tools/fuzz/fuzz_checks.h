#pragma once
// What the fuzz entry points and the parsers' robustness tests require of a parse: it ends in a result or
// in an error of the documented kinds, and a result is whole.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/kernel/errors.h"

namespace kestrun {
struct TrainingSession;
struct ParsedSleep;
struct ParsedDailyActivity;
}  // namespace kestrun

namespace kestrun::fuzz {

// Why a parsed session is not whole, or none: no sport segment, a lap filed under another segment's id,
// spans that disagree with their parts, a pace series that does not follow the speeds, or forms that
// cannot be made (the JSON text may refuse a NaN or infinite value, as documented).
std::optional<std::string> sessionInconsistency(const TrainingSession& session);
// The same for the wellness results: spans, heart-rate ranges and forms.
std::optional<std::string> sleepInconsistency(const ParsedSleep& sleep);
std::optional<std::string> dailyActivityInconsistency(const ParsedDailyActivity& day);

// The input with its FIT file checksum (the last two bytes) made right, so that mutated inputs reach the
// parsers instead of stopping at the checksum; the decoder's own target covers the checksum itself.
std::vector<uint8_t> withFitChecksum(std::span<const uint8_t> input);

// Runs `parse`; true when it stopped with one of the FIT codec's documented errors (malformed content,
// a read past the end, a value the profile refuses). Any other exception passes through.
template <class Parse>
bool stopsWithCodecError(Parse&& parse) {
  try {
    parse();
    return false;
  } catch (const FormatError&) {
  } catch (const RangeError&) {
  } catch (const ArgumentError&) {
  }
  return true;
}

}  // namespace kestrun::fuzz
