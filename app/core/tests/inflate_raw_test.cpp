// The decoder against zlib's raw output, with input and output cut at random places, and
// against hand-made streams for the results and data errors.
#include "app/core/inflate_raw.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>

#include "app/core/deflate.h"
#include "testing/codec_corpus.h"
#include "testing/zlib_oracle.h"

namespace {

using namespace testing_support;

// Decodes with input and output handed over in random pieces (some of them empty).
std::vector<uint8_t> inflate_in_pieces(const std::vector<uint8_t>& in, uint64_t seed, int& last_result,
                                       size_t& input_used) {
  Corpus_Random r(seed);
  // One state serves all calls of the loop and carries the unfinished block and the window from
  // piece to piece.
  auto state = std::make_unique<Inflate_State>();
  std::vector<uint8_t> out;
  size_t pos = 0;
  input_used = 0;
  // Bounds the loop, so a decoder that stops making progress fails the test instead of hanging it.
  for (int guard = 0; guard < 10000000; ++guard) {
    // About one piece in four is drawn from below(3) instead of below(700), so codes and headers
    // are often split between calls. min keeps the piece within the remaining input.
    uint32_t in_count = static_cast<uint32_t>(std::min<size_t>(in.size() - pos, r.below(4) == 0 ? r.below(3) : r.below(700)));
    uint32_t room = r.below(5) == 0 ? r.below(3) : r.below(40000);
    // Four marker bytes lie before the output offset of 4 and four after the room. The checks
    // below look at the nearest one on each side.
    std::vector<uint8_t> piece(room + 8, 0xEE);
    uint32_t out_count = room;
    // in_count and out_count go in as what is available and come back as what was consumed and
    // produced.
    int result = inflate_raw(in.data(), static_cast<uint32_t>(pos), in_count, piece.data(), 4, out_count, state.get(), 0);
    EXPECT_LE(out_count, room);
    EXPECT_EQ(piece[3], 0xEE) << "wrote before the output offset";
    EXPECT_EQ(piece[4 + room], 0xEE) << "wrote past the output space";
    out.insert(out.end(), piece.begin() + 4, piece.begin() + 4 + out_count);
    last_result = result;
    // Returns before pos moves: on a data error in_count is left as given and does not say how
    // much was read.
    if (result == inflate_data_error) return out;
    pos += in_count;
    input_used = pos;
    if (result == inflate_finished) return out;
    // The input is used up and a call with room produced nothing, so no further call can help.
    // room > 0 matters, because a call without room produces nothing even when output is waiting.
    if (pos == in.size() && in_count == 0 && out_count == 0 && room > 0) return out;  // starved
  }
  ADD_FAILURE() << "no progress";
  return out;
}

TEST(Inflate_Raw, DecodesZlibStreamsCutAnywhere) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs = {
      {"empty", {}},
      {"words", corpus_words(120000, 1)},
      {"map", corpus_map(100, 90, 2)},
      {"records", corpus_records(3000, 3)},
      {"noise", corpus_noise(70000, 4)},
      {"zeros", std::vector<uint8_t>(100000, 0)},
  };
  struct Setting {
    int level, strategy;
  };
  // Level 0 gives stored blocks, Z_FIXED the fixed codes, Z_HUFFMAN_ONLY literals without matches,
  // and Z_RLE matches at distance 1 only. Together they reach the different block types and copy
  // paths.
  const Setting settings[] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY},
                              {9, Z_DEFAULT_STRATEGY}, {6, Z_FILTERED},         {6, Z_HUFFMAN_ONLY},
                              {6, Z_RLE},              {6, Z_FIXED}};
  // Rises with every round, so each stream is cut differently while the whole run stays
  // repeatable.
  uint64_t seed = 1;
  for (const auto& [name, data] : inputs) {
    for (const auto& s : settings) {
      SCOPED_TRACE(name + " level " + std::to_string(s.level) + " strategy " + std::to_string(s.strategy));
      auto z = zlib_deflate_raw(data, s.level, s.strategy);
      for (int round = 0; round < 3; ++round) {
        int result = 0;
        size_t used = 0;
        auto out = inflate_in_pieces(z, seed++, result, used);
        EXPECT_EQ(result, inflate_finished);
        EXPECT_EQ(used, z.size()) << "input used must be exact";
        ASSERT_EQ(out.size(), data.size());
        EXPECT_TRUE(out == data);
      }
      std::vector<uint8_t> whole;
      // The same stream also goes through the one-call helper, which has to give the same bytes.
      EXPECT_TRUE(inflate_bytes(z.data(), z.size(), whole));
      EXPECT_TRUE(whole == data);
    }
  }
}

TEST(Inflate_Raw, EmptyFixedBlockDecodesToNothing) {
  auto state = std::make_unique<Inflate_State>();
  // Read from the low bit, 0x03 is a final block (1) of the fixed type (1 in two bits). The end
  // code is seven zero bits, so the stream takes 10 bits and both bytes are used.
  uint8_t in[] = {0x03, 0x00};
  uint8_t out[16];
  uint32_t in_count = 2, out_count = sizeof out;
  EXPECT_EQ(inflate_raw(in, 0, in_count, out, 0, out_count, state.get(), 0), inflate_finished);
  EXPECT_EQ(out_count, 0u);
  EXPECT_EQ(in_count, 2u);
  // A finished state delivers nothing more.
  in_count = 2;
  out_count = sizeof out;
  EXPECT_EQ(inflate_raw(in, 0, in_count, out, 0, out_count, state.get(), 0), inflate_finished);
  EXPECT_EQ(out_count, 0u);
}

TEST(Inflate_Raw, FullOutputSuspendsAndTheNextCallContinues) {
  auto data = corpus_words(200000, 5);
  auto z = deflate_bytes(data.data(), data.size());
  auto state = std::make_unique<Inflate_State>();
  std::vector<uint8_t> out(65536);
  // The output space is smaller than the 200000 bytes of data, so the call has to stop because it
  // is full, not because input is missing.
  uint32_t in_count = static_cast<uint32_t>(z.size()), out_count = 65536;
  EXPECT_EQ(inflate_raw(z.data(), 0, in_count, out.data(), 0, out_count, state.get(), 1), inflate_suspended);
  EXPECT_EQ(out_count, 65536u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
  uint32_t used = in_count;
  // The caller moves on by what was consumed; only the unread bytes are offered again.
  in_count = static_cast<uint32_t>(z.size()) - used;
  // Room for one byte: it has to be data[65536], which shows that nothing was lost or repeated at
  // the break.
  out_count = 1;
  EXPECT_EQ(inflate_raw(z.data(), used, in_count, out.data(), 0, out_count, state.get(), 1), inflate_suspended);
  EXPECT_EQ(out_count, 1u);
  EXPECT_EQ(out[0], data[65536]);
}

struct Bits {
  // bit is the next free position in the last byte, and 0 means that a new byte is needed. Values
  // go in lowest bit first: put(1, 1) then put(2, 2) gives 0x05.
  std::vector<uint8_t> bytes;
  int bit = 0;
  void put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      if (bit == 0) bytes.push_back(0);
      bytes.back() |= ((v >> i) & 1) << bit;
      bit = (bit + 1) & 7;
    }
  }
  // Huffman codes go most significant bit first.
  void code(uint32_t c, int n) {
    for (int i = n - 1; i >= 0; --i) put((c >> i) & 1, 1);
  }
};

// Decodes in a single call. room limits the output, and out is cut to the bytes delivered, also
// when the result is an error.
int decode_all(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int mode = 0, uint32_t room = 100000) {
  auto state = std::make_unique<Inflate_State>();
  out.assign(room, 0);
  uint32_t in_count = static_cast<uint32_t>(in.size()), out_count = room;
  int r = inflate_raw(in.data(), 0, in_count, out.data(), 0, out_count, state.get(), mode);
  out.resize(out_count);
  return r;
}

// A dynamic block header: every code length coded as a plain code-length symbol, with a
// complete code-length code of sixteen 4-bit codes.
void dynamic_header(Bits& b, bool final, const std::vector<int>& lit, const std::vector<int>& dist) {
  b.put(final, 1);
  b.put(2, 2);
  // The counts are stored less their minimum, 257 for literals and lengths and 1 for distances, so
  // shorter vectors must not be passed.
  b.put(static_cast<uint32_t>(lit.size() - 257), 5);
  b.put(static_cast<uint32_t>(dist.size() - 1), 5);
  b.put(14, 4);  // 18 code-length lengths, in the order 16,17,18,0,8,7,9,6,10,5,11,4,12,3,13,2,14,1
  const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
  // Leaving out 13 and 14 gives sixteen symbols of 4 bits, which fill the code exactly. 15 would
  // be the nineteenth length and is not sent.
  for (int sym : order) b.put(sym == 13 || sym == 14 ? 0 : 4, 3);
  // Codes of equal length are handed out in symbol order, so the position in sorted is the code:
  // 12 gets 12 and 16 gets 13. Lengths 13 to 15 have no code, so lit and dist may only hold
  // lengths up to 12.
  auto cl = [&](int sym) {
    const int sorted[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18};
    for (int i = 0; i < 16; ++i)
      if (sorted[i] == sym) return i;
    return -1;
  };
  for (int l : lit) b.code(cl(l), 4);
  for (int l : dist) b.code(cl(l), 4);
}

TEST(Inflate_Raw, DataErrors) {
  std::vector<uint8_t> out;
  {
    SCOPED_TRACE("block type 3");
    Bits b;
    b.put(1, 1);
    b.put(3, 2);
    // Spare bits keep the decoder from running out of input before it meets the error; in mode 0
    // that would end as suspended instead.
    b.put(0, 16);
    EXPECT_EQ(decode_all(b.bytes, out), inflate_data_error);
  }
  {
    SCOPED_TRACE("stored NLEN not the complement");
    // A final stored block of length 0x0003. Its complement is 0xFFFC, but the bytes give 0xFEFC;
    // changing one byte to 0xFF makes the same block valid.
    std::vector<uint8_t> s = {0x01, 0x03, 0x00, 0xFC, 0xFE, 'a', 'b', 'c'};
    EXPECT_EQ(decode_all(s, out), inflate_data_error);
    s[4] = 0xFF;
    EXPECT_EQ(decode_all(s, out), inflate_finished);
    EXPECT_EQ(out, (std::vector<uint8_t>{'a', 'b', 'c'}));
  }
  {
    SCOPED_TRACE("HLIT above 286");
    Bits b;
    b.put(1, 1);
    b.put(2, 2);
    // 30 + 257 = 287 codes, one above the limit.
    b.put(30, 5);
    b.put(0, 5);
    b.put(0, 4);
    b.put(0, 32);
    EXPECT_EQ(decode_all(b.bytes, out), inflate_data_error);
  }
  {
    SCOPED_TRACE("HDIST above 30");
    Bits b;
    b.put(1, 1);
    b.put(2, 2);
    b.put(0, 5);
    // 30 + 1 = 31 distance codes, one above the limit.
    b.put(30, 5);
    b.put(0, 4);
    b.put(0, 32);
    EXPECT_EQ(decode_all(b.bytes, out), inflate_data_error);
  }
  {
    SCOPED_TRACE("over-full code-length code");
    Bits b;
    b.put(1, 1);
    b.put(2, 2);
    b.put(0, 5);
    b.put(0, 5);
    b.put(0, 4);
    // The count field of 0 means four lengths, for symbols 16, 17, 18 and 0. Three of them get
    // length 1, but only two 1-bit codes exist.
    b.put(1, 3);
    b.put(1, 3);
    b.put(1, 3);
    b.put(0, 3);
    b.put(0, 32);
    EXPECT_EQ(decode_all(b.bytes, out), inflate_data_error);
  }
  {
    SCOPED_TRACE("incomplete literal code with two codes");
    std::vector<int> lit(257, 0), dist(1, 0);
    // Two 2-bit codes use half of the code space, and the other half has no meaning.
    lit['a'] = 2;
    lit[256] = 2;
    Bits b;
    dynamic_header(b, true, lit, dist);
    b.put(0, 16);
    EXPECT_EQ(decode_all(b.bytes, out), inflate_data_error);
  }
  {
    SCOPED_TRACE("repeat with no previous length");
    Bits b;
    b.put(1, 1);
    b.put(2, 2);
    b.put(0, 5);
    b.put(0, 5);
    b.put(0, 4);
    // code-length code: 16 and 17 and 18 length 2, 0 length 2 -> complete (4 codes of 2).
    b.put(2, 3);
    b.put(2, 3);
    b.put(2, 3);
    b.put(2, 3);
    // Symbol 16 repeats the length before it, but it comes first, so there is nothing to repeat.
    b.code(1, 2);  // symbol 16 (sorted: 0->00, 16->01, 17->10, 18->11)
    b.put(0, 2);
    b.put(0, 16);
    EXPECT_EQ(decode_all(b.bytes, out), inflate_data_error);
  }
  {
    SCOPED_TRACE("run past the total");
    Bits b;
    b.put(1, 1);
    b.put(2, 2);
    b.put(0, 5);
    b.put(0, 5);
    b.put(0, 4);
    b.put(2, 3);
    b.put(2, 3);
    b.put(2, 3);
    b.put(2, 3);
    // The header announces 257 + 1 = 258 lengths. Each run covers 138, so the second one already
    // reaches 276.
    for (int i = 0; i < 3; ++i) {
      b.code(3, 2);  // 18: 11 + 127 zeros
      b.put(127, 7);
    }
    b.put(0, 16);
    EXPECT_EQ(decode_all(b.bytes, out), inflate_data_error);
  }
  {
    SCOPED_TRACE("distance codes 30 and 31");
    Bits b;
    b.put(1, 1);
    b.put(1, 2);
    b.code(0x01, 7);  // length symbol 257 (fixed code 0000001): length 3
    // The fixed distance code has 5 bits and can therefore express 30, but the format gives that
    // code no distance.
    b.code(30, 5);
    b.put(0, 16);
    EXPECT_EQ(decode_all(b.bytes, out), inflate_data_error);
  }
  {
    SCOPED_TRACE("length symbol 286");
    Bits b;
    b.put(1, 1);
    b.put(1, 2);
    b.code(0xC6, 8);  // 286 in the fixed code (280..287 are 11000000 + n)
    b.put(0, 16);
    EXPECT_EQ(decode_all(b.bytes, out), inflate_data_error);
  }
}

TEST(Inflate_Raw, DataErrorDeliversWhatWasDecodedFirst) {
  Bits b;
  // The first block is valid and not final, so two bytes are decoded before the second block
  // fails.
  b.put(0, 1);
  b.put(1, 2);
  b.code(0x30 + 'h', 8);
  b.code(0x30 + 'i', 8);
  b.code(0, 7);  // end of block
  b.put(1, 1);
  b.put(3, 2);  // bad block type
  b.put(0, 16);
  std::vector<uint8_t> out;
  auto state = std::make_unique<Inflate_State>();
  out.assign(100, 0);
  uint32_t in_count = static_cast<uint32_t>(b.bytes.size()), out_count = 100;
  EXPECT_EQ(inflate_raw(b.bytes.data(), 0, in_count, out.data(), 0, out_count, state.get(), 0), inflate_data_error);
  EXPECT_EQ(out_count, 2u);
  EXPECT_EQ(in_count, b.bytes.size()) << "left as given";
  EXPECT_EQ(out[0], 'h');
  EXPECT_EQ(out[1], 'i');
}

TEST(Inflate_Raw, Length258AtDistance1) {
  Bits b;
  b.put(1, 1);
  b.put(1, 2);
  // One literal, then 258 copies of the byte just written, makes the 259 bytes expected. The copy
  // has to read its own output as it goes.
  b.code(0x30 + 'z', 8);
  b.code(0xC5, 8);  // 285: length 258
  b.code(0, 5);     // distance 1
  b.code(0, 7);
  std::vector<uint8_t> out;
  EXPECT_EQ(decode_all(b.bytes, out), inflate_finished);
  EXPECT_EQ(out, std::vector<uint8_t>(259, 'z'));
}

TEST(Inflate_Raw, SingleDistanceCodeOfLengthOne) {
  // The literal code is complete: 1/2 + 1/4 + 1/4. The distance code has a single 1-bit code and
  // is incomplete, which the format allows in this one case. The result is 'a' plus a match of 3.
  std::vector<int> lit(258, 0), dist(1, 1);
  lit['a'] = 2;
  lit[256] = 2;
  lit[257] = 1;
  Bits b;
  dynamic_header(b, true, lit, dist);
  b.code(2, 2);  // 'a' (sorted: 257 -> 0, 'a' -> 10, 256 -> 11)
  b.code(0, 1);  // 257: length 3
  b.code(0, 1);  // distance code 0: 1
  b.code(3, 2);  // end of block
  std::vector<uint8_t> out;
  EXPECT_EQ(decode_all(b.bytes, out), inflate_finished);
  EXPECT_EQ(out, std::vector<uint8_t>(4, 'a'));
}

TEST(Inflate_Raw, CutShortStreams) {
  auto data = corpus_words(50000, 6);
  auto z = deflate_bytes(data.data(), data.size());
  z.resize(z.size() / 2);
  // Mode 1 goes on with 0xFF bytes until the output is full or the data is invalid.
  std::vector<uint8_t> out;
  int r = decode_all(z, out, 1, 200000);
  // What the 0xFF filler decodes to depends on where the cut fell, so both endings are accepted.
  EXPECT_TRUE(r == inflate_data_error || (r == inflate_suspended && out.size() == 200000u)) << r;
  // Compares only an early part, which comes from real input and not from the filler.
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 10000, out.begin()));
  // Mode 0 suspends with everything decodable delivered.
  r = decode_all(z, out, 0, 200000);
  EXPECT_EQ(r, inflate_suspended);
  EXPECT_LT(out.size(), data.size());
  EXPECT_GT(out.size(), 10000u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
}

}  // namespace

namespace {

// A fixed-code stream written symbol by symbol, with the bytes it must decode to.
struct Fixed_Writer {
  Bits b;
  std::vector<uint8_t> expected;
  // Opens the only block, marked final and using the fixed codes.
  Fixed_Writer() {
    b.put(1, 1);
    b.put(1, 2);
  }
  void literal(uint8_t v) {
    // Values below 144 take 8 bits starting at 0x30, the others 9 bits starting at 0x190; 200
    // becomes 0x190 + 56.
    if (v < 144) b.code(0x30 + v, 8);
    else b.code(0x190 + (v - 144), 9);
    expected.push_back(v);
  }
  void symbol(int sym) {
    // Symbols 256 to 279 take 7 bits counted from 0, those from 280 take 8 bits counted from 0xC0;
    // 285 becomes 0xC5.
    if (sym < 280) b.code(sym - 256, 7);
    else b.code(0xC0 + (sym - 280), 8);
  }
  // len must be 3 to 258 and dist 1 to 32768, or the downward searches leave the tables. Length 20
  // has base 19 at index 12, so symbol 269 and 1 in two extra bits. Distance 100 has base 97 at
  // code 13, so 3 in five extra bits.
  void match(uint32_t len, uint32_t dist) {
    static const uint16_t lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint8_t lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const uint16_t dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint8_t dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    int l = 28;
    while (lbase[l] > len) --l;
    if (len == 258) l = 28;
    else if (l == 28) l = 27;
    symbol(257 + l);
    b.put(len - lbase[l], lext[l]);
    int d = 29;
    while (dbase[d] > dist) --d;
    b.code(d, 5);
    b.put(dist - dbase[d], dext[d]);
    // Byte by byte, as the format defines it; before the start the window holds zeros.
    for (uint32_t i = 0; i < len; ++i) {
      // at is taken anew for each byte, so when dist is less than len the copy reads bytes it has
      // just added.
      size_t at = expected.size();
      expected.push_back(at >= dist ? expected[at - dist] : 0);
    }
  }
  std::vector<uint8_t> finish() {
    symbol(256);
    // These bits leave spare bytes behind the end code, so the test below does not compare the
    // input used with the stream size.
    b.put(0, 16);
    return b.bytes;
  }
};

TEST(Inflate_Raw, EveryDistanceAndLengthAroundTheRingEdges) {
  Fixed_Writer w;
  Corpus_Random r(42);
  // More than 32768 bytes, so even the largest distance refers to real output and never to the
  // time before the start.
  for (int i = 0; i < 40000; ++i) w.literal(static_cast<uint8_t>(r.next()));
  // Far references (the window's oldest bytes), short ones (overlapping patterns) and
  // everything between, many of them crossing the ring's end as the output grows.
  for (int round = 0; round < 3000; ++round) {
    uint32_t dist;
    // The last case relies on below(169) staying under 169: 32600 + 168 = 32768 is the largest
    // distance the format has.
    switch (round % 4) {
      case 0: dist = 32768 - r.below(16); break;
      case 1: dist = 1 + r.below(12); break;
      case 2: dist = 1 + r.below(32768); break;
      default: dist = 32600 + r.below(169); break;
    }
    // Every seventh match has the maximum length; with the short distances this gives long
    // overlapping copies.
    uint32_t len = round % 7 == 0 ? 258 : 3 + r.below(40);
    w.match(len, dist);
    if (round % 5 == 0) w.literal(static_cast<uint8_t>(r.next()));
  }
  auto stream = w.finish();
  std::vector<uint8_t> whole;
  ASSERT_TRUE(inflate_bytes(stream.data(), stream.size(), whole));
  EXPECT_TRUE(whole == w.expected);
  // The one-call result was checked above; now the pieces move the call borders to new places in
  // the window.
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    int result = 0;
    size_t used = 0;
    auto out = inflate_in_pieces(stream, seed, result, used);
    EXPECT_EQ(result, inflate_finished);
    EXPECT_TRUE(out == w.expected) << seed;
  }
}

}  // namespace
