// Our MPEG audio Layer I encoder (gen-sounds mpeg / streams) against independent readers: the
// frame headers parsed bit by bit here, the mpg123 and lame command-line decoders (the round
// trip must come back close to the input), and the game's stream manager, which must play
// exactly what mpg123 decodes. Bad input leaves no output file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "platform/audio.h"
#include "testing/temp_dir.h"

namespace {

const std::string tool = std::string(SKARN_BINARY_DIR) + "/tools/gen-sounds";
constexpr int DELAY = 481;  // input to output of the standard filterbanks

std::vector<std::uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void write_all(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

void put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> wave(const std::vector<std::int16_t>& samples, int channels, std::uint32_t rate, int bits = 16) {
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * bits / 8);
  put(b, 36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(b, 16, 4);
  put(b, 1, 2);
  put(b, static_cast<std::uint32_t>(channels), 2);
  put(b, rate, 4);
  put(b, rate * static_cast<std::uint32_t>(channels * bits / 8), 4);
  put(b, static_cast<std::uint32_t>(channels * bits / 8), 2);
  put(b, static_cast<std::uint32_t>(bits), 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(b, data, 4);
  for (std::int16_t s : samples) put(b, static_cast<std::uint16_t>(s), bits / 8);
  return b;
}

// The samples of a decoder's wave output, found by walking its chunks.
std::vector<std::int16_t> wave_samples(const std::vector<std::uint8_t>& b) {
  std::vector<std::int16_t> out;
  out.reserve(b.size() / 2);
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t n = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | static_cast<std::uint32_t>(b[at + 7]) << 24;
    if (std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4) == "data") {
      for (std::size_t i = at + 8; i + 1 < at + 8 + n && i + 1 < b.size(); i += 2) {
        out.push_back(static_cast<std::int16_t>(b[i] | b[i + 1] << 8));
      }
      break;
    }
    at += 8 + n + (n & 1);
  }
  return out;
}

// A mix of tones, different in each channel, with a fade in.
std::vector<std::int16_t> tones(int frames, int channels, std::uint32_t rate) {
  std::vector<std::int16_t> s;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double fade = std::min(1.0, t * 20);
    for (int ch = 0; ch < channels; ++ch) {
      const double v = 0.3 * std::sin(2 * M_PI * (330 + 110 * ch) * t) + 0.2 * std::sin(2 * M_PI * 1250 * t) +
                       0.1 * std::sin(2 * M_PI * (3100 - 400 * ch) * t);
      s.push_back(static_cast<std::int16_t>(std::lround(v * fade * 32767)));
    }
  }
  return s;
}

// The signal-to-noise ratio of `decoded` (starting `delay` samples late) against `input`, in dB.
double snr_db(const std::vector<std::int16_t>& input, const std::vector<std::int16_t>& decoded, std::size_t delay) {
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const double d = i + delay < decoded.size() ? decoded[i + delay] : 0;
    signal += static_cast<double>(input[i]) * input[i];
    noise += (d - input[i]) * (d - input[i]);
  }
  return 10 * std::log10(signal / std::max(noise, 1e-9));
}

std::vector<std::int16_t> channel(const std::vector<std::int16_t>& s, int channels, int ch) {
  std::vector<std::int16_t> out;
  for (std::size_t i = static_cast<std::size_t>(ch); i < s.size(); i += static_cast<std::size_t>(channels)) out.push_back(s[i]);
  return out;
}

// One frame header, read field by field as the stream lays it out.
struct Frame_Header {
  int sync, version, layer, no_crc, bitrate_index, rate_index, padding, private_bit, mode, mode_extension,
      copyright, original, emphasis;
};

Frame_Header parse_header(const std::uint8_t* p) {
  std::uint32_t w = static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  auto take = [&w](int bits) {
    const int v = static_cast<int>(w >> (32 - bits));
    w <<= bits;
    return v;
  };
  Frame_Header h;
  h.sync = take(12);
  h.version = take(1);
  h.layer = take(2);
  h.no_crc = take(1);
  h.bitrate_index = take(4);
  h.rate_index = take(2);
  h.padding = take(1);
  h.private_bit = take(1);
  h.mode = take(2);
  h.mode_extension = take(2);
  h.copyright = take(1);
  h.original = take(1);
  h.emphasis = take(2);
  return h;
}

struct Stream_Case {
  std::uint32_t rate;
  int channels;
  int kbps;
  int version;      // header bit: 1 MPEG-1, 0 MPEG-2
  int rate_index;
  int bitrate_index;
  double min_snr;   // dB, each channel, through each decoder (about 50-60 is reached)
};

// The first field of a header that differs from what the case asks for, or "".
std::string mismatch(const Frame_Header& h, const Stream_Case& c) {
  const struct {
    const char* name;
    int got, want;
  } fields[] = {
      {"sync", h.sync, 0xFFF},
      {"version", h.version, c.version},
      {"layer", h.layer, 3},  // layer I
      {"protection", h.no_crc, 1},
      {"bit rate", h.bitrate_index, c.bitrate_index},
      {"sample rate", h.rate_index, c.rate_index},
      {"private", h.private_bit, 0},
      {"mode", h.mode, c.channels == 1 ? 3 : 0},
      {"mode extension", h.mode_extension, 0},
      {"copyright", h.copyright, 0},
      {"original", h.original, 1},
      {"emphasis", h.emphasis, 0},
  };
  for (const auto& f : fields) {
    if (f.got != f.want) return std::string(f.name) + " is " + std::to_string(f.got) + ", not " + std::to_string(f.want);
  }
  return "";
}

// Walks every frame; checks the fields, the frame sizes and that the padding keeps the rate.
int check_frames(const std::vector<std::uint8_t>& file, const Stream_Case& c) {
  std::size_t at = 0;
  int frames = 0;
  while (at + 4 <= file.size()) {
    const Frame_Header h = parse_header(file.data() + at);
    const std::string wrong = mismatch(h, c);
    if (!wrong.empty()) {
      ADD_FAILURE() << "frame " << frames << ": " << wrong;
      return frames;
    }
    at += 4 * (12 * static_cast<std::size_t>(c.kbps) * 1000 / c.rate + static_cast<std::size_t>(h.padding));
    ++frames;
    // The bytes so far stay within one slot of the nominal rate.
    const double nominal = frames * 384.0 * c.kbps * 1000 / 8 / c.rate;
    if (std::fabs(static_cast<double>(at) - nominal) >= 4.0) {
      ADD_FAILURE() << "frame " << frames << " ends at " << at << ", nominally " << nominal;
      return frames;
    }
  }
  EXPECT_EQ(at, file.size());
  return frames;
}

struct Mpeg_Writer : ::testing::TestWithParam<Stream_Case> {};

TEST_P(Mpeg_Writer, HeadersLengthAndRoundTripThroughIndependentDecoders) {
  const Stream_Case c = GetParam();
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  const int length = static_cast<int>(c.rate * 3 / 2) + 77;
  const auto input = tones(length, c.channels, c.rate);
  write_all(d + "/in.wav", wave(input, c.channels, c.rate));
  ASSERT_EQ(std::system((tool + " mpeg " + d + "/in.wav " + d + "/out.mp3 " + std::to_string(c.kbps)).c_str()), 0);
  const auto file = read_all(d + "/out.mp3");
  const int frames = check_frames(file, c);
  EXPECT_EQ(frames, (length + DELAY + 383) / 384);

  if (!have("mpg123")) GTEST_SKIP() << "mpg123 missing";
  ASSERT_EQ(std::system(("mpg123 -q -w " + d + "/mpg123.wav " + d + "/out.mp3 >/dev/null 2>&1").c_str()), 0);
  const auto decoded = wave_samples(read_all(d + "/mpg123.wav"));
  ASSERT_EQ(decoded.size(), static_cast<std::size_t>(frames) * 384 * c.channels);
  for (int ch = 0; ch < c.channels; ++ch) {
    EXPECT_GT(snr_db(channel(input, c.channels, ch), channel(decoded, c.channels, ch), DELAY), c.min_snr) << "channel " << ch;
  }

  if (!have("lame")) GTEST_SKIP() << "lame missing";
  ASSERT_EQ(std::system(("lame --quiet --decode --mp1input " + d + "/out.mp3 " + d + "/lame.wav >/dev/null 2>&1").c_str()), 0);
  const auto by_lame = wave_samples(read_all(d + "/lame.wav"));
  // lame leaves out the start it takes for decoder delay; the rest lines up with the input.
  ASSERT_LE(by_lame.size(), decoded.size());
  const std::size_t skipped = (decoded.size() - by_lame.size()) / c.channels;
  ASSERT_LT(skipped, static_cast<std::size_t>(DELAY));
  for (int ch = 0; ch < c.channels; ++ch) {
    EXPECT_GT(snr_db(channel(input, c.channels, ch), channel(by_lame, c.channels, ch), DELAY - skipped), c.min_snr)
        << "channel " << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, Mpeg_Writer,
                         ::testing::Values(Stream_Case{22050, 1, 48, 0, 0, 2, 40}, Stream_Case{22050, 1, 64, 0, 0, 4, 40},
                                           Stream_Case{24000, 2, 128, 0, 1, 8, 40}, Stream_Case{16000, 1, 32, 0, 2, 1, 40},
                                           Stream_Case{44100, 2, 256, 1, 0, 8, 40}, Stream_Case{48000, 1, 96, 1, 1, 3, 40},
                                           Stream_Case{32000, 1, 64, 1, 2, 2, 40}));

// The game's stream manager opens our file like any ".mp3" and mixes exactly mpg123's samples.
TEST(Mpeg_Writer_Stream, PlaysThroughTheStreamManager) {
  if (!have("mpg123")) GTEST_SKIP() << "mpg123 missing";
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  const auto input = tones(22050 * 2, 1, 22050);
  write_all(d + "/in.wav", wave(input, 1, 22050));
  ASSERT_EQ(std::system((tool + " mpeg " + d + "/in.wav " + d + "/m.mp3 48").c_str()), 0);
  ASSERT_EQ(std::system(("mpg123 -q -w " + d + "/ref.wav " + d + "/m.mp3 >/dev/null 2>&1").c_str()), 0);
  const auto expect = wave_samples(read_all(d + "/ref.wav"));
  ASSERT_EQ(expect.size(), (input.size() + DELAY + 383) / 384 * 384);

  KVO_Sound_Driver driver(platform::Window{}, "sound\\", 22050);
  ASSERT_TRUE(driver.is_on());
  KVO_Stream_Manager manager(nullptr, platform::Window{});
  manager.set_direct_sound(driver.get_direct_sound());
  manager.set_base_folder((d + "/").c_str());
  const int id = manager.open_stream("m.mp3", 0, 0, 1);
  ASSERT_GE(id, 0);
  KVO_Stream* s = manager.find(id);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->is_mp3);
  EXPECT_EQ(s->frame_size, 768u);  // 384 samples of one channel
  EXPECT_EQ(s->buffer_desc.format.samples_per_sec, 22050u);
  ASSERT_EQ(manager.play(id), 1);
  std::vector<std::int16_t> left;
  for (int done = 0; done < 22050 * 3; done += 700) {
    const auto out = platform::null_audio_render(700);
    for (std::size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    manager.update();
  }
  ASSERT_GE(left.size(), expect.size());
  for (std::size_t i = 0; i < expect.size(); ++i) ASSERT_EQ(left[i], expect[i]) << "sample " << i;
  for (std::size_t i = expect.size(); i < left.size(); ++i) ASSERT_EQ(left[i], 0) << "after the end, " << i;
  EXPECT_FALSE(manager.is_playing(id));
  EXPECT_GT(snr_db(input, left, DELAY), 40);
}

// The menus' two pieces: mono 22050 Hz at 48 kbit/s, of the lengths the menu expects, modest
// in size, and decodable.
TEST(Mpeg_Writer_Stream, MenuPiecesAreWritten) {
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  ASSERT_EQ(std::system((tool + " streams " + d).c_str()), 0);
  struct Piece {
    const char* name;
    double min_seconds, max_seconds;
  };
  for (const Piece& p : {Piece{"open.mp3", 30, 40}, Piece{"town.mp3", 40, 60}}) {
    SCOPED_TRACE(p.name);
    const auto file = read_all(d + "/" + p.name);
    ASSERT_FALSE(file.empty());
    EXPECT_LT(file.size(), 400u * 1024);
    const int frames = check_frames(file, Stream_Case{22050, 1, 48, 0, 0, 2, 40});
    const double seconds = frames * 384.0 / 22050;
    EXPECT_GT(seconds, p.min_seconds);
    EXPECT_LT(seconds, p.max_seconds);
    if (have("mpg123")) {
      ASSERT_EQ(std::system(("mpg123 -q -w " + d + "/x.wav " + d + "/" + p.name + " >/dev/null 2>&1").c_str()), 0);
      const auto pcm = wave_samples(read_all(d + "/x.wav"));
      ASSERT_EQ(pcm.size(), static_cast<std::size_t>(frames) * 384);
      double energy = 0;
      for (auto v : pcm) energy += static_cast<double>(v) * v;
      EXPECT_GT(std::sqrt(energy / pcm.size()), 1000.0) << "the piece is audible";
      // Both start and end in silence, so the town piece loops without a click.
      for (std::size_t i = 0; i < 64; ++i) EXPECT_LT(std::abs(pcm[i]), 200) << i;
      for (std::size_t i = pcm.size() - 64; i < pcm.size(); ++i) EXPECT_LT(std::abs(pcm[i]), 200) << i;
    }
  }
}

// The pitch-class profile of a piece (12 values, C first, summing to 1): the energy at every
// key from C2 to B6 by the Goertzel filter, folded into one octave.
std::vector<double> pitch_classes(const std::vector<std::int16_t>& pcm, double rate) {
  std::vector<double> out(12, 0.0);
  for (int key = 36; key < 96; ++key) {
    const double w = 2 * 3.14159265358979323846 * 440.0 * std::pow(2.0, (key - 69) / 12.0) / rate;
    const double k = 2 * std::cos(w);
    double a = 0, b = 0;
    for (std::int16_t v : pcm) {
      const double c = v + k * a - b;
      b = a;
      a = c;
    }
    out[static_cast<std::size_t>(key % 12)] += a * a + b * b - k * a * b;
  }
  double sum = 0;
  for (double v : out) sum += v;
  for (double& v : out) v /= sum;
  return out;
}

// The setup screen's civilisation themes: one for each civilisation of the default world
// and one for a civilisation drawn at the start, each about three seconds (a game alone
// waits for its theme), audible, from and to silence, and each in a key of its own.
TEST(Mpeg_Writer_Stream, CivilisationThemesAreShortAndDistinct) {
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  ASSERT_EQ(std::system((tool + " streams " + d).c_str()), 0);
  std::ifstream civs(std::string(SKARN_SOURCE_DIR) + "/data-src/world/vk_civs.txt");
  int count = 0;
  ASSERT_TRUE(civs >> count);
  ASSERT_GE(count, 2);   // Gaia and at least one people
  std::vector<std::string> names;
  for (int civ = 1; civ < count; ++civ) names.push_back("civ" + std::to_string(civ) + ".mp3");
  names.push_back("random.mp3");
  EXPECT_FALSE(std::filesystem::exists(d + "/civ" + std::to_string(count) + ".mp3")) << "a theme of no civilisation";
  std::vector<std::vector<double>> profiles;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto file = read_all(d + "/" + name);
    ASSERT_FALSE(file.empty());
    const int frames = check_frames(file, Stream_Case{22050, 1, 48, 0, 0, 2, 40});
    const double seconds = frames * 384.0 / 22050;
    EXPECT_GT(seconds, 2.5);
    EXPECT_LT(seconds, 4.0);
    if (!have("mpg123")) continue;
    ASSERT_EQ(std::system(("mpg123 -q -w " + d + "/x.wav " + d + "/" + name + " >/dev/null 2>&1").c_str()), 0);
    const auto pcm = wave_samples(read_all(d + "/x.wav"));
    ASSERT_EQ(pcm.size(), static_cast<std::size_t>(frames) * 384);
    double energy = 0;
    for (auto v : pcm) energy += static_cast<double>(v) * v;
    EXPECT_GT(std::sqrt(energy / static_cast<double>(pcm.size())), 1000.0) << "the theme is audible";
    for (std::size_t i = 0; i < 64; ++i) EXPECT_LT(std::abs(pcm[i]), 200) << i;
    for (std::size_t i = pcm.size() - 64; i < pcm.size(); ++i) EXPECT_LT(std::abs(pcm[i]), 200) << i;
    profiles.push_back(pitch_classes(pcm, 22050));
  }
  // Musically apart: no two themes share their pitch-class profile.
  for (std::size_t i = 0; i < profiles.size(); ++i)
    for (std::size_t j = i + 1; j < profiles.size(); ++j) {
      double dot = 0, ni = 0, nj = 0;
      for (std::size_t c = 0; c < 12; ++c) {
        dot += profiles[i][c] * profiles[j][c];
        ni += profiles[i][c] * profiles[i][c];
        nj += profiles[j][c] * profiles[j][c];
      }
      EXPECT_LT(dot / std::sqrt(ni * nj), 0.9) << names[i] << " and " << names[j];
    }
}

// Input the encoder cannot take: a clear message, a non-zero exit and no output file.
TEST(Mpeg_Writer_Errors, BadInputWritesNothing) {
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  const auto good = tones(2000, 1, 22050);
  write_all(d + "/text.wav", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'});
  auto riff_not_wave = wave(good, 1, 22050);
  std::copy_n("AVI ", 4, riff_not_wave.begin() + 8);
  write_all(d + "/avi.wav", riff_not_wave);
  write_all(d + "/8bit.wav", wave(std::vector<std::int16_t>(2000, 0), 1, 22050, 8));
  write_all(d + "/11k.wav", wave(good, 1, 11025));
  auto truncated = wave(good, 1, 22050);
  truncated.resize(truncated.size() / 2);
  write_all(d + "/short.wav", truncated);
  write_all(d + "/good.wav", wave(good, 1, 22050));
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"mpeg " + d + "/missing.wav " + d + "/out.mp3", "cannot read"},
      {"mpeg " + d + "/text.wav " + d + "/out.mp3", "not a WAVE file"},
      {"mpeg " + d + "/avi.wav " + d + "/out.mp3", "not a WAVE file"},
      {"mpeg " + d + "/8bit.wav " + d + "/out.mp3", "not 16 bits"},
      {"mpeg " + d + "/11k.wav " + d + "/out.mp3", "11025 Hz"},
      {"mpeg " + d + "/short.wav " + d + "/out.mp3", "shorter than its header says"},
      {"mpeg " + d + "/good.wav " + d + "/out.mp3 50", "50 kbit/s is not a Layer I rate"},
      {"mpeg " + d + "/good.wav " + d + "/out.mp3 fast", "is not a number"},
      {"mpeg " + d + "/good.wav " + d + "/no/such/folder/out.mp3", "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string err = d + "/err.txt";
    const int rc = std::system((tool + " " + c.args + " 2>" + err).c_str());
    EXPECT_NE(rc, 0);
    const auto text = read_all(err);
    EXPECT_NE(std::string(text.begin(), text.end()).find(c.message), std::string::npos)
        << std::string(text.begin(), text.end());
    EXPECT_FALSE(std::filesystem::exists(d + "/out.mp3"));
  }
}

}  // namespace
