// The compressor against zlib's raw inflate (an independent decoder) and against a plain
// token reader that shows which blocks and symbols it chose.
#include "app/core/deflate.h"
#include "app/core/inflate_raw.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>

#include "app/core/tests/deflate_tokens.h"
#include "testing/codec_corpus.h"

namespace {

using namespace testing_support;

// Window bits of -15 select raw DEFLATE: a 32 KB window with no zlib header and no checksum. The
// 64 spare bytes let a stream that decodes to too much show up as a longer result, and they keep
// the output buffer non-empty when nothing is expected.
std::vector<uint8_t> zlib_inflate_raw(const std::vector<uint8_t>& in, size_t expected) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  std::vector<uint8_t> out(expected + 64);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // The whole stream goes through in one call, so Z_STREAM_END comes back only if the end of the
  // final block was reached and the output fitted.
  int r = inflate(&z, Z_FINISH);
  EXPECT_EQ(r, Z_STREAM_END) << z.msg;
  out.resize(z.total_out);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the end of the stream";
  inflateEnd(&z);
  return out;
}

// Plants one known repeat in noise by copying `length` bytes from `first` to `second`. With 100
// and 20100 the match distance is 20000. The caller must keep second + length within size.
std::vector<uint8_t> repeat_at(size_t size, size_t first, size_t second, int length) {
  std::vector<uint8_t> v = corpus_noise(size, 77);
  for (int i = 0; i < length; ++i) v[second + i] = v[first + i];
  return v;
}

struct Case {
  const char* name;
  std::vector<uint8_t> data;
};

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"empty", {}});
  c.push_back({"one byte", {42}});
  c.push_back({"two bytes", {1, 2}});
  c.push_back({"300 equal", std::vector<uint8_t>(300, 'x')});
  // Both repeats lie 20000 bytes back, inside DEFLATE's 32768-byte window, so the distance is
  // legal and only the length differs between the two cases.
  c.push_back({"3-byte repeat far", repeat_at(30000, 100, 20100, 3)});
  c.push_back({"4-byte repeat far", repeat_at(30000, 100, 20100, 4)});
  c.push_back({"noise 10000", corpus_noise(10000, 1)});
  c.push_back({"noise 200000", corpus_noise(200000, 2)});
  c.push_back({"words 100000", corpus_words(100000, 3)});
  c.push_back({"map 128x128", corpus_map(128, 128, 4)});
  c.push_back({"records 5000", corpus_records(5000, 5)});
  c.push_back({"zeros 1000000", std::vector<uint8_t>(1000000, 0)});
  // Several of these sizes sit just below, on or just above 4096 and 32768, where an off-by-one in
  // buffer handling would show.
  for (size_t n : {4093u, 4094u, 4095u, 4096u, 4097u, 3837u, 3838u, 8192u, 32767u, 32768u, 32769u, 36866u})
    c.push_back({"words boundary", corpus_words(n, n)});
  // Runs crossing the ring's end: periodic data longer than the ring.
  std::vector<uint8_t> periodic(200000);
  // The remainder is taken before the XOR. The pattern repeats every 251 bytes, and the XOR value
  // steps up every 5000: byte 36 is 252 % 251 ^ 0 = 1, byte 5000 is 111 ^ 1 = 110. Long matches
  // are therefore broken at each step.
  for (size_t i = 0; i < periodic.size(); ++i) periodic[i] = static_cast<uint8_t>((i * 7) % 251 ^ (i / 5000));
  c.push_back({"periodic", periodic});
  std::vector<uint8_t> mixed;
  // Noise, words and map data take turns, so compressible and incompressible stretches meet inside
  // one stream.
  for (int part = 0; part < 12; ++part) {
    auto p = part % 3 == 0 ? corpus_noise(7000 + part * 331, part) : part % 3 == 1 ? corpus_words(20000, part)
                                                                                 : corpus_map(40, 40, part);
    mixed.insert(mixed.end(), p.begin(), p.end());
  }
  c.push_back({"mixed", mixed});
  return c;
}

// Each input is compressed under 3 block modes, 2 parse settings and 2 chain limits, 12 streams in
// all. Decoding with zlib as well catches an error that the compressor and the project's own
// decoder might share.
TEST(Deflate, EveryStreamInflatesWithZlibAndOurDecoder) {
  for (const auto& c : cases()) {
    for (int mode = 0; mode < 3; ++mode) {
      for (int parse : {0, 1}) {
        for (int chain : {75, 3}) {
          SCOPED_TRACE(std::string(c.name) + " block mode " + std::to_string(mode) + " parse " +
                       std::to_string(parse) + " chain " + std::to_string(chain));
          auto z = deflate_bytes(c.data.data(), c.data.size(), chain, mode, parse);
          EXPECT_EQ(zlib_inflate_raw(z, c.data.size()), c.data);
          std::vector<uint8_t> ours;
          EXPECT_TRUE(inflate_bytes(z.data(), z.size(), ours));
          EXPECT_EQ(ours, c.data);
        }
      }
    }
  }
}

// Read from the low bit up, 0x03 gives the final bit 1 and block type 1. The seven zero bits after
// that are the fixed code for end of block, which makes 10 bits, padded to two bytes.
TEST(Deflate, EmptyStreamIsExactly0300) {
  EXPECT_EQ(deflate_bytes(nullptr, 0), (std::vector<uint8_t>{0x03, 0x00}));
}

// The lengths add up as 1 + 258 + 41 = 300. 258 is the longest match DEFLATE can express, and
// distance 1 lets a match copy bytes that it has itself just produced.
TEST(Deflate, EqualBytesAreOneLiteralThenDistanceOneMatches) {
  std::vector<uint8_t> data(300, 'x');
  auto z = deflate_bytes(data.data(), data.size());
  auto blocks = deflate_test::Token_Reader(z).read_all();
  ASSERT_EQ(blocks.size(), 2u);
  const auto& t = blocks[0].tokens;
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].length, 0u);
  EXPECT_EQ(t[0].value, uint32_t{'x'});
  EXPECT_EQ(t[1].length, 258u);
  EXPECT_EQ(t[1].value, 1u);
  EXPECT_EQ(t[2].length, 41u);
  EXPECT_EQ(t[2].value, 1u);
  // The stream ends with an empty final block of fixed codes.
  EXPECT_TRUE(blocks[1].final);
  EXPECT_EQ(blocks[1].type, 1);
  EXPECT_TRUE(blocks[1].tokens.empty());
  EXPECT_FALSE(blocks[0].final);
}

// The token that codes input position `at`.
const deflate_test::Token* token_at(const std::vector<deflate_test::Block>& blocks, size_t at) {
  // Adds up the bytes each token covers. The result is null when `at` falls inside a match or past
  // the end, so callers must check it before use.
  size_t pos = 0;
  for (const auto& b : blocks)
    for (const auto& t : b.tokens) {
      if (pos == at) return &t;
      // A literal has length 0 in a token but still stands for one byte of input.
      pos += t.length ? t.length : 1;
      if (pos > at) return nullptr;
    }
  return nullptr;
}

// A distance of 20000 costs 13 extra bits on top of its code, so three literals are expected to
// win over a 3-byte match, while a 4-byte match is still taken.
TEST(Deflate, ThreeByteMatchesFarBackAreLiteralsFourByteOnesAreMatches) {
  for (int length : {3, 4}) {
    auto data = repeat_at(30000, 100, 20100, length);
    // Dynamic blocks only, so that noise is not stored and its symbols stay visible.
    auto z = deflate_bytes(data.data(), data.size(), 75, 1, 1);
    auto blocks = deflate_test::Token_Reader(z).read_all();
    const auto* t = token_at(blocks, 20100);
    ASSERT_NE(t, nullptr);
    if (length == 3) {
      EXPECT_EQ(t->length, 0u);
    } else {
      // The noise after the planted bytes may happen to agree as well, so the match can be longer
      // than 4 but not shorter.
      EXPECT_GE(t->length, 4u);
      EXPECT_EQ(t->value, 20000u);
    }
  }
}

// Two full blocks take 24576 symbols, the third takes the rest, and the fourth is the empty final
// block. The third is not measured, since chance matches in the noise can change its count.
// End-of-block symbols are not among the tokens.
TEST(Deflate, BlocksEndAt12288Symbols) {
  auto data = corpus_noise(30000, 9);
  auto z = deflate_bytes(data.data(), data.size(), 75, 1, 1);
  auto blocks = deflate_test::Token_Reader(z).read_all();
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].tokens.size(), 12288u);
  EXPECT_EQ(blocks[1].tokens.size(), 12288u);
  EXPECT_EQ(blocks[3].type, 1);
  EXPECT_TRUE(blocks[3].final);
  EXPECT_TRUE(blocks[3].tokens.empty());
}

TEST(Deflate, IncompressibleBlocksAreStored) {
  auto data = corpus_noise(10000, 10);
  auto z = deflate_bytes(data.data(), data.size());
  auto blocks = deflate_test::Token_Reader(z).read_all();
  // The 10000 bytes stay below the 12288-symbol limit, so one data block precedes the final one.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].type, 0);
  EXPECT_EQ(blocks[0].tokens.size(), 10000u);
  // 1 bit + 2 type bits + padding, LEN, NLEN, the bytes, then 10 bits of the final block.
  EXPECT_EQ(z.size(), 1u + 4u + 10000u + 2u);
  // A short incompressible block is stored too when that is cheapest.
  auto small = corpus_noise(100, 11);
  auto zs = deflate_bytes(small.data(), small.size());
  EXPECT_EQ(deflate_test::Token_Reader(zs).read_all()[0].type, 0);
  // Short compressible text is coded, fixed or dynamic.
  std::string text = "abcabcabcabcabcabc hello hello hello";
  auto zt = deflate_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_NE(deflate_test::Token_Reader(zt).read_all()[0].type, 0);
}

// The input becomes one literal and matches at distance 1, so a single distance symbol is in use.
// It still needs a one-bit code, because length 0 would mark it as unused.
TEST(Deflate, SingleDistanceCodeHasLengthOne) {
  std::vector<uint8_t> data(1000, 'q');
  auto z = deflate_bytes(data.data(), data.size(), 75, 1, 1);
  auto blocks = deflate_test::Token_Reader(z).read_all();
  ASSERT_EQ(blocks[0].type, 2);
  int used = 0;
  for (auto l : blocks[0].dist_lengths)
    if (l) {
      ++used;
      EXPECT_EQ(l, 1);
    }
  EXPECT_EQ(used, 1);
}

// Copies the bytes, because the compressor fills the same output buffer again for the next call.
// Returning 0 lets it go on.
int collect(void* context, const uint8_t* bytes, uint32_t count) {
  auto* calls = static_cast<std::vector<std::vector<uint8_t>>*>(context);
  calls->emplace_back(bytes, bytes + count);
  return 0;
}

TEST(Deflate, OutputOnlyDependsOnTheBytesNotOnHowTheyArrive) {
  auto data = corpus_words(150000, 12);
  auto whole = deflate_bytes(data.data(), data.size());
  Corpus_Random r(99);
  auto w = std::make_unique<Deflate_Workspace>();
  std::vector<uint8_t> buffer(333);
  std::vector<std::vector<uint8_t>> calls;
  // The settings 75, 2 and 1 must agree with what deflate_bytes uses by default, or the two
  // streams could differ for reasons other than the input pieces.
  ASSERT_EQ(deflate_init(w.get(), 75, 2, 1, buffer.data(), 333, collect, &calls), 0);
  size_t pos = 0;
  while (pos < data.size()) {
    size_t n = std::min<size_t>(data.size() - pos, r.below(9000));
    EXPECT_EQ(deflate_write(w.get(), data.data() + pos, static_cast<uint32_t>(n), 0), 0);
    pos += n;
  }
  // The final call brings no new bytes. It flushes what is still held back and reports the end
  // with 1, where the earlier calls returned 0.
  EXPECT_EQ(deflate_write(w.get(), nullptr, 0, 1), 1);
  std::vector<uint8_t> joined;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (i + 1 < calls.size()) {
      EXPECT_EQ(calls[i].size(), 333u) << "only the last output call is short";
    }
    joined.insert(joined.end(), calls[i].begin(), calls[i].end());
  }
  EXPECT_EQ(joined, whole);
}

// Follows the mark through a workspace's life: writing works only between deflate_init and the
// final call or deflate_end, and returns 2 outside that span.
TEST(Deflate, WorkspaceMarksAndResults) {
  auto w = std::make_unique<Deflate_Workspace>();
  uint8_t buffer[64];
  uint8_t byte = 1;
  EXPECT_EQ(deflate_write(nullptr, &byte, 1, 0), 2);
  EXPECT_EQ(deflate_write(w.get(), &byte, 1, 0), 2) << "never prepared";
  std::vector<std::vector<uint8_t>> calls;
  EXPECT_EQ(deflate_init(w.get(), 75, 2, 1, buffer, sizeof buffer, collect, &calls), 0);
  EXPECT_EQ(w->mark, deflate_mark_valid);
  EXPECT_EQ(deflate_write(w.get(), &byte, 1, 0), 0);
  EXPECT_EQ(deflate_write(w.get(), nullptr, 0, 1), 1);
  EXPECT_EQ(w->mark, deflate_mark_ended);
  EXPECT_EQ(deflate_write(w.get(), &byte, 1, 0), 2) << "after the final call";
  auto w2 = std::make_unique<Deflate_Workspace>();
  deflate_init(w2.get(), 75, 2, 1, buffer, sizeof buffer, collect, &calls);
  deflate_end(w2.get());
  EXPECT_EQ(deflate_write(w2.get(), &byte, 1, 1), 2);
  // Out-of-range chain limits are clamped.
  deflate_init(w2.get(), 0, 2, 1, buffer, sizeof buffer, collect, &calls);
  EXPECT_EQ(w2->chain_limit, 1u);
  deflate_init(w2.get(), 99999, 2, 1, buffer, sizeof buffer, collect, &calls);
  EXPECT_EQ(w2->chain_limit, 1500u);
}

int refuse(void*, const uint8_t*, uint32_t) { return 1; }

// The noise fills several blocks and far exceeds the 256-byte buffer, so output is due during the
// first write. Its 1 reports the refusal, not a finished stream, as the final flag is 0. The
// workspace then rejects further writes with 2.
TEST(Deflate, RefusedOutputStopsTheCall) {
  auto data = corpus_noise(50000, 13);
  auto w = std::make_unique<Deflate_Workspace>();
  uint8_t buffer[256];
  deflate_init(w.get(), 75, 2, 1, buffer, sizeof buffer, refuse);
  EXPECT_EQ(deflate_write(w.get(), data.data(), static_cast<uint32_t>(data.size()), 0), 1);
  EXPECT_EQ(deflate_write(w.get(), data.data(), 10, 1), 2);
}

}  // namespace
