// Raw DEFLATE compressor: 4 KiB input steps into a 32 KiB ring with hash chains, greedy
// (or lazy/fast) parsing, and per-block choice between stored, fixed and dynamic codes.
#include "app/core/deflate.h"
#include "app/core/deflate_tables.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Turns bytes into a raw DEFLATE stream, with all its state in a Deflate_Workspace. deflate_write
// gathers input into 4 KiB steps of the ring; a full step goes to complete_step, which enters its
// positions in the hash chains and lets parse turn them into literals and matches. These collect
// with their frequencies until the symbol store is full, when end_block picks a code and sends the
// block through put_bits and out_byte to the caller's output function. deflate_init must come
// first and a final deflate_write last. A nonzero answer from the output function sets refused,
// which stops the work for good.
constexpr uint16_t NONE = 0xFFFF;
constexpr uint32_t RING_MASK = Deflate_Workspace::ring_size - 1;
constexpr uint32_t STEP = Deflate_Workspace::step_size;
// A match of 258 bytes started before this point of a step never reads unfilled bytes.
constexpr uint32_t STEP_PARSE_LIMIT = STEP - 259;
constexpr uint32_t MAX_MATCH = 258;

using namespace deflate_tables;

struct Tables {
  uint8_t length_symbol[256];  // (length - 3) -> index into LENGTH_BASE
  uint8_t dist_symbol[512];    // see dist_code_of
  uint8_t fixed_lit_len[288];
  uint16_t fixed_lit_code[288];
  uint16_t fixed_dist_code[32];
  Tables();
};

// DEFLATE sends a Huffman code from its top bit, while put_bits sends the low bit first, so codes
// are stored reversed: 110 becomes 011.
uint16_t reverse_bits(uint32_t code, int length) {
  uint32_t r = 0;
  for (int i = 0; i < length; ++i) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return static_cast<uint16_t>(r);
}

// Canonical codes for the given lengths, bit-reversed for LSB-first output.
void make_codes(const uint8_t* lengths, int n, uint16_t* codes) {
  // Lengths must be 0 to 15. Lengths 2, 1, 3, 3 give the codes 10, 0, 110, 111 before reversal:
  // shorter codes come first, and equal lengths count up in symbol order.
  uint16_t count[16] = {};
  for (int i = 0; i < n; ++i) count[lengths[i]]++;
  // Unused symbols have length 0 and must not push up the first code of length 1.
  count[0] = 0;
  uint16_t next[16] = {};
  uint32_t code = 0;
  for (int len = 1; len < 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = static_cast<uint16_t>(code);
  }
  for (int i = 0; i < n; ++i) {
    int len = lengths[i];
    codes[i] = len ? reverse_bits(next[len]++, len) : 0;
  }
}

Tables::Tables() {
  for (int s = 0; s < 29; ++s) {
    int end = s + 1 < 29 ? LENGTH_BASE[s + 1] : 259;
    if (s == 27) end = 258;  // 258 has its own symbol
    for (int len = LENGTH_BASE[s]; len < end && len <= 258; ++len) length_symbol[len - 3] = static_cast<uint8_t>(s);
  }
  length_symbol[255] = 28;
  for (int c = 0; c < 30; ++c) {
    int end = c + 1 < 30 ? DIST_BASE[c + 1] : 32769;
    for (int d = DIST_BASE[c]; d < end; ++d) {
      // Above 256 each distance code covers whole groups of 128 distances, so one entry serves a
      // group. Distance 300 uses entry 256 + (299 >> 7) = 258, and 32768 uses the last one, 511.
      if (d <= 256) dist_symbol[d - 1] = static_cast<uint8_t>(c);
      else dist_symbol[256 + ((d - 1) >> 7)] = static_cast<uint8_t>(c);
    }
  }
  // Symbols 286 and 287 never occur in the data but must take part: they are among the 152 codes
  // of 8 bits, and without them the 9-bit codes would not start at 400.
  for (int i = 0; i < 288; ++i) fixed_lit_len[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  make_codes(fixed_lit_len, 288, fixed_lit_code);
  uint8_t dl[32];
  std::fill(dl, dl + 32, 5);
  make_codes(dl, 32, fixed_dist_code);
}

const Tables& tables() {
  static const Tables t;
  return t;
}

inline int dist_code_of(const Tables& t, uint32_t dist) {
  return dist <= 256 ? t.dist_symbol[dist - 1] : t.dist_symbol[256 + ((dist - 1) >> 7)];
}

// ---- bit output -------------------------------------------------------------------------

void out_byte(Deflate_Workspace* w, uint8_t b) {
  if (w->refused) return;
  w->out[w->out_pos++] = b;
  // The buffer is handed over the moment it is full, so out_pos is below out_size between calls.
  if (w->out_pos == w->out_size) {
    if (w->out_function && w->out_function(w->out_context, w->out, w->out_size) != 0) w->refused = 1;
    w->out_pos = 0;
  }
}

// The value must have no bits above the low n. Fewer than 32 bits are pending on entry, so up to
// 32 more fit the 64-bit buffer.
inline void put_bits(Deflate_Workspace* w, uint32_t value, uint32_t n) {
  w->bit_buffer |= static_cast<uint64_t>(value) << w->bit_count;
  w->bit_count += n;
  if (w->bit_count >= 32) {
    uint64_t b = w->bit_buffer;
    // The quick path needs more than 4 free bytes, so it can never fill the buffer; the handover
    // stays in out_byte alone.
    if (w->out_size - w->out_pos > 4 && !w->refused) {
      uint8_t* o = w->out + w->out_pos;
      o[0] = static_cast<uint8_t>(b);
      o[1] = static_cast<uint8_t>(b >> 8);
      o[2] = static_cast<uint8_t>(b >> 16);
      o[3] = static_cast<uint8_t>(b >> 24);
      w->out_pos += 4;
    } else {
      for (int i = 0; i < 4; ++i) out_byte(w, static_cast<uint8_t>(b >> (8 * i)));
    }
    w->bit_buffer >>= 32;
    w->bit_count -= 32;
  }
}

// Sends all whole pending bytes; fewer than 8 bits stay pending.
void flush_whole_bytes(Deflate_Workspace* w) {
  while (w->bit_count >= 8) {
    out_byte(w, static_cast<uint8_t>(w->bit_buffer));
    w->bit_buffer >>= 8;
    w->bit_count -= 8;
  }
}

// ---- Huffman code lengths ---------------------------------------------------------------

// Code lengths for the frequencies: heap-based Huffman construction (among equal
// frequencies the higher group number counts as smaller), then the counts per length are
// limited to `limit` bits and the lengths handed out again in (length, symbol) order.
void build_lengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
  std::fill(lengths, lengths + n, 0);
  int heap[288];
  uint32_t gfreq[288];
  int16_t next_member[288], last_member[288];
  uint16_t depth[288] = {};
  int size = 0;
  for (int s = 0; s < n; ++s) {
    if (freq[s] == 0) continue;
    gfreq[s] = freq[s];
    // Each group is a linked list of its symbols, named by one of them; last_member lets two lists
    // join without a walk.
    next_member[s] = -1;
    last_member[s] = static_cast<int16_t>(s);
    heap[size++] = s;
  }
  if (size == 0) return;
  // A lone symbol still needs one bit, since length 0 means unused.
  if (size == 1) {
    lengths[heap[0]] = 1;
    return;
  }
  auto smaller = [&](int a, int b) { return gfreq[a] < gfreq[b] || (gfreq[a] == gfreq[b] && a > b); };
  auto sift_down = [&](int i) {
    for (;;) {
      int l = 2 * i + 1, r = l + 1, m = i;
      if (l < size && smaller(heap[l], heap[m])) m = l;
      if (r < size && smaller(heap[r], heap[m])) m = r;
      if (m == i) return;
      std::swap(heap[i], heap[m]);
      i = m;
    }
  };
  for (int i = size / 2 - 1; i >= 0; --i) sift_down(i);
  while (size > 1) {
    int a = heap[0];
    heap[0] = heap[--size];
    sift_down(0);
    int b = heap[0];
    // The two smallest groups merge under the name b, and every symbol in both gets one bit
    // deeper. Frequencies 1, 2, 4 first join 1 and 2, then add 4, giving depths 2, 2, 1.
    gfreq[b] += gfreq[a];
    for (int m = a; m >= 0; m = next_member[m]) depth[m]++;
    for (int m = b; m >= 0; m = next_member[m]) depth[m]++;
    next_member[last_member[b]] = static_cast<int16_t>(a);
    last_member[b] = last_member[a];
    sift_down(0);
  }
  // Sort used symbols by (depth, symbol).
  int order[288];
  int used = 0;
  for (int s = 0; s < n; ++s)
    if (freq[s]) order[used++] = s;
  std::stable_sort(order, order + used, [&](int a, int b) { return depth[a] < depth[b]; });
  uint32_t count[16] = {};
  for (int i = 0; i < used; ++i) count[std::min<int>(depth[order[i]], limit)]++;
  auto kraft = [&]() {
    uint64_t k = 0;
    for (int l = 1; l <= limit; ++l) k += static_cast<uint64_t>(count[l]) << (limit - l);
    return k;
  };
  // The lengths fit a prefix code only while this sum stays within 2^limit. Each round drops one
  // code of the longest length and splits a shorter one in two, which keeps the number of codes
  // and lowers the sum by one. With limit 3, depths 1, 2, 3, 4, 4 are counted as 1, 2, 3, 3, 3
  // with sum 9; one round gives 1, 3, 3, 3, 3 with sum 8.
  while (kraft() > (uint64_t{1} << limit)) {
    count[limit]--;
    int l = limit - 1;
    while (l > 0 && count[l] == 0) --l;
    if (l == 0) break;
    count[l]--;
    count[l + 1] += 2;
  }
  // The order by original depth still holds, so the symbols that were shallowest get the shortest
  // lengths.
  int idx = 0;
  for (int l = 1; l <= limit; ++l)
    for (uint32_t k = 0; k < count[l]; ++k) lengths[order[idx++]] = static_cast<uint8_t>(l);
}

// Run-length coded code lengths: symbol in the low byte, extra-bit value above it.
struct Length_Runs {
  uint16_t items[288 + 32];
  int count = 0;
  uint32_t freq[19] = {};
  void add(int symbol, int extra = 0) {
    // The largest extra value is 127 (138 zeros less 11), so it fits the high byte.
    items[count++] = static_cast<uint16_t>(symbol | (extra << 8));
    freq[symbol]++;
  }
};

// Symbol 16 repeats the previous length 3 to 6 times, 17 stands for 3 to 10 zeros and 18 for 11 to
// 138. Eight lengths of 8 become 8, then 16 with extra 3 for six repeats, then a plain 8.
void run_length_code(const uint8_t* lens, int total, Length_Runs& runs) {
  int repeat_value = -1;  // value of the current non-zero run
  int repeats = 0;        // repeats of it not yet sent
  int zeros = 0;
  auto flush_repeats = [&]() {
    if (repeats >= 3) runs.add(16, repeats - 3);
    else
      for (int k = 0; k < repeats; ++k) runs.add(repeat_value);
    repeats = 0;
  };
  auto flush_zeros = [&]() {
    if (zeros >= 11) runs.add(18, zeros - 11);
    else if (zeros >= 3) runs.add(17, zeros - 3);
    else
      for (int k = 0; k < zeros; ++k) runs.add(0);
    zeros = 0;
  };
  for (int i = 0; i < total; ++i) {
    int v = lens[i];
    if (v == 0) {
      flush_repeats();
      // Symbol 16 would now repeat a zero, so the next non-zero length must be sent itself, even
      // if it equals the one before the zeros.
      repeat_value = -1;
      if (++zeros == 138) flush_zeros();
      continue;
    }
    flush_zeros();
    if (v == repeat_value) {
      // The value stays current after a full run, so a longer run goes on with another 16.
      if (++repeats == 6) flush_repeats();
    } else {
      flush_repeats();
      runs.add(v);
      repeat_value = v;
    }
  }
  flush_repeats();
  flush_zeros();
}

constexpr uint8_t RUN_EXTRA_BITS[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// ---- blocks -----------------------------------------------------------------------------

struct Dynamic_Plan {
  int hlit, hdist, hclen;
  uint8_t all_lens[288 + 32];
  Length_Runs runs;
  uint8_t cl_len[19];
  uint16_t cl_code[19];
};

// The literal and distance lengths go into the workspace, not the plan; dynamic_cost and
// send_dynamic read them there, so this must run before either.
void plan_dynamic(Deflate_Workspace* w, Dynamic_Plan& p) {
  build_lengths(w->lit_freq, 288, 15, w->lit_len);
  build_lengths(w->dist_freq, 32, 15, w->dist_len);
  // The end-of-block symbol 256 always has a frequency, so at least 257 lengths are sent.
  p.hlit = 257;
  for (int s = 285; s >= 257; --s)
    if (w->lit_len[s]) {
      p.hlit = s + 1;
      break;
    }
  // The format needs at least one distance length; a block without matches sends a single 0.
  p.hdist = 1;
  for (int s = 29; s >= 0; --s)
    if (w->dist_len[s]) {
      p.hdist = s + 1;
      break;
    }
  std::memcpy(p.all_lens, w->lit_len, p.hlit);
  std::memcpy(p.all_lens + p.hlit, w->dist_len, p.hdist);
  p.runs = Length_Runs{};
  // Both length lists are coded as one, so a run may cross from literals into distances.
  run_length_code(p.all_lens, p.hlit + p.hdist, p.runs);
  // These lengths travel in 3 bits each, hence the limit of 7.
  build_lengths(p.runs.freq, 19, 7, p.cl_len);
  make_codes(p.cl_len, 19, p.cl_code);
  p.hclen = 4;
  for (int i = 18; i >= 4; --i)
    if (p.cl_len[CODE_LENGTH_ORDER[i]]) {
      p.hclen = i + 1;
      break;
    }
}

uint64_t symbol_bits(const Deflate_Workspace* w, const uint8_t* lit_len, const uint8_t* dist_len) {
  // The end-of-block code is sent once per block; the loops below skip symbol 256.
  uint64_t bits = lit_len[256];
  for (int s = 0; s < 256; ++s) bits += static_cast<uint64_t>(w->lit_freq[s]) * lit_len[s];
  for (int s = 257; s < 286; ++s)
    bits += static_cast<uint64_t>(w->lit_freq[s]) * (lit_len[s] + LENGTH_EXTRA[s - 257]);
  for (int s = 0; s < 30; ++s) bits += static_cast<uint64_t>(w->dist_freq[s]) * (dist_len[s] + DIST_EXTRA[s]);
  return bits;
}

uint64_t dynamic_cost(const Deflate_Workspace* w, const Dynamic_Plan& p) {
  // The final-block bit is left out of all three costs, because end_block has already sent it when
  // they are compared.
  uint64_t bits = 2 + 5 + 5 + 4 + 3 * static_cast<uint64_t>(p.hclen);
  for (int i = 0; i < p.runs.count; ++i) {
    int sym = p.runs.items[i] & 0xFF;
    bits += p.cl_len[sym] + RUN_EXTRA_BITS[sym];
  }
  return bits + symbol_bits(w, w->lit_len, w->dist_len);
}

uint64_t fixed_cost(const Deflate_Workspace* w) {
  uint8_t dl[32];
  std::fill(dl, dl + 32, 5);
  return 2 + symbol_bits(w, tables().fixed_lit_len, dl);
}

void send_symbols(Deflate_Workspace* w, const uint16_t* lit_code, const uint8_t* lit_len,
                  const uint16_t* dist_code, const uint8_t* dist_len) {
  const Tables& t = tables();
  const uint8_t* s = w->symbols;
  for (uint32_t i = 0; i < w->symbol_count; ++i) {
    // Flags are stored from the top bit of each 32-bit word down, as record_match sets them. A
    // literal takes one byte in symbols and a match three.
    bool match = (w->flags[i >> 5] >> (31 - (i & 31))) & 1;
    if (!match) {
      uint8_t b = *s++;
      put_bits(w, lit_code[b], lit_len[b]);
      continue;
    }
    uint32_t len = s[0] + 3;
    uint32_t dist = s[1] | (s[2] << 8);
    s += 3;
    int ls = t.length_symbol[len - 3];
    // Length 14 at distance 300 sends symbol 266 with extra bit 1 (base 13), then distance code 16
    // with 43 in 7 extra bits (base 257).
    put_bits(w, lit_code[257 + ls], lit_len[257 + ls]);
    if (LENGTH_EXTRA[ls]) put_bits(w, len - LENGTH_BASE[ls], LENGTH_EXTRA[ls]);
    int dc = dist_code_of(t, dist);
    put_bits(w, dist_code[dc], dist_len[dc]);
    if (DIST_EXTRA[dc]) put_bits(w, dist - DIST_BASE[dc], DIST_EXTRA[dc]);
  }
  put_bits(w, lit_code[256], lit_len[256]);
}

void send_dynamic(Deflate_Workspace* w, const Dynamic_Plan& p) {
  put_bits(w, 2, 2);
  put_bits(w, p.hlit - 257, 5);
  put_bits(w, p.hdist - 1, 5);
  put_bits(w, p.hclen - 4, 4);
  for (int i = 0; i < p.hclen; ++i) put_bits(w, p.cl_len[CODE_LENGTH_ORDER[i]], 3);
  for (int i = 0; i < p.runs.count; ++i) {
    int sym = p.runs.items[i] & 0xFF;
    put_bits(w, p.cl_code[sym], p.cl_len[sym]);
    if (RUN_EXTRA_BITS[sym]) put_bits(w, p.runs.items[i] >> 8, RUN_EXTRA_BITS[sym]);
  }
  // Choosing the block type needs only lengths, so the codes are made here, once this type is
  // certain.
  make_codes(w->lit_len, 288, w->lit_code);
  make_codes(w->dist_len, 32, w->dist_code);
  send_symbols(w, w->lit_code, w->lit_len, w->dist_code, w->dist_len);
}

void send_fixed(Deflate_Workspace* w) {
  const Tables& t = tables();
  uint8_t dl[32];
  std::fill(dl, dl + 32, 5);
  put_bits(w, 1, 2);
  send_symbols(w, t.fixed_lit_code, t.fixed_lit_len, t.fixed_dist_code, dl);
}

void send_stored(Deflate_Workspace* w) {
  put_bits(w, 0, 2);
  // Pad to a byte boundary, then LEN and NLEN.
  uint32_t pad = (8 - (w->bit_count & 7)) & 7;
  // put_bits removes 32 bits at a time, so the low three bits of bit_count still tell the place
  // within the output byte.
  put_bits(w, 0, pad);
  uint32_t len = w->block_bytes;
  put_bits(w, len, 16);
  put_bits(w, ~len & 0xFFFF, 16);
  // The raw bytes below bypass the bit buffer, so LEN and NLEN must leave it first.
  flush_whole_bytes(w);
  for (uint32_t i = 0; i < len; ++i) out_byte(w, w->window[(w->block_start + i) & RING_MASK]);
}

void reset_block(Deflate_Workspace* w) {
  w->block_start = (w->block_start + w->block_bytes) & RING_MASK;
  w->block_bytes = 0;
  w->symbol_count = 0;
  w->symbol_bytes = 0;
  // record_match only sets bits, so old flags would turn later literals into matches.
  std::memset(w->flags, 0, sizeof w->flags);
  std::memset(w->lit_freq, 0, sizeof w->lit_freq);
  std::memset(w->dist_freq, 0, sizeof w->dist_freq);
  w->lit_freq[256] = 1;  // the end-of-block symbol
}

// Ends the open block (never the last one: the stream end is its own empty block).
void end_block(Deflate_Workspace* w) {
  if (w->symbol_count == 0) return;
  put_bits(w, 0, 1);
  // Stored data comes from the ring; a block this long could reach bytes already reused.
  bool stored_possible = w->block_bytes <= 28000;
  // 34 is the 2 type bits plus LEN and NLEN. With 3 bits pending, the type brings 5 and the
  // padding is 3, so 100 bytes cost 800 + 34 + 3 = 837 bits.
  uint64_t stored = 8 * static_cast<uint64_t>(w->block_bytes) + 34 + ((8 - ((w->bit_count + 2) & 7)) & 7);
  if (w->block_mode == 0) {
    send_fixed(w);
  } else if (w->block_mode == 1) {
    Dynamic_Plan plan;
    plan_dynamic(w, plan);
    send_dynamic(w, plan);
  } else {
    Dynamic_Plan plan;
    plan_dynamic(w, plan);
    // Short blocks compare all three types. Longer ones never use the fixed code, and above 14744
    // bytes the dynamic code is taken without a comparison. A tie goes to the dynamic code.
    if (w->symbol_count <= 127) {
      uint64_t fixed = fixed_cost(w);
      uint64_t dyn = dynamic_cost(w, plan);
      if (stored_possible && stored < fixed && stored < dyn) send_stored(w);
      else if (fixed < dyn) send_fixed(w);
      else send_dynamic(w, plan);
    } else if (w->block_bytes > 14744) {
      send_dynamic(w, plan);
    } else {
      if (stored_possible && stored < dynamic_cost(w, plan)) send_stored(w);
      else send_dynamic(w, plan);
    }
  }
  reset_block(w);
}

inline void record_literal(Deflate_Workspace* w, uint8_t b) {
  w->symbols[w->symbol_bytes++] = b;
  w->lit_freq[b]++;
  w->block_bytes += 1;
  // The block ends as soon as the store is full, so there is always room for the next symbol.
  if (++w->symbol_count == Deflate_Workspace::max_symbols) end_block(w);
}

inline void record_match(Deflate_Workspace* w, uint32_t len, uint32_t dist) {
  const Tables& t = tables();
  uint8_t* s = w->symbols + w->symbol_bytes;
  // Length 3 to 258 is stored as 0 to 255, and the distance as low byte, then high byte.
  s[0] = static_cast<uint8_t>(len - 3);
  s[1] = static_cast<uint8_t>(dist);
  s[2] = static_cast<uint8_t>(dist >> 8);
  w->symbol_bytes += 3;
  w->flags[w->symbol_count >> 5] |= 1u << (31 - (w->symbol_count & 31));
  w->lit_freq[257 + t.length_symbol[len - 3]]++;
  w->dist_freq[dist_code_of(t, dist)]++;
  w->block_bytes += len;
  if (++w->symbol_count == Deflate_Workspace::max_symbols) end_block(w);
}

// ---- matching ---------------------------------------------------------------------------

inline uint32_t common_prefix(const uint8_t* a, const uint8_t* b) {
  uint32_t n = 0;
  while (n + 8 <= MAX_MATCH) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    // On a little-endian machine the lowest differing bit lies in the first differing byte: a
    // difference at bit 19 means 2 more equal bytes.
    if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
    n += 8;
  }
  while (n < MAX_MATCH && a[n] == b[n]) ++n;
  return n;
}

// pos stays NONE when no candidate beat the length the search began with.
struct Match {
  uint32_t length;
  uint32_t pos;
};

// Longest match for ring position p along the chain from `cand`, better than `best`.
// The budget is tested after every group of four candidates.
inline uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

Match longest_match(const Deflate_Workspace* w, uint32_t p, uint32_t cand, uint32_t best) {
  // best must be at least 1, since the quick test reads the byte before the current length;
  // callers pass 2 or more.
  Match m{best, NONE};
  const uint8_t* scan = w->window + p;
  // The two bytes at the current best length and the first two must match first.
  uint16_t scan_end = load16(scan + m.length - 1);
  const uint16_t scan_start = load16(scan);
  uint32_t visited = 0;
  while (cand != NONE) {
    for (int g = 0; g < 4 && cand != NONE; ++g) {
      const uint8_t* c = w->window + cand;
      if (load16(c + m.length - 1) == scan_end && load16(c) == scan_start) {
        uint32_t len = common_prefix(scan, c);
        if (len == MAX_MATCH) return Match{MAX_MATCH, cand};
        // Chains run from newest to oldest, so among equal lengths the nearest match is kept.
        if (len > m.length) {
          m = Match{len, cand};
          scan_end = load16(scan + m.length - 1);
        }
      }
      cand = w->prev[cand];
      ++visited;
    }
    // A limit of 1 still visits up to 4 candidates, and 5 visits up to 8.
    if (visited >= w->chain_limit) break;
  }
  return m;
}

// Codes input from parse_pos up to `limit` (absolute).
void parse(Deflate_Workspace* w, uint64_t limit) {
  const bool lazy = w->parse_mode == 0;
  const bool fast = !lazy && w->chain_limit <= 3;
  uint64_t pos = w->parse_pos;
  while (pos < limit && !w->refused) {
    // Positions are absolute 64-bit counts; only the low 15 bits index the ring.
    uint32_t p = static_cast<uint32_t>(pos) & RING_MASK;
    uint64_t remaining = w->filled - pos;
    uint32_t cand = w->prev[p];
    if (cand == NONE) {
      record_literal(w, w->window[p]);
      ++pos;
      continue;
    }
    Match m;
    if (fast) m = Match{common_prefix(w->window + p, w->window + cand), cand};
    else m = longest_match(w, p, cand, 2);
    // The comparison may run past the input into bytes that are not part of it, so the length is
    // cut to what remains. A cut below 3 ends up as a literal below.
    if (m.length > remaining) m.length = static_cast<uint32_t>(remaining);
    if (lazy) {
      // The lazy search tries the next position too. When that match is strictly longer, the
      // current byte goes out as a literal and the search moves on; a match of 128 bytes or more
      // is taken at once.
      while (m.length < 128 && pos + 1 < w->filled) {
        uint32_t q = (p + 1) & RING_MASK;
        uint32_t qc = w->prev[q];
        if (qc == NONE) break;
        Match next = longest_match(w, q, qc, std::max<uint32_t>(m.length, 2));
        if (next.length > remaining - 1) next.length = static_cast<uint32_t>(remaining - 1);
        if (next.length <= m.length || next.pos == NONE) break;
        record_literal(w, w->window[p]);
        ++pos;
        --remaining;
        p = q;
        m = next;
      }
    }
    // The mask carries the distance across the ring's end: p = 5 and pos = 32760 give 13.
    uint32_t dist = (p - m.pos) & RING_MASK;
    // A 3-byte match this far back needs 12 or 13 extra distance bits, so literals are used
    // instead.
    if (m.pos == NONE || m.length < 3 || (m.length == 3 && dist > 16383)) {
      record_literal(w, w->window[p]);
      ++pos;
    } else {
      record_match(w, m.length, dist);
      pos += m.length;
    }
  }
  // The last match may run beyond limit; the next call starts where it ended.
  w->parse_pos = pos;
}

// The result is below 8192. Different byte triples can share it, so a chain entry is only a
// candidate until its bytes are compared.
inline uint32_t hash_at(const uint8_t* b) { return ((b[0] & 7u) << 10) ^ (b[1] << 5) ^ b[2]; }

// A step of the ring is complete (or the input ends): unlink what it overwrote, mirror the
// ring's start, chain the new positions and parse as far as the bytes allow.
void complete_step(Deflate_Workspace* w, bool final) {
  uint32_t s = w->step_start;
  uint32_t n = w->step_fill;
  if (n < STEP) std::memset(w->window + s + n, 0, STEP - n);
  if (w->wrapped) {
    for (uint32_t q = s; q < s + STEP; ++q) {
      // back[q] names whatever points at q: the top bit set means a hash head, otherwise the newer
      // position whose prev is q. Clearing that link keeps searches out of overwritten bytes. NONE
      // also has the top bit set, so it is tested first.
      uint16_t b = w->back[q];
      if (b == NONE) continue;
      if (b & 0x8000) w->head[b & 0x1FFF] = NONE;
      else w->prev[b] = NONE;
    }
  }
  // Comparisons near the ring's end read straight on into this copy instead of wrapping.
  if (s == 0) std::memcpy(w->window + Deflate_Workspace::ring_size, w->window, Deflate_Workspace::mirror_size);
  // A hash needs three bytes, so the last two positions of a step are not chained: a full step
  // chains 4094. They get NONE below, and a parse that lands on them emits a literal.
  uint32_t hashed_end = n >= 2 ? s + n - 2 : s;
  for (uint32_t q = s; q < hashed_end; ++q) {
    uint32_t h = hash_at(w->window + q);
    uint16_t old = w->head[h];
    w->prev[q] = old;
    // The old head now hangs behind q, so its back link changes from the hash head to q.
    if (old != NONE) w->back[old] = static_cast<uint16_t>(q);
    w->head[h] = static_cast<uint16_t>(q);
    w->back[q] = static_cast<uint16_t>(0x8000 | h);
  }
  for (uint32_t q = hashed_end; q < s + STEP; ++q) w->prev[q] = w->back[q] = NONE;
  uint64_t step_abs = w->filled;
  w->filled += n;
  // Before the end, the last 259 bytes of a step wait for the next one, so a match begun earlier
  // in the step can reach its full 258 bytes.
  parse(w, final ? w->filled : step_abs + STEP_PARSE_LIMIT);
  w->step_start = (s + STEP) & RING_MASK;
  w->step_fill = 0;
  if (w->step_start == 0) w->wrapped = 1;
}

void finish_stream(Deflate_Workspace* w) {
  end_block(w);
  // The last block: empty, fixed codes: 1, type 01, end-of-block 0000000.
  put_bits(w, 1, 1);
  put_bits(w, 1, 2);
  put_bits(w, 0, 7);
  // Up to 7 real bits may still be pending; seven zeros complete their byte and never add a
  // surplus one.
  put_bits(w, 0, 7);
  flush_whole_bytes(w);
  w->bit_buffer = 0;
  w->bit_count = 0;
  if (w->out_pos > 0 && !w->refused && w->out_function &&
      w->out_function(w->out_context, w->out, w->out_pos) != 0)
    w->refused = 1;
  w->out_pos = 0;
}

}  // namespace

int deflate_init(Deflate_Workspace* w, int chain_limit, int block_mode, int parse_mode, uint8_t* output_buffer,
                 uint32_t output_size, deflate_output_function output_function, void* output_context) {
  if (!w || !output_buffer || output_size < 8) return 2;
  // Filling with 0xFF bytes makes every 16-bit entry NONE, so all chains start empty.
  std::memset(w->head, 0xFF, sizeof w->head);
  std::memset(w->prev, 0xFF, sizeof w->prev);
  std::memset(w->back, 0xFF, sizeof w->back);
  w->chain_limit = static_cast<uint32_t>(std::clamp(chain_limit, 1, 1500));
  w->block_mode = static_cast<uint32_t>(std::clamp(block_mode, 0, 2));
  // Zero selects the lazy parse and every other value the greedy or fast one.
  w->parse_mode = static_cast<uint32_t>(parse_mode);
  w->input_step = STEP;
  w->out = output_buffer;
  w->out_size = output_size;
  w->out_pos = 0;
  w->out_function = output_function;
  w->out_context = output_context;
  w->refused = 0;
  w->bit_buffer = 0;
  w->bit_count = 0;
  w->filled = 0;
  w->parse_pos = 0;
  w->step_start = 0;
  w->step_fill = 0;
  w->wrapped = 0;
  w->block_start = 0;
  w->block_bytes = 0;
  reset_block(w);
  w->block_start = 0;
  w->mark = deflate_mark_valid;
  return 0;
}

int deflate_write(Deflate_Workspace* w, const uint8_t* data, uint32_t count, int final) {
  // Gives 2 for a workspace that is null, not initialised or already ended, 0 when more input may
  // follow, and 1 once the stream has ended, whether finished or refused.
  if (!w || w->mark != deflate_mark_valid) return 2;
  while (count > 0) {
    // With 4000 bytes in the step, 300 new ones split into 96, which complete it, and 204 for the
    // next.
    uint32_t n = std::min(count, STEP - w->step_fill);
    std::memcpy(w->window + w->step_start + w->step_fill, data, n);
    w->step_fill += n;
    data += n;
    count -= n;
    if (w->step_fill == STEP) complete_step(w, false);
    if (w->refused) break;
  }
  if (final && !w->refused) {
    // Even when the input ended exactly on a step, the tail held back by the last parse must still
    // be coded.
    if (w->step_fill > 0) complete_step(w, true);
    else parse(w, w->filled);
    if (!w->refused) finish_stream(w);
    w->mark = deflate_mark_ended;
    return 1;
  }
  if (w->refused) {
    // The output is incomplete from here on; the workspace cannot go on.
    w->mark = deflate_mark_ended;
    return 1;
  }
  return 0;
}

void deflate_end(Deflate_Workspace* w) {
  if (w) w->mark = deflate_mark_ended;
}

namespace {
int append_to_vector(void* context, const uint8_t* bytes, uint32_t count) {
  auto* v = static_cast<std::vector<uint8_t>*>(context);
  v->insert(v->end(), bytes, bytes + count);
  return 0;
}
}  // namespace

std::vector<uint8_t> deflate_bytes(const uint8_t* data, size_t size, int chain_limit, int block_mode,
                                   int parse_mode) {
  std::vector<uint8_t> result;
  auto w = std::make_unique<Deflate_Workspace>();
  std::vector<uint8_t> out(65536);
  deflate_init(w.get(), chain_limit, block_mode, parse_mode, out.data(), static_cast<uint32_t>(out.size()),
               append_to_vector, &result);
  while (size > 0) {
    // The count parameter has 32 bits, so larger data goes in pieces of at most 1 GiB.
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(size, 1u << 30));
    deflate_write(w.get(), data, n, 0);
    data += n;
    size -= n;
  }
  // Empty data also comes through here and gives the two bytes 03 00, the empty last block alone.
  deflate_write(w.get(), nullptr, 0, 1);
  return result;
}
