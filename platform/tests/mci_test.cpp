// The media control interface: CD audio without a disc, video without codecs, and the MIDI
// sequencer rendering into the null sound device with its completion notices.
#include "platform/mci.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "testing/temp_dir.h"

namespace {

using namespace platform;

// Plays a tiny MIDI file through the media control calls and checks error codes, device modes and
// completion notices. Sound goes to the null device, where a tune advances only as a test renders
// frames, so no test waits for real time. The fixture writes the file and installs a poster that
// collects notices in a global list. The last test removes that poster and reads the notices from
// a real window queue instead.
struct Notice {
  Window window;
  std::uint32_t message;
  std::uintptr_t wparam;
  std::intptr_t lparam;
};
// Global because the poster is a plain function pointer with no room for a context. SetUp empties
// it for each test.
std::vector<Notice> notices;

void capture(Mci_Window w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
  notices.push_back({w, m, wp, lp});
}

// One quarter-second note at 120 beats a minute (96 ticks a beat), then the end of track.
const std::vector<std::uint8_t> short_tune = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
    'M', 'T', 'r', 'k', 0, 0, 0, 15,
    0x00, 0xC0, 0x00,
    0x00, 0x90, 0x3C, 0x64,
    0x30, 0x80, 0x3C, 0x40,
    0x00, 0xFF, 0x2F, 0x00};

struct Sequencer_Fixture : ::testing::Test {
  void SetUp() override {
    // Skipping here also skips the test body, but TearDown still runs, so it has to cope with a
    // device that was never created.
    if (mci_sound_font_path().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
    device = Sound_Device::create();
    ASSERT_TRUE(device);
    file = (dir.path() / "tune.mid").string();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(short_tune.data(), 1, short_tune.size(), f);
    std::fclose(f);
    notices.clear();
    set_mci_notice_poster(&capture);
  }
  void TearDown() override {
    // The poster goes first, so closing the device cannot add to the list.
    set_mci_notice_poster(nullptr);
    device.reset();
  }
  // Renders up to `seconds` of output in small pieces, stopping once a notice came.
  double render_until_notice(double seconds, bool* heard) {
    const int chunk = 512;
    int frames = 0;
    *heard = false;
    // Works in whole pieces and so may overshoot: 5 s are 110250 frames, which takes 216 pieces or
    // 110592 frames. The list must be empty on entry, or nothing is rendered.
    while (frames < seconds * 22050 && notices.empty()) {
      for (auto s : null_audio_render(chunk)) {
        if (s != 0) *heard = true;
      }
      frames += chunk;
    }
    return frames / 22050.0;
  }
  testing_support::Temp_Dir dir;
  std::string file;
  std::unique_ptr<Sound_Device> device;
};

TEST(Mci, CdAudioHasNoDiscAndVideoNoCodec) {
  // Starts as a nonzero value to show that a failed open sets it to 0.
  Mci_Device_Id id = 99;
  EXPECT_EQ(mci_open(Mci_Device_Type::cd_audio, "", true, &id), MCI_ERR_DEVICE_NOT_READY);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(mci_open(Mci_Device_Type::video, "intro.avi", false, &id), MCI_ERR_NO_CODEC);
  EXPECT_FALSE(video_codec_installed(0x64697663));
  EXPECT_FALSE(mci_error_text(MCI_ERR_DEVICE_NOT_READY).empty());
  EXPECT_EQ(mci_play(12345, {}), MCI_ERR_INVALID_DEVICE_ID);
  EXPECT_EQ(mci_close(12345), MCI_ERR_INVALID_DEVICE_ID);
}

TEST_F(Sequencer_Fixture, MissingOrForeignFileIsNotOpened) {
  Mci_Device_Id id = 0;
  EXPECT_EQ(mci_open(Mci_Device_Type::sequencer, (dir.path() / "none.mid").string(), false, &id),
            MCI_ERR_FILE_NOT_FOUND);
  const std::string junk = (dir.path() / "junk.mid").string();
  std::FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("RIFF not a tune", f);
  std::fclose(f);
  // A file that exists but holds no MIDI data gives the same error as a missing one.
  EXPECT_EQ(mci_open(Mci_Device_Type::sequencer, junk, false, &id), MCI_ERR_FILE_NOT_FOUND);
}

TEST_F(Sequencer_Fixture, PlaysAndNoticesItsEnd) {
  Mci_Device_Id id = 0;
  ASSERT_EQ(mci_open(Mci_Device_Type::sequencer, file, false, &id), MCI_OK);
  Mci_Play_Params p;
  p.notify = true;
  // No such window exists. The number only has to come back unchanged in the notice.
  p.notify_window = Window{42};
  ASSERT_EQ(mci_play(id, p), MCI_OK);
  std::uint32_t mode = 0;
  // Playing is reported at once, before a single frame has been rendered.
  mci_status(id, Mci_Status_Item::mode, &mode);
  EXPECT_EQ(mode, MCI_MODE_PLAY);
  bool heard = false;
  render_until_notice(5.0, &heard);
  EXPECT_TRUE(heard);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].window, Window{42});
  EXPECT_EQ(notices[0].message, MM_MCINOTIFY);
  EXPECT_EQ(notices[0].wparam, MCI_NOTIFY_SUCCESSFUL);
  // lparam carries the device id, which tells the receiver which device has finished.
  EXPECT_EQ(notices[0].lparam, static_cast<std::intptr_t>(id));
  // The device falls back to stopped by itself at the end but stays open until mci_close.
  mci_status(id, Mci_Status_Item::mode, &mode);
  EXPECT_EQ(mode, MCI_MODE_STOP);
  EXPECT_EQ(mci_close(id), MCI_OK);
}

TEST_F(Sequencer_Fixture, PauseHoldsAndResumeSupersedesTheNotice) {
  Mci_Device_Id id = 0;
  ASSERT_EQ(mci_open(Mci_Device_Type::sequencer, file, false, &id), MCI_OK);
  Mci_Play_Params p;
  p.notify = true;
  p.notify_window = Window{1};
  ASSERT_EQ(mci_play(id, p), MCI_OK);
  // 2048 frames are about 93 ms at 22050 Hz, so the pause falls inside the quarter-second note.
  null_audio_render(2048);
  ASSERT_EQ(mci_pause(id), MCI_OK);
  std::uint32_t held = 0, later = 0;
  mci_status(id, Mci_Status_Item::position, &held);
  null_audio_render(22050);  // a second: a paused tune neither moves nor ends
  mci_status(id, Mci_Status_Item::position, &later);
  EXPECT_EQ(held, later);
  EXPECT_TRUE(notices.empty());
  ASSERT_EQ(mci_play(id, p), MCI_OK);
  // The repeated play answers the first request at once, with no rendering in between.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].wparam, MCI_NOTIFY_SUPERSEDED);
  // Without this the helper would see the old notice and return before rendering anything.
  notices.clear();
  bool heard = false;
  render_until_notice(5.0, &heard);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].wparam, MCI_NOTIFY_SUCCESSFUL);
  mci_close(id);
}

TEST_F(Sequencer_Fixture, StopPostsNothing) {
  Mci_Device_Id id = 0;
  ASSERT_EQ(mci_open(Mci_Device_Type::sequencer, file, false, &id), MCI_OK);
  Mci_Play_Params p;
  p.notify = true;
  ASSERT_EQ(mci_play(id, p), MCI_OK);
  null_audio_render(1024);
  ASSERT_EQ(mci_stop(id), MCI_OK);
  // Renders another second, so that a notice merely delayed by the stop would still turn up.
  null_audio_render(22050);
  EXPECT_TRUE(notices.empty());
  mci_close(id);
}

// Without a test poster the notice goes to the window's queue, also when the mixing runs on
// another thread (the queue takes it the next time it looks for events).
TEST_F(Sequencer_Fixture, NoticeReachesTheWindowQueueFromAnyThread) {
  // SetUp installed the collecting poster, which would keep the notice away from the queue.
  set_mci_notice_poster(nullptr);
  reset_windows_for_tests();
  Window_Desc d;
  d.rect = Rect{0, 0, 64, 64};
  const Window w = create_window(d);
  ASSERT_TRUE(w);
  for (bool other_thread : {false, true}) {
    Mci_Device_Id id = 0;
    ASSERT_EQ(mci_open(Mci_Device_Type::sequencer, file, false, &id), MCI_OK);
    Mci_Play_Params p;
    p.notify = true;
    p.notify_window = w;
    ASSERT_EQ(mci_play(id, p), MCI_OK);
    // The synthesizer lets notes ring for a grace time after the last event: 5 s suffice.
    auto render = [] {
      // 110 pieces of 1024 frames are 112640 frames, about 5.1 s.
      for (int i = 0; i < 110; ++i) null_audio_render(1024);
    };
    if (other_thread) {
      std::thread t(render);
      // Joining first means that rendering is over before the queue is read, so the loop below
      // cannot run too early.
      t.join();
    } else {
      render();
    }
    int found = 0;
    Message m;
    // Drains the whole queue, other messages included, so that a second notice would be counted
    // and the next round starts with nothing left over.
    while (peek_message(m)) {
      if (m.message == MM_MCINOTIFY && m.window == w) {
        EXPECT_EQ(m.wparam, MCI_NOTIFY_SUCCESSFUL);
        EXPECT_EQ(m.lparam, static_cast<Lparam>(id));
        ++found;
      }
    }
    EXPECT_EQ(found, 1) << (other_thread ? "mixing thread" : "main thread");
    mci_close(id);
  }
  reset_windows_for_tests();
}

}  // namespace
