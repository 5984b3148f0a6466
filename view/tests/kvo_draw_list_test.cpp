// The draw list: what it accepts, the drawing order of rows and layers, the frame
// comparison, the scroll shift and the pool.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "media/kvo_shape.h"
#include "media/kvo_span_list.h"
#include "view/kvo_draw_list.h"

namespace {

// A one-frame shape of w x h with its hot spot at the bottom middle.
std::unique_ptr<KVO_Shape> frame_shape(int w, int h) {
  std::vector<uint16_t> outline(size_t(2 * h), 0);
  std::vector<uint32_t> offsets(static_cast<size_t>(h), 0);
  // Each row gets its own offset, one apart: with h = 10 they run from 144 to 153, ten values to
  // go with command_size = 10.
  for (int r = 0; r < h; ++r) offsets[size_t(r)] = uint32_t(64 + 8 * h + r);
  KVO_Frame_Description d;
  d.width = w, d.height = h, d.hot_spot_x = w / 2, d.hot_spot_y = h - 1, d.command_size = h;
  // The pointers in d lead to the two local vectors, so they are good only until this function
  // returns. The KVO_Shape constructor runs before that.
  d.outline = outline.data();
  d.command_offsets = offsets.data();
  return std::make_unique<KVO_Shape>(d);
}

// googletest builds a new fixture for each test, so every TEST_F starts with an empty list, the
// full layer range and an 800 x 600 clip. The 20 x 10 shape puts its hot spot at (10, 9).
class Draw_List : public ::testing::Test {
 protected:
  void SetUp() override {
    shape = frame_shape(20, 10);
    list.set_clip(0, 0, 799, 599);
  }
  // Short form of add_shape with no flags, no table and colour 0. x and y give the top left corner
  // of the frame, not its hot spot. Records share id 1 unless a test passes another.
  KVO_Draw_Record* add(int row, int x, int y, int layer, int id = 1) {
    return list.add_shape(shape->data(), shape->frame_header(0), row, x, y, 0, nullptr, 0, layer, id, nullptr, 0);
  }
  // Walks the next_in_layer links, which make_layer_lists builds from the row buckets, so a test
  // has to call that first.
  std::vector<const KVO_Draw_Record*> layer(int l) const {
    std::vector<const KVO_Draw_Record*> out;
    for (const KVO_Draw_Record* r = list.layer_head(l); r; r = r->next_in_layer) out.push_back(r);
    return out;
  }
  // Declared before list and so destroyed after it: the records keep raw pointers into this
  // shape's data.
  std::unique_ptr<KVO_Shape> shape;
  // The first block holds 2100 records and each further one 1050. Rows run from -200 to 849 and
  // layers from 0 to 40, both ends included; the limits tested below follow from these numbers.
  KVO_Draw_List list{2 * (600 + 450), 600 + 450, 80, -200, 600 + 249, 40};
};

TEST_F(Draw_List, refuses_records_outside_its_layers_rows_and_clip) {
  EXPECT_EQ(add(100, 10, 10, 41), nullptr);
  list.set_layer_window(0, 5);
  EXPECT_EQ(add(100, 10, 10, 6), nullptr);
  EXPECT_NE(add(100, 10, 10, 5), nullptr);
  list.set_layer_window(0, 40);
  // Both ends of the row range: -200 is the first row taken, and 850 is one past the last.
  EXPECT_NE(add(-200, 10, 10, 10), nullptr);
  EXPECT_EQ(add(-201, 10, 10, 10), nullptr);
  EXPECT_EQ(add(850, 10, 10, 10), nullptr);
  EXPECT_EQ(add(100, 800, 10, 10), nullptr);    // starts past the right edge
  EXPECT_EQ(add(100, -20, 10, 10), nullptr);    // ends before the left edge
  // The frame is 20 wide, so at x = -19 it covers columns -19 to 0 and one column is still inside
  // the clip. At x = -20 it ends at column -1.
  EXPECT_NE(add(100, -19, 10, 10), nullptr);
  // Primitives go through the same row and layer limits as shapes: row -201 and layer 41 each
  // refuse the record by themselves.
  EXPECT_EQ(list.add_primitive(5, -201, 0, 0, 5, 5, 0, 0, 0, 0, 10, 7, -1), nullptr);
  EXPECT_EQ(list.add_primitive(5, 10, 0, 0, 5, 5, 0, 0, 0, 0, 41, 7, -1), nullptr);
  // The window is ordered and clamped.
  list.set_layer_window(50, -3);
  // The pair (50, -3) is first put in order as (-3, 50), then cut to the list's layers, which
  // gives 0 to 40.
  EXPECT_EQ(list.window_first(), 0);
  EXPECT_EQ(list.window_last(), 40);
}

TEST_F(Draw_List, draws_layer_by_layer_row_by_row_and_primitives_first_in_their_row) {
  KVO_Draw_Record* a = add(300, 10, 10, 12);
  KVO_Draw_Record* b = add(300, 40, 10, 12);
  KVO_Draw_Record* c = add(100, 70, 10, 12);
  KVO_Draw_Record* low = add(500, 70, 10, 7);
  // Added last on purpose: only the rule that primitives precede shapes can bring it in front of a
  // and b in row 300.
  KVO_Draw_Record* p = list.add_primitive(4, 300, 0, 0, 9, 9, 0, 0, 0, 0, 12, 255, -1);
  list.make_layer_lists();
  // c leads because row 100 comes before row 300, although it was added third. Within row 300 the
  // shapes a and b keep the order in which they were added.
  EXPECT_EQ(layer(12), (std::vector<const KVO_Draw_Record*>{c, p, a, b}));
  EXPECT_EQ(layer(7), (std::vector<const KVO_Draw_Record*>{low}));
  // The layer bounds may come in either order. The shapes here all have id 1, so the result shows
  // the search order: 40 and 6 span layers 6 to 40, and the lowest one with a match, layer 7, wins
  // over layer 12.
  EXPECT_EQ(list.find_record(1, 40, 6, 0), low);
  EXPECT_EQ(list.find_record(1, 10, 40, 0), c);
  EXPECT_EQ(list.find_record(2, 0, 40, 0), nullptr);
  // Layers 41 to 50 lie wholly past the last layer, so the search must come back empty rather than
  // read beyond the layer heads.
  EXPECT_EQ(list.find_record(1, 41, 50, 0), nullptr);
}

TEST_F(Draw_List, an_unmoved_object_compares_equal_and_a_moved_one_does_not) {
  // A second list stands in for the other frame. Its pool size differs, which must not matter, and
  // it draws from the same shape because frame and shape data are compared as pointers.
  KVO_Draw_List other(100, 100, 80, -200, 849, 40);
  other.set_clip(0, 0, 799, 599);
  KVO_Draw_Record* now = add(300, 10, 10, 12);
  KVO_Draw_Record* then = other.add_shape(shape->data(), shape->frame_header(0), 300, 10, 10, 0, nullptr, 0, 12, 1,
                                          nullptr, 0);
  EXPECT_TRUE(now->same_as(*then));
  KVO_Draw_Record* moved = other.add_shape(shape->data(), shape->frame_header(0), 300, 11, 10, 0, nullptr, 0, 12, 1,
                                           nullptr, 0);
  EXPECT_FALSE(now->same_as(*moved));
  KVO_Draw_Record* recoloured = other.add_shape(shape->data(), shape->frame_header(0), 300, 10, 10, 0, nullptr, 3, 12, 1,
                                                nullptr, 0);
  EXPECT_FALSE(now->same_as(*recoloured));
  // The mask frame compares by its low 16 bits.
  now->mask_frame = 0x10005;
  then->mask_frame = 0x20005;
  EXPECT_TRUE(now->same_as(*then));
}

// Every compared field tells two records apart alone; the links, the object id, the pixel
// test's shape and frame, the match mark and the mask frame's high bits do not.
TEST(Draw_Record, each_compared_field_alone_makes_records_differ) {
  // Only the addresses of these two bytes are used, as two pointers that differ. They are static
  // so that the lambdas below can name them without a capture, which the plain function pointer in
  // Case requires.
  static uint8_t a_byte, b_byte;
  // Never dereferenced. It gives the pixel test's shape a non-null start value, so that setting it
  // to nullptr is a real change.
  KVO_Shape* const some_shape = reinterpret_cast<KVO_Shape*>(&b_byte);
  struct Case {
    const char* field;
    void (*change)(KVO_Draw_Record&);
    bool differs;
  };
  // Each change has to write something other than the start value set in the loop below, or its
  // case proves nothing. The high bits case keeps the low half: 0x70001 and the start value 1 both
  // end in 0x0001.
  const Case cases[] = {
      {"frame", [](KVO_Draw_Record& r) { r.frame = &b_byte; }, true},
      {"layer", [](KVO_Draw_Record& r) { r.layer = 13; }, true},
      {"x", [](KVO_Draw_Record& r) { r.x = -1; }, true},
      {"y", [](KVO_Draw_Record& r) { r.y = 1 << 20; }, true},
      {"flags", [](KVO_Draw_Record& r) { r.flags = 2; }, true},
      {"shape data", [](KVO_Draw_Record& r) { r.shape_data = &b_byte; }, true},
      {"table", [](KVO_Draw_Record& r) { r.table = &b_byte; }, true},
      {"player colour", [](KVO_Draw_Record& r) { r.player_color = 4; }, true},
      {"kind", [](KVO_Draw_Record& r) { r.kind = 5; }, true},
      {"point count", [](KVO_Draw_Record& r) { r.point_count = 3; }, true},
      {"spare word", [](KVO_Draw_Record& r) { r.spare = 1; }, true},
      {"first point", [](KVO_Draw_Record& r) { r.p[0] = 9; }, true},
      {"last point", [](KVO_Draw_Record& r) { r.p[7] = -9; }, true},
      {"first further point", [](KVO_Draw_Record& r) { r.more[0] = 1; }, true},
      {"last further point", [](KVO_Draw_Record& r) { r.more[7] = 1; }, true},
      {"outline colour", [](KVO_Draw_Record& r) { r.outline_color = 200; }, true},
      {"flash colour", [](KVO_Draw_Record& r) { r.flash_color = 243; }, true},
      {"mask shape", [](KVO_Draw_Record& r) { r.mask_shape = reinterpret_cast<KVO_Shape*>(&a_byte); }, true},
      {"mask frame", [](KVO_Draw_Record& r) { r.mask_frame = 2; }, true},
      {"mask frame's high bits", [](KVO_Draw_Record& r) { r.mask_frame = 0x70001; }, false},
      {"next in row", [](KVO_Draw_Record& r) { r.next_in_row = &r; }, false},
      {"next in layer", [](KVO_Draw_Record& r) { r.next_in_layer = &r; }, false},
      {"object id", [](KVO_Draw_Record& r) { r.object_id = 77; }, false},
      {"pixel test's shape", [](KVO_Draw_Record& r) { r.shape = nullptr; }, false},
      {"pixel test's frame", [](KVO_Draw_Record& r) { r.shape_frame = 3; }, false},
      {"match mark", [](KVO_Draw_Record& r) { r.spare_match = 1; }, false},
  };
  for (const Case& c : cases) {
    KVO_Draw_Record a, b;
    for (KVO_Draw_Record* r : {&a, &b}) {
      r->frame = &a_byte, r->layer = 12, r->x = 10, r->y = 20, r->shape_data = &a_byte, r->mask_frame = 1;
      r->shape = some_shape;
    }
    // The pair must be equal before the change; otherwise a difference found afterwards could not
    // be put down to the one field.
    ASSERT_TRUE(a.same_as(b)) << c.field;
    c.change(b);
    EXPECT_EQ(!a.same_as(b), c.differs) << c.field;
    EXPECT_EQ(!b.same_as(a), c.differs) << c.field;
  }
}

// Byte by byte: a change anywhere in the compared fields, whatever word it falls in, makes
// records differ, and a change in the links, the id, the pixel test's fields, the mark, the
// mask frame's high bits or the padding does not.
TEST(Draw_Record, each_byte_of_the_compared_fields_alone_makes_records_differ) {
  // The compared fields are taken as one run from frame up to mask_frame, so the test depends on
  // the member order of KVO_Draw_Record. A member placed between these two is expected to take
  // part in the comparison.
  const size_t from = offsetof(KVO_Draw_Record, frame), to = offsetof(KVO_Draw_Record, mask_frame);
  const size_t mask_frame = offsetof(KVO_Draw_Record, mask_frame);
  // The second fill puts non-zero bytes around the changed one, so the result cannot depend on the
  // neighbours being zero. It also fills the pointers with junk, which same_as must therefore not
  // follow.
  for (const uint8_t fill : {uint8_t(0), uint8_t(0xA5)}) {
    for (size_t i = 0; i < sizeof(KVO_Draw_Record); ++i) {
      KVO_Draw_Record a, b;
      std::memset(static_cast<void*>(&a), fill, sizeof a);
      std::memset(static_cast<void*>(&b), fill, sizeof b);
      ASSERT_TRUE(a.same_as(b)) << i;
      // Flips a single bit, 0x00 to 0x10 or 0xA5 to 0xB5, so even the smallest difference within a
      // byte has to be noticed.
      reinterpret_cast<unsigned char*>(&b)[i] ^= 0x10;
      // Of mask_frame only the first two bytes count, which are its low 16 bits on a little-endian
      // machine.
      const bool compared = (i >= from && i < to) || (i >= mask_frame && i < mask_frame + 2);
      EXPECT_EQ(!a.same_as(b), compared) << "byte " << i;
      EXPECT_EQ(!b.same_as(a), compared) << "byte " << i;
    }
  }
}

TEST_F(Draw_List, a_scroll_shift_moves_buckets_and_coordinates_so_unmoved_objects_match) {
  add(300, 100, 50, 12);
  list.add_primitive(5, 320, 10, 20, 30, 40, 0, 0, 0, 0, 12, 7, -1);
  // Subtracts 16 from x and 8 from y, and moves the row buckets by the same 8: the shape goes from
  // row 300 to 292 and the primitive from 320 to 312.
  list.shift(16, 8);
  list.make_layer_lists();
  const auto l = layer(12);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(list.row_head(292), l[0]);
  EXPECT_EQ(l[0]->x, 84);
  EXPECT_EQ(l[0]->y, 42);
  EXPECT_EQ(l[0]->p[0], 84);   // box and hot spot move too
  // The hot spot was at 100 + 20 / 2 = 110, and 110 - 16 = 94.
  EXPECT_EQ(l[0]->p[4], 94);
  // Primitive points are shifted in x and y pairs: 10 - 16 = -6 for the first x, and 40 - 8 = 32
  // for the second y. A negative result is kept as it is.
  EXPECT_EQ(l[1]->p[0], -6);
  EXPECT_EQ(l[1]->p[3], 32);
  // The same object drawn where the scroll put it matches.
  KVO_Draw_List next(100, 100, 80, -200, 849, 40);
  next.set_clip(0, 0, 799, 599);
  KVO_Draw_Record* r = next.add_shape(shape->data(), shape->frame_header(0), 292, 84, 42, 0, nullptr, 0, 12, 1, nullptr, 0);
  EXPECT_TRUE(r->same_as(*l[0]));
  // Buckets shifted in from past the end are empty.
  EXPECT_EQ(list.row_head(849), nullptr);
}

TEST_F(Draw_List, grows_by_blocks_and_recycles_on_reset) {
  KVO_Draw_List small(4, 3, 80, 0, 10, 40);
  small.set_clip(0, 0, 100, 100);
  for (int i = 0; i < 9; ++i)
    ASSERT_NE(small.add_shape(shape->data(), shape->frame_header(0), 5, 0, 0, 0, nullptr, 0, 10, i, nullptr, 0), nullptr);
  // Nine records need the first block of 4 and two more of 3, so the pool holds 4 + 3 + 3 = 10.
  EXPECT_EQ(small.total_records(), 10);
  EXPECT_EQ(small.block_count(), 3);
  small.reset();
  EXPECT_EQ(small.record_count(), 0);
  KVO_Draw_Record* r = small.add_shape(shape->data(), shape->frame_header(0), 5, 0, 0, 0, nullptr, 0, 10, 77, nullptr, 0);
  // reset keeps the blocks and only starts handing out their records again, so adding after it
  // does not allocate.
  EXPECT_EQ(small.block_count(), 3);
  EXPECT_EQ(r->next_in_row, nullptr);   // a recycled record starts zeroed
  EXPECT_EQ(small.reset_count(), 1u);
}

// Shape records are not cleared before they are written: every field of a recycled record
// must still come out as in a record of a fresh pool, whatever the record held before.
TEST_F(Draw_List, a_recycled_shape_record_equals_one_from_a_fresh_pool) {
  // Stricter than same_as: it also covers the links, the id, the pixel test's fields, the match
  // mark and the whole mask frame. A new member of KVO_Draw_Record has to be added here by hand,
  // or a stale value in it goes unnoticed.
  auto fields_equal = [](const KVO_Draw_Record& a, const KVO_Draw_Record& b) {
    return a.next_in_row == b.next_in_row && a.next_in_layer == b.next_in_layer && a.object_id == b.object_id &&
           a.frame == b.frame && a.layer == b.layer && a.x == b.x && a.y == b.y && a.flags == b.flags &&
           a.shape_data == b.shape_data && a.table == b.table && a.player_color == b.player_color &&
           a.kind == b.kind && a.point_count == b.point_count && a.spare == b.spare && a.p == b.p &&
           a.more == b.more && a.outline_color == b.outline_color && a.flash_color == b.flash_color &&
           a.mask_shape == b.mask_shape && a.mask_frame == b.mask_frame && a.shape == b.shape &&
           a.shape_frame == b.shape_frame && a.spare_match == b.spare_match;
  };
  const int16_t box[4] = {-3, -8, 4, 0};
  const uint8_t table[256] = {};
  struct Case {
    const int16_t* box;
    uint32_t flags;
    const uint8_t* table;
    int32_t colour, layer, id;
  };
  // Between them the cases go with and without a box and a table, and use the outermost layers 0
  // and 40 and the ids 0 and -1.
  const Case cases[] = {{nullptr, 0, nullptr, 0, 12, 1},  {box, 2, table, 5, 6, 9},   {nullptr, 1, table, 3, 40, -1},
                        {box, 0, nullptr, 7, 3, 4},       {nullptr, 3, nullptr, 0, 0, 0}};
  KVO_Draw_List used(4, 4, 80, 0, 20, 40);
  used.set_clip(0, 0, 100, 100);
  KVO_Draw_List_Globals& g = draw_list_globals();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer " << c.layer);
    // Fill the pool with records of every kind, then scribble over every byte of them.
    used.reset();
    // Eight records use up both blocks of 4, and shapes alternate with primitives, so the record
    // reused below has held foreign data.
    for (int i = 0; i < 8; ++i) {
      KVO_Draw_Record* r = i % 2 ? used.add_primitive(6, 3, 1, 2, 3, 4, 5, 6, 7, 8, 11, 9, 5)
                                 : used.add_shape(shape->data(), shape->frame_header(0), 4, 10, 10, 1, table, 6, 10,
                                                  3, shape.get(), 2, shape.get(), 0);
      ASSERT_NE(r, nullptr);
      std::memset(static_cast<void*>(r), 0xA5, sizeof *r);
    }
    // The links inside the records are junk by now, so reset has to empty the list without walking
    // them.
    used.reset();
    KVO_Draw_List fresh(4, 4, 80, 0, 20, 40);
    fresh.set_clip(0, 0, 100, 100);
    // The pending box is a global that the next add_shape uses up and sets back to null. That is
    // why it is set again before the second call; otherwise only the first record would get the
    // box.
    g.pending_box = c.box;
    // Row, position and layer all differ from the filler records, so a value left over from them
    // would show up in the comparison.
    const KVO_Draw_Record* a = used.add_shape(shape->data(), shape->frame_header(0), 7, 30, 40, c.flags, c.table,
                                              c.colour, c.layer, c.id, nullptr, 0, shape.get(), 0);
    g.pending_box = c.box;
    const KVO_Draw_Record* b = fresh.add_shape(shape->data(), shape->frame_header(0), 7, 30, 40, c.flags, c.table,
                                               c.colour, c.layer, c.id, nullptr, 0, shape.get(), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(fields_equal(*a, *b));
    EXPECT_TRUE(a->same_as(*b));
    EXPECT_EQ(g.pending_box, nullptr);
  }
}

TEST_F(Draw_List, record_spans_cover_what_a_record_draws) {
  KVO_Span_List spans(800, 600);
  KVO_Draw_Record* line = list.add_primitive(5, 10, 1, 1, 9, 1, 0, 0, 0, 0, 12, 7, -1);
  KVO_Draw_List::add_record_spans(*line, spans);
  ASSERT_NE(spans.first_node(1), nullptr);
  // The line covers columns 1 to 9. Widened to groups of four, that is 0 to 3 up to 8 to 11, so
  // the span runs from 0 to 11 with both ends included.
  EXPECT_EQ(spans.first_node(1)->start, 0);   // whole 4-pixel groups
  EXPECT_EQ(spans.first_node(1)->end, 11);
  line->kind = 255;                           // matched: no spans
  // A new span list is needed because row 1 of the first one already holds the line's span.
  KVO_Span_List none(800, 600);
  KVO_Draw_List::add_record_spans(*line, none);
  EXPECT_EQ(none.first_node(1), nullptr);
}

}  // namespace
