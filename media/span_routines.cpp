// Span routines. Runs are written in three parts: single pixels up to a 4-byte boundary of
// the destination, aligned 32-bit words (one AND and one OR each when patterned), then the
// tail, so a long run never falls back to per-pixel calls.
#include "media/span_routines.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "pattern words are laid out as little-endian pixel bytes");

namespace span_routines {
namespace {

inline uint32_t load32(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

inline void store32(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

inline unsigned lane(const uint8_t* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 3); }

inline uint8_t byte_of(uint32_t w, unsigned k) { return static_cast<uint8_t>(w >> (8 * k)); }

inline bool plain(uint32_t mask, uint32_t value) { return mask == 0xFFFFFFFFu && value == 0; }

inline bool uniform(uint32_t w) { return w == (w & 0xFF) * 0x01010101u; }

}  // namespace

void copy_forward(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t value) {
  if (n <= 0) return;
  if (plain(mask, value)) {
    std::memcpy(d, s, static_cast<size_t>(n));
    return;
  }
  int32_t i = 0;
  for (; i < n && lane(d + i) != 0; ++i) {
    const unsigned k = lane(d + i);
    d[i] = (s[i] & byte_of(mask, k)) | byte_of(value, k);
  }
  for (; i + 4 <= n; i += 4) store32(d + i, (load32(s + i) & mask) | value);
  for (; i < n; ++i) {
    const unsigned k = lane(d + i);
    d[i] = (s[i] & byte_of(mask, k)) | byte_of(value, k);
  }
}

void copy_mirrored(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t value) {
  int32_t i = 0;
  for (; i < n && lane(d - i) != 3; ++i) {
    const unsigned k = lane(d - i);
    d[-i] = (s[i] & byte_of(mask, k)) | byte_of(value, k);
  }
  // The aligned word ending at d - i holds the next four source bytes in reverse order.
  for (; i + 4 <= n; i += 4) store32(d - i - 3, (__builtin_bswap32(load32(s + i)) & mask) | value);
  for (; i < n; ++i) {
    const unsigned k = lane(d - i);
    d[-i] = (s[i] & byte_of(mask, k)) | byte_of(value, k);
  }
}

void fill_forward(uint8_t* d, int32_t n, uint32_t fill) {
  if (n <= 0) return;
  if (uniform(fill)) {
    std::memset(d, static_cast<int>(fill & 0xFF), static_cast<size_t>(n));
    return;
  }
  int32_t i = 0;
  for (; i < n && lane(d + i) != 0; ++i) d[i] = byte_of(fill, lane(d + i));
  for (; i + 4 <= n; i += 4) store32(d + i, fill);
  for (; i < n; ++i) d[i] = byte_of(fill, lane(d + i));
}

void fill_mirrored(uint8_t* d, int32_t n, uint32_t fill) {
  if (n <= 0) return;
  // A fill writes by address only, so mirrored it is the forward fill of the same pixels.
  fill_forward(d - (n - 1), n, fill);
}

void player_forward(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t color) {
  int32_t i = 0;
  for (; i < n && lane(d + i) != 0; ++i) {
    const unsigned k = lane(d + i);
    d[i] = (s[i] & byte_of(mask, k)) | byte_of(color, k);
  }
  for (; i + 4 <= n; i += 4) store32(d + i, (load32(s + i) & mask) | color);
  for (; i < n; ++i) {
    const unsigned k = lane(d + i);
    d[i] = (s[i] & byte_of(mask, k)) | byte_of(color, k);
  }
}

void player_mirrored(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t color) {
  int32_t i = 0;
  for (; i < n && lane(d - i) != 3; ++i) {
    const unsigned k = lane(d - i);
    d[-i] = (s[i] & byte_of(mask, k)) | byte_of(color, k);
  }
  for (; i + 4 <= n; i += 4) store32(d - i - 3, (__builtin_bswap32(load32(s + i)) & mask) | color);
  for (; i < n; ++i) {
    const unsigned k = lane(d - i);
    d[-i] = (s[i] & byte_of(mask, k)) | byte_of(color, k);
  }
}

void shadow_forward(uint8_t* d, int32_t n, const uint8_t* table, uint32_t mask, uint32_t value) {
  if (plain(mask, value)) {
    for (int32_t i = 0; i < n; ++i) d[i] = table[d[i]];
    return;
  }
  int32_t i = 0;
  for (; i < n && lane(d + i) != 0; ++i) {
    const unsigned k = lane(d + i);
    d[i] = (table[d[i]] & byte_of(mask, k)) | byte_of(value, k);
  }
  for (; i + 4 <= n; i += 4) {
    const uint32_t w = static_cast<uint32_t>(table[d[i]]) | (static_cast<uint32_t>(table[d[i + 1]]) << 8) |
                       (static_cast<uint32_t>(table[d[i + 2]]) << 16) |
                       (static_cast<uint32_t>(table[d[i + 3]]) << 24);
    store32(d + i, (w & mask) | value);
  }
  for (; i < n; ++i) {
    const unsigned k = lane(d + i);
    d[i] = (table[d[i]] & byte_of(mask, k)) | byte_of(value, k);
  }
}

void shadow_mirrored(uint8_t* d, int32_t n, const uint8_t* table, uint32_t mask, uint32_t value) {
  if (n <= 0) return;
  // A shadow reads and writes the same pixels, so its direction does not change the result.
  shadow_forward(d - (n - 1), n, table, mask, value);
}

}  // namespace span_routines
