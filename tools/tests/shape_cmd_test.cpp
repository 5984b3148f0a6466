// skarn-tool shape run as a modder runs it: pictures encode into a shape that decodes back
// to the same pictures and hot spots; bad input is refused with a message; and the
// generated pointer shape of the default data has its 19 frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "media/kvo_shape.h"
#include "media/kvo_shape_writer.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Temp_Dir;

// Goes into a shell command line without quotes, so the path must hold no blanks or shell
// characters.
const std::string tool = SKARN_TOOL_PATH;

int run(const Temp_Dir& dir, const std::string& args, std::string* output = nullptr) {
  const std::string out = (dir.path() / "out.txt").string();
  // The order of the redirections matters: stderr joins stdout only after stdout points at the
  // file, so error messages are caught too.
  const int status = std::system((tool + " " + args + " >" + out + " 2>&1").c_str());
  if (output) {
    std::ifstream in(out);
    *output = std::string(std::istreambuf_iterator<char>(in), {});
  }
  // std::system returns a wait status, not the exit code itself. -1 stands for a shell that did
  // not exit normally and matches no code the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes a repeatable test picture, row by row, whose indices mix clear pixels, player colours, the
// shadow index and plain colours.
Indexed_Picture picture(int w, int h, int seed) {
  Indexed_Picture p;
  p.width = w;
  p.height = h;
  for (int i = 0; i < w * h; ++i) {
    // v runs from 0 to 22, and as 7 and 23 share no factor, 23 pixels in a row meet each value
    // once. Six values give 0, three give 0x12 (18, inside the player range 16-31), one gives 250
    // and the rest give 50 to 62. Pixel 0 with seed 1 has v = 13 and so index 53.
    const int v = (i * 7 + seed * 13) % 23;
    p.pixels.push_back(static_cast<uint8_t>(v < 6 ? 0 : v < 9 ? 0x12 : v < 10 ? 250 : 40 + v));
  }
  return p;
}

TEST(Shape_Tool, encodes_and_decodes_back) {
  Temp_Dir dir;
  std::string error;
  const Indexed_Picture a = picture(20, 9, 1), b = picture(7, 30, 2);
  Indexed_Picture m = b;
  // One pixel is enough to make the mirrored picture differ from b. With seed 2 pixel 0 has v = 3,
  // index 0, so it becomes 77 here.
  m.pixels[0] = m.pixels[0] ? 0 : 77;
  ASSERT_TRUE(write_indexed_picture((dir.path() / "a.pgm").string(), a, nullptr, error));
  ASSERT_TRUE(write_indexed_picture((dir.path() / "b.bmp").string(), b, nullptr, error));
  ASSERT_TRUE(write_indexed_picture((dir.path() / "m.bmp").string(), m, nullptr, error));
  const std::string d = dir.str();
  // Encoding and decoding get the same options, since the indices for player colour and shadow
  // must match for the pixels to come back unchanged.
  const std::string opts = " --player 16-31 --shadow 250";
  // A frame is written FILE@X,Y with its hot spot, which may be negative, and +FILE adds the
  // picture for the mirrored view.
  ASSERT_EQ(run(dir, "shape encode " + d + "/s.slp" + opts + " " + d + "/a.pgm@3,4 " + d + "/b.bmp@-1,2+" + d +
                         "/m.bmp"),
            0);
  std::string listing;
  ASSERT_EQ(run(dir, "shape decode " + d + "/s.slp " + d + "/back" + opts, &listing), 0) << listing;
  // The listing uses the frame syntax that encode takes: the output prefix, a three-digit frame
  // number and the hot spot, with the mirrored picture after the plus sign.
  EXPECT_EQ(listing, d + "/back_000.bmp@3,4\n" + d + "/back_001.bmp@-1,2+" + d + "/back_001_mirrored.bmp\n");
  Indexed_Picture got;
  ASSERT_TRUE(read_indexed_picture(d + "/back_000.bmp", nullptr, got, error)) << error;
  EXPECT_EQ(got.pixels, a.pixels);
  ASSERT_TRUE(read_indexed_picture(d + "/back_001.bmp", nullptr, got, error)) << error;
  EXPECT_EQ(got.pixels, b.pixels);
  ASSERT_TRUE(read_indexed_picture(d + "/back_001_mirrored.bmp", nullptr, got, error)) << error;
  EXPECT_EQ(got.pixels, m.pixels);
  // Decoding without the indices the shape needs is refused, not guessed.
  std::string out;
  // The command line itself is well formed, so this is a failure (1) and not a usage error (2).
  EXPECT_EQ(run(dir, "shape decode " + d + "/s.slp " + d + "/x", &out), 1);
  EXPECT_NE(out.find("give their index"), std::string::npos) << out;
}

// Exit code 2 means the arguments are wrong, 1 that the work itself failed.
TEST(Shape_Tool, refuses_bad_input) {
  Temp_Dir dir;
  const std::string d = dir.str();
  std::string error, out;
  ASSERT_TRUE(write_indexed_picture(d + "/a.pgm", picture(4, 4, 3), nullptr, error));
  EXPECT_EQ(run(dir, "shape"), 2);
  EXPECT_EQ(run(dir, "shape encode " + d + "/s.slp"), 2);
  EXPECT_EQ(run(dir, "shape encode " + d + "/s.slp " + d + "/a.pgm@x"), 2);
  // 300 is beyond the 255 that a one-byte pixel index can hold.
  EXPECT_EQ(run(dir, "shape encode " + d + "/s.slp --shadow 300 " + d + "/a.pgm"), 2);
  EXPECT_EQ(run(dir, "shape encode " + d + "/s.slp --bogus 1 " + d + "/a.pgm"), 2);
  EXPECT_EQ(run(dir, "shape encode " + d + "/s.slp " + d + "/none.pgm", &out), 1);
  EXPECT_NE(out.find("none.pgm"), std::string::npos);
  // Holds for all the encode runs above, as they share this output name.
  EXPECT_FALSE(fs::exists(d + "/s.slp"));
  // The escape ends after 05 because g is no hex digit. The temporary stream closes at the end of
  // the statement, so the file is complete before the tool reads it.
  std::ofstream(d + "/bad.slp", std::ios::binary) << "2.0N\x05garbage";
  EXPECT_EQ(run(dir, "shape decode " + d + "/bad.slp " + d + "/x", &out), 1);
  EXPECT_NE(out.find("not a readable shape"), std::string::npos);
  // A picture given as the shape has a header of no frames: refused, nothing written.
  ASSERT_TRUE(write_indexed_picture(d + "/a.bmp", picture(4, 4, 3), nullptr, error));
  EXPECT_EQ(run(dir, "shape decode " + d + "/a.bmp " + d + "/y", &out), 1);
  EXPECT_NE(out.find("holds no frames"), std::string::npos) << out;
  // y_000.bmp is the name the first frame would have had.
  EXPECT_FALSE(fs::exists(d + "/y_000.bmp"));
  EXPECT_EQ(run(dir, "shape --help", &out), 0);
  EXPECT_NE(out.find("encode"), std::string::npos);
}

TEST(Shape_Tool, lists_run_one_command_a_line_and_stop_at_a_bad_one) {
  Temp_Dir dir;
  const std::string d = dir.str();
  std::string error, out;
  ASSERT_TRUE(write_indexed_picture(d + "/a.pgm", picture(6, 5, 1), nullptr, error));
  ASSERT_TRUE(write_indexed_picture(d + "/b.pgm", picture(3, 8, 2), nullptr, error));
  // The list mixes a remark, an empty line, double blanks and a tab, which must all be passed
  // over. Each other line holds what would follow shape encode on the command line.
  std::ofstream(d + "/enc.txt") << "# two shapes\n" << d << "/one.slp --player 16-31 " << d << "/a.pgm@1,2\n\n"
                                << d << "/two.slp  --player 16-31\t" << d << "/b.pgm " << d << "/a.pgm\n";
  ASSERT_EQ(run(dir, "shape encode-list " + d + "/enc.txt", &out), 0) << out;
  std::ofstream(d + "/dec.txt") << d << "/one.slp " << d << "/x --player 16-31\n"
                                << d << "/two.slp " << d << "/y --player 16-31\n";
  ASSERT_EQ(run(dir, "shape decode-list " + d + "/dec.txt", &out), 0) << out;
  // Each shape's frames follow a line with its path. The pictures of two.slp were given no hot
  // spot and come back with 0,0.
  EXPECT_EQ(out, "# " + d + "/one.slp\n" + d + "/x_000.bmp@1,2\n# " + d + "/two.slp\n" + d + "/y_000.bmp@0,0\n" + d +
                     "/y_001.bmp@0,0\n");
  // The second line fails: the first shape is written, the line is named, nothing after.
  std::ofstream(d + "/bad.txt") << d << "/three.slp " << d << "/a.pgm\n" << d << "/four.slp " << d << "/none.pgm\n"
                                << d << "/five.slp " << d << "/a.pgm\n";
  EXPECT_EQ(run(dir, "shape encode-list " + d + "/bad.txt", &out), 1);
  EXPECT_NE(out.find("bad.txt line 2 failed"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(d + "/three.slp"));
  EXPECT_FALSE(fs::exists(d + "/five.slp"));
  // A missing list argument is a usage error, while a list that cannot be opened is a failure.
  EXPECT_EQ(run(dir, "shape encode-list"), 2);
  EXPECT_EQ(run(dir, "shape decode-list " + d + "/missing.txt", &out), 1);
}

TEST(Shape_Tool, the_default_pointer_shape_has_its_frames) {
  const std::string path = std::string(SKARN_BINARY_DIR) + "/drs-src/interfac/slp_51000.slp";
  if (!fs::exists(path)) GTEST_SKIP() << "the default data is not built";
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  KVO_Shape s(bytes.data(), bytes.size());
  ASSERT_TRUE(s.is_loaded());
  EXPECT_EQ(s.frame_count(), 19);
  for (int f = 0; f < s.frame_count(); ++f) {
    int w, h;
    // w and h start out unset, so a failed call must end the test before they are read.
    ASSERT_TRUE(s.get_frame_size(f, w, h));
    EXPECT_LE(w, 64);
    EXPECT_LE(h, 64);
    EXPECT_GE(s.frame_hot_spot_x(f), 0);
    // Strictly less, as the last column of a frame w pixels wide is w - 1.
    EXPECT_LT(s.frame_hot_spot_x(f), w);
    EXPECT_GE(s.frame_hot_spot_y(f), 0);
    EXPECT_LT(s.frame_hot_spot_y(f), h);
  }
  // The arrow's tip is drawn at its hot spot.
  EXPECT_TRUE(s.hit_test(0, 0, 0, false, false, true));
}

}  // namespace
