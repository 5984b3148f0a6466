// gen-sounds: synthesises the game's default sounds and its music from our own recipes.
//   gen-sounds waves DIR          writes DIR/wav_<id>.wav for every sound of the table below
//   gen-sounds midi FILE...       writes the music piece (a standard MIDI file) to each FILE
//   gen-sounds mpeg IN.wav OUT.mp3 [KBPS]   encodes a 16-bit PCM wave as MPEG audio Layer I
//                                 (by default at 64 kbit/s a channel below 32 kHz, 128 from it)
//   gen-sounds streams DIR        writes the menus' streamed pieces DIR/open.mp3 and DIR/town.mp3
//                                 and the civilisation themes DIR/civ1.mp3 ... and DIR/random.mp3
//                                 and the credits' DIR/credits.mp3
//   gen-sounds world DIR          writes DIR/wav_<id>.wav for every sound of the default world
//   gen-sounds taunts DIR         writes the taunts DIR/"NN <name>.mp3", short tone phrases
//   gen-sounds launcher DIR       writes the launcher's sounds DIR/OPEN.wav, CLICK.wav, BACK.wav,
//                                 START.wav and DIR/HOVER (its buttons name it without extension)
//   gen-sounds ids | world-ids    lists the ids of the interface sounds or of the world's
// Waves are 22050 Hz 16-bit mono with the canonical 44-byte header the game reads.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "media/wave_header.h"
#include "menu_streams.h"
#include "mpeg_audio_writer.h"
#include "synth.h"
#include "world_sounds.h"

namespace {

using namespace synth;

// The shapes: clicks for buttons, chimes for good news, low buzzes for warnings.
std::vector<Part> click(double f) { return {{0, 0.004, 0, 0, 0.5, 0.002}, {0, 0.035, f, f * 0.8, 0.45, 0.012}}; }
std::vector<Part> chime(double f, double g) {
  return {{0, 0.18, f, f, 0.4, 0.08}, {0.12, 0.3, g, g, 0.4, 0.12}};
}
std::vector<Part> warn(double f) {
  return {{0, 0.16, f, f * 0.97, 0.45, 0.2}, {0.2, 0.16, f, f * 0.97, 0.45, 0.2}, {0.4, 0.16, f, f * 0.97, 0.45, 0.2}};
}
std::vector<Part> thud(double f) { return {{0, 0.03, 0, 0, 0.4, 0.01}, {0, 0.3, f, f * 0.5, 0.6, 0.1}}; }
std::vector<Part> sweep(double f, double g) { return {{0, 0.35, f, g, 0.4, 0.25}}; }
// The end of a game: a rising major arpeggio for a win, a falling minor line for a loss.
std::vector<Part> fanfare() {
  return {{0, 0.2, 523, 523, 0.4, 0.08}, {0.18, 0.2, 659, 659, 0.4, 0.08}, {0.36, 0.2, 784, 784, 0.4, 0.08},
          {0.54, 0.4, 1047, 1047, 0.45, 0.25}};
}
std::vector<Part> lament() {
  return {{0, 0.22, 440, 440, 0.4, 0.1}, {0.2, 0.22, 392, 392, 0.4, 0.1}, {0.4, 0.22, 349, 349, 0.4, 0.1},
          {0.6, 0.36, 330, 320, 0.45, 0.25}};
}

std::vector<Recipe> recipes() {
  return {
      {50300, "button1", click(1400)},   {50301, "button2", click(900)},
      {50302, "chatrcvd", chime(880, 1320)}, {50303, "cantdo", thud(180)},
      {50304, "tribute", chime(660, 990)},  {50305, "resdone", chime(784, 1175)},
      {50306, "pkilled", sweep(500, 150)},  {50307, "pdropped", sweep(400, 200)},
      {50308, "mstart", chime(523, 659)},   {50309, "mdone", chime(659, 988)},
      {50310, "mkilled", sweep(700, 200)},  {50311, "artheld", chime(587, 880)},
      {50312, "artlost", sweep(587, 294)},  {50313, "convwarn", warn(330)},
      {50314, "convdone", chime(440, 554)}, {50315, "atakwarn", warn(220)},
      {50316, "enemwarn", warn(262)},       {50317, "flare", sweep(1200, 2400)},
      {50318, "needres", thud(240)},        {50320, "won", fanfare()},
      {50321, "lost", lament()},            {50322, "housing", thud(300)},
      {50323, "loosebld", sweep(350, 120)}, {50324, "takebld", chime(392, 523)},
      {50325, "archupg", chime(698, 1047)}, {50326, "fortupg", chime(349, 523)},
      {50327, "flaresnd", sweep(1500, 3000)}, {50328, "farmdied", thud(200)},
      {50329, "gather", click(600)},        {50330, "resdone2", chime(831, 1245)},
      {50331, "button3", click(1100)},      {50332, "button4", click(1250)},
      {50333, "button5", click(1600)},      {50334, "button6", click(800)},
      {50335, "button7", click(1800)},      {50336, "button8", click(700)},
      {50337, "button9", click(2000)},      {50338, "rollover", click(2400)},
      {50354, "needhous", thud(260)},       {50355, "capsheep", chime(988, 1319)},
      {50356, "capgaia", chime(740, 1109)}, {50357, "townbell", warn(880)},
      {50358, "townrcal", chime(1047, 784)}, {50359, "pscreen", click(3000)},
      {50360, "buy", chime(1175, 1568)},    {50361, "sell", chime(1568, 1175)},
      {50362, "gatel", thud(150)},          {50363, "gateu", sweep(150, 300)},
      {50364, "objctive", chime(523, 784)}, {50365, "puprelic", chime(622, 932)},
      {50366, "wolfwarn", sweep(600, 900)}, {50367, "spies", sweep(300, 600)},
      {50368, "athiesm", warn(196)},
  };
}

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "gen-sounds: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---- The music: a short piece in three voices, written as a format-1 MIDI file. ----

void var_len(std::vector<std::uint8_t>& b, std::uint32_t v) {
  std::uint8_t tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while ((v >>= 7) != 0) tmp[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n--) b.push_back(tmp[n]);
}

struct Note {
  int tick, length, key, velocity;
};

std::vector<std::uint8_t> track(int channel, int program, const std::vector<Note>& notes, bool tempo) {
  struct Event {
    int tick;
    int order;  // offs before ons at the same tick
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Event> events;
  if (tempo) events.push_back({0, 0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});  // 500000 us a beat
  events.push_back({0, 0, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)}});
  for (const Note& n : notes) {
    events.push_back({n.tick, 2, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(n.key),
                                  static_cast<std::uint8_t>(n.velocity)}});
    events.push_back({n.tick + n.length, 1,
                      {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(n.key), 0x40}});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<std::uint8_t> body;
  int now = 0;
  for (const Event& e : events) {
    var_len(body, static_cast<std::uint32_t>(e.tick - now));
    now = e.tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> out = {'M', 'T', 'r', 'k'};
  const std::uint32_t n = static_cast<std::uint32_t>(body.size());
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<std::uint8_t> music() {
  const int q = 96;  // ticks a beat
  // A modal tune over a drone: eight bars of four beats, played twice.
  const int melody[] = {62, 65, 67, 69, 67, 65, 64, 62, 60, 62, 64, 65, 64, 62, 60, 57,
                        62, 65, 67, 69, 72, 70, 69, 67, 65, 64, 62, 64, 62, 62, 62, 62};
  const int bass[] = {38, 38, 36, 33, 38, 34, 36, 38};
  std::vector<Note> lead, low, pad;
  for (int rep = 0; rep < 2; ++rep) {
    const int base = rep * 32 * q;
    for (int i = 0; i < 32; ++i) {
      const bool last = i >= 28;
      if (last && i > 28) continue;
      lead.push_back({base + i * q, last ? 4 * q - 8 : q - 8, melody[i], 84});
    }
    for (int b = 0; b < 8; ++b) {
      low.push_back({base + b * 4 * q, 4 * q - 4, bass[b], 70});
      pad.push_back({base + b * 4 * q, 4 * q - 4, bass[b] + 24, 50});
      pad.push_back({base + b * 4 * q, 4 * q - 4, bass[b] + 31, 45});
    }
  }
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, static_cast<std::uint8_t>(q)};
  for (const auto& t : {track(0, 73, lead, true), track(1, 32, low, false), track(2, 48, pad, false)}) {
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

// ---- MPEG audio files ----

// The menus' pieces: mono at the mixing rate; 48 kbit/s keeps them near 6 KB a second.
constexpr int STREAM_KBPS = 48;

bool read_file(const std::string& path, std::vector<std::uint8_t>* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Reads a canonical 16-bit PCM wave; false with a message on anything else.
bool read_pcm_wave(const std::string& path, std::vector<std::int16_t>* samples, int* channels,
                   std::uint32_t* rate) {
  std::vector<std::uint8_t> bytes;
  if (!read_file(path, &bytes)) {
    std::fprintf(stderr, "gen-sounds: cannot read %s\n", path.c_str());
    return false;
  }
  Wave_Header h;
  std::string why;
  if (bytes.size() < WAVE_HEADER_SIZE || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0 || std::memcmp(bytes.data() + 12, "fmt ", 4) != 0) {
    why = "not a WAVE file";
  } else if (!read_wave_header(bytes.data(), bytes.size(), &h, &why)) {
    // why says what the header lacks
  } else if (std::memcmp(bytes.data() + 36, "data", 4) != 0) {
    why = "no data chunk right after a 16-byte format chunk";
  } else if (h.format.bits_per_sample != 16) {
    why = "not 16 bits per sample";
  } else if (mpeg_audio::bit_rates(h.format.samples_per_sec).empty()) {
    why = "sample rate " + std::to_string(h.format.samples_per_sec) +
          " Hz is not one of 16000, 22050, 24000, 32000, 44100, 48000";
  } else if (h.data_size > bytes.size() - WAVE_HEADER_SIZE) {
    why = "shorter than its header says";
  }
  if (!why.empty()) {
    std::fprintf(stderr, "gen-sounds: %s: %s\n", path.c_str(), why.c_str());
    return false;
  }
  const std::size_t count = h.data_size / 2 / h.format.channels * h.format.channels;
  samples->resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes.data() + WAVE_HEADER_SIZE + 2 * i;
    (*samples)[i] = static_cast<std::int16_t>(p[0] | p[1] << 8);
  }
  *channels = h.format.channels;
  *rate = h.format.samples_per_sec;
  return true;
}

bool write_mpeg(const std::string& path, const std::vector<std::int16_t>& samples, int channels, std::uint32_t rate,
                int kbps) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!mpeg_audio::encode_layer1(samples, channels, rate, kbps, &bytes, &why)) {
    std::fprintf(stderr, "gen-sounds: %s: %s\n", path.c_str(), why.c_str());
    return false;
  }
  if (!write(path, bytes)) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

// The taunts: a few numbered tone phrases (a rising call for "yes", a falling one for "no"),
// whose texts are the string table's 7109 + number. 3 and 31 are chat taunts. Two digits: the
// taunt player looks for "NN*.mp3", and the list reads the number from the first three
// characters.
struct Taunt {
  int number;
  const char* name;
  std::vector<Part> parts;
};

std::vector<Taunt> taunts() {
  return {
      {1, "Yes", chime(523, 784)},
      {2, "No", {{0, 0.2, 494, 494, 0.4, 0.1}, {0.18, 0.3, 330, 320, 0.4, 0.15}}},
      {3, "Food please", {{0, 0.15, 440, 440, 0.4, 0.08}, {0.15, 0.15, 554, 554, 0.4, 0.08},
                          {0.3, 0.35, 659, 680, 0.4, 0.2}}},
      {4, "Carbon please", {{0, 0.15, 392, 392, 0.4, 0.08}, {0.15, 0.15, 494, 494, 0.4, 0.08},
                            {0.3, 0.35, 587, 600, 0.4, 0.2}}},
      {31, "Well played", fanfare()},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "waves") == 0) {
    const std::string dir = argv[2];
    for (const Recipe& r : recipes()) {
      if (!write(dir + "/wav_" + std::to_string(r.id) + ".wav", wave_file(synthesise(r)))) return 1;
    }
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "launcher") == 0) {
    // Short, so a sound the launcher waits for keeps it waiting briefly.
    const std::string dir = argv[2];
    const Recipe sounds[] = {{0, "OPEN.wav", chime(523, 784)}, {0, "CLICK.wav", click(1300)},
                             {0, "BACK.wav", click(700)},      {0, "START.wav", sweep(400, 1200)},
                             {0, "HOVER", click(2600)}};
    for (const Recipe& r : sounds)
      if (!write(dir + "/" + r.name, wave_file(synthesise(r)))) return 1;
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "world") == 0) {
    const std::string dir = argv[2];
    for (const Recipe& r : world_sounds::recipes()) {
      if (!write(dir + "/wav_" + std::to_string(r.id) + ".wav", wave_file(synthesise(r)))) return 1;
    }
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "midi") == 0) {
    const auto bytes = music();
    for (int i = 2; i < argc; ++i) {
      if (!write(argv[i], bytes)) return 1;
    }
    return 0;
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "mpeg") == 0) {
    std::vector<std::int16_t> samples;
    int channels = 0;
    std::uint32_t rate = 0;
    if (!read_pcm_wave(argv[2], &samples, &channels, &rate)) return 1;
    int kbps = (rate >= 32000 ? 128 : 64) * channels;
    if (argc == 5) {
      char* end = nullptr;
      kbps = static_cast<int>(std::strtol(argv[4], &end, 10));
      if (!end || *end || end == argv[4]) {
        std::fprintf(stderr, "gen-sounds: bit rate \"%s\" is not a number\n", argv[4]);
        return 2;
      }
    }
    return write_mpeg(argv[3], samples, channels, rate, kbps) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "streams") == 0) {
    const std::string dir = argv[2];
    bool ok = write_mpeg(dir + "/open.mp3", menu_streams::open_piece(), 1, menu_streams::RATE, STREAM_KBPS) &&
              write_mpeg(dir + "/town.mp3", menu_streams::town_piece(), 1, menu_streams::RATE, STREAM_KBPS);
    for (int civ = 1; ok && civ <= menu_streams::CIV_THEMES; ++civ)
      ok = write_mpeg(dir + "/civ" + std::to_string(civ) + ".mp3", menu_streams::civ_theme(civ), 1,
                      menu_streams::RATE, STREAM_KBPS);
    ok = ok && write_mpeg(dir + "/random.mp3", menu_streams::random_theme(), 1, menu_streams::RATE, STREAM_KBPS);
    ok = ok && write_mpeg(dir + "/credits.mp3", menu_streams::credits_piece(), 1, menu_streams::RATE, STREAM_KBPS);
    return ok ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "taunts") == 0) {
    for (const Taunt& t : taunts()) {
      char name[64];
      std::snprintf(name, sizeof name, "/%02d %s.mp3", t.number, t.name);
      if (!write_mpeg(argv[2] + std::string(name), synthesise({t.number, t.name, t.parts}), 1, synth::RATE,
                      STREAM_KBPS))
        return 1;
    }
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "ids") == 0) {
    for (const Recipe& r : recipes()) std::printf("%d\n", r.id);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "world-ids") == 0) {
    for (const Recipe& r : world_sounds::recipes()) std::printf("%d\n", r.id);
    return 0;
  }
  std::fprintf(stderr, "usage: gen-sounds waves DIR | gen-sounds midi FILE... | gen-sounds mpeg IN.wav OUT.mp3 [KBPS]\n"
               "       gen-sounds streams DIR | gen-sounds world DIR | gen-sounds taunts DIR | gen-sounds launcher DIR\n"
               "       gen-sounds ids | gen-sounds world-ids\n");
  return 2;
}
