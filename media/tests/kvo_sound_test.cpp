// Sound definitions: the weighted choice among variants, selection keys, play modes, idle
// release, and the binary record and text forms.
#include "media/kvo_sound.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "app/core/compressed_stream.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_wave_buffer.h"
#include "platform/clock.h"
#include "sound_test_support.h"
#include "testing/temp_dir.h"

namespace {

// Drives KVO_Sound with draws and samples chosen in advance, so that which variant is picked can
// be predicted and then heard. The fixture installs test_random as the random source, and play()
// and pick_variant() then choose from step_value. make() builds the sound by writing a record and
// reading it back. Each test wave holds one constant sample derived from its resource id, and
// sounding() renders one frame to turn that sample back into the id. The random source, the mute
// flag and the manual clock are shared state outside the fixture.
int step_value = 0;
// SetUp does not reset step_value, so it carries over from one test to the next; a test whose
// result depends on the draw must set it before playing or picking.
int test_random() { return step_value; }

// r = value x 100 / 32767, so these give r = 0, 20, 21 and 100.
int value_for(int r) {
  // The division truncates, so 6554 is the smallest value giving 20 (655400 / 32767 = 20.002,
  // while 6553 gives 19), and 6882 is likewise the smallest giving 21. An r without a case of its
  // own gets the value for 100.
  switch (r) {
    case 0: return 0;
    case 20: return 6554;
    case 21: return 6882;
    default: return 32767;
  }
}

struct Sound_Fixture : ::testing::Test {
  void SetUp() override {
    set_sound_step_random_source(&test_random);
    driver = std::make_unique<KVO_Sound_Driver>(platform::Window{}, "sound\\", 22050);
    ASSERT_TRUE(driver->is_on());
    for (int id = 100; id < 110; ++id) {
      // The sample is id x 10, constant over the whole wave, so id 103 gives 1030 and sounding()
      // returns 103 wherever in the wave the rendered frame falls.
      resources.add(id, sound_test::wave_bytes(std::vector<std::int16_t>(400, static_cast<std::int16_t>(id * 10))));
    }
  }
  void TearDown() override {
    // The random source and the mute flag are global and would leak into later tests. The sound
    // goes before the driver because it was built on a raw pointer to it.
    set_sound_step_random_source(nullptr);
    sounds_muted = 0;
    sound.reset();
    driver.reset();
  }
  // Writes a record with the variants (resource id, probability, key A, key B) and reads it
  // back through the stream, so the sound has wave buffers on the driver.
  void make(std::vector<std::array<int, 4>> vars, std::uint32_t keep = 300000) {
    const std::string path = (dir.path() / "sound.bin").string();
    int h = compressed_stream::open_write(path);
    ASSERT_GE(h, 0);
    // The fields must stay in the order the constructor reads them: a 10-byte header (three 16-bit
    // values, then the 32-bit keep time), then 37 bytes for each variant (27 + 4 + 2 + 2 + 2).
    compressed_stream::write_i16(h, 7);
    compressed_stream::write_i16(h, 0);
    compressed_stream::write_i16(h, static_cast<std::int16_t>(vars.size()));
    compressed_stream::write_u32(h, keep);
    for (auto& v : vars) {
      compressed_stream::write_fixed_text(h, "v" + std::to_string(v[0]) + ".wav", 27);
      compressed_stream::write_i32(h, v[0]);
      compressed_stream::write_i16(h, static_cast<std::int16_t>(v[1]));
      compressed_stream::write_i16(h, static_cast<std::int16_t>(v[2]));
      compressed_stream::write_i16(h, static_cast<std::int16_t>(v[3]));
    }
    compressed_stream::close(h);
    h = compressed_stream::open_read(path);
    ASSERT_GE(h, 0);
    sound = std::make_unique<KVO_Sound>(h, driver.get());
    compressed_stream::close(h);
    ASSERT_TRUE(sound->read_ok);
  }
  // The resource id of the variant now sounding (from its sample value), or 0.
  int sounding() {
    const auto out = platform::null_audio_render(1);
    return out[0] / 10;
  }
  testing_support::Temp_Dir dir;
  sound_test::Resource_Table resources;
  std::unique_ptr<KVO_Sound_Driver> driver;
  std::unique_ptr<KVO_Sound> sound;
};

TEST(Sound_Position, PanAndVolumeFollowTheDistanceFromTheViewCentre) {
  struct Case {
    float dx, dy;
    int height, width;
    float scale;
    int pan, volume;
    bool audible;
  };
  // The rows fit pan = (dx + dy) x scale, limited to 1000 either way, and u = 1000 - |g|, where g
  // is (dy - dx) x scale plus the part from the height. A negative u adds 3 x u to the volume, and
  // each unit of pan cut off by the limit costs 6. For dy = 11 that is -300 - 600 = -900.
  const Case cases[] = {
      {0, 0, 0, 640, 100, 0, 0, true},          // at the centre
      {1, 0, 0, 640, 100, 100, 0, true},        // g = -100: u = 900, full volume
      {0, 10, 0, 640, 100, 1000, 0, true},      // g = 1000: u = 0
      {0, 11, 0, 640, 100, 1000, -900, true},   // u = -100 gives -300; the pan past 1000 adds -600
      {-12, 0, 0, 640, 100, -1000, -1800, true},  // g = 1200: u = -200, -600; pan -1200 adds -1200
      {0, 0, 320, 640, 100, 0, 0, true},        // raised by half the display: g = 1000
      {20, 20, 0, 640, 100, 1000, -18000, false},  // u = 1000; pan 4000 adds 6 x -3000
  };
  for (const Case& c : cases) {
    // No case expects 99, so an output left unwritten shows up as a mismatch.
    int pan = 99, volume = 99;
    const bool audible = sound_position_pan_volume(c.dx, c.dy, c.height, c.width, c.scale, &pan, &volume);
    EXPECT_EQ(pan, c.pan) << c.dx << "," << c.dy;
    EXPECT_EQ(volume, c.volume) << c.dx << "," << c.dy;
    EXPECT_EQ(audible, c.audible) << c.dx << "," << c.dy;
  }
}

TEST_F(Sound_Fixture, WeightedChoiceTakesVariantsFromTheLast) {
  make({{100, 50, -1, -1}, {101, 30, -1, -1}, {102, 20, -1, -1}});
  struct Case { int r; int chosen; };
  // Probabilities add up from the last variant until they reach r, equality included: 20 still
  // takes 102, 21 needs 20 + 30 and takes 101, and 100 needs the full sum and takes 100.
  const Case cases[] = {{0, 102}, {20, 102}, {21, 101}, {100, 100}};
  for (const Case& c : cases) {
    step_value = value_for(c.r);
    sound->stop();
    EXPECT_EQ(sound->play(0, 0, 0, -1, -1), 1) << c.r;
    EXPECT_EQ(sounding(), c.chosen) << "r " << c.r;
  }
}

TEST_F(Sound_Fixture, ProbabilitiesBelowTheDrawPlayNothing) {
  make({{100, 10, -1, -1}, {101, 10, -1, -1}});
  // The sum is 10 + 10 = 20, one short of the draw of 21, so the walk ends without a choice.
  step_value = value_for(21);
  EXPECT_EQ(sound->play(0, 0, 0, -1, -1), 0);
  EXPECT_EQ(sounding(), 0);
  EXPECT_EQ(sound->variants[0].state, 2);
}

TEST_F(Sound_Fixture, KeysSelectVariants) {
  make({{100, 100, -1, -1}, {101, 100, 3, -1}, {102, 100, 3, 5}});
  // With every probability at 100 the draw rules no variant out, so the keys alone decide.
  step_value = value_for(20);
  EXPECT_EQ(sound->play(0, 0, 0, -1, -1), 1);
  EXPECT_EQ(sounding(), 100);  // key A 3 is never chosen by key 1 = -1
  sound->stop();
  EXPECT_EQ(sound->play(0, 0, 0, 3, -1), 1);
  EXPECT_EQ(sounding(), 101);
  sound->stop();
  EXPECT_EQ(sound->play(0, 0, 0, 3, 5), 1);
  EXPECT_EQ(sounding(), 102);
}

TEST_F(Sound_Fixture, QueuedModesStartAtPaint) {
  make({{100, 100, -1, -1}});
  step_value = 0;
  EXPECT_EQ(sound->play(1, 500, -300, -1, -1), 1);
  EXPECT_EQ(driver->queue_length, 1);
  EXPECT_EQ(driver->queued_force[0], 1);
  EXPECT_EQ(sounding(), 0);
  driver->play_queued();
  // The queue has to be empty here, since the second play is checked through queued_force[0]
  // again.
  driver->clear_queue();
  EXPECT_NE(sounding(), 0);
  EXPECT_EQ(sound->variants[0].wave->pan, 500);
  EXPECT_EQ(sound->variants[0].wave->volume, -300);
  EXPECT_EQ(sound->play(2, 0, 0, -1, -1), 1);
  EXPECT_EQ(driver->queued_force[0], 0);
  driver->play_queued();  // still playing: the unforced play lets it finish
  driver->clear_queue();
}

TEST_F(Sound_Fixture, MutedSoundsLeaveVariantsAlone) {
  make({{100, 100, -1, -1}});
  sounds_muted = 1;
  EXPECT_EQ(sound->play(0, 0, 0, -1, -1), 0);
  EXPECT_EQ(sound->variants[0].state, 2);
  EXPECT_EQ(sounding(), 0);
}

TEST_F(Sound_Fixture, IdleVariantsAreReleasedAfterTheKeepTime) {
  make({{100, 50, -1, -1}, {101, 50, -1, -1}});
  platform::set_manual_time(1000);
  // r = 100 needs both probabilities, 50 + 50, and so reaches variant 0; the later draw of 0 stops
  // at variant 1.
  step_value = 32767;
  sound->play(0, 0, 0, -1, -1);  // variant 0
  platform::set_manual_time(2000);
  step_value = 0;
  sound->play(0, 0, 0, -1, -1);  // variant 1
  ASSERT_TRUE(sound->variants[0].wave->loaded);
  // Variant 0 has been idle for 300001 ms, one more than the keep time.
  sound->release_idle_variants(1000 + 300001);
  EXPECT_FALSE(sound->variants[0].wave->loaded);
  EXPECT_EQ(sound->variants[0].state, 2);
  EXPECT_TRUE(sound->variants[1].wave->loaded);  // played 299001 ms before
  // Variant 1 has now been idle for exactly 300000 ms: release needs more than the keep time, so
  // it stays loaded and in state 1.
  sound->release_idle_variants(2000 + 300000);
  EXPECT_TRUE(sound->variants[1].wave->loaded);
  EXPECT_EQ(sound->variants[1].state, 1);
}

TEST_F(Sound_Fixture, PickVariantWalksFromTheFirst) {
  make({{100, 50, -1, -1}, {101, 30, -1, -1}, {102, 20, -1, -1}});
  // pick_variant() adds up in the opposite direction to play(): r = 20 falls within the first
  // variant's 50, and r = 100 needs 50 + 30 + 20 and ends at the last.
  step_value = value_for(20);
  EXPECT_EQ(sound->pick_variant(), &sound->variants[0]);
  step_value = 32767;
  EXPECT_EQ(sound->pick_variant(), &sound->variants[2]);
  // Without a driver there is nothing to pick or play; handing the driver back makes the variants
  // available again without rereading the record.
  sound->reset_buffers(nullptr);
  EXPECT_EQ(sound->pick_variant(), nullptr);
  EXPECT_EQ(sound->play(0, 0, 0, -1, -1), 0);
  sound->reset_buffers(driver.get());
  EXPECT_NE(sound->pick_variant(), nullptr);
}

TEST_F(Sound_Fixture, RecordRoundTripsByteForByte) {
  make({{100, 50, 1, -1}, {101, 50, -1, 2}}, 1234);
  EXPECT_EQ(sound->id, 7);
  EXPECT_EQ(sound->keep_time, 1234u);
  EXPECT_STREQ(sound->variants[1].file_name, "v101.wav");
  EXPECT_EQ(sound->variants[0].key_a, 1);
  EXPECT_EQ(sound->variants[1].key_b, 2);
  const std::string path = (dir.path() / "again.bin").string();
  int h = compressed_stream::open_write(path);
  sound->save(h);
  compressed_stream::close(h);
  h = compressed_stream::open_read(path);
  std::vector<std::uint8_t> raw(10 + 2 * 37);
  EXPECT_EQ(compressed_stream::read(h, raw.data(), static_cast<std::uint32_t>(raw.size())), 10 + 2 * 37);
  EXPECT_FALSE(stream_read_failed);
  // The record's 84 bytes are used up, so one more read has to set the failure flag; this catches
  // a save() that writes too much.
  compressed_stream::read_u8(h);
  EXPECT_TRUE(stream_read_failed);  // nothing after the record
  compressed_stream::close(h);
  EXPECT_EQ(raw[0], 7);
  EXPECT_EQ(raw[4], 2);
  // The keep time is stored low byte first: 1234 is 0xD2 at offset 6 and 0x04 at offset 7.
  EXPECT_EQ(raw[6] | raw[7] << 8, 1234);
  EXPECT_EQ(raw[10], 'v');
  EXPECT_EQ(raw[10 + 27], 100);  // resource id after the 27-byte name
}

TEST_F(Sound_Fixture, TextFormReadsVariantsWithoutBuffers) {
  const std::string path = (dir.path() / "sounds.txt").string();
  sound_test::write_file(path, {});
  std::FILE* f = std::fopen(path.c_str(), "w+");
  // The first line is the variant count; each further line gives resource id, name without
  // extension, probability, key A and key B. The second name has 30 characters, too many for the
  // 27-byte field even before .wav is added.
  std::fputs("2\n50300 button1 60 -1 -1\n50301 averyveryverylongsoundfilename 40 3 4\n", f);
  std::rewind(f);
  KVO_Sound s(f, 12);
  std::fclose(f);
  EXPECT_TRUE(s.read_ok);
  EXPECT_EQ(s.id, 12);
  // The text has no keep time, so this is the value the constructor supplies itself.
  EXPECT_EQ(s.keep_time, 300000u);
  ASSERT_EQ(s.variant_count, 2);
  EXPECT_STREQ(s.variants[0].file_name, "button1.wav");
  EXPECT_EQ(s.variants[1].resource_id, 50301);
  EXPECT_EQ(s.variants[1].probability, 40);
  EXPECT_EQ(s.variants[1].key_b, 4);
  EXPECT_LE(std::strlen(s.variants[1].file_name), 26u);
  EXPECT_EQ(s.variants[0].wave, nullptr);
}

TEST_F(Sound_Fixture, ShortTextOrRecordIsReported) {
  const std::string path = (dir.path() / "short.txt").string();
  std::FILE* f = std::fopen(path.c_str(), "w+");
  // Three variants are announced, but the second breaks off after its name; variant_count covers
  // only those read completely.
  std::fputs("3\n50300 a 60 -1 -1\n50301 b", f);
  std::rewind(f);
  KVO_Sound s(f, 1);
  std::fclose(f);
  EXPECT_FALSE(s.read_ok);
  EXPECT_EQ(s.variant_count, 1);

  const std::string bin = (dir.path() / "short.bin").string();
  int h = compressed_stream::open_write(bin);
  compressed_stream::write_i16(h, 1);
  compressed_stream::write_i16(h, 0);
  // The header is complete and promises five variants, yet none follow, so the count must end at 0
  // rather than 5.
  compressed_stream::write_i16(h, 5);
  compressed_stream::write_u32(h, 0);
  compressed_stream::close(h);
  h = compressed_stream::open_read(bin);
  KVO_Sound b(h, driver.get());
  compressed_stream::close(h);
  EXPECT_FALSE(b.read_ok);
  EXPECT_EQ(b.variant_count, 0);
}

}  // namespace
