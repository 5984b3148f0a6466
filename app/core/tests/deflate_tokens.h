// A plain, slow DEFLATE reader for tests that need to see the blocks and symbols a stream
// is made of, not just the bytes it decodes to.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

namespace deflate_test {

// A match is at least 3 bytes long, so length 0 is free to mark a literal.
struct Token {
  uint32_t length;  // 0 for a literal
  uint32_t value;   // literal byte or distance
};

// Bytes of a stored block appear as literal tokens, one per byte. The end-of-block symbol is not
// recorded.
struct Block {
  bool final = false;
  int type = 0;
  std::vector<Token> tokens;
  std::vector<uint8_t> dist_lengths;  // dynamic blocks only
};

// Keeps a reference to the stream, so the vector must outlive the reader. Use one reader per
// stream: the bit position is not reset between calls.
class Token_Reader {
 public:
  explicit Token_Reader(const std::vector<uint8_t>& data) : data_(data) {}

  std::vector<Block> read_all() {
    std::vector<Block> blocks;
    for (;;) {
      Block b;
      b.final = bits(1);
      b.type = static_cast<int>(bits(2));
      if (b.type == 0) {
        // Stored data starts on a byte boundary: bit position 3 moves up to 8, while 8 stays.
        bitpos_ = (bitpos_ + 7) & ~size_t{7};
        uint32_t len = bits(16);
        uint32_t nlen = bits(16);
        // The second length is the complement of the first: 10000 is 0x2710 and pairs with 0xD8EF.
        if ((len ^ 0xFFFF) != nlen) throw std::runtime_error("stored length");
        for (uint32_t i = 0; i < len; ++i) b.tokens.push_back({0, bits(8)});
      } else if (b.type == 1) {
        std::vector<uint8_t> lit(288), dist(30, 5);
        // Symbols 286 and 287 never stand for data but must be counted, or the 9-bit codes after
        // them would shift.
        for (int i = 0; i < 288; ++i) lit[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        symbols(b, code_map(lit), code_map(dist));
      } else if (b.type == 2) {
        uint32_t hlit = bits(5) + 257, hdist = bits(5) + 1, hclen = bits(4) + 4;
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::vector<uint8_t> cl(19, 0);
        // Lengths arrive in this fixed order, and those left out at the end stay 0, meaning
        // unused.
        for (uint32_t i = 0; i < hclen; ++i) cl[order[i]] = static_cast<uint8_t>(bits(3));
        auto clm = code_map(cl);
        std::vector<uint8_t> lens;
        // Both tables form one run of lengths. A repeat may cross from the first into the second,
        // so they are split only afterwards.
        while (lens.size() < hlit + hdist) {
          int s = decode(clm);
          if (s < 16) lens.push_back(static_cast<uint8_t>(s));
          else if (s == 16) lens.insert(lens.end(), 3 + bits(2), lens.back());
          else if (s == 17) lens.insert(lens.end(), 3 + bits(3), 0);
          else lens.insert(lens.end(), 11 + bits(7), 0);
        }
        std::vector<uint8_t> lit(lens.begin(), lens.begin() + hlit), dist(lens.begin() + hlit, lens.end());
        b.dist_lengths = dist;
        symbols(b, code_map(lit), code_map(dist));
      } else {
        throw std::runtime_error("block type 3");
      }
      blocks.push_back(b);
      if (b.final) break;
    }
    // For the empty stream 03 00 this is 16 - 10 = 6 padding bits.
    trailing_bits_ = data_.size() * 8 - bitpos_;
    return blocks;
  }
  size_t trailing_bits() const { return trailing_bits_; }

 private:
  using Code_Map = std::map<std::pair<int, uint32_t>, int>;  // (length, code) -> symbol

  // Numbers are stored lowest bit first. Asking for 0 bits reads nothing and gives 0, as codes
  // without extra bits need.
  uint32_t bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bitpos_) {
      if (bitpos_ / 8 >= data_.size()) throw std::runtime_error("past the end");
      v |= ((data_[bitpos_ / 8] >> (bitpos_ % 8)) & 1u) << i;
    }
    return v;
  }
  // Gives out codes by length, then by symbol: lengths 1, 2, 2 yield 0, 10 and 11. The length is
  // part of the key because 0 and 00 have equal values.
  static Code_Map code_map(const std::vector<uint8_t>& lens) {
    Code_Map m;
    uint32_t code = 0;
    for (int len = 1; len < 16; ++len) {
      for (size_t s = 0; s < lens.size(); ++s)
        if (lens[s] == len) m[{len, code++}] = static_cast<int>(s);
      code <<= 1;
    }
    return m;
  }
  // Codes are stored highest bit first, unlike numbers, so they are built bit by bit. No code
  // begins another, so the first hit is right.
  int decode(const Code_Map& m) {
    uint32_t code = 0;
    for (int len = 1; len < 16; ++len) {
      code = (code << 1) | bits(1);
      auto it = m.find({len, code});
      if (it != m.end()) return it->second;
    }
    throw std::runtime_error("bad code");
  }
  void symbols(Block& b, const Code_Map& lit, const Code_Map& dist) {
    static const uint16_t lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint8_t lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const uint16_t dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint8_t dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      int s = decode(lit);
      if (s < 256) b.tokens.push_back({0, static_cast<uint32_t>(s)});
      else if (s == 256) return;
      else {
        // The length's extra bits come before the distance code. Length 41 is symbol 273: base 35
        // plus 6 in three extra bits.
        uint32_t len = lbase[s - 257] + bits(lext[s - 257]);
        int d = decode(dist);
        // Distance 20000 is symbol 28: base 16385 plus 3615 in 13 extra bits.
        uint32_t distance = dbase[d] + bits(dext[d]);
        b.tokens.push_back({len, distance});
      }
    }
  }

  const std::vector<uint8_t>& data_;
  size_t bitpos_ = 0;
  size_t trailing_bits_ = 0;
};

}  // namespace deflate_test
