// The WAVE header reader: the canonical header is read at its fixed offsets; short, foreign
// and unusable headers are refused with a reason.
#include "media/wave_header.h"

#include <gtest/gtest.h>

#include "sound_test_support.h"

namespace {

// Feeds built headers to the reader and checks the decoded fields, then breaks one field at a time
// and checks the refusal and its reason. The bytes come from the shared sound test helper, so a
// valid header is the starting point of both tests.
TEST(Wave_Header, ReadsTheFixedFields) {
  const auto bytes = sound_test::wave_bytes(sound_test::ramp(10), 2, 11025);
  Wave_Header h;
  std::string why;
  ASSERT_TRUE(read_wave_header(bytes.data(), bytes.size(), &h, &why)) << why;
  EXPECT_EQ(h.format.format_tag, 1);
  EXPECT_EQ(h.format.channels, 2);
  EXPECT_EQ(h.format.samples_per_sec, 11025u);
  // Two channels of 16 bits make blocks of 4 bytes, and 11025 * 4 = 44100. The ten samples fill 10
  // * 2 = 20 bytes of data.
  EXPECT_EQ(h.format.avg_bytes_per_sec, 44100u);
  EXPECT_EQ(h.format.block_align, 4);
  EXPECT_EQ(h.format.bits_per_sample, 16);
  EXPECT_EQ(h.data_size, 20u);
}

TEST(Wave_Header, RefusesUnusableHeaders) {
  struct Case {
    const char* what;
    std::size_t at;  // byte to change, or SIZE_MAX to cut the header instead
    std::uint32_t value;
    int width;
  };
  // Several rows upset the block alignment too: 6 channels no longer fit the stored value. The
  // expected reason therefore also fixes the order of the checks, with channels and bits tested
  // before alignment. An alignment of 3 fits no accepted format, as those give 1, 2 or 4.
  const Case cases[] = {
      {"shorter than its 44-byte header", SIZE_MAX, 43, 0},
      {"not a RIFF file", 0, 'X', 1},
      {"not PCM", 20, 3, 2},
      {"zero channels", 22, 0, 2},
      {"zero sample rate", 24, 0, 4},
      {"more than two channels", 22, 6, 2},
      {"neither 8 nor 16 bits per sample", 34, 24, 2},
      {"block alignment does not match channels and bits", 32, 3, 2},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so a change does not carry over into the next one.
    auto bytes = sound_test::wave_bytes(sound_test::ramp(10));
    std::size_t size = bytes.size();
    if (c.at == SIZE_MAX) {
      // The buffer keeps its full length and only the size passed on shrinks, to one byte less
      // than a header.
      size = c.value;
    } else if (c.width == 1) {
      bytes[c.at] = static_cast<std::uint8_t>(c.value);
    } else if (c.width == 2) {
      store_le16(&bytes[c.at], static_cast<std::uint16_t>(c.value));
    } else {
      store_le32(&bytes[c.at], c.value);
    }
    std::string why;
    EXPECT_FALSE(read_wave_header(bytes.data(), size, nullptr, &why)) << c.what;
    EXPECT_EQ(why, c.what);
  }
  // Null data is refused whatever size is claimed, and the caller may leave out both the result
  // and the reason.
  EXPECT_FALSE(read_wave_header(nullptr, 100, nullptr, nullptr));
}

}  // namespace
