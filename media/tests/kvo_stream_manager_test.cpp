// The stream manager on the null sound device: buffer sizes, the two halves refilled in
// order while the output stays the file's exact samples, ends in mid-half, ids, auto-close,
// and MP3 streams against the command-line decoder.
#include "media/kvo_stream_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "media/kvo_sound_driver.h"
#include "platform/audio.h"
#include "sound_test_support.h"
#include "testing/temp_dir.h"

namespace {

using sound_test::ramp;
using sound_test::wave_bytes;

// Drives the stream manager against the null sound device, rendering audio by hand and comparing
// it sample by sample with the source data. Tests write sound files into a temporary folder, open
// them by relative name, play them, then alternate rendering with the manager's update, which is
// what moves a stream forward. The manager borrows the driver's sound object, so the driver is
// created first and destroyed last. A separate test at the end swaps the global registry pointer
// and the current directory to check where missing names are looked for.
struct Stream_Fixture : ::testing::Test {
  void SetUp() override {
    driver = std::make_unique<KVO_Sound_Driver>(platform::Window{}, "sound\\", 22050);
    ASSERT_TRUE(driver->is_on());
    manager = std::make_unique<KVO_Stream_Manager>(nullptr, platform::Window{});
    manager->set_direct_sound(driver->get_direct_sound());
    manager->set_base_folder((dir.str() + "/").c_str());
  }
  void TearDown() override {
    manager.reset();
    driver.reset();
  }
  std::string file(const char* name, const std::vector<std::uint8_t>& bytes) {
    sound_test::write_file(dir.str() + "/" + name, bytes);
    return name;
  }
  // Renders `frames` in pieces of `chunk`, calling the update after each; left channel only.
  std::vector<std::int16_t> run(int frames, int chunk) {
    std::vector<std::int16_t> left;
    // Whole chunks are rendered, so the result can be longer than asked: 66150 frames in chunks of
    // 1000 give 67000 samples. Chunks must stay well below half a buffer, or the play position
    // could pass a half before the update refills it.
    for (int done = 0; done < frames; done += chunk) {
      const auto out = platform::null_audio_render(chunk);
      // The rendered samples are interleaved left and right, so a step of 2 picks the left channel
      // even for a mono file.
      for (std::size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
      manager->update();
    }
    return left;
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<KVO_Sound_Driver> driver;
  std::unique_ptr<KVO_Stream_Manager> manager;
};

TEST_F(Stream_Fixture, SixSecondMonoStreamHasTheDocumentedBuffer) {
  const auto name = file("a.wav", wave_bytes(ramp(1000)));
  const int id = manager->open_stream(name.c_str(), 0, 0, 6);
  ASSERT_EQ(id, 0);
  KVO_Stream* s = manager->find(id);
  ASSERT_TRUE(s);
  // The size comes from the requested seconds, not the file's length: 6 s x 22050 samples x 2
  // bytes = 264600, although the file holds only 1000 samples. The end offsets are inclusive,
  // hence 132299 and 264599.
  EXPECT_EQ(s->buffer_size, 264600u);
  EXPECT_EQ(s->half_size, 132300u);
  EXPECT_EQ(s->half1_end, 132299u);
  EXPECT_EQ(s->half2_start, 132300u);
  EXPECT_EQ(s->half2_end, 264599u);
}

TEST_F(Stream_Fixture, HalvesAreRefilledInOrderAndTheOutputIsTheFile) {
  // 1-second buffer: halves of 11025 samples; a file of 3.7 halves.
  const auto samples = ramp(40792, 3);
  const auto name = file("long.wav", wave_bytes(samples));
  const int id = manager->open_stream(name.c_str(), 0, 0, 1);
  ASSERT_GE(id, 0);
  ASSERT_EQ(manager->play(id), 1);
  EXPECT_EQ(manager->find(id)->bytes_read, 22050u);  // the first half
  // Three seconds cover the 40792 samples and leave a silent tail, which shows that old buffer
  // contents are not heard again after the end.
  const auto left = run(22050 * 3, 1000);
  ASSERT_GE(left.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(left[i], samples[i]) << "sample " << i;
  for (std::size_t i = samples.size(); i < left.size(); ++i) ASSERT_EQ(left[i], 0) << "after the end, " << i;
  EXPECT_FALSE(manager->is_playing(id));
  EXPECT_EQ(manager->refill_count, 4);  // halves 2, 1, 2, then the one holding the end
  // Played out without auto-close: rewound, and plays again from the start.
  KVO_Stream* s = manager->find(id);
  ASSERT_TRUE(s);
  // A count of 0 means the next play has to load the first half again, instead of going on from
  // the end of the file.
  EXPECT_EQ(s->bytes_read, 0u);
  ASSERT_EQ(manager->play(id), 1);
  const auto again = run(2000, 1000);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(again[i], samples[i]);
}

TEST_F(Stream_Fixture, EndInTheSecondHalfStopsAtTheEndPosition) {
  // 16025 samples put the end 5000 samples into the second half of a 22050-sample buffer.
  const auto samples = ramp(11025 + 5000, 9);
  const auto name = file("mid.wav", wave_bytes(samples));
  const int id = manager->open_stream(name.c_str(), 0, 0, 1);
  ASSERT_EQ(manager->play(id), 1);
  // This renders 22500 samples, slightly more than one buffer, so a stream that failed to stop
  // would wrap round and be heard at the front again.
  const auto left = run(22050, 500);
  for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(left[i], samples[i]) << i;
  for (std::size_t i = samples.size(); i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;
  EXPECT_FALSE(manager->is_playing(id));
}

TEST_F(Stream_Fixture, AutoCloseClosesPlayedStreamsOnly) {
  const auto name = file("s.wav", wave_bytes(ramp(3000)));
  // The second argument asks for auto-close. Both streams carry it, but only one is played,
  // because a stream that has not started must not be mistaken for one that has finished.
  const int never = manager->open_stream(name.c_str(), 1, 0, 1);
  const int played = manager->open_stream(name.c_str(), 1, 0, 1);
  EXPECT_EQ(manager->auto_close_count, 2);
  ASSERT_EQ(manager->play(played), 1);
  // Closing happens inside the updates made here: the 3000 samples end early in the run, and a
  // later update removes the stream.
  run(22050, 1000);
  EXPECT_EQ(manager->find(played), nullptr);
  EXPECT_NE(manager->find(never), nullptr);
  EXPECT_EQ(manager->auto_close_count, 1);
  EXPECT_EQ(manager->closed_count, 1);
  EXPECT_EQ(manager->open_count, 1);
}

TEST_F(Stream_Fixture, PlayingTwiceDoesNotRestartAndStopKeepsThePlace) {
  const auto samples = ramp(30000, 5);
  const auto name = file("p.wav", wave_bytes(samples));
  const int id = manager->open_stream(name.c_str(), 0, 0, 1);
  ASSERT_EQ(manager->play(id), 1);
  auto first = run(3000, 1000);
  // Playing a running stream reports success but leaves its position alone, so the next sample
  // heard is number 3000 and not number 0.
  ASSERT_EQ(manager->play(id), 1);
  auto second = run(3000, 1000);
  EXPECT_EQ(second[0], samples[3000]);
  ASSERT_EQ(manager->stop(id), 1);
  EXPECT_FALSE(manager->is_playing(id));
  EXPECT_EQ(manager->play(99), 0);
  EXPECT_EQ(manager->stop(99), 0);
  EXPECT_EQ(manager->close_stream(99), 0);
}

TEST_F(Stream_Fixture, IdsRestartAfterCloseAll) {
  const auto name = file("i.wav", wave_bytes(ramp(100)));
  EXPECT_EQ(manager->open_stream(name.c_str(), 0, 0, 1), 0);
  EXPECT_EQ(manager->open_stream(name.c_str(), 0, 0, 1), 1);
  EXPECT_EQ(manager->close_stream(0), 1);
  EXPECT_EQ(manager->open_stream(name.c_str(), 0, 0, 1), 2);  // not reused
  // Only closing everything sets the id counter back to 0. Closing a single stream leaves a gap,
  // so an old id held by a caller cannot come to mean another stream.
  manager->close_all();
  EXPECT_EQ(manager->open_count, 0);
  EXPECT_EQ(manager->open_stream(name.c_str(), 0, 0, 1), 0);
}

TEST_F(Stream_Fixture, UnreadableFilesGiveNoStream) {
  auto cut = wave_bytes(ramp(10));
  // Thirty bytes end inside the format chunk, whose body starts at byte 20, so the header itself
  // is incomplete.
  cut.resize(30);
  auto not_pcm = wave_bytes(ramp(10));
  // Byte 20 holds the format tag, where 1 means plain PCM; byte 22, changed below, holds the
  // channel count.
  store_le16(&not_pcm[20], 85);
  auto no_channels = wave_bytes(ramp(10));
  store_le16(&no_channels[22], 0);
  for (auto [n, bytes] : {std::pair{"cut.wav", cut}, {"np.wav", not_pcm}, {"nc.wav", no_channels}}) {
    const auto name = file(n, bytes);
    EXPECT_EQ(manager->open_stream(name.c_str(), 0, 0, 6), -1) << n;
  }
  EXPECT_EQ(manager->open_stream("missing.wav", 0, 0, 6), -1);
  EXPECT_EQ(manager->open_stream("missing.mp3", 0, 0, 6), -1);
  // An ".mp3" without a single MPEG audio frame in it (an empty file, text, a WAVE file).
  const std::string text = "not a sound at all, only words\n";
  const auto garbage = std::vector<std::uint8_t>(text.begin(), text.end());
  for (auto [n, bytes] : {std::pair{"empty.mp3", std::vector<std::uint8_t>{}}, {"text.mp3", garbage},
                          {"wave.mp3", wave_bytes(ramp(2000))}}) {
    const auto name = file(n, bytes);
    EXPECT_EQ(manager->open_stream(name.c_str(), 0, 0, 6), -1) << n;
  }
  // Checked after all eight failed opens: a refused file must leave neither an entry nor a counted
  // open behind.
  EXPECT_TRUE(manager->streams.empty());
  EXPECT_EQ(manager->opened_count, 0);
}

TEST_F(Stream_Fixture, WithoutSoundNoStreamOpens) {
  const auto name = file("n.wav", wave_bytes(ramp(100)));
  manager->set_direct_sound(nullptr);
  EXPECT_EQ(manager->open_stream(name.c_str(), 0, 0, 6), -1);
}

TEST_F(Stream_Fixture, SavePlayingReportsNamesAndPositions) {
  const auto name = file("sp.wav", wave_bytes(ramp(30000)));
  const int a = manager->open_stream(name.c_str(), 0, 0, 1);
  manager->open_stream(name.c_str(), 0, 0, 1);
  // Only the first of the two open streams is played, so the expected count of 1 shows that idle
  // streams are left out.
  manager->play(a);
  char names[5][260] = {};
  std::int32_t positions[5] = {};
  EXPECT_EQ(manager->save_playing(5, names, positions), 1);
  EXPECT_STREQ(names[0], name.c_str());
  // The limit is the capacity of the caller's arrays; with 0 nothing is reported even though a
  // stream is playing.
  EXPECT_EQ(manager->save_playing(0, names, positions), 0);
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(Stream_Fixture, Mp3StreamPlaysTheDecodedSamples) {
  if (!have("sox") || !have("lame") || !have("mpg123")) GTEST_SKIP() << "sox, lame or mpg123 missing";
  const std::string d = dir.str();
  // The steps are joined with && so that one exit status covers them all. The reference is decoded
  // from the same MP3, not taken from the original tone, because the encoding is lossy.
  const std::string cmd = "cd '" + d + "' && sox -n -r 22050 -c 1 -b 16 t.wav synth 2.5 sine 300 gain -8 >/dev/null 2>&1"
                          " && lame --quiet -b 48 --resample 22.05 t.wav m.mp3 && mpg123 -q -w ref.wav m.mp3 >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(d + "/ref.wav", std::ios::binary);
  std::vector<std::uint8_t> ref{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(ref.size(), 44u);
  const int id = manager->open_stream("m.mp3", 0, 0, 1);
  ASSERT_GE(id, 0);
  KVO_Stream* s = manager->find(id);
  EXPECT_TRUE(s->is_mp3);
  EXPECT_EQ(s->frame_size, 1152u);  // 576 samples of one channel
  // An even number of frames lets each half hold whole decoded frames, so no frame is split across
  // the middle.
  EXPECT_EQ(s->frames_in_buffer % 2, 0u);
  EXPECT_EQ(s->buffer_size, s->frames_in_buffer * s->frame_size);
  ASSERT_EQ(manager->play(id), 1);
  const auto left = run(22050 * 4, 700);
  // The reference's samples, found after its header chunks.
  std::size_t at = 12;
  std::vector<std::int16_t> expect;
  // Walks the chunks from byte 12, after the RIFF header: 4 bytes of id, 4 of little-endian size,
  // then the body. The data chunk need not come first.
  while (at + 8 <= ref.size()) {
    const std::uint32_t n = ref[at + 4] | ref[at + 5] << 8 | ref[at + 6] << 16 | ref[at + 7] << 24;
    if (std::string(ref.begin() + at, ref.begin() + at + 4) == "data") {
      // Bounded by the file's real length as well as the stated size, so a size larger than the
      // file cannot cause a read past the end.
      for (std::size_t i = at + 8; i + 1 < at + 8 + n && i + 1 < ref.size(); i += 2) {
        expect.push_back(static_cast<std::int16_t>(ref[i] | ref[i + 1] << 8));
      }
      break;
    }
    at += 8 + n;
  }
  // 2.5 s at 22050 Hz is 55125 samples, so this guards against a comparison that passes on a
  // nearly empty reference.
  ASSERT_GT(expect.size(), 50000u);
  for (std::size_t i = 0; i < expect.size(); ++i) ASSERT_EQ(left[i], expect[i]) << "sample " << i;
  EXPECT_FALSE(manager->is_playing(id));
}

}  // namespace

#include "app/core/registry_key.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "testing/app_sandbox.h"

namespace {

// Names missing under the sound folder are looked for under the installation path that the
// machine value "CDPath" names, and stay there even when missing.
TEST(Stream_Cd_Path, MissingNamesGoToTheInstallationPath) {
  app_test::Sandbox box;
  const char* key_path = "Software\\Quorvane\\Thalorix Vesk\\1.0";
  const std::string cd = box.dir.str() + "/cd/";
  {
    platform::Registry_Key k;
    ASSERT_TRUE(k.open(platform::Hive::local_machine, key_path));
    ASSERT_TRUE(k.write_string("CDPath", cd));
  }
  registry_key key(key_path);
  // The global will point at a local object, so the old pointer is kept to be put back before that
  // object goes away.
  registry_key* saved = the_registry;
  the_registry = &key;
  std::filesystem::create_directories(box.dir.path() / "cd" / "game" / "base" / "stream");
  std::filesystem::create_directories(box.dir.path() / "base" / "stream");
  sound_test::write_file(cd + "game/base/stream/only_on_cd.wav", wave_bytes(ramp(100)));
  // This name exists in both places, to show that the local copy wins; the other exists only under
  // the installation path.
  sound_test::write_file(box.dir.str() + "/base/stream/both.wav", wave_bytes(ramp(100)));
  sound_test::write_file(cd + "game/base/stream/both.wav", wave_bytes(ramp(100)));
  {
    KVO_Sound_Driver driver(platform::Window{}, "sound\\", 22050);
    KVO_Stream_Manager m(nullptr, platform::Window{});
    m.set_direct_sound(driver.get_direct_sound());
    // The destructor returns to the starting directory even when a failed assertion leaves the
    // test early.
    struct Back_Home {
      std::string dir = platform::current_directory();
      ~Back_Home() { platform::set_current_directory(dir); }
    } home;
    // The base folder set below is relative, so it resolves against the current directory.
    ASSERT_TRUE(platform::set_current_directory(box.dir.str()));
    const std::string base = "base\\";
    m.set_base_folder(base.c_str());
    const int local = m.open_stream("stream\\both.wav", 0, 0, 1);
    ASSERT_GE(local, 0);
    EXPECT_EQ(std::string(m.find(local)->path), base + "stream\\both.wav");
    const int on_cd = m.open_stream("stream\\only_on_cd.wav", 0, 0, 1);
    ASSERT_GE(on_cd, 0);
    // The fallback path is the installation path, then "game\", then the base folder and the name
    // as given.
    EXPECT_EQ(std::string(m.find(on_cd)->path), cd + "game\\" + base + "stream\\only_on_cd.wav");
    EXPECT_EQ(m.open_stream("stream\\nowhere.wav", 0, 0, 1), -1);
  }
  // Restored after the inner scope, when the manager and driver that ran with the test key are
  // already destroyed.
  the_registry = saved;
}

}  // namespace
