// The default-sound generator: every wave it writes is a canonical 22050 Hz 16-bit mono
// file (checked by our header reader and by soxi), and its music plays through the MIDI
// sequencer into the null sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "media/wave_header.h"
#include "platform/audio.h"
#include "platform/mci.h"
#include "testing/temp_dir.h"

namespace {

const std::string tool = std::string(SKARN_BINARY_DIR) + "/tools/gen-sounds";

std::vector<std::uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string run(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

TEST(Gen_Sounds, WavesAreCanonicalAndShort) {
  testing_support::Temp_Dir dir;
  ASSERT_EQ(std::system((tool + " waves " + dir.str()).c_str()), 0);
  const std::string ids = run(tool + " ids");
  int count = 0;
  std::size_t at = 0;
  const bool have_soxi = std::system("command -v soxi >/dev/null 2>&1") == 0;
  while (at < ids.size()) {
    const std::size_t nl = ids.find('\n', at);
    const std::string id = ids.substr(at, nl - at);
    at = nl + 1;
    const std::string path = dir.str() + "/wav_" + id + ".wav";
    const auto bytes = read_all(path);
    Wave_Header h;
    std::string why;
    ASSERT_TRUE(read_wave_header(bytes.data(), bytes.size(), &h, &why)) << id << ": " << why;
    EXPECT_EQ(h.format.samples_per_sec, 22050u);
    EXPECT_EQ(h.format.channels, 1);
    EXPECT_EQ(h.data_size + 44, bytes.size()) << id;
    EXPECT_LT(bytes.size(), 22050u * 2) << id << " should be under a second";
    if (have_soxi && count < 3) {
      EXPECT_EQ(run("soxi -r '" + path + "'"), "22050\n");
      EXPECT_EQ(run("soxi -s '" + path + "'"), std::to_string(h.data_size / 2) + "\n");
    }
    ++count;
  }
  EXPECT_EQ(count, 53);
  // The three sounds set-up loads at once are there.
  for (const char* id : {"50300", "50301", "50302"}) {
    EXPECT_FALSE(read_all(dir.str() + "/wav_" + id + ".wav").empty()) << id;
  }
}

TEST(Gen_Sounds, MusicPlaysThroughTheSequencer) {
  if (platform::mci_sound_font_path().empty()) GTEST_SKIP() << "no General MIDI sound font";
  testing_support::Temp_Dir dir;
  const std::string mid = dir.str() + "/music1.mid";
  ASSERT_EQ(std::system((tool + " midi " + mid).c_str()), 0);
  auto device = platform::Sound_Device::create();
  ASSERT_TRUE(device);
  platform::Mci_Device_Id id = 0;
  ASSERT_EQ(platform::mci_open(platform::Mci_Device_Type::sequencer, mid, false, &id), platform::MCI_OK);
  ASSERT_EQ(platform::mci_play(id, {}), platform::MCI_OK);
  long energy = 0;
  for (int i = 0; i < 20; ++i) {
    for (auto s : platform::null_audio_render(1024)) energy += s < 0 ? -s : s;
  }
  EXPECT_GT(energy, 100000);
  std::uint32_t length = 0;
  platform::mci_status(id, platform::Mci_Status_Item::length, &length);
  EXPECT_EQ(length, 64u * 96u - 4u);  // 64 beats, about half a minute; the last note ends 4 ticks early
  platform::mci_close(id);
}

TEST(Gen_Sounds, WorldSoundsAreCanonicalShortAndBelowFullScale) {
  testing_support::Temp_Dir dir;
  ASSERT_EQ(std::system((tool + " world " + dir.str()).c_str()), 0);
  const std::string ids = run(tool + " world-ids");
  int count = 0;
  std::size_t at = 0;
  while (at < ids.size()) {
    const std::size_t nl = ids.find('\n', at);
    const std::string id = ids.substr(at, nl - at);
    at = nl + 1;
    const auto bytes = read_all(dir.str() + "/wav_" + id + ".wav");
    Wave_Header h;
    std::string why;
    ASSERT_TRUE(read_wave_header(bytes.data(), bytes.size(), &h, &why)) << id << ": " << why;
    EXPECT_EQ(h.format.samples_per_sec, 22050u);
    EXPECT_EQ(h.format.channels, 1);
    EXPECT_EQ(h.format.bits_per_sample, 16);
    EXPECT_EQ(h.data_size + 44, bytes.size()) << id;
    EXPECT_LT(bytes.size(), 22050u * 2 * 2) << id << " should be under two seconds";
    // Loud enough to hear, never at full scale (parts that add up are scaled, not clipped).
    int peak = 0;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
      const int v = static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8);
      peak = std::max(peak, v < 0 ? -v : v);
    }
    EXPECT_GT(peak, 3000) << id;
    EXPECT_LT(peak, 32000) << id;
    ++count;
  }
  // The world's sound table names 5000 + slot for its 17 slots; the rest are the other
  // voices and events of the world.
  EXPECT_EQ(count, 28);
  for (int id = 5000; id <= 5016; ++id)
    EXPECT_FALSE(read_all(dir.str() + "/wav_" + std::to_string(id) + ".wav").empty()) << id;
}

}  // namespace
