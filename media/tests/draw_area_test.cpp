// Draw areas: locking, clipping, fills, copies, restoring, drawing operations, snapshots.
#include <cstdlib>
#include <fstream>
#include <utility>

#include "draw_fixture.h"
#include "media/kvo_color_table.h"
#include "platform/files.h"
#include "testing/image_oracle.h"
#include "testing/temp_dir.h"

using namespace platform;

namespace {

// Tests work on real areas made by the fixture's system. Pixels are reached through rows, which a
// test may use only between lock and unlock.
class Area_Test : public Draw_Fixture {
 protected:
  std::unique_ptr<KVO_Draw_Area> area(const char* name, int w, int h, int extra = 0) {
    auto a = std::make_unique<KVO_Draw_Area>(name, 0);
    // An EXPECT, not an ASSERT, because a fatal check can only be used in a function that returns
    // void.
    EXPECT_EQ(a->init(system.get(), w, h, extra, 0), 1);
    return a;
  }
  // Needs a locked area. It counts over the width, not the pitch, so bytes beyond the visible
  // columns do not matter.
  static int count(KVO_Draw_Area& a, std::uint8_t v) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) n += a.rows[y][x] == v;
    return n;
  }
};

TEST_F(Area_Test, LocksDoNotNest) {
  auto a = area("a", 8, 8);
  std::uint8_t* p = a->lock("one", 1);
  ASSERT_NE(p, nullptr);
  // The second lock returns the pointer of the first and adds no level: the single unlock below
  // ends both. Code that locks again inside a locked stretch and then unlocks leaves its caller
  // with null pixels.
  EXPECT_EQ(a->lock("two", 1), p);
  EXPECT_EQ(a->get_dc("dc"), nullptr) << "no device context while locked";
  a->unlock("one");
  EXPECT_EQ(a->pixels, nullptr);
  Device_Context* dc = a->get_dc("dc");
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(a->lock("three", 1), nullptr) << "no lock while a device context is out";
  // Locks and device contexts exclude each other, so the context must be given back before the
  // next lock can succeed.
  a->release_dc("dc");
  EXPECT_NE(a->lock("four", 1), nullptr);
  a->unlock("four");
  EXPECT_EQ(a->pitch, 8);
  EXPECT_EQ(a->dib_header.info.width, 8);
  EXPECT_EQ(a->dib_header.info.height, -8);
}

TEST_F(Area_Test, ClipRectIsClampedAndOrdered) {
  auto a = area("a", 640, 480);
  // The corners are swapped and one lies outside. Ordering gives 10, 20 to 700, 500; clamping to
  // the last column and row gives 639, 479.
  const Draw_Rect r{700, 500, 10, 20};
  a->set_clip_rect(&r);
  EXPECT_EQ(a->clip_x0, 10);
  EXPECT_EQ(a->clip_y0, 20);
  EXPECT_EQ(a->clip_x1, 639);
  EXPECT_EQ(a->clip_y1, 479);
  ASSERT_EQ(a->active_spans, a->own_spans.get());
  // Row 19, just above the clip, has no span at all, while row 20 has one that matches the clip's
  // inclusive edges.
  EXPECT_EQ(a->own_spans->first_node(19), nullptr);
  ASSERT_NE(a->own_spans->first_node(20), nullptr);
  EXPECT_EQ(a->own_spans->first_node(20)->start, 10);
  EXPECT_EQ(a->own_spans->first_node(20)->end, 639);
}

// The clip's span list is kept while the same clip is set again; a different clip, or a
// list put in its place, makes it filled anew.
TEST_F(Area_Test, ClipSpansFollowEveryChange) {
  auto a = area("a", 64, 48);
  // Reads the first span of a row through active_spans, the list that drawing uses. {-1, -1}
  // stands for a row without spans.
  auto row = [&](int y) {
    const KVO_Span_Node* n = a->active_spans->first_node(y);
    return n ? std::pair<int, int>{n->start, n->end} : std::pair<int, int>{-1, -1};
  };
  const Draw_Rect inner{8, 4, 20, 10}, other{30, 20, 40, 30};
  a->set_clip_rect(&inner);
  a->set_clip_rect(&inner);
  EXPECT_EQ(row(4), (std::pair<int, int>{8, 20}));
  EXPECT_EQ(row(11), (std::pair<int, int>{-1, -1}));
  a->set_clip_rect(&other);
  EXPECT_EQ(row(4), (std::pair<int, int>{-1, -1}));
  EXPECT_EQ(row(25), (std::pair<int, int>{30, 40}));
  a->set_clip_rect(&inner);
  // Row 25 belongs to the previous clip. A refill that only wrote the new rows would leave its
  // span behind.
  EXPECT_EQ(row(25), (std::pair<int, int>{-1, -1}));
  EXPECT_EQ(row(10), (std::pair<int, int>{8, 20}));
  KVO_Span_List borrowed(64, 48);
  // The clip below is the same as the one before, so comparing rectangles is not enough: the area
  // must also notice that its own list is no longer active. Otherwise it would go on drawing
  // through the borrowed one.
  a->active_spans = &borrowed;
  a->set_clip_rect(&inner);
  ASSERT_EQ(a->active_spans, a->own_spans.get());
  EXPECT_EQ(row(10), (std::pair<int, int>{8, 20}));
  // A null clip means the whole area, here columns 0 to 63 on rows 0 to 47.
  a->set_clip_rect(nullptr);
  EXPECT_EQ(row(0), (std::pair<int, int>{0, 63}));
  EXPECT_EQ(row(47), (std::pair<int, int>{0, 63}));
  // A panel's own clip, the whole area at its end, the same clip again for the next: each
  // time the list of the clip just set.
  for (int round = 0; round < 2; ++round) {
    a->set_clip_rect(&inner);
    EXPECT_EQ(row(10), (std::pair<int, int>{8, 20})) << round;
    EXPECT_EQ(row(25), (std::pair<int, int>{-1, -1})) << round;
    a->set_clip_rect(nullptr);
    EXPECT_EQ(row(25), (std::pair<int, int>{0, 63})) << round;
  }
}

TEST_F(Area_Test, MemoryClearCases) {
  auto a = area("a", 16, 8);
  // Edges are inclusive: {2, 1, 5, 2} covers 4 x 2 = 8 pixels, and {14, 6, 20, 20} is cut to 2 x 2
  // = 4. The rectangle with x from 5 to 4 is empty; unlike in set_clip_rect, its edges are not put
  // in order.
  struct Case {
    Draw_Rect r;
    int filled;
  } cases[] = {{{-10, 0, -1, 7}, 0}, {{-100, -100, 100, 100}, 128}, {{2, 1, 5, 2}, 8}, {{5, 0, 4, 3}, 0},
               {{0, 8, 15, 9}, 0},  {{14, 6, 20, 20}, 4}};
  for (const Case& c : cases) {
    // Wiping the area first keeps fills of earlier cases out of the count.
    a->clear(nullptr, 0);
    a->clear_locked(&c.r, 77);
    ASSERT_NE(a->lock("t", 1), nullptr);
    EXPECT_EQ(count(*a, 77), c.filled) << c.r.x0 << "," << c.r.y0 << "," << c.r.x1 << "," << c.r.y1;
    a->unlock("t");
  }
  EXPECT_EQ(a->pixels, nullptr) << "the memory clear unlocks";
}

TEST_F(Area_Test, BlitClearReportsItsMessageId) {
  auto a = area("a", 16, 8);
  const Draw_Rect inside{1, 1, 3, 3}, outside{10, 4, 20, 7};
  EXPECT_EQ(a->clear(&inside, 5), 0);
  // The rectangle reaches past column 15, so this fill is turned down. It also draws nothing: the
  // count of 5 below is just the 3 x 3 pixels of the first fill.
  EXPECT_EQ(a->clear(&outside, 5), 2205);
  // With memory fills the same rectangle is cut to columns 10 to 15 and rows 4 to 7, giving 6 x 4
  // = 24 pixels. The switch is static and shared by all areas, so it must be put back for the
  // tests that follow.
  KVO_Draw_Area::set_memory_fill(true);
  EXPECT_EQ(a->clear(&outside, 6), 0);
  KVO_Draw_Area::set_memory_fill(false);
  ASSERT_NE(a->lock("t", 1), nullptr);
  EXPECT_EQ(count(*a, 5), 9);
  EXPECT_EQ(count(*a, 6), 24);
  a->unlock("t");
}

TEST_F(Area_Test, CopyAtANegativePositionCopiesTheVisiblePart) {
  auto src = area("src", 8, 8), dst = area("dst", 8, 8);
  ASSERT_NE(src->lock("t", 1), nullptr);
  // Values from 1 to 64, each used once, so a wrong offset in either direction shows up and 0 can
  // mean untouched.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) src->rows[y][x] = static_cast<std::uint8_t>(1 + x + 8 * y);
  src->unlock("t");
  dst->clear(nullptr, 0);
  // Destination (0, 0) shows source (3, 2), which is 1 + 3 + 16 = 20. Five columns and six rows
  // remain visible.
  src->copy_to(dst.get(), -3, -2, nullptr, 0);
  ASSERT_NE(dst->lock("t", 1), nullptr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int want = (x < 5 && y < 6) ? 1 + (x + 3) + 8 * (y + 2) : 0;
      ASSERT_EQ(dst->rows[y][x], want) << x << "," << y;
    }
  dst->unlock("t");
  // Transparent copies skip the key colour; the destination's clip rectangle holds.
  dst->clear(nullptr, 50);
  // The key is 1 + 3 + 24 = 28, the value of the single pixel (3, 3). The final argument of
  // copy_to, 1, asks for the transparent copy.
  src->set_transparent_color(1, 1 + 3 + 8 * 3);
  const Draw_Rect clip{2, 2, 5, 5};
  dst->set_clip_rect(&clip);
  src->copy_to(dst.get(), 0, 0, nullptr, 1);
  ASSERT_NE(dst->lock("t", 1), nullptr);
  EXPECT_EQ(dst->rows[3][3], 50) << "the key colour is skipped";
  EXPECT_EQ(dst->rows[1][2], 50) << "outside the clip";
  EXPECT_EQ(dst->rows[2][2], 1 + 2 + 16);
  EXPECT_EQ(dst->rows[5][5], 1 + 5 + 40);
  EXPECT_EQ(dst->rows[6][6], 50);
  dst->unlock("t");
}

TEST_F(Area_Test, RestoreAfterWrongModeDropsTheExtraRows) {
  auto a = area("scroll", 32, 16, 1);
  EXPECT_EQ(a->extra_rows, 1u);
  // The extra rows add 10 to the 16 visible ones. The negative sign marks the top row as first in
  // memory.
  EXPECT_EQ(a->dib_header.info.height, -26);
  display_simulation::lose_surfaces();
  // Just one restore fails this way. That call reports 2 and leaves the area without its extra
  // rows, back at a height of 16; the next call finds nothing left to do and returns 0.
  display_simulation::fail_next_restores(DISPLAY_ERR_WRONG_MODE, 1);
  EXPECT_EQ(a->restore(), 2);
  EXPECT_EQ(a->extra_rows, 0u);
  EXPECT_EQ(a->dib_header.info.height, -16);
  EXPECT_EQ(a->restored, 1u);
  EXPECT_EQ(a->restore(), 0);
}

TEST_F(Area_Test, RowOriginWrapsRows) {
  auto a = area("scroll", 8, 4, 1);
  ASSERT_NE(a->lock("t", 1), nullptr);
  std::uint8_t* row1 = a->rows[1];
  // Column 2 of stored row 3 becomes the top-left corner. Row 1 would be stored row 4, which wraps
  // to 0 in an area of four rows. Only rows changes: row_table keeps the fixed addresses, as the
  // check against row1 shows.
  a->set_row_origin(2, 3);
  EXPECT_EQ(a->rows[0], a->row_table[3] + 2);
  EXPECT_EQ(a->rows[1], a->row_table[0] + 2);
  EXPECT_EQ(a->row_table[1], row1);
  EXPECT_EQ(a->row_table[0] - a->pixels, 5 * a->pitch) << "five guard rows above";
  a->unlock("t");
}

TEST_F(Area_Test, LinesClipAndBevelsColourTheirEdges) {
  auto a = area("a", 8, 8);
  a->clear(nullptr, 0);
  ASSERT_NE(a->lock("t", 1), nullptr);
  // A start of -5 and a length of 11 cover columns -5 to 5, so six pixels, 0 to 5, are visible.
  a->draw_hline(-5, 2, 11, 7);
  EXPECT_EQ(count(*a, 7), 6);
  EXPECT_EQ(a->rows[2][5], 7);
  EXPECT_EQ(a->rows[2][6], 0);
  a->unlock("t");
  a->clear(nullptr, 0);
  ASSERT_NE(a->lock("t", 1), nullptr);
  // Corners are inclusive, so the outline of this 4 x 4 square has 12 pixels. The top right corner
  // is light, while the top left and bottom right ones are dark; the total of 12 proves that the
  // inside stays untouched.
  a->draw_bevel1(0, 0, 3, 3, 1, 2);
  const int light[][2] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}};
  const int dark[][2] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 0}, {0, 1}, {0, 2}};
  for (auto [x, y] : light) EXPECT_EQ(a->rows[y][x], 1) << x << "," << y;
  for (auto [x, y] : dark) EXPECT_EQ(a->rows[y][x], 2) << x << "," << y;
  EXPECT_EQ(count(*a, 1) + count(*a, 2), 12);
  a->unlock("t");
  // A row-run line: one run per row from end to end.
  a->clear(nullptr, 0);
  ASSERT_NE(a->lock("t", 1), nullptr);
  // Eight columns over four rows give runs of two, so row y starts at column 2 * y.
  a->draw_line(0, 0, 7, 3, 9);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(a->rows[y][2 * y], 9) << y;
  EXPECT_EQ(count(*a, 9), 8);
  // The same slope drawn from right to left; both end points must be set.
  a->draw_line(7, 4, 0, 7, 8);
  EXPECT_EQ(a->rows[4][7], 8);
  EXPECT_EQ(a->rows[7][0], 8);
  a->unlock("t");
  a->draw_hline(0, 0, 8, 5);  // unlocked: nothing
  ASSERT_NE(a->lock("t", 1), nullptr);
  EXPECT_EQ(count(*a, 5), 0);
  a->unlock("t");
}

TEST_F(Area_Test, RemapRectThroughAColourTable) {
  auto a = area("a", 8, 8);
  a->clear(nullptr, 20);
  Palette_Entries p = ramp();
  // The system palette is set before the colour table is built.
  system->set_palette_entries(0, 256, p.data());
  KVO_Color_Table black(a.get(), 100, nullptr, nullptr);
  a->set_color_table(&black);
  ASSERT_NE(a->lock("t", 1), nullptr);
  a->remap_rect(6, 6, 20, 20);
  EXPECT_EQ(a->rows[6][6], black.remap()[20]);
  EXPECT_EQ(a->rows[5][5], 20);
  // The rectangle is cut to columns and rows 6 and 7, hence 4 pixels. If the table mapped 20 to
  // itself, the count would be 64, so this also shows that the colour changes.
  EXPECT_EQ(count(*a, black.remap()[20]), 4);
  a->unlock("t");
}

TEST_F(Area_Test, SpanCopyCopiesOnlyUnderTheSpans) {
  auto src = area("src", 16, 4), dst = area("dst", 16, 4);
  src->clear(nullptr, 3);
  dst->clear(nullptr, 0);
  KVO_Span_List spans(16, 4);
  // Arguments are first column, last column and row, with both ends included: 2 to 5 is four
  // pixels, 9 to 9 is one, and 0 to 15 is sixteen.
  spans.add_span(2, 5, 1);
  spans.add_span(9, 9, 1);
  spans.add_span(0, 15, 3);
  ASSERT_NE(src->lock("t", 1), nullptr);
  // The caller locks the source, but the copy locks the destination itself and leaves it so. Each
  // caller has to unlock the destination afterwards, as this test does.
  src->span_copy(dst.get(), 0, 0, Draw_Rect{0, 0, 15, 3}, spans.first_nodes());
  src->unlock("t");
  ASSERT_NE(dst->pixels, nullptr) << "the destination stays locked";
  EXPECT_EQ(count(*dst, 3), 4 + 1 + 16);
  EXPECT_EQ(dst->rows[1][2], 3);
  EXPECT_EQ(dst->rows[1][6], 0);
  dst->unlock("t");
}

TEST_F(Area_Test, SnapshotIsAnEightBitBitmapWithWidenedRows) {
  Palette_Entries p = ramp();
  system->set_palette_entries(0, 256, p.data());
  // A width of 38 is not a multiple of 4. The pixels written run from 1 to 190, so the two added
  // columns, which must read 0, cannot be mistaken for picture content.
  auto a = area("shot", 38, 5);
  ASSERT_NE(a->lock("t", 1), nullptr);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 38; ++x) a->rows[y][x] = static_cast<std::uint8_t>(x * 5 + y + 1);
  a->unlock("t");
  testing_support::Temp_Dir dir;
  const std::string file = dir.str() + "/shot.bmp";
  ASSERT_EQ(a->take_snapshot(file.c_str()), 1);
  // An empty name and a directory that does not exist both give 0.
  EXPECT_EQ(a->take_snapshot(""), 0);
  EXPECT_EQ(a->take_snapshot((dir.str() + "/missing/x.bmp").c_str()), 0);
  testing_support::Read_Picture pic;
  std::string error;
  ASSERT_TRUE(testing_support::read_picture(file, pic, &error)) << error;
  EXPECT_EQ(pic.mode, "P");
  ASSERT_EQ(pic.width, 40) << "the width is widened to a multiple of 4";
  ASSERT_EQ(pic.height, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(pic.pixels[y * 40 + x], x < 38 ? x * 5 + y + 1 : 0) << x << "," << y;
  ASSERT_EQ(pic.palette.size(), 768u);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(pic.palette[3 * i], p[i].red);
    ASSERT_EQ(pic.palette[3 * i + 1], p[i].green);
    ASSERT_EQ(pic.palette[3 * i + 2], p[i].blue);
  }
}

TEST_F(Area_Test, MixCopyBlendsThroughTheTables) {
  Palette_Entries p = ramp();
  system->set_palette_entries(0, 256, p.data());
  auto a = area("a", 4, 4), b = area("b", 4, 4), work = area("w", 4, 4), dst = area("d", 8, 8);
  a->clear(nullptr, 200);
  b->clear(nullptr, 100);
  dst->clear(nullptr, 0);
  // Without tables or a file name only area A is copied.
  Draw_Rect r{0, 0, 3, 3};
  // No tables exist yet, so the percentage of 50 has no effect: the copy shows plain 200 from (2,
  // 2) on.
  dst->mix_copy(2, 2, r, a.get(), b.get(), work.get(), 50);
  ASSERT_NE(dst->lock("t", 1), nullptr);
  EXPECT_EQ(dst->rows[2][2], 200);
  EXPECT_EQ(dst->rows[1][1], 0);
  dst->unlock("t");
  dst->build_mix_tables();
  ASSERT_EQ(dst->mix_tables.size(), 20u * 256 * 256);
  // The tables are indexed by level, then A's pixel, then B's. At level 0 the result is B's colour
  // alone: entry 100 of the ramp is (100, 155, 700 & 255 = 188), whatever A holds.
  EXPECT_EQ(dst->mix_tables[(0 * 256 + 200) * 256 + 100], system->find_nearest_color(100, 155, (100 * 7) & 255));
  Draw_Rect r2{0, 0, 3, 3};
  dst->mix_copy(0, 0, r2, a.get(), b.get(), work.get(), 100);
  ASSERT_NE(dst->lock("t", 1), nullptr);
  // A percentage of 100 selects the last of the 20 levels, numbered from 0.
  const int level = 19;
  EXPECT_EQ(dst->rows[0][0], dst->mix_tables[(level * 256 + 200) * 256 + 100]);
  dst->unlock("t");
}

}  // namespace

#include "media/span_renderer.h"

namespace {

TEST_F(Area_Test, SpanLineGoesThroughTheRendererClippedToTheSpans) {
  auto a = area("a", 16, 8);
  a->clear(nullptr, 0);
  const Draw_Rect clip{0, 0, 9, 7};
  a->set_clip_rect(&clip);
  ASSERT_NE(a->lock("t", 1), nullptr);
  // The renderer takes its rows, spans and clip from this call, so it comes after the clip is set,
  // which fills the spans, and after the lock, which makes the rows usable.
  span_set_target(a->rows, a->active_spans->first_nodes(), a->active_spans->last_nodes(), a->clip_x0, a->clip_y0,
                  a->clip_x1, a->clip_y1);
  a->draw_span_line(0, 1, 15, 1, 4);  // cut at the clip's right edge
  a->draw_span_line(2, 2, 2, 5, 6);   // one pixel a row
  // Drawn upwards from (0, 7) to (7, 4): eight columns over four rows, two pixels in each. All of
  // them lie left of the clip edge at 9, so the full eight are expected.
  a->draw_span_line(0, 7, 7, 4, 8);   // a shallow line, one run per row
  int fours = 0, sixes = 0, eights = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      fours += a->rows[y][x] == 4, sixes += a->rows[y][x] == 6, eights += a->rows[y][x] == 8;
      if (x > 9) {
        ASSERT_EQ(a->rows[y][x], 0) << "outside the clip";
      }
    }
  // The first line asks for columns 0 to 15 and keeps 0 to 9, which makes ten. The vertical one
  // covers rows 2 to 5, which makes four.
  EXPECT_EQ(fours, 10);
  EXPECT_EQ(sixes, 4);
  EXPECT_EQ(eights, 8);
  EXPECT_EQ(a->rows[7][0], 8);
  EXPECT_EQ(a->rows[4][7], 8);
  a->unlock("t");
}

}  // namespace
