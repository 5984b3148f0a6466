// The compressed stream: field round trips, the raw prefix, the refill rules, attach, the
// failure flags, and zlib reading what the stream wrote.
#include "app/core/compressed_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testing/codec_corpus.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"

namespace {

using testing_support::Temp_Dir;
using testing_support::zlib_inflate_raw;

// Reads the whole file as it lies on disk, without the stream under test. A file that cannot be
// opened gives an empty vector.
std::vector<uint8_t> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's content, so nothing of a longer earlier version is left behind. The bytes
// are flushed when out goes out of scope, before the caller opens the file again.
void spit(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class Compressed_Stream : public ::testing::Test {
 protected:
  // These are globals shared by all streams, and a failure flag once set stays set. Without the
  // reset, a test that provokes a failure would spoil the checks of the next one.
  void SetUp() override {
    compression_enabled = 1;
    stream_write_failed = 0;
    stream_read_failed = 0;
  }
  std::string file(const char* name) const { return (dir.path() / name).string(); }
  Temp_Dir dir;
};

// Writes one field of each kind, checks the bytes on disk with zlib, then reads the fields back in
// the same order. The file holds no types or names, so a reader that changes the order gets wrong
// values.
TEST_F(Compressed_Stream, FieldsOfEveryWidthRoundTripAfterARawPrefix) {
  const std::string path = file("fields.bin");
  int h = compressed_stream::open_write(path);
  ASSERT_GE(h, 0);
  EXPECT_EQ(compressed_stream::current_handle(), h);
  // Eight bytes: seven characters and the terminator, which lets the prefix be compared as a C
  // string below.
  compressed_stream::write_raw(h, "VER 1.1", 8);
  compressed_stream::write_u8(h, 0xAB);
  compressed_stream::write_i8(h, -5);
  compressed_stream::write_u16(h, 0xBEEF);
  compressed_stream::write_i16(h, -12345);
  compressed_stream::write_u32(h, 0xDEADBEEF);
  compressed_stream::write_i32(h, -1234567890);
  compressed_stream::write_f32(h, 3.25f);
  compressed_stream::write_f32(h, -0.0f);
  compressed_stream::write_counted_text(h, "hello");
  compressed_stream::write_counted_text(h, "");
  // Twelve letters into a field of 8 bytes: reading gives "abcdefg", since one byte is kept for
  // the terminator.
  compressed_stream::write_fixed_text(h, "abcdefghijkl", 8);
  EXPECT_EQ(compressed_stream::close(h), 0);
  EXPECT_EQ(compressed_stream::current_handle(), -1);
  EXPECT_EQ(stream_write_failed, 0);

  auto bytes = slurp(path);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data())), "VER 1.1");
  // The compressed part is plain raw DEFLATE with explicit little-endian fields.
  auto fields = zlib_inflate_raw(bytes.data() + 8, bytes.size() - 8);
  // The first five fields low byte first: AB; FB for -5; EF BE; C7 CF for -12345; EF BE AD DE.
  // That makes 10 bytes.
  const std::vector<uint8_t> expected_head = {0xAB, 0xFB, 0xEF, 0xBE, 0xC7, 0xCF, 0xEF, 0xBE, 0xAD, 0xDE};
  ASSERT_GE(fields.size(), expected_head.size());
  EXPECT_TRUE(std::equal(expected_head.begin(), expected_head.end(), fields.begin()));
  // "hello": length 6 counting the NUL.
  const size_t text_at = 10 + 4 + 8;
  EXPECT_EQ(fields[text_at], 6);
  EXPECT_EQ(fields[text_at + 1], 0);
  // From byte 22 on: a 2-byte length and 6 bytes for "hello", a 2-byte length and the lone
  // terminator for the empty text, then the fixed 8 bytes, 41 in all.
  EXPECT_EQ(fields.size(), text_at + 2 + 6 + 2 + 1 + 8);

  h = compressed_stream::open_read(path);
  ASSERT_GE(h, 0);
  char prefix[8];
  EXPECT_EQ(compressed_stream::read_raw(h, prefix, 8), 8);
  EXPECT_STREQ(prefix, "VER 1.1");
  EXPECT_EQ(compressed_stream::read_u8(h), 0xAB);
  EXPECT_EQ(compressed_stream::read_i8(h), -5);
  EXPECT_EQ(compressed_stream::read_u16(h), 0xBEEF);
  EXPECT_EQ(compressed_stream::read_i16(h), -12345);
  EXPECT_EQ(compressed_stream::read_u32(h), 0xDEADBEEFu);
  EXPECT_EQ(compressed_stream::read_i32(h), -1234567890);
  EXPECT_EQ(compressed_stream::read_f32(h), 3.25f);
  float nz = compressed_stream::read_f32(h);
  // Negative zero compares equal to zero, so only the sign bit shows that it survived.
  EXPECT_TRUE(nz == 0.0f && std::signbit(nz));
  EXPECT_EQ(compressed_stream::read_counted_text(h), "hello");
  EXPECT_EQ(compressed_stream::read_counted_text(h), "");
  EXPECT_EQ(compressed_stream::read_fixed_text(h, 8), "abcdefg");
  EXPECT_EQ(stream_read_failed, 0);
  // Past the end: zeros and the failure flag.
  EXPECT_EQ(compressed_stream::read_u32(h), 0u);
  EXPECT_EQ(stream_read_failed, 1);
  compressed_stream::close(h);
}

// The compressor adds its final block only when something was written through it. A file of raw
// writes alone is exactly those bytes, with nothing appended on closing.
TEST_F(Compressed_Stream, OnlyRawWritesLeaveNoCompressedPart) {
  const std::string path = file("raw.bin");
  int h = compressed_stream::open_write(path);
  compressed_stream::write_raw(h, "abcd", 4);
  compressed_stream::close(h);
  EXPECT_EQ(slurp(path), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
  // One compressed byte still ends with the compressor's final block.
  h = compressed_stream::open_write(path);
  compressed_stream::write_u8(h, 7);
  compressed_stream::close(h);
  auto bytes = slurp(path);
  EXPECT_EQ(zlib_inflate_raw(bytes.data(), bytes.size()), std::vector<uint8_t>{7});
}

// Fields are stored back to back without tags or padding, so two 32-bit writes can be read as one
// run of eight bytes. 0x04030201 comes out as 1, 2, 3, 4.
TEST_F(Compressed_Stream, FieldBoundariesDoNotExist) {
  const std::string path = file("bounds.bin");
  int h = compressed_stream::open_write(path);
  compressed_stream::write_u32(h, 0x04030201);
  compressed_stream::write_u32(h, 0x08070605);
  compressed_stream::close(h);
  h = compressed_stream::open_read(path);
  uint8_t eight[8];
  compressed_stream::read(h, eight, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(eight[i], i + 1);
  compressed_stream::close(h);
}

// Moves far more data than one field through the stream, in sizes that differ between writing and
// reading, so refills happen in many positions. The seeds are fixed and each run uses the same
// sizes.
TEST_F(Compressed_Stream, LargeReadsAndPieceBoundaries) {
  auto data = testing_support::corpus_records(30000, 7);  // 810,000 bytes
  const std::string path = file("large.bin");
  int h = compressed_stream::open_write(path);
  // Written in uneven fields.
  size_t pos = 0;
  testing_support::Corpus_Random r(5);
  while (pos < data.size()) {
    // At least 1 byte a turn, so the loop always advances, and never more than what is left.
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(data.size() - pos, 1 + r.below(100000)));
    compressed_stream::write(h, data.data() + pos, n);
    pos += n;
  }
  compressed_stream::close(h);
  EXPECT_EQ(stream_write_failed, 0);
  auto bytes = slurp(path);
  // However the writes were cut, the file is one DEFLATE stream that zlib decodes to the same
  // bytes.
  EXPECT_EQ(zlib_inflate_raw(bytes.data(), bytes.size()), data);

  h = compressed_stream::open_read(path);
  std::vector<uint8_t> got(data.size());
  // 200,000 bytes at position 0, then exactly up to a piece end, then the rest in odd sizes.
  compressed_stream::read(h, got.data(), 200000);
  size_t at = 200000;
  // The distance from byte 200,000 to the next multiple of buffer_size. Were the position already
  // on a multiple, this would be one whole piece, not 0.
  uint32_t to_piece_end = static_cast<uint32_t>(compressed_stream::buffer_size - at % compressed_stream::buffer_size);
  compressed_stream::read(h, got.data() + at, to_piece_end);
  at += to_piece_end;
  while (at < got.size()) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(got.size() - at, 1 + r.below(70000)));
    compressed_stream::read(h, got.data() + at, n);
    at += n;
  }
  EXPECT_EQ(stream_read_failed, 0);
  EXPECT_TRUE(got == data);
  compressed_stream::close(h);
}

// Small fields are taken from the piece in place: each width, started at every offset
// around a piece end, must give the bytes the file holds there, the next piece's included.
TEST_F(Compressed_Stream, SmallFieldsAcrossPieceEnds) {
  // Two pieces and a margin: the furthest field checked ends 23 bytes before the end of the second
  // piece.
  std::vector<uint8_t> data(2 * compressed_stream::buffer_size + 64);
  // i * 7 alone repeats every 256 bytes, so equal places in two pieces could hold equal bytes and
  // hide a stale read. The second term shifts the pattern: byte 0 is 0, byte 256 is 1.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 251);
  const std::string path = file("fields.bin");
  int h = compressed_stream::open_write(path);
  compressed_stream::write(h, data.data(), static_cast<uint32_t>(data.size()));
  compressed_stream::close(h);
  // Works out the expected field from the source bytes, low byte first, independently of the
  // stream's own reading code.
  const auto le = [&](size_t at, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= uint32_t(data[at + size_t(i)]) << (8 * i);
    return v;
  };
  for (const int width : {1, 2, 4}) {
    // Seven starting points, from 5 bytes before the piece end to 1 after it. With width 4 and the
    // first start, the second field begins on the last byte of the piece and takes three bytes
    // from the next.
    for (size_t lead = compressed_stream::buffer_size - 5; lead <= compressed_stream::buffer_size + 1; ++lead) {
      // Opened afresh for every case, so that lead counts from the first byte of the data.
      h = compressed_stream::open_read(path);
      std::vector<uint8_t> skipped(lead);
      compressed_stream::read(h, skipped.data(), static_cast<uint32_t>(lead));
      // Three fields in a row, then one from the middle of the next piece.
      for (size_t at = lead; at < lead + 3 * size_t(width); at += size_t(width)) {
        const uint32_t got = width == 1   ? compressed_stream::read_u8(h)
                             : width == 2 ? compressed_stream::read_u16(h)
                                          : compressed_stream::read_u32(h);
        EXPECT_EQ(got, le(at, width)) << "width " << width << " at " << at;
      }
      std::vector<uint8_t> rest(compressed_stream::buffer_size - 40);
      compressed_stream::read(h, rest.data(), static_cast<uint32_t>(rest.size()));
      const size_t at = lead + 3 * size_t(width) + rest.size();
      // A byte lost or taken twice at the piece end would shift the position, and this later field
      // would no longer match.
      EXPECT_EQ(compressed_stream::read_u32(h), le(at, 4)) << "width " << width << " lead " << lead;
      EXPECT_EQ(stream_read_failed, 0);
      compressed_stream::close(h);
    }
  }
}

// The data fills exactly one piece, the case where "buffer used up" and "data used up" fall
// together. Reading the last byte leaves the flag at 0; only asking for a byte beyond it sets the
// flag.
TEST_F(Compressed_Stream, ReadingExactlyToTheEndIsNoFailure) {
  const std::string path = file("exact.bin");
  std::vector<uint8_t> data(compressed_stream::buffer_size, 9);
  int h = compressed_stream::open_write(path);
  compressed_stream::write(h, data.data(), static_cast<uint32_t>(data.size()));
  compressed_stream::close(h);
  h = compressed_stream::open_read(path);
  std::vector<uint8_t> got(data.size());
  EXPECT_FALSE(compressed_stream::at_end(h));
  compressed_stream::read(h, got.data(), static_cast<uint32_t>(got.size()) - 1);
  EXPECT_FALSE(compressed_stream::at_end(h)) << "one byte is left";
  compressed_stream::read(h, got.data() + got.size() - 1, 1);
  EXPECT_TRUE(compressed_stream::at_end(h)) << "a whole piece read";
  EXPECT_EQ(stream_read_failed, 0) << "asking is no read";
  EXPECT_EQ(got, data);
  compressed_stream::read_u8(h);
  EXPECT_EQ(stream_read_failed, 1);
  compressed_stream::close(h);
}

// Each damaged file must open, read without a crash and report the damage through the flag. What
// decoded before the damage may be kept, and the rest of the caller's buffer must be zeroed.
TEST_F(Compressed_Stream, DamagedFilesReadAsZerosWithTheFlagSet) {
  auto data = testing_support::corpus_words(300000, 8);
  const std::string path = file("good.bin");
  int h = compressed_stream::open_write(path);
  compressed_stream::write(h, data.data(), static_cast<uint32_t>(data.size()));
  compressed_stream::close(h);
  auto bytes = slurp(path);

  struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Damage> damages;
  damages.push_back({"cut in half", {bytes.begin(), bytes.begin() + bytes.size() / 2}});
  damages.push_back({"cut to one byte", {bytes.begin(), bytes.begin() + 1}});
  damages.push_back({"empty", {}});
  auto bad_type = bytes;
  // In DEFLATE, bit 0 of the first byte marks the last block and bits 1 and 2 give the block type.
  // Setting both gives type 3, which is reserved, so decoding fails before any output.
  bad_type[0] |= 0x06;  // first block type 3
  damages.push_back({"bad block type", bad_type});
  auto flipped = bytes;
  for (size_t i = 100; i < flipped.size(); i += 997) flipped[i] ^= 0x5A;
  damages.push_back({"flipped bytes", flipped});
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    const std::string bad = file("bad.bin");
    spit(bad, d.bytes);
    // Cleared for each case, or the flag left by the one before would make this one pass.
    stream_read_failed = 0;
    h = compressed_stream::open_read(bad);
    ASSERT_GE(h, 0);
    // Opening does not report damage, even for an empty file; it shows at the first read.
    EXPECT_EQ(stream_read_failed, 0);
    // Filled with 0xEE so that bytes the stream left untouched would fail the zero check below.
    std::vector<uint8_t> got(data.size(), 0xEE);
    compressed_stream::read(h, got.data(), static_cast<uint32_t>(got.size()));
    compressed_stream::close(h);
    // Raw DEFLATE has no checksum: flipped bytes may still decode, to other bytes.
    if (std::string(d.name) == "flipped bytes") {
      EXPECT_TRUE(stream_read_failed == 1 || got != data);
      continue;
    }
    EXPECT_EQ(stream_read_failed, 1);
    // Whatever could not be decoded is zero, never left-over bytes.
    size_t good = 0;
    while (good < got.size() && got[good] == data[good]) ++good;
    EXPECT_TRUE(std::all_of(got.begin() + good, got.end(), [](uint8_t b) { return b == 0; }));
  }
}

// A stream that lost only its last bytes may still give every field it is asked for; it
// is reported damaged all the same, and a whole one is not.
TEST_F(Compressed_Stream, AStreamCutAtItsEndIsDamagedThoughItsFieldsRead) {
  const std::string path = file("tail.bin");
  int h = compressed_stream::open_write(path);
  for (int32_t i = 0; i < 200; ++i) compressed_stream::write_i32(h, i * 7);
  compressed_stream::close(h);
  auto bytes = slurp(path);
  // Cut 0 is the control: the whole stream must not be called damaged.
  for (size_t cut : {size_t(0), size_t(1), size_t(3)}) {
    SCOPED_TRACE(cut);
    const std::string part = file("part.bin");
    spit(part, {bytes.begin(), bytes.end() - std::ptrdiff_t(cut)});
    h = compressed_stream::open_read(part);
    ASSERT_GE(h, 0);
    // The values are dropped on purpose. Depending on the cut they may all be right, and the test
    // is about the report that follows.
    for (int32_t i = 0; i < 200; ++i) compressed_stream::read_i32(h);
    // Asked after the last field, when only the end of the stream remains to be checked.
    EXPECT_EQ(compressed_stream::damaged(h), cut != 0);
    compressed_stream::close(h);
  }
}

// The outer file is 4 bytes of its own, the inner stream, then 3 foreign bytes. The stream starts
// at the handle's current position, so the caller seeks to 4 first, and the count tells it how
// many compressed bytes are its own.
TEST_F(Compressed_Stream, AttachReadsAStreamInsideAnotherFile) {
  const std::string inner = file("inner.bin");
  int h = compressed_stream::open_write(inner);
  compressed_stream::write_u32(h, 0x11223344);
  compressed_stream::write_counted_text(h, "scenario");
  compressed_stream::close(h);
  auto part = slurp(inner);
  std::vector<uint8_t> outer = {'C', 'P', 'N', 0};
  outer.insert(outer.end(), part.begin(), part.end());
  outer.insert(outer.end(), {0xFF, 0xFF, 0xFF});  // whatever follows in the file
  const std::string path = file("outer.cpn");
  spit(path, outer);

  int fh = file_open(path, file_read_only | file_binary);
  ASSERT_GE(fh, 0);
  ASSERT_EQ(file_seek(fh, 4, file_seek_set), 4);
  EXPECT_EQ(compressed_stream::attach(fh, static_cast<uint32_t>(part.size())), fh);
  EXPECT_EQ(compressed_stream::read_u32(fh), 0x11223344u);
  EXPECT_EQ(compressed_stream::read_counted_text(fh), "scenario");
  EXPECT_EQ(stream_read_failed, 0);
  EXPECT_EQ(compressed_stream::close(fh), 0);
  // A negative handle is given back unchanged, so a failed open can be passed on without a check.
  EXPECT_EQ(compressed_stream::attach(-1, 10), -1);
  // A count claiming more than the file holds reads what is there and reports the rest.
  fh = file_open(path, file_read_only | file_binary);
  file_seek(fh, 4, file_seek_set);
  compressed_stream::attach(fh, 0xFFFFFFF0u);
  EXPECT_EQ(compressed_stream::read_u32(fh), 0x11223344u);
  EXPECT_EQ(compressed_stream::read_counted_text(fh), "scenario");
  // Both fields lie within what the file holds, so the excessive count alone raises no failure.
  EXPECT_EQ(stream_read_failed, 0);
  compressed_stream::close(fh);
}

// With compression off, fields go to the file as they are, still low byte first. Nothing in the
// file says so: it has to be read with the same setting, or its bytes would be taken for DEFLATE
// data.
TEST_F(Compressed_Stream, WithoutCompressionBytesPassStraight) {
  const std::string path = file("plain.bin");
  compression_enabled = 0;
  int h = compressed_stream::open_write(path);
  compressed_stream::write_u16(h, 0x0102);
  // An empty field (a name of no letters) writes nothing and is no failure.
  compressed_stream::write(h, "", 0);
  compressed_stream::write_raw(h, "", 0);
  EXPECT_EQ(stream_write_failed, 0);
  compressed_stream::close(h);
  EXPECT_EQ(slurp(path), (std::vector<uint8_t>{0x02, 0x01}));
  h = compressed_stream::open_read(path);
  EXPECT_FALSE(compressed_stream::at_end(h));
  EXPECT_EQ(compressed_stream::read_u16(h), 0x0102);
  EXPECT_TRUE(compressed_stream::at_end(h));
  EXPECT_EQ(stream_read_failed, 0);
  compressed_stream::read_u8(h);
  EXPECT_EQ(stream_read_failed, 1);
  compressed_stream::close(h);
  // SetUp restores this only for tests of this fixture, and other tests in the same program share
  // the global.
  compression_enabled = 1;
}

// On Linux /dev/full can be opened, but each write to it fails as if the disk were full. Noise
// hardly compresses, so the 200,000 bytes really reach the device. The second write and the close
// must cope with the earlier failure.
TEST_F(Compressed_Stream, WriteFailuresSetTheFlagAndWritingGoesOn) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto data = testing_support::corpus_noise(200000, 3);
  int h = compressed_stream::open_write("/dev/full", file_write_only | file_binary);
  ASSERT_GE(h, 0);
  compressed_stream::write(h, data.data(), 100000);
  compressed_stream::write(h, data.data() + 100000, 100000);
  compressed_stream::close(h);
  EXPECT_EQ(stream_write_failed, 1);
  // The flag stays until a saver clears it.
  const std::string path = file("after.bin");
  h = compressed_stream::open_write(path);
  compressed_stream::write_u8(h, 1);
  compressed_stream::close(h);
  // A later stream that writes well does not clear the flag, so a saver can write many fields and
  // look at it once at the end, provided it was cleared at the start.
  EXPECT_EQ(stream_write_failed, 1);
}

// Failed opens give a negative handle and leave no stream current. Calls on a handle the stream
// did not open do nothing: read and write give 0, and close gives the negative handle back.
TEST_F(Compressed_Stream, FailedOpensAndForeignHandles) {
  EXPECT_LT(compressed_stream::open_read(file("missing.bin")), 0);
  EXPECT_FALSE(std::filesystem::exists(file("missing.bin"))) << "a read never creates";
  EXPECT_LT(compressed_stream::open_write((dir.path() / "no" / "such" / "x.bin").string()), 0);
  EXPECT_EQ(compressed_stream::current_handle(), -1);
  uint8_t b = 0;
  EXPECT_EQ(compressed_stream::read(-1, &b, 1), 0);
  // A handle that is not negative but was not opened here is turned away as well.
  EXPECT_EQ(compressed_stream::write(12345, &b, 1), 0);
  EXPECT_EQ(compressed_stream::close(-3), -3);
}

}  // namespace
