// Resumable raw DEFLATE decoder: an explicit state machine over a 32 KiB output ring, with
// a fast loop for the common case of plenty of input and window room.
#include "app/core/inflate_raw.h"
#include "app/core/deflate_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// Decodes a raw DEFLATE stream piece by piece, keeping all progress in Inflate_State so that a
// call can stop wherever input or output room runs out. inflate_raw drives the work: it delivers
// finished window bytes, then lets step advance the current mode. Block headers lead to stored
// copying or to code tables made by build_table, and symbols are decoded through those tables by
// fast_loop or, near the limits, one at a time. Both paths write to the same window, which also
// serves as history for matches. inflate_bytes repeats inflate_raw until a whole buffer is
// decoded.
enum Kind : uint8_t { LITERAL = 0, BASE = 1, END_OF_BLOCK = 2, LINK = 3, INVALID = 4 };

// A step that lacks input leaves the mode as it is, and the next call enters the same case again.
// Each case must therefore either take its bits only once all are there or record its progress in
// the state.
enum Mode : uint32_t {
  HEADER = 0,
  STORED_ALIGN,
  STORED_LENGTHS,
  STORED_COPY,
  TABLE_SIZES,
  CODE_LENGTH_LENGTHS,
  CODE_LENGTHS,
  SYMBOL,
  DISTANCE,
  COPY,
  DONE,
  FAILED,
};

// Must be a power of two, because copy_match wraps positions with WINDOW - 1.
constexpr uint32_t WINDOW = Inflate_State::window_size;

using namespace deflate_tables;

// op holds the kind in its high four bits and the number of extra bits in its low four; DEFLATE
// needs at most 13 extra bits, so they fit.
inline Inflate_Code make_code(uint8_t kind, uint16_t value, uint8_t extra = 0, uint8_t bits = 0) {
  return Inflate_Code{value, bits, static_cast<uint8_t>((kind << 4) | extra)};
}
inline uint8_t kind_of(Inflate_Code c) { return c.op >> 4; }
inline uint8_t extra_of(Inflate_Code c) { return c.op & 15; }

enum class Alphabet { lit_len, distance, code_length };

// Turns a symbol into its table entry, so the decoding loops need no second lookup for base
// values. Length symbols start at 257, so symbol 265 uses index 8 of the length tables. The caller
// fills in the code's bit count.
Inflate_Code symbol_code(Alphabet a, int s) {
  switch (a) {
    case Alphabet::lit_len:
      if (s < 256) return make_code(LITERAL, static_cast<uint16_t>(s));
      if (s == 256) return make_code(END_OF_BLOCK, 0);
      if (s <= 285) return make_code(BASE, LENGTH_BASE[s - 257], LENGTH_EXTRA[s - 257]);
      return make_code(INVALID, 0);  // 286, 287: lengths above 258
    case Alphabet::distance:
      // Symbols 30 and 31 have codes in the fixed table, where they are needed to fill the code
      // space, but using one is an error.
      if (s < 30) return make_code(BASE, DIST_BASE[s], DIST_EXTRA[s]);
      return make_code(INVALID, 0);
    case Alphabet::code_length:
      return make_code(LITERAL, static_cast<uint16_t>(s));
  }
  return make_code(INVALID, 0);
}

// Builds the direct table (codes up to root_bits) and the tree for longer codes. The code
// space must be exactly full unless at most one code is used.
bool build_table(const uint8_t* lens, int n, Alphabet alphabet, int root_bits, Inflate_Code* root,
                 Inflate_Code* tree, int tree_nodes) {
  uint16_t count[16] = {};
  for (int s = 0; s < n; ++s) count[lens[s]]++;
  // Length 0 means an unused symbol and must not shift the first codes computed below.
  count[0] = 0;
  int used = 0;
  int32_t left = 1;
  for (int len = 1; len < 16; ++len) {
    used += count[len];
    // left is the number of free codes at this length. Lengths 1, 2, 2 give 1, then 0, a full set;
    // three codes of length 1 give -1, too many.
    left = (left << 1) - count[len];
    if (left < 0) return false;
  }
  if (left > 0 && used > 1) return false;
  const Inflate_Code invalid = make_code(INVALID, 0, 0, 1);
  std::fill(root, root + (1 << root_bits), invalid);
  uint16_t next[16] = {};
  uint32_t code = 0;
  for (int len = 1; len < 16; ++len) {
    // Gives the first code of each length. For lengths 1, 2, 2 the first codes are 0 and binary
    // 10, so the symbols get 0, 10 and 11.
    code = (code + count[len - 1]) << 1;
    next[len] = static_cast<uint16_t>(code);
  }
  int nodes_used = 0;
  const uint32_t root_mask = (1u << root_bits) - 1;
  for (int s = 0; s < n; ++s) {
    int len = lens[s];
    if (!len) continue;
    uint32_t c = next[len]++;
    uint32_t rev = 0;
    // DEFLATE sends a code's highest bit first, while the bit buffer is read from its low end, so
    // the code is mirrored for use as an index.
    for (int i = 0; i < len; ++i) rev |= ((c >> (len - 1 - i)) & 1u) << i;
    Inflate_Code e = symbol_code(alphabet, s);
    e.bits = static_cast<uint8_t>(len);
    if (len <= root_bits) {
      // A short code fills every entry whose low bits match it. With three root bits, a mirrored
      // code 01 fills entries 1 and 5.
      for (uint32_t i = rev; i <= root_mask; i += 1u << len) root[i] = e;
      continue;
    }
    // A longer code starts at the root entry for its first root_bits bits and then takes one tree
    // level per bit. Node n keeps its two children at 2n and 2n + 1, and a LINK entry's value is
    // the node number.
    Inflate_Code* slot = &root[rev & root_mask];
    for (int b = root_bits; b < len; ++b) {
      if (kind_of(*slot) != LINK) {
        // With tree_nodes 0, as for the code length alphabet, a code longer than root_bits fails
        // here before the null tree is touched.
        if (nodes_used >= tree_nodes) return false;
        tree[2 * nodes_used] = tree[2 * nodes_used + 1] = invalid;
        *slot = make_code(LINK, static_cast<uint16_t>(nodes_used), 0, static_cast<uint8_t>(root_bits));
        ++nodes_used;
      }
      Inflate_Code* child = &tree[2 * slot->value + ((rev >> b) & 1)];
      if (b == len - 1) *child = e;
      else slot = child;
    }
  }
  return true;
}

// The cursors of one inflate_raw call. Bits already taken from the input live in the state, so
// they survive into the next call.
struct Call {
  Inflate_State* s;
  const uint8_t* in;
  const uint8_t* in_end;
  uint8_t* out;
  uint32_t out_room;
  int end_mode;

  // Adds one byte above the bits already held. With end_mode 1, missing input is replaced by 0xFF
  // bytes, which are counted in phantom_bytes; otherwise the state stays unchanged.
  bool pull_byte() {
    if (in < in_end) {
      s->hold |= static_cast<uint64_t>(*in++) << s->bits;
    } else if (end_mode == 1) {
      s->hold |= uint64_t{0xFF} << s->bits;
      s->phantom_bytes++;
    } else {
      return false;
    }
    s->bits += 8;
    return true;
  }
  bool need(uint32_t n) {
    while (s->bits < n)
      if (!pull_byte()) return false;
    return true;
  }
  void drop(uint32_t n) {
    s->hold >>= n;
    s->bits -= n;
  }
  // n must not exceed the pending bytes or out_room. The range never wraps, because write_pos and
  // delivered return to 0 together. The test for 0 also keeps a null output away from memcpy.
  void deliver(uint32_t n) {
    if (n == 0) return;
    std::memcpy(out, s->window + s->delivered, n);
    out += n;
    out_room -= n;
    s->delivered += n;
  }

  // Finds the code at the front of the bit buffer without taking it; pulls input as
  // needed. False when input ran out (mode 0).
  bool peek(const Inflate_Code* root, const Inflate_Code* tree, int root_bits, Inflate_Code& out_code) {
    for (;;) {
      // Bits not yet received read as zero here, so an entry counts only if its own length is
      // already in the buffer. Otherwise a byte is pulled and the lookup starts again from the
      // root.
      Inflate_Code e = root[s->hold & ((1u << root_bits) - 1)];
      if (kind_of(e) == LINK) {
        uint32_t b = root_bits;
        bool short_of_bits = false;
        for (;;) {
          if (b >= s->bits) {
            short_of_bits = true;
            break;
          }
          e = tree[2 * e.value + ((s->hold >> b) & 1)];
          ++b;
          if (kind_of(e) != LINK) break;
        }
        if (!short_of_bits) {
          out_code = e;
          return true;
        }
      } else if (kind_of(e) == INVALID ? s->bits >= static_cast<uint32_t>(root_bits) : e.bits <= s->bits) {
        out_code = e;
        return true;
      }
      if (!pull_byte()) return false;
    }
  }
};

void set_fixed_tables(Inflate_State* s) {
  // The fixed codes are the same for every block: built once and copied, as a small stream
  // of fixed blocks spent more on building them than on its bytes.
  struct Fixed_Tables {
    Inflate_Code lit_root[1 << Inflate_State::lit_root_bits];
    Inflate_Code lit_tree[2 * 288];
    Inflate_Code dist_root[1 << Inflate_State::dist_root_bits];
    Inflate_Code dist_tree[2 * 32];
  };
  static const Fixed_Tables fixed = [] {
    Fixed_Tables f{};
    uint8_t lens[288 + 32];
    // The lengths fill the code space exactly: 24 codes of 7 bits, 152 of 8 and 112 of 9 take 96,
    // 304 and 112 of the 512 places. build_table therefore accepts them, and its result is not
    // tested.
    for (int i = 0; i < 288; ++i) lens[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    for (int i = 0; i < 32; ++i) lens[288 + i] = 5;
    build_table(lens, 288, Alphabet::lit_len, Inflate_State::lit_root_bits, f.lit_root, f.lit_tree, 288);
    build_table(lens + 288, 32, Alphabet::distance, Inflate_State::dist_root_bits, f.dist_root, f.dist_tree, 32);
    return f;
  }();
  std::copy(std::begin(fixed.lit_root), std::end(fixed.lit_root), s->lit_root);
  std::copy(std::begin(fixed.lit_tree), std::end(fixed.lit_tree), s->lit_tree);
  std::copy(std::begin(fixed.dist_root), std::end(fixed.dist_root), s->dist_root);
  std::copy(std::begin(fixed.dist_tree), std::end(fixed.dist_tree), s->dist_tree);
}

// memcpy allows any alignment, and the swap puts the first input byte at the low end on every
// machine.
inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

inline void copy8(uint8_t* d, const uint8_t* s) {
  uint64_t v;
  std::memcpy(&v, s, 8);
  std::memcpy(d, &v, 8);
}
inline void copy4(uint8_t* d, const uint8_t* s) {
  uint32_t v;
  std::memcpy(&v, s, 4);
  std::memcpy(d, &v, 4);
}

// Copies a back reference of len bytes into the window at dst and gives the new write
// position; the caller ensures the window has room. Nothing past dst + len is written:
// the bytes ahead of the writer are the oldest history.
inline uint32_t copy_match(uint8_t* w, uint32_t dst, uint32_t len, uint32_t dist) {
  // The unsigned difference wraps into the ring: dst 10 with distance 20 gives 32758.
  const uint32_t src = (dst - dist) & (WINDOW - 1);
  const uint32_t gap = src > dst ? src - dst : dst - src;
  if (src + len <= WINDOW && gap >= 8) {
    // Chunks of 8 read only bytes that are final when read (at least 8 behind the writer,
    // or older data at least 8 ahead of it); the last chunk overlaps the one before.
    uint8_t* d = w + dst;
    const uint8_t* s = w + src;
    if (len >= 8) {
      uint32_t i = 0;
      // For len 20 this copies at 0 and 8, and the last chunk starts at 12. Ending the loop early
      // keeps that chunk from writing past dst + len.
      for (; i + 8 < len; i += 8) copy8(d + i, s + i);
      copy8(d + len - 8, s + len - 8);
    } else if (len >= 4) {
      copy4(d, s);
      copy4(d + len - 4, s + len - 4);
    } else {
      // Lengths below 3 also arrive here, when COPY splits a match at the window's end.
      for (uint32_t i = 0; i < len; ++i) d[i] = s[i];
    }
  } else if (dist == 1 && src + 1 <= WINDOW) {
    std::memset(w + dst, w[src], len);
  } else {
    // Handles short distances and sources that cross the ring's end. Going byte by byte lets a
    // match read what it has just written: distance 2 and length 5 after "ab" gives "ababa".
    for (uint32_t i = 0; i < len; ++i) w[dst + i] = w[(src + i) & (WINDOW - 1)];
  }
  return dst + len;
}

// Decodes symbols while there is plenty of input and window room; stays in SYMBOL mode.
// Returns false on a data error.
bool fast_loop(Call& c) {
  Inflate_State* s = c.s;
  const uint8_t* in = c.in;
  const uint8_t* const in_limit = c.in_end - 8;
  uint64_t hold = s->hold;
  uint32_t bits = s->bits;
  uint32_t wpos = s->write_pos;
  // Leaves room for the longest match, 258 bytes, so the loop needs no check inside a copy.
  const uint32_t wlimit = WINDOW - 258;
  // Stops once the window holds as much as the caller can take. The last match may go past this
  // limit; the excess stays pending for a later call.
  const uint32_t pending_limit = s->delivered + c.out_room;
  bool ok = true;
  while (in <= in_limit && wpos <= wlimit && wpos < pending_limit) {
    // One length and distance pair takes at most 15 + 5 + 15 + 13 = 48 bits, so a single refill
    // covers a whole round.
    if (bits < 48) {
      hold |= load64(in) << bits;
      in += (63 - bits) >> 3;
      // Matches the bytes just counted: 20 bits take in five bytes, and 20 | 56 is 60. Bits loaded
      // beyond that count are harmless, as the next refill puts the same values there.
      bits |= 56;
    }
    Inflate_Code e = s->lit_root[hold & ((1u << Inflate_State::lit_root_bits) - 1)];
    if (kind_of(e) == LINK) {
      uint32_t b = Inflate_State::lit_root_bits;
      do e = s->lit_tree[2 * e.value + ((hold >> b++) & 1)];
      while (kind_of(e) == LINK);
    }
    uint8_t k = kind_of(e);
    if (k == LITERAL) {
      hold >>= e.bits;
      bits -= e.bits;
      s->window[wpos++] = static_cast<uint8_t>(e.value);
      continue;
    }
    if (k == END_OF_BLOCK) {
      hold >>= e.bits;
      bits -= e.bits;
      s->mode = s->last_block ? DONE : HEADER;
      break;
    }
    if (k != BASE) {
      ok = false;
      break;
    }
    hold >>= e.bits;
    bits -= e.bits;
    uint32_t len = e.value + static_cast<uint32_t>(hold & ((1u << extra_of(e)) - 1));
    hold >>= extra_of(e);
    bits -= extra_of(e);
    e = s->dist_root[hold & ((1u << Inflate_State::dist_root_bits) - 1)];
    if (kind_of(e) == LINK) {
      uint32_t b = Inflate_State::dist_root_bits;
      do e = s->dist_tree[2 * e.value + ((hold >> b++) & 1)];
      while (kind_of(e) == LINK);
    }
    if (kind_of(e) != BASE) {
      ok = false;
      break;
    }
    hold >>= e.bits;
    bits -= e.bits;
    uint32_t dist = e.value + static_cast<uint32_t>(hold & ((1u << extra_of(e)) - 1));
    hold >>= extra_of(e);
    bits -= extra_of(e);
    wpos = copy_match(s->window, wpos, len, dist);
  }
  // Hand back whole bytes read ahead, so the input count stays exact.
  uint32_t unused = bits >> 3;
  in -= unused;
  // With 37 bits left, four bytes go back to the input and 5 bits stay.
  bits -= unused * 8;
  // Clears what load64 left above the count; pull_byte ORs new bytes in there and needs zeros.
  hold &= (uint64_t{1} << bits) - 1;
  s->hold = hold;
  s->bits = bits;
  s->write_pos = wpos;
  c.in = in;
  return ok;
}

enum class Step { go_on, need_input, error };

// Advances the decoder by one mode or one symbol. The caller makes sure that the window is not
// full and that fewer bytes are pending than the output can take.
Step step(Call& c) {
  Inflate_State* s = c.s;
  switch (s->mode) {
    case HEADER: {
      if (!c.need(3)) return Step::need_input;
      s->last_block = s->hold & 1;
      uint32_t type = (s->hold >> 1) & 3;
      c.drop(3);
      if (type == 0) s->mode = STORED_ALIGN;
      else if (type == 1) {
        set_fixed_tables(s);
        s->mode = SYMBOL;
      } else if (type == 2) s->mode = TABLE_SIZES;
      else return Step::error;
      return Step::go_on;
    }
    case STORED_ALIGN:
      // Bits enter in whole bytes, so the remainder modulo 8 is what is left of the current byte:
      // with 13 bits held, 5 are dropped.
      c.drop(s->bits & 7);
      s->mode = STORED_LENGTHS;
      return Step::go_on;
    case STORED_LENGTHS: {
      if (!c.need(32)) return Step::need_input;
      uint32_t len = s->hold & 0xFFFF;
      uint32_t nlen = (s->hold >> 16) & 0xFFFF;
      c.drop(32);
      // The second half must be the complement of the length; this is the format's only check on a
      // stored block.
      if (len != (~nlen & 0xFFFF)) return Step::error;
      s->stored_left = len;
      s->mode = len ? STORED_COPY : (s->last_block ? DONE : HEADER);
      return Step::go_on;
    }
    case STORED_COPY: {
      uint32_t room = WINDOW - s->write_pos;
      // Whole bytes still in the bit buffer come first.
      while (s->stored_left > 0 && room > 0 && s->bits >= 8) {
        s->window[s->write_pos++] = static_cast<uint8_t>(s->hold);
        c.drop(8);
        --s->stored_left;
        --room;
      }
      if (s->stored_left > 0 && room > 0) {
        uint32_t avail = static_cast<uint32_t>(c.in_end - c.in);
        if (avail == 0) {
          // A made-up byte goes through the bit buffer, and the loop above stores it on the next
          // step.
          if (c.end_mode != 1) return Step::need_input;
          if (!c.pull_byte()) return Step::need_input;
          return Step::go_on;
        }
        uint32_t n = std::min({s->stored_left, room, avail});
        std::memcpy(s->window + s->write_pos, c.in, n);
        c.in += n;
        s->write_pos += n;
        s->stored_left -= n;
      }
      if (s->stored_left == 0) s->mode = s->last_block ? DONE : HEADER;
      return Step::go_on;
    }
    case TABLE_SIZES:
      if (!c.need(14)) return Step::need_input;
      s->hlit = (s->hold & 31) + 257;
      s->hdist = ((s->hold >> 5) & 31) + 1;
      s->hclen = ((s->hold >> 10) & 15) + 4;
      c.drop(14);
      if (s->hlit > 286 || s->hdist > 30) return Step::error;
      s->have = 0;
      // Fewer than 19 lengths may be sent, and the table is built from all 19, so the others must
      // be zero.
      std::memset(s->cl_lens, 0, sizeof s->cl_lens);
      s->mode = CODE_LENGTH_LENGTHS;
      return Step::go_on;
    case CODE_LENGTH_LENGTHS:
      while (s->have < s->hclen) {
        if (!c.need(3)) return Step::need_input;
        s->cl_lens[CODE_LENGTH_ORDER[s->have++]] = s->hold & 7;
        c.drop(3);
      }
      if (!build_table(s->cl_lens, 19, Alphabet::code_length, Inflate_State::cl_root_bits, s->cl_root, nullptr, 0))
        return Step::error;
      s->have = 0;
      s->mode = CODE_LENGTHS;
      return Step::go_on;
    case CODE_LENGTHS: {
      // Both alphabets form one run of lengths in lens, so a repeat may begin in the literal part
      // and end in the distance part.
      const uint32_t total = s->hlit + s->hdist;
      while (s->have < total) {
        Inflate_Code e;
        if (!c.peek(s->cl_root, nullptr, Inflate_State::cl_root_bits, e)) return Step::need_input;
        if (kind_of(e) == INVALID) return Step::error;
        uint32_t sym = e.value;
        if (sym < 16) {
          c.drop(e.bits);
          s->lens[s->have++] = static_cast<uint8_t>(sym);
          continue;
        }
        uint32_t extra = sym == 16 ? 2 : sym == 17 ? 3 : 7;
        // The code and its extra bits are taken together. If the code were dropped first, a call
        // that ran out of input here would resume in the middle of it.
        if (!c.need(e.bits + extra)) return Step::need_input;
        uint32_t x = (s->hold >> e.bits) & ((1u << extra) - 1);
        c.drop(e.bits + extra);
        uint32_t rep;
        uint8_t value = 0;
        if (sym == 16) {
          // Symbol 16 repeats the previous length 3 to 6 times and so cannot come first. 17 and 18
          // write runs of zeros, 3 to 10 and 11 to 138 long.
          if (s->have == 0) return Step::error;
          value = s->lens[s->have - 1];
          rep = 3 + x;
        } else if (sym == 17) {
          rep = 3 + x;
        } else {
          rep = 11 + x;
        }
        if (s->have + rep > total) return Step::error;
        std::memset(s->lens + s->have, value, rep);
        s->have += rep;
      }
      if (!build_table(s->lens, s->hlit, Alphabet::lit_len, Inflate_State::lit_root_bits, s->lit_root, s->lit_tree,
                       288) ||
          !build_table(s->lens + s->hlit, s->hdist, Alphabet::distance, Inflate_State::dist_root_bits, s->dist_root,
                       s->dist_tree, 32))
        return Step::error;
      s->mode = SYMBOL;
      return Step::go_on;
    }
    case SYMBOL: {
      // fast_loop reads eight bytes at a time without a check for each, hence the margin. Its
      // first round always runs, because the caller keeps pending below out_room, so returning
      // go_on cannot loop without progress.
      if (c.in_end - c.in >= 16 && s->write_pos <= WINDOW - 258) {
        if (!fast_loop(c)) return Step::error;
        return Step::go_on;
      }
      Inflate_Code e;
      if (!c.peek(s->lit_root, s->lit_tree, Inflate_State::lit_root_bits, e)) return Step::need_input;
      switch (kind_of(e)) {
        case LITERAL:
          c.drop(e.bits);
          s->window[s->write_pos++] = static_cast<uint8_t>(e.value);
          return Step::go_on;
        case END_OF_BLOCK:
          c.drop(e.bits);
          s->mode = s->last_block ? DONE : HEADER;
          return Step::go_on;
        case BASE: {
          if (!c.need(e.bits + extra_of(e))) return Step::need_input;
          uint32_t x = (s->hold >> e.bits) & ((1u << extra_of(e)) - 1);
          c.drop(e.bits + extra_of(e));
          s->length = e.value + x;
          s->mode = DISTANCE;
          return Step::go_on;
        }
        default:
          return Step::error;
      }
    }
    case DISTANCE: {
      Inflate_Code e;
      if (!c.peek(s->dist_root, s->dist_tree, Inflate_State::dist_root_bits, e)) return Step::need_input;
      if (kind_of(e) != BASE) return Step::error;
      // As the code is still in the buffer, a suspended call finds the same distance entry again.
      if (!c.need(e.bits + extra_of(e))) return Step::need_input;
      uint32_t x = (s->hold >> e.bits) & ((1u << extra_of(e)) - 1);
      c.drop(e.bits + extra_of(e));
      s->distance = e.value + x;
      s->mode = COPY;
      return Step::go_on;
    }
    case COPY: {
      // A match that reaches the window's end is split: at position 32760 with length 20, 8 bytes
      // go in now and 12 after write_pos returns to 0.
      uint32_t n = std::min(s->length, WINDOW - s->write_pos);
      s->write_pos = copy_match(s->window, s->write_pos, n, s->distance);
      s->length -= n;
      if (s->length == 0) s->mode = SYMBOL;
      return Step::go_on;
    }
    default:
      return Step::error;
  }
}

}  // namespace

// Both counts are in-out: room or bytes offered on entry, bytes used or produced on return. After
// a data error input_count keeps its entry value, while output_count still tells how much was
// delivered.
int inflate_raw(const uint8_t* input, uint32_t input_offset, uint32_t& input_count, uint8_t* output,
                uint32_t output_offset, uint32_t& output_count, Inflate_State* s, int end_of_input_mode) {
  if (!s) return inflate_data_error;
  Call c{s, input ? input + input_offset : nullptr, input ? input + input_offset + input_count : nullptr,
         output ? output + output_offset : nullptr, output ? output_count : 0, end_of_input_mode};
  const uint8_t* in_start = c.in;
  const uint32_t room_start = c.out_room;
  int result = inflate_suspended;
  for (;;) {
    uint32_t pending = s->write_pos - s->delivered;
    if (s->mode == DONE || s->mode == FAILED) {
      c.deliver(std::min(pending, c.out_room));
      if (s->mode == FAILED) result = inflate_data_error;
      else result = s->write_pos == s->delivered ? inflate_finished : inflate_suspended;
      break;
    }
    // Stops before decoding more once the output can be filled, so a call with no output room ends
    // here unless the stream is already done or failed.
    if (pending >= c.out_room) {
      c.deliver(c.out_room);
      break;
    }
    if (s->write_pos == WINDOW) {
      c.deliver(pending);
      // The window's contents stay in place as history for later matches; only the positions
      // restart, and everything must have been delivered first.
      s->write_pos = s->delivered = 0;
    }
    Step r = step(c);
    if (r == Step::error) {
      // Going round once more delivers the bytes decoded before the error. The mode stays FAILED,
      // so later calls report the error too.
      s->mode = FAILED;
      continue;
    }
    if (r == Step::need_input) {
      pending = s->write_pos - s->delivered;
      c.deliver(std::min(pending, c.out_room));
      break;
    }
  }
  output_count = room_start - c.out_room;
  if (result != inflate_data_error) input_count = static_cast<uint32_t>(c.in - in_start);
  return result;
}

// Grows out by 1 MiB a round and trims it to what was produced. Input after the end of the stream
// is ignored, and on failure out keeps the bytes decoded so far.
bool inflate_bytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  auto state = std::make_unique<Inflate_State>();
  const uint32_t piece = 1u << 20;
  size_t used_total = 0;
  for (;;) {
    size_t old = out.size();
    out.resize(old + piece);
    // The cap keeps the count within 32 bits; larger inputs are fed over several rounds.
    uint32_t in_count = static_cast<uint32_t>(std::min<size_t>(size - used_total, 1u << 30));
    uint32_t out_count = piece;
    int r = inflate_raw(data, 0, in_count, out.data() + old, 0, out_count, state.get(), 0);
    out.resize(old + out_count);
    if (r == inflate_data_error) return false;
    data += in_count;
    used_total += in_count;
    if (r == inflate_finished) return true;
    if (out_count < piece && used_total >= size) return false;  // input ended early
  }
}
