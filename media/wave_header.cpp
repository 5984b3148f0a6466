/*
 * Decodes the little-endian fields of a wave header and tests them one by one, the first failed
 * test giving the reason. The fields gather in a local copy that reaches *out only after the last
 * test, so a refused header leaves the caller's struct untouched.
 */
#include "media/wave_header.h"

#include <cstring>

#include "app/core/field_bytes.h"

namespace {

// Lets a test store its reason and return false in one statement; a null why drops the reason.
bool refuse(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

bool read_wave_header(const std::uint8_t* bytes, std::size_t size, Wave_Header* out, std::string* why) {
  if (!bytes || size < WAVE_HEADER_SIZE) return refuse(why, "shorter than its 44-byte header");
  if (std::memcmp(bytes, "RIFF", 4) != 0) return refuse(why, "not a RIFF file");
  Wave_Header h;
  h.format.format_tag = load_le16(bytes + 20);
  h.format.channels = load_le16(bytes + 22);
  h.format.samples_per_sec = load_le32(bytes + 24);
  h.format.avg_bytes_per_sec = load_le32(bytes + 28);
  h.format.block_align = load_le16(bytes + 32);
  h.format.bits_per_sample = load_le16(bytes + 34);
  h.data_size = load_le32(bytes + 40);
  if (h.format.format_tag != platform::WAVE_FORMAT_PCM) return refuse(why, "not PCM");
  if (h.format.channels == 0) return refuse(why, "zero channels");
  if (h.format.samples_per_sec == 0) return refuse(why, "zero sample rate");
  if (h.format.channels > 2) return refuse(why, "more than two channels");
  if (h.format.bits_per_sample != 8 && h.format.bits_per_sample != 16) {
    return refuse(why, "neither 8 nor 16 bits per sample");
  }
  // 16-bit stereo must state 2 * 16 / 8 = 4 bytes per sample frame.
  if (h.format.block_align != h.format.channels * h.format.bits_per_sample / 8) {
    return refuse(why, "block alignment does not match channels and bits");
  }
  if (h.format.samples_per_sec < 100 || h.format.samples_per_sec > 200000) {
    return refuse(why, "sample rate out of range");
  }
  if (out) *out = h;
  return true;
}
