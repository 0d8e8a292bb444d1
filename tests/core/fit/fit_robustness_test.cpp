// Broken and hostile files end in an error, never a crash, a hang or runaway memory.
#include <gtest/gtest.h>

#include <random>

#include "core/features/training/fit/encode/fit_file_builder.h"
#include "core/features/training/fit/fit_file.h"
#include "core/kernel/errors.h"
#include "core/features/training/fit/profile/fit_messages.h"
#include "fit_test_bytes.h"

namespace kestrun::fit {
namespace {

using test::Bytes;

// A small activity with texts, arrays, developer fields and compressed timestamps.
Bytes sampleActivity() {
  Bytes descriptionDef = test::definition(1, 206, {{0, 1, 0x02}, {1, 1, 0x02}, {2, 1, 0x02}, {3, 8, 0x07}});
  Bytes recordDef = test::definition(2, 20, {{253, 4, 0x86}, {3, 1, 0x02}, {6, 2, 0x84}, {0, 4, 0x85}});
  recordDef[0] |= 0x20;
  recordDef.insert(recordDef.end(), {1, 0, 2, 0});
  Bytes compressedDef = test::definition(3, 20, {{3, 1, 0x02}});
  Bytes records = test::concat({
      test::definition(0, 0, {{0, 1, 0x00}, {1, 2, 0x84}, {8, 8, 0x07}}),
      test::dataRecord(0x00, {4, 1, 0, 'F', 'e', 'n', 'i', 'x', 0, 0, 0}),
      descriptionDef,
      test::dataRecord(0x01, {0, 0, 0x84, 'p', 'o', 'w', 0, 0, 0, 0, 0}),
      recordDef,
      compressedDef,
  });
  for (uint32_t i = 0; i < 20; ++i) {
    records = test::concat({records, test::dataRecord(0x02, test::concat({test::le(1000000000 + 4 * i, 4), {120},
                                                                          test::le(3000, 2), test::le(i, 4), test::le(250, 2)}))});
    records = test::concat({records, test::dataRecord(static_cast<uint8_t>(0xE0 | ((4 * i + 2) & 0x1F)), {121})});
  }
  return test::fitFile(records);
}

// Decoding either succeeds or throws one of the codec's errors.
void decodeSafely(const Bytes& bytes) {
  try {
    FitFile::fromBytes(bytes);
  } catch (const std::exception&) {
  }
}

TEST(FitRobustness, TheSampleDecodes) {
  FitFile file = FitFile::fromBytes(sampleActivity());
  EXPECT_EQ(file.messagesOf<RecordMessage>().size(), 40u);
  EXPECT_EQ(file.messagesOf<RecordMessage>()[1]->timestamp(), (1000000002LL) * 1000 + 631065600000LL);
}

TEST(FitRobustness, EveryTruncationFailsCleanly) {
  const Bytes full = sampleActivity();
  for (size_t n = 0; n < full.size(); ++n) {
    Bytes cut(full.begin(), full.begin() + n);
    EXPECT_THROW(FitFile::fromBytes(cut), std::exception) << n;
  }
}

TEST(FitRobustness, RandomlyDamagedFilesFailCleanly) {
  const Bytes full = sampleActivity();
  std::mt19937 random(20240601);
  for (int round = 0; round < 3000; ++round) {
    Bytes damaged = full;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < flips; ++k) damaged[random() % (damaged.size() - 2)] = static_cast<uint8_t>(random());
    // Re-sign the damage so the decoder walks every record instead of stopping at the checksum.
    Bytes body(damaged.begin(), damaged.end() - 2);
    test::appendLe(body, crc16(body), 2);
    decodeSafely(damaged);
    decodeSafely(body);
  }
}

TEST(FitRobustness, HostileSizesStayBounded) {
  // A records length far beyond the buffer, a definition of 255 fields of 255 bytes, a header size byte
  // of 255: all end in an error after reading at most the buffer.
  Bytes huge = test::fitFile({});
  huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;
  EXPECT_THROW(FitFile::fromBytes(huge), std::exception);

  Bytes wide{0x40, 0, 0, 0xFF, 0xFF, 255};
  for (int i = 0; i < 255; ++i) wide.insert(wide.end(), {static_cast<uint8_t>(i), 255, 0x0D});
  wide.push_back(0x00);  // a data record that would need 65025 bytes
  EXPECT_THROW(FitFile::fromBytes(test::fitFile(wide)), RangeError);

  Bytes header = test::fitFile({});
  header[0] = 255;
  EXPECT_THROW(FitFile::fromBytes(header), std::exception);
}

}  // namespace
}  // namespace kestrun::fit
