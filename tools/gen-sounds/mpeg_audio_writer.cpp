#include "mpeg_audio_writer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mpeg_audio {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int TAPS = 512;

struct Rate_Entry {
  std::uint32_t rate;
  int version_bit;  // 1: MPEG-1, 0: MPEG-2 low sample rates
  int index;        // the two-bit sampling-frequency field
};
constexpr Rate_Entry RATES[] = {{44100, 1, 0}, {48000, 1, 1}, {32000, 1, 2},
                                {22050, 0, 0}, {24000, 0, 1}, {16000, 0, 2}};

// Layer I bit rates by index 1..14.
constexpr int MPEG1_KBPS[14] = {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
constexpr int MPEG2_KBPS[14] = {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};

const Rate_Entry* find_rate(std::uint32_t rate) {
  for (const Rate_Entry& r : RATES) {
    if (r.rate == rate) return &r;
  }
  return nullptr;
}

// Most significant bit first, as the stream is read.
class Bit_Writer {
 public:
  explicit Bit_Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  void put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc_ = static_cast<std::uint8_t>(acc_ << 1 | ((value >> i) & 1u));
      if (++fill_ == 8) {
        out_.push_back(acc_);
        acc_ = 0;
        fill_ = 0;
      }
    }
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint8_t acc_ = 0;
  int fill_ = 0;
};

double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// The prototype low-pass of the filterbank: a Kaiser-windowed sinc of 511 taps, symmetric
// about tap 256, whose cut-off is placed so that two neighbouring bands' power adds up to one
// where they cross (half a band width, pi/64). That is what lets the standard synthesis cancel
// the aliasing between bands.
std::array<double, TAPS> prototype() {
  // The window's shape sets the transition bands. Measured through a decoder's standard
  // synthesis, this one brings noise back at about 55 dB; the optimum is sharp (9 gives
  // 35 dB, 12 gives 38 dB).
  const double beta = 10.8;
  const double i0_beta = bessel_i0(beta);
  auto design = [&](double cutoff, std::array<double, TAPS>& p) {
    p[0] = 0;
    for (int n = 1; n < TAPS; ++n) {
      const double m = n - 256;
      const double r = m / 256.0;
      const double w = bessel_i0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / i0_beta;
      const double sinc = m == 0 ? cutoff / PI : std::sin(cutoff * m) / (PI * m);
      p[n] = sinc * w;
    }
  };
  auto response = [](const std::array<double, TAPS>& p, double omega) {
    double sum = 0;
    for (int n = 1; n < TAPS; ++n) sum += p[n] * std::cos(omega * (n - 256));
    return sum;
  };
  std::array<double, TAPS> p{};
  double lo = PI / 64 * 0.9, hi = PI / 64 * 1.2;
  for (int step = 0; step < 50; ++step) {
    const double mid = (lo + hi) / 2;
    design(mid, p);
    const double ratio = response(p, PI / 64) / response(p, 0);
    (ratio < std::sqrt(0.5) ? lo : hi) = mid;
  }
  design((lo + hi) / 2, p);
  // A full-scale tone at a band's centre gives subband samples of amplitude one.
  const double gain = 2.0 / response(p, 0);
  for (double& v : p) v *= gain;
  return p;
}

// The polyphase analysis: every 32 new samples give one sample of each subband.
class Analysis {
 public:
  Analysis() {
    const auto p = prototype();
    // The modulation below repeats every 64 taps up to a sign; the window carries the sign.
    for (int n = 0; n < TAPS; ++n) window_[n] = (n / 64) % 2 ? -p[n] : p[n];
    for (int n = 32, level = 0; n > 1; n /= 2, ++level) {
      for (int i = 0; i < n / 2; ++i) halves_[level][i] = 0.5 / std::cos((2 * i + 1) * PI / (2 * n));
    }
  }
  // newest: the latest of the 32 new samples, with the 511 before it readable at newest[-n];
  // out: 32 subband samples.
  void run(const double* newest, double* out) const {
    double y[64];
    for (int k = 0; k < 64; ++k) {
      const double* w = window_ + k;
      const double* x = newest - k;
      y[k] = w[0] * x[0] + w[64] * x[-64] + w[128] * x[-128] + w[192] * x[-192] + w[256] * x[-256] +
             w[320] * x[-320] + w[384] * x[-384] + w[448] * x[-448];
    }
    // Band i modulates tap k by cos((2i+1)(k-16)pi/64); that cosine is even about k = 16 and
    // changes sign about k = 48, so the 64 windowed sums fold into 32 before the cosine sums.
    double a[32];
    a[0] = y[16];
    for (int m = 1; m <= 16; ++m) a[m] = y[16 + m] + y[16 - m];
    for (int m = 17; m < 32; ++m) a[m] = y[16 + m] - y[80 - m];
    cosine_sums(a, out, 32, 0);
  }

 private:
  double window_[TAPS];
  double halves_[5][16];  // 1 / (2 cos((2i+1) pi / 2n)) for n = 32, 16, 8, 4, 2

  // x[i] = sum over m of a[m] cos((2i+1) m pi / 2n), by halves: the even terms are the same
  // sums of half the length, and so are the odd ones once each is added to its neighbour
  // (2 cos(u) cos(v) = cos(v+u) + cos(v-u)), which leaves a factor 2 cos((2i+1) pi / 2n)
  // to divide out.
  void cosine_sums(const double* a, double* x, int n, int level) const {
    if (n == 1) {
      x[0] = a[0];
      return;
    }
    const int h = n / 2;
    double even[16] = {}, odd[16] = {}, even_sums[16], odd_sums[16];
    for (int r = 0; r < h; ++r) {
      even[r] = a[2 * r];
      odd[r] = a[2 * r + 1] + (r ? a[2 * r - 1] : 0.0);
    }
    cosine_sums(even, even_sums, h, level + 1);
    cosine_sums(odd, odd_sums, h, level + 1);
    for (int i = 0; i < h; ++i) {
      const double o = odd_sums[i] * halves_[level][i];
      x[i] = even_sums[i] + o;
      x[n - 1 - i] = even_sums[i] - o;
    }
  }
};

// Scalefactor i scales by 2 * 2^(-i/3); 63 is not used.
struct Scalefactors {
  double value[63];
  Scalefactors() {
    for (int i = 0; i < 63; ++i) value[i] = 2.0 * std::pow(2.0, -i / 3.0);
  }
  int choose(double peak) const {
    int index = 0;
    while (index < 62 && value[index + 1] >= peak) ++index;
    return index;
  }
};

// The squared quantiser step at `bits` bits, in units of the scalefactor: 12 samples then
// carry 12 * step^2 / 12 of noise.
struct Steps {
  double squared[16] = {};
  Steps() {
    for (int b = 2; b < 16; ++b) squared[b] = (2.0 / ((1 << b) - 1)) * (2.0 / ((1 << b) - 1));
  }
};

struct Band {
  double samples[12];
  double energy = 0;
  double scf_squared = 0;
  int scf = 62;
  int bits = 0;
  // The bits its next allocation takes and the noise it removes per bit (0: none to give).
  int cost = 0;
  double gain = 0;

  // The noise this band leaves over its 12 samples with `b` bits (0: all of its energy).
  double noise(int b, const Steps& steps) const { return b == 0 ? energy : steps.squared[b] * scf_squared; }
  void price(const Steps& steps) {
    gain = 0;
    if (bits == 15 || energy <= 0) return;
    const int next = bits == 0 ? 2 : bits + 1;
    cost = bits == 0 ? 6 + 24 : 12;
    gain = (noise(bits, steps) - noise(next, steps)) / cost;
  }
};

}  // namespace

std::vector<int> bit_rates(std::uint32_t rate) {
  const Rate_Entry* r = find_rate(rate);
  if (!r) return {};
  const int* table = r->version_bit ? MPEG1_KBPS : MPEG2_KBPS;
  return std::vector<int>(table, table + 14);
}

bool encode_layer1(const std::vector<std::int16_t>& samples, int channels, std::uint32_t rate, int kbps,
                   std::vector<std::uint8_t>* out, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  const Rate_Entry* r = find_rate(rate);
  if (!r) return fail("unsupported sample rate " + std::to_string(rate) + " Hz");
  if (channels != 1 && channels != 2) return fail("unsupported channel count " + std::to_string(channels));
  const auto rates = bit_rates(rate);
  const auto found = std::find(rates.begin(), rates.end(), kbps);
  if (found == rates.end()) return fail("bit rate " + std::to_string(kbps) + " kbit/s is not a Layer I rate here");
  const int bitrate_index = static_cast<int>(found - rates.begin()) + 1;
  out->clear();

  const std::size_t length = samples.size() / static_cast<std::size_t>(channels);
  const std::size_t frames = (length + FILTERBANK_DELAY + SAMPLES_PER_FRAME - 1) / SAMPLES_PER_FRAME;
  // A frame is 12 * bit rate / sample rate slots of 4 bytes; a padding slot is added whenever
  // the fractions add up to a whole one, so the stream keeps its nominal rate.
  const std::uint64_t slot_numerator = 12ull * static_cast<std::uint64_t>(kbps) * 1000ull;
  const std::uint32_t whole_slots = static_cast<std::uint32_t>(slot_numerator / rate);
  const std::uint64_t slot_remainder = slot_numerator % rate;
  std::uint64_t carried = 0;

  // Each channel as a signal of full scale one, after 512 samples of the silence the
  // filterbank starts from and followed by silence to the end of the last frame.
  std::vector<std::vector<double>> signal(static_cast<std::size_t>(channels),
                                          std::vector<double>(TAPS + frames * SAMPLES_PER_FRAME, 0.0));
  for (int ch = 0; ch < channels; ++ch) {
    double* to = signal[ch].data() + TAPS;
    for (std::size_t i = 0; i < length; ++i) to[i] = samples[i * channels + ch] / 32768.0;
  }
  const Analysis analysis;
  const Scalefactors scalefactors;
  const Steps steps;
  Band bands[2][SUBBANDS];
  double sub[SUBBANDS];

  for (std::size_t frame = 0; frame < frames; ++frame) {
    carried += slot_remainder;
    int padding = 0;
    if (carried >= rate) {
      carried -= rate;
      padding = 1;
    }
    const int frame_bits = static_cast<int>((whole_slots + padding) * 32);

    for (int ch = 0; ch < channels; ++ch) {
      const double* frame_start = signal[ch].data() + TAPS + frame * SAMPLES_PER_FRAME;
      for (int block = 0; block < 12; ++block) {
        analysis.run(frame_start + block * 32 + 31, sub);
        for (int sb = 0; sb < SUBBANDS; ++sb) bands[ch][sb].samples[block] = sub[sb];
      }
      for (Band& b : bands[ch]) {
        double peak = 0;
        b.energy = 0;
        b.bits = 0;
        for (double v : b.samples) {
          peak = std::max(peak, std::fabs(v));
          b.energy += v * v;
        }
        b.scf = scalefactors.choose(peak);
        b.scf_squared = scalefactors.value[b.scf] * scalefactors.value[b.scf];
      }
    }

    // Greedy allocation: the next bits go where they remove the most noise per bit. A band's
    // first allocation costs its scalefactor and two bits a sample; each further one a bit a
    // sample.
    int left = frame_bits - 32 - 4 * SUBBANDS * channels;
    for (int ch = 0; ch < channels; ++ch) {
      for (Band& b : bands[ch]) b.price(steps);
    }
    for (;;) {
      Band* best = nullptr;
      for (int ch = 0; ch < channels; ++ch) {
        for (Band& b : bands[ch]) {
          if (b.gain > 0 && b.cost <= left && (!best || b.gain > best->gain)) best = &b;
        }
      }
      if (!best) break;
      left -= best->cost;
      best->bits = best->bits == 0 ? 2 : best->bits + 1;
      best->price(steps);
    }

    const std::size_t frame_start = out->size();
    Bit_Writer w(*out);
    w.put(0xFFF, 12);              // sync word
    w.put(r->version_bit, 1);      // 1: MPEG-1, 0: MPEG-2
    w.put(3, 2);                   // layer I
    w.put(1, 1);                   // no CRC
    w.put(static_cast<std::uint32_t>(bitrate_index), 4);
    w.put(static_cast<std::uint32_t>(r->index), 2);
    w.put(static_cast<std::uint32_t>(padding), 1);
    w.put(0, 1);                   // private bit
    w.put(channels == 1 ? 3 : 0, 2);  // single channel or stereo
    w.put(0, 2);                   // mode extension (joint stereo only)
    w.put(0, 1);                   // copyright
    w.put(1, 1);                   // original
    w.put(0, 2);                   // no emphasis
    for (int sb = 0; sb < SUBBANDS; ++sb) {
      for (int ch = 0; ch < channels; ++ch) {
        const int bits = bands[ch][sb].bits;
        w.put(bits ? static_cast<std::uint32_t>(bits - 1) : 0u, 4);
      }
    }
    for (int sb = 0; sb < SUBBANDS; ++sb) {
      for (int ch = 0; ch < channels; ++ch) {
        if (bands[ch][sb].bits) w.put(static_cast<std::uint32_t>(bands[ch][sb].scf), 6);
      }
    }
    // Codes 0 .. 2^bits - 2 stand for the levels -1 + 1/L .. 1 - 1/L in steps of 2/L of the
    // scalefactor (L = 2^bits - 1); the all-ones code is never written.
    for (int s = 0; s < 12; ++s) {
      for (int sb = 0; sb < SUBBANDS; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
          const Band& b = bands[ch][sb];
          if (!b.bits) continue;
          const int half = 1 << (b.bits - 1);
          const double levels = (1 << b.bits) - 1;
          long k = std::lround(b.samples[s] / scalefactors.value[b.scf] * levels / 2);
          k = std::clamp(k, -static_cast<long>(half - 1), static_cast<long>(half - 1));
          w.put(static_cast<std::uint32_t>(k + half - 1), b.bits);
        }
      }
    }
    // The rest of the frame is ancillary space, filled with zeros.
    const std::size_t frame_bytes = static_cast<std::size_t>(frame_bits / 8);
    while (out->size() - frame_start < frame_bytes) w.put(0, 8);
  }
  return true;
}

}  // namespace mpeg_audio
