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
// Given a row's pattern (Pat), each pixel is then ANDed with its lane's mask byte and ORed
// with its value byte, the lane taken from its address as in the routines above: a pixel
// still depends on its index alone, so the same overlapping moves serve.
namespace inline_runs {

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

// A row's pattern by address lane: the mask and value bytes of the pixel i bytes after an
// address in lane k are m[k + i] and v[k + i], so a move of up to 16 pixels reads its
// pattern with one load.
struct Lanes {
  uint8_t m[32];
  uint8_t v[32];
};
inline void make_lanes(Lanes& l, uint32_t mask, uint32_t value) {
  const uint64_t m = mask | uint64_t(mask) << 32, v = value | uint64_t(value) << 32;
  for (int i = 0; i < 32; i += 8) {
    store64(l.m + i, m);
    store64(l.v + i, v);
  }
}
inline unsigned lane_of(const uint8_t* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 3); }

template <bool Pat>
[[gnu::always_inline]] inline Bytes16 pat16(Bytes16 x, const uint8_t* at, const Lanes* l) {
  if constexpr (Pat) {
    const unsigned k = lane_of(at);
    return (x & load16(l->m + k)) | load16(l->v + k);
  } else {
    return x;
  }
}
template <bool Pat>
[[gnu::always_inline]] inline uint64_t pat64(uint64_t x, const uint8_t* at, const Lanes* l) {
  if constexpr (Pat) {
    const unsigned k = lane_of(at);
    return (x & load64(l->m + k)) | load64(l->v + k);
  } else {
    return x;
  }
}
template <bool Pat>
[[gnu::always_inline]] inline uint32_t pat32(uint32_t x, const uint8_t* at, const Lanes* l) {
  if constexpr (Pat) {
    const unsigned k = lane_of(at);
    return (x & load32(l->m + k)) | load32(l->v + k);
  } else {
    return x;
  }
}
template <bool Pat>
[[gnu::always_inline]] inline uint8_t pat8(uint8_t x, const uint8_t* at, const Lanes* l) {
  if constexpr (Pat) {
    const unsigned k = lane_of(at);
    return static_cast<uint8_t>((x & l->m[k]) | l->v[k]);
  } else {
    return x;
  }
}

// d[i] := s[i] OR bits
template <bool Pat = false>
inline void copy_forward(uint8_t* d, const uint8_t* s, int32_t n, uint64_t bits, const Lanes* l = nullptr) {
  if (n >= 16) {
    const Bytes16 b = splat16(static_cast<uint8_t>(bits));
    auto put = [&](int32_t i) { store16(d + i, pat16<Pat>(load16(s + i) | b, d + i, l)); };
    if (n > 64) {
      for (int32_t i = 0; i + 16 < n; i += 16) put(i);
    } else if (n > 32) {
      put(0);
      put(16);
      put(n - 32);
    } else {
      put(0);
    }
    put(n - 16);
  } else if (n >= 8) {
    store64(d, pat64<Pat>(load64(s) | bits, d, l));
    store64(d + n - 8, pat64<Pat>(load64(s + n - 8) | bits, d + n - 8, l));
  } else if (n >= 4) {
    const uint32_t b = static_cast<uint32_t>(bits);
    store32(d, pat32<Pat>(load32(s) | b, d, l));
    store32(d + n - 4, pat32<Pat>(load32(s + n - 4) | b, d + n - 4, l));
  } else if (n > 0) {
    const uint8_t b = static_cast<uint8_t>(bits);
    d[0] = pat8<Pat>(s[0] | b, d, l);
    d[n / 2] = pat8<Pat>(s[n / 2] | b, d + n / 2, l);
    d[n - 1] = pat8<Pat>(s[n - 1] | b, d + n - 1, l);
  }
}

// d[-i] := s[i] OR bits: eight source bytes reversed land on the word ending at d - i.
template <bool Pat = false>
inline void copy_mirrored(uint8_t* d, const uint8_t* s, int32_t n, uint64_t bits, const Lanes* l = nullptr) {
  auto put8 = [&](int32_t i) {
    uint8_t* at = d - i - 7;
    store64(at, pat64<Pat>(__builtin_bswap64(load64(s + i)) | bits, at, l));
  };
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
    store32(d - 3, pat32<Pat>(__builtin_bswap32(load32(s)) | b, d - 3, l));
    store32(d - n + 1, pat32<Pat>(__builtin_bswap32(load32(s + n - 4)) | b, d - n + 1, l));
  } else if (n > 0) {
    const uint8_t b = static_cast<uint8_t>(bits);
    d[0] = pat8<Pat>(s[0] | b, d, l);
    d[-(n / 2)] = pat8<Pat>(s[n / 2] | b, d - n / 2, l);
    d[-(n - 1)] = pat8<Pat>(s[n - 1] | b, d - (n - 1), l);
  }
}

// d[i] := v
template <bool Pat = false>
inline void fill(uint8_t* d, int32_t n, uint8_t v, const Lanes* l = nullptr) {
  if (n >= 16) {
    const Bytes16 w = splat16(v);
    auto put = [&](int32_t i) { store16(d + i, pat16<Pat>(w, d + i, l)); };
    if (n > 64) {
      for (int32_t i = 0; i + 16 < n; i += 16) put(i);
    } else if (n > 32) {
      put(0);
      put(16);
      put(n - 32);
    } else {
      put(0);
    }
    put(n - 16);
  } else if (n >= 8) {
    const uint64_t w = v * 0x0101010101010101ull;
    store64(d, pat64<Pat>(w, d, l));
    store64(d + n - 8, pat64<Pat>(w, d + n - 8, l));
  } else if (n >= 4) {
    const uint32_t w = v * 0x01010101u;
    store32(d, pat32<Pat>(w, d, l));
    store32(d + n - 4, pat32<Pat>(w, d + n - 4, l));
  } else if (n > 0) {
    d[0] = pat8<Pat>(v, d, l);
    d[n / 2] = pat8<Pat>(v, d + n / 2, l);
    d[n - 1] = pat8<Pat>(v, d + n - 1, l);
  }
}

// d[i] := table[d[i]]; each pixel read once, so no overlapping moves here.
template <bool Pat = false>
inline void shadow(uint8_t* d, int32_t n, const uint8_t* table, const Lanes* l = nullptr) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint8_t a = table[d[i]], b = table[d[i + 1]], c = table[d[i + 2]], e = table[d[i + 3]];
    d[i] = pat8<Pat>(a, d + i, l);
    d[i + 1] = pat8<Pat>(b, d + i + 1, l);
    d[i + 2] = pat8<Pat>(c, d + i + 2, l);
    d[i + 3] = pat8<Pat>(e, d + i + 3, l);
  }
  for (; i < n; ++i) d[i] = pat8<Pat>(table[d[i]], d + i, l);
}

}  // namespace inline_runs

}  // namespace span_routines
