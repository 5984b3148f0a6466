// The sound driver and wave buffers on the null sound device: mixer volume mapping, the
// delayed-play queue, suppression, and 'wav ' resources played with their gain and pan.
#include "media/kvo_sound_driver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/core/resource_file.h"
#include "media/kvo_wave_buffer.h"
#include "media/wave_header.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "sound_test_support.h"

namespace {

using sound_test::ramp;
using sound_test::wave_bytes;

// The status of the lookup is dropped, so a missing wave-out line would show up only later, as
// wrong mixer values in the tests that use it.
platform::Mixer_Volume_Control wave_line() {
  platform::Mixer_Volume_Control c;
  platform::mixer_find_volume_control(0, platform::Mixer_Line::wave_out, &c);
  return c;
}

// Tests declare their wave buffers as locals of the test body, so these are gone before TearDown
// destroys the driver they point to. The resource table is a member and outlives both.
struct Driver_Fixture : ::testing::Test {
  void SetUp() override {
    // The driver reads the mixer when it is built, so full volume has to be set first; otherwise a
    // level left by another test would become its starting volume.
    platform::mixer_set_value(wave_line(), 65535);
    driver = std::make_unique<KVO_Sound_Driver>(platform::Window{}, "sound\\", 22050);
    ASSERT_TRUE(driver->is_on());
  }
  void TearDown() override { driver.reset(); }
  sound_test::Resource_Table resources;
  std::unique_ptr<KVO_Sound_Driver> driver;
};

// The range -10000 to 0 maps linearly onto the control's range and the fraction is dropped: -5000
// is half of 65535, 32767.5, and gives 32767. Going back, 49151 stands for about -2500.04 and must
// return -2500; cutting the fraction before subtracting 10000 would give -2501.
TEST(Sound_Driver_Volume, MapsLinearlyOntoTheMixerRange) {
  struct Case { int volume; std::uint32_t value; };
  const Case cases[] = {{-5000, 32767}, {0, 65535}, {-10000, 0}, {-2500, 49151}};
  for (const Case& c : cases) {
    EXPECT_EQ(KVO_Sound_Driver::volume_to_control(c.volume, 0, 65535), c.value) << c.volume;
  }
  EXPECT_EQ(KVO_Sound_Driver::control_to_volume(49151, 0, 65535), -2500);
  EXPECT_EQ(KVO_Sound_Driver::control_to_volume(65535, 0, 65535), 0);
  EXPECT_EQ(KVO_Sound_Driver::control_to_volume(0, 0, 65535), -10000);
}

TEST(Sound_Driver_Volume, SavedMixerVolumeIsPutBackAtShutdown) {
  // Mixer state lives outside the driver. The inner scope makes the destructor run before the last
  // checks, which expect the old level back and the global driver pointer cleared. Full volume is
  // then restored for later tests.
  platform::mixer_set_value(wave_line(), 49151);
  {
    KVO_Sound_Driver d(platform::Window{}, "sound\\", 22050);
    ASSERT_TRUE(d.is_on());
    EXPECT_EQ(sound_driver, &d);
    EXPECT_EQ(d.saved_mixer_volume, -2500);
    EXPECT_EQ(d.get_volume(), -2500);
    d.set_volume(-5000, 1);
    std::uint32_t v = 0;
    platform::mixer_get_value(wave_line(), &v);
    EXPECT_EQ(v, 32767u);
    EXPECT_EQ(d.get_volume(), -5000);
  }
  std::uint32_t v = 0;
  platform::mixer_get_value(wave_line(), &v);
  EXPECT_EQ(v, 49151u);
  EXPECT_EQ(sound_driver, nullptr);
  platform::mixer_set_value(wave_line(), 65535);
}

TEST(Sound_Driver_Create, NoDeviceLeavesSoundOff) {
  platform::null_audio_set_device_available(false);
  KVO_Sound_Driver d(platform::Window{}, "sound\\", 22050);
  EXPECT_FALSE(d.is_on());
  EXPECT_EQ(d.get_direct_sound(), nullptr);
  // Whether sound is on was settled when the driver was built, so bringing the device back does
  // not wake it. A result of 1 from play therefore doesn't prove that anything was loaded or
  // heard.
  platform::null_audio_set_device_available(true);
  KVO_Wave_Buffer b(&d, "button1.wav", 50300);
  EXPECT_EQ(b.play(1), 1);  // silent: nothing happens, no failure
  EXPECT_FALSE(b.loaded);
}

TEST_F(Driver_Fixture, WaveResourceComesOutWithItsGainAndPan) {
  const auto samples = ramp(200);
  resources.add(50300, wave_bytes(samples));
  KVO_Wave_Buffer b(driver.get(), "button1.wav", 50300);
  b.set_volume(-1200);
  b.set_pan(-4000);
  ASSERT_EQ(b.play(1), 1);
  EXPECT_TRUE(b.loaded);
  b.set_volume(-1200);  // applied now that it is loaded
  b.set_pan(-4000);
  EXPECT_TRUE(b.is_playing());
  const auto out = platform::null_audio_render(250);
  // Volume and pan are in hundredths of a decibel, so the factor is 10^(v/2000): -1200 gives about
  // 0.251. A negative pan weakens only the right channel, here by a further 0.01. Output is
  // interleaved, left sample first.
  const double g = std::pow(10.0, -1200 / 2000.0);
  const double right = g * std::pow(10.0, -4000 / 2000.0);
  for (int i = 0; i < 200; ++i) {
    ASSERT_NEAR(out[2 * i], samples[i] * g, 1.0) << i;
    ASSERT_NEAR(out[2 * i + 1], samples[i] * right, 1.0) << i;
  }
  // Frame 210 lies past the 200 samples, so it must be silent, and rendering 250 frames has run
  // the buffer to its end.
  EXPECT_EQ(out[2 * 210], 0);
  EXPECT_FALSE(b.is_playing());
}

TEST_F(Driver_Fixture, PlayingWithoutForceLetsItFinishWithForceRestarts) {
  resources.add(1, wave_bytes(ramp(100)));
  KVO_Wave_Buffer b(driver.get(), "x.wav", 1);
  ASSERT_EQ(b.play(1), 1);
  platform::null_audio_render(60);
  EXPECT_EQ(b.play(0), 0);
  std::uint32_t pos = 0;
  b.buffer->get_current_position(&pos, nullptr);
  // Positions count bytes: 60 frames of 16-bit mono make 120. The refused play must leave this
  // position alone, while the forced one rewinds it to 0.
  EXPECT_EQ(pos, 120u);
  EXPECT_EQ(b.play(1), 1);
  b.buffer->get_current_position(&pos, nullptr);
  EXPECT_EQ(pos, 0u);
}

TEST_F(Driver_Fixture, LostBufferIsReloadedWithItsVolumeAndPan) {
  const auto samples = ramp(50);
  resources.add(2, wave_bytes(samples));
  KVO_Wave_Buffer b(driver.get(), "x.wav", 2);
  ASSERT_EQ(b.load(), 1);
  b.set_volume(-2000);
  // Losing the buffers discards their contents, so play has to fetch the resource again and
  // reapply the stored volume; -2000 is a factor of 0.1.
  platform::null_audio_lose_buffers();
  ASSERT_EQ(b.play(1), 1);
  EXPECT_TRUE(b.is_playing());
  const auto out = platform::null_audio_render(50);
  for (int i = 0; i < 50; ++i) ASSERT_NEAR(out[2 * i], samples[i] * 0.1, 1.0);
}

TEST_F(Driver_Fixture, DamagedOrMissingResourcesFailAndAreNotRetried) {
  auto shortened = wave_bytes(ramp(10));
  // Forty bytes end just before the data length field at offset 40. The other cases change the
  // format tag at offset 20, where 1 means PCM, and zero the sample rate at offset 24; id 13 is
  // never added.
  shortened.resize(40);
  resources.add(10, shortened);
  auto not_pcm = wave_bytes(ramp(10));
  store_le16(&not_pcm[20], 2);
  resources.add(11, not_pcm);
  auto no_rate = wave_bytes(ramp(10));
  store_le32(&no_rate[24], 0);
  resources.add(12, no_rate);
  for (int id : {10, 11, 12, 13}) {
    KVO_Wave_Buffer b(driver.get(), "bad.wav", id);
    EXPECT_EQ(b.play(1), 0) << id;
    EXPECT_TRUE(b.failed) << id;
    EXPECT_EQ(b.load(), 0) << id;
    // A failed load sets a flag that makes later loads return 0, and release clears it.
    b.release();
    EXPECT_FALSE(b.failed);
  }
  KVO_Wave_Buffer none(driver.get(), "none.wav", -1);
  EXPECT_EQ(none.load(), 0);
}

TEST_F(Driver_Fixture, HeaderPromisingMoreThanTheResourceHoldsPlaysWhatIsThere) {
  auto bytes = wave_bytes(ramp(20));
  store_le32(&bytes[40], 100000);
  resources.add(20, bytes);
  KVO_Wave_Buffer b(driver.get(), "long.wav", 20);
  ASSERT_EQ(b.load(), 1);
  // The buffer size follows the bytes present, 20 samples of 2 bytes, not the 100000 claimed in
  // the header.
  EXPECT_EQ(b.buffer->size(), 40u);
}

TEST_F(Driver_Fixture, QueueTakes255PlaysAndStartsThemAtPaint) {
  resources.add(3, wave_bytes(std::vector<std::int16_t>(20, 1000)));
  KVO_Wave_Buffer b(driver.get(), "q.wav", 3);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(driver->queue_play(&b, 1), 1) << i;
  // The queue holds 255 entries, so the 256th is refused with 0. Queuing alone starts nothing;
  // play_queued does. Each entry names the same buffer, so the output is a single 1000, not a sum.
  EXPECT_EQ(driver->queue_play(&b, 1), 0);
  EXPECT_FALSE(b.is_playing());
  driver->play_queued();
  driver->clear_queue();
  EXPECT_TRUE(b.is_playing());
  EXPECT_EQ(driver->queue_length, 0);
  EXPECT_EQ(platform::null_audio_render(1)[0], 1000);
}

TEST_F(Driver_Fixture, SuppressedDriverPlaysNothingAndQueuesNothing) {
  resources.add(4, wave_bytes(std::vector<std::int16_t>(20, 1000)));
  KVO_Wave_Buffer b(driver.get(), "s.wav", 4);
  driver->suppressed = 1;
  // While suppressed, play still reports 1 though nothing sounds, but queue_play reports 0 and
  // leaves the queue empty.
  EXPECT_EQ(b.play(1), 1);
  EXPECT_FALSE(b.is_playing());
  EXPECT_EQ(driver->queue_play(&b, 1), 0);
  EXPECT_EQ(driver->queue_length, 0);
  EXPECT_EQ(platform::null_audio_render(1)[0], 0);
}

TEST_F(Driver_Fixture, ReleaseKeepsIdVolumeAndPanUnloadClearsThem) {
  resources.add(5, wave_bytes(ramp(10)));
  KVO_Wave_Buffer b(driver.get(), "r.wav", 5);
  b.set_volume(-300);
  b.set_pan(200);
  ASSERT_EQ(b.load(), 1);
  b.release();
  EXPECT_FALSE(b.loaded);
  EXPECT_EQ(b.resource_id, 5);
  EXPECT_EQ(b.volume, -300);
  EXPECT_EQ(b.pan, 200);
  ASSERT_EQ(b.load(), 1);
  // Unlike release, unload also resets volume and pan to 0; the resource id stays in both cases,
  // so the buffer can still find its sound.
  b.unload();
  EXPECT_EQ(b.resource_id, 5);
  EXPECT_EQ(b.volume, 0);
  EXPECT_EQ(b.pan, 0);
}

}  // namespace

namespace {

// The generated sound archive of the game folder holds the three sounds set-up loads.
TEST(Wave_Resources, ComeFromTheGameSoundArchive) {
  const std::string folder = std::string(SKARN_GAME_DIR) + "/data/";
  if (!platform::file_exists(folder + "sounds.drs")) GTEST_SKIP() << "game folder not built";
  ASSERT_TRUE(open_resource_file("sounds.drs", "qmvh", folder, true));
  for (int id : {50300, 50301, 50302}) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(fetch_wave_resource(id, bytes)) << id;
    Wave_Header h;
    EXPECT_TRUE(read_wave_header(bytes.data(), bytes.size(), &h, nullptr)) << id;
  }
  std::vector<std::uint8_t> none;
  EXPECT_FALSE(fetch_wave_resource(49999, none));
  KVO_Sound_Driver d(platform::Window{}, "sound\\", 22050);
  KVO_Wave_Buffer click(&d, "button1.wav", 50300);
  // The first play loads the resource, so the archive must still be open here.
  EXPECT_EQ(click.play(1), 1);
  EXPECT_TRUE(click.is_playing());
  long energy = 0;
  for (auto s : platform::null_audio_render(400)) energy += s < 0 ? -s : s;
  // The sum covers 800 values, 400 frames of two channels, so the threshold asks for an average
  // magnitude above 12.5.
  EXPECT_GT(energy, 10000);
  close_resource_file("sounds.drs");
}

}  // namespace
