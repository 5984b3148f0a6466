// The launcher's pages and the checks before the game start, in the launcher's own process:
// the launcher runs its initialisation once on a launcher folder of its own, and the tests
// press the pages' buttons. Each test runs in a process of its own (as ctest runs them); one
// that finds the launcher set up for another case skips.
#include "launcher/clt_env.h"
#include "launcher/tlx_launcher.h"
#include "platform/audio.h"
#include "platform/desktop_open.h"
#include "platform/files.h"
#include "platform/host_info.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "launcher/clt_sound.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/true_colour_window.h"
#include "testing/golden_picture.h"
#include "launcher/tests/launcher_test_files.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using launcher_test::read_text;
using launcher_test::write_text;

namespace {

// The launcher folder and the one run of the launcher's initialisation in this process.
struct Launcher_Run {
  testing_support::Temp_Dir dir;
  std::string key;
};

// The default setup file with one line changed (when `from` is given); the launcher runs on
// it, its window on the headless backend, and the body runs inside the launcher's message
// loop, with the window and its first page there. The launcher is closed afterwards as the
// window manager would. False when the launcher already ran in this process.
struct Launch_Options {
  // Decides whether the registry text gets the product's entry, and so the page the launcher
  // starts on: LAUNCH with it, INSTALL without.
  bool installed = true;
  // When from is not empty it must occur in the default setup.ini, since replacing at a position
  // that was not found throws. Just the first occurrence is changed.
  std::string from, to, language = "INT";
  bool skin = false;      // the built skin and sounds in the data folder
  std::string arguments;  // more of the command line
  // Runs after all other files are in place and before the launcher starts, so it can overwrite
  // any of them, for example product.bmp.
  std::function<void(const fs::path& data_folder)> prepare;
};

// Declared ahead of its definition because run_for below already calls it. The result tells only
// whether this call was the one that ran the launcher; failed checks are reported through gtest
// and still give true.
bool run_launcher(const Launch_Options& o, const std::function<void(Launcher_Run&)>& body);

// Covers the cases that need no skin: Launch_Options keeps its defaults for skin, arguments and
// prepare.
bool run_for(bool installed, const std::string& from, const std::string& to, const std::string& language,
             const std::function<void(Launcher_Run&)>& body) {
  Launch_Options o;
  o.installed = installed, o.from = from, o.to = to, o.language = language;
  return run_launcher(o, body);
}

bool run_launcher(const Launch_Options& o, const std::function<void(Launcher_Run&)>& body) {
  const bool installed = o.installed;
  const std::string &from = o.from, &to = o.to, &language = o.language;
  // Set before any work is done, so a second call in the same process returns at once and its test
  // skips, whatever became of the first run.
  static bool ran = false;
  if (ran) return false;
  ran = true;
  static Launcher_Run* run = nullptr;  // kept to the end of the process, as the launcher's state is
  // Not deleted, so the folder's destructor does not run while launcher state that outlives the
  // loop may still name paths in it. Tests also look at that state after this function has
  // returned.
  run = new Launcher_Run;
  const fs::path install = run->dir.path() / "Install", game = run->dir.path() / "game";
  fs::create_directories(install);
  fs::create_directories(game);
  std::string setup = read_text(fs::path(SKARN_SOURCE_DIR) / "data-src/launcher/setup.ini");
  if (!from.empty()) setup.replace(setup.find(from), from.size(), to);
  write_text(install / "setup.ini", setup);
  fs::copy_file(SKARN_SETUP_LIBRARY, install / "libskarn-setup.so");
  for (const char* file : {"setup.str", "README.txt", "TSGUIDE.txt", "LICENSE.txt"})
    fs::copy_file(fs::path(SKARN_LAUNCHER_DATA) / file, install / file);
  // The language is the text under number 65520. The replaced length 10 is five digits, a tab, INT
  // and the line end: 5 + 1 + 3 + 1.
  if (language != "INT") {
    std::string texts = read_text(install / "setup.str");
    const std::size_t at = texts.find("65520\tINT\n");
    texts.replace(at, 10, "65520\t" + language + "\n");
    write_text(install / "setup.str", texts);
  }
  write_text(game / "skarnhold", "#!/bin/sh\npwd > \"$(dirname \"$0\")/started.txt\"\n");
  fs::permissions(game / "skarnhold", fs::perms::owner_all);
  if (installed)
    write_text(game / "machine-registry.txt", "[Software\\Quorvane\\Thalorix Vesk\\1.0]\n\"Installed\"=dword:00000002\n"
                                              "\"Install Path\"=\"" + run->dir.str() + "\"\n\"Source Dir\"=\"" +
                                                  run->dir.str() + "\"\n");
  if (o.skin)
    for (const char* file : {"product.bmp", "product.rgn", "active.tga", "inactive.tga", "close.tga", "minimize.tga",
                             "unselect.tga", "pressed.tga", "focused.tga", "icon.tga", "OPEN.wav", "CLICK.wav",
                             "BACK.wav", "START.wav", "HOVER"})
      fs::copy_file(fs::path(SKARN_LAUNCHER_DATA) / file, install / file, fs::copy_options::overwrite_existing);
  // Comes after the skin is copied; the other way round the copy, which overwrites, would undo
  // what a test prepared.
  if (o.prepare) o.prepare(install);
  // A window of the test's own, whose first tick runs the body inside the launcher's loop.
  bool done = false;
  platform::Window_Desc desc;
  desc.class_name = "LauncherTestDriver";
  // Captures locals by reference, which holds because the window's messages are dispatched while
  // pvx_WinMain below runs and this frame is still alive. Everything but the first timer tick goes
  // to the default procedure.
  desc.proc = [&](platform::Window w, std::uint32_t m, platform::Wparam wp, platform::Lparam lp) -> platform::Lresult {
    if (m != platform::WM_TIMER || done) return platform::def_window_proc(w, m, wp, lp);
    // Set before the body is called: a body that pumps messages may dispatch another tick, which
    // would otherwise enter the body a second time.
    done = true;
    platform::kill_timer(w, 7);
    body(*run);
    // An ASSERT that fails in the body returns from the body alone, so this step still closes the
    // window and the loop can end. The request is posted, not sent, and is handled by the
    // launcher's own loop after this procedure has returned. A body that already closed the window
    // needs none.
    if (tlx_Launcher().IsWindowOpen())
      platform::post_message(tlx_Launcher().m_hWnd, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
    return 0;
  };
  // The window and its timer exist before the launcher starts, but the tick can only arrive once
  // the launcher's loop dispatches it, which puts the body after the initialisation and the first
  // page.
  const platform::Window driver = platform::create_window(desc);
  platform::set_timer(driver, 7, 1);
  // Has to come before pvx_WinMain, which works on the objects built here.
  pvx_ConstructStatics();
  // The joined string is a temporary that lives until the whole statement ends, so the pointer
  // from c_str() is good for the entire run of the loop.
  EXPECT_EQ(pvx_WinMain(("-DISABLEMUTEX -DEBUG=" + run->dir.str() + " " + o.arguments).c_str()), 0);
  // Without this check a launcher that returned early would let the test pass with none of the
  // body's expectations tried.
  EXPECT_TRUE(done) << "the launcher's loop never ran";
  EXPECT_FALSE(tlx_Launcher().IsWindowOpen());
  return true;
}
bool run_for(bool installed, const std::string& from, const std::string& to,
             const std::function<void(Launcher_Run&)>& body) {
  return run_for(installed, from, to, "INT", body);
}
bool run_for(bool installed, const std::function<void(Launcher_Run&)>& body) {
  return run_for(installed, {}, {}, "INT", body);
}

// The game is started without waiting: its mark appears once it has run.
std::string wait_started(const fs::path& mark) { return launcher_test::wait_for_file(mark, 2000); }

// Null when no page is on the stack; several tests rely on that to tell an emptied stack from a
// covered page. The cast is unchecked, so it holds for button pages only.
PvxButtonPage* current() { return static_cast<PvxButtonPage*>(pvx_Main().GetCurrentPage()); }

// Texts in the order the boxes were shown, counted from the last clear_recorded_message_boxes,
// which is why the tests clear the record before each case.
std::vector<std::string> captions_of_boxes() {
  std::vector<std::string> texts;
  for (const auto& b : platform::recorded_message_boxes()) texts.push_back(b.text);
  return texts;
}

}  // namespace

// Walks up LAUNCH, OPTIONS, ADDITIONAL and back down again. Leaving an upper page uncovers the one
// below with the window still open, while the last button of LAUNCH empties the stack and closes
// the window.
TEST(LauncherPages, TheStackOfPagesAndItsClose) {
  const bool ran = run_for(true, [&](Launcher_Run&) {
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->GetName(), "LAUNCH");
    EXPECT_EQ(current()->GetVariant(), "INT");
    EXPECT_EQ(tlx_Launcher().m_strTitle, "Play");
    // Asking for the page on top with its name in lower case returns 0 and leaves LAUNCH where it
    // was.
    EXPECT_EQ(pvx_Main().ShowPage("launch"), 0);
    EXPECT_EQ(current()->GetName(), "LAUNCH");
    current()->OnButton(3);
    EXPECT_EQ(current()->GetName(), "OPTIONS");
    EXPECT_EQ(current()->Shown(), (std::vector<std::uint32_t>{1, 2, 3}));
    current()->OnButton(1);
    EXPECT_EQ(current()->GetName(), "ADDITIONAL");
    EXPECT_EQ(tlx_Launcher().m_strTitle, "More");
    for (const char* below : {"OPTIONS", "LAUNCH"}) {
      // The last button shown is the way back on both upper pages, so the loop takes it from
      // Shown() and needs no number for each page.
      current()->OnButton(static_cast<std::uint32_t>(current()->Shown().back()));
      ASSERT_TRUE(current());
      EXPECT_EQ(current()->GetName(), below);
      EXPECT_TRUE(tlx_Launcher().IsWindowOpen());
    }
    current()->OnButton(4);
    EXPECT_FALSE(current());
    EXPECT_FALSE(tlx_Launcher().IsWindowOpen());
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

// Hiding a button does not renumber the others: OPTIONS shows 1 and 3, and 3 is still the way
// back. Code that presses buttons by number therefore works in both states.
TEST(LauncherPages, OptionsWhenNotInstalledHideTheUninstallButton) {
  const bool ran = run_for(false, [&](Launcher_Run&) {
    EXPECT_EQ(current()->GetName(), "INSTALL");
    current()->OnButton(3);
    EXPECT_EQ(current()->GetName(), "OPTIONS");
    EXPECT_EQ(current()->Shown(), (std::vector<std::uint32_t>{1, 3}));
    current()->OnButton(3);
    EXPECT_EQ(current()->GetName(), "INSTALL");
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

// Raises the swap the setup file asks for from 0 to 100, then moves the simulated memory across
// both limits. The line break in the searched text ties the match to the start of a line, so a
// longer key that ends in Product is not hit.
TEST(LauncherChecks, MemoryTable) {
  const bool ran = run_for(true, "\nProduct=0", "\nProduct=100", [&](Launcher_Run& run) {
    constexpr std::uint64_t MiB = 1048576;
    // 63 MiB is just enough, while a tenth of a MiB less brings the question; Yes starts the game
    // all the same. With 10 MiB and 1 MiB both limits are missed, yet one box appears, because No
    // to the memory question ends the checks before swap is looked at. In the last row memory is
    // ample and 99 is one short of 100.
    struct Case {
      std::uint64_t total, swap;
      int answer;  // to the one question asked, 0 when none is
      const char* asked;
      bool started;
    } cases[] = {
        {63 * MiB, 200 * MiB, 0, nullptr, true},
        {63 * MiB - MiB / 10, 200 * MiB, platform::IDNO, "less memory", false},
        {63 * MiB - MiB / 10, 200 * MiB, platform::IDYES, "less memory", true},
        {10 * MiB, 1 * MiB, platform::IDNO, "less memory", false},
        {4096 * MiB, 99 * MiB, platform::IDNO, "less free swap", false},
    };
    const fs::path started = run.dir.path() / "game" / "started.txt";
    for (const Case& c : cases) {
      platform::host_simulation::set_memory_status({c.total, c.total, c.swap});
      platform::clear_recorded_message_boxes();
      // Queued only for rows that expect a box, so no unused answer is left over to reply to a
      // later row's question.
      if (c.answer) platform::queue_message_box_answer(c.answer);
      fs::remove(started);
      // The mark is looked for right after the call, with no waiting, so the test depends on the
      // program having run by the time RunProduct(0, 1) returns.
      const int result = pvx_Main().RunProduct(0, 1);
      const auto boxes = captions_of_boxes();
      if (c.asked) {
        // Must be an ASSERT: the next line reads boxes[0], which does not exist when no box was
        // shown.
        ASSERT_EQ(boxes.size(), 1u) << c.total;
        EXPECT_NE(boxes[0].find(c.asked), std::string::npos) << boxes[0];
      } else {
        EXPECT_TRUE(boxes.empty()) << c.total;
      }
      EXPECT_EQ(result, c.started ? 1 : 0) << c.total;
      EXPECT_EQ(fs::exists(started), c.started) << c.total;
    }
    // The simulated figures belong to the whole process and would stay in force for whatever the
    // launcher asks while it closes.
    platform::host_simulation::clear_memory_status();
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

// The setup library's answer is steered through an environment variable that is set anew before
// each start, and the sound device through the null audio backend.
TEST(LauncherChecks, DirectXSoundAndStartFailures) {
  const bool ran = run_for(true, [&](Launcher_Run& run) {
    const fs::path started = run.dir.path() / "game" / "started.txt";
    // The DirectX state is judged before sound. State 4 stops the start without a word, state 2
    // stops it with a box that only informs, so no answer is queued, and state 1 goes on to the
    // sound check. A lacking sound device is a question, and Yes starts the game in silence.
    struct Case {
      const char* directx_state;
      bool sound;
      int answer;
      const char* asked;  // null: no box
      bool started;
    } cases[] = {
        {"4", true, 0, nullptr, false},
        {"2", true, 0, "are missing or too old. See", false},
        {"1", false, platform::IDNO, "No sound device", false},
        {"1", false, platform::IDYES, "No sound device", true},
        {"1", true, 0, nullptr, true},
    };
    for (const Case& c : cases) {
      ::setenv("SKARN_SETUP_DIRECTX_STATE", c.directx_state, 1);
      platform::null_audio_set_device_available(c.sound);
      platform::clear_recorded_message_boxes();
      if (c.answer) platform::queue_message_box_answer(c.answer);
      fs::remove(started);
      EXPECT_EQ(pvx_Main().RunProduct(0, 1), c.started ? 1 : 0) << c.directx_state << c.sound;
      const auto boxes = captions_of_boxes();
      if (c.asked) {
        ASSERT_EQ(boxes.size(), 1u) << c.directx_state << c.sound;
        EXPECT_NE(boxes[0].find(c.asked), std::string::npos) << boxes[0];
      } else {
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
      }
      EXPECT_EQ(fs::exists(started), c.started) << c.directx_state << c.sound;
    }
    // The device is made available again first, since the sound question would otherwise come up
    // in the start below and add a second box to the list compared there.
    platform::null_audio_set_device_available(true);
    // A game that cannot be started shows the one text for it.
    ::setenv("SKARN_SETUP_DIRECTX_STATE", "1", 1);
    // With the program gone every check before the start passes and the start itself fails: the
    // result is 0 and the box is the only one shown.
    fs::remove(run.dir.path() / "game" / "skarnhold");
    platform::clear_recorded_message_boxes();
    EXPECT_EQ(pvx_Main().RunProduct(0, 1), 0);
    EXPECT_EQ(captions_of_boxes(), std::vector<std::string>{"A program could not be started."});
    ::unsetenv("SKARN_SETUP_DIRECTX_STATE");
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherPages, UninstallRunsTheRecordedProgramWithoutAShell) {
  const bool ran = run_for(true, [&](Launcher_Run& run) {
    // The blank in the name makes the quotes in the command matter: split at blanks alone, the
    // command would name a program called un.
    const fs::path program = run.dir.path() / "un install";
    const fs::path marker = run.dir.path() / "uninstalled.txt";
    // Each argument is written in brackets, so the marker shows where one ends and the next begins
    // as well as what it holds.
    write_text(program, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + marker.string() + "\"\n");
    fs::permissions(program, fs::perms::owner_all);
    const fs::path hive = run.dir.path() / "game" / "machine-registry.txt";
    const std::string base = read_text(hive);
    // In the first command $(x) must arrive as those four characters; a shell would have tried to
    // run x and put its output there. In the second the backslash does not join the two words as
    // it would in a shell, so no such program is found and the failure text appears.
    struct Case {
      std::string command;
      bool runs;
    } cases[] = {{"\"" + program.string() + "\" --remove \"a;b\" $(x)", true}, {"un\\ install --remove", false}};
    for (const Case& c : cases) {
      std::string escaped;
      for (char ch : c.command) escaped += (ch == '"' || ch == '\\') ? std::string("\\") + ch : std::string(1, ch);
      // Written from the saved base each time, so a case finds one UninstallString and not its
      // predecessor's too. The line lands in the product's section because that section is the
      // last in the file.
      write_text(hive, base + "\"UninstallString\"=\"" + escaped + "\"\n");
      fs::remove(marker);
      // The first case ends with the window closed, so the second one works on the pages alone and
      // the page has to be shown again.
      pvx_Main().ShowPage("OPTIONS");
      platform::clear_recorded_message_boxes();
      // Queued before the press, because the confirmation comes up inside OnButton and is answered
      // there.
      platform::queue_message_box_answer(platform::IDYES);
      current()->OnButton(2);
      if (c.runs) {
        // The uninstaller is not waited for by the launcher, hence the wait for its marker here.
        EXPECT_EQ(launcher_test::wait_for_file(marker), "[--remove][a;b][$(x)]");
        EXPECT_FALSE(tlx_Launcher().IsWindowOpen());
      } else {
        // The confirmation is recorded first and the failure text after it, so the last box is the
        // one to compare.
        EXPECT_EQ(captions_of_boxes().back(), "A program could not be started.");
      }
    }
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherPages, HelpersOpenOnlyTheDataFoldersDocumentsAndWaitForTheSystemCheck) {
  const bool ran = run_for(true, [&](Launcher_Run& run) {
    std::vector<std::string> opened;
    // The replacement opener records what would have been opened and reports success. It refers to
    // the local vector, so it must be taken out again before this body ends.
    platform::set_web_opener_for_tests([&](const std::string& what) {
      opened.push_back(what);
      return true;
    });
    const fs::path install = run.dir.path() / "Install";
    // The launcher hands over resolved paths. The temporary folder may itself be reached through a
    // link, so the expected names are built from the resolved folder as well.
    const std::string data = platform::canonical_path(install.string());
    pvx_Main().ShowPage("HELP");
    current()->OnButton(2);
    current()->OnButton(3);
    pvx_Main().ShowPage("ADDITIONAL");
    current()->OnButton(1);
    current()->OnButton(2);
    EXPECT_EQ(opened, (std::vector<std::string>{data + "/README.txt", data + "/TSGUIDE.txt", "https://skarnhold.invalid/",
                                                data + "/LICENSE.txt"}));
    // Nothing outside the data folder opens, whichever way the name points there.
    write_text(run.dir.path() / "outside.txt", "x");
    // The link sits inside the data folder and has a plain name, so a check of the name alone
    // would accept it; only following it shows that it leads outside. folder.txt likewise has a
    // document's name but is a directory.
    fs::create_symlink(run.dir.path() / "outside.txt", install / "linked.txt");
    fs::create_directory(install / "folder.txt");
    opened.clear();
    for (const char* name : {"..\\outside.txt", "../outside.txt", "linked.txt", "folder.txt", "missing.txt"})
      EXPECT_FALSE(platform::open_folder_document(install.string(), name)) << name;
    // A false result is not enough by itself: the opener must not have been called for any of the
    // five names.
    EXPECT_TRUE(opened.empty());
    platform::set_web_opener_for_tests(nullptr);

    // The system check is waited for: its mark is there when the button's action returns.
    const fs::path mark = run.dir.path() / "checked.txt";
    write_text(install / "skarn-syscheck", "#!/bin/sh\npwd > \"" + mark.string() + "\"\n");
    fs::permissions(install / "skarn-syscheck", fs::perms::owner_all);
    pvx_Main().ShowPage("HELP");
    current()->OnButton(1);
    // Read without waiting, unlike the game's mark: a launcher that did not wait would leave no
    // file here yet. The content also shows that the check ran with the data folder as its working
    // folder.
    EXPECT_EQ(read_text(mark), install.string() + "\n");
    EXPECT_TRUE(platform::is_visible(tlx_Launcher().m_hWnd));
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherChecks, OnlyTheDemoAsksForADisplayBeforeTheStart) {
  const bool ran = run_for(true, "AppType=Full", "AppType=Demo", "ENG", [&](Launcher_Run& run) {
    // With the language ENG the variant is empty, where the INT texts of the other tests give INT.
    ASSERT_EQ(current()->GetVariant(), "");
    const fs::path started = run.dir.path() / "game" / "started.txt";
    const fs::path ini = run.dir.path() / "Install" / "setup.ini";
    const std::string demo = read_text(ini);
    // AppType is compared with regard to case: Demo asks for a display, demo does not and starts.
    // The Full row shows a start that ends with neither a box nor a game.
    struct Case {
      const char* app_type;
      const char* display;  // what the setup library finds
      bool started;
    } cases[] = {{"Demo", "2", false}, {"Demo", "1", true}, {"demo", "2", true}, {"Full", "4", false}};
    for (const Case& c : cases) {
      std::string setup = demo;
      // 12 is the length of AppType=Demo. Each case starts from the saved text, so the searched
      // words are there every time.
      setup.replace(setup.find("AppType=Demo"), 12, std::string("AppType=") + c.app_type);
      write_text(ini, setup);
      // The demo check asks for the display; the game start's own check is then told it is there,
      // except in the last case, which drops the start silently.
      ::setenv("SKARN_SETUP_DIRECTX_STATE", c.display, 1);
      platform::clear_recorded_message_boxes();
      fs::remove(started);
      pvx_Main().ShowPage("LAUNCH");
      if (std::string(c.display) == "2" && std::string(c.app_type) == "demo") ::setenv("SKARN_SETUP_DIRECTX_STATE", "1", 1);
      current()->OnButton(1);
      // The first operand guards the index: with no box recorded, element 0 does not exist.
      const bool shown_20500 = !captions_of_boxes().empty() && captions_of_boxes()[0] == "This demo needs a display it can open.";
      EXPECT_EQ(shown_20500, std::string(c.app_type) == "Demo" && !c.started) << c.app_type << c.display;
      EXPECT_EQ(!wait_started(started).empty(), c.started) << c.app_type << c.display;
    }
    ::unsetenv("SKARN_SETUP_DIRECTX_STATE");
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

// ---- The skinned window, headless --------------------------------------------------------------

namespace {

// Delivers what waits for the launcher's window (and the test's), inside the running loop.
void pump() {
  platform::Message m;
  // The bound keeps a window that posts to itself without end from hanging the test.
  for (int n = 0; n < 10000 && platform::peek_message(m); ++n) {
    // Peeking has taken the quit message out of the queue, and the launcher's own loop still has
    // to see it. It is posted again with its exit code and the function leaves at once; going on
    // would fetch the same message over and over.
    if (m.message == platform::WM_QUIT) {
      platform::post_quit_message(static_cast<int>(m.wparam));
      return;
    }
    platform::translate_message(m);
    platform::dispatch_message(m);
  }
}

// Input in the launcher window's client coordinates.
void key(int vk) {
  // The target is set on every call because other helpers may have changed it. The input is
  // dispatched before returning, so a test can check its effect on the next line.
  platform::script_target(tlx_Launcher().m_hWnd);
  platform::script_key_press(vk);
  pump();
}
void click(int x, int y) {
  platform::script_target(tlx_Launcher().m_hWnd);
  platform::script_click(1, x, y);
  pump();
}

// Searches the whole tree below root, root included, so that a control left behind twice shows up
// as two entries. root must not be null.
std::vector<CltControl*> controls_with_id(CltControl* root, std::uint32_t id) {
  std::vector<CltControl*> found;
  if (root->Id() == id) found.push_back(root);
  for (CltControl* c = root->FirstChild(); c; c = c->Next()) {
    const auto below = controls_with_id(c, id);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

// The page buttons: (id, top) in order.
std::vector<std::pair<std::uint32_t, std::int32_t>> page_buttons() {
  std::vector<std::pair<std::uint32_t, std::int32_t>> buttons;
  // Page buttons carry 100 plus their number, so 101 is button 1. Other children of the
  // background, such as decorations with other ids, are passed over, and the order is that of the
  // child list.
  for (CltControl* c = tlx_Launcher().m_pBackground->FirstChild(); c; c = c->Next())
    if (c->Id() > 100 && c->Id() < 110) buttons.emplace_back(c->Id(), c->Bounds().top);
  return buttons;
}

Launch_Options skinned(bool installed = true) {
  Launch_Options o;
  o.installed = installed;
  o.skin = true;
  return o;
}

// A picture of our own size, written by an independent writer.
void write_bmp(const fs::path& path, int width, int height) {
  const std::string python = std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3";
  const std::string command = python + " -c \"from PIL import Image; Image.new('RGB', (" + std::to_string(width) + ", " +
                              std::to_string(height) + "), (40, 60, 80)).save('" + path.string() + "')\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << "python3 with Pillow is needed";
}

}  // namespace

TEST(LauncherWindow, ABackgroundNarrowerThanTheDesktopIsCentred) {
  // Set before the launcher runs, since the window is placed while it is created.
  platform::display_simulation::set_desktop_mode({1024, 768, 32});
  Launch_Options o = skinned();
  o.prepare = [](const fs::path& data) { write_bmp(data / "product.bmp", 500, 400); };
  const bool ran = run_launcher(o, [&](Launcher_Run&) {
    const platform::Window w = tlx_Launcher().m_hWnd;
    // Half of what is left over on each axis: (1024 - 500) / 2 = 262 and (768 - 400) / 2 = 184.
    EXPECT_EQ(platform::window_position(w), (platform::Point{262, 184}));
    EXPECT_EQ(platform::get_client_rect(w), (platform::Rect{0, 0, 500, 400}));
    EXPECT_EQ(platform::get_window_title(w), "Thalorix Vesk");
    EXPECT_EQ(tlx_Launcher().m_ImageStore.BaseFolder(), g_Env()["DataDir"]);
    EXPECT_EQ(tlx_Launcher().m_ImageStore.GetCount(), 0);
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherWindow, ABackgroundWiderThanTheDesktopSitsEvenlyToMinusInfinity) {
  platform::display_simulation::set_desktop_mode({1024, 768, 32});
  Launch_Options o = skinned();
  o.prepare = [](const fs::path& data) { write_bmp(data / "product.bmp", 1125, 400); };
  const bool ran = run_launcher(o, [&](Launcher_Run&) {
    // 1024 - 1125 is -101, and half of that is -50.5. Rounding down gives -51, where C++ integer
    // division would cut towards zero and give -50.
    EXPECT_EQ(platform::window_position(tlx_Launcher().m_hWnd), (platform::Point{-51, 184}));
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherWindow, AHiddenEntryTakesNoRoomAndEscapeIsTheLastButton) {
  const bool ran = run_launcher(skinned(false), [&](Launcher_Run&) {
    ASSERT_EQ(current()->GetName(), "INSTALL");
    // The tops are 65 apart. On OPTIONS below, entry 2 is hidden and button 103 moves up from 300
    // to 235, keeping its id.
    EXPECT_EQ(page_buttons(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                                  {101, 170}, {102, 235}, {103, 300}, {104, 365}}));
    key(platform::VK_TAB), key(platform::VK_TAB);
    key(platform::VK_RETURN);  // the third: OPTIONS, whose second entry is hidden here
    ASSERT_EQ(current()->GetName(), "OPTIONS");
    EXPECT_EQ(page_buttons(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{101, 170}, {103, 235}}));
    // The point lies one pixel below the first button's top of 170. A 240 wide button on the 500
    // wide background starts at (500 - 240) / 2 = 130.
    const CltRect first = tlx_Launcher().m_pBackground->FindControlAt(250, 171)->Bounds();
    EXPECT_EQ(first.left, (500 - 240) / 2);
    key(platform::VK_ESCAPE);
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->GetName(), "INSTALL") << "Escape pressed OPTIONS' third button, Back";
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

// Started with -UNINSTALL the launcher opens its window with no page and no title bar. Both keys
// must cope with that, and the window stays until run_launcher posts its close request.
TEST(LauncherWindow, WithoutAPageEscapeDoesNothingAndOnlyTheCloseRequestEndsIt) {
  Launch_Options o = skinned();
  o.arguments = "-UNINSTALL";
  const bool ran = run_launcher(o, [&](Launcher_Run&) {
    EXPECT_EQ(pvx_Main().m_dwState, PVX_STATE_UNINSTALL);
    EXPECT_FALSE(current());
    EXPECT_EQ(tlx_Launcher().m_pTitleBar, nullptr);
    key(platform::VK_ESCAPE);
    key(platform::VK_RETURN);
    EXPECT_TRUE(tlx_Launcher().IsWindowOpen());
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherWindow, TheCoveredPagesFocusComesBackAndOneTitleBarStays) {
  const bool ran = run_launcher(skinned(), [&](Launcher_Run&) {
    ASSERT_EQ(current()->GetName(), "LAUNCH");
    EXPECT_EQ(tlx_Launcher().m_pHost->FocusId(), 101u);
    // Both keys move the focus one button on: Down from 101 to 102, Tab to 103.
    key(platform::VK_DOWN), key(platform::VK_TAB);
    EXPECT_EQ(tlx_Launcher().m_pHost->FocusId(), 103u);
    key(platform::VK_RETURN);
    ASSERT_EQ(current()->GetName(), "OPTIONS");
    EXPECT_EQ(tlx_Launcher().m_pHost->FocusId(), 101u) << "a new page starts on its first button";
    key(platform::VK_ESCAPE);
    ASSERT_EQ(current()->GetName(), "LAUNCH");
    EXPECT_EQ(tlx_Launcher().m_pHost->FocusId(), 103u) << "LAUNCH gets its third button back";
    // Two levels deep, the one index kept is the upper page's: LAUNCH gets OPTIONS' first.
    key(platform::VK_RETURN);
    key(platform::VK_RETURN);
    ASSERT_EQ(current()->GetName(), "ADDITIONAL");
    // Looked up three pages deep: a title bar added with each page and not taken away would be
    // counted here more than once.
    for (std::uint32_t id : {0xE003u, 0xE000u, 0xE001u})
      EXPECT_EQ(controls_with_id(tlx_Launcher().m_pHost, id).size(), 1u) << std::hex << id;
    EXPECT_EQ(tlx_Launcher().m_strTitle, "More");
    key(platform::VK_ESCAPE);
    ASSERT_EQ(current()->GetName(), "OPTIONS");
    key(platform::VK_ESCAPE);
    ASSERT_EQ(current()->GetName(), "LAUNCH");
    EXPECT_EQ(tlx_Launcher().m_pHost->FocusId(), 101u);
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

// A click on a page button takes that button away inside its own release: the sanitizer
// build sees any use of it afterwards.
TEST(LauncherWindow, ClicksOnPageButtonsSwitchPagesAndTheTitleButtonsMinimiseAndClose) {
  const bool ran = run_launcher(skinned(), [&](Launcher_Run&) {
    // x = 250 is the middle of the 500 wide window, and y is 30 below the button's top, well
    // inside it.
    click(250, 300 + 30);  // LAUNCH's third button
    ASSERT_EQ(current()->GetName(), "OPTIONS");
    click(250, 235 + 30);  // OPTIONS' second: uninstall, asked first; No leaves everything
    platform::queue_message_box_answer(platform::IDNO);
    click(250, 300 + 30);  // its third: back
    ASSERT_EQ(current()->GetName(), "LAUNCH");
    const platform::Window w = tlx_Launcher().m_hWnd;
    click(455, 10);  // minimise
    EXPECT_TRUE(platform::is_iconic(w));
    // A minimised window has to be restored before the click on the close button can reach it.
    platform::script_target(w);
    platform::script_restore();
    pump();
    EXPECT_FALSE(platform::is_iconic(w));
    click(475, 10);  // close
    EXPECT_FALSE(tlx_Launcher().IsWindowOpen());
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
  // GTEST_SKIP returns from the test, so these lines are reached only after a real run, when the
  // loop has ended but the launcher's objects are still there. Closing by the title button keeps
  // the page stack, unlike the last button of LAUNCH, which empties it.
  EXPECT_EQ(pvx_Main().m_HelpCalls, std::vector<std::uint32_t>{2}) << "the close sequence closes a help viewer";
  EXPECT_TRUE(current()) << "the close sequence leaves the pages as they are";
}

TEST(LauncherWindow, ShiftControlDoubleClickShowsTheVersionText) {
  const bool ran = run_launcher(skinned(), [&](Launcher_Run&) {
    platform::clear_recorded_message_boxes();
    platform::script_target(tlx_Launcher().m_hWnd);
    // Two clicks at one point, with nothing handled between them, arrive as a double-click.
    platform::script_click(1, 60, 420), platform::script_click(1, 60, 420);
    pump();
    EXPECT_TRUE(platform::recorded_message_boxes().empty()) << "a plain double-click shows nothing";
    // The keys are pressed, the clicks made and the keys released before anything is dispatched,
    // so what counts is the key state that goes with each click and not the one after pump.
    platform::script_key(platform::VK_SHIFT, true), platform::script_key(platform::VK_CONTROL, true);
    platform::script_click(1, 60, 420), platform::script_click(1, 60, 420);
    platform::script_key(platform::VK_CONTROL, false), platform::script_key(platform::VK_SHIFT, false);
    pump();
    const auto boxes = platform::recorded_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, pvx_Main().m_strVersionText.c_str());
    EXPECT_EQ(boxes[0].caption, "Thalorix Vesk");
    // Masks out the four bits compared, so the other flags of the box are left open.
    EXPECT_EQ(boxes[0].flags & 0xF0, 0x40u);
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherWindow, SoundsOpenTheWindowFollowTheFocusAndStopAtTheClose) {
  const bool ran = run_launcher(skinned(), [&](Launcher_Run&) {
    ASSERT_FALSE(clt_StartedSounds().empty());
    EXPECT_NE(clt_StartedSounds()[0].find("OPEN.wav"), std::string::npos);
    // While OPEN plays, the focus sound is dropped; once it has ended the next one plays.
    key(platform::VK_TAB);
    // clt_StartedSounds lists the sounds that really began, so a dropped one leaves its length at
    // 1.
    EXPECT_EQ(clt_StartedSounds().size(), 1u);
    // Time on the null audio device advances only as far as the test renders it. This stretch is
    // long enough for OPEN to end; without it the second Tab would be dropped like the first.
    platform::null_audio_render(22050);
    key(platform::VK_TAB);
    ASSERT_EQ(clt_StartedSounds().size(), 2u);
    EXPECT_NE(clt_StartedSounds()[1].find("HOVER"), std::string::npos);
    EXPECT_EQ(clt_StartedSounds()[1].find("HOVER.wav"), std::string::npos) << "the hover sound has no extension";
    EXPECT_TRUE(clt_SoundPlaying());
    click(475, 10);
    EXPECT_FALSE(clt_SoundPlaying()) << "closing stops the sound that plays";
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

namespace {

// FNV-1a of the picture's colour bytes, and the picture as a PPM for a person to look at.
std::string checksum_of(const platform::Presented_Picture& p, const std::string& name) {
  // The picture's size does not enter the hash, so callers check the width themselves.
  std::uint64_t h = 14695981039346656037ull;
  std::string ppm = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4)
    for (int k = 2; k >= 0; --k) {
      // FNV-1a takes the byte in first and multiplies afterwards; swapping the two steps gives
      // other values, and the stored goldens would no longer match.
      h = (h ^ p.pixels[i + static_cast<std::size_t>(k)]) * 1099511628211ull;
      ppm += static_cast<char>(p.pixels[i + static_cast<std::size_t>(k)]);
    }
  write_text(fs::path(testing_support::test_output_folder()) / ("launcher_" + name + ".ppm"), ppm);
  char hex[32];
  // Padded to 16 digits, so a hash with leading zeros compares equal to its text in the golden
  // file.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

}  // namespace

TEST(LauncherWindow, TheLaunchAndOptionsPagesAsPaintedMatchTheirGoldens) {
  platform::display_simulation::set_desktop_mode({1024, 768, 32});
  const fs::path golden = fs::path(SKARN_SOURCE_DIR) / "launcher/tests/golden/launcher_pages.txt";
  std::map<std::string, std::string> expected;
  {
    std::ifstream in(golden);
    // Pairs of page name and checksum. A page that is not listed yields an empty string further
    // down and so fails the comparison.
    for (std::string name, hex; in >> name >> hex;) expected[name] = hex;
  }
  std::ostringstream now;
  const bool ran = run_launcher(skinned(), [&](Launcher_Run&) {
    for (const char* page : {"LAUNCH", "OPTIONS"}) {
      // OPTIONS is reached by keys from LAUNCH: two steps right take the focus from 101 to 103,
      // and Return presses it. The picture thus includes the focus on the first button of the new
      // page.
      if (std::string(page) == "OPTIONS") key(platform::VK_RIGHT), key(platform::VK_RIGHT), key(platform::VK_RETURN);
      ASSERT_EQ(current()->GetName(), page);
      pump();
      const platform::Presented_Picture shown = platform::presented_true_colour(tlx_Launcher().m_hWnd);
      ASSERT_EQ(shown.width, 500);
      // A 32-bit desktop shows the buffer as it is: not every colour is one of the palette's.
      bool off_palette = false;
      // The palette's levels are multiples of 51, that is 0, 51, 102, 153, 204 and 255. One byte
      // in between is enough to show that the picture did not go through it.
      for (std::uint8_t b : shown.pixels) off_palette |= b % 51 != 0;
      EXPECT_TRUE(off_palette);
      const std::string hex = checksum_of(shown, page);
      now << page << " " << hex << "\n";
      if (!testing_support::updating_goldens()) {
        EXPECT_EQ(hex, expected[page]) << page << ": the picture is in " << testing_support::test_output_folder();
      }
    }
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
  // In an updating run the comparison above is left out and the checksums just gathered replace
  // the golden file.
  if (testing_support::updating_goldens()) std::ofstream(golden) << now.str();
}

TEST(LauncherWindow, OnADesktopOfEightBitsThePictureGoesThroughThePalette) {
  platform::display_simulation::set_desktop_mode({1024, 768, 8});
  const bool ran = run_launcher(skinned(), [&](Launcher_Run&) {
    pump();
    const platform::Presented_Picture shown = platform::presented_true_colour(tlx_Launcher().m_hWnd);
    ASSERT_EQ(shown.width, 500);
    // Zero is a multiple of 51, so an all-black picture would pass the palette check; lit makes
    // sure that something was painted.
    std::size_t off_palette = 0, lit = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); i += 4)
      for (int k = 0; k < 3; ++k) {
        off_palette += shown.pixels[i + static_cast<std::size_t>(k)] % 51 != 0;
        lit += shown.pixels[i + static_cast<std::size_t>(k)] != 0;
      }
    EXPECT_EQ(off_palette, 0u);
    EXPECT_GT(lit, 0u);
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}
