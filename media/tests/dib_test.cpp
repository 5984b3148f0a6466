// Bitmaps: pictures written by independent writers (Pillow, netpbm and a hand-made RLE8
// encoder in Python whose file Pillow reads back) load with their pixels and colours;
// palette mapping, checked for RLE8 by Pillow decoding the mapped runs; row spans; the
// clipped, stretched, mirrored and transparent copies.
#include "media/dib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/core/field_bytes.h"
#include "testing/image_oracle.h"
#include "testing/temp_dir.h"

using namespace platform;

namespace {

// The test picture: 13 x 7, pixel (x, y) is colour (x * 3 + y * 5) % 16 of a 16-colour set.
constexpr int W = 13, H = 7;
// The generator script computes the same formula, so the two must change together. Steps of 3 in x
// mean that horizontal neighbours differ: a picture shifted by one column cannot pass. For example
// (12, 6) gives 36 + 30 = 66, and 66 % 16 = 2.
int expected_color(int x, int y) { return (x * 3 + y * 5) % 16; }
// Gives sixteen distinct colours, also repeated in the script's col(). Blue wraps at 256: i = 7
// gives 280 % 256 = 24. The fourth byte is 0 so that whole entries can be compared with what
// shown() returns.
Palette_Entry set_color(int i) {
  return Palette_Entry{static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 12),
                       static_cast<std::uint8_t>((i * 40) % 256), 0};
}

// Runs with the output directory as its argument. headerless.bmp is info8.bmp without its 14-byte
// file header, and topdown.bmp has the same rows reversed under a negative height, so both must
// show the same picture. In rle8.bmp the runs after the two literals all have a count of 1,
// because neighbouring pixels differ; a row is therefore 3 + 4 + 6 single pixels. The script ends
// with an error if Pillow reads that file differently.
const char* GENERATOR = R"PY(
import sys, struct
from PIL import Image
d = sys.argv[1]
W, H = 13, 7
def col(i): return (i * 16, 255 - i * 12, (i * 40) % 256)
pix = [[(x * 3 + y * 5) % 16 for x in range(W)] for y in range(H)]
im = Image.new('P', (W, H))
im.putpalette([c for i in range(256) for c in col(i % 16)])
im.putdata([pix[y][x] for y in range(H) for x in range(W)])
im.save(d + '/info8.bmp')
data = open(d + '/info8.bmp', 'rb').read()
open(d + '/headerless.bmp', 'wb').write(data[14:])
# Top-down: negative height, rows reversed.
off = struct.unpack('<I', data[10:14])[0]
stride = (W + 3) & ~3
rows = [data[off + r * stride: off + (r + 1) * stride] for r in range(H)]
hdr = bytearray(data[:off])
struct.pack_into('<i', hdr, 22, -H)
open(d + '/topdown.bmp', 'wb').write(bytes(hdr) + b''.join(reversed(rows)))
# RLE8, bottom-up. Each row: a literal run of 3 pixels (odd, so a filler byte follows),
# a literal run of 4, then runs of equal pixels (count, value). Pillow must read the file
# as that picture.
rle = bytearray()
for y in reversed(range(H)):
    row = pix[y]
    rle += bytes([0, 3] + row[0:3] + [7]) + bytes([0, 4] + row[3:7])
    x = 7
    while x < W:
        n = 1
        while x + n < W and row[x + n] == row[x] and n < 255: n += 1
        rle += bytes([n, row[x]]); x += n
    rle += b'\x00\x00'
rle += b'\x00\x01'
info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 8, 1, len(rle), 0, 0, 16, 16)
table = b''.join(bytes([c[2], c[1], c[0], 0]) for c in (col(i) for i in range(16)))
fh = b'BM' + struct.pack('<IHHI', 14 + 40 + 64 + len(rle), 0, 0, 14 + 40 + 64)
open(d + '/rle8.bmp', 'wb').write(fh + info + table + bytes(rle))
seen = Image.open(d + '/rle8.bmp')
assert list(seen.getdata()) == [pix[y][x] for y in range(H) for x in range(W)], 'the RLE8 test file does not read back as its picture'
# A plain colour picture for netpbm.
ppm = b'P6\n%d %d\n255\n' % (W, H) + b''.join(bytes(col(pix[y][x])) for y in range(H) for x in range(W))
open(d + '/pic.ppm', 'wb').write(ppm)
)PY";

// The picture files are made once and shared by the tests of this suite, so a test must not alter
// them. A test that writes a file uses a name of its own, as rle8_mapped.bmp does.
class Dib_Files : public ::testing::Test {
 protected:
  // The order matters: the script writes pic.ppm, which both ppmtobmp calls then read. Python and
  // the netpbm tools have to be present, or the setup fails here.
  static void SetUpTestSuite() {
    dir = new testing_support::Temp_Dir();
    const std::string script = dir->str() + "/gen.py";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the script before Python opens it; a named stream still open below could leave it incomplete
    // on disk.
    std::ofstream(script) << GENERATOR;
    const std::string d = dir->str();
    // A failed assert inside the script also gives a non-zero status, so a bad RLE8 file stops the
    // setup instead of surfacing later as a loader failure.
    ASSERT_EQ(std::system((testing_support::python() + " " + script + " " + d).c_str()), 0);
    // The plain colour picture has just 16 colours, so it fits 4 bits per pixel without loss. The
    // shell's redirection creates the output file even when the tool fails, which is why the
    // status is checked.
    ASSERT_EQ(std::system(("ppmtobmp -bpp=4 " + d + "/pic.ppm > " + d + "/info4.bmp 2>/dev/null").c_str()), 0);
    // The -os2 option gives the older, shorter core header, the kind the loader has to widen to 40
    // bytes.
    ASSERT_EQ(std::system(("ppmtobmp -os2 -bpp=8 " + d + "/pic.ppm > " + d + "/core8.bmp 2>/dev/null").c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static std::string path(const char* name) { return dir->str() + "/" + name; }

  // The colour a loaded picture shows at (x, y) (0 = top), through its colour table.
  static Palette_Entry shown(const Dib_Block& b, int x, int y) {
    // A negative height means that the top row comes first in memory. Otherwise the bottom row
    // does: with 7 rows, y = 0 is found in memory row 6.
    const int mem = b.header.height < 0 ? y : b.rows() - 1 - y;
    // Four-bit rows hold two pixels a byte, so x = 5 is in byte 2 of its row. The stride, not the
    // width, separates rows because they are padded.
    const std::uint8_t byte = b.image[static_cast<std::size_t>(mem) * b.stride() + (b.header.bit_count == 4 ? x / 2 : x)];
    // The left pixel of a pair is in the high four bits: x = 4 takes byte >> 4 and x = 5 takes
    // byte & 15.
    const int index = b.header.bit_count == 4 ? ((x & 1) ? byte & 15 : byte >> 4) : byte;
    // at() throws when a pixel's index lies beyond the colour table, so a table that is too short
    // fails the test instead of reading stray memory.
    const Dib_Color& c = b.colors.at(static_cast<std::size_t>(index));
    return Palette_Entry{c.red, c.green, c.blue, 0};
  }
  static testing_support::Temp_Dir* dir;
};
testing_support::Temp_Dir* Dib_Files::dir = nullptr;

// The five files hold one picture in different containers, so a single expected formula serves for
// all. Comparing colours through the table, not indices, leaves each writer free to order its
// palette as it likes.
TEST_F(Dib_Files, EveryUncompressedHeaderKindLoadsWithItsPixels) {
  struct Case {
    const char* file;
    int bits;
    bool top_down;
  } cases[] = {{"info8.bmp", 8, false}, {"headerless.bmp", 8, false}, {"topdown.bmp", 8, true},
               {"info4.bmp", 4, false}, {"core8.bmp", 8, false}};
  for (const Case& c : cases) {
    auto b = dib_load(path(c.file).c_str());
    // Must be fatal, since the lines below dereference the block.
    ASSERT_TRUE(b) << c.file;
    EXPECT_EQ(b->header.width, W) << c.file;
    // rows() gives the count without its sign, while header.height keeps the sign as the mark of
    // row order. Both are checked, so a loader that turned top-down files over would be noticed.
    EXPECT_EQ(b->rows(), H) << c.file;
    EXPECT_EQ(b->header.bit_count, c.bits) << c.file;
    EXPECT_EQ(b->header.height < 0, c.top_down) << c.file;
    EXPECT_EQ(b->header.size, 40u) << "a core header is widened: " << c.file;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) ASSERT_EQ(shown(*b, x, y), set_color(expected_color(x, y))) << c.file << " " << x << "," << y;
  }
}

// Writes a loaded block back out as a bitmap file, as it is in memory.
void write_block(const Dib_Block& b, const std::string& file) {
  std::vector<std::uint8_t> out;
  auto put16 = [&](std::uint32_t v) { append_le16(out, static_cast<std::uint16_t>(v)); };
  auto put32 = [&](std::uint32_t v) { append_le32(out, v); };
  // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
  // colour. With 256 colours that is 14 + 40 + 1024 = 1078.
  const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(b.colors.size());
  out.push_back('B');
  out.push_back('M');
  put32(offset + static_cast<std::uint32_t>(b.image.size()));
  // Two reserved 16-bit fields, written together as one zero.
  put32(0);
  put32(offset);
  const Dib_Info_Header& h = b.header;
  put32(40);
  put32(static_cast<std::uint32_t>(h.width));
  put32(static_cast<std::uint32_t>(h.height));
  put16(h.planes);
  put16(h.bit_count);
  put32(h.compression);
  // For run-length data the size cannot be worked out from width and height, so the length of the
  // encoded bytes is written here.
  put32(static_cast<std::uint32_t>(b.image.size()));
  put32(0);
  put32(0);
  // The colour count must agree with the offset computed above, or a reader would take table bytes
  // for pixels.
  put32(static_cast<std::uint32_t>(b.colors.size()));
  put32(0);
  // The file stores colours as blue, green, red and a zero byte, the reverse of Palette_Entry's
  // order.
  for (const Dib_Color& c : b.colors) out.insert(out.end(), {c.blue, c.green, c.red, 0});
  out.insert(out.end(), b.image.begin(), b.image.end());
  // Binary mode keeps bytes equal to a line feed from being translated on platforms that do so.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// The mapping is judged by an outside decoder: load, map, write back, and let Pillow read the
// indices. An escape or count altered by mistake would shift or spoil the decoded picture.
TEST_F(Dib_Files, Rle8LoadsAndMapsRunByRun) {
  auto b = dib_load(path("rle8.bmp").c_str());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->header.compression, DIB_RLE8);
  // A palette where set colour i sits at index 100 + i.
  std::vector<Palette_Entry> pal(256, Palette_Entry{1, 1, 1, 0});
  // The filler colour (1, 1, 1) equals no set colour, so each set colour has exactly one perfect
  // match. Colour 5, for instance, must become index 105.
  for (int i = 0; i < 16; ++i) pal[100 + i] = set_color(i);
  Gdi_Palette gp(pal);
  dib_map_to_palette(*b, gp, 0, 0);
  // The file brought 16 colours; after mapping, the table has to cover the whole palette, since
  // the pixels now hold indices from 100 to 115.
  EXPECT_EQ(b->colors.size(), 256u);
  // Pillow decodes the mapped runs: literal runs and their filler bytes must have been
  // told apart from the pixel values.
  const std::string mapped = path("rle8_mapped.bmp");
  write_block(*b, mapped);
  testing_support::Read_Picture pic;
  std::string error;
  ASSERT_TRUE(testing_support::read_picture(mapped, pic, &error)) << error;
  // The sizes are fatal checks because the loop indexes pic.pixels by W and H.
  ASSERT_EQ(pic.width, W);
  ASSERT_EQ(pic.height, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(pic.pixels[y * W + x], 100 + expected_color(x, y)) << x << "," << y;
}

// RLE8 data before and after mapping colour i (< 16) to palette index 100 + i: only pixel
// values change; counts, escapes, the delta's offsets and filler bytes stay as they are.
// (The independent readers at hand do not decode deltas, hence this table.)
TEST(Dib, Rle8MappingChangesOnlyPixelValues) {
  // In the delta case, 0 2 announces a move and 5 1 are its offsets, so these stay; 2 9 is then a
  // run of two pixels of colour 9, which becomes 2 109. After 0 1 the bytes 1 4 look like a run of
  // one pixel but lie beyond the end of the bitmap, so they stay too. The cut-short case announces
  // five literals and has two: both are mapped and nothing past the buffer may be touched.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> before, after;
  } cases[] = {
      {"encoded run", {3, 5, 0, 1}, {3, 105, 0, 1}},
      {"odd literal run and its filler", {0, 3, 1, 2, 3, 7, 0, 1}, {0, 3, 101, 102, 103, 7, 0, 1}},
      {"even literal run", {0, 4, 1, 2, 3, 4, 0, 1}, {0, 4, 101, 102, 103, 104, 0, 1}},
      {"delta", {0, 2, 5, 1, 2, 9, 0, 1}, {0, 2, 5, 1, 2, 109, 0, 1}},
      {"end of line", {1, 4, 0, 0, 1, 4, 0, 1}, {1, 104, 0, 0, 1, 104, 0, 1}},
      {"end of bitmap ends the mapping", {0, 1, 1, 4}, {0, 1, 1, 4}},
      {"literal run cut short by the data's end", {0, 5, 1, 2}, {0, 5, 101, 102}},
  };
  std::vector<Palette_Entry> pal(256, Palette_Entry{1, 1, 1, 0});
  for (int i = 0; i < 16; ++i) pal[100 + i] = set_color(i);
  const Gdi_Palette gp(pal);
  for (const Case& c : cases) {
    // The block is filled by hand, without the loader, so that streams a loader might turn down
    // can reach the mapping as well.
    Dib_Block b;
    b.header.width = 8;
    b.header.height = 2;
    b.header.compression = DIB_RLE8;
    b.header.colors_used = 16;
    for (int i = 0; i < 16; ++i) {
      const Palette_Entry e = set_color(i);
      b.colors.push_back(Dib_Color{e.blue, e.green, e.red, 0});
    }
    b.image = c.before;
    // For RLE8 this is the length of the encoded stream, not 8 x 2 pixels, and it must agree with
    // the vector so that the end of the data is known.
    b.header.image_size = static_cast<std::uint32_t>(b.image.size());
    dib_map_to_palette(b, gp, 0, 0);
    EXPECT_EQ(b.image, c.after) << c.what;
  }
}

// Source table and palette both have 256 entries here, so the table keeps its size while both its
// colours and the pixel values must change. Changing just one of the two would show wrong colours
// in the last loop.
TEST_F(Dib_Files, MappingOntoAPaletteOfTheSameSize) {
  auto b = dib_load(path("info8.bmp").c_str());
  ASSERT_TRUE(b);
  ASSERT_EQ(b->color_count(), 256);
  std::vector<Palette_Entry> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = Palette_Entry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0, 0};
  // The exact colours sit at 200 to 215, far from their old indices 0 to 15, so pixels left
  // unmapped would show the ramp of (i, i, 0) instead.
  for (int i = 0; i < 16; ++i) pal[200 + i] = set_color(i);
  Gdi_Palette gp(pal);
  const std::size_t size = b->image.size();
  dib_map_to_palette(*b, gp, 0, 0);
  // Uncompressed 8-bit pixels stay one byte each, so the mapping must not resize the image.
  EXPECT_EQ(b->image.size(), size);
  ASSERT_EQ(b->colors.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(b->colors[i].red, pal[i].red);
    EXPECT_EQ(b->colors[i].green, pal[i].green);
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(shown(*b, x, y), set_color(expected_color(x, y)));
}

TEST_F(Dib_Files, TransparentMappingKeepsIndexZeroForTheKeyOnly) {
  auto b = dib_load(path("info8.bmp").c_str());
  ASSERT_TRUE(b);
  // Set colour 2 is exactly palette entry 0, so it would become transparent: it takes the
  // substitute, the nearest entry to colour-table entry 0's colour (0, 255, 0), which is 1.
  std::vector<Palette_Entry> pal(256, Palette_Entry{255, 255, 255, 0});
  // Colour 2 is (32, 231, 80). Without the substitute its pixels would map to 0 and be skipped by
  // a transparent copy.
  pal[0] = set_color(2);
  // This entry is 5 away from (0, 255, 0) in green alone, far nearer than white.
  pal[1] = Palette_Entry{0, 250, 0, 0};
  Gdi_Palette gp(pal);
  // The top-left pixel (the first of the last memory row) is colour 0: the key.
  dib_map_to_palette(*b, gp, 1, 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The file is stored bottom-up, so screen row 0 is memory row 6.
      const int mem = H - 1 - y;
      const std::uint8_t v = b->image[static_cast<std::size_t>(mem) * b->stride() + x];
      const int c = expected_color(x, y);
      // Index 0 has to mean the key and nothing else: colour 0 gives 0, colour 2 gives the
      // substitute 1, and the other colours may map to any index but 0.
      if (c == 0) EXPECT_EQ(v, 0);
      else if (c == 2) EXPECT_EQ(v, 1) << x << "," << y;
      else EXPECT_NE(v, 0) << x << "," << y;
    }
}

TEST(Dib, DamagedPicturesAreRefused) {
  // Builds a bare 40-byte info header, little-endian: size at 0, width at 4, height at 8, planes
  // at 12, bits at 14, compression at 16, colours used at 32. Other fields stay zero, and neither
  // colour table nor pixels follow unless the caller appends them.
  auto header = [](std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t comp, std::uint32_t used) {
    std::vector<std::uint8_t> b(40, 0);
    auto put = [&](int at, std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 40, 4), put(4, static_cast<std::uint32_t>(w), 4), put(8, static_cast<std::uint32_t>(h), 4);
    put(12, 1, 2), put(14, bits, 2), put(16, comp, 4), put(32, used, 4);
    return b;
  };
  EXPECT_FALSE(dib_load_bytes({}));
  EXPECT_FALSE(dib_load_bytes(header(0, 4, 8, 0, 1)));
  EXPECT_FALSE(dib_load_bytes(header(4, 0, 8, 0, 1)));
  EXPECT_FALSE(dib_load_bytes(header(100000, 4, 8, 0, 1)));
  EXPECT_FALSE(dib_load_bytes(header(4, 4, 7, 0, 1)));
  EXPECT_FALSE(dib_load_bytes(header(4, 4, 8, 1 /* RLE8 */, 1000)));
  // One colour takes 4 bytes and four rows of 4 pixels take 16, so 20 bytes must follow the
  // header. With 19 the load fails; the one byte added below makes the same data load, which pins
  // the limit exactly.
  auto short_rows = header(4, 4, 8, 0, 1);
  short_rows.insert(short_rows.end(), 4 + 15, 0);  // colour table and one byte short of the rows
  EXPECT_FALSE(dib_load_bytes(short_rows));
  short_rows.push_back(0);
  EXPECT_TRUE(dib_load_bytes(short_rows));
  // A declared image size far beyond the rows: the block holds the rows and no more.
  auto big = header(13, 7, 4, 0, 16);
  for (int i = 20; i < 24; ++i) big[i] = std::uint8_t{0x07};  // image size 0x07070707
  big.insert(big.end(), 16 * 4 + 8 * 7, 0x21);
  const auto b = dib_load_bytes(big);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->image.size(), 8u * 7);
  // The header field is corrected too, so code that later trusts it does not run past the 56 bytes
  // held.
  EXPECT_EQ(b->header.image_size, 8u * 7);
}

// Copies into a destination described as a draw area describes itself.
struct Canvas {
  // Like an area's header: the width field is the row stride.
  Canvas(int w, int h) : pixels(static_cast<std::size_t>((w + 3) & ~3) * h, 0xEE) {
    // Storing the stride in the width field means the copy routines see the padding as drawable
    // columns: a canvas of 9 is described as 12 wide.
    header.width = (w + 3) & ~3;
    header.height = -h;
  }
  // Valid only because the width field is already the stride. The 0xEE from the constructor shows
  // which pixels a copy left alone.
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * header.width + x]; }
  Dib_Info_Header header;
  std::vector<std::uint8_t> pixels;
};

// A source picture, unlike Canvas, keeps its true width in the header, and its stride is worked
// out from that: width 6 gives (6 + 3) & ~3 = 8. Both kinds are top-down, so y counts from the
// top.
struct Picture {
  Picture(int w, int h) : pixels(static_cast<std::size_t>((w + 3) & ~3) * h, 0) {
    header.width = w;
    header.height = -h;
  }
  void set(int x, int y, std::uint8_t v) { pixels[static_cast<std::size_t>(y) * ((header.width + 3) & ~3) + x] = v; }
  Dib_Info_Header header;
  std::vector<std::uint8_t> pixels;
};

TEST(Dib_Copy, HalfOffTheLeftClipEdgeDrawsTheRightHalf) {
  Picture p(8, 2);
  for (int x = 0; x < 8; ++x) p.set(x, 0, static_cast<std::uint8_t>(x + 1)), p.set(x, 1, static_cast<std::uint8_t>(x + 11));
  Canvas c(16, 4);
  // Clip edges are inclusive. The picture covers columns 0 to 7 and the clip begins at 4, so
  // columns 4 to 7 stay visible.
  const Draw_Rect clip{4, 0, 15, 3};
  dib_stretch_copy(c.header, c.pixels.data(), &clip, 0, 1, 8, 2, p.header, p.pixels.data(), 0, 0, 8, 2, 1, 0, 0);
  for (int x = 0; x < 16; ++x) {
    // Clipping must advance the source as well: column 4 shows source column 4, whose value is 5,
    // not the picture's first pixel.
    EXPECT_EQ(c.at(x, 1), x >= 4 && x < 8 ? x + 1 : 0xEE) << x;
    EXPECT_EQ(c.at(x, 2), x >= 4 && x < 8 ? x + 11 : 0xEE) << x;
  }
}

TEST(Dib_Copy, MirroredDoubleWidthReadsEachColumnTwiceLastFirst) {
  Picture p(4, 1);
  for (int x = 0; x < 4; ++x) p.set(x, 0, static_cast<std::uint8_t>(x + 1));
  Canvas c(8, 1);
  // A null clip leaves just the canvas itself as the limit. The last two arguments mirror in x and
  // in y.
  dib_stretch_copy(c.header, c.pixels.data(), nullptr, 0, 0, 8, 1, p.header, p.pixels.data(), 0, 0, 4, 1, 1, 1, 0);
  const int want[] = {4, 4, 3, 3, 2, 2, 1, 1};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(c.at(x, 0), want[x]) << x;
}

TEST(Dib_Copy, MirroredInYReadsRowsBottomFirst) {
  Picture p(2, 3);
  // Both columns of a row hold the same value, so only the order of rows can affect the result.
  for (int y = 0; y < 3; ++y) p.set(0, y, static_cast<std::uint8_t>(y + 1)), p.set(1, y, static_cast<std::uint8_t>(y + 1));
  Canvas c(2, 3);
  dib_stretch_copy(c.header, c.pixels.data(), nullptr, 0, 0, 2, 3, p.header, p.pixels.data(), 0, 0, 2, 3, 1, 0, 1);
  EXPECT_EQ(c.at(0, 0), 3);
  EXPECT_EQ(c.at(0, 2), 1);
}

TEST(Dib_Copy, TransparentCopyWithAndWithoutTransparentPixels) {
  Picture p(6, 3);
  // One row of each kind: wholly transparent, mixed with a gap at column 3, and without any
  // transparent pixel.
  const std::uint8_t rows[3][6] = {{0, 0, 0, 0, 0, 0}, {0, 5, 6, 0, 7, 0}, {1, 2, 3, 4, 5, 6}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) p.set(x, y, rows[y][x]);
  Dib_Block block;
  block.header = p.header;
  block.image = p.pixels;
  Dib_Row_Spans spans;
  // The result is 1 when transparent pixels were found, and there is then one entry per row.
  ASSERT_EQ(dib_build_row_spans(block, spans, p.pixels.data()), 1);
  ASSERT_EQ(spans.rows.size(), 3u);
  EXPECT_EQ(spans.rows[0].empty, 1);
  // An empty row has its first drawn column at the width, 6, which lies past its end.
  EXPECT_EQ(spans.rows[0].first, 6);
  // First and last are inclusive, so row 1 runs from 1 to 4. The zero at column 3 lies inside that
  // stretch, hence solid is 0 and the pixels between still need testing.
  EXPECT_EQ(spans.rows[1].first, 1);
  EXPECT_EQ(spans.rows[1].last, 4);
  EXPECT_EQ(spans.rows[1].solid, 0);
  EXPECT_EQ(spans.rows[2].solid, 1);
  Canvas c(6, 3);
  dib_stretch_copy_transparent(c.header, c.pixels.data(), nullptr, 0, 0, 6, 3, p.header, p.pixels.data(), &spans, 0, 0,
                               6, 3, 1, 0, 0, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(c.at(x, y), rows[y][x] ? rows[y][x] : 0xEE) << x << "," << y;

  // Without transparent pixels the transparent copy is the opaque copy.
  Picture solid(4, 2);
  // The values run from 1 to 5, so the transparent index 0 does not occur.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) solid.set(x, y, static_cast<std::uint8_t>(1 + x + y));
  Dib_Block sb;
  sb.header = solid.header;
  sb.image = solid.pixels;
  Dib_Row_Spans none;
  EXPECT_EQ(dib_build_row_spans(sb, none, solid.pixels.data()), 0);
  EXPECT_TRUE(none.rows.empty());
  Canvas a(9, 5), b(9, 5);
  dib_stretch_copy(a.header, a.pixels.data(), nullptr, -1, 1, 9, 3, solid.header, solid.pixels.data(), 0, 0, 4, 2, 1, 1, 0);
  // The last argument, the key, is 1, a value the picture does hold at (0, 0). The copies must
  // still agree, because an empty span list says that nothing is transparent. Starting at -1,
  // stretching 4 x 2 to 9 x 3 and mirroring brings the clipping and scaling of both routines into
  // the comparison.
  dib_stretch_copy_transparent(b.header, b.pixels.data(), nullptr, -1, 1, 9, 3, solid.header, solid.pixels.data(), &none, 0,
                               0, 4, 2, 1, 1, 0, 1);
  EXPECT_EQ(a.pixels, b.pixels);
}

TEST(Dib_Copy, DestinationsWiderThanAnyFixedTableAreDrawnWhole) {
  // 2,000 columns mirrored go through the column table, sized for the call.
  Picture p(2000, 1);
  for (int x = 0; x < 2000; ++x) p.set(x, 0, static_cast<std::uint8_t>(1 + x % 250));
  Canvas c(2000, 1);
  dib_stretch_copy(c.header, c.pixels.data(), nullptr, 0, 0, 2000, 1, p.header, p.pixels.data(), 0, 0, 2000, 1, 1, 1, 0);
  // Column 0 shows source column 1999, whose value is 1 + 1999 % 250 = 250.
  for (int x = 0; x < 2000; ++x) ASSERT_EQ(c.at(x, 0), 1 + (1999 - x) % 250) << x;
  Canvas t(4000, 1);
  // No span list is given here, so the key 9 alone decides. Source column 8 holds 9, and at double
  // width destination columns 16 and 17 therefore stay 0xEE.
  dib_stretch_copy_transparent(t.header, t.pixels.data(), nullptr, 0, 0, 4000, 1, p.header, p.pixels.data(), nullptr, 0,
                               0, 2000, 1, 1, 0, 0, 9);
  for (int x = 0; x < 4000; ++x) {
    const int v = 1 + (x / 2) % 250;
    ASSERT_EQ(t.at(x, 0), v == 9 ? 0xEE : v) << x;
  }
}

TEST(Dib_Copy, ClipStretchSteps) {
  Dib_Info_Header dest;
  dest.width = 100;
  dest.height = -100;
  // The eight values are changed in place. The scale is 2, so the 10 columns cut on the left cost
  // 5 source columns: w goes from 40 to 30, sx from 0 to 5 and sw from 20 to 15.
  std::int32_t x = -10, y = 0, w = 40, h = 20, sx = 0, sy = 0, sw = 20, sh = 10;
  ASSERT_EQ(dib_clip_stretch(dest, nullptr, x, y, w, h, sx, sy, sw, sh, 0, 0), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(sx, 5);
  EXPECT_EQ(sw, 15);
  // The rows were not cut before, so y, h, sy and sh carry over unchanged. Columns 90 to 109 now
  // pass the right edge by 10, at a scale of 1.
  x = 90, w = 20, sx = 0, sw = 20;
  ASSERT_EQ(dib_clip_stretch(dest, nullptr, x, y, w, h, sx, sy, sw, sh, 1, 0), 1);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(sw, 10);
  EXPECT_EQ(sx, 10) << "mirrored: the cut right edge drops the first source columns";
  // Column 100 is the first one past the area, so nothing is left to draw and the result is 0. A
  // width of zero, below, gives the same.
  x = 100, w = 5;
  EXPECT_EQ(dib_clip_stretch(dest, nullptr, x, y, w, h, sx, sy, sw, sh, 0, 0), 0);
  x = 0, w = 0;
  EXPECT_EQ(dib_clip_stretch(dest, nullptr, x, y, w, h, sx, sy, sw, sh, 0, 0), 0);
}

}  // namespace
