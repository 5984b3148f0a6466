// Set-up failures: which failing step gives which code, the message box, and the one-line
// error file the program entry leaves.
#include <gtest/gtest.h>

#include <string>

#include "app/basegame.h"
#include "app/core/string_resources.h"
#include "app/program_entry.h"
#include "platform/message_box.h"
#include "testing/app_sandbox.h"

namespace {

enum Fail_At {
  NOTHING, COMMAND_LINE, WINDOW_CLASS, MAIN_WINDOW, DRAW_SYSTEM, DISPLAY_DEPTH, PALETTE, SHAPES,
  SAVE_AREA, MOUSE, SOUND, CHAT_LOG, COMM, FONTS, GAME_SOUNDS, BLANK_SCREEN, SETUP_WITHOUT_CODE,
};

// The engine object with one set-up step made to fail.
class Failing_Game : public basegame {
 public:
  Failing_Game(program_info* info, Fail_At at, const std::string& library)
      : basegame(info, 0), at_(at) {
    copy_field(string_library_name, library);
    if (!setup() && error_code == 0) error_code = SETUP_ERROR_STRINGS;
  }
  int setup() override { return at_ == SETUP_WITHOUT_CODE ? 0 : basegame::setup(); }
  int parse_command_line() override { return at_ == COMMAND_LINE ? 0 : basegame::parse_command_line(); }
  int register_window_class() override { return at_ == WINDOW_CLASS ? 0 : basegame::register_window_class(); }
  int create_main_window() override { return at_ == MAIN_WINDOW ? 0 : basegame::create_main_window(); }
  int setup_draw_system() override {
    if (at_ == DISPLAY_DEPTH) error_code = SETUP_ERROR_DISPLAY_DEPTH;
    return at_ == DRAW_SYSTEM || at_ == DISPLAY_DEPTH ? 0 : basegame::setup_draw_system();
  }
  int load_palette() override { return at_ == PALETTE ? 0 : basegame::load_palette(); }
  int setup_shapes() override { return at_ == SHAPES ? 0 : basegame::setup_shapes(); }
  int setup_diamond_map_save_area() override {
    return at_ == SAVE_AREA ? 0 : basegame::setup_diamond_map_save_area();
  }
  int setup_mouse() override { return at_ == MOUSE ? 0 : basegame::setup_mouse(); }
  int setup_sound() override { return at_ == SOUND ? 0 : basegame::setup_sound(); }
  int setup_chat_log() override { return at_ == CHAT_LOG ? 0 : basegame::setup_chat_log(); }
  int setup_comm() override { return at_ == COMM ? 0 : basegame::setup_comm(); }
  int setup_fonts() override { return at_ == FONTS ? 0 : basegame::setup_fonts(); }
  int load_sounds() override { return at_ == GAME_SOUNDS ? 0 : basegame::load_sounds(); }
  int setup_blank_screen() override { return at_ == BLANK_SCREEN ? 0 : basegame::setup_blank_screen(); }

 private:
  Fail_At at_;
};

struct Failure_Case {
  Fail_At at;
  int code;
  const char* text;  // the message box text (from the sandbox's string table)
};

TEST(SetupFailure, EachStepHasItsCodeAndText) {
  const Failure_Case cases[] = {
      {NOTHING, 0, ""},
      {COMMAND_LINE, 2, ""},  // before the string library is loaded: no texts
      {WINDOW_CLASS, 5, "Start failed."},
      {MAIN_WINDOW, 6, "Start failed."},
      {DRAW_SYSTEM, 7, "No display."},
      {DISPLAY_DEPTH, 19, "Too few colours."},
      {PALETTE, 17, "No display."},
      {SHAPES, 7, "No display."},
      {SAVE_AREA, 7, "No display."},
      {MOUSE, 8, "No display."},
      {SOUND, 10, ""},  // 2004 is not in the sandbox's table: an empty text
      {CHAT_LOG, 16, ""},
      {COMM, 9, ""},
      {FONTS, 11, "No display."},
      {GAME_SOUNDS, 12, ""},
      {BLANK_SCREEN, 13, "No display."},
      {SETUP_WITHOUT_CODE, 1, ""},
  };
  for (const Failure_Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(c.at));
    app_test::Sandbox box;
    program_info info;
    box.fill(info);
    Failing_Game game(&info, c.at, box.library());
    EXPECT_EQ(game.get_error_code(), c.code);
    char text[256];
    if (c.code) {
      EXPECT_STREQ(game.get_error_text(1, c.code, 0, text, sizeof text), c.text);
    }
    // Only a complete set-up shows the window and starts the timer.
    EXPECT_EQ(game.window_created, c.code == 0 ? 1 : 0);
  }
}

TEST(SetupFailure, ErrorTextsByCategory) {
  app_test::Sandbox box;
  program_info info;
  box.fill(info);
  Failing_Game game(&info, NOTHING, box.library());
  char text[64];
  EXPECT_STREQ(game.get_error_text(1, 23, 0, text, sizeof text), "Too little memory.");
  EXPECT_STREQ(game.get_error_text(1, 24, 0, text, sizeof text), "");
  EXPECT_STREQ(game.get_error_text(1, 0, 0, text, sizeof text), "");
  EXPECT_STREQ(game.get_error_text(2, 2011, 0, text, sizeof text), "Too few colours.");
  EXPECT_STREQ(game.get_error_text(3, 2002, 0, text, sizeof text), "");
  EXPECT_STREQ(game.get_error_message(1, 19, text, sizeof text), "Too few colours.");
  EXPECT_STREQ(game.get_string(9542), "The Lobby");
  EXPECT_STREQ(game.lobby_site_name, "The Lobby");  // no "Lobby Site" value: text 9542
}

TEST(SetupFailure, MissingStringTableStopsAtStepFive) {
  app_test::Sandbox box;
  program_info info;
  box.fill(info);
  Failing_Game game(&info, NOTHING, (box.dir.path() / "nothing.dll").string());
  EXPECT_EQ(game.get_error_code(), 1);
  EXPECT_EQ(game.main_window, platform::Window{});
  char text[64];
  EXPECT_STREQ(game.copy_string(2001, text, sizeof text), "");
}

// ---- Through the program entry ----------------------------------------------------------------

const app_test::Sandbox* entry_box = nullptr;
std::string entry_library;

basegame* make_entry_game(program_info* info) {
  copy_field(info->title, "skarn-entry-" + entry_box->dir.path().filename().string());
  copy_field(info->window_title, info->title);
  struct Entry_Game : basegame {
    explicit Entry_Game(program_info* i) : basegame(i, 0) {
      copy_field(string_library_name, entry_library);
      if (!setup() && error_code == 0) error_code = SETUP_ERROR_STRINGS;
    }
  };
  return new Entry_Game(info);
}

// A failed start ends with its error code as the exit status, a box that can be read also
// when the string table is what failed, and the error file naming the file at fault.
TEST(ProgramEntry, FailedStartShowsAReadableBoxAndLeavesItsLines) {
  app_test::Sandbox box;
  entry_box = &box;
  platform::clear_recorded_message_boxes();
  // Two failing starts in a row: the file holds the second one's lines only.
  box.write_strings("2001\tTest Caption\n2002\tStart failed.\n");
  entry_library = (box.dir.path() / "missing.dll").string();
  EXPECT_EQ(program_main("", 1, make_entry_game), 1);
  const std::string missing = (box.dir.path() / "missing.str").string() + " is missing";
  EXPECT_EQ(box.error_file(), "Error #1\n" + missing + "\n");
  entry_library = box.library();
  EXPECT_EQ(program_main("", 1, [](program_info* info) -> basegame* {
              basegame* g = make_entry_game(info);
              g->error_code = SETUP_ERROR_MEMORY;
              return g;
            }),
            23);
  EXPECT_EQ(box.error_file(), "Error #23\n");
  const auto& boxes = platform::recorded_message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // Without the string table the caption and the text are the built-in English ones.
  EXPECT_EQ(boxes[0].caption, "Thalorix Vesk");
  EXPECT_EQ(boxes[0].text, "The game could not start. Check that it is installed completely, then try again.\n\n" +
                               missing + ".");
  EXPECT_EQ(boxes[0].flags & platform::MB_ICONERROR, platform::MB_ICONERROR);
  EXPECT_EQ(boxes[1].caption, "Test Caption");
  // 2017 is not in this table: its English text stands in.
  EXPECT_EQ(boxes[1].text, "This computer has too little memory for the game: at least 28 MB are needed.");
  // The loader's scratch buffer is freed at the end of the run.
  EXPECT_EQ(string_scratch_size(), 0);
}

TEST(ProgramEntry, QuietExitShowsNothing) {
  app_test::Sandbox box;
  entry_box = &box;
  entry_library = box.library();
  platform::clear_recorded_message_boxes();
  EXPECT_EQ(program_main("", 1, [](program_info* info) -> basegame* {
              basegame* g = make_entry_game(info);
              g->error_code = SETUP_QUIET_EXIT;
              return g;
            }),
            0);
  EXPECT_TRUE(platform::recorded_message_boxes().empty());
  EXPECT_EQ(box.error_file(), "<none>");
  // The shut-down ran all the same: the settings are back in the registry.
  EXPECT_NE(box.user_registry().find("\"Game Speed\"=dword:0000000F"), std::string::npos);
}

TEST(ProgramEntry, NoObjectEndsQuietly) {
  app_test::Sandbox box;
  platform::clear_recorded_message_boxes();
  EXPECT_EQ(program_main("", 1, [](program_info*) -> basegame* { return nullptr; }), 0);
  EXPECT_TRUE(platform::recorded_message_boxes().empty());
  EXPECT_EQ(box.error_file(), "<none>");
}

}  // namespace

namespace {

struct Memory_Case {
  std::uint64_t total_mb, available_mb, page_mb;
  int code;
  int low_memory;
};

std::uint64_t memory[3];
void fake_memory(std::uint64_t* t, std::uint64_t* a, std::uint64_t* p) {
  *t = memory[0];
  *a = memory[1];
  *p = memory[2];
}

TEST(SetupFailure, MemoryLimits) {
  const Memory_Case cases[] = {
      {20, 10, 10, 23, 0},    // below 28 MB: no start
      {28, 1, 1, 0, 1},       // just enough, little free: low-memory flag
      {48, 16, 16, 0, 1},
      {48, 40, 30, 0, 0},     // enough free memory
      {62, 1, 1, 0, 0},       // 62 MB and more: never low
      {4096, 1, 0, 0, 0},
  };
  set_memory_status_source(fake_memory);
  for (const Memory_Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.total_mb) + " MB");
    memory[0] = c.total_mb << 20;
    memory[1] = c.available_mb << 20;
    memory[2] = c.page_mb << 20;
    low_memory = 0;
    app_test::Sandbox box;
    program_info info;
    box.fill(info);
    Failing_Game game(&info, NOTHING, box.library());
    EXPECT_EQ(game.get_error_code(), c.code);
    EXPECT_EQ(low_memory, c.low_memory);
  }
  set_memory_status_source(nullptr);
  low_memory = 0;
}

}  // namespace
