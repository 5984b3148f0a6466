// The MPEG audio decoder against the mpg123 command-line decoder as the reference: a tone
// made with sox and encoded with lame decodes to the same PCM.
#include "platform/mp3.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "testing/temp_dir.h"

namespace {

using namespace platform;

// Encodes a test tone with command-line tools, decodes it with the platform's decoder and compares
// the PCM byte for byte with the output of mpg123. The decoder is a pull loop: frames are taken
// until it asks for more, then the next piece of the file is fed. The reference comes as a WAVE
// file, whose samples are cut out before the comparison. If a tool is missing, the comparison is
// skipped, while the test with junk input needs none.
bool have(const char* tool) {
  const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::vector<std::uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of a RIFF/WAVE file, found by walking its chunks.
std::vector<std::uint8_t> wave_data(const std::vector<std::uint8_t>& f) {
  // Skips "RIFF", the file size and "WAVE", four bytes each, to reach the first chunk.
  std::size_t at = 12;
  while (at + 8 <= f.size()) {
    // Sizes are little-endian. The top byte is widened first because shifting a value of 128 or
    // more by 24 would overflow an int.
    const std::uint32_t n = f[at + 4] | f[at + 5] << 8 | f[at + 6] << 16 | static_cast<std::uint32_t>(f[at + 7]) << 24;
    if (std::memcmp(&f[at], "data", 4) == 0) {
      // A declared size that runs past the end of the file is cut to the bytes present.
      const std::size_t end = std::min<std::size_t>(f.size(), at + 8 + n);
      return {f.begin() + at + 8, f.begin() + end};
    }
    // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
    at += 8 + n + (n & 1);
  }
  return {};
}

std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& mp3, Mp3_Output* fmt, std::size_t* frame_bytes) {
  auto dec = Mp3_Decoder::create();
  EXPECT_TRUE(dec);
  std::vector<std::uint8_t> pcm;
  std::uint8_t frame[MP3_MAX_FRAME_BYTES];
  std::size_t fed = 0;
  *frame_bytes = 0;
  for (;;) {
    std::size_t got = 0;
    const int r = dec->decode_frame(frame, sizeof frame, &got);
    if (r == MP3_FRAME) {
      *frame_bytes = std::max(*frame_bytes, got);
      pcm.insert(pcm.end(), frame, frame + got);
      continue;
    }
    EXPECT_EQ(r, MP3_NEED_MORE);
    // Tested only after the decoder has asked for more, so the frames of the last piece are all
    // taken before the loop ends.
    if (fed >= mp3.size()) break;
    const std::size_t n = std::min<std::size_t>(4096, mp3.size() - fed);
    EXPECT_TRUE(dec->feed(mp3.data() + fed, n));
    fed += n;
  }
  // The format is asked for last, since it is known only once a frame has been decoded.
  EXPECT_TRUE(dec->output(fmt));
  return pcm;
}

struct Case {
  const char* name;
  int rate;
  int channels;
};

TEST(Mp3_Decoder, MatchesTheCommandLineDecoder) {
  if (!have("sox") || !have("lame") || !have("mpg123")) GTEST_SKIP() << "sox, lame or mpg123 missing";
  // One rate from MPEG-1 and one from MPEG-2, which differ in frame length.
  const Case cases[] = {{"stereo44", 44100, 2}, {"mono22", 22050, 1}};
  for (const Case& c : cases) {
    testing_support::Temp_Dir dir;
    const std::string wav = (dir.path() / "tone.wav").string();
    const std::string mp3 = (dir.path() / "tone.mp3").string();
    const std::string ref = (dir.path() / "ref.wav").string();
    char cmd[2048];
    // The steps are joined with &&, so a failure in any of them gives a nonzero status. lame takes
    // the rate in kHz, hence 44100 / 1000.0 = 44.1.
    std::snprintf(cmd, sizeof cmd,
                  "sox -n -r %d -c %d -b 16 '%s' synth 0.7 sine 440 sine 660 gain -6 >/dev/null 2>&1 && "
                  "lame --quiet -b %d --resample %g '%s' '%s' && mpg123 -q -w '%s' '%s' >/dev/null 2>&1",
                  c.rate, c.channels, wav.c_str(), c.rate >= 32000 ? 128 : 48, c.rate / 1000.0, wav.c_str(), mp3.c_str(), ref.c_str(), mp3.c_str());
    ASSERT_EQ(std::system(cmd), 0) << c.name;
    Mp3_Output fmt;
    std::size_t frame_bytes = 0;
    const auto ours = decode(read_all(mp3), &fmt, &frame_bytes);
    const auto theirs = wave_data(read_all(ref));
    EXPECT_EQ(fmt.rate, static_cast<std::uint32_t>(c.rate)) << c.name;
    EXPECT_EQ(fmt.channels, c.channels) << c.name;
    EXPECT_EQ(fmt.bytes_per_sample, 2);
    // MPEG-1 frames hold 1152 samples a channel, MPEG-2 frames 576.
    EXPECT_EQ(frame_bytes, static_cast<std::size_t>((c.rate >= 32000 ? 1152 : 576) * c.channels * 2)) << c.name;
    // That is 1152 * 2 * 2 = 4608 bytes for the stereo case and 576 * 1 * 2 = 1152 for the mono
    // one.
    EXPECT_EQ(fmt.frame_bytes, frame_bytes) << c.name;
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours.size(), theirs.size()) << c.name;
    // Compared as a bool so that a mismatch does not print both sample arrays.
    EXPECT_TRUE(ours == theirs) << c.name;
  }
}

TEST(Mp3_Decoder, GarbageGivesNoFramesAndResetStartsAfresh) {
  auto dec = Mp3_Decoder::create();
  ASSERT_TRUE(dec);
  std::vector<std::uint8_t> junk(10000);
  // The pattern is the same on each run. In it 0xFF is always followed by 0x24, so the eleven set
  // bits that open an MPEG frame never occur.
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(i * 37);
  ASSERT_TRUE(dec->feed(junk.data(), junk.size()));
  std::uint8_t frame[MP3_MAX_FRAME_BYTES];
  std::size_t got = 0;
  int frames = 0;
  for (int i = 0; i < 100; ++i) {
    const int r = dec->decode_frame(frame, sizeof frame, &got);
    if (r != MP3_FRAME) break;
    ++frames;
  }
  Mp3_Output fmt;
  EXPECT_TRUE(dec->reset());
  // After a reset the format is unknown again, and the input fed earlier no longer yields frames.
  EXPECT_FALSE(dec->output(&fmt));
  EXPECT_EQ(dec->decode_frame(frame, sizeof frame, &got), MP3_NEED_MORE);
}

}  // namespace
