// Picture records and picture panels; message panels: repeats, display times, voices and
// the queue shared by linked panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "app/core/record_io.h"
#include "media/kvo_picture.h"
#include "media/kvo_shape.h"
#include "media/kvo_shape_writer.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_pic.h"
#include "testing/temp_dir.h"
#include "ui/tests/panel_fixture.h"

namespace {
// Builds a picture record in memory: three 32-bit values and a 16-bit -1 (4 + 4 + 4 + 2 = 14
// bytes), then, when both sizes are positive, a bitmap header with its colour table and the pixel
// rows. The record's size and the header's size are separate arguments so that a test can make
// them disagree; the amount of pixel data follows the record's size.
std::vector<uint8_t> record(int32_t w, int32_t h, int32_t header_w, int32_t header_h) {
  KVO_Memory_Writer out;
  out.i32(1);
  out.i32(w);
  out.i32(h);
  out.i16(-1);
  if (w > 0 && h > 0) {
    uint8_t head[KVO_Picture::HEADER_BYTES] = {};
    auto put = [&](int o, uint32_t v) {
      // Stores the value low byte first, whatever the byte order of the machine, as bitmap headers
      // need it.
      for (int i = 0; i < 4; ++i) head[o + i] = uint8_t(v >> (8 * i));
    };
    put(0, 40);
    put(4, uint32_t(header_w));
    put(8, uint32_t(header_h));
    // One plane and 8 bits per pixel. The rest of the header stays zero, which also marks the
    // pixels as uncompressed and leaves the colour table black.
    head[12] = 1;
    head[14] = 8;
    out.write(head, sizeof head);
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives (5 + 3) & ~3 = 8 bytes a row,
    // so 5 x 3 pixels take 24 bytes.
    std::vector<uint8_t> px(size_t(((w + 3) & ~3) * h), 7);
    out.write(px.data(), uint32_t(px.size()));
  }
  return out.bytes;
}

// A 4 x 2 ".bmp" file with the given bits per pixel (4 or 8), uncompressed, bottom-up.
std::string bmp_file(int bits) {
  const uint32_t colours = bits == 4 ? 16 : 256;
  const uint32_t row = 4;  // 4 pixels: 2 or 4 bytes, padded to 4
  // The pixels start after the 14-byte file header, the 40-byte info header and the 4-byte colour
  // entries: at 14 + 40 + 1024 = 1078 for 8 bits (file size 1086) and at 14 + 40 + 64 = 118 for 4
  // bits (file size 126).
  const uint32_t offset = 14 + 40 + colours * 4, size = offset + row * 2;
  std::string b(size, '\0');
  auto put = [&](size_t o, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[o + size_t(i)] = char(uint8_t(v >> (8 * i)));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, size, 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, 4, 4);
  put(22, 2, 4);
  put(26, 1, 2);
  put(28, uint32_t(bits), 2);
  put(46, colours, 4);
  // Multiplying by 0x010101 copies the index into the three colour bytes and leaves the fourth
  // zero, so entry i is the grey of level i.
  for (uint32_t i = 0; i < colours; ++i) put(54 + i * 4, i * 0x010101u, 4);
  for (uint32_t i = 0; i < row * 2; ++i) b[offset + i] = char(0x12);
  return b;
}
}  // namespace

TEST(Picture_File, only_eight_bit_uncompressed_pictures_are_taken_and_others_are_reported) {
  testing_support::Temp_Dir dir;
  for (int bits : {8, 4}) {
    SCOPED_TRACE(bits);
    const std::string path = dir.str() + "/p" + std::to_string(bits) + ".bmp";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before the picture opens it.
    std::ofstream(path, std::ios::binary) << bmp_file(bits);
    ::testing::internal::CaptureStderr();
    KVO_Picture p(path.c_str(), -1, 0, nullptr, 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (bits == 8) {
      EXPECT_EQ(p.origin, 1);
      EXPECT_EQ(p.width, 4);
      EXPECT_TRUE(err.empty()) << err;
    } else {
      // The refused file leaves the origin at 0, and the message must name the depth that was
      // found. The 8-bit pass above checks the reverse: a picture is there and nothing is written
      // to stderr.
      EXPECT_EQ(p.origin, 0);
      EXPECT_NE(err.find("4 bits per pixel"), std::string::npos) << err;
    }
  }
}

TEST(Picture_Record, a_picture_without_size_is_fourteen_bytes) {
  KVO_Picture p;
  KVO_Memory_Writer w;
  p.save(w);
  // Without a size there is neither header nor pixel data, so just the 4 + 4 + 4 + 2 bytes of the
  // fixed part remain. Loading them back succeeds although there are no pixels: an empty picture
  // is a valid record.
  EXPECT_EQ(w.bytes.size(), 14u);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  KVO_Picture back;
  EXPECT_TRUE(back.load(r, 0));
  EXPECT_FALSE(back.has_pixels());
}

TEST(Picture_Record, a_top_down_record_round_trips_with_a_positive_height) {
  // A negative height in a bitmap header means that the top row is stored first. The record itself
  // still gives 3, and the two count as equal in size.
  auto bytes = record(5, 3, 5, -3);
  // 1064 is the 40-byte header plus 256 colours of 4 bytes; the rows are 5 pixels padded to 8.
  EXPECT_EQ(bytes.size(), 14u + 1064u + 8u * 3u);
  KVO_Memory_Reader r(bytes.data(), bytes.size());
  KVO_Picture p;
  ASSERT_TRUE(p.load(r, 0));
  EXPECT_EQ(p.height, 3);
  EXPECT_EQ(p.row_order, 1);
  EXPECT_EQ(p.origin, 2);
  KVO_Memory_Writer w;
  p.save(w);
  EXPECT_EQ(w.bytes.size(), bytes.size());
}

// The sizes w and h go into the record itself, hw and hh into the bitmap header that follows it.
struct Bad_Record {
  const char* name;
  int32_t w, h, hw, hh;
};

class Picture_Refusal : public ::testing::TestWithParam<Bad_Record> {};

TEST_P(Picture_Refusal, a_header_that_disagrees_with_the_record_is_refused) {
  const Bad_Record& c = GetParam();
  auto bytes = record(c.w, c.h, c.hw, c.hh);
  KVO_Memory_Reader r(bytes.data(), bytes.size());
  KVO_Picture p;
  EXPECT_FALSE(p.load(r, 1));
  EXPECT_FALSE(p.has_pixels());
}

// The first two cases have a header larger than the record, once with a top-down height. In the
// third the two sizes agree and the pixel data is complete (2 rows of 100000 bytes), so it is the
// size itself that must be refused. The names become part of the test names, so they must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Picture_Refusal,
                         ::testing::Values(Bad_Record{"wider_header", 4, 4, 400, 4},
                                           Bad_Record{"taller_header", 4, 4, 4, -4000},
                                           Bad_Record{"huge_record", 100000, 2, 100000, 2}),
                         [](const ::testing::TestParamInfo<Bad_Record>& i) { return i.param.name; });

TEST(Picture_Record, a_cut_record_is_refused) {
  auto bytes = record(5, 3, 5, 3);
  // Drops the last pixel byte, 1102 down to 1101, so the header is intact and the shortage shows
  // up at the very end of the data.
  bytes.resize(bytes.size() - 1);
  KVO_Memory_Reader r(bytes.data(), bytes.size());
  KVO_Picture p;
  EXPECT_FALSE(p.load(r, 0));
}

class Picture_Panel_Test : public Panel_Fixture {};

TEST_F(Picture_Panel_Test, an_animation_wraps_to_frame_zero_after_its_last_frame) {
  pnl_pic pic;
  pic.setup(area, screen, 0, 0, 20, 20, "", -1, 0, 1);
  // Starts at frame 3, with 5 as the last frame and 100 ms between frames. After frame 5 the
  // animation goes on with 0 and not with the starting frame 3, which is why the six steps below
  // give 4, 5, 0, 1, 2, 3.
  pic.animate(3, 5, 100);
  std::vector<int> frames{pic.get_frame()};
  for (int i = 0; i < 6; ++i) {
    platform::advance_manual_time(100);
    idle();
    frames.push_back(pic.get_frame());
  }
  EXPECT_EQ(frames, (std::vector<int>{3, 4, 5, 0, 1, 2, 3}));
}

// Three message panels that know each other, with the voice hooks replaced by lambdas that record
// calls and play nothing. A test ends a voice by taking its handle out of the playing set.
class Message_Test : public Panel_Fixture {
 protected:
  void SetUp() override {
    Panel_Fixture::SetUp();
    auto& h = ui::host::app_hooks();
    // Records each path, including refused ones, so the order of attempts can be checked. A
    // refusal returns -1 and uses up no handle: the first voice that opens is 1 even after a
    // failed .mp3.
    h.open_voice = [this](const char* path) {
      opened.push_back(path);
      if (std::string(path).find(".mp3") != std::string::npos && refuse_mp3) return -1;
      return next_voice++;
    };
    h.voice_playing = [this](int v) { return playing.count(v) > 0; };
    h.close_voice = [this](int v) { closed.push_back(v); };
    for (auto** m : {&a, &b, &c}) {
      *m = own(new pnl_msg(font.get(), 7, 14));
      (*m)->setup(area, screen, 10, 10, 300, 30, 0);
    }
    // Each panel is told about the other two; the links are needed in all directions because any
    // of the panels may be the one that speaks or waits.
    a->link(b, c);
    b->link(a, c);
    c->link(a, b);
  }
  pnl_msg *a = nullptr, *b = nullptr, *c = nullptr;
  std::vector<std::string> opened;
  std::vector<int> closed;
  std::set<int> playing;
  int next_voice = 1;
  bool refuse_mp3 = false;
};

TEST_F(Message_Test, the_same_message_twice_is_shown_once_without_restarting_its_time) {
  a->show_message(1, "hello", 255, 0, nullptr, 0, 0, 3000, nullptr, -1);
  const uint32_t t0 = a->get_show_time();
  const int count = a->counter;
  platform::advance_manual_time(1000);
  a->show_message(1, "hello", 255, 0, nullptr, 0, 0, 3000, nullptr, -1);
  EXPECT_EQ(a->get_show_time(), t0);
  EXPECT_EQ(a->counter, count);
  // 1000 + 1999 = 2999 ms after the first call the message is still up; the next millisecond
  // completes the 3000 and removes it. Had the repeat restarted the time, it would stay until
  // 4000.
  platform::advance_manual_time(1999);
  idle();
  EXPECT_TRUE(a->get_shown());
  platform::advance_manual_time(1);
  idle();
  EXPECT_FALSE(a->get_shown());
  EXPECT_FALSE(a->get_active());
}

TEST_F(Message_Test, kind_two_stays_and_a_zero_display_time_keeps_the_previous_one) {
  a->show_message(3, "first", 255, 0, nullptr, 0, 0, 2000, nullptr, -1);
  a->show_message(3, "second", 255, 0, nullptr, 0, 0, 0, nullptr, -1);
  EXPECT_EQ(a->display_time, 2000);
  // The first argument is the kind: with 2 the display time of 100 ms has no effect, and the
  // message goes when clear_message is called.
  b->show_message(2, "stays", 255, 0, nullptr, 0, 0, 100, nullptr, -1);
  platform::advance_manual_time(100000);
  idle();
  EXPECT_TRUE(b->get_shown());
  b->clear_message();
  EXPECT_FALSE(b->get_shown());
}

TEST_F(Message_Test, messages_wait_while_a_linked_panel_speaks_and_the_oldest_comes_first) {
  refuse_mp3 = true;
  a->show_message(1, "voice", 255, 0, nullptr, 0, 0, 1000, "intro", -1);
  ASSERT_TRUE(a->speaking());
  EXPECT_EQ(opened, (std::vector<std::string>{"scenario\\intro.mp3", "scenario\\intro.wav"}));
  // Handle 1 is the .wav opened just above. It must be marked as playing before the next messages
  // arrive, or nothing would tell the other panels to wait.
  playing.insert(1);
  c->show_message(1, "from c", 255, 0, nullptr, 0, 0, 1000, nullptr, -1);
  // Puts c's message 10 ms ahead of b's, so the order of arrival is the reverse of the panels'
  // order in a's links.
  platform::advance_manual_time(10);
  b->show_message(1, "from b", 255, 0, nullptr, 0, 0, 1000, "a_voice_name_much_longer_than_thirty_two_chars", -1);
  EXPECT_FALSE(b->get_shown());
  EXPECT_FALSE(c->get_shown());
  // Two messages wait here, one for c and one for b, and b reports one.
  EXPECT_EQ(b->queue_size(), 1u);
  // Both conditions are met before idle runs: the voice has ended and the 1000 ms of a's message
  // are over.
  playing.clear();
  platform::advance_manual_time(1000);
  idle();
  EXPECT_FALSE(a->speaking());
  EXPECT_TRUE(c->get_shown()) << "queued first, shown first";
  EXPECT_STREQ(c->get_text(), "from c");
  EXPECT_FALSE(b->get_shown());
  // One message is taken at a time, so b's is still waiting while c's is up. Asking c for the next
  // one makes it appear on b, the panel it was meant for.
  c->show_next_queued();
  EXPECT_TRUE(b->get_shown());
  // The name is cut to its first 32 characters before the extension is added. The .mp3 was refused
  // first, so the .wav is the last path recorded.
  EXPECT_EQ(opened.back(), "scenario\\a_voice_name_much_longer_than_th.wav");
}

TEST_F(Message_Test, a_voice_name_with_a_folder_is_not_opened) {
  a->show_message(1, "x", 255, 0, nullptr, 0, 0, 1000, "..\\..\\secret", -1);
  // Neither extension is tried: the open hook is not reached at all.
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(a->get_shown()) << "the message is shown without voice";
}

TEST_F(Message_Test, a_shown_message_is_drawn_outlined_on_the_screen) {
  platform::Palette_Entries pal{};
  // With entry i set to grey i, index 255 is white, and the count below looks for that index.
  for (int i = 0; i < 256; ++i) pal[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  system->set_palette_entries(0, 256, pal.data());
  a->show_message(2, "Hello", 255, 0, nullptr, 0, 0, 1000, nullptr, -1);
  screen->set_redraw(2);
  paint();
  paint();
  int text = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 310; ++x)
      if (pixel(x, y) == 255) ++text;
  EXPECT_GT(text, 10);
}

// A picture message puts its first picture 4 pixels left of the text and its second 4 pixels
// left of the first, each with its top 6 pixels below the text's; the text stays where a plain
// picture message would have it.
TEST_F(Message_Test, a_picture_message_draws_its_pictures_left_of_the_text) {
  platform::Palette_Entries pal{};
  for (int i = 0; i < 256; ++i) pal[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  // The pictures' colours are no grey, so no shade of the outlined text can take them.
  pal[200] = {255, 0, 0, 0};
  pal[150] = {0, 255, 0, 0};
  system->set_palette_entries(0, 256, pal.data());
  // Makes a frame filled with one palette index, so that its place on the screen can be found
  // again by searching for that index.
  auto solid = [](int w, int h, uint8_t c, int hx, int hy) {
    Shape_Frame_Input f;
    f.picture.width = w;
    f.picture.height = h;
    f.picture.pixels.assign(size_t(w * h), c);
    f.hot_spot_x = hx;
    f.hot_spot_y = hy;
    return f;
  };
  std::vector<uint8_t> bytes;
  std::string error;
  // Hot spots anywhere: the frame's own edges are what is placed.
  ASSERT_TRUE(encode_shape({solid(6, 5, 200, 2, 1), solid(4, 3, 150, 0, 0)}, {}, bytes, error)) << error;
  KVO_Shape shape(bytes.data(), bytes.size());
  ASSERT_TRUE(shape.is_loaded());

  // Panel b has the same position and size as a, so the rectangle it gets for the same text
  // without pictures serves as the reference. It is cleared before painting so that its text
  // cannot be counted as a's.
  b->show_picture_message(5, "Hi", 0xffffff, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0);
  const ui::Rect plain = b->screen_rect;
  b->clear_message();
  a->show_picture_message(5, "Hi", 0xffffff, 0, nullptr, 0, 0, &shape, 0, &shape, 1);
  screen->set_redraw(2);
  paint();
  paint();
  auto box_of = [&](uint8_t c) {
    // The box starts inside out, so the first matching pixel sets all four edges; they are
    // inclusive. If the colour is not found, the box stays at 10000 and -1 and the comparisons
    // below fail.
    ui::Rect r{10000, 10000, -1, -1};
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 330; ++x)
        if (pixel(x, y) == c) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    return r;
  };
  const ui::Rect first = box_of(200), second = box_of(150);
  // With inclusive edges a gap of 4 puts the right edge 5 to the left of the text. If the text
  // began at 100, the 6-wide first picture would cover 90 to 95 and the 4-wide second 82 to 85.
  // Heights of 5 and 3 from a top of +6 end at +10 and +8.
  EXPECT_EQ(first.right, plain.left - 5);
  EXPECT_EQ(first.left, plain.left - 10);
  EXPECT_EQ(first.top, plain.top + 6);
  EXPECT_EQ(first.bottom, plain.top + 10);
  EXPECT_EQ(second.right, first.left - 5);
  EXPECT_EQ(second.left, first.left - 8);
  EXPECT_EQ(second.top, plain.top + 6);
  EXPECT_EQ(second.bottom, plain.top + 8);
  EXPECT_EQ(a->screen_rect.left, second.left) << "what is copied to the screen holds both pictures";
  EXPECT_EQ(a->screen_rect.right, plain.right);
  int text = 0;
  for (int y = plain.top; y <= plain.bottom; ++y)
    for (int x = plain.left; x <= plain.right; ++x) text += pixel(x, y) == 255;
  EXPECT_GT(text, 5) << "the text is still drawn in its place";
}
