// Device contexts on 8-bit surfaces: fonts and their metrics, text extents against the
// drawn pixels, nearest palette index of the text colour, fills, lines and clip regions.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace platform;

// Fixture with a 160 by 80 off-screen surface of 8-bit pixels and a device context on it. The
// context stays out from SetUp to TearDown while tests read the pixels through at(), so drawing
// has to show up in the surface's memory without a release first.
class Gdi_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    display_simulation::reset();
    display_simulation::set_desktop_mode({160, 80, 8});
    display = create_display();
    display->set_cooperative_level(Window{}, COOP_NORMAL);
    ASSERT_EQ(display->create_primary_surface(primary), DISPLAY_OK);
    Palette_Entries pal{};
    // Entry i is the grey of level i, so a grey has its own index as the exact match. Entries 37
    // (red) and 38 (blue) are the exceptions that give colour matching a clear answer.
    for (int i = 0; i < 256; ++i) pal[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0};
    pal[37] = {255, 0, 0, 0};
    pal[38] = {0, 0, 250, 0};
    display->create_palette(PALETTE_8BIT, pal.data(), palette);
    primary->set_palette(palette.get());
    ASSERT_EQ(display->create_surface(SURF_OFFSCREEN_PLAIN, 160, 80, surface), DISPLAY_OK);
    ASSERT_EQ(surface->get_dc(dc), DISPLAY_OK);
  }
  void TearDown() override {
    // Given back while the surface still exists; the members are destroyed only after TearDown.
    surface->release_dc(dc);
    display_simulation::reset();
  }
  // Rows are pitch bytes apart, which need not equal the width. Nothing is range-checked, so x and
  // y must lie on the surface.
  std::uint8_t at(int x, int y) const { return surface->pixel_memory()[y * surface->pitch() + x]; }

  std::unique_ptr<Display> display;
  std::unique_ptr<Display_Surface> primary, surface;
  std::unique_ptr<Display_Palette> palette;
  Device_Context* dc = nullptr;
};

TEST_F(Gdi_Test, FontHeightsFollowCellAndEmRules) {
  // A positive height asks for the whole cell, ascent plus descent. A negative one asks for the em
  // height, which is the cell without its internal leading: for -12, height minus internal_leading
  // must be 12.
  struct Case {
    int height;
    bool cell;
  } cases[] = {{12, true}, {20, true}, {33, true}, {-12, false}, {-16, false}};
  for (const Case& c : cases) {
    auto font = create_font(Font_Spec{c.height, FONT_WEIGHT_NORMAL, false, false, false, "Arial"});
    ASSERT_TRUE(font);
    const Text_Metrics& m = font->metrics();
    EXPECT_EQ(m.ascent + m.descent, m.height);
    if (c.cell) EXPECT_EQ(m.height, c.height);
    else EXPECT_EQ(m.height - m.internal_leading, -c.height);
    EXPECT_GT(m.ave_char_width, 0);
    EXPECT_GE(m.max_char_width, m.ave_char_width);
  }
}

TEST_F(Gdi_Test, FacesMapToTheirFamilyAndStyleFiles) {
  // The last row shows the fallback: a face that is not known gets the plain sans-serif file.
  struct Case {
    const char* face;
    int weight;
    bool italic;
    const char* file;
  } cases[] = {{"Arial", 400, false, "DejaVuSans.ttf"},
               {"Arial", 700, false, "DejaVuSans-Bold.ttf"},
               {"Times New Roman", 400, true, "DejaVuSerif-Italic.ttf"},
               {"Courier New", 700, true, "DejaVuSansMono-BoldOblique.ttf"},
               {"Unknown Face", 400, false, "DejaVuSans.ttf"}};
  for (const Case& c : cases) {
    auto font = create_font(Font_Spec{16, c.weight, c.italic, false, false, c.face});
    ASSERT_TRUE(font) << c.face;
    const std::string f = font->file();
    // Compares the file name without its folder. With no slash, npos + 1 wraps to 0 and the whole
    // string is compared.
    EXPECT_EQ(f.substr(f.rfind('/') + 1), c.file) << c.face;
  }
}

TEST_F(Gdi_Test, TextPixelsLieInsideTheExtentInTheNearestIndex) {
  auto font = create_font(Font_Spec{18, FONT_WEIGHT_BOLD, false, false, false, "Arial"});
  dc->select_font(font);
  dc->set_bk_mode(BK_TRANSPARENT);
  // The squared distance to entry 37 is 25 + 100 + 25 = 150, while even the closest grey is tens
  // of thousands away.
  dc->set_text_color(rgb(250, 10, 5));  // nearest is the red entry 37
  const std::string text = "Wgjy Hello";
  Gdi_Size size;
  ASSERT_TRUE(dc->get_text_extent(text, size));
  EXPECT_EQ(size.cy, 18);
  // Away from the corner and with two different values, so that an ignored or swapped offset
  // shows.
  const int x0 = 7, y0 = 11;
  ASSERT_TRUE(dc->text_out(x0, y0, text));
  // The bounds start beyond the surface on the wrong side, so the first inked pixel sets all four.
  int minx = 1000, maxx = -1, miny = 1000, maxy = -1, ink = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x) {
      const std::uint8_t v = at(x, y);
      if (v == 0) continue;
      ASSERT_EQ(v, 37) << "only the text colour, no anti-aliasing";
      ++ink;
      minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
    }
  ASSERT_GT(ink, 50);
  EXPECT_GE(minx, x0);
  EXPECT_LT(maxx, x0 + size.cx);
  EXPECT_GE(miny, y0);
  EXPECT_LT(maxy, y0 + size.cy);
  // Allows up to four pixels for the blank space to the right of the last glyph.
  EXPECT_GE(maxx, x0 + size.cx - 4) << "the extent ends where the last glyph does";
  EXPECT_GE(maxy, y0 + size.cy / 2) << "descenders reach down";
}

TEST_F(Gdi_Test, OpaqueTextFillsExactlyTheExtent) {
  auto font = create_font(Font_Spec{-14, FONT_WEIGHT_NORMAL, false, false, false, ""});
  dc->select_font(font);
  dc->set_bk_mode(BK_OPAQUE);
  // Names entry 38 directly, without a colour search. The white text below matches grey 255
  // exactly, so inside the extent just these two values may occur.
  dc->set_bk_color(palette_index(38));
  dc->set_text_color(rgb(255, 255, 255));
  Gdi_Size size;
  dc->get_text_extent("Abc", size);
  dc->text_out(20, 30, "Abc");
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x) {
      const bool in = x >= 20 && x < 20 + size.cx && y >= 30 && y < 30 + size.cy;
      const std::uint8_t v = at(x, y);
      if (in) ASSERT_TRUE(v == 38 || v == 255) << x << "," << y;
      else ASSERT_EQ(v, 0) << x << "," << y;
    }
}

TEST_F(Gdi_Test, ClipRegionLimitsDrawing) {
  Region a(0, 0, 10, 10), b(5, 5, 20, 20), u;
  u.combine(a, b, REGION_OR);
  EXPECT_EQ(u.kind(), REGION_COMPLEX);
  // Areas of the two squares less the 5 by 5 overlap, which would otherwise count twice: 300
  // pixels.
  EXPECT_EQ(u.area(), 100 + 225 - 25);
  dc->select_clip_region(&u);
  // The fill asks for the whole surface, so the clip region alone limits it.
  dc->fill_rect({0, 0, 160, 80}, Brush{false, palette_index(9)});
  int count = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x)
      if (at(x, y) == 9) {
        ++count;
        ASSERT_TRUE(u.contains(x, y));
      }
  // Every painted pixel was inside the region, so a count equal to its area means that none was
  // left out either.
  EXPECT_EQ(count, 300);
  Display_Rect box;
  dc->get_clip_box(box);
  // The clip box is the bounding rectangle: 400 pixels, 100 of which are not in the region.
  EXPECT_EQ(box, (Display_Rect{0, 0, 20, 20}));
}

TEST(Region_Ops, TableOfCombinations) {
  // Two 10 by 10 squares share a 5 by 5 corner. OR gives 100 + 100 - 25 = 175, DIFF 100 - 25 = 75
  // and XOR 175 - 25 = 150; COPY takes the first operand alone.
  struct Case {
    int op;
    std::int64_t area;
    int kind;
  } cases[] = {{REGION_AND, 25, REGION_SIMPLE}, {REGION_OR, 175, REGION_COMPLEX},
               {REGION_DIFF, 75, REGION_COMPLEX}, {REGION_XOR, 150, REGION_COMPLEX},
               {REGION_COPY, 100, REGION_SIMPLE}};
  for (const Case& c : cases) {
    Region r;
    EXPECT_EQ(r.combine(Region(0, 0, 10, 10), Region(5, 5, 15, 15), c.op), c.kind) << c.op;
    EXPECT_EQ(r.area(), c.area) << c.op;
  }
  Region split;
  split.combine(Region(0, 0, 5, 10), Region(5, 0, 10, 10), REGION_OR);
  EXPECT_EQ(split.kind(), REGION_SIMPLE) << "two halves of one rectangle read as one";
  Region none;
  // The squares meet at the point (4, 4), but right and bottom edges are exclusive, so they share
  // no pixel.
  EXPECT_EQ(none.combine(Region(0, 0, 4, 4), Region(4, 4, 8, 8), REGION_AND), REGION_NULL);
}

TEST_F(Gdi_Test, LinesLeaveOutTheirEndPointAndRectanglesFillInside) {
  dc->set_pen(Pen{Pen::SOLID, 1, palette_index(5)});
  dc->move_to(2, 2);
  dc->line_to(12, 2);
  EXPECT_EQ(at(2, 2), 5);
  EXPECT_EQ(at(11, 2), 5);
  EXPECT_EQ(at(12, 2), 0);
  dc->set_brush(Brush{false, palette_index(6)});
  // Right and bottom are exclusive: the pen's frame runs over x 20 to 29 and y 20 to 25, and the
  // brush fills what lies within it.
  dc->rectangle(20, 20, 30, 26);
  EXPECT_EQ(at(20, 20), 5);
  EXPECT_EQ(at(29, 25), 5);
  EXPECT_EQ(at(30, 25), 0);
  EXPECT_EQ(at(25, 23), 6);
}

TEST(Gdi_Caps, InformationContextsAreEightBitDevices) {
  display_simulation::set_desktop_mode({1024, 768, 8});
  auto ic = create_display_info_context();
  EXPECT_EQ(ic->get_device_caps(CAPS_HORZ_RES), 1024);
  EXPECT_EQ(ic->get_device_caps(CAPS_BITS_PIXEL), 8);
  EXPECT_EQ(ic->get_device_caps(CAPS_SIZE_PALETTE), 256);
  // The raster capabilities are a set of bits, so this one is masked out instead of comparing the
  // whole value.
  EXPECT_TRUE(ic->get_device_caps(CAPS_RASTER_CAPS) & RASTER_CAPS_PALETTE);
  display_simulation::reset();
  Palette_Entry sys[256];
  ASSERT_EQ(get_system_palette_entries(0, 256, sys), 256u);
  EXPECT_EQ(sys[0], (Palette_Entry{0, 0, 0, 0}));
  EXPECT_EQ(sys[255], (Palette_Entry{255, 255, 255, 0}));
  EXPECT_EQ(get_sys_color(SYS_COLOR_BTN_FACE), rgb(192, 192, 192));
}

}  // namespace

namespace {

TEST(Gdi_Palette_Realize, OnlyChangedEntriesCount) {
  std::vector<Palette_Entry> a(256, Palette_Entry{1, 2, 3, 0}), b = a;
  b[7] = Palette_Entry{9, 9, 9, 0};
  Gdi_Palette pa(a), pb(b);
  Device_Context one(64, 48), two(64, 48);
  one.select_palette(&pa);
  // Its count is not checked, since it depends on the colours realized before this test.
  one.realize_palette();
  EXPECT_EQ(one.realize_palette(), 0u) << "the same colours again change nothing";
  two.select_palette(&pb);
  // Counted against what the other context realized, so the realized colours are shared between
  // contexts. The two palettes differ in entry 7 alone.
  EXPECT_EQ(two.realize_palette(), 1u);
  // All 256 entries are equally far away here, and the lowest index wins the tie.
  EXPECT_EQ(pa.nearest_index(rgb(9, 9, 8)), 0u);
  EXPECT_EQ(pb.nearest_index(rgb(9, 9, 8)), 7u);
  // An explicit index is returned as it is; a search by colour would have stopped at entry 0,
  // which holds the same colour as 200.
  EXPECT_EQ(pb.nearest_index(palette_index(200)), 200u);
}

TEST_F(Gdi_Test, DrawTextMeasuresWrapsAndAligns) {
  auto font = create_font(Font_Spec{14, FONT_WEIGHT_NORMAL, false, false, false, "Arial"});
  dc->select_font(font);
  dc->set_bk_mode(BK_TRANSPARENT);
  dc->set_text_color(palette_index(9));
  Gdi_Size word;
  dc->get_text_extent("alpha", word);
  // Two pixels wider than "alpha", too narrow for a second word beside it, so the three words take
  // three lines of 14.
  Display_Rect r{0, 0, word.cx + 2, 0};
  EXPECT_EQ(dc->draw_text("alpha beta gamma", r, DRAW_TEXT_WORDBREAK | DRAW_TEXT_CALCRECT), 3 * 14) << "one word a line";
  EXPECT_EQ(r.bottom, 42);
  Display_Rect one{0, 0, 160, 0};
  // "&&" stands for one ampersand, and a single "&" marks the next letter without taking up width,
  // so the text measures like "a&b c".
  EXPECT_EQ(dc->draw_text("a&&b &c", one, DRAW_TEXT_SINGLELINE | DRAW_TEXT_CALCRECT), 14);
  Gdi_Size shown;
  dc->get_text_extent("a&b c", shown);
  EXPECT_EQ(one.right, shown.cx) << "prefix characters are not drawn";
  // Centred in the rectangle and clipped to it.
  Display_Rect box{10, 10, 110, 40};
  dc->draw_text("Hi", box, DRAW_TEXT_CENTER | DRAW_TEXT_VCENTER | DRAW_TEXT_SINGLELINE);
  int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
  // Scans the whole surface, so the two measuring calls above must have drawn nothing: ink near
  // the corner would break the bounds.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x)
      if (at(x, y) == 9) minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
  ASSERT_GE(maxx, 0);
  Gdi_Size hi;
  dc->get_text_extent("Hi", hi);
  EXPECT_GE(minx, 10 + (100 - hi.cx) / 2);
  EXPECT_LT(maxx, 10 + (100 - hi.cx) / 2 + hi.cx);
  EXPECT_GE(miny, 10 + (30 - 14) / 2);
  EXPECT_LT(maxy, 10 + (30 - 14) / 2 + 14);
}

}  // namespace

namespace {

TEST_F(Gdi_Test, UnderlineAndStrikeOutSpanTheText) {
  for (int kind = 0; kind < 2; ++kind) {
    // The first pass underlines, the second strikes out; never both.
    Font_Spec spec{20, FONT_WEIGHT_NORMAL, false, kind == 0, kind == 1, "Arial"};
    auto font = create_font(spec);
    dc->select_font(font);
    dc->set_bk_mode(BK_TRANSPARENT);
    dc->set_text_color(palette_index(9));
    // Clears what the first pass drew, or its underline would still be found in the second.
    dc->fill_rect({0, 0, 160, 80}, Brush{false, palette_index(0)});
    Gdi_Size size;
    dc->get_text_extent("ii", size);
    dc->text_out(10, 10, "ii");
    // text_out places the top of the cell at y = 10, so the baseline lies one ascent below that.
    const int baseline = 10 + font->metrics().ascent;
    // Some row is inked across the whole extent: the line.
    int full_row = -1;
    for (int y = 10; y < 10 + size.cy; ++y) {
      bool all = true;
      // The gap between the two letters keeps glyph stems alone from filling a row, so a full row
      // has to come from the line. The lowest such row is kept.
      for (int x = 10; x < 10 + size.cx; ++x) all = all && at(x, y) == 9;
      if (all) full_row = y;
    }
    ASSERT_GE(full_row, 0) << (kind ? "strike-out" : "underline");
    // An underline lies on or below the baseline, a strike-out above it.
    if (kind == 0) EXPECT_GT(full_row, baseline - 1);
    else EXPECT_LT(full_row, baseline);
  }
}

}  // namespace
