// Recipes of the world's sounds. Voices are short vowel-like buzzes (a fundamental with a
// formant partial) that rise for a question and fall for an answer; blows and work are
// noise bursts over a few ringing partials; the water and the wind are slow low-passed
// noise. Every sound stays under two seconds.
#include "world_sounds.h"

namespace world_sounds {

namespace {

using synth::Part;

// Appends copies, moving only their start times, so the source list can be reused at another
// shift.
void add(std::vector<Part>& to, const std::vector<Part>& parts, double shift = 0) {
  for (Part p : parts) {
    p.start += shift;
    to.push_back(p);
  }
}

// One syllable from f0 to f1 with a formant an octave and a fifth above.
std::vector<Part> syllable(double at, double length, double f0, double f1) {
  // The second part sits at three times the fundamental, quieter and with a faster decay, so the
  // syllable dulls as it fades. Both glide in the same ratio, which keeps them in tune.
  return {{at, length, f0, f1, 0.45, 0.5}, {at, length, f0 * 3, f1 * 3, 0.12, 0.3}};
}

// Two syllables with a 0.02 s gap. For a pitch of 190, a question's second syllable glides from
// 209 to 256.5 Hz; an answer starts above the pitch and ends at 0.85 of it.
std::vector<Part> voice(double pitch, bool question) {
  std::vector<Part> v;
  if (question) {
    add(v, syllable(0, 0.12, pitch, pitch * 1.05));
    add(v, syllable(0.14, 0.16, pitch * 1.1, pitch * 1.35));
  } else {
    add(v, syllable(0, 0.12, pitch * 1.2, pitch * 1.15));
    add(v, syllable(0.14, 0.2, pitch * 1.05, pitch * 0.85));
  }
  return v;
}

// The ratios 1.47 and 2.17 are not whole numbers, which makes the ring metallic, and higher
// partials die sooner. The synthesiser adds an octave to every tone, so the top one reaches 4.34 *
// f: at 2300 that is 9982 Hz, still under the 11025 Hz limit of the mixing rate. An f above about
// 2540 would alias.
std::vector<Part> clang(double f) {
  return {{0, 0.02, 0, 0, 0.5, 0.01},
          {0, 0.45, f, f, 0.3, 0.12},
          {0, 0.4, f * 1.47, f * 1.47, 0.22, 0.09},
          {0, 0.3, f * 2.17, f * 2.17, 0.15, 0.06}};
}

// A 30 ms low-passed burst gives the contact and a short falling tone the body. Both start at
// `at`, so two knocks a little apart make a double blow.
std::vector<Part> knock(double f, double at = 0) {
  return {{at, 0.03, 0, 0, 0.45, 0.008, 2500}, {at, 0.12, f, f * 0.7, 0.5, 0.03}};
}

std::vector<Part> groan(double f) { return {{0, 0.6, f, f * 0.45, 0.5, 0.35}, {0, 0.5, f * 2.9, f * 1.2, 0.1, 0.2}}; }

// Each note starts 10 ms before the previous one ends, which leaves no gap; the last is held
// longer.
std::vector<Part> fanfare() {
  return {{0, 0.16, 523, 523, 0.35, 0.12}, {0.15, 0.16, 659, 659, 0.35, 0.12}, {0.3, 0.4, 784, 784, 0.4, 0.25}};
}

// Bursts last 0.08 s whatever the gap, so a smaller gap overlaps them: 4 bursts at 0.07 start at
// 0, 0.07, 0.14 and 0.21 s.
std::vector<Part> rustle(int bursts, double gap) {
  std::vector<Part> v;
  for (int i = 0; i < bursts; ++i) v.push_back({i * gap, 0.08, 0, 0, 0.35, 0.05, 3500});
  return v;
}

// Layers the lists without shifting them; a part that should come later must carry its own start
// time.
std::vector<Part> mixed(std::initializer_list<std::vector<Part>> parts) {
  std::vector<Part> v;
  for (const auto& p : parts) add(v, p);
  return v;
}

}  // namespace

// In the literal parts the seventh value is the low-pass corner and the eighth the tremolo rate.
// Water and wind use a decay of 4 s over 1.6 s, so the envelope only drops to about two thirds and
// the tremolo shapes the sound. An id also seeds the noise, so renumbering a sound changes its
// noise samples.
std::vector<synth::Recipe> recipes() {
  return {
      {5000, "w_select", voice(190, true)},
      {5001, "w_move", voice(180, false)},
      {5002, "w_attack", mixed({voice(220, false), knock(300, 0.3)})},
      {5003, "w_die", groan(260)},
      {5004, "b_select", mixed({knock(420), {{0.05, 0.3, 880, 880, 0.2, 0.15}}})},
      {5005, "b_done", fanfare()},
      {5006, "chop", mixed({knock(380), knock(360, 0.09)})},
      {5007, "hammer", mixed({knock(700), knock(720, 0.18)})},
      {5008, "mine", mixed({{{0, 0.02, 0, 0, 0.5, 0.006}}, clang(2300)})},
      {5009, "forage", rustle(4, 0.07)},
      {5010, "arrow", {{0, 0.12, 240, 180, 0.5, 0.04}, {0, 0.25, 0, 0, 0.25, 0.08, 1800}}},
      {5011, "sword", clang(1700)},
      {5012, "animal_die", {{0, 0.45, 600, 260, 0.45, 0.25}, {0, 0.4, 1250, 500, 0.12, 0.2}}},
      {5013, "b_fall", {{0, 1.3, 0, 0, 0.7, 0.6, 180}, {0, 0.5, 70, 40, 0.5, 0.3}}},
      {5014, "boat_move", {{0, 0.35, 0, 0, 0.45, 0.2, 700}, {0.4, 0.35, 0, 0, 0.4, 0.2, 600}}},
      {5015, "water", {{0, 1.6, 0, 0, 0.5, 4.0, 500, 1.2}, {0, 1.6, 0, 0, 0.2, 4.0, 2500, 2.1}}},
      {5016, "wind", {{0, 1.6, 0, 0, 0.6, 4.0, 300, 0.7}}},
      {5017, "s_select", voice(150, true)},
      {5018, "s_move", voice(140, false)},
      {5019, "a_select", voice(230, true)},
      {5020, "a_move", voice(215, false)},
      {5021, "boat_select", mixed({knock(260), {{0.03, 0.35, 0, 0, 0.25, 0.2, 600}}})},
      {5022, "boat_ack", {{0, 0.3, 330, 330, 0.35, 0.15}, {0.15, 0.35, 392, 392, 0.35, 0.2}}},
      {5023, "arrow_hit", knock(200)},
      {5024, "garrison", mixed({knock(160), {{0.12, 0.3, 660, 990, 0.25, 0.15}}})},
      {5025, "unit_exit", mixed({knock(160), {{0.12, 0.3, 990, 660, 0.25, 0.15}}})},
      {5026, "g_select", voice(120, true)},
      {5027, "r_select", mixed({{{0, 0.5, 500, 700, 0.3, 0.3}, {0, 0.5, 1100, 1500, 0.08, 0.2}}, knock(180, 0.45)})},
  };
}

}  // namespace world_sounds
