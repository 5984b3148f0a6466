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

// Sixteen pixels at once; the vector extension keeps this plain SSE2 on x86-64.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  return v;
}
inline void store16(uint8_t* p, Bytes16 v) { std::memcpy(p, &v, 16); }
inline Bytes16 splat16(uint8_t v) {
  Bytes16 r;
  std::memset(&r, v, 16);
  return r;
}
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
    const Bytes16 b = splat16(static_cast<uint8_t>(bits));
    if (n > 64) {
      for (int32_t i = 0; i + 16 < n; i += 16) store16(d + i, load16(s + i) | b);
    } else if (n > 32) {
      store16(d, load16(s) | b);
      store16(d + 16, load16(s + 16) | b);
      store16(d + n - 32, load16(s + n - 32) | b);
    } else {
      store16(d, load16(s) | b);
    }
    store16(d + n - 16, load16(s + n - 16) | b);
  } else if (n >= 8) {
    store64(d, load64(s) | bits);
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
  auto put8 = [&](int32_t i) { store64(d - i - 7, __builtin_bswap64(load64(s + i)) | bits); };
  if (n >= 16) {
    if (n > 32) {
      for (int32_t i = 0; i + 16 < n; i += 16) {
        put8(i);
        put8(i + 8);
      }
    } else {
      put8(0);
      put8(8);
    }
    put8(n - 16);
    put8(n - 8);
  } else if (n >= 8) {
    put8(0);
    put8(n - 8);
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
  if (n >= 16) {
    const Bytes16 w = splat16(v);
    if (n > 64) {
      for (int32_t i = 0; i + 16 < n; i += 16) store16(d + i, w);
    } else if (n > 32) {
      store16(d, w);
      store16(d + 16, w);
      store16(d + n - 32, w);
    } else {
      store16(d, w);
    }
    store16(d + n - 16, w);
  } else if (n >= 8) {
    const uint64_t w = v * 0x0101010101010101ull;
    store64(d, w);
    store64(d + n - 8, w);
  } else if (n >= 4) {
    const uint32_t w = v * 0x01010101u;
    store32(d, w);
    store32(d + n - 4, w);
  } else if (n > 0) {
    d[0] = v;
    d[n / 2] = v;
    d[n - 1] = v;
  }
}

// d[i] := table[d[i]]; each pixel read once, so no overlapping moves here.
inline void shadow(uint8_t* d, int32_t n, const uint8_t* table) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint8_t a = table[d[i]], b = table[d[i + 1]], c = table[d[i + 2]], e = table[d[i + 3]];
    d[i] = a;
    d[i + 1] = b;
    d[i + 2] = c;
    d[i + 3] = e;
  }
  for (; i < n; ++i) d[i] = table[d[i]];
}

}  // namespace unpatterned

}  // namespace span_routines
