// A small MPEG audio Layer I encoder for the default streamed music: frames of 384 samples,
// 32 subbands from a cosine-modulated filterbank, a 6-bit scalefactor and a uniform quantiser
// per subband, and bits given to the subbands that lower the quantisation noise most.
// 32, 44.1 and 48 kHz are written as MPEG-1; 16, 22.05 and 24 kHz as MPEG-2 (low rates).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mpeg_audio {

constexpr int SAMPLES_PER_FRAME = 384;
constexpr int SUBBANDS = 32;

// Samples from the input that come out of the standard synthesis this much later.
constexpr int FILTERBANK_DELAY = 481;

// The bit rates (kbit/s) a stream of this sample rate may have; empty for an unusable rate.
std::vector<int> bit_rates(std::uint32_t rate);

// Encodes 16-bit samples (interleaved when stereo) into *out. The input is followed by enough
// silence that its last sample leaves the decoder's filterbank. False, with the reason in
// *why, for an unusable rate, channel count or bit rate.
bool encode_layer1(const std::vector<std::int16_t>& samples, int channels, std::uint32_t rate, int kbps,
                   std::vector<std::uint8_t>* out, std::string* why);

}  // namespace mpeg_audio
