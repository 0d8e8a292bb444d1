#include "core/common/uuid.h"

#include <QRandomGenerator>
#include <QUuid>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace kestrun {
namespace {

// 100-ns intervals between 1582-10-15 (the UUID epoch) and 1970-01-01.
constexpr uint64_t kGregorianOffset = 0x01B21DD213814000ULL;

struct V1State {
  std::mutex mutex;
  uint64_t lastTimestamp = 0;
  uint16_t clockSequence = static_cast<uint16_t>(QRandomGenerator::system()->generate() & 0x3FFF);
  uint64_t node = (static_cast<uint64_t>(QRandomGenerator::system()->generate64()) & 0xFFFFFFFFFFFFULL) |
                  0x010000000000ULL;  // multicast bit: not a hardware address
};

V1State& state() {
  static V1State s;
  return s;
}

}  // namespace

std::string generateTimeBasedUuid() {
  auto& s = state();
  uint64_t ts;
  uint16_t seq;
  {
    std::lock_guard lock(s.mutex);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    ts = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100) +
         kGregorianOffset;
    // Within one tick (or if the clock steps back) move past the last stamp so ids never repeat.
    if (ts <= s.lastTimestamp) ts = s.lastTimestamp + 1;
    s.lastTimestamp = ts;
    seq = s.clockSequence;
  }
  const uint32_t timeLow = static_cast<uint32_t>(ts & 0xFFFFFFFFULL);
  const uint16_t timeMid = static_cast<uint16_t>((ts >> 32) & 0xFFFF);
  const uint16_t timeHi = static_cast<uint16_t>(((ts >> 48) & 0x0FFF) | 0x1000);
  const uint16_t clockSeq = static_cast<uint16_t>((seq & 0x3FFF) | 0x8000);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", timeLow, timeMid, timeHi, clockSeq,
                static_cast<unsigned long long>(s.node));
  return buf;
}

std::string generateRandomUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

}  // namespace kestrun
