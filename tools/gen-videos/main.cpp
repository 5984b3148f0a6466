// Draws the game's own videos and their sound, and writes them as AVI files the game plays:
// the opening of a scenario, and the victory and the defeat after one.
//   gen-videos OUT_FOLDER        writes opening.avi, victory.avi and defeat.avi there
// Every picture and note is computed here; a run gives the same bytes every time.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/video_writer.h"

namespace {

constexpr int W = 320, H = 240, FPS = 12, RATE = 22050, SECONDS = 6;
constexpr double PI = 3.14159265358979323846;

// Palette: 0-63 sky (deep to pale), 64-127 ground (dark to light), 128-191 a warm glow
// (red to gold to white), 192-255 the banner's colours and a grey ramp.
platform::Palette_Entries make_palette(double mood) {
  platform::Palette_Entries p{};
  auto set = [&](int i, double r, double g, double b) {
    auto c = [](double v) { return std::uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
    p[std::size_t(i)] = {c(r), c(g), c(b), 0};
  };
  for (int i = 0; i < 64; ++i) {
    const double t = i / 63.0;
    set(i, (20 + 180 * t) * mood, (30 + 170 * t) * mood, (70 + 170 * t) * (0.6 + 0.4 * mood));
    set(64 + i, 30 + 90 * t, 50 + 110 * t * mood, 20 + 40 * t);
    set(128 + i, 200 + 55 * t, 60 + 195 * t * mood, 30 + 200 * t * t);
  }
  for (int i = 0; i < 32; ++i) set(192 + i, 120 + 4 * i, 20 + 2 * i, 20 + i);
  for (int i = 0; i < 32; ++i) set(224 + i, i * 8.2, i * 8.2, i * 8.2);
  return p;
}

struct Canvas {
  std::vector<std::uint8_t> px = std::vector<std::uint8_t>(std::size_t(W) * H, 0);
  void put(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < W && y < H) px[std::size_t(y) * W + std::size_t(x)] = std::uint8_t(c);
  }
  void disc(double cx, double cy, double r, int c0, int span) {
    for (int y = int(cy - r); y <= int(cy + r); ++y)
      for (int x = int(cx - r); x <= int(cx + r); ++x) {
        const double d = std::hypot(x - cx, y - cy);
        if (d <= r) put(x, y, c0 + int((1.0 - d / r) * (span - 1)));
      }
  }
  void rect(int x0, int y0, int x1, int y1, int c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) put(x, y, c);
  }
};

// Sky, a sun at (sx, sy), rolling hills and a keep on the middle hill.
void landscape(Canvas& c, double t, double sx, double sy, double sky_light) {
  for (int y = 0; y < H; ++y) {
    const int shade = std::min(63, std::max(0, int((y / double(H)) * 40 * sky_light + 20 * sky_light)));
    for (int x = 0; x < W; ++x) c.put(x, y, shade);
  }
  c.disc(sx, sy, 22, 128, 64);
  for (int x = 0; x < W; ++x) {
    const double hill = 165 + 18 * std::sin(x * 0.021 + 0.6) + 9 * std::sin(x * 0.057 + t * 0.2);
    for (int y = int(hill); y < H; ++y) c.put(x, y, 64 + std::min(63, int((y - hill) * 0.7) + 10));
  }
  // The keep: walls, two towers and battlements.
  c.rect(140, 120, 180, 160, 236);
  c.rect(132, 104, 146, 160, 240);
  c.rect(174, 104, 188, 160, 240);
  for (int b = 0; b < 3; ++b) {
    c.rect(132 + 5 * b, 98, 135 + 5 * b, 104, 240);
    c.rect(174 + 5 * b, 98, 177 + 5 * b, 104, 240);
  }
  c.rect(155, 140, 165, 160, 226);
}

// A banner on the keep's tower that waves with time.
void banner(Canvas& c, double t, int colour) {
  c.rect(180, 70, 182, 100, 230);
  for (int x = 0; x < 34; ++x) {
    const int wave = int(3 * std::sin(x * 0.3 - t * 6));
    for (int y = 0; y < 16; ++y) c.put(182 + x, 70 + y + wave, colour + (x + y) / 4 % 8);
  }
}

double note(double freq, double t) { return std::sin(2 * PI * freq * t) + 0.3 * std::sin(4 * PI * freq * t); }

// One frame's worth of the sound track: a tune of (start second, frequency) notes, each
// ringing out, over a slow drum.
std::vector<std::int16_t> sound_for(int frame, const std::vector<std::pair<double, double>>& tune, double drum_every) {
  const int first = frame * RATE / FPS, last = (frame + 1) * RATE / FPS;
  std::vector<std::int16_t> out;
  for (int i = first; i < last; ++i) {
    const double t = double(i) / RATE;
    double s = 0;
    for (const auto& [start, freq] : tune) {
      const double a = t - start;
      if (a >= 0 && a < 1.5) s += 0.25 * note(freq, a) * std::exp(-2.5 * a) * std::fmin(1.0, a * 200);
    }
    const double d = std::fmod(t, drum_every);
    s += 0.4 * std::sin(2 * PI * 55 * d) * std::exp(-12 * d);
    out.push_back(std::int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, s * 0.6)) * 30000)));
  }
  return out;
}

struct Video {
  const char* name;
  void (*draw)(Canvas&, double);
  double mood;
  std::vector<std::pair<double, double>> tune;
  double drum_every;
};

void draw_opening(Canvas& c, double t) {
  // Sunrise: the sun climbs, the sky lightens, the banner is raised.
  const double k = t / SECONDS;
  landscape(c, t, 60 + 40 * k, 150 - 90 * k, 0.4 + 0.6 * k);
  if (t > 1.5) banner(c, t, 192);
}

void draw_victory(Canvas& c, double t) {
  // Midday, gold rays turning round the sun, the banner flying.
  landscape(c, t, 160, 45, 1.0);
  for (int r = 0; r < 12; ++r) {
    const double a = r * PI / 6 + t * 0.8;
    for (int d = 28; d < 110; ++d) c.put(160 + int(d * std::cos(a)), 45 + int(d * std::sin(a)), 180 + d / 20);
  }
  banner(c, t, 200);
}

void draw_defeat(Canvas& c, double t) {
  // Dusk: the sun sinks behind the hills, the banner falls.
  const double k = t / SECONDS;
  landscape(c, t, 250, 60 + 120 * k, 1.0 - 0.8 * k);
  const int drop = int(30 * k);
  c.rect(180, 70 + drop, 182, 100, 230);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 16; ++y) c.put(182 + x, 70 + drop + y + x / 3, 192 + (x + y) / 4 % 8);
}

bool write_video(const std::string& folder, const Video& v) {
  const std::string path = folder + "/" + v.name + ".avi";
  std::string error;
  auto writer = platform::Video_Writer::create(path, W, H, FPS, RATE, 1, &error);
  if (!writer) {
    std::fprintf(stderr, "gen-videos: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  const platform::Palette_Entries palette = make_palette(v.mood);
  for (int f = 0; f < SECONDS * FPS; ++f) {
    Canvas c;
    v.draw(c, double(f) / FPS);
    if (!writer->add_frame(c.px, palette, sound_for(f, v.tune, v.drum_every))) {
      std::fprintf(stderr, "gen-videos: %s: a frame could not be written\n", path.c_str());
      return false;
    }
  }
  if (!writer->finish()) {
    std::fprintf(stderr, "gen-videos: %s: the file could not be finished\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen-videos OUT_FOLDER\n");
    return 2;
  }
  const Video videos[] = {
      {"opening", draw_opening, 0.9, {{0.5, 196}, {1.5, 247}, {2.5, 294}, {3.5, 392}, {4.5, 294}, {4.6, 392}}, 1.0},
      {"victory", draw_victory, 1.0, {{0.2, 262}, {0.7, 330}, {1.2, 392}, {1.7, 523}, {3.0, 392}, {3.0, 523}, {4.2, 659}}, 0.5},
      {"defeat", draw_defeat, 0.6, {{0.3, 220}, {1.3, 208}, {2.3, 196}, {3.3, 175}, {4.3, 165}, {4.3, 131}}, 1.5},
  };
  for (const Video& v : videos)
    if (!write_video(argv[1], v)) return 1;
  return 0;
}
