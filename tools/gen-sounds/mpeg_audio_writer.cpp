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
  // The window's shape sets the transition bands; this one matches the decoders' synthesis
  // window closely enough for a round trip of about 55 dB on noise (more shape or less loses
  // it quickly: 9 gives 35 dB, 12 gives 38 dB).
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
    for (int i = 0; i < SUBBANDS; ++i) {
      for (int k = 0; k < 64; ++k) matrix_[i][k] = std::cos((2 * i + 1) * (k - 16) * PI / 64);
    }
  }
  // in: 32 new samples, oldest first; out: 32 subband samples.
  void run(const double* in, double* out) {
    for (int i = TAPS - 1; i >= 32; --i) fifo_[i] = fifo_[i - 32];
    for (int i = 0; i < 32; ++i) fifo_[31 - i] = in[i];
    std::array<double, 64> y{};
    for (int k = 0; k < 64; ++k) {
      double sum = 0;
      for (int j = 0; j < 8; ++j) sum += window_[k + 64 * j] * fifo_[k + 64 * j];
      y[k] = sum;
    }
    for (int i = 0; i < SUBBANDS; ++i) {
      double sum = 0;
      for (int k = 0; k < 64; ++k) sum += matrix_[i][k] * y[k];
      out[i] = sum;
    }
  }

 private:
  std::array<double, TAPS> window_{};
  std::array<double, TAPS> fifo_{};
  double matrix_[SUBBANDS][64];
};

// Scalefactor i scales by 2 * 2^(-i/3); 63 is not used.
double scalefactor(int index) {
  static const auto table = [] {
    std::array<double, 63> t{};
    for (int i = 0; i < 63; ++i) t[i] = 2.0 * std::pow(2.0, -i / 3.0);
    return t;
  }();
  return table[index];
}

int choose_scalefactor(double peak) {
  int index = 0;
  while (index < 62 && scalefactor(index + 1) >= peak) ++index;
  return index;
}

// Mean squared quantisation error of 12 samples at `bits` bits (0: the band's whole energy).
double noise(double energy, int scf, int bits) {
  if (bits == 0) return energy;
  const double step = 2.0 * scalefactor(scf) / ((1 << bits) - 1);
  return step * step;  // 12 samples of step^2 / 12
}

struct Band {
  double samples[12];
  double energy = 0;
  int scf = 62;
  int bits = 0;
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

  std::vector<Analysis> analysis(static_cast<std::size_t>(channels));
  std::vector<std::array<Band, SUBBANDS>> bands(static_cast<std::size_t>(channels));
  double in[32], sub[32];

  for (std::size_t frame = 0; frame < frames; ++frame) {
    carried += slot_remainder;
    int padding = 0;
    if (carried >= rate) {
      carried -= rate;
      padding = 1;
    }
    const int frame_bits = static_cast<int>((whole_slots + padding) * 32);

    for (int ch = 0; ch < channels; ++ch) {
      for (Band& b : bands[ch]) b = Band{};
      for (int block = 0; block < 12; ++block) {
        for (int i = 0; i < 32; ++i) {
          const std::size_t at = frame * SAMPLES_PER_FRAME + static_cast<std::size_t>(block) * 32 + i;
          in[i] = at < length ? samples[at * channels + ch] / 32768.0 : 0.0;
        }
        analysis[ch].run(in, sub);
        for (int sb = 0; sb < SUBBANDS; ++sb) bands[ch][sb].samples[block] = sub[sb];
      }
      for (Band& b : bands[ch]) {
        double peak = 0;
        for (double v : b.samples) {
          peak = std::max(peak, std::fabs(v));
          b.energy += v * v;
        }
        b.scf = choose_scalefactor(peak);
      }
    }

    // Greedy allocation: the next bits go where they remove the most noise per bit. A band's
    // first allocation costs its scalefactor and two bits a sample; each further one a bit a
    // sample.
    int left = frame_bits - 32 - 4 * SUBBANDS * channels;
    for (;;) {
      double best_gain = 0;
      Band* best = nullptr;
      int best_cost = 0;
      for (int ch = 0; ch < channels; ++ch) {
        for (Band& b : bands[ch]) {
          if (b.bits == 15 || b.energy <= 0) continue;
          const int next = b.bits == 0 ? 2 : b.bits + 1;
          const int cost = b.bits == 0 ? 6 + 24 : 12;
          if (cost > left) continue;
          const double gain = (noise(b.energy, b.scf, b.bits) - noise(b.energy, b.scf, next)) / cost;
          if (gain > best_gain) {
            best_gain = gain;
            best = &b;
            best_cost = cost;
          }
        }
      }
      if (!best) break;
      best->bits = best->bits == 0 ? 2 : best->bits + 1;
      left -= best_cost;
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
          long k = std::lround(b.samples[s] / scalefactor(b.scf) * levels / 2);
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
