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
#include "launcher/tests/launcher_test_files.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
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
bool run_for(bool installed, const std::string& from, const std::string& to, const std::string& language,
             const std::function<void(Launcher_Run&)>& body) {
  static bool ran = false;
  if (ran) return false;
  ran = true;
  auto* run = new Launcher_Run;  // kept to the end of the process, as the launcher's state is
  const fs::path install = run->dir.path() / "Install", game = run->dir.path() / "game";
  fs::create_directories(install);
  fs::create_directories(game);
  std::string setup = read_text(fs::path(SKARN_SOURCE_DIR) / "data-src/launcher/setup.ini");
  if (!from.empty()) setup.replace(setup.find(from), from.size(), to);
  write_text(install / "setup.ini", setup);
  fs::copy_file(SKARN_SETUP_LIBRARY, install / "libskarn-setup.so");
  for (const char* file : {"setup.str", "README.txt", "TSGUIDE.txt", "LICENSE.txt"})
    fs::copy_file(fs::path(SKARN_LAUNCHER_DATA) / file, install / file);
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
  // A window of the test's own, whose first tick runs the body inside the launcher's loop.
  bool done = false;
  platform::Window_Desc desc;
  desc.class_name = "LauncherTestDriver";
  desc.proc = [&](platform::Window w, std::uint32_t m, platform::Wparam wp, platform::Lparam lp) -> platform::Lresult {
    if (m != platform::WM_TIMER || done) return platform::def_window_proc(w, m, wp, lp);
    done = true;
    platform::kill_timer(w, 7);
    body(*run);
    if (tlx_Launcher().IsWindowOpen())
      platform::post_message(tlx_Launcher().m_hWnd, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
    return 0;
  };
  const platform::Window driver = platform::create_window(desc);
  platform::set_timer(driver, 7, 1);
  pvx_ConstructStatics();
  EXPECT_EQ(pvx_WinMain(("-DISABLEMUTEX -DEBUG=" + run->dir.str()).c_str()), 0);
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

PvxButtonPage* current() { return static_cast<PvxButtonPage*>(pvx_Main().GetCurrentPage()); }

std::vector<std::string> captions_of_boxes() {
  std::vector<std::string> texts;
  for (const auto& b : platform::recorded_message_boxes()) texts.push_back(b.text);
  return texts;
}

}  // namespace

TEST(LauncherPages, TheStackOfPagesAndItsClose) {
  const bool ran = run_for(true, [&](Launcher_Run&) {
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->GetName(), "LAUNCH");
    EXPECT_EQ(current()->GetVariant(), "INT");
    EXPECT_EQ(tlx_Launcher().m_strTitle, "Play");
    EXPECT_EQ(pvx_Main().ShowPage("launch"), 0);
    EXPECT_EQ(current()->GetName(), "LAUNCH");
    current()->OnButton(3);
    EXPECT_EQ(current()->GetName(), "OPTIONS");
    EXPECT_EQ(current()->Shown(), (std::vector<std::uint32_t>{1, 2, 3}));
    current()->OnButton(1);
    EXPECT_EQ(current()->GetName(), "ADDITIONAL");
    EXPECT_EQ(tlx_Launcher().m_strTitle, "More");
    for (const char* below : {"OPTIONS", "LAUNCH"}) {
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

TEST(LauncherChecks, MemoryTable) {
  const bool ran = run_for(true, "\nProduct=0", "\nProduct=100", [&](Launcher_Run& run) {
    constexpr std::uint64_t MiB = 1048576;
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
      if (c.answer) platform::queue_message_box_answer(c.answer);
      fs::remove(started);
      const int result = pvx_Main().RunProduct(0, 1);
      const auto boxes = captions_of_boxes();
      if (c.asked) {
        ASSERT_EQ(boxes.size(), 1u) << c.total;
        EXPECT_NE(boxes[0].find(c.asked), std::string::npos) << boxes[0];
      } else {
        EXPECT_TRUE(boxes.empty()) << c.total;
      }
      EXPECT_EQ(result, c.started ? 1 : 0) << c.total;
      EXPECT_EQ(fs::exists(started), c.started) << c.total;
    }
    platform::host_simulation::clear_memory_status();
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherChecks, DirectXSoundAndStartFailures) {
  const bool ran = run_for(true, [&](Launcher_Run& run) {
    const fs::path started = run.dir.path() / "game" / "started.txt";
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
    platform::null_audio_set_device_available(true);
    // A game that cannot be started shows the one text for it.
    ::setenv("SKARN_SETUP_DIRECTX_STATE", "1", 1);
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
    const fs::path program = run.dir.path() / "un install";
    const fs::path marker = run.dir.path() / "uninstalled.txt";
    write_text(program, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + marker.string() + "\"\n");
    fs::permissions(program, fs::perms::owner_all);
    const fs::path hive = run.dir.path() / "game" / "machine-registry.txt";
    const std::string base = read_text(hive);
    struct Case {
      std::string command;
      bool runs;
    } cases[] = {{"\"" + program.string() + "\" --remove \"a;b\" $(x)", true}, {"un\\ install --remove", false}};
    for (const Case& c : cases) {
      std::string escaped;
      for (char ch : c.command) escaped += (ch == '"' || ch == '\\') ? std::string("\\") + ch : std::string(1, ch);
      write_text(hive, base + "\"UninstallString\"=\"" + escaped + "\"\n");
      fs::remove(marker);
      pvx_Main().ShowPage("OPTIONS");
      platform::clear_recorded_message_boxes();
      platform::queue_message_box_answer(platform::IDYES);
      current()->OnButton(2);
      if (c.runs) {
        EXPECT_EQ(launcher_test::wait_for_file(marker), "[--remove][a;b][$(x)]");
        EXPECT_FALSE(tlx_Launcher().IsWindowOpen());
      } else {
        EXPECT_EQ(captions_of_boxes().back(), "A program could not be started.");
      }
    }
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherPages, HelpersOpenOnlyTheDataFoldersDocumentsAndWaitForTheSystemCheck) {
  const bool ran = run_for(true, [&](Launcher_Run& run) {
    std::vector<std::string> opened;
    platform::set_web_opener_for_tests([&](const std::string& what) {
      opened.push_back(what);
      return true;
    });
    const fs::path install = run.dir.path() / "Install";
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
    fs::create_symlink(run.dir.path() / "outside.txt", install / "linked.txt");
    fs::create_directory(install / "folder.txt");
    opened.clear();
    for (const char* name : {"..\\outside.txt", "../outside.txt", "linked.txt", "folder.txt", "missing.txt"})
      EXPECT_FALSE(platform::open_folder_document(install.string(), name)) << name;
    EXPECT_TRUE(opened.empty());
    platform::set_web_opener_for_tests(nullptr);

    // The system check is waited for: its mark is there when the button's action returns.
    const fs::path mark = run.dir.path() / "checked.txt";
    write_text(install / "skarn-syscheck", "#!/bin/sh\npwd > \"" + mark.string() + "\"\n");
    fs::permissions(install / "skarn-syscheck", fs::perms::owner_all);
    pvx_Main().ShowPage("HELP");
    current()->OnButton(1);
    EXPECT_EQ(read_text(mark), install.string() + "\n");
    EXPECT_TRUE(platform::is_visible(tlx_Launcher().m_hWnd));
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}

TEST(LauncherChecks, OnlyTheDemoAsksForADisplayBeforeTheStart) {
  const bool ran = run_for(true, "AppType=Full", "AppType=Demo", "ENG", [&](Launcher_Run& run) {
    ASSERT_EQ(current()->GetVariant(), "");
    const fs::path started = run.dir.path() / "game" / "started.txt";
    const fs::path ini = run.dir.path() / "Install" / "setup.ini";
    const std::string demo = read_text(ini);
    struct Case {
      const char* app_type;
      const char* display;  // what the setup library finds
      bool started;
    } cases[] = {{"Demo", "2", false}, {"Demo", "1", true}, {"demo", "2", true}, {"Full", "4", false}};
    for (const Case& c : cases) {
      std::string setup = demo;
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
      const bool shown_20500 = !captions_of_boxes().empty() && captions_of_boxes()[0] == "This demo needs a display it can open.";
      EXPECT_EQ(shown_20500, std::string(c.app_type) == "Demo" && !c.started) << c.app_type << c.display;
      EXPECT_EQ(!wait_started(started).empty(), c.started) << c.app_type << c.display;
    }
    ::unsetenv("SKARN_SETUP_DIRECTX_STATE");
  });
  if (!ran) GTEST_SKIP() << "the launcher ran for another case in this process";
}
