// Set-up of the game pointer: the cursor shape "mcursors" (resource 51000) from the open
// archives, the set-up error code when it is missing or unfit, and the system cursor when
// the registry or the window mode asks for it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/basegame.h"
#include "app/core/field_bytes.h"
#include "app/core/registry_key.h"
#include "app/core/resource_file.h"
#include "media/kvo_shape_writer.h"
#include "media/mouseptr.h"
#include "testing/app_sandbox.h"

namespace {

// Runs the engine's whole set-up against a small archive built for each case and checks the error
// code and the pointer state. A case writes its registry value, builds an archive from a grey
// palette and a cursor shape of given id, frame count and size, and opens it. The game object then
// calls setup() from its own constructor, after the string library name is set, and turns a
// failure without a code into SETUP_ERROR_STRINGS. Registry and archive must be ready before the
// object is made.
class Set_Up_Game : public basegame {
 public:
  Set_Up_Game(program_info* info, const std::string& library) : basegame(info, 0) {
    copy_field(string_library_name, library);
    if (!setup() && error_code == 0) error_code = SETUP_ERROR_STRINGS;
  }
};

struct Resource {
  uint32_t type, id;
  std::vector<uint8_t> bytes;
};

// An archive of one table per resource, laid out as the reader expects.
void write_archive(const std::string& path, const std::vector<Resource>& resources) {
  const uint32_t n = static_cast<uint32_t>(resources.size());
  // The fixed head is 84 bytes, then come 12 bytes per table and 12 per entry, so the data starts
  // at 84 + 24 * n. For the two resources used here the tables start at 84, the entries at 108 and
  // the data at 132.
  const uint32_t directory = 84 + 24 * n;
  std::vector<uint8_t> a(64, 0);
  for (char ch : std::string("qmvh")) a.push_back(static_cast<uint8_t>(ch));
  a.resize(76, 0);
  append_le32(a, n);
  append_le32(a, directory);
  for (uint32_t i = 0; i < n; ++i) {
    append_le32(a, resources[i].type);
    append_le32(a, 84 + 12 * n + 12 * i);
    append_le32(a, 1);
  }
  uint32_t offset = directory;
  for (const Resource& r : resources) {
    append_le32(a, r.id);
    append_le32(a, offset);
    append_le32(a, static_cast<uint32_t>(r.bytes.size()));
    offset += static_cast<uint32_t>(r.bytes.size());
  }
  for (const Resource& r : resources) a.insert(a.end(), r.bytes.begin(), r.bytes.end());
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // test opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
}

std::vector<uint8_t> cursor_shape(int frames, int side) {
  std::vector<Shape_Frame_Input> in;
  for (int f = 0; f < frames; ++f) {
    Indexed_Picture p{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side, 255)};
    in.push_back({p, std::nullopt, 1, 1});
  }
  std::vector<uint8_t> shape;
  std::string error;
  EXPECT_TRUE(encode_shape(in, Shape_Index_Options{}, shape, error)) << error;
  return shape;
}

std::vector<uint8_t> grey_palette() {
  std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
  for (int i = 0; i < 256; ++i) text += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + "\r\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

struct Mouse_Case {
  const char* name;
  uint32_t id;  // of the shape in the archive
  int frames, side;
  int custom_mouse;  // -1: not set
  int full_screen;
  int code;
  // Compared only when code is 0; rows that expect an error leave it unchecked.
  int game_pointer;
};

class Mouse_Setup : public ::testing::TestWithParam<Mouse_Case> {};

TEST_P(Mouse_Setup, gives_the_expected_pointer) {
  const Mouse_Case& c = GetParam();
  app_test::Sandbox box;
  program_info info;
  box.fill(info);
  info.full_screen = c.full_screen;
  if (c.custom_mouse >= 0) registry_key(info.registry_key).write_int(0, "Custom Mouse", c.custom_mouse);
  write_archive(box.dir.str() + "/interfac.drs",
                {{resource_type_bina, 50500, grey_palette()}, {resource_type_slp, c.id, cursor_shape(c.frames, c.side)}});
  close_resource_file("interfac.drs");   // this case's own archive instead of the default data
  ASSERT_TRUE(open_resource_file("interfac.drs", "qmvh", box.dir.str() + "/", false));
  {
    Set_Up_Game game(&info, box.library());
    EXPECT_EQ(game.get_error_code(), c.code);
    if (c.code == 0) {
      EXPECT_EQ(game.game_pointer, c.game_pointer);
      EXPECT_EQ(game.windows_cursor_in_use, c.game_pointer ? 0 : 1);
      // The pointer object exists even when the system cursor is in use; its ready flag is then 0.
      ASSERT_NE(game.mouse_pointer, nullptr);
      EXPECT_EQ(game.mouse_pointer->ready, c.game_pointer);
    }
    // A missing "Custom Mouse" is written as 0.
    if (c.custom_mouse < 0) {
      EXPECT_EQ(registry_key(info.registry_key).read_int(0, "Custom Mouse"), 0);
    }
  }
  close_all_resource_files();
}

// 19 frames pass and 20 fail. A side of 65 fails without a registry value, while 80 passes with
// the value 1. Id 51001 leaves 51000 missing, which is an error only if the game pointer is
// wanted: with the value 2 or in a window the code stays 0.
const Mouse_Case mouse_cases[] = {
    {"game_pointer", 51000, 19, 32, -1, 1, 0, 1},
    {"drawn_directly", 51000, 3, 80, 1, 1, 0, 1},
    {"no_cursor_shape", 51001, 19, 32, -1, 1, SETUP_ERROR_MOUSE, 0},
    {"twenty_frames", 51000, 20, 8, -1, 1, SETUP_ERROR_MOUSE, 0},
    {"frame_too_large", 51000, 2, 65, -1, 1, SETUP_ERROR_MOUSE, 0},
    {"system_cursor_by_registry", 51001, 1, 8, 2, 1, 0, 0},
    {"windowed", 51001, 1, 8, -1, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Mouse_Setup, ::testing::ValuesIn(mouse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
