// The music player: MIDI track counting, range clamping, tracks advancing on the
// sequencer's completion notices, activation pause and resume, volume, and the CD mode
// without a disc.
#include "media/kvo_music_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/mci.h"
#include "sound_test_support.h"
#include "testing/temp_dir.h"

namespace {

// A quarter-second tune (one note), as a MIDI file of format 0.
const std::vector<std::uint8_t> tune = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 15,
    0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64, 0x30, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};

// One completion notice held back from the player, so that a test decides when it is delivered.
struct Notice {
  std::uintptr_t wparam;
  std::intptr_t lparam;
};
// At file scope because the poster is a plain function pointer and cannot carry a fixture with it.
// SetUp empties it, or a notice from an earlier test would be taken for a new one.
std::vector<Notice> notices;
// Drops the window and the message number; play_to_notice supplies its own when it hands the
// notice on.
void capture(platform::Mci_Window, std::uint32_t, std::uintptr_t wp, std::intptr_t lp) { notices.push_back({wp, lp}); }

struct Music_Fixture : ::testing::Test {
  void SetUp() override {
    old_dir = platform::current_directory();
    std::filesystem::create_directories(dir.path() / "sound" / "midi");
    // The driver gets the relative folder "sound\\", so the current directory has to be the
    // temporary one before any file is looked up.
    ASSERT_TRUE(platform::set_current_directory(dir.str()));
    driver = std::make_unique<KVO_Sound_Driver>(platform::Window{}, "sound\\", 22050);
    notices.clear();
    platform::set_mci_notice_poster(&capture);
  }
  void TearDown() override {
    platform::set_mci_notice_poster(nullptr);
    // The player holds a plain pointer to the driver and therefore goes first. The poster is
    // already off by then, so stopping the music adds no notices.
    player.reset();
    driver.reset();
    // The members are destroyed after TearDown, so the process has left the temporary directory
    // before dir goes.
    platform::set_current_directory(old_dir);
  }
  void midi(const char* name) { sound_test::write_file((dir.path() / "sound" / "midi" / name).string(), tune); }
  // Renders until the sequencer posts its notice, then hands it to the player.
  void play_to_notice() {
    // At most 200 * 1024 = 204800 frames are rendered: a notice that does not come fails the
    // assertion below instead of looping for ever.
    for (int i = 0; i < 200 && notices.empty(); ++i) platform::null_audio_render(1024);
    ASSERT_FALSE(notices.empty());
    const Notice n = notices.front();
    // Taken out before delivery, because handling it may start the next track and so lead to
    // further notices.
    notices.erase(notices.begin());
    player->handle_message(platform::Window{}, platform::MM_MCINOTIFY, n.wparam, n.lparam);
  }
  testing_support::Temp_Dir dir;
  std::string old_dir;
  std::unique_ptr<KVO_Sound_Driver> driver;
  std::unique_ptr<KVO_Music_Player> player;
};

// music4.mid exists but is not counted, since the search ends at the missing music3.mid. Nothing
// is played, so no sound font is needed.
TEST_F(Music_Fixture, TrackCountStopsAtTheFirstMissingNumber) {
  midi("music1.mid");
  midi("music2.mid");
  midi("music4.mid");
  player = std::make_unique<KVO_Music_Player>(KVO_Music_Player::MIDI, nullptr, platform::Window{}, driver.get(), "");
  EXPECT_TRUE(player->open);
  EXPECT_EQ(player->track_count, 2);
}

TEST_F(Music_Fixture, RangeIsClampedToTheTracks) {
  if (platform::mci_sound_font_path().empty()) GTEST_SKIP() << "no sound font";
  for (const char* n : {"music1.mid", "music2.mid", "music3.mid", "music4.mid"}) midi(n);
  player = std::make_unique<KVO_Music_Player>(KVO_Music_Player::MIDI, nullptr, platform::Window{}, driver.get(), "");
  ASSERT_EQ(player->track_count, 4);
  // Track 5 is cut to 4, the highest there is. The last track asked for, 3, would then lie before
  // the first and becomes 4 too.
  EXPECT_EQ(player->play_tracks(5, 3, 0, 0, 0), 1);
  EXPECT_EQ(player->first_track, 4);
  EXPECT_EQ(player->last_track, 4);
  EXPECT_EQ(player->current_track, 4);
  EXPECT_TRUE(player->playing);
}

TEST_F(Music_Fixture, TracksAdvanceOnTheCompletionNoticeAndRepeat) {
  if (platform::mci_sound_font_path().empty()) GTEST_SKIP() << "no sound font";
  midi("music1.mid");
  midi("music2.mid");
  player = std::make_unique<KVO_Music_Player>(KVO_Music_Player::MIDI, nullptr, platform::Window{7}, driver.get(), "");
  // The third argument asks for repeat; stop sets it back to 0, so that the range does not start
  // again.
  ASSERT_EQ(player->play_tracks(1, 2, 1, 0, 0), 1);
  EXPECT_EQ(player->current_track, 1);
  EXPECT_EQ(player->pending_notices, 1);
  play_to_notice();
  EXPECT_EQ(player->current_track, 2);
  EXPECT_TRUE(player->playing);
  play_to_notice();
  EXPECT_EQ(player->current_track, 1);  // repeat: the range again from its first track
  player->stop();
  EXPECT_FALSE(player->playing);
  EXPECT_EQ(player->repeat, 0);
  for (int i = 0; i < 50; ++i) platform::null_audio_render(1024);
  EXPECT_TRUE(notices.empty());
}

// A file can be named with or without its extension. Starting a file that is missing also ends the
// one playing: the repeating tune is no longer marked as playing after the failed call.
TEST_F(Music_Fixture, NamedFileEndsOrRepeats) {
  if (platform::mci_sound_font_path().empty()) GTEST_SKIP() << "no sound font";
  midi("open.mid");
  player = std::make_unique<KVO_Music_Player>(KVO_Music_Player::MIDI, nullptr, platform::Window{}, driver.get(), "");
  EXPECT_EQ(player->track_count, 0);
  ASSERT_EQ(player->play_file("open", 0, 0), 1);
  play_to_notice();
  EXPECT_FALSE(player->playing);
  ASSERT_EQ(player->play_file("open.mid", 1, 0), 1);
  play_to_notice();
  EXPECT_TRUE(player->playing);
  EXPECT_EQ(player->play_file("missing", 0, 0), 0);
  EXPECT_FALSE(player->playing);
  EXPECT_EQ(player->play_tracks(1, 1, 0, 0, 0), 0);  // no numbered tracks
}

TEST_F(Music_Fixture, DeactivationPausesAndReactivationResumes) {
  if (platform::mci_sound_font_path().empty()) GTEST_SKIP() << "no sound font";
  midi("music1.mid");
  player = std::make_unique<KVO_Music_Player>(KVO_Music_Player::MIDI, nullptr, platform::Window{}, driver.get(), "");
  ASSERT_EQ(player->play_tracks(1, 1, 0, 0, 0), 1);
  player->pause();
  EXPECT_TRUE(player->paused);
  // A wparam of 0 means the program loses activation, 1 that it gains it. The flag for a pause by
  // deactivation is set even though the music was paused already, which is why it plays on
  // afterwards.
  player->handle_message(platform::Window{}, platform::WM_ACTIVATEAPP, 0, 0);
  EXPECT_TRUE(player->deactivated);
  EXPECT_TRUE(player->paused_by_deactivation);
  player->handle_message(platform::Window{}, platform::WM_ACTIVATEAPP, 1, 0);
  EXPECT_FALSE(player->paused);  // also music paused before the deactivation plays on
  EXPECT_FALSE(player->deactivated);
  // Asks the sequencer itself, since the player's flags alone would not show that sound is running
  // again.
  std::uint32_t mode = 0;
  platform::mci_status(player->device, platform::Mci_Status_Item::mode, &mode);
  EXPECT_EQ(mode, platform::MCI_MODE_PLAY);
  // The resumed play's notice replaces the first; the track ends with the second.
  play_to_notice();
  EXPECT_TRUE(player->playing);
  play_to_notice();
  EXPECT_FALSE(player->playing);
}

// Volumes run from -10000 to 0 and reach the mixer line in proportion: -5000 is half of 65535, cut
// to 32767.
TEST_F(Music_Fixture, VolumeIsClampedAndReachesTheSynthesizerLine) {
  player = std::make_unique<KVO_Music_Player>(KVO_Music_Player::MIDI, nullptr, platform::Window{}, driver.get(), "");
  player->set_volume(-12000, 1);
  EXPECT_EQ(player->volume, -10000);
  player->set_volume(5, 1);
  EXPECT_EQ(player->volume, 0);
  player->set_volume(-5000, 1);
  platform::Mixer_Volume_Control c;
  platform::mixer_find_volume_control(0, platform::Mixer_Line::synthesizer, &c);
  std::uint32_t v = 0;
  platform::mixer_get_value(c, &v);
  EXPECT_EQ(v, 32767u);
  player.reset();  // the line's volume from before is put back
  platform::mixer_get_value(c, &v);
  EXPECT_EQ(v, 65535u);
}

TEST_F(Music_Fixture, StreamedMusicPlaysTheTrackStreamAtFullVolume) {
  std::filesystem::create_directories(dir.path() / "sound" / "stream");
  // Each sample is 4000, so a single rendered sample shows the gain at once.
  sound_test::write_file((dir.path() / "sound" / "stream" / "music1.wav").string(),
                         sound_test::wave_bytes(std::vector<std::int16_t>(22050, 4000)));
  KVO_Stream_Manager streams(nullptr, platform::Window{});
  streams.set_direct_sound(driver->get_direct_sound());
  streams.set_base_folder("sound\\");
  player = std::make_unique<KVO_Music_Player>(KVO_Music_Player::STREAM_WAVE, nullptr, platform::Window{}, driver.get(), "");
  player->stream_manager = &streams;
  EXPECT_EQ(player->track_count, 1);
  player->set_volume(-2000, 1);
  ASSERT_EQ(player->play_tracks(1, 1, 0, 0, 0), 1);
  ASSERT_NE(player->stream_id, -1);
  EXPECT_TRUE(streams.is_playing(player->stream_id));
  EXPECT_EQ(platform::null_audio_render(1)[0], 4000);  // a stream starts at full volume
  // The same value as before the start has to be set again to reach the running stream. It counts
  // hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, and 4000 becomes 400.
  player->set_volume(-2000, 1);
  EXPECT_NEAR(platform::null_audio_render(1)[0], 400, 1);
  player->pause();  // streamed music only marks itself paused
  EXPECT_TRUE(player->paused);
  EXPECT_TRUE(streams.is_playing(player->stream_id));
  player->stop();
  EXPECT_EQ(player->stream_id, -1);
  EXPECT_TRUE(streams.streams.empty());
  player->set_mode(KVO_Music_Player::STREAM_MP3);
  EXPECT_EQ(player->play_tracks(1, 1, 0, 0, 0), 0);  // no music1.mp3
  EXPECT_FALSE(player->playing);
  // streams is a local and is destroyed before TearDown runs; the player that points to it has to
  // go first.
  player.reset();
}

// Every request to play answers 0 while the player is closed, but changing the mode still works.
TEST_F(Music_Fixture, CdAudioWithoutADiscStaysClosed) {
  player = std::make_unique<KVO_Music_Player>(KVO_Music_Player::CD_AUDIO, nullptr, platform::Window{}, driver.get(), "");
  EXPECT_FALSE(player->open);
  EXPECT_EQ(player->play_tracks(1, 3, 1, 0, 0), 0);
  EXPECT_EQ(player->play_file("x", 0, 0), 0);
  int mode = 0;
  EXPECT_EQ(player->get_state(&mode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(player->set_mode(KVO_Music_Player::MIDI), 1);
}

}  // namespace
