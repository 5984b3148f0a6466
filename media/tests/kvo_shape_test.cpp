// Shape objects: loading and refusing damaged images, frame queries, pixel kinds, frame span
// tables, and drawing through the renderer (direct, mirrored, patterned and deferred).
#include "media/kvo_shape.h"
#include "media/kvo_shape_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "media/tests/shape_test_support.h"
#include "testing/temp_dir.h"
#include <cstring>

namespace {

using shape_test::Frame;

// Checks shapes from image bytes to drawn pixels. Frames written by hand as command bytes, or made
// at random from a fixed seed, are built into an image and loaded from a temporary file, from
// memory or from an archive. Queries and pictures are then compared with worked-out values, with a
// reference decoder, or with a second way of drawing. The draw flags, the deferral switch and the
// draw list sink are globals, so tests that set them must put them back before the next one draws.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each inner vector is one row in its encoded form, and the row count gives the height. Examples:
// 0x47, 9 fills four pixels with colour 9; 0x10 copies the four bytes after it (0x10 >> 2 = 4);
// 0x0F ends the row. The commands have to add up to the width, because both margins are 0.
Frame simple_frame(int width, std::vector<std::vector<uint8_t>> rows, int hot_x = 0, int hot_y = 0) {
  Frame f;
  f.width = width;
  f.height = static_cast<int>(rows.size());
  f.hot_x = hot_x;
  f.hot_y = hot_y;
  for (auto& r : rows) {
    f.left.push_back(0);
    f.right.push_back(0);
    f.commands.push_back(r);
  }
  return f;
}

class Shape_File : public ::testing::Test {
 protected:
  testing_support::Temp_Dir dir;
  // stored is the name on disk and asked the name given to the shape, which swaps its last three
  // characters before opening. The id -1 selects a file rather than an archive resource.
  std::unique_ptr<KVO_Shape> load(const std::vector<uint8_t>& bytes, const char* stored = "s.slp",
                                  const char* asked = "s.shp") {
    write_bytes(dir.str() + "/" + stored, bytes);
    return std::make_unique<KVO_Shape>((dir.str() + "/" + asked).c_str(), -1);
  }
};

TEST_F(Shape_File, loads_with_the_ending_replaced) {
  const auto bytes = shape_test::build_shape({simple_frame(4, {{0x47, 9, 0x0F}}, 1, 0),
                                              simple_frame(2, {{0x27, 5, 0x0F}, {0x27, 6, 0x0F}})});
  // The names also differ in case, which must not keep the file from being found.
  auto s = load(bytes, "unit.SLP", "UNIT.shp");
  ASSERT_TRUE(s->is_loaded());
  EXPECT_EQ(s->frame_count(), 2);
  EXPECT_EQ(s->data_size(), bytes.size());
  int w, h;
  EXPECT_TRUE(s->get_frame_size(1, w, h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  // A name without an extension loses its last three characters all the same.
  auto t = load(bytes, "abcSLP", "abcdef");
  EXPECT_TRUE(t->is_loaded());
}

TEST_F(Shape_File, missing_file_leaves_the_shape_unloaded) {
  KVO_Shape s((dir.str() + "/none.shp").c_str(), -1);
  EXPECT_FALSE(s.is_loaded());
  // The width starts at 5 to show that a failed query still writes to it: a caller gets 0, not
  // what was there before.
  int w = 5, h = 5;
  EXPECT_FALSE(s.get_frame_size(0, w, h));
  EXPECT_EQ(w, 0);
  EXPECT_FALSE(s.hit_test(0, 0, 0, false, false, false));
  EXPECT_EQ(s.get_frame_spans(0), nullptr);
  KVO_Shape from_archive("x", 51000);  // no archive open
  EXPECT_FALSE(from_archive.is_loaded());
}

// Makes one change for each kind to an otherwise good image of two rows; a kind outside the list,
// such as -1, returns it unchanged. The offsets follow the layout: a file header of 32 bytes, a
// frame header from 32 on, and the row margins from 64 on. The second row is the last six bytes,
// so size - 6 is its copy command and size - 1 its end. In kind 9 the margins 3 and 2 exceed the
// width 4. Kind 10 adds a new row end, which leaves the zero count as the only fault.
std::vector<uint8_t> damaged(int kind) {
  auto b = shape_test::build_shape({simple_frame(4, {{0x47, 9, 0x0F}, {0x10, 1, 2, 3, 4, 0x0F}})});
  auto put = [&](size_t at, uint32_t v) { store_le32(&b[at], v); };
  switch (kind) {
    case 0: b.resize(20); break;                      // shorter than the header
    case 1: put(4, 0xFFFFFFFF); break;                // negative frame count
    case 2: put(4, 1000); break;                      // headers past the end
    case 3: put(32, 0x7FFFFFF0); break;               // command table outside
    case 4: put(36, static_cast<uint32_t>(b.size())); break;  // outline table outside
    case 5: b[b.size() - 1] = 0x9E; break;            // invalid command
    case 6: b[b.size() - 6] = 0x14; break;            // copy of 5 in a row of 4
    case 7: b.resize(b.size() - 1); break;            // row without its end
    case 8: put(48, 0xFFFFFFFF); break;               // negative width
    case 9: put(64, 3 | (2 << 16)); break;            // margins wider than the frame
    case 10: b[b.size() - 1] = 0x8E; b.push_back(0); b.push_back(0x0F); break;  // B = 0
    case 11: put(56, 0x40000000); break;              // absurd hot spot
  }
  return b;
}

TEST_F(Shape_File, damaged_images_are_refused) {
  // The unchanged image has to load, or the refusals below would prove nothing about the damage.
  EXPECT_TRUE(load(damaged(-1))->is_loaded());
  for (int kind = 0; kind <= 11; ++kind) EXPECT_FALSE(load(damaged(kind))->is_loaded()) << kind;
}

TEST(Shape, frame_index_equal_to_count_is_rejected) {
  const uint16_t outline[2] = {0, 0};
  // The commands start at 72: 32 bytes of file header, 32 of frame header, 4 for the margins of
  // the single row and 4 for its command offset.
  const uint32_t offsets[1] = {72};
  KVO_Frame_Description d{4, 1, 1, 0, 3, outline, offsets};
  KVO_Shape s(d);
  // The description only lays out the image. The three command bytes, a fill of four pixels and
  // the row end, are written in afterwards.
  s.data()[72] = 0x47;
  s.data()[73] = 9;
  s.data()[74] = 0x0F;
  ASSERT_TRUE(s.is_loaded());
  EXPECT_TRUE(shape_data_is_valid(s.data(), s.data_size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.data()), 4), "2.0N");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.data()) + 8, 24), "Dynamically GeneratedSLP");
  int l, t, r, b;
  EXPECT_TRUE(s.get_frame_bounds(l, t, r, b, 0));
  // Bounds are relative to the hot spot and inclusive: with the hot spot at column 1 and a width
  // of 4, left is 0 - 1 = -1 and right is 3 - 1 = 2.
  EXPECT_EQ(l, -1);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(s.get_frame_bounds(l, t, r, b, 1));
  int w, h;
  EXPECT_FALSE(s.get_frame_size(1, w, h));
  EXPECT_FALSE(s.hit_test(0, 0, 1, false, false, false));
  // An empty target is enough here, as a bad frame index is refused whatever the target is.
  KVO_Shape_Target none;
  EXPECT_FALSE(s.draw(none, 0, 0, 1, nullptr));
  EXPECT_FALSE(s.draw(none, 0, 0, -1, nullptr));
  EXPECT_TRUE(s.hit_test(0, 0, 0, false, false, true));
}

// One row of commands, the column asked about and the answer expected. In the table below 0 is a
// column outside the frame, 1 one beyond the margins or the row's end, 2 a pixel left open, 3 a
// coloured pixel and 4 a shadow.
struct Kind_Case {
  const char* name;
  std::vector<uint8_t> row;
  uint16_t left, right;
  int column;
  bool mirrored, outline_counts;
  int kind;
};

class Pixel_Kind : public ::testing::TestWithParam<Kind_Case> {};

// The frame is always ten columns wide. The margins are set after the row is made, and the frame
// header passed on is the first one, right behind the 32-byte file header.
TEST_P(Pixel_Kind, is_as_expected) {
  const Kind_Case& c = GetParam();
  Frame f = simple_frame(10, {c.row});
  f.left[0] = c.left;
  f.right[0] = c.right;
  const auto b = shape_test::build_shape({f});
  EXPECT_EQ(shape_pixel_kind(b.data(), b.data() + 32, c.column, 0, c.mirrored, c.outline_counts), c.kind);
}

// A left margin of 0x8000 marks a row with nothing in it. With a right margin of 6 only columns 0
// to 3 remain of the ten, so column 4 is outside. In "pending_resets" the marker 0x1E holds back
// the one-pixel fill after it and nothing more: the next fill covers columns 1 and 2, so column 2
// is coloured.
const Kind_Case kind_cases[] = {
    {"empty_row", {0x0F}, 0x8000, 0, 3, false, false, 1},
    {"left_of_margin", {0x47, 1, 0x0F}, 2, 0, 1, false, false, 1},
    {"right_of_margin", {0x47, 1, 0x0F}, 0, 6, 4, false, false, 1},
    {"copy", {0x08, 1, 2, 0x0F}, 0, 0, 1, false, false, 3},
    {"skip", {0x09, 0x08, 1, 2, 0x0F}, 0, 0, 1, false, false, 2},
    {"shadow", {0x3B, 0x0F}, 0, 0, 2, false, false, 4},
    {"after_unmirrored_only_mirrored", {0x0E, 0x37, 5, 0x0F}, 0, 0, 1, true, false, 2},
    {"after_unmirrored_only", {0x0E, 0x37, 5, 0x0F}, 0, 0, 1, false, false, 3},
    {"after_mirrored_only", {0x1E, 0x37, 5, 0x0F}, 0, 0, 1, false, false, 2},
    {"pending_resets", {0x1E, 0x17, 5, 0x27, 6, 0x0F}, 0, 0, 2, false, false, 3},
    {"outline", {0x5E, 3, 0x0F}, 0, 0, 2, false, false, 2},
    {"outline_counts", {0x5E, 3, 0x0F}, 0, 0, 2, false, true, 3},
    {"player_fill", {0x3A, 1, 0x0F}, 0, 0, 0, false, false, 3},
    {"after_end", {0x17, 1, 0x0F}, 0, 0, 3, false, false, 1},
    {"column_outside", {0x17, 1, 0x0F}, 0, 0, 10, false, false, 0},
    {"alternate_copy_gap", {0x8E, 2, 7, 8, 0x0F}, 0, 0, 1, false, false, 3},
    // A marker holds back only the very next command: a colour switch there takes it.
    {"colour_switch_takes_the_marker", {0x1E, 0x3E, 0x37, 5, 0x0F}, 0, 0, 1, false, false, 3},
    {"colour_switch_takes_the_marker_mirrored", {0x0E, 0x2E, 0x37, 5, 0x0F}, 0, 0, 1, true, false, 3},
    {"marker_held_back_by_a_marker", {0x0E, 0x1E, 0x37, 5, 0x0F}, 0, 0, 1, true, false, 3},
    {"marker_after_an_idle_marker", {0x0E, 0x1E, 0x37, 5, 0x0F}, 0, 0, 1, false, false, 2},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, Pixel_Kind, ::testing::ValuesIn(kind_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The row starts with two shadow pixels followed by two coloured ones. Column 0 is drawn but
// cannot be hit; column 2 can.
TEST(Shape, hit_test_is_false_on_shadow) {
  const auto b = shape_test::build_shape({simple_frame(4, {{0x2B, 0x27, 3, 0x0F}})});
  testing_support::Temp_Dir dir;
  write_bytes(dir.str() + "/h.slp", b);
  KVO_Shape s((dir.str() + "/h.slp").c_str(), -1);
  ASSERT_TRUE(s.is_loaded());
  EXPECT_FALSE(s.hit_test(0, 0, 0, false, false, false));
  EXPECT_TRUE(s.hit_test(2, 0, 0, false, false, false));
}

// Decoded runs are kept per frame and orientation, and dropped for good once the image is
// written through data(), since they would no longer match it.
TEST(Shape, frame_runs_are_built_once_and_dropped_when_the_image_is_written) {
  // The two frames differ only in colour, so the 8 read back below proves that the runs belong to
  // frame 1.
  const auto b = shape_test::build_shape({simple_frame(4, {{0x47, 9, 0x0F}}), simple_frame(4, {{0x47, 8, 0x0F}})});
  KVO_Shape s(b.data(), b.size());
  ASSERT_TRUE(s.is_loaded());
  const Span_Frame_Runs* plain = s.get_frame_runs(1, false);
  const Span_Frame_Runs* mirrored = s.get_frame_runs(1, true);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(mirrored, nullptr);
  EXPECT_NE(plain, mirrored);
  EXPECT_EQ(plain, s.get_frame_runs(1, false));
  EXPECT_FALSE(plain->mirrored);
  EXPECT_TRUE(mirrored->mirrored);
  ASSERT_EQ(plain->runs.size(), 1u);
  EXPECT_EQ(plain->pixels[plain->runs[0].pixels], 8);
  EXPECT_EQ(s.get_frame_runs(2, false), nullptr);
  EXPECT_EQ(s.get_frame_runs(-1, false), nullptr);
  const KVO_Shape& read_only = s;
  EXPECT_NE(read_only.data(), nullptr);   // reading keeps them
  EXPECT_EQ(plain, s.get_frame_runs(1, false));
  // Calling the non-const data() is what drops the runs, even though the byte keeps its value. It
  // affects every frame, including frame 0, whose runs had not been asked for. The pointers taken
  // above must not be used after this.
  s.data()[0] = s.data()[0];
  EXPECT_EQ(s.get_frame_runs(1, false), nullptr);
  EXPECT_EQ(s.get_frame_runs(0, true), nullptr);
}

// The expected table is made from the frame description and not from the image bytes, so an error
// in decoding cannot appear on both sides. The seed is fixed, so a failing trial number can be run
// again.
TEST(Shape, frame_spans_match_the_reference_decoder) {
  std::mt19937 g(99);
  testing_support::Temp_Dir dir;
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<Frame> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(shape_test::random_frame(g, 120, 20));
    const auto b = shape_test::build_shape(frames);
    write_bytes(dir.str() + "/f.slp", b);
    KVO_Shape s((dir.str() + "/f.slp").c_str(), -1);
    ASSERT_TRUE(s.is_loaded());
    for (int i = 0; i < 3; ++i) {
      const KVO_Frame_Span_Table* t = s.get_frame_spans(i);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t, s.get_frame_spans(i));  // built once
      const KVO_Frame_Span_Table want = shape_test::reference_spans(frames[i]);
      EXPECT_EQ(t->row_index, want.row_index) << trial;
      EXPECT_EQ(t->items, want.items) << trial;
      EXPECT_EQ(t->item_count, want.item_count);
    }
    EXPECT_EQ(s.get_frame_spans(3), nullptr);
  }
  // Two adjacent covering commands give one span.
  const auto b = shape_test::build_shape({simple_frame(12, {{0x15, 0x0C, 1, 2, 3, 0x27, 4, 0x0F}})});
  write_bytes(dir.str() + "/g.slp", b);
  KVO_Shape s((dir.str() + "/g.slp").c_str(), -1);
  const KVO_Frame_Span_Table* t = s.get_frame_spans(0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->items.size(), 3u);
  // 0x15 skips five pixels, 0x0C copies three to columns 5 to 7, and 0x27 fills columns 8 and 9.
  // The two drawn pieces touch, so they are stored as the single span 5 to 9.
  EXPECT_EQ(t->items[1], (std::pair<int32_t, int32_t>(5, 9)));
}

// A small destination: rows and a span list covering it.
struct Surface {
  int w, h;
  // The background is 1 in every pixel, so a drawn 0 can be told from an untouched pixel. Rows lie
  // w bytes apart, which means that w must be a multiple of 4 for each row to start aligned.
  std::vector<uint32_t> mem;  // 4-aligned rows
  // Points into mem. A copied Surface would still draw into the original's memory.
  std::vector<uint8_t*> rows;
  KVO_Span_List spans;
  // Clipped to the columns clip_left .. clip_right (all of them by default).
  Surface(int w_, int h_, int clip_left = 0, int clip_right = -1)
      : w(w_), h(h_), mem(static_cast<size_t>(w_) * h_ / 4 + 1, 0x01010101), spans(w_, h_) {
    for (int y = 0; y < h; ++y) rows.push_back(reinterpret_cast<uint8_t*>(mem.data()) + y * w);
    for (int y = 0; y < h; ++y) spans.add_span(clip_left, clip_right < 0 ? w - 1 : clip_right, y);
  }
  // Holds pointers to this object's rows and spans, so it must not outlive the Surface.
  KVO_Shape_Target target() const { return {rows.data(), &spans, h}; }
  int at(int x, int y) const { return rows[y][x]; }
};

// Each call writes the same file name, so a second shape made in the same directory replaces the
// first one's file.
std::unique_ptr<KVO_Shape> make_shape(const std::vector<Frame>& frames, testing_support::Temp_Dir& dir) {
  write_bytes(dir.str() + "/m.slp", shape_test::build_shape(frames));
  return std::make_unique<KVO_Shape>((dir.str() + "/m.slp").c_str(), -1);
}

// Drawn plainly at x = 100, column c lands on 97 + c. Mirrored it lands on 102 - c, so the frame
// covers 93 to 102 and the hot spot column 3 comes out on 99.
TEST(Shape_Draw, mirrored_hot_spot_lands_one_left_of_x) {
  testing_support::Temp_Dir dir;
  // Width 10, hot spot 3: column c has colour 100 + c.
  std::vector<uint8_t> row = {10 << 2};
  for (int c = 0; c < 10; ++c) row.push_back(static_cast<uint8_t>(100 + c));
  row.push_back(0x0F);
  auto s = make_shape({simple_frame(10, {row}, 3, 0)}, dir);
  Surface out(128, 2);
  span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
  ASSERT_TRUE(s->draw(out.target(), 100, 0, 0, nullptr));
  EXPECT_EQ(out.at(97, 0), 100);
  EXPECT_EQ(out.at(100, 0), 103);  // the hot spot column on x
  ASSERT_TRUE(s->draw_mirrored(out.target(), 100, 1, 0, nullptr));
  EXPECT_EQ(out.at(92, 1), 1);
  EXPECT_EQ(out.at(93, 1), 109);  // left edge at x + 3 - 10
  EXPECT_EQ(out.at(102, 1), 100);  // column 0
  EXPECT_EQ(out.at(99, 1), 103);   // hot spot column, one left of x
  EXPECT_TRUE(s->hit_test(0, 0, 0, true, false, true));  // x maps to the hot spot column
}

// A shape set to draw from its decoded runs puts the same pixels as its commands, whole and
// clipped to narrow strips, plain, mirrored and patterned, on random frames of every command.
TEST(Shape_Draw, drawing_from_runs_matches_the_commands_in_strips) {
  // Two shapes from the same bytes are drawn onto equal surfaces, one through its commands and one
  // through its decoded runs, and the whole memory is compared, background included. Mode 0 is
  // plain, 1 mirrored and 2 patterned.
  std::mt19937 g(72);
  span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
  struct Strip {
    int left, right;
  };
  const Strip strips[] = {{0, 199}, {0, 31}, {60, 91}, {168, 199}, {100, 100}};
  uint8_t shadow[256];   // the shadow commands' translation
  // No value maps to itself, since 255 - i is not equal to i for any whole i. A shadow left out by
  // one of the two ways therefore always shows; over the background 1 it gives 254.
  for (int i = 0; i < 256; ++i) shadow[i] = static_cast<uint8_t>(255 - i);
  for (int n = 0; n < 40; ++n) {
    const auto bytes = shape_test::build_shape({shape_test::random_frame(g, 150, 12)});
    KVO_Shape commands(bytes.data(), bytes.size()), runs(bytes.data(), bytes.size());
    ASSERT_TRUE(commands.is_loaded());
    runs.set_draw_from_runs(true);
    for (const Strip& strip : strips)
      for (int mode = 0; mode < 3; ++mode) {
        Surface a(200, 16, strip.left, strip.right), b(200, 16, strip.left, strip.right);
        shape_draw_flags = mode == 2 ? SHAPE_DRAW_PATTERN : 0;
        // x grows by one with each frame, so the left edge moves through all positions within the
        // pattern's groups of four pixels.
        const int x = 20 + n, y = 2;
        if (mode == 1) {
          commands.draw_mirrored(a.target(), x, y, 0, shadow);
          runs.draw_mirrored(b.target(), x, y, 0, shadow);
        } else {
          commands.draw(a.target(), x, y, 0, shadow);
          runs.draw(b.target(), x, y, 0, shadow);
        }
        // Cleared before the comparison: ASSERT leaves the test at once when it fails, and the
        // pattern would then stay on for the tests after it.
        shape_draw_flags = 0;
        ASSERT_EQ(a.mem, b.mem) << "frame " << n << ", columns " << strip.left << " to " << strip.right << ", mode "
                                << mode;
      }
    EXPECT_NE(runs.get_frame_runs(0, false), nullptr);   // the runs were built and kept
  }
}

TEST(Shape_Draw, pattern_flags_and_the_default_restored) {
  testing_support::Temp_Dir dir;
  auto s = make_shape({simple_frame(8, {{0x87, 7, 0x0F}, {0x87, 7, 0x0F}})}, dir);
  span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
  Surface out(8, 2);
  shape_draw_flags = SHAPE_DRAW_PATTERN | SHAPE_DRAW_SPARSE;
  s->draw(out.target(), 0, 0, 0, nullptr);
  // The mask works on four pixels at a time, with the lowest byte on the left. On even rows byte 3
  // is cut, so pixel 3 becomes 0 while pixel 2 keeps its 7.
  EXPECT_EQ(out.at(3, 0), 0);
  EXPECT_EQ(out.at(2, 0), 7);
  // Odd rows use 0xFFFF00FF: byte 1, the second pixel of each group.
  EXPECT_EQ(out.at(1, 1), 0);
  EXPECT_EQ(out.at(2, 1), 7);
  // The pattern colour travels in the flags, shifted up by four bits. The checker puts 0x42 where
  // it cuts, and moves by one pixel from row to row.
  shape_draw_flags = SHAPE_DRAW_PATTERN | SHAPE_DRAW_CHECKER | (0x42 << 4);
  s->draw(out.target(), 0, 0, 0, nullptr);
  EXPECT_EQ(out.at(0, 0), 0x42);
  EXPECT_EQ(out.at(1, 0), 7);
  EXPECT_EQ(out.at(0, 1), 7);
  EXPECT_EQ(out.at(1, 1), 0x42);
  shape_draw_flags = 0;
  // Patterned drawing changes the shared masks while it runs. They must be back at the values set
  // at the start, or the next user of the masks would get the last pattern.
  EXPECT_EQ(span_state.and_masks[0], 0x00FF00FFu);
  EXPECT_EQ(span_state.and_masks[1], 0xFF00FF00u);
  EXPECT_EQ(span_state.or_values[0], 0u);
}

struct Recorded {
  int calls = 0;
  int32_t row, left, top, layer, object, frame, color;
  uint32_t flags;
  const uint8_t* table;
  KVO_Shape* shape;
};
// Global because the sink is a plain function pointer with no room for a test's own data.
Recorded recorded;

void record(KVO_Draw_List*, const uint8_t*, const uint8_t*, int32_t row, int32_t left, int32_t top,
            uint32_t flags, const uint8_t* table, int32_t color, int32_t layer, int32_t object,
            KVO_Shape* shape, int32_t frame) {
  // The values are matched by position with the members of Recorded, whose order is not that of
  // the parameters. The old count is read before the assignment replaces it.
  recorded = {recorded.calls + 1, row, left, top, layer, object, frame, color, flags, table, shape};
}

// With deferral on, draw hands the frame to the sink together with the row, layer, object and
// player colour in force at that moment, and leaves the pixels alone. It still answers true.
TEST(Shape_Draw, deferred_draw_records_and_leaves_the_target) {
  testing_support::Temp_Dir dir;
  auto s = make_shape({simple_frame(10, {{0xA7, 7, 0x0F}}, 3, 0)}, dir);
  Surface out(32, 1);
  const auto before = out.mem;
  shape_draw_list_add = record;
  shape_draw_deferred = 1;
  shape_draw_row = 4;
  shape_draw_layer = 2;
  shape_draw_object_id = 77;
  span_set_player_color(0x30);
  const uint8_t table[256] = {};
  EXPECT_TRUE(s->draw_mirrored(out.target(), 20, 0, 0, table));
  // Deferral and sink are switched off before the checks, so that a failed one cannot affect later
  // drawing.
  shape_draw_deferred = 0;
  shape_draw_list_add = nullptr;
  EXPECT_EQ(out.mem, before);
  EXPECT_EQ(recorded.calls, 1);
  // The recorded position is the frame's left edge with the hot spot already worked in: mirrored,
  // 20 + 3 - 10 = 13.
  EXPECT_EQ(recorded.left, 13);
  EXPECT_EQ(recorded.top, 0);
  EXPECT_EQ(recorded.flags, SHAPE_DRAW_MIRRORED);
  EXPECT_EQ(recorded.row, 4);
  EXPECT_EQ(recorded.layer, 2);
  EXPECT_EQ(recorded.object, 77);
  EXPECT_EQ(recorded.color, 0x30);
  EXPECT_EQ(recorded.table, table);
  EXPECT_EQ(recorded.shape, s.get());
  span_set_player_color(0);
}

// A recorded frame must say where drawing would have put it: random frames with random hot
// spots, both orientations and positions off every edge are drawn directly, then recorded,
// and the record's frame is blitted at its left and top by the plain decoder. Both pictures
// must be the same.
TEST(Shape_Draw, a_recorded_frame_lands_where_drawing_puts_it) {
  testing_support::Temp_Dir dir;
  std::mt19937 rng(5);
  std::vector<Shape_Frame_Input> inputs;
  for (int f = 0; f < 6; ++f) {
    Shape_Frame_Input in;
    in.picture.width = 3 + int(rng() % 30);
    in.picture.height = 1 + int(rng() % 12);
    // About one pixel in three is 0, which is transparent. The others run from 2 to 201 and so
    // avoid 1, the background of a Surface, where a drawn pixel would not show.
    for (int i = 0; i < in.picture.width * in.picture.height; ++i)
      in.picture.pixels.push_back(rng() % 3 ? uint8_t(2 + rng() % 200) : uint8_t(0));
    // Ranges from -10 to 39 across and from -5 to 14 down, so the hot spot often lies outside the
    // frame.
    in.hot_spot_x = int(rng() % 50) - 10;
    in.hot_spot_y = int(rng() % 20) - 5;
    inputs.push_back(in);
  }
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(encode_shape(inputs, Shape_Index_Options{}, bytes, error)) << error;
  write_bytes(dir.str() + "/r.slp", bytes);
  KVO_Shape s((dir.str() + "/r.slp").c_str(), -1);
  ASSERT_TRUE(s.is_loaded());
  shape_draw_list_add = record;
  for (int k = 0; k < 200; ++k) {
    const int frame = int(rng() % 6), x = int(rng() % 120) - 30, y = int(rng() % 40) - 12;
    const bool mirrored = rng() % 2;
    SCOPED_TRACE(testing::Message() << "frame " << frame << " at " << x << ", " << y << (mirrored ? " mirrored" : ""));
    Surface drawn(96, 24), replayed(96, 24);
    shape_draw_deferred = 0;
    ASSERT_TRUE(s.draw(drawn.target(), x, y, frame, nullptr, mirrored));
    // Sets the call count back to 0, so the 1 checked below means exactly one record for this
    // draw.
    recorded = {};
    shape_draw_deferred = 1;
    shape_draw_flags = 0;
    ASSERT_TRUE(s.draw(replayed.target(), x, y, frame, nullptr, mirrored));
    shape_draw_deferred = 0;
    ASSERT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.frame, frame);
    EXPECT_EQ(recorded.shape, &s);
    EXPECT_EQ(recorded.flags, mirrored ? SHAPE_DRAW_MIRRORED : 0u);
    Decoded_Frame d;
    ASSERT_TRUE(decode_shape_frame(s, recorded.frame, Shape_Index_Options{}, d, error)) << error;
    // A frame may decode to a separate picture for mirrored drawing. That picture is used where
    // there is one, and it goes through the same reversal of columns below.
    const Indexed_Picture& p = (mirrored && d.mirrored) ? *d.mirrored : d.picture;
    for (int py = 0; py < p.height; ++py)
      for (int px = 0; px < p.width; ++px) {
        // Mirroring runs the columns backwards from the recorded left edge: with left 13 and a
        // width of 10, column 0 goes to 22 and column 9 to 13.
        const int sx = recorded.left + ((recorded.flags & SHAPE_DRAW_MIRRORED) ? p.width - 1 - px : px);
        const int sy = recorded.top + py;
        if (p.at(px, py) && sx >= 0 && sx < replayed.w && sy >= 0 && sy < replayed.h)
          replayed.rows[size_t(sy)][sx] = p.at(px, py);
      }
    ASSERT_EQ(drawn.mem, replayed.mem);
  }
  // A frame the shape does not have records nothing; without a sink nothing is recorded and
  // nothing drawn either.
  Surface untouched(96, 24);
  const auto before = untouched.mem;
  recorded = {};
  shape_draw_deferred = 1;
  EXPECT_FALSE(s.draw(untouched.target(), 10, 10, 6, nullptr, false));
  EXPECT_FALSE(s.draw(untouched.target(), 10, 10, -1, nullptr, true));
  shape_draw_list_add = nullptr;
  EXPECT_TRUE(s.draw(untouched.target(), 10, 10, 0, nullptr, false));
  shape_draw_deferred = 0;
  EXPECT_EQ(recorded.calls, 0);
  EXPECT_EQ(untouched.mem, before);
}

}  // namespace

#include "app/core/resource_file.h"

namespace {

// A one-table archive holding one 'slp ' resource, laid out by hand.
std::vector<uint8_t> archive_with(uint32_t id, const std::vector<uint8_t>& bytes) {
  // The 108 bytes in front are 84 of header and table information up to the type, 12 for the table
  // and 12 for its one resource. The table entry at 84 gives the type, the position 96 of the
  // resource entry and the count 1; the entry at 96 gives the id, the position 108 of the data and
  // its size.
  std::vector<uint8_t> a(84 + 12 + 12, 0);
  auto put = [&](size_t at, uint32_t v) { store_le32(&a[at], v); };
  std::memcpy(a.data(), "test archive\x1A", 13);
  std::memcpy(a.data() + 60, "1.00", 4);
  // Opening the archive passes the same four letters.
  std::memcpy(a.data() + 64, "qmvh", 4);
  put(76, 1);
  put(80, 108);
  put(84, 0x736C7020);
  put(88, 96);
  put(92, 1);
  put(96, id);
  put(100, 108);
  put(104, static_cast<uint32_t>(bytes.size()));
  a.insert(a.end(), bytes.begin(), bytes.end());
  return a;
}

TEST(Shape_Archive, loads_mapped_and_on_demand) {
  testing_support::Temp_Dir dir;
  const auto shape_bytes = shape_test::build_shape({simple_frame(4, {{0x47, 9, 0x0F}})});
  write_bytes(dir.str() + "/a.drs", archive_with(51000, shape_bytes));
  for (bool on_demand : {false, true}) {
    ASSERT_TRUE(open_resource_file("a.drs", "qmvh", dir.str() + "/", on_demand));
    {
      // The inner block ends the shapes' lives before the archive is closed. With a resource id
      // the name plays no part, so any text will do.
      KVO_Shape s("ignored", 51000);
      EXPECT_TRUE(s.is_loaded()) << on_demand;
      EXPECT_EQ(s.frame_count(), 1);
      KVO_Shape none("ignored", 51001);
      EXPECT_FALSE(none.is_loaded());
    }
    close_resource_file("a.drs");
  }
  // A damaged resource is refused like a damaged file.
  auto broken = shape_bytes;
  // The last byte is the end of the only row. Its replacement keeps the size the same, so the
  // archive still opens and only the shape is refused.
  broken.back() = 0x9E;
  write_bytes(dir.str() + "/b.drs", archive_with(51000, broken));
  ASSERT_TRUE(open_resource_file("b.drs", "qmvh", dir.str() + "/", false));
  KVO_Shape s("ignored", 51000);
  EXPECT_FALSE(s.is_loaded());
  close_resource_file("b.drs");
}

// A shape read from a mapped archive points into the mapping. Closing that archive, or every
// archive as a second world going away does, must leave the shape whole for whoever still
// draws it; an archive mapped afterwards may take the freed addresses.
TEST(Shape_Archive, stays_whole_after_its_archive_is_closed) {
  testing_support::Temp_Dir dir;
  const auto shape_bytes = shape_test::build_shape({simple_frame(4, {{0x47, 9, 0x0F}}, 1, 0),
                                                    simple_frame(2, {{0x27, 5, 0x0F}, {0x27, 6, 0x0F}})});
  const auto other_bytes = shape_test::build_shape({simple_frame(1, {{0x17, 3, 0x0F}})});
  write_bytes(dir.str() + "/a.drs", archive_with(51000, shape_bytes));
  // The second archive uses the same resource id for a different image with one frame. If the
  // first shape still read from the old addresses, the frame count, size or bytes checked below
  // could give it away.
  write_bytes(dir.str() + "/b.drs", archive_with(51000, other_bytes));
  for (bool close_all : {false, true}) {
    SCOPED_TRACE(close_all ? "every archive closed" : "its archive closed");
    ASSERT_TRUE(open_resource_file("a.drs", "qmvh", dir.str() + "/", false));
    KVO_Shape s("ignored", 51000);
    ASSERT_TRUE(s.is_loaded());
    if (close_all) close_all_resource_files();
    else close_resource_file("a.drs");
    ASSERT_TRUE(open_resource_file("b.drs", "qmvh", dir.str() + "/", false));
    ASSERT_EQ(s.frame_count(), 2);
    ASSERT_EQ(s.data_size(), shape_bytes.size());
    // Reads through the const overload, as the other one would count as writing to the image.
    const uint8_t* data = std::as_const(s).data();
    EXPECT_EQ(std::vector<uint8_t>(data, data + s.data_size()), shape_bytes);
    int w = 0, h = 0;
    EXPECT_TRUE(s.get_frame_size(1, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(s.hit_test(x, 0, 0, false, false, false), x < 4) << x;
    EXPECT_EQ(s.frame_hot_spot_x(0), 1);
    KVO_Shape newer("ignored", 51000);
    EXPECT_EQ(newer.frame_count(), 1) << "a later load finds the archive open now";
    // Leaves no archive open for the next round, in which a.drs must be the only place where id
    // 51000 is found.
    close_all_resource_files();
  }
}

}  // namespace
