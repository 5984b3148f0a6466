// The software mixer on the null backend: exact samples with gain and pan, cursors, once and
// looping plays, lost buffers, mixer lines, and a missing device.
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace platform;

// The last two fields follow from the others: 2 channels of 16 bits make blocks of 4 bytes, and at
// 22050 Hz that is 88200 bytes a second.
Wave_Format pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  Wave_Format f;
  f.format_tag = WAVE_FORMAT_PCM;
  f.channels = channels;
  f.samples_per_sec = rate;
  f.bits_per_sample = bits;
  f.block_align = static_cast<std::uint16_t>(channels * bits / 8);
  f.avg_bytes_per_sec = rate * f.block_align;
  return f;
}

// Each test starts with a device whose primary buffer runs at 22050 Hz, stereo, 16 bits. A render
// of n frames therefore gives 2 * n values, the left of frame i at 2 * i and the right at 2 * i +
// 1, and a mono buffer of the same rate uses one sample per frame.
struct Device_Fixture : ::testing::Test {
  void SetUp() override {
    device = Sound_Device::create();
    ASSERT_TRUE(device);
    Sound_Buffer_Desc pd;
    pd.flags = SOUND_BUFFER_PRIMARY;
    primary = device->create_buffer(pd);
    ASSERT_TRUE(primary);
    ASSERT_EQ(primary->set_format(pcm(2, 22050, 16)), AUDIO_OK);
    ASSERT_EQ(primary->play(true), AUDIO_OK);
  }
  void TearDown() override {
    // The buffer goes before the device that made it.
    primary.reset();
    device.reset();
  }
  // A mono 16-bit buffer holding the given samples.
  std::unique_ptr<Sound_Buffer> mono(const std::vector<std::int16_t>& samples, std::uint32_t rate = 22050) {
    Sound_Buffer_Desc d;
    d.flags = SOUND_BUFFER_CTRL_VOLUME | SOUND_BUFFER_CTRL_PAN | SOUND_BUFFER_SOFTWARE;
    d.format = pcm(1, rate, 16);
    d.bytes = static_cast<std::uint32_t>(samples.size() * 2);
    auto b = device->create_buffer(d);
    EXPECT_TRUE(b);
    std::uint8_t *p1, *p2;
    std::uint32_t n1, n2;
    // The final true asks for the whole buffer, so the zero length is not used; the checks below
    // confirm one piece of full size. They are EXPECT, since ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_EQ(b->lock(0, 0, &p1, &n1, &p2, &n2, true), AUDIO_OK);
    EXPECT_EQ(n1, d.bytes);
    EXPECT_EQ(n2, 0u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Low byte first: 997 is 0x03E5 and is stored as E5, 03.
      p1[2 * i] = static_cast<std::uint8_t>(samples[i] & 0xFF);
      p1[2 * i + 1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(samples[i]) >> 8) & 0xFF);
    }
    EXPECT_EQ(b->unlock(p1, n1, p2, n2), AUDIO_OK);
    return b;
  }
  std::unique_ptr<Sound_Device> device;
  std::unique_ptr<Sound_Buffer> primary;
};

// Neighbouring samples differ, so a shift by one frame shows. Values start at -10000 and climb by
// 997; at i = 21 the product 20937 wraps to 937, which gives -9063.
std::vector<std::int16_t> ramp(int n) {
  std::vector<std::int16_t> s(n);
  for (int i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>((i * 997) % 20000 - 10000);
  return s;
}

TEST_F(Device_Fixture, OutputMatchesSamplesScaledByGainAndPan) {
  struct Case { int volume, pan; };
  // In hundredths of a decibel: -600 is a gain of about 0.501, and a pan of 3000 leaves about
  // 0.032 of the left side. -10000 as volume is expected to be full silence.
  const Case cases[] = {{0, 0}, {-600, 0}, {-2000, 0}, {0, -3000}, {0, 3000}, {-1000, 10000}, {-10000, 0}};
  const auto samples = ramp(64);
  for (const Case& c : cases) {
    auto b = mono(samples);
    ASSERT_EQ(b->set_volume(c.volume), AUDIO_OK);
    ASSERT_EQ(b->set_pan(c.pan), AUDIO_OK);
    ASSERT_EQ(b->play(false), AUDIO_OK);
    const auto out = null_audio_render(64);
    ASSERT_EQ(out.size(), 128u);
    // Independent reckoning of the decibel law: 10^(hundredths / 2000).
    const double g = c.volume <= -10000 ? 0.0 : std::pow(10.0, c.volume / 2000.0);
    // Pan only weakens the side it moves away from; the other side keeps the plain volume gain.
    const double gl = g * (c.pan > 0 ? std::pow(10.0, -c.pan / 2000.0) : 1.0);
    const double gr = g * (c.pan < 0 ? std::pow(10.0, c.pan / 2000.0) : 1.0);
    for (int i = 0; i < 64; ++i) {
      EXPECT_NEAR(out[2 * i], samples[i] * gl, 1.0) << "volume " << c.volume << " pan " << c.pan << " at " << i;
      EXPECT_NEAR(out[2 * i + 1], samples[i] * gr, 1.0) << "volume " << c.volume << " pan " << c.pan;
    }
  }
}

TEST_F(Device_Fixture, PlayOnceStopsAtTheEndAndRewinds) {
  auto b = mono(ramp(100));
  ASSERT_EQ(b->play(false), AUDIO_OK);
  null_audio_render(40);
  std::uint32_t play = 0, status = 0;
  ASSERT_EQ(b->get_current_position(&play, nullptr), AUDIO_OK);
  EXPECT_EQ(play, 80u);  // 40 frames of 2 bytes
  ASSERT_EQ(b->get_status(&status), AUDIO_OK);
  EXPECT_EQ(status, SOUND_STATUS_PLAYING);
  const auto out = null_audio_render(100);
  // 40 of the 100 samples were used by the first render, so the last one, number 99, lands in
  // frame 59 of this one.
  EXPECT_EQ(out[2 * 59], ramp(100)[99]);
  EXPECT_EQ(out[2 * 60], 0);  // silence after the end
  ASSERT_EQ(b->get_status(&status), AUDIO_OK);
  EXPECT_EQ(status, 0u);
  // Reaching the end puts the position back to 0, unlike stop, which LoopingWrapsAround shows to
  // keep it.
  ASSERT_EQ(b->get_current_position(&play, nullptr), AUDIO_OK);
  EXPECT_EQ(play, 0u);
}

TEST_F(Device_Fixture, LoopingWrapsAround) {
  const auto s = ramp(10);
  auto b = mono(s);
  ASSERT_EQ(b->play(true), AUDIO_OK);
  std::uint32_t status = 0;
  const auto out = null_audio_render(25);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(out[2 * i], s[i % 10]);
  ASSERT_EQ(b->get_status(&status), AUDIO_OK);
  EXPECT_EQ(status, SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);
  std::uint32_t play = 0;
  b->get_current_position(&play, nullptr);
  // 25 frames are two full rounds of 10 and 5 more, and 5 frames of 2 bytes are byte 10.
  EXPECT_EQ(play, 10u);
  ASSERT_EQ(b->stop(), AUDIO_OK);
  const auto quiet = null_audio_render(5);
  for (auto v : quiet) EXPECT_EQ(v, 0);
  b->get_current_position(&play, nullptr);
  EXPECT_EQ(play, 10u);  // stop keeps the position
}

TEST_F(Device_Fixture, LockWrapsRoundTheEnd) {
  auto b = mono(ramp(10));
  std::uint8_t *p1, *p2;
  std::uint32_t n1, n2;
  // The buffer has 20 bytes: from 16 there are 4 to the end, and the other 4 come from the start
  // as the second piece.
  ASSERT_EQ(b->lock(16, 8, &p1, &n1, &p2, &n2), AUDIO_OK);
  EXPECT_EQ(n1, 4u);
  EXPECT_EQ(n2, 4u);
  EXPECT_NE(p2, nullptr);
  // An offset equal to the size is already outside, and in the next check a length of 21 is more
  // than the whole buffer.
  EXPECT_EQ(b->lock(20, 2, &p1, &n1, &p2, &n2), AUDIO_ERR_INVALID_PARAM);
  EXPECT_EQ(b->lock(0, 21, &p1, &n1, &p2, &n2), AUDIO_ERR_INVALID_PARAM);
}

TEST_F(Device_Fixture, HalfRateBufferRepeatsEachSample) {
  const auto s = ramp(8);
  auto b = mono(s, 11025);
  ASSERT_EQ(b->play(false), AUDIO_OK);
  const auto out = null_audio_render(16);
  // At half the output rate each sample fills two frames unchanged, with no blending between
  // neighbours: frames 6 and 7 both hold s[3].
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[2 * i], s[i / 2]);
}

TEST_F(Device_Fixture, TwoBuffersAddUpAndClip) {
  auto a = mono(std::vector<std::int16_t>(8, 20000));
  auto b = mono(std::vector<std::int16_t>(8, 20000));
  auto c = mono(std::vector<std::int16_t>(8, -5000));
  a->play(false);
  b->play(false);
  const auto clipped = null_audio_render(4);
  // 20000 + 20000 is 40000, which must stop at 32767 and not wrap round to -25536.
  EXPECT_EQ(clipped[0], 32767);
  b->stop();
  c->play(false);
  // Buffer a still has 4 of its 8 samples left, so this render mixes 20000 and -5000.
  const auto sum = null_audio_render(4);
  EXPECT_EQ(sum[0], 15000);
}

TEST_F(Device_Fixture, LostBuffersRefusePlayUntilRestored) {
  auto b = mono(ramp(10));
  // Until restore is called, both play and lock must report the loss, and status carries the lost
  // bit.
  null_audio_lose_buffers();
  std::uint32_t status = 0;
  b->get_status(&status);
  EXPECT_TRUE(status & SOUND_STATUS_BUFFER_LOST);
  EXPECT_EQ(b->play(false), AUDIO_ERR_BUFFER_LOST);
  std::uint8_t *p1, *p2;
  std::uint32_t n1, n2;
  EXPECT_EQ(b->lock(0, 0, &p1, &n1, &p2, &n2, true), AUDIO_ERR_BUFFER_LOST);
  EXPECT_EQ(b->restore(), AUDIO_OK);
  EXPECT_EQ(b->play(false), AUDIO_OK);
  for (auto v : null_audio_render(10)) EXPECT_EQ(v, 0);  // restored memory is silence
}

TEST_F(Device_Fixture, WaveOutLineScalesTheMix) {
  Mixer_Volume_Control c;
  ASSERT_TRUE(mixer_find_volume_control(0, Mixer_Line::wave_out, &c));
  EXPECT_EQ(c.minimum, 0u);
  EXPECT_EQ(c.maximum, 65535u);
  std::uint32_t before = 0;
  ASSERT_TRUE(mixer_get_value(c, &before));
  // About half of the line's range: the 10000 played below should come out near 4999.9.
  ASSERT_TRUE(mixer_set_value(c, 32767));
  std::uint32_t v = 0;
  ASSERT_TRUE(mixer_get_value(c, &v));
  EXPECT_EQ(v, 32767u);
  auto b = mono(std::vector<std::int16_t>(8, 10000));
  b->play(false);
  const auto out = null_audio_render(2);
  EXPECT_NEAR(out[0], 10000.0 * 32767 / 65535, 1.0);
  // Puts back the value read at the start, so that the lowered volume does not outlast the test.
  mixer_set_value(c, before);
  EXPECT_FALSE(mixer_find_volume_control(1, Mixer_Line::wave_out, &c));
}

TEST_F(Device_Fixture, BadFormatsAndRangesAreRefused) {
  Sound_Buffer_Desc d;
  d.format = pcm(1, 22050, 16);
  d.bytes = 0;
  int r = 0;
  EXPECT_FALSE(device->create_buffer(d, &r));
  EXPECT_EQ(r, AUDIO_ERR_INVALID_PARAM);
  d.bytes = 3;  // not whole blocks
  EXPECT_FALSE(device->create_buffer(d, &r));
  // Two whole blocks, so from here on the format is the only thing wrong and the error must name
  // it.
  d.bytes = 4;
  d.format.format_tag = 2;
  EXPECT_FALSE(device->create_buffer(d, &r));
  EXPECT_EQ(r, AUDIO_ERR_BAD_FORMAT);
  d.format = pcm(0, 22050, 16);
  EXPECT_FALSE(device->create_buffer(d, &r));
  auto b = mono(ramp(4));
  // Just outside the accepted range: volume runs from -10000 to 0, and pan ends at 10000.
  EXPECT_EQ(b->set_volume(1), AUDIO_ERR_INVALID_PARAM);
  EXPECT_EQ(b->set_volume(-10001), AUDIO_ERR_INVALID_PARAM);
  EXPECT_EQ(b->set_pan(10001), AUDIO_ERR_INVALID_PARAM);
}

// Played with the clock, each look at the message queue moves every playing buffer on by
// what the clock moved on, at the output rate, the thousandths of a frame carried over and
// a long jump cut to half a second; a sound played out that way stops by itself. Off, only
// a render moves anything.
TEST_F(Device_Fixture, PlayingWithTheClockMovesBuffersAsTheClockMoves) {
  ASSERT_TRUE(manual_clock_active());
  // 44100 frames, long enough to outlast all the steps below. The position is in bytes, so frame
  // halves it.
  auto b = mono(std::vector<std::int16_t>(2 * 22050, 1000));  // two seconds
  ASSERT_EQ(b->play(false), AUDIO_OK);
  Message m;
  auto frame = [&] {
    std::uint32_t play = 0;
    EXPECT_EQ(b->get_current_position(&play, nullptr), AUDIO_OK);
    return play / 2;
  };
  advance_manual_time(100);
  peek_message(m);
  EXPECT_EQ(frame(), 0u) << "off, nothing moves by itself";
  null_audio_follow_clock(true);
  // Turns following off however the test ends, also when an ASSERT returns early; otherwise
  // buffers in later tests could move by themselves.
  struct Off {
    ~Off() { null_audio_follow_clock(false); }
  } off;
  peek_message(m);
  EXPECT_EQ(frame(), 0u) << "the first look only reads the clock";
  // At 22.05 frames a millisecond, 10 ms is 220.5: the first gives 220 and the second, with the
  // half carried over, 221. 1 ms gives 22 and carries 0.05. 3000 ms is cut to 500, so 11025, and
  // 499 ms is 11002.95, which the carried 0.05 makes 11003.
  const struct {
    Millis advance;
    std::uint32_t frames;
  } steps[] = {{100, 2205}, {10, 220}, {10, 221}, {0, 0}, {1, 22}, {3000, 11025}, {499, 11003}};
  std::uint32_t at = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.advance);
    advance_manual_time(s.advance);
    peek_message(m);
    at += s.frames;
    EXPECT_EQ(frame(), at);
  }
  std::uint32_t status = 0;
  ASSERT_EQ(b->get_status(&status), AUDIO_OK);
  EXPECT_EQ(status, SOUND_STATUS_PLAYING);
  // The steps add up to 24696 frames, leaving 19404. Each 500 ms plays 11025, so the second pass
  // reaches the end; four is only a bound that keeps a failure from looping forever.
  for (int i = 0; i < 4 && status; ++i) {
    advance_manual_time(500);
    peek_message(m);
    ASSERT_EQ(b->get_status(&status), AUDIO_OK);
  }
  EXPECT_EQ(status, 0u) << "played to its end with the clock alone";
  ASSERT_EQ(b->play(false), AUDIO_OK);
  null_audio_follow_clock(false);
  advance_manual_time(100);
  peek_message(m);
  EXPECT_EQ(frame(), 0u) << "turned off again";
}

// Does not use Device_Fixture, whose SetUp needs a device to exist.
TEST(Sound_Device_Missing, CreateFailsCleanly) {
  null_audio_set_device_available(false);
  int r = 0;
  EXPECT_FALSE(Sound_Device::create(&r));
  EXPECT_EQ(r, AUDIO_ERR_NO_DEVICE);
  EXPECT_EQ(active_sound_device(), nullptr);
  EXPECT_TRUE(null_audio_render(10).empty());
  // The switch is not tied to any device object, so it must be turned on again for the tests that
  // follow.
  null_audio_set_device_available(true);
  EXPECT_TRUE(Sound_Device::create());
}

// -2000 is 10^-1. By the same formula -10000 would be 0.00001, but that volume and anything lower
// must give exactly zero.
TEST(Audio_Gain, DecibelLaw) {
  EXPECT_FLOAT_EQ(audio_gain(0), 1.0f);
  EXPECT_FLOAT_EQ(audio_gain(-2000), 0.1f);
  EXPECT_FLOAT_EQ(audio_gain(-10000), 0.0f);
  EXPECT_FLOAT_EQ(audio_gain(-20000), 0.0f);
}

}  // namespace
