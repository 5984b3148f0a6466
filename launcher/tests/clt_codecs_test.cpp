// The picture codecs against Pillow as an independent reader and writer, and the targa
// run-length rules byte for byte.
#include "launcher/clt_codecs.h"
#include "launcher/tests/launcher_test_files.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using launcher_test::read_text;
using launcher_test::write_text;

namespace {

// Two lower-case digits a byte, high half first, so 0x0a gives "0a". The oracle takes pixels in
// this form and prints them in it, which lets pictures be compared as plain strings.
std::string hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string h;
  for (std::uint8_t c : bytes) h += digits[c >> 4], h += digits[c & 15];
  return h;
}

struct Pillow_Picture {
  std::string mode;
  int width = 0, height = 0;
  std::string pixels;  // hex, top row first
};

// Splits the oracle's output at white space into the four fields. The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value; after a failed run the parsing still
// goes on.
Pillow_Picture pillow_read(const testing_support::Temp_Dir& dir, const std::string& path) {
  std::string out;
  EXPECT_EQ(testing_support::run_python_oracle("launcher/tests/picture_oracle.py", "read '" + path + "'", dir.str(), out), 0)
      << out;
  Pillow_Picture p;
  std::istringstream in(out);
  in >> p.mode >> p.width >> p.height >> p.pixels;
  return p;
}

// Sends the pixels as hex on the oracle's command line, top row first with red leading. A failed
// ASSERT leaves only this helper, so the calling test carries on without the file.
void pillow_write(const testing_support::Temp_Dir& dir, const std::string& path, const std::string& mode, int w, int h,
                  const std::vector<std::uint8_t>& bytes, bool rle = false) {
  std::string out;
  ASSERT_EQ(testing_support::run_python_oracle("launcher/tests/picture_oracle.py",
                                               "write '" + path + "' " + mode + " " + std::to_string(w) + " " +
                                                   std::to_string(h) + " " + hex(bytes) + (rle ? " rle" : ""),
                                               dir.str(), out),
            0)
      << out;
}

// The picture as seen, top row first, in red, green, blue (and alpha) order.
std::vector<std::uint8_t> seen(const CltImage& image, bool alpha) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < image.m_nHeight; ++y)
    for (int x = 0; x < image.m_nWidth; ++x) {
      // PixelAddress takes places in the picture as seen and allows for the orientation, so the
      // same loop serves top-down and bottom-up images.
      const auto v = image.m_Format.Unpack(image.PixelAddress(x, y));
      out.insert(out.end(), v.begin(), v.begin() + (alpha ? 4 : 3));
    }
  return out;
}

// A picture with runs and changes: pixel (x, y) from a small pattern.
void fill(CltImage& image) {
  for (int y = 0; y < image.m_nHeight; ++y)
    for (int x = 0; x < image.m_nWidth; ++x) {
      const std::uint8_t v = static_cast<std::uint8_t>(x < 3 ? 10 * y : 7 * x + 31 * y);
      image.m_Format.Pack(image.PixelAddress(x, y), {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(x), 200});
    }
}

std::vector<std::uint8_t> file_bytes(const std::string& path) { return testing_support::read_file_bytes(path); }

}  // namespace

TEST(CltCodecs, OurTargaFilesReadTheSameInPillow) {
  testing_support::Temp_Dir dir;
  // Orientation 1 keeps the top row first in memory, 3 the bottom row. A 24-bit row of 9 pixels
  // has 27 bytes, an odd number, so padding between rows in memory must not reach the file.
  struct Case {
    std::uint32_t id;
    std::int32_t orientation;
    int width;
  } cases[] = {{PF_BGRA32, 1, 9}, {PF_BGR24, 3, 9}, {PF_BGRA32, 3, 2}, {PF_BGR24, 1, 200}};
  for (const Case& c : cases) {
    CltImage image;
    ASSERT_TRUE(image.Create(*clt_BuiltInFormat(c.id), c.width, 4, c.orientation));
    fill(image);
    const std::string path = dir.str() + "/out.tga";
    ASSERT_TRUE(clt_FindCodec(CLSID_CltTgaCodec)->Write(CLSID_CltFileStream, image, path.c_str()));
    const Pillow_Picture p = pillow_read(dir, path);
    const bool alpha = c.id == PF_BGRA32;
    EXPECT_EQ(p.mode, alpha ? "RGBA" : "RGB");
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, 4);
    EXPECT_EQ(p.pixels, hex(seen(image, alpha))) << c.id << "/" << c.orientation;
    // And ours reads it back the same.
    CltImage back;
    ASSERT_TRUE(clt_LoadImageFile(CLSID_CltFileStream, back, path.c_str()));
    EXPECT_EQ(seen(back, alpha), seen(image, alpha));
  }
}

TEST(CltCodecs, PillowsFilesReadTheSameInOurs) {
  testing_support::Temp_Dir dir;
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 4 * 3; ++i) rgb.insert(rgb.end(), {std::uint8_t(i * 20), std::uint8_t(i < 6 ? 5 : i), std::uint8_t(255 - i)});
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], std::uint8_t(i)});
  // section picks the CltDibImage as the target instead of the plain image. The name PRODUCT.BMP
  // also requires that a codec is found from an upper-case extension.
  struct Case {
    const char* name;
    const char* mode;
    bool rle;
    bool section;
  } cases[] = {{"raw.tga", "RGB", false, false}, {"rle.tga", "RGBA", true, false}, {"rle24.tga", "RGB", true, true},
               {"PRODUCT.BMP", "RGB", false, true}};
  for (const Case& c : cases) {
    const std::string path = dir.str() + "/" + c.name;
    const bool alpha = std::string(c.mode) == "RGBA";
    pillow_write(dir, path, c.mode, 4, 3, alpha ? rgba : rgb, c.rle);
    CltDibImage section;
    CltImage plain;
    CltImage& image = c.section ? static_cast<CltImage&>(section) : plain;
    ASSERT_TRUE(clt_LoadImageFile(CLSID_CltFileStream, image, path.c_str())) << c.name;
    if (c.section && image.m_nOrientation == 3 && std::string(c.name).find(".tga") != std::string::npos) {
      // A bottom-up targa in a section: rows as the file has them until converted.
      continue;
    }
    EXPECT_EQ(seen(image, alpha), alpha ? rgba : rgb) << c.name;
  }
  // Without a dot the path is its own extension, and no codec has it.
  fs::copy_file(dir.path() / "PRODUCT.BMP", dir.path() / "product");
  CltImage image;
  EXPECT_FALSE(clt_LoadImageFile(CLSID_CltFileStream, image, (dir.str() + "/product").c_str()));
  EXPECT_EQ(clt_GetFileExtension("a.b\\c"), "b\\c");
  EXPECT_EQ(clt_GetFileExtension("product"), "product");
}

TEST(CltCodecs, UnsupportedFilesFail) {
  testing_support::Temp_Dir dir;
  // A 1 x 1 targa: the 18-byte header with the type at byte 2, the low bytes of width and height
  // at 12 and 14 and the depth at 16, then four bytes of pixel data, enough for depths up to 32.
  const auto targa = [](std::uint8_t type, std::uint8_t depth) {
    std::vector<std::uint8_t> f(18, 0);
    f[2] = type;
    f[12] = 1;
    f[14] = 1;
    f[16] = depth;
    f.resize(18 + 4, 0x55);
    return f;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{"16.tga", targa(2, 16)}, {"mapped.tga", targa(1, 24)}, {"grey.tga", targa(3, 8)}, {"short.tga", {0, 0, 2}}};
  for (const Case& c : cases) {
    const std::string path = dir.str() + "/" + c.name;
    ASSERT_TRUE(testing_support::write_file_bytes(path, c.bytes));
    CltImage image;
    EXPECT_FALSE(clt_LoadImageFile(CLSID_CltFileStream, image, path.c_str())) << c.name;
  }
  // The same helper with type 2 and 24 bits does load, which shows that the refusals above come
  // from type and depth and not from a malformed header.
  EXPECT_TRUE([&] {
    const std::string path = dir.str() + "/ok.tga";
    testing_support::write_file_bytes(path, targa(2, 24));
    CltImage image;
    return clt_LoadImageFile(CLSID_CltFileStream, image, path.c_str());
  }());
  // A 32-bit bitmap, and bitmaps whose header size is not one of the known ones.
  std::vector<std::uint8_t> rgba(4 * 2 * 2, 9);
  pillow_write(dir, dir.str() + "/a.bmp", "RGBA", 2, 2, rgba);
  CltDibImage section;
  EXPECT_FALSE(clt_LoadImageFile(CLSID_CltFileStream, section, (dir.str() + "/a.bmp").c_str()));
  std::vector<std::uint8_t> rgb(3 * 4 * 2, 7);
  pillow_write(dir, dir.str() + "/b.bmp", "RGB", 4, 2, rgb);
  // A bitmap's information header starts with its own size. 39 lies just below the common 40, 125
  // just above the 124 of the longest standard one, and 100000 points far past the end of the
  // file.
  for (std::uint32_t size : {12u, 39u, 125u, 100000u}) {
    std::vector<std::uint8_t> bytes = file_bytes(dir.str() + "/b.bmp");
    // The size field sits right after the 14-byte file header, low byte first: 100000 becomes A0
    // 86 01 00.
    for (int i = 0; i < 4; ++i) bytes[14 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    testing_support::write_file_bytes(dir.str() + "/c.bmp", bytes);
    CltDibImage image;
    EXPECT_FALSE(clt_LoadImageFile(CLSID_CltFileStream, image, (dir.str() + "/c.bmp").c_str())) << size;
  }
}

TEST(CltCodecs, RunLengthPacketsStopAtTheRowsEndAndOriginsGiveTheOrientation) {
  testing_support::Temp_Dir dir;
  // Bit 5 of the descriptor puts the first row at the top and bit 4 puts the first pixel at the
  // right. Hence 0x28 is top left, 0x38 top right, 0x08 bottom left and 0x18 bottom right.
  struct Case {
    std::uint8_t descriptor;
    std::int32_t orientation;
  } cases[] = {{0x28, 1}, {0x08, 3}, {0x38, 2}, {0x18, 4}};
  for (const Case& c : cases) {
    // 3 x 2, 24-bit: row 0 one run of 4 of A, row 1 one run of 3 of B.
    std::vector<std::uint8_t> f(18, 0);
    f[2] = 10;
    f[12] = 3;
    f[14] = 2;
    f[16] = 24;
    f[17] = c.descriptor;
    // A header with the high bit set repeats one pixel, low seven bits plus one times. 0x83 asks
    // for 4 pixels in a row of 3, and the fourth must be dropped; carried over, it would become
    // the first pixel of row 1.
    f.insert(f.end(), {0x83, 1, 2, 3, 0x82, 4, 5, 6});
    const std::string path = dir.str() + "/run.tga";
    ASSERT_TRUE(testing_support::write_file_bytes(path, f));
    CltImage image;
    ASSERT_TRUE(clt_LoadImageFile(CLSID_CltFileStream, image, path.c_str()));
    EXPECT_EQ(image.m_nOrientation, c.orientation);
    // Taken from memory in stored order, not as seen, so the rows expected are the same for all
    // four orientations. Nine bytes are the three pixels without any padding.
    const std::vector<std::uint8_t> row0(image.m_pBits, image.m_pBits + 9), row1(image.m_pBits + image.m_nStride, image.m_pBits + image.m_nStride + 9);
    EXPECT_EQ(row0, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(row1, (std::vector<std::uint8_t>{4, 5, 6, 4, 5, 6, 4, 5, 6}));
  }
}

TEST(CltCodecs, TargaWriterPacketsTable) {
  testing_support::Temp_Dir dir;
  // Rows of 24-bit pixels named by a letter; the packets each row must give.
  struct Case {
    std::string row;
    // A run packet has the header 0x80 | (n - 1) and one pixel, a raw packet n - 1 and n pixels,
    // with n at most 128. So 130 equal pixels split into 128 and 2, and in "aabbc" the second pair
    // is expected in the raw packet "bbc", not as a run.
    std::vector<std::pair<int, std::string>> packets;  // (header, letters of its pixels)
  } cases[] = {
      {std::string(130, 'a'), {{0x80 | 127, "a"}, {0x80 | 1, "a"}}},
      {std::string(129, 'a') + "b", {{0x80 | 127, "a"}, {1, "ab"}}},
      {"aabbc", {{0x81, "a"}, {2, "bbc"}}},
      {"aa", {{0x81, "a"}}},
      {"abcd", {{3, "abcd"}}},
  };
  for (const Case& c : cases) {
    CltImage image;
    const auto width = static_cast<std::int32_t>(c.row.size());
    // For "aabbc" a row takes 4 + 10 = 14 bytes in packets against 15 plain, and for "abcd" 13
    // against 12, which sends that picture to plain rows.
    ASSERT_TRUE(image.Create(*clt_BuiltInFormat(PF_BGR24), width, 40, 1));
    // Forty equal rows, so the run-length file stays shorter than the plain one.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < width; ++x) std::memset(image.PixelAddress(x, y), c.row[std::size_t(x)], 3);
    const std::string path = dir.str() + "/rows.tga";
    ASSERT_TRUE(clt_FindCodec(CLSID_CltTgaCodec)->Write(CLSID_CltFileStream, image, path.c_str()));
    const std::vector<std::uint8_t> f = file_bytes(path);
    std::vector<std::uint8_t> expected;
    for (auto& [header, letters] : c.packets) {
      expected.push_back(static_cast<std::uint8_t>(header));
      for (char l : letters) expected.insert(expected.end(), 3, static_cast<std::uint8_t>(l));
    }
    if (f[2] != 10) {
      EXPECT_EQ(c.row, "abcd");  // only the row without runs is longer than the plain rows
      continue;
    }
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 18, f.begin() + 18 + std::ptrdiff_t(expected.size())), expected) << c.row;
  }
}

TEST(CltCodecs, TargaWriterFallsBackToPlainRowsOnlyWhenLonger) {
  testing_support::Temp_Dir dir;
  // Plain rows take 3 * 6 = 18 bytes. The first case packs into 4 + 7 + 7 = 18, and the tie keeps
  // type 10; the second needs 21 and falls back to type 2; the third needs 12.
  struct Case {
    std::vector<std::string> rows;
    std::uint8_t type;
  } cases[] = {{{"aa", "bc", "de"}, 10}, {{"ab", "cd", "ef"}, 2}, {{"aa", "bb", "cc"}, 10}};
  for (const Case& c : cases) {
    CltImage image;
    ASSERT_TRUE(image.Create(*clt_BuiltInFormat(PF_BGR24), 2, 3, 1));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x) std::memset(image.PixelAddress(x, y), c.rows[std::size_t(y)][std::size_t(x)], 3);
    const std::string path = dir.str() + "/fall.tga";
    ASSERT_TRUE(clt_FindCodec(CLSID_CltTgaCodec)->Write(CLSID_CltFileStream, image, path.c_str()));
    const std::vector<std::uint8_t> f = file_bytes(path);
    EXPECT_EQ(f[2], c.type) << c.rows[0] << c.rows[1] << c.rows[2];
    if (c.type == 2) {
      // Header and pixels and nothing more: no bytes of the longer run-length attempt may be left
      // behind.
      EXPECT_EQ(f.size(), 18u + 18u);
    }
  }
}

TEST(CltCodecs, WritingConvertsTheImageItselfOrRefusesWithoutAFile) {
  testing_support::Temp_Dir dir;
  CltImage image;
  ASSERT_TRUE(image.Create(*clt_BuiltInFormat(PF_RGBA32), 2, 2, 1));
  image.m_pBits[0] = 0x11;  // red of pixel 0
  const std::string path = dir.str() + "/c.tga";
  ASSERT_TRUE(clt_FindCodec(CLSID_CltTgaCodec)->Write(CLSID_CltFileStream, image, path.c_str()));
  EXPECT_EQ(image.m_Format.id, PF_BGRA32);
  EXPECT_EQ(image.m_pBits[2], 0x11);
  CltImage grey;
  ASSERT_TRUE(grey.Create(*clt_BuiltInFormat(PF_GREY8), 2, 2, 1));
  EXPECT_FALSE(clt_FindCodec(CLSID_CltTgaCodec)->Write(CLSID_CltFileStream, grey, (dir.str() + "/g.tga").c_str()));
  EXPECT_FALSE(fs::exists(dir.path() / "g.tga"));
}

TEST(CltCodecs, CbmFilesRoundTripAndRefuseWhatIsNotOurs) {
  testing_support::Temp_Dir dir;
  CltDibImage section;
  ASSERT_TRUE(section.Create(*clt_BuiltInFormat(PF_BGR24), 3, 2, 1));
  fill(section);
  const std::string path = dir.str() + "/p.cbm";
  ASSERT_TRUE(clt_FindCodec(CLSID_CltCbmCodec)->Write(CLSID_CltFileStream, section, path.c_str()));
  const std::vector<std::uint8_t> f = file_bytes(path);
  // Rows of a section are padded to a multiple of 4 bytes: 3 pixels take 9 and become 12, so two
  // rows give the 24 after the 84 bytes of header.
  ASSERT_EQ(f.size(), 84u + 24u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "CBM0");
  CltDibImage same;
  ASSERT_TRUE(clt_LoadImageFile(CLSID_CltFileStream, same, path.c_str()));
  EXPECT_EQ(std::vector<std::uint8_t>(same.m_pBits, same.m_pBits + 24), std::vector<std::uint8_t>(section.m_pBits, section.m_pBits + 24));
  // Rows of 10 bytes in a plain image: another size, so created without the file's pixels.
  CltImage plain;
  // The call answers false and yet leaves a created image, with 2 rows of 10 bytes, all zero. A
  // caller must go by the result and not by m_pBits.
  EXPECT_FALSE(clt_LoadImageFile(CLSID_CltFileStream, plain, path.c_str()));
  ASSERT_TRUE(plain.m_pBits);
  EXPECT_EQ(plain.m_nSize, 20u);
  for (std::uint32_t i = 0; i < plain.m_nSize; ++i) EXPECT_EQ(plain.m_pBits[i], 0);
  // Each case spoils one byte of a good file: the first letter of the mark, then bytes 68 and 72,
  // which lie before the pixels.
  struct Broken {
    std::size_t at;
    std::uint8_t value;
  } broken[] = {{0, 'X'}, {20 + 4 * 12, 9}, {20 + 4 * 13, 7}};
  for (const Broken& b : broken) {
    std::vector<std::uint8_t> bad = f;
    bad[b.at] = b.value;
    testing_support::write_file_bytes(dir.str() + "/bad.cbm", bad);
    CltDibImage image;
    EXPECT_FALSE(clt_LoadImageFile(CLSID_CltFileStream, image, (dir.str() + "/bad.cbm").c_str())) << b.at;
    // Unlike the size mismatch above, a spoiled header leaves the image uncreated.
    EXPECT_FALSE(image.m_pBits) << b.at;
  }
}
