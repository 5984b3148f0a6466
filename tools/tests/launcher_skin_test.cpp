// The launcher's skin as the generator draws it: every file read by Pillow and by the
// launcher's own codecs, the outline's bands matching the background's rounded corners.
#include "launcher/clt_codecs.h"
#include "launcher/clt_region_file.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

TEST(Launcher_Skin, EveryFileReadsInPillowAndInOurCodecs) {
  testing_support::Temp_Dir dir;
  ASSERT_EQ(std::system((std::string("'") + SKARN_SKIN_TOOL_PATH + "' '" + dir.str() + "/skin'").c_str()), 0);
  const std::string skin = dir.str() + "/skin/";
  struct Case {
    const char* file;
    const char* mode;
    int width, height;
  } cases[] = {{"product.bmp", "RGB", 500, 460},  {"active.tga", "RGB", 500, 30},    {"inactive.tga", "RGB", 500, 30},
               {"close.tga", "RGBA", 20, 30},     {"minimize.tga", "RGBA", 20, 30},  {"unselect.tga", "RGBA", 240, 60},
               {"pressed.tga", "RGBA", 240, 60},  {"focused.tga", "RGBA", 240, 60},  {"icon.tga", "RGBA", 16, 16}};
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(testing_support::run_python_oracle("launcher/tests/picture_oracle.py", std::string("read '") + skin + c.file + "'",
                                                 dir.str(), out),
              0)
        << c.file << out;
    std::istringstream in(out);
    std::string mode, pixels;
    int w = 0, h = 0;
    in >> mode >> w >> h >> pixels;
    EXPECT_EQ(mode, c.mode) << c.file;
    EXPECT_EQ(w, c.width) << c.file;
    EXPECT_EQ(h, c.height) << c.file;
    // Ours gives the same pixels, top row first.
    CltDibImage image;
    ASSERT_TRUE(clt_LoadImageFile(CLSID_CltFileStream, image, (skin + c.file).c_str())) << c.file;
    const bool alpha = std::string(c.mode) == "RGBA";
    std::string ours;
    static const char digits[] = "0123456789abcdef";
    for (int y = 0; y < image.m_nHeight; ++y)
      for (int x = 0; x < image.m_nWidth; ++x) {
        const auto v = image.m_Format.Unpack(image.PixelAddress(x, y));
        for (int k = 0; k < (alpha ? 4 : 3); ++k) ours += digits[v[k] >> 4], ours += digits[v[k] & 15];
      }
    EXPECT_EQ(ours, pixels) << c.file;
  }
  // The title buttons' key colour stands at (0, 1).
  CltImage close;
  ASSERT_TRUE(clt_LoadImageFile(CLSID_CltFileStream, close, (skin + "close.tga").c_str()));
  EXPECT_EQ(close.m_Format.Unpack(close.PixelAddress(0, 1)), (std::array<std::uint8_t, 4>{255, 0, 255, 255}));

  // The outline: bands of rows from the top to the bottom, in from the sides exactly where
  // the background is black at the edge.
  const auto rects = clt_ReadRegionFile(CLSID_CltFileStream, (skin + "product.rgn").c_str());
  ASSERT_TRUE(rects);
  CltDibImage back;
  ASSERT_TRUE(clt_LoadImageFile(CLSID_CltFileStream, back, (skin + "product.bmp").c_str()));
  std::int32_t next_top = 0;
  for (const CltRect& r : *rects) {
    EXPECT_EQ(r.top, next_top);
    EXPECT_EQ(r.left, 500 - r.right);
    for (int y = r.top; y < r.bottom; ++y) {
      if (r.left > 0) {
        EXPECT_EQ(back.m_Format.Unpack(back.PixelAddress(r.left - 1, y))[0], 0) << y;
      }
      EXPECT_NE(back.m_Format.Unpack(back.PixelAddress(r.left, y)), (std::array<std::uint8_t, 4>{0, 0, 0, 0})) << y;
    }
    next_top = r.bottom;
  }
  EXPECT_EQ(next_top, 460);
  EXPECT_GT(rects->front().left, 0);
  EXPECT_EQ((*rects)[rects->size() / 2].left, 0);
}
