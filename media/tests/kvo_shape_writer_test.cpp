// The shape writer: pictures encode to valid shapes that the renderer draws back into the
// same pictures (both orientations), decode back exactly, and picture files read back
// through an outside reader (netpbm).
#include "media/kvo_shape_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <vector>

#include "app/core/field_bytes.h"
#include "media/kvo_shape.h"
#include "media/shape_commands.h"
#include "media/tests/shape_test_support.h"
#include "testing/temp_dir.h"

namespace {

Shape_Index_Options test_options() {
  Shape_Index_Options o;
  o.transparent = 0;
  o.shadow = 250;
  o.player1_first = 0x10;
  o.player1_last = 0x17;
  o.player2_first = 0x20;
  o.player2_last = 0x27;
  o.outline1 = 251;
  o.outline2 = 252;
  return o;
}

// Pictures made of runs, so that fills, copies, alternate pixels and long runs all occur.
Indexed_Picture random_picture(std::mt19937& g, int w, int h, bool sparse = false) {
  Indexed_Picture p;
  p.width = w;
  p.height = h;
  p.pixels.resize(static_cast<size_t>(w) * h);
  static const uint8_t kinds[] = {0, 0, 5, 9, 0x12, 0x23, 250, 251, 252, 77};
  for (int y = 0; y < h; ++y) {
    int x = 0;
    if (g() % 9 == 0) {  // empty row
      for (; x < w; ++x) p.pixels[y * w + x] = 0;
      continue;
    }
    while (x < w) {
      const int n = 1 + static_cast<int>(g() % (g() % 5 == 0 ? 300 : 8));
      const int style = static_cast<int>(g() % 4);
      uint8_t v = kinds[g() % (sizeof kinds)];
      if (sparse && g() % 2) v = 0;
      for (int k = 0; k < n && x < w; ++k, ++x) {
        uint8_t px = v;
        if (style == 1 && v != 0 && v < 250) px = static_cast<uint8_t>(v + g() % 6);  // copies
        if (style == 2) px = (k % 2) ? 0 : static_cast<uint8_t>(30 + g() % 50);     // alternate
        p.pixels[y * w + x] = px;
      }
    }
  }
  return p;
}

// Draws frame f of the shape with the renderer onto a clean surface and reads it back as a
// picture in the frame's column order, mapping what the renderer drew to picture indices.
Indexed_Picture draw_back(KVO_Shape& s, int f, bool mirrored) {
  int w, h;
  s.get_frame_size(f, w, h);
  const int W = ((w + 3) & ~3) + 8, H = h;
  std::vector<uint32_t> mem(static_cast<size_t>(W) * std::max(H, 1) / 4 + 1, 0);
  std::vector<uint8_t*> rows;
  for (int y = 0; y < std::max(H, 1); ++y) rows.push_back(reinterpret_cast<uint8_t*>(mem.data()) + y * W);
  KVO_Span_List spans(W, std::max(H, 1));
  for (int y = 0; y < H; ++y) spans.add_span(0, W - 1, y);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = 250;  // a shadow over the clean 0 shows as 250
  span_set_translation_table(table);
  span_set_player_colors(0x10, 0x20);
  span_set_extra_colors(251, 252);
  span_set_draw_mode(1, 1);
  span_set_target(rows.data(), spans.first_nodes(), spans.last_nodes(), 0, 0, W - 1, H - 1);
  const uint8_t* fh = s.frame_header(f);
  span_draw_shape_frame(s.data(), 0, 0, w, h, load_le32(fh), load_le32(fh + 4),
                        mirrored ? SPAN_FLAG_MIRRORED : 0);
  span_set_draw_mode(0, 0);
  Indexed_Picture p;
  p.width = w;
  p.height = h;
  p.pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int c = 0; c < w; ++c) p.pixels[y * w + c] = rows[y][mirrored ? w - 1 - c : c];
  return p;
}

TEST(Shape_Writer, pictures_round_trip_through_the_renderer_and_the_decoder) {
  std::mt19937 g(2024);
  std::set<int> ops_seen;
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<Shape_Frame_Input> frames;
    for (int f = 0; f < 3; ++f) {
      Shape_Frame_Input in;
      const int w = 1 + static_cast<int>(g() % (trial % 4 == 0 ? 700 : 60)), h = 1 + static_cast<int>(g() % 20);
      in.picture = random_picture(g, w, h);
      if (f == 2) {
        // A mirrored view: some drawn pixels only in one orientation.
        Indexed_Picture m = in.picture;
        for (size_t i = 0; i < m.pixels.size(); ++i) {
          if (g() % 7 != 0) continue;
          if (m.pixels[i] == 0) {
            m.pixels[i] = 44;  // drawn only mirrored
          } else if (g() % 2) {
            m.pixels[i] = 0;  // drawn only unmirrored
          } else {
            in.picture.pixels[i] = 0;  // drawn only mirrored
          }
        }
        in.mirrored = m;
      }
      in.hot_spot_x = static_cast<int>(g() % 9) - 4;
      in.hot_spot_y = static_cast<int>(g() % 9) - 4;
      frames.push_back(in);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encode_shape(frames, test_options(), bytes, error)) << error;
    ASSERT_TRUE(shape_data_is_valid(bytes.data(), bytes.size())) << trial;
    KVO_Shape s(bytes.data(), bytes.size());
    ASSERT_TRUE(s.is_loaded());
    ASSERT_EQ(s.frame_count(), 3);
    for (int f = 0; f < 3; ++f) {
      const Indexed_Picture& want = frames[f].picture;
      const Indexed_Picture& want_m = frames[f].mirrored ? *frames[f].mirrored : want;
      EXPECT_EQ(draw_back(s, f, false).pixels, want.pixels) << "trial " << trial << " frame " << f;
      EXPECT_EQ(draw_back(s, f, true).pixels, want_m.pixels) << "trial " << trial << " frame " << f;
      Decoded_Frame d;
      ASSERT_TRUE(decode_shape_frame(s, f, test_options(), d, error)) << error;
      EXPECT_EQ(d.picture.pixels, want.pixels);
      if (d.mirrored) {
        EXPECT_EQ(d.mirrored->pixels, want_m.pixels);
      } else {
        EXPECT_EQ(want_m.pixels, want.pixels);
      }
      EXPECT_EQ(d.hot_spot_x, frames[f].hot_spot_x);
      EXPECT_EQ(d.hot_spot_y, frames[f].hot_spot_y);
      // Record which commands the writer used.
      const uint8_t* fh = s.frame_header(f);
      const uint32_t table = load_le32(fh);
      for (int y = 0; y < want.height; ++y) {
        const uint8_t* tp = s.data() + table + 4 * y;
        const uint8_t* p = s.data() + load_le32(tp);
        for (;;) {
          Shape_Command c;
          const uint8_t b = *p;
          p = decode_shape_command(p, p + 2, c);
          ops_seen.insert((b & 3) < 2 ? (b & 3) : (b & 15) == 14 ? b : (b & 15));
          if (c.op == Shape_Op::end_of_row) break;
        }
      }
    }
  }
  // Every command of the format: copy, skip, long copy, long skip, player copy, fill, player
  // fill, shadow, end, the two orientation prefixes, the two colour switches, the four
  // outline commands and the alternate copy.
  const std::set<int> all = {0, 1, 2, 3, 6, 7, 10, 11, 15, 0x0E, 0x1E, 0x2E, 0x3E, 0x4E, 0x5E, 0x6E, 0x7E, 0x8E};
  for (int op : all) EXPECT_TRUE(ops_seen.count(op)) << "command " << op << " never written";
}

// A shape the writer would not make, from another tool: orientation markers right before
// colour switches. The decoder shows what the renderer draws in each orientation.
TEST(Shape_Writer, a_marked_colour_switch_decodes_as_the_renderer_draws_it) {
  shape_test::Frame f;
  f.width = 4;
  f.height = 2;
  f.left = {0, 0};
  f.right = {0, 0};
  f.commands = {{0x0E, 0x3E, 0x4A, 1, 0x0F}, {0x3E, 0x1E, 0x2E, 0x46, 1, 2, 3, 4, 0x0F}};
  const std::vector<uint8_t> bytes = shape_test::build_shape({f});
  KVO_Shape s(bytes.data(), bytes.size());
  ASSERT_TRUE(s.is_loaded());
  Decoded_Frame d;
  std::string error;
  ASSERT_TRUE(decode_shape_frame(s, 0, test_options(), d, error)) << error;
  // Unmirrored the second colour (0x20 + value), mirrored the first (0x10 + value).
  EXPECT_EQ(d.picture.pixels, (std::vector<uint8_t>{0x21, 0x21, 0x21, 0x21, 0x21, 0x22, 0x23, 0x24}));
  ASSERT_TRUE(d.mirrored);
  EXPECT_EQ(d.mirrored->pixels, (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11, 0x11, 0x12, 0x13, 0x14}));
  EXPECT_EQ(draw_back(s, 0, false).pixels, d.picture.pixels);
  EXPECT_EQ(draw_back(s, 0, true).pixels, d.mirrored->pixels);
}

TEST(Shape_Writer, refuses_what_it_cannot_write) {
  std::string error;
  std::vector<uint8_t> out;
  Shape_Frame_Input in;
  in.picture.width = 2;
  in.picture.height = 1;
  in.picture.pixels = {5, 6};
  Shape_Frame_Input both = in;
  both.mirrored = Indexed_Picture{2, 1, {7, 6}};
  EXPECT_FALSE(encode_shape({both}, test_options(), out, error));
  EXPECT_NE(error.find("orientations"), std::string::npos);
  Shape_Frame_Input bad = in;
  bad.picture.pixels.pop_back();
  EXPECT_FALSE(encode_shape({bad}, test_options(), out, error));
  // Decoding player pixels needs their range.
  Shape_Frame_Input pl = in;
  pl.picture.pixels = {0x11, 0x12};
  ASSERT_TRUE(encode_shape({pl}, test_options(), out, error)) << error;
  KVO_Shape s(out.data(), out.size());
  Decoded_Frame d;
  Shape_Index_Options none;
  EXPECT_FALSE(decode_shape_frame(s, 0, none, d, error));
  EXPECT_FALSE(decode_shape_frame(s, 1, test_options(), d, error));
}

TEST(Picture_Files, bmp_and_pgm_read_back_through_netpbm) {
  testing_support::Temp_Dir dir;
  std::mt19937 g(3);
  Indexed_Picture p = random_picture(g, 37, 11);
  std::string error;
  const std::string bmp = dir.str() + "/p.bmp", pgm = dir.str() + "/p.pgm";
  ASSERT_TRUE(write_indexed_picture(bmp, p, nullptr, error)) << error;
  ASSERT_TRUE(write_indexed_picture(pgm, p, nullptr, error)) << error;
  Indexed_Picture a, b;
  ASSERT_TRUE(read_indexed_picture(bmp, nullptr, a, error)) << error;
  ASSERT_TRUE(read_indexed_picture(pgm, nullptr, b, error)) << error;
  EXPECT_EQ(a.pixels, p.pixels);
  EXPECT_EQ(b.pixels, p.pixels);
  // An outside reader sees the same grey values in our BMP.
  const std::string conv = dir.str() + "/conv.pgm";
  if (std::system(("bmptopnm " + bmp + " > " + conv + " 2>/dev/null").c_str()) == 0) {
    Indexed_Picture c;
    ASSERT_TRUE(read_indexed_picture(conv, nullptr, c, error)) << error;
    EXPECT_EQ(c.pixels, p.pixels);
  } else {
    GTEST_SKIP() << "netpbm is not installed";
  }
}

TEST(Picture_Files, colour_pictures_map_onto_the_palette) {
  testing_support::Temp_Dir dir;
  {
    std::ofstream pal(dir.str() + "/t.pal");
    pal << "JASC-PAL\r\n0100\r\n3\r\n0 0 0\r\n255 0 0\r\n10 20 30\r\n";
    std::ofstream ppm(dir.str() + "/t.ppm", std::ios::binary);
    ppm << "P6\n# ours\n3 1\n255\n";
    const unsigned char px[] = {10, 20, 30, 0, 0, 0, 255, 0, 0};
    ppm.write(reinterpret_cast<const char*>(px), 9);
    std::ofstream bad(dir.str() + "/u.ppm", std::ios::binary);
    bad << "P6\n1 1\n255\n";
    bad.write("\x01\x02\x03", 3);
  }
  Palette_Colors pal;
  std::string error;
  ASSERT_TRUE(read_palette_text(dir.str() + "/t.pal", pal, error)) << error;
  Indexed_Picture p;
  ASSERT_TRUE(read_indexed_picture(dir.str() + "/t.ppm", &pal, p, error)) << error;
  EXPECT_EQ(p.pixels, (std::vector<uint8_t>{2, 0, 1}));
  EXPECT_FALSE(read_indexed_picture(dir.str() + "/t.ppm", nullptr, p, error));
  EXPECT_FALSE(read_indexed_picture(dir.str() + "/u.ppm", &pal, p, error));
  EXPECT_NE(error.find("not in the palette"), std::string::npos);
  EXPECT_FALSE(read_indexed_picture(dir.str() + "/none.bmp", nullptr, p, error));
}

}  // namespace
