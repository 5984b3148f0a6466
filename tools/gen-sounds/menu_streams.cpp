#include "menu_streams.h"

#include <algorithm>
#include <cmath>

namespace menu_streams {
namespace {

constexpr double PI = 3.14159265358979323846;

enum class Voice { lead, pluck, pad, bass, drum };

struct Note {
  double beat;    // start
  double beats;   // length
  int key;        // MIDI key number (0 for the drum)
  double level;
  Voice voice;
};

// The first three harmonics of a phase, from one sine and one cosine.
double harmonics(double phase, double h1, double h2, double h3) {
  const double s = std::sin(phase), c = std::cos(phase);
  return h1 * s + h2 * 2 * s * c + h3 * s * (3 - 4 * s * s);
}

double key_hz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// Adds one note to the mix. Each voice is a few harmonics under its own envelope; every note
// ends in a short release so nothing clicks.
void render(std::vector<double>& mix, const Note& n, double seconds_per_beat, std::uint32_t& noise) {
  const double start = n.beat * seconds_per_beat;
  const double hold = n.beats * seconds_per_beat;
  const double release = n.voice == Voice::pad ? 0.8 : n.voice == Voice::pluck ? 0.4 : 0.12;
  const double attack = n.voice == Voice::pad ? 0.35 : n.voice == Voice::lead ? 0.04 : 0.005;
  const std::size_t first = static_cast<std::size_t>(start * RATE);
  if (first >= mix.size()) return;
  const std::size_t count = std::min(static_cast<std::size_t>((hold + release) * RATE), mix.size() - first);
  double* out = mix.data() + first;
  const double f = n.key ? key_hz(n.key) : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / RATE;
    double env = t < attack ? t / attack : 1.0;
    if (t > hold) env *= 1.0 - (t - hold) / release;
    double v = 0;
    switch (n.voice) {
      case Voice::lead: {
        const double vibrato = 1.0 + 0.004 * (t < 0.4 ? t / 0.4 : 1.0) * std::sin(2 * PI * 5.0 * t);
        v = harmonics(2 * PI * f * t * vibrato, 1, 0.35, 0.12) * (0.75 + 0.25 * std::exp(-t / 0.3));
        break;
      }
      case Voice::pluck: {
        v = harmonics(2 * PI * f * t, std::exp(-t / 0.9), 0.4 * std::exp(-t / 0.4), 0.15 * std::exp(-t / 0.2));
        break;
      }
      case Voice::pad: {
        const double a = 2 * PI * f * 1.003 * t, b = 2 * PI * f * 0.997 * t;
        v = harmonics(a, 0.5, 0.15, 0) + harmonics(b, 0.5, 0.15, 0);
        break;
      }
      case Voice::bass: {
        v = harmonics(2 * PI * f * t, 1, 0.3, 0) * (0.6 + 0.4 * std::exp(-t / 0.5));
        break;
      }
      case Voice::drum: {
        noise = noise * 1664525u + 1013904223u;
        const double hiss = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        const double ph = 2 * PI * (50.0 * t + 40.0 * 0.05 * (1 - std::exp(-t / 0.05)));
        v = std::sin(ph) * std::exp(-t / 0.18) + 0.25 * hiss * std::exp(-t / 0.02);
        break;
      }
    }
    out[i] += v * env * n.level;
  }
}

// Renders the notes with a soft echo and scales the whole piece to just below full scale.
std::vector<std::int16_t> perform(const std::vector<Note>& notes, double seconds_per_beat, double total_seconds) {
  std::vector<double> mix(static_cast<std::size_t>(total_seconds * RATE), 0.0);
  std::uint32_t noise = 0x5eed;
  for (const Note& n : notes) render(mix, n, seconds_per_beat, noise);
  const std::size_t echo = static_cast<std::size_t>(seconds_per_beat * 0.75 * RATE);
  for (std::size_t i = echo; i < mix.size(); ++i) mix[i] += 0.25 * mix[i - echo];
  // The last second fades out, so the end meets the silence the piece starts from.
  const std::size_t fade = RATE;
  for (std::size_t i = 0; i < fade && i < mix.size(); ++i) mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  const double gain = peak > 0 ? 0.85 * 32767.0 / peak : 0;
  std::vector<std::int16_t> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<std::int16_t>(std::lround(mix[i] * gain));
  return out;
}

// A chord of three keys held for a bar.
void chord(std::vector<Note>& notes, double beat, double beats, int a, int b, int c, double level) {
  for (int k : {a, b, c}) notes.push_back({beat, beats, k, level, Voice::pad});
}

}  // namespace

// The menu tune's modal melody over its drone bass, twice: the second time doubled a fifth
// below, with a drum on the strong beats, ending on a held D minor chord. 120 beats a minute.
std::vector<std::int16_t> open_piece() {
  const int melody[] = {62, 65, 67, 69, 67, 65, 64, 62, 60, 62, 64, 65, 64, 62, 60, 57,
                        62, 65, 67, 69, 72, 70, 69, 67, 65, 64, 62, 64, 62, 62, 62, 62};
  const int bass[] = {38, 38, 36, 33, 38, 34, 36, 38};
  std::vector<Note> notes;
  for (int rep = 0; rep < 2; ++rep) {
    const double base = rep * 32.0;
    for (int i = 0; i < 29; ++i) {
      const double beats = i == 28 ? 3.8 : 0.9;
      notes.push_back({base + i, beats, melody[i], 0.32, Voice::lead});
      if (rep == 1) notes.push_back({base + i, beats, melody[i] - 7, 0.16, Voice::lead});
    }
    for (int b = 0; b < 8; ++b) {
      notes.push_back({base + 4.0 * b, 3.9, bass[b], 0.35, Voice::bass});
      chord(notes, base + 4.0 * b, 3.9, bass[b] + 24, bass[b] + 31, bass[b] + 36, 0.07);
      if (rep == 1) {
        notes.push_back({base + 4.0 * b, 0.5, 0, 0.4, Voice::drum});
        notes.push_back({base + 4.0 * b + 2, 0.5, 0, 0.3, Voice::drum});
      }
    }
  }
  notes.push_back({64, 4, 38, 0.35, Voice::bass});
  chord(notes, 64, 4, 62, 65, 69, 0.09);
  notes.push_back({64, 4, 50, 0.3, Voice::lead});
  notes.push_back({64, 0.5, 0, 0.4, Voice::drum});
  return perform(notes, 0.5, 35.0);
}

// A calm pentatonic tune in F over plucked broken chords, twice, the second time an octave
// higher in the pluck; ends on F and dies away. 80 beats a minute.
std::vector<std::int16_t> town_piece() {
  struct Step {
    int key;
    double beats;
  };
  const Step tune[] = {{69, 2}, {72, 2}, {74, 3}, {72, 1}, {69, 2}, {67, 2}, {65, 4},
                       {67, 2}, {69, 2}, {72, 2}, {74, 1}, {72, 1}, {69, 2}, {67, 1}, {65, 1}, {67, 4}};
  // Bars: F, Dm, Bb, F, C, F, Dm, C (the last bar becomes F to close).
  const int roots[] = {41, 38, 34, 41, 36, 41, 38, 36};
  const int thirds[] = {4, 3, 4, 4, 4, 4, 3, 4};
  std::vector<Note> notes;
  for (int rep = 0; rep < 2; ++rep) {
    const double base = rep * 32.0;
    double beat = base;
    for (const Step& s : tune) {
      const bool closing = rep == 1 && &s == &tune[15];
      notes.push_back({beat, s.beats - 0.1, closing ? 65 : s.key, 0.28, Voice::lead});
      beat += s.beats;
    }
    for (int b = 0; b < 8; ++b) {
      const bool closing = rep == 1 && b == 7;
      const int root = closing ? 41 : roots[b];
      const int third = closing ? 4 : thirds[b];
      const double bar = base + 4.0 * b;
      notes.push_back({bar, 3.9, root, 0.3, Voice::bass});
      chord(notes, bar, 3.9, root + 12, root + 12 + third, root + 19, 0.05);
      // Broken chord in eighths: root, fifth, octave, tenth, octave, fifth ...
      const int pattern[] = {0, 7, 12, 12 + third, 12, 7, 12, 12 + third};
      for (int e = 0; e < 8; ++e) {
        notes.push_back({bar + 0.5 * e, 0.45, root + 12 * (rep + 1) + pattern[e], 0.1, Voice::pluck});
      }
    }
  }
  chord(notes, 64, 4, 53, 57, 60, 0.07);
  notes.push_back({64, 4, 41, 0.3, Voice::bass});
  return perform(notes, 0.75, 52.0);
}

namespace {

// The northern people: a slow horn call in D minor climbing by fourths and fifths over a low
// drone, with a drum on each step. 100 beats a minute.
std::vector<std::int16_t> northmen_theme() {
  std::vector<Note> notes;
  const struct {
    double beat, beats;
    int key;
  } call[] = {{0, 0.9, 50}, {1, 0.9, 57}, {2, 1.4, 62}, {3.5, 0.45, 60}, {4, 1.6, 62}};
  for (const auto& c : call) {
    notes.push_back({c.beat, c.beats, c.key, 0.34, Voice::lead});
    notes.push_back({c.beat, c.beats, c.key - 12, 0.14, Voice::lead});
  }
  notes.push_back({0, 5.5, 38, 0.35, Voice::bass});
  chord(notes, 2, 3.5, 50, 57, 62, 0.06);
  for (double b : {0.0, 1.0, 2.0, 4.0}) notes.push_back({b, 0.5, 0, b == 0 ? 0.45 : 0.3, Voice::drum});
  return perform(notes, 0.6, 3.4);
}

// The river people: quick plucked broken chords in G major, rising and falling like water,
// over a light tune that comes to rest on the fifth. 150 beats a minute.
std::vector<std::int16_t> rivermen_theme() {
  std::vector<Note> notes;
  const int ripple[] = {55, 59, 62, 67, 71, 67, 62, 59, 57, 60, 64, 69, 72, 69, 64, 60};
  for (int i = 0; i < 16; ++i) notes.push_back({0.5 * i, 0.45, ripple[i] + 12, 0.14, Voice::pluck});
  const struct {
    double beat, beats;
    int key;
  } tune[] = {{0, 1.9, 74}, {2, 0.9, 76}, {3, 0.9, 79}, {4, 1.9, 76}, {6, 2, 74}};
  for (const auto& t : tune) notes.push_back({t.beat, t.beats, t.key, 0.26, Voice::lead});
  notes.push_back({0, 3.9, 43, 0.3, Voice::bass});
  notes.push_back({4, 3.9, 45, 0.3, Voice::bass});
  chord(notes, 4, 4, 57, 62, 67, 0.05);
  return perform(notes, 0.4, 3.4);
}

}  // namespace

std::vector<std::int16_t> civ_theme(int civilization) {
  return civilization == 2 ? rivermen_theme() : northmen_theme();
}

// A civilisation still to be drawn: an open question, a whole-tone line rising over a held
// chord that never settles, and a soft drum roll under it. 120 beats a minute.
std::vector<std::int16_t> random_theme() {
  std::vector<Note> notes;
  const int rise[] = {60, 62, 64, 66, 68, 70};
  for (int i = 0; i < 6; ++i) notes.push_back({0.5 * i, i == 5 ? 2.5 : 0.45, rise[i], 0.3, Voice::lead});
  chord(notes, 0, 5.2, 48, 52, 56, 0.08);
  notes.push_back({0, 5.2, 36, 0.25, Voice::bass});
  for (int i = 0; i < 8; ++i) notes.push_back({0.25 * i, 0.2, 0, 0.08 + 0.03 * i, Voice::drum});
  return perform(notes, 0.5, 3.2);
}

// The credits: a calm processional in G over a walking bass, a four-bar tune played three
// times, the last time an octave up. 84 beats a minute.
std::vector<std::int16_t> credits_piece() {
  const struct {
    int key;
    double beats;
  } tune[] = {{67, 2}, {71, 1}, {74, 1}, {72, 2}, {71, 2}, {69, 1}, {71, 1}, {72, 1}, {74, 1}, {67, 4}};
  const int roots[] = {43, 40, 36, 38};
  std::vector<Note> notes;
  for (int rep = 0; rep < 3; ++rep) {
    const double base = rep * 16.0;
    double beat = base;
    for (const auto& t : tune) {
      notes.push_back({beat, t.beats - 0.1, t.key + (rep == 2 ? 12 : 0), 0.26, Voice::lead});
      beat += t.beats;
    }
    for (int b = 0; b < 4; ++b) {
      const double bar = base + 4.0 * b;
      for (int q = 0; q < 4; ++q) notes.push_back({bar + q, 0.9, roots[b] + (q % 2 ? 7 : 0), 0.24, Voice::bass});
      chord(notes, bar, 3.9, roots[b] + 24, roots[b] + 28, roots[b] + 31, 0.05);
    }
  }
  chord(notes, 48, 4, 55, 59, 62, 0.07);
  notes.push_back({48, 4, 43, 0.3, Voice::bass});
  return perform(notes, 60.0 / 84, 40.0);
}

}  // namespace menu_streams
