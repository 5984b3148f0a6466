// The video window against a second decoder: the game's own opening video decoded here and
// by the ffmpeg and ffprobe programs (frame count, the pixels of a frame, the sound); the
// frame shown follows the clock, pauses with it; and damaged or foreign files are refused or
// stop the video without a crash or a stall.
#include "platform/video.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

const std::string OPENING = std::string(SKARN_BINARY_DIR) + "/game/avi/opening.avi";

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool have(const char* program) { return !run(std::string("command -v ") + program + " 2>/dev/null").empty(); }

std::vector<std::uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The most memory the process has held so far.
long peak_kilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Plays a video to its end by the manual clock, a frame's time a step; the frames seen.
std::int64_t play_out(Video_Window& v, int max_steps) {
  v.play(nullptr);
  std::int64_t last = v.frame_number();
  const Millis step = Millis(1000.0 / v.frame_rate()) + 1;
  for (int i = 0; i < max_steps && v.mode() == Video_Mode::playing; ++i) {
    advance_manual_time(step);
    v.advance();
    last = std::max(last, v.frame_number());
  }
  return last + 1;
}

struct Video : ::testing::Test {
  void SetUp() override {
    if (!fs::exists(OPENING)) GTEST_SKIP() << "the game's videos are not built";
    set_manual_time(1000);
  }
  fs::path temp(const char* name) {
    const fs::path dir = fs::path(SKARN_BINARY_DIR) / "video_test";
    fs::create_directories(dir);
    return dir / name;
  }
};

TEST_F(Video, OurOpeningDecodesAsFfmpegDecodesIt) {
  if (!have("ffprobe") || !have("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_TRUE(video_decoder_available());
  std::string error;
  auto v = Video_Window::open(OPENING, &error);
  ASSERT_TRUE(v) << error;
  EXPECT_EQ(v->width(), 320);
  EXPECT_EQ(v->height(), 240);
  EXPECT_TRUE(v->has_palette());
  EXPECT_STREQ(v->mode_text(), "stopped");
  const std::string probed = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                 "stream=nb_read_frames -of csv=p=0 '" + OPENING + "'");
  const long frames = std::strtol(probed.c_str(), nullptr, 10);
  ASSERT_GT(frames, 10) << probed;

  // Frame 10 as 24-bit colour from ffmpeg, and ours through its palette.
  const fs::path raw = temp("frame10.rgb");
  run("ffmpeg -v error -y -i '" + OPENING + "' -vf 'select=eq(n\\,10)' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" +
      raw.string() + "'");
  const std::vector<std::uint8_t> want = read_file(raw);
  ASSERT_EQ(want.size(), 320u * 240u * 3u);
  v->play(nullptr);
  EXPECT_STREQ(v->mode_text(), "playing");
  // At 10 frame times and a little, frame 10 is on show.
  advance_manual_time(Millis(10 * 1000 / v->frame_rate()) + 5);
  EXPECT_TRUE(v->advance());
  ASSERT_EQ(v->frame_number(), 10);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < 320u * 240u; ++i) {
    const Palette_Entry& c = v->palette()[v->pixels()[i]];
    if (c.red != want[3 * i] || c.green != want[3 * i + 1] || c.blue != want[3 * i + 2]) ++differing;
  }
  EXPECT_EQ(differing, 0u);
  // Played to the end it shows every frame ffprobe counts, then stops by itself.
  auto again = Video_Window::open(OPENING, &error);
  ASSERT_TRUE(again);
  EXPECT_EQ(play_out(*again, 1000), frames);
  EXPECT_STREQ(again->mode_text(), "stopped");
  EXPECT_TRUE(again->error().empty()) << again->error();
}

// The sound track mixed into the device equals ffmpeg's decoding of it, sample for sample.
TEST_F(Video, ItsSoundPlaysThroughTheMixerAsFfmpegDecodesIt) {
  if (!have("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  auto device = Sound_Device::create();
  ASSERT_TRUE(device);
  Sound_Buffer_Desc pd;
  pd.flags = SOUND_BUFFER_PRIMARY;
  auto primary = device->create_buffer(pd);
  ASSERT_TRUE(primary);
  Wave_Format f;
  f.format_tag = WAVE_FORMAT_PCM;
  f.channels = 1;
  f.samples_per_sec = 22050;
  f.bits_per_sample = 16;
  f.block_align = 2;
  f.avg_bytes_per_sec = 44100;
  ASSERT_EQ(primary->set_format(f), AUDIO_OK);
  ASSERT_EQ(primary->play(true), AUDIO_OK);
  const fs::path raw = temp("sound.s16");
  run("ffmpeg -v error -y -i '" + OPENING + "' -vn -f s16le -ac 1 -ar 22050 '" + raw.string() + "'");
  const std::vector<std::uint8_t> bytes = read_file(raw);
  ASSERT_GT(bytes.size(), 44100u);
  std::string error;
  auto v = Video_Window::open(OPENING, &error);
  ASSERT_TRUE(v) << error;
  v->play(device.get());
  const std::vector<std::int16_t> mixed = null_audio_render(22050);
  ASSERT_EQ(mixed.size(), 22050u);
  std::size_t differing = 0, loud = 0;
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    const auto want = std::int16_t(std::uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    if (std::abs(mixed[i] - want) > 1) ++differing;
    if (std::abs(want) > 1000) ++loud;
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(loud, 1000u) << "the first second holds a note";
  // Paused, nothing more comes; resumed, the track goes on.
  v->pause();
  const std::vector<std::int16_t> quiet = null_audio_render(1000);
  EXPECT_EQ(std::count(quiet.begin(), quiet.end(), 0), 1000);
}

// The frame on show follows the clock; a pause holds both the clock and the frame.
TEST_F(Video, TheFrameFollowsTheClockAndAPauseHoldsIt) {
  std::string error;
  auto v = Video_Window::open(OPENING, &error);
  ASSERT_TRUE(v) << error;
  const double fps = v->frame_rate();
  EXPECT_EQ(v->frame_number(), 0);
  EXPECT_FALSE(v->advance()) << "not playing: nothing moves";
  v->play(nullptr);
  advance_manual_time(Millis(2500 / fps));
  v->advance();
  EXPECT_EQ(v->frame_number(), 2);
  v->pause();
  EXPECT_STREQ(v->mode_text(), "paused");
  advance_manual_time(5000);
  EXPECT_FALSE(v->advance());
  EXPECT_EQ(v->frame_number(), 2);
  v->resume();
  EXPECT_STREQ(v->mode_text(), "playing");
  advance_manual_time(Millis(1000 / fps));
  v->advance();
  EXPECT_EQ(v->frame_number(), 3) << "the paused time does not count";
  v->stop();
  EXPECT_STREQ(v->mode_text(), "stopped");
}

// Damaged and foreign files: refused at open with a reason, or played to a stop within the
// frames the file could hold; never a crash or an endless play.
TEST_F(Video, DamagedAndForeignFilesAreRefusedOrStop) {
  const std::vector<std::uint8_t> good = read_file(OPENING);
  ASSERT_GT(good.size(), 4096u);
  auto find = [&](const char* tag, std::size_t from = 0) {
    for (std::size_t i = from; i + 4 <= good.size(); ++i)
      if (std::equal(tag, tag + 4, good.begin() + std::ptrdiff_t(i))) return i;
    return std::size_t(0);
  };
  // The picture's stream format: the header of the first 'strf' after the 'vids' stream.
  const std::size_t strf = find("strf", find("vids"));
  ASSERT_GT(strf, 0u);
  const std::size_t bih = strf + 8;  // width at +4, height at +8, compression at +16
  auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  for (double cut : {0.002, 0.01, 0.2, 0.55, 0.93}) {
    cases.push_back({"cut", std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() * cut))});
  }
  cases.push_back({"empty", {}});
  cases.push_back({"text", {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'}});
  {
    auto b = good;
    put32(b, bih + 4, 100000);
    put32(b, bih + 8, 100000);
    cases.push_back({"huge declared size", b});
  }
  {
    // Small enough for the decoder library's own check, yet its buffers would take gigabytes.
    auto b = good;
    put32(b, bih + 4, 32);
    put32(b, bih + 8, 1500000);
    cases.push_back({"tall declared size", b});
  }
  {
    auto b = good;
    put32(b, bih + 4, 160);
    put32(b, bih + 8, 120);
    cases.push_back({"frames larger than declared", b});
  }
  {
    auto b = good;
    put32(b, bih + 4, 400);
    cases.push_back({"frames smaller than declared", b});
  }
  {
    auto b = good;
    const char other[4] = {'X', 'V', 'I', 'D'};
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
      if (std::equal(b.begin() + std::ptrdiff_t(i), b.begin() + std::ptrdiff_t(i) + 4, "ZMBV"))
        std::copy(other, other + 4, b.begin() + std::ptrdiff_t(i));
    cases.push_back({"a codec we do not ship", b});
  }
  {
    auto b = good;
    for (std::size_t i = b.size() / 3; i < b.size(); i += 97) b[i] = std::uint8_t(b[i] ^ 0x5A);
    cases.push_back({"scrambled frames", b});
  }
  for (const Case& c : cases) {
    const fs::path p = temp("damaged.avi");
    write_file(p, c.bytes);
    std::string error;
    const long peak_before = peak_kilobytes();
    auto v = Video_Window::open(p.string(), &error);
    // A size the game refuses costs no buffers of that size first.
    if (std::string(c.what) == "tall declared size") {
      EXPECT_LT(peak_kilobytes() - peak_before, 256L * 1024) << c.what;
    }
    if (!v) {
      EXPECT_FALSE(error.empty()) << c.what;
      continue;
    }
    EXPECT_TRUE(error.empty()) << c.what;
    EXPECT_LE(play_out(*v, 400), 72) << c.what;
    EXPECT_STREQ(v->mode_text(), "stopped") << c.what;
  }
  // The foreign codec and the impossible size are refused outright.
  for (const char* refused : {"a codec we do not ship", "huge declared size", "tall declared size", "empty", "text"}) {
    for (const Case& c : cases) {
      if (std::string(c.what) != refused) continue;
      const fs::path p = temp("refused.avi");
      write_file(p, c.bytes);
      std::string error;
      EXPECT_FALSE(Video_Window::open(p.string(), &error)) << refused;
    }
  }
  std::string error;
  EXPECT_FALSE(Video_Window::open(temp("missing.avi").string() + ".none", &error));
  EXPECT_EQ(error, "no such file");
}

}  // namespace
