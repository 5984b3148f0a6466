// The span routine families: one horizontal run of one operation, forward or mirrored.
// Pattern words hold one byte per pixel column modulo 4 (byte 0 is the lowest), chosen by
// the destination address, so rows must start on 4-byte boundaries. A mask of all ones and
// a value of 0 give the plain (unpatterned) operation.
#pragma once

#include <cstdint>
#include <cstring>

namespace span_routines {

// Forward runs write d[0] .. d[n - 1]; mirrored runs write d[0], d[-1] .. d[-(n - 1)] and
// still read their source forwards.

// pixel := (source AND mask) OR value
void copy_forward(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t value);
void copy_mirrored(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t value);

// pixel := byte of fill for its column (fill already patterned by the caller)
void fill_forward(uint8_t* d, int32_t n, uint32_t fill);
void fill_mirrored(uint8_t* d, int32_t n, uint32_t fill);

// pixel := (source AND mask) OR patterned colour; unpatterned this is source OR colour.
void player_forward(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t color);
void player_mirrored(uint8_t* d, const uint8_t* s, int32_t n, uint32_t mask, uint32_t color);

// pixel := (table[old pixel] AND mask) OR value
void shadow_forward(uint8_t* d, int32_t n, const uint8_t* table, uint32_t mask, uint32_t value);
void shadow_mirrored(uint8_t* d, int32_t n, const uint8_t* table, uint32_t mask, uint32_t value);

// Unpatterned runs, inlined into the frame loop. Every pixel's value depends on its own
// index only, so these write with overlapping 8-byte moves, all inside the run, and need no
// alignment. `bits` is a colour byte in all eight bytes (0 for a plain copy); n may be 0.
namespace unpatterned {

inline uint64_t load64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline void store64(uint8_t* p, uint64_t w) { std::memcpy(p, &w, 8); }
inline uint32_t load32(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void store32(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

// d[i] := s[i] OR bits
inline void copy_forward(uint8_t* d, const uint8_t* s, int32_t n, uint64_t bits) {
  if (n >= 16) {
    for (int32_t i = 0; i + 16 < n; i += 16) {
      store64(d + i, load64(s + i) | bits);
      store64(d + i + 8, load64(s + i + 8) | bits);
    }
    store64(d + n - 16, load64(s + n - 16) | bits);
    store64(d + n - 8, load64(s + n - 8) | bits);
  } else if (n >= 8) {
    for (int32_t i = 0; i + 8 < n; i += 8) store64(d + i, load64(s + i) | bits);
    store64(d + n - 8, load64(s + n - 8) | bits);
  } else if (n >= 4) {
    const uint32_t b = static_cast<uint32_t>(bits);
    store32(d, load32(s) | b);
    store32(d + n - 4, load32(s + n - 4) | b);
  } else if (n > 0) {
    const uint8_t b = static_cast<uint8_t>(bits);
    d[0] = s[0] | b;
    d[n / 2] = s[n / 2] | b;
    d[n - 1] = s[n - 1] | b;
  }
}

// d[-i] := s[i] OR bits: eight source bytes reversed land on the word ending at d - i.
inline void copy_mirrored(uint8_t* d, const uint8_t* s, int32_t n, uint64_t bits) {
  if (n >= 8) {
    for (int32_t i = 0; i + 8 < n; i += 8) store64(d - i - 7, __builtin_bswap64(load64(s + i)) | bits);
    store64(d - n + 1, __builtin_bswap64(load64(s + n - 8)) | bits);
  } else if (n >= 4) {
    const uint32_t b = static_cast<uint32_t>(bits);
    store32(d - 3, __builtin_bswap32(load32(s)) | b);
    store32(d - n + 1, __builtin_bswap32(load32(s + n - 4)) | b);
  } else if (n > 0) {
    const uint8_t b = static_cast<uint8_t>(bits);
    d[0] = s[0] | b;
    d[-(n / 2)] = s[n / 2] | b;
    d[-(n - 1)] = s[n - 1] | b;
  }
}

// d[i] := v
inline void fill(uint8_t* d, int32_t n, uint8_t v) {
  const uint64_t w = v * 0x0101010101010101ull;
  if (n >= 16) {
    for (int32_t i = 0; i + 16 < n; i += 16) {
      store64(d + i, w);
      store64(d + i + 8, w);
    }
    store64(d + n - 16, w);
    store64(d + n - 8, w);
  } else if (n >= 8) {
    for (int32_t i = 0; i + 8 < n; i += 8) store64(d + i, w);
    store64(d + n - 8, w);
  } else if (n >= 4) {
    store32(d, static_cast<uint32_t>(w));
    store32(d + n - 4, static_cast<uint32_t>(w));
  } else if (n > 0) {
    d[0] = v;
    d[n / 2] = v;
    d[n - 1] = v;
  }
}

// d[i] := table[d[i]]; each pixel read once, so no overlapping moves here.
inline void shadow(uint8_t* d, int32_t n, const uint8_t* table) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t w = load64(d + i);
    uint64_t t = 0;
    for (int k = 0; k < 8; ++k) t |= static_cast<uint64_t>(table[(w >> (8 * k)) & 0xFF]) << (8 * k);
    store64(d + i, t);
  }
  for (; i < n; ++i) d[i] = table[d[i]];
}

}  // namespace unpatterned

}  // namespace span_routines
