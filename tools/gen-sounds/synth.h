// The small synthesiser of the game's sounds: parts (tones with a glide, or noise) with
// decaying envelopes, mixed and scaled below full scale, written as canonical waves.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;

// One part of a sound: a tone (or noise) with a frequency glide and a decaying envelope.
struct Part {
  double start;        // seconds
  double length;       // seconds
  double f0, f1;       // glide from f0 to f1 (Hz); 0 = noise
  double level;        // 0..1
  double decay;        // envelope time constant, seconds
  double lowpass = 0;  // noise only: one-pole low-pass corner (Hz); 0 = white
  double tremolo = 0;  // amplitude swell rate (Hz); 0 = steady
};

struct Recipe {
  int id;
  const char* name;
  std::vector<Part> parts;
};

std::vector<std::int16_t> synthesise(const Recipe& r);
// A canonical 44-byte-header wave of 16-bit mono samples at RATE.
std::vector<std::uint8_t> wave_file(const std::vector<std::int16_t>& samples);

}  // namespace synth
