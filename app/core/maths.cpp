// CRC step and rectangle clamping.
#include "app/core/maths.h"

#include <array>
#include <utility>

namespace {

// Computes a table-driven CRC and clamps rectangles to bounds. The table is built at compile time
// and crc32_update looks up one entry per byte; both public clamping functions share one template
// for their two integer widths.
constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<uint32_t, 256> CRC_TABLE = make_crc_table();

template <typename T>
bool clip(T& x0, T& y0, T& x1, T& y1, int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (x0 > max_x || y0 > max_y || x1 < min_x || y1 < min_y) return false;
  // The cast loses nothing for 16-bit corners: a bound is written only when it lies between the
  // two ordered corners, so it fits their type.
  if (x0 < min_x) x0 = static_cast<T>(min_x);
  if (x1 > max_x) x1 = static_cast<T>(max_x);
  if (y0 < min_y) y0 = static_cast<T>(min_y);
  if (y1 > max_y) y1 = static_cast<T>(max_y);
  return true;
}

}  // namespace

void crc32_update(const uint8_t* data, uint32_t length, uint32_t& value) {
  uint32_t v = value;
  // The running state goes back to the caller in value, so data split over several calls gives the
  // same result as one call over the whole.
  for (uint32_t i = 0; i < length; ++i) v = (v >> 8) ^ CRC_TABLE[(v ^ data[i]) & 0xFF];
  value = v;
}

bool clip_rect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t min_x, int32_t min_y, int32_t max_x,
               int32_t max_y) {
  return clip(x0, y0, x1, y1, min_x, min_y, max_x, max_y);
}

bool clip_rect_short(int16_t& x0, int16_t& y0, int16_t& x1, int16_t& y1, int32_t min_x, int32_t min_y, int32_t max_x,
                     int32_t max_y) {
  return clip(x0, y0, x1, y1, min_x, min_y, max_x, max_y);
}
