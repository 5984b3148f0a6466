// Span routine families against per-pixel definitions, for every alignment and many lengths.
#include "media/span_routines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

namespace R = span_routines;

// Picks the byte of w that belongs to the pixel at p, by address and not by index in the run: an
// address that is 2 modulo 4 takes bits 16 to 23, so w = 0x10203040 gives 0x20. Patterns therefore
// stay fixed in memory wherever a run starts.
uint8_t lane_byte(uint32_t w, const uint8_t* p) {
  return static_cast<uint8_t>(w >> (8 * (reinterpret_cast<uintptr_t>(p) & 3)));
}

// Contents depend only on the index, so two fresh instances start out equal and can be compared
// whole after a run. base is a raw pointer into this object's own mem; to keep a snapshot, copy
// mem, not the Buffer.
struct Buffer {
  std::vector<uint8_t> mem;
  uint8_t* base;  // 4-aligned, with 8200 bytes of room on each side
  Buffer() : mem(3 * 8200 + 8) {
    // Skips 0 to 3 bytes to reach a multiple of 4, then 8200 more, itself a multiple of 4, so base
    // + align lands on lane align.
    base = mem.data() + ((4 - (reinterpret_cast<uintptr_t>(mem.data()) & 3)) & 3) + 8200;
    for (size_t i = 0; i < mem.size(); ++i) mem[i] = static_cast<uint8_t>(i * 31 + 7);
  }
};

enum class Fam { copy, fill, player, shadow };

// The plain definition the routines are held to. A mirrored run writes downward from d while s is
// still read upward. Fill ignores mask, s and table; shadow ignores s and maps the pixel already
// in the destination through table.
void reference(Fam fam, bool mirrored, uint8_t* d, const uint8_t* s, int n, uint32_t mask,
               uint32_t value, const uint8_t* table) {
  for (int i = 0; i < n; ++i) {
    uint8_t* a = mirrored ? d - i : d + i;
    // With mask 0xFF00FF00 and value 0x00090009, lane 0 has m = 0 and o = 9, so the pixel becomes
    // 9 whatever the source; lane 1 has m = 0xFF and o = 0, so the source passes through.
    const uint8_t m = lane_byte(mask, a), o = lane_byte(value, a);
    switch (fam) {
      case Fam::copy: *a = (s[i] & m) | o; break;
      case Fam::fill: *a = lane_byte(value, a); break;
      case Fam::player: *a = (s[i] & m) | o; break;
      case Fam::shadow: *a = (table[*a] & m) | o; break;
    }
  }
}

// Takes the same arguments as reference, so a test can issue both calls alike; arguments a family
// has no use for are dropped here.
void run(Fam fam, bool mirrored, uint8_t* d, const uint8_t* s, int n, uint32_t mask,
         uint32_t value, const uint8_t* table) {
  switch (fam) {
    case Fam::copy:
      mirrored ? R::copy_mirrored(d, s, n, mask, value) : R::copy_forward(d, s, n, mask, value);
      break;
    case Fam::fill:
      mirrored ? R::fill_mirrored(d, n, value) : R::fill_forward(d, n, value);
      break;
    case Fam::player:
      mirrored ? R::player_mirrored(d, s, n, mask, value) : R::player_forward(d, s, n, mask, value);
      break;
    case Fam::shadow:
      mirrored ? R::shadow_mirrored(d, n, table, mask, value)
               : R::shadow_forward(d, n, table, mask, value);
      break;
  }
}

TEST(Span_Routines, every_family_length_and_alignment) {
  uint8_t table[256];
  // Inverting never maps a value to itself, so under the full mask a skipped pixel shows up, and
  // so does one mapped twice.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  // Must hold the longest run plus the source offset: 4095 + 1 here.
  std::vector<uint8_t> src(4200);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 13 + 1);
  const uint32_t masks[][2] = {{0xFFFFFFFF, 0}, {0xFF00FF00, 0x00090009}, {0x0F0FF0F0, 0x10203040}};
  std::vector<int> lengths;
  for (int n = 0; n <= 40; ++n) lengths.push_back(n);
  lengths.push_back(255);
  lengths.push_back(256);
  lengths.push_back(4095);
  for (Fam fam : {Fam::copy, Fam::fill, Fam::player, Fam::shadow})
    for (bool mirrored : {false, true})
      for (const auto& mv : masks)
        for (int n : lengths)
          for (int align = 0; align < 4; ++align)
            for (int src_off : {1}) {
              Buffer got, want;
              uint32_t value = mv[1];
              // Fill takes no mask, so the first pair would only fill with 0; it gets 0x5A5A5A5A
              // instead.
              if (fam == Fam::fill) value = mv[1] ? mv[1] : 0x5A5A5A5A;
              run(fam, mirrored, got.base + align, src.data() + src_off, n, mv[0], value, table);
              reference(fam, mirrored, want.base + align, src.data() + src_off, n, mv[0], value, table);
              // Compares the whole allocation, so a write before or after the run fails as surely
              // as a wrong pixel.
              ASSERT_EQ(got.mem, want.mem) << "family " << static_cast<int>(fam) << " mirrored "
                                           << mirrored << " n " << n << " align " << align;
            }
}

TEST(Span_Routines, edge_cases) {
  Buffer b;
  const std::vector<uint8_t> before = b.mem;
  const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  R::copy_forward(b.base + 1, src, 0, 0xFFFFFFFF, 0);
  R::copy_mirrored(b.base + 1, src, 0, 0xFFFFFFFF, 0);
  EXPECT_EQ(b.mem, before);  // 0 pixels change nothing
  R::copy_forward(b.base + 3, src, 7, 0xFFFFFFFF, 0);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(b.base[3 + i], src[i]);
  // Starts at base + 11 and ends at base + 5, so src[0] lands at the highest address: 1 becomes
  // 0x21 there.
  R::player_mirrored(b.base + 3 + 8, src, 7, 0xFFFFFFFF, 0x20202020);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(b.base[11 - i], src[i] | 0x20);
  // The sparse pattern clears exactly the pixels at columns 3 modulo 4 on even rows.
  R::fill_forward(b.base, 40, 0x07070707 & 0x00FFFFFF);
  // The value is 0x00070707, whose zero top byte belongs to lane 3; base is 4-aligned, so i % 4 is
  // the lane.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(b.base[i], i % 4 == 3 ? 0 : 7) << i;
  // A long fill of 4095 writes exactly 4095 pixels.
  Buffer c;
  const std::vector<uint8_t> c0 = c.mem;
  R::fill_forward(c.base + 2, 4095, 0x11111111);
  const size_t start = static_cast<size_t>(c.base + 2 - c.mem.data());
  for (size_t i = 0; i < c.mem.size(); ++i) {
    if (i >= start && i < start + 4095) {
      ASSERT_EQ(c.mem[i], 0x11) << i;
    } else {
      ASSERT_EQ(c.mem[i], c0[i]) << i;
    }
  }
}

// The inline runs write exactly their n pixels, whatever the length, the alignment of
// either side and the pattern (their wide moves overlap inside the run only), each pixel
// patterned by its own address's lane.
TEST(Span_Routines, inline_runs_every_length_alignment_and_pattern) {
  namespace U = R::inline_runs;
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 7 + 3);
  std::vector<uint8_t> src(4200);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 13 + 1);
  std::vector<int> lengths;
  for (int n = 0; n <= 72; ++n) lengths.push_back(n);
  for (int n : {255, 256, 257, 4095}) lengths.push_back(n);
  // No pattern, the fog's checkerboard, and one with four different lanes.
  const uint32_t patterns[][2] = {{0, 0}, {0x00FF00FF, 0}, {0x0F3CF0C3, 0x40102080}};
  enum class Op { copy, copy_or, copy_mirrored, copy_or_mirrored, fill, shadow };
  for (const auto& pattern : patterns)
    for (Op op : {Op::copy, Op::copy_or, Op::copy_mirrored, Op::copy_or_mirrored, Op::fill, Op::shadow})
      for (int n : lengths)
        for (int align = 0; align < 8; ++align)
          for (int src_off : {0, 3}) {
            // A zero mask word stands for no pattern at all, not for clearing each pixel, and
            // selects the calls without lanes.
            const bool pat = pattern[0] != 0;
            U::Lanes lanes;
            U::make_lanes(lanes, pattern[0], pattern[1]);
            Buffer got, want;
            uint8_t* d = got.base + align;
            uint8_t* w = want.base + align;
            const uint8_t* s = src.data() + src_off;
            const uint8_t bits = (op == Op::copy_or || op == Op::copy_or_mirrored) ? 0x40 : 0;
            // Repeats the byte in all eight positions: 0x40 becomes 0x4040404040404040.
            const uint64_t bits8 = bits * 0x0101010101010101ull;
            // The pattern applies after bits are ORed in, so it can remove them: source 1 with
            // 0x40 is 0x41, and lane 2 of the last pattern (mask 0x3C, value 0x10) turns that into
            // 0x10.
            auto put = [&](uint8_t* a, uint8_t v) {
              *a = pat ? static_cast<uint8_t>((v & lane_byte(pattern[0], a)) | lane_byte(pattern[1], a)) : v;
            };
            switch (op) {
              case Op::copy:
              case Op::copy_or:
                pat ? U::copy_forward<true>(d, s, n, bits8, &lanes) : U::copy_forward(d, s, n, bits8);
                for (int i = 0; i < n; ++i) put(w + i, s[i] | bits);
                break;
              case Op::copy_mirrored:
              case Op::copy_or_mirrored:
                pat ? U::copy_mirrored<true>(d, s, n, bits8, &lanes) : U::copy_mirrored(d, s, n, bits8);
                for (int i = 0; i < n; ++i) put(w - i, s[i] | bits);
                break;
              case Op::fill:
                pat ? U::fill<true>(d, n, 0xA5, &lanes) : U::fill(d, n, 0xA5);
                for (int i = 0; i < n; ++i) put(w + i, 0xA5);
                break;
              case Op::shadow:
                pat ? U::shadow<true>(d, n, table, &lanes) : U::shadow(d, n, table);
                // w[i] is read as the argument before put overwrites it, so each pixel is mapped
                // once from its old value.
                for (int i = 0; i < n; ++i) put(w + i, table[w[i]]);
                break;
            }
            ASSERT_EQ(got.mem, want.mem) << "op " << static_cast<int>(op) << " n " << n << " align " << align
                                         << " source offset " << src_off << " pattern " << std::hex
                                         << pattern[0];
          }
}

}  // namespace
