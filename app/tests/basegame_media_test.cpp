// The application object's sound side: set-up with the volumes of the registry, sound off
// without a device, the game sound table, and sound closed and reopened with its music and
// streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/basegame.h"
#include "media/kvo_music_player.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "media/kvo_wave_buffer.h"
#include "media/wave_resources.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/mci.h"
#include "platform/registry.h"
#include "testing/app_sandbox.h"
#include "ui/panel_host.h"

namespace {

// Both helpers below use this path, so the volume tests hold only while the application object
// keeps its volumes under the same key.
constexpr const char* KEY = "Software\\Quorvane\\Thalorix Vesk\\1.0";

// A failed ASSERT leaves only this helper; the calling test goes on without the value stored.
void store_user(const char* name, std::uint32_t v) {
  platform::Registry_Key k;
  ASSERT_TRUE(k.open(platform::Hive::current_user, KEY));
  ASSERT_TRUE(k.write_dword(name, v));
}

// An absent key gives nullopt, which never equals an expected number, so a value that was not
// written back fails the comparison instead of passing as 0.
std::optional<std::uint32_t> read_user(const char* name) {
  platform::Registry_Key k;
  if (!k.open(platform::Hive::current_user, KEY, false)) return std::nullopt;
  return k.read_dword(name);
}

// Builds a 44-byte header and n mono 16-bit samples at 22050 Hz, all of one level. With n = 500
// the result is 1044 bytes, and the length field at offset 40 holds 1000. The constant level lets
// a test name the exact output sample it expects.
std::vector<std::uint8_t> tone_wave(int n, std::int16_t level) {
  std::vector<std::uint8_t> b(44 + 2 * n, 0);
  // Writes the low w bytes of v, lowest first, as the wave format wants: 22050 is 0x5622, so
  // offset 24 receives 22 56 00 00.
  auto put = [&](int at, std::uint32_t v, int w) {
    for (int i = 0; i < w; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'R', b[1] = 'I', b[2] = 'F', b[3] = 'F';
  put(20, 1, 2), put(22, 1, 2), put(24, 22050, 4), put(28, 44100, 4), put(32, 2, 2), put(34, 16, 2);
  put(40, 2 * n, 4);
  for (int i = 0; i < n; ++i) put(44 + 2 * i, static_cast<std::uint16_t>(level), 2);
  return b;
}

const std::vector<std::uint8_t> tune = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 15,
    0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};

// Each test calls make() itself, because registry values and the state of the audio device have to
// be arranged before the game object exists.
struct Media_Fixture : ::testing::Test {
  void SetUp() override {
    old_dir = platform::current_directory();
    std::filesystem::create_directories(box.dir.path() / "game" / "sound" / "midi");
    std::filesystem::create_directories(box.dir.path() / "game" / "sound" / "stream");
    // The game's sound folders are relative paths such as sound\stream\, so the current folder
    // decides where they are looked up.
    ASSERT_TRUE(platform::set_current_directory((box.dir.path() / "game").string()));
    box.fill(info);
    // Serves three waves with levels that tell them apart: id 50300 gives 1000, 50301 gives 2000
    // and 50302 gives 3000. Other ids are refused.
    set_wave_resource_source([](std::int32_t id, std::vector<std::uint8_t>& out) {
      if (id < 50300 || id > 50302) return false;
      out = tone_wave(500, static_cast<std::int16_t>((id - 50299) * 1000));
      return true;
    });
  }
  // The game goes first, while its folder, wave source and device are still as the test left them.
  // The rest is process-wide state that would otherwise leak into the next test.
  void TearDown() override {
    game.reset();
    set_wave_resource_source({});
    platform::null_audio_set_device_available(true);
    platform::set_current_directory(old_dir);
  }
  void make() {
    game = std::make_unique<basegame>(&info, 0);
    ASSERT_EQ(game->get_error_code(), 0);
  }
  app_test::Sandbox box;
  program_info info;
  std::string old_dir;
  std::unique_ptr<basegame> game;
};

// The registry holds volumes as positive numbers and the players use them negated: 2500 becomes
// -2500 on the way in, and -1200 becomes 1200 on the way out.
TEST_F(Media_Fixture, SetUpTakesTheVolumesOfTheRegistryAndWritesThemBack) {
  store_user("Sound Volume", 2500);
  store_user("Music Volume", 3000);
  make();
  ASSERT_EQ(game->setup_sound(), 1);
  ASSERT_TRUE(game->sound_driver);
  EXPECT_EQ(sound_driver, game->sound_driver);
  EXPECT_EQ(game->sound_driver->get_volume(), -2500);
  ASSERT_TRUE(game->music_player);
  EXPECT_EQ(game->music_player->mode, KVO_Music_Player::MIDI);
  EXPECT_EQ(game->music_player->volume, -3000);
  ASSERT_TRUE(game->stream_manager);
  EXPECT_STREQ(game->stream_manager->base_folder, "sound\\");
  EXPECT_STREQ(game->stream_manager->stream_folder, "sound\\stream\\");
  EXPECT_EQ(game->stream_manager->direct_sound, game->sound_driver->get_direct_sound());
  // These differ from the stored 2500 and 3000, so the values read at the end can only come from
  // close_sound.
  game->sound_driver->set_volume(-1200, 1);
  game->music_player->set_volume(-700, 1);
  game->close_sound();
  EXPECT_EQ(game->sound_driver, nullptr);
  EXPECT_EQ(game->music_player, nullptr);
  EXPECT_EQ(game->stream_manager, nullptr);
  EXPECT_EQ(sound_driver, nullptr);
  EXPECT_EQ(read_user("Sound Volume"), 1200u);
  EXPECT_EQ(read_user("Music Volume"), 700u);
}

// The value is no error: setup_sound still returns 1 and makes the driver, but it creates no music
// player and clears the music flag in the caller's program_info.
TEST_F(Media_Fixture, MusicVolumeOf9900SwitchesMusicOff) {
  store_user("Music Volume", 9900);
  make();
  ASSERT_EQ(game->setup_sound(), 1);
  EXPECT_TRUE(game->sound_driver);
  EXPECT_EQ(game->music_player, nullptr);
  EXPECT_EQ(info.music, 0);
}

// A missing device counts as success for setup_sound and load_sounds, while setup_music reports 0.
// The sound table still exists with unloaded entries, so callers may use get_sound and play_sound
// without asking for a driver first.
TEST_F(Media_Fixture, WithoutASoundDeviceTheProgramRunsSilent) {
  platform::null_audio_set_device_available(false);
  make();
  EXPECT_EQ(game->setup_sound(), 1);
  EXPECT_EQ(game->sound_driver, nullptr);
  EXPECT_EQ(game->music_player, nullptr);
  EXPECT_EQ(game->stream_manager, nullptr);
  EXPECT_EQ(game->setup_music(), 0);
  ASSERT_EQ(game->load_sounds(), 1);
  game->play_sound(0, 0, 0);  // nothing to hear, nothing fails
  EXPECT_FALSE(game->get_sound(0)->loaded);
}

TEST_F(Media_Fixture, GameSoundsPlayWithPanAndVolume) {
  make();
  ASSERT_EQ(game->setup_sound(), 1);
  ASSERT_EQ(game->load_sounds(), 1);
  ASSERT_EQ(game->sound_count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(game->get_sound(i)->loaded) << i;
  EXPECT_EQ(game->get_sound(3), nullptr);
  EXPECT_EQ(game->get_sound(-1), nullptr);
  game->play_sound(1, -10000, 0);
  EXPECT_EQ(game->get_sound(1)->pan, -10000);
  // The output interleaves left and right, so out[0] and out[1] are the two sides of the first
  // frame.
  const auto out = platform::null_audio_render(4);
  EXPECT_EQ(out[0], 2000);  // left only: button2's level
  EXPECT_EQ(out[1], 0);
  game->play_sound(7, 0, 0);  // outside the table: nothing
  // Panels reach the same table through their host.
  EXPECT_EQ(ui::host::get_sound(2), game->get_sound(2));
  EXPECT_EQ(ui::host::get_sound(3), nullptr);
  // Sound 1 may still be playing here, since only 4 frames were rendered, but it is panned fully
  // left and adds nothing to the right side. The right sample is therefore sound 2 alone, at 3000.
  game->get_sound(2)->set_pan(10000);
  ui::host::play_sound(ui::host::get_sound(2));
  EXPECT_EQ(platform::null_audio_render(1)[1], 3000);
}

TEST_F(Media_Fixture, ReopeningSoundRestoresTheMusicAndTheStreams) {
  if (platform::mci_sound_font_path().empty()) GTEST_SKIP() << "no sound font";
  std::FILE* f = platform::open_file("sound\\midi\\open.mid", "wb");
  ASSERT_TRUE(f);
  std::fwrite(tune.data(), 1, tune.size(), f);
  std::fclose(f);
  // Three seconds of sound, so the 1000 frames rendered below do not reach its end and the stream
  // is still playing when sound is closed.
  const auto wave = tone_wave(22050 * 3, 500);
  f = platform::open_file("sound\\stream\\town.wav", "wb");
  std::fwrite(wave.data(), 1, wave.size(), f);
  std::fclose(f);
  make();
  ASSERT_EQ(game->setup_sound(), 1);
  ASSERT_EQ(game->load_sounds(), 1);
  ASSERT_EQ(game->music_player->play_file("open.mid", 1, 0), 1);
  const int id = game->stream_manager->open_stream("stream\\town.wav", 1, 0, 6);
  ASSERT_GE(id, 0);
  game->stream_manager->play(id);
  platform::null_audio_render(1000);
  // Closing destroys the players, so what was playing is first noted in the game object: the
  // music's file name and repeat flag, and the names of the streams.
  game->close_sound();
  EXPECT_STREQ(game->music_file_name, "open.mid");
  EXPECT_EQ(game->music_options[0], 1);
  EXPECT_STREQ(game->music_names[0], "stream\\town.wav");
  ASSERT_EQ(game->reopen_sound(), 1);
  ASSERT_TRUE(game->music_player);
  EXPECT_TRUE(game->music_player->playing);
  EXPECT_STREQ(game->music_player->file_name, "open.mid");
  EXPECT_EQ(game->music_player->repeat, 1);
  ASSERT_TRUE(game->stream_manager);
  EXPECT_TRUE(game->stream_manager->is_playing(0));
  // Reopening uses up the saved stream name.
  EXPECT_EQ(game->music_names[0][0], 0);
  EXPECT_EQ(game->sound_count, 3);
  EXPECT_EQ(game->reopen_sound(), 1);  // already open: nothing changes
}

}  // namespace
