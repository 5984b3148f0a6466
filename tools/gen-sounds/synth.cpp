// The synthesiser of the game's sounds.
#include "synth.h"

#include <cmath>

#include "app/core/field_bytes.h"

namespace synth {

// The buffer ends with the latest-ending part, so parts may overlap or come in any order; a recipe
// without parts gives one silent sample.
std::vector<std::int16_t> synthesise(const Recipe& r) {
  double end = 0;
  for (const Part& p : r.parts) end = std::fmax(end, p.start + p.length);
  const int n = static_cast<int>(end * RATE) + 1;
  std::vector<double> mix(n, 0.0);
  // Seeding from the id makes a recipe render identically on each run, while different ids get
  // different noise.
  std::uint32_t noise = 0x12345u + static_cast<std::uint32_t>(r.id);
  for (const Part& p : r.parts) {
    const int first = static_cast<int>(p.start * RATE);
    const int count = static_cast<int>(p.length * RATE);
    double phase = 0, smooth = 0;
    for (int i = 0; i < count && first + i < n; ++i) {
      const double t = static_cast<double>(i) / RATE;
      // The ramps at both ends prevent clicks: level rises over the first 0.5 ms and falls to zero
      // over the last 2.5 ms.
      const double env = std::exp(-t / p.decay) * std::fmin(1.0, t * 2000.0) * std::fmin(1.0, (p.length - t) * 400.0);
      double v;
      if (p.f0 == 0) {
        noise = noise * 1664525u + 1013904223u;
        v = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        if (p.lowpass > 0) {  // darker noise: rumble, surf, wind; the gain keeps its loudness
          const double a = 1 - std::exp(-2 * PI * p.lowpass / RATE);
          smooth += a * (v - smooth);
          // The cap of 4 takes effect for corners below about 140 Hz; at 180 Hz the gain is about
          // 3.5.
          v = smooth * std::fmin(4.0, std::sqrt(RATE / (2 * PI * p.lowpass)) * 0.8);
        }
      } else {
        const double f = p.f0 + (p.f1 - p.f0) * (t / p.length);
        // Summing phase per sample keeps the wave continuous while the frequency glides.
        phase += 2 * PI * f / RATE;
        v = std::sin(phase) + 0.3 * std::sin(2 * phase);
      }
      const double swell = p.tremolo > 0 ? 0.55 + 0.45 * std::sin(2 * PI * p.tremolo * t) : 1.0;
      mix[first + i] += v * env * swell * p.level;
    }
  }
  // Parts may add up past full scale; scale the whole sound down instead of clipping it.
  double peak = 0;
  for (double v : mix) peak = std::fmax(peak, std::fabs(v));
  const double gain = peak > 0.97 ? 0.97 / peak : 1.0;
  std::vector<std::int16_t> out(n);
  // The peak is at most 0.97 here, so samples stay within 31040 and fit 16 bits.
  for (int i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>(std::lround(mix[i] * gain * 32000.0));
  return out;
}

std::vector<std::uint8_t> wave_file(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> b;
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  append_le32(b, 36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  append_le32(b, 16);
  append_le16(b, 1);
  append_le16(b, 1);
  append_le32(b, RATE);
  append_le32(b, RATE * 2);
  append_le16(b, 2);
  append_le16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  append_le32(b, data);
  for (std::int16_t s : samples) append_le16(b, static_cast<std::uint16_t>(s));
  return b;
}

}  // namespace synth
