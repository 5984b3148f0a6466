// skarn-launcher as a program: a launcher folder of its own for each test (the setup file,
// texts and setup library in Install/, a game folder beside it), run headless, its trace and
// message boxes read back.
#include "platform/local_datagram.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "launcher/tests/launcher_test_files.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using launcher_test::read_text;
using launcher_test::wait_for_file;
using launcher_test::write_text;

namespace {

// The setup file comes from the source tree, whereas setup.str and the library are taken from the
// build.
std::string default_setup() { return read_text(fs::path(SKARN_SOURCE_DIR) / "data-src/launcher/setup.ini"); }

// A launcher folder: Install/ with the built data and library, game/ beside it.
struct Launcher_Folder {
  testing_support::Temp_Dir dir;
  fs::path install, game;
  // Stays -1 until a run ends normally, and becomes -1 again when the launcher is killed by a
  // signal.
  int exit_code = -1;
  std::string output;  // trace and message boxes

  // Builds a folder that is complete enough to run. A test that wants something broken or missing
  // changes it afterwards. Given texts replace the built setup.str as a whole and are not merged
  // with it.
  explicit Launcher_Folder(const std::string& setup = default_setup(), const std::string& texts = {}) {
    install = dir.path() / "Install";
    game = dir.path() / "game";
    fs::create_directories(install);
    fs::create_directories(game);
    write_text(install / "setup.ini", setup);
    fs::copy_file(SKARN_SETUP_LIBRARY, install / "libskarn-setup.so");
    if (texts.empty())
      fs::copy_file(fs::path(SKARN_LAUNCHER_DATA) / "setup.str", install / "setup.str");
    else
      write_text(install / "setup.str", texts);
  }
  // The game's record of its installation, in the game folder's machine hive.
  void record(const std::string& values) {
    // The file is rewritten each time, so a second call replaces the earlier record. The values
    // must be whole lines in the hive format, each with its own newline.
    write_text(game / "machine-registry.txt", "[Software\\Quorvane\\Thalorix Vesk\\1.0]\n" + values);
  }
  // A stand-in game that writes its working folder and arguments to started.txt.
  void fake_game() {
    // The output path is taken from $0, so started.txt lands beside the script whatever the
    // working folder is. The folder is the first line, and each argument follows in brackets on a
    // line of its own.
    write_text(game / "skarnhold",
               "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$(dirname \"$0\")/started.txt\"\n");
    fs::permissions(game / "skarnhold", fs::perms::owner_all);
  }
  // Runs the launcher with the arguments (a shell word list) from the launcher folder.
  int run(const std::string& args, const std::string& env = {}) {
    const fs::path out = dir.path() / "output.txt";
    // The paths are in single quotes, but args and env are not, so the shell splits them into
    // words; a folder passed in args must therefore contain no spaces. Both output streams go to
    // one file, which lets has() find trace lines and message boxes alike.
    const std::string cmd = "cd '" + dir.str() + "' && env SKARN_BACKEND=null " + env + " '" + SKARN_LAUNCHER_PATH +
                            "' " + args + " > '" + out.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    output = read_text(out);
    // std::system returns a wait status and not the exit code itself, so an exit with 3 has to be
    // unpacked before it can be compared with 3.
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit_code;
  }
  bool has(const std::string& text) const { return output.find(text) != std::string::npos; }
};

// The setup file with one entry's line replaced (or removed when the value is null).
std::string setup_with(const std::string& key_line_start, const char* line) {
  std::istringstream in(default_setup());
  std::string out, l;
  while (std::getline(in, l)) {
    // rfind with position 0 matches at the start of the line alone. Every line with that start is
    // treated, so a longer start such as Launcher=Thalorix narrows the choice.
    if (l.rfind(key_line_start, 0) == 0) {
      if (line) out += std::string(line) + "\n";
      continue;
    }
    out += l + "\n";
  }
  return out;
}

}  // namespace

TEST(LauncherProgram, VersionTextExactly) {
  Launcher_Folder f;
  // The launcher program lies outside this folder, so -DEBUG= tells it which folder to use as its
  // own.
  ASSERT_EQ(f.run("-V -DISABLEMUTEX -DEBUG=" + f.dir.str()), 0) << f.output;
  EXPECT_TRUE(f.has("[message box] Thalorix Vesk: skarn-launcher (Build 0003)\n\n"
                    "PvxMain        \t: 1.03.0105 (9/14/01 2:15p)\n"
                    "CTlxLauncher   \t: 1.00.0014 (9/25/01 1:23p)\n"
                    "\nPages:\n\tLAUNCH\tINT\n\tADDITIONAL\tINT\n\tINSTALL\t\n\tHELP\t\n\tOPTIONS\t\n"))
      << f.output;
}

TEST(LauncherProgram, TheVariantListSelectsThePages) {
  // Without a matching variant all five pages have an empty one and INSTALL leads. With INT, the
  // two pages that have that variant move to the front and the others follow.
  const std::string all_empty = "\nPages:\n\tINSTALL\t\n\tLAUNCH\t\n\tHELP\t\n\tADDITIONAL\t\n\tOPTIONS\t\n";
  const std::string int_first = "\nPages:\n\tLAUNCH\tINT\n\tADDITIONAL\tINT\n\tINSTALL\t\n\tHELP\t\n\tOPTIONS\t\n";
  const std::map<std::string, std::string> cases = {{"INT", int_first}, {"ENG,INT", int_first}, {"int", int_first},
                                                    {"ENG", all_empty}, {"FRA,DEU", all_empty}};
  for (const auto& [list, pages] : cases) {
    // The text table has one entry per line, a number and its text with a tab between them. Entry
    // 65520 carries the variant list under test.
    Launcher_Folder f(default_setup(), "65280\tThalorix Vesk\n65520\t" + list + "\n");
    ASSERT_EQ(f.run("-V -DISABLEMUTEX -DEBUG=" + f.dir.str()), 0) << f.output;
    EXPECT_TRUE(f.has(pages)) << list << "\n" << f.output;
  }
}

TEST(LauncherProgram, TheRegistrationOfThePagesReachesAListeningViewer) {
  Launcher_Folder f;
  const std::string name = "skarn-launcher-view-" + f.dir.path().filename().string();
  const fs::path log = f.dir.path() / "debug.log";
  platform::Local_Datagram_Listener viewer;
  ASSERT_TRUE(viewer.open(name));
  // The viewer reads while the launcher runs, as a trace viewer does.
  const platform::Child_Process launcher = platform::start_process(
      {SKARN_LAUNCHER_PATH, "-V", "-DISABLEMUTEX", "-DEBUG=" + f.dir.str()},
      {"SKARN_BACKEND=null", "SKARN_TRACE_SOCKET=" + name, "SKARN_LAUNCHER_LOG=" + log.string()});
  ASSERT_NE(launcher.pid, 0);
  std::string previous;
  bool found = false;
  // Each pass takes one datagram and keeps it for the next, so that the text sent just before the
  // HELP line can be checked. The loop also ends when nothing arrives for 20 seconds, and found
  // then stays false.
  while (!found) {
    const auto text = viewer.receive(20000);
    if (!text) break;
    if (*text == "Registering page [HELP]\n") {
      found = true;
      EXPECT_EQ(previous, "PvxMain: ");
      // The sizes count the characters alone, with no closing zero byte: 9 for the prefix and 24
      // for the page line with its newline.
      EXPECT_EQ(previous.size(), 9u);
      EXPECT_EQ(text->size(), 24u);
    }
    previous = *text;
  }
  EXPECT_TRUE(found);
  // The loop has stopped reading by now, and the launcher must still finish with 0.
  EXPECT_EQ(platform::wait_process(launcher, 20000), 0);
  // From the end of the static construction on, the trace goes to the debugger output.
  const std::string debug = read_text(log);
  EXPECT_NE(debug.find("WinMain: Initializing CltWinApp\n"), std::string::npos) << debug;
  EXPECT_EQ(debug.find("Registering page"), std::string::npos) << debug;
}

TEST(LauncherProgram, CommandLineOptionsDecideTheFolders) {
  Launcher_Folder f;
  fs::create_directories(f.dir.path() / "Other");
  // Other becomes a full copy of Install, so a run with either anchor finds a setup file and the
  // trace alone tells them apart.
  fs::copy(f.install, f.dir.path() / "Other", fs::copy_options::recursive);
  f.run("-V -DISABLEMUTEX -DEBUG=" + f.dir.str());
  EXPECT_TRUE(f.has("DataDir is [" + f.dir.str() + "\\Install]")) << f.output;
  // The word joins the bits of both switches: 10 for DEBUG and 3 for V give 11, which is 0x0b.
  EXPECT_TRUE(f.has("m_dwOptions is [0x0000000b]")) << f.output;
  f.run("-V -DISABLEMUTEX -DEBUG=" + f.dir.str() + " -ANCHOR=Other");
  EXPECT_TRUE(f.has("DataDir is [" + f.dir.str() + "\\Other]")) << f.output;
  // An empty anchor: the launcher folder is the data folder, which here has no setup file.
  f.run("-V -DISABLEMUTEX -DEBUG=" + f.dir.str() + " -ANCHOR=");
  EXPECT_TRUE(f.has("DataDir is [" + f.dir.str() + "]")) << f.output;
  EXPECT_EQ(f.exit_code, 3);
  EXPECT_TRUE(f.has("Assertion Failed: \"clt_IsFilePresent(g_Env[\"IniPath\"])\"")) << f.output;
}

TEST(LauncherProgram, BrokenSetupsAssertAndEndWithAFailure) {
  struct Case {
    const char* what;
    std::string setup;
    bool remove_library, empty_library;
    const char* assertion;
  } cases[] = {
      {"no setup file", "", false, false, "clt_IsFilePresent(g_Env[\"IniPath\"])"},
      {"no library", default_setup(), true, false, "m_hSetupDll!=0"},
      {"library without its entry point", default_setup(), false, true, "QorSetup_GetSetup!=0"},
      {"no launcher name", setup_with("Launcher=", "Launcher="), false, false, "!strSecond.empty()"},
      {"no mutex name", setup_with("Launcher=Thalorix", nullptr), false, false, "!strLauncherMutex.empty()"},
  };
  // The two launcher name cases fail at different points. An entry that is there without a value
  // is refused when it is stored, while a removed entry is noticed when the mutex name is wanted.
  for (const Case& c : cases) {
    // An empty setup text marks the case without a setup file: the folder is first built with the
    // default one, which is then deleted.
    Launcher_Folder f(c.setup.empty() ? default_setup() : c.setup);
    if (c.setup.empty()) fs::remove(f.install / "setup.ini");
    if (c.remove_library) fs::remove(f.install / "libskarn-setup.so");
    if (c.empty_library) {
      // The real library has to go first, because copy_file without options fails when the target
      // exists.
      fs::remove(f.install / "libskarn-setup.so");
      // A shared library that loads but exports nothing of ours.
      fs::copy_file(SKARN_NO_EXPORTS_LIBRARY, f.install / "libskarn-setup.so");
    }
    EXPECT_EQ(f.run("-DEBUG=" + f.dir.str()), 3) << c.what << "\n" << f.output;
    EXPECT_TRUE(f.has(std::string("Assertion Failed: \"") + c.assertion + "\"")) << c.what << "\n" << f.output;
  }
}

TEST(LauncherProgram, TheInstallationStateFromTheRecord) {
  {
    Launcher_Folder f;
    // With Installed at 1 the launcher ends with 0 before it looks at the mutex or works out its
    // state, so neither trace line may appear.
    f.record("\"Installed\"=dword:00000001\n");
    EXPECT_EQ(f.run("-DEBUG=" + f.dir.str()), 0);
    EXPECT_FALSE(f.has("CheckMutex started")) << f.output;
    EXPECT_FALSE(f.has("DetermineLauncherState started")) << f.output;
  }
  {
    Launcher_Folder f;
    // Installed is 2 here, but without an install path the state is still 2, the same as with no
    // record at all.
    f.record("\"Installed\"=dword:00000002\n\"Install Path\"=\"\"\n");
    f.run("-DISABLEMUTEX -DEBUG=" + f.dir.str());
    EXPECT_TRUE(f.has("m_dwState is [2]")) << f.output;
  }
}

TEST(LauncherProgram, InstalledWithoutAWindowStartsTheGameInItsFolder) {
  Launcher_Folder f;
  f.fake_game();
  f.record("\"Installed\"=dword:00000002\n\"Install Path\"=\"" + f.dir.str() + "\"\n\"Source Dir\"=\"" + f.dir.str() +
           "\"\n");
  ASSERT_EQ(f.run("-I -DISABLEMUTEX -DEBUG=" + f.dir.str()), 0) << f.output;
  EXPECT_TRUE(f.has("m_dwState is [1]")) << f.output;
  // The fake game runs apart from the launcher; its record appears once it has run.
  const fs::path started = f.game / "started.txt";
  // The folder line stands alone, so the game was started in game/ and got no arguments.
  EXPECT_EQ(wait_for_file(started), f.game.string() + "\n");
}

TEST(LauncherProgram, ARunningGameOrLauncherEndsItSilently) {
  // The names are made unique because the locks are shared between processes: a launcher or
  // another test run using the usual names would otherwise disturb this one.
  const std::string unique = testing_support::Temp_Dir().path().filename().string();
  const std::string game = "Game " + unique, launcher = "Launcher " + unique;
  const std::string setup = setup_with("Launcher=Thalorix", ("Launcher=" + launcher).c_str());
  std::string setup_file;
  {
    // The product line is changed in the text that already has the new launcher name. A second
    // setup_with call would start again from the default file and lose that name.
    std::istringstream in(setup);
    std::string l;
    while (std::getline(in, l)) setup_file += (l.rfind("Product=Thalorix", 0) == 0 ? "Product=" + game : l) + "\n";
  }
  struct Case {
    const std::string* held;
    const char* trace;
  } cases[] = {{&game, "Game is already running.\n"}, {&launcher, "Launcher is already running.\n"}};
  for (const Case& c : cases) {
    Launcher_Folder f(setup_file);
    // The test process itself holds the lock while the launcher runs, playing the part of the
    // running game or launcher.
    ASSERT_EQ(platform::acquire_single_instance(*c.held), 1);
    EXPECT_EQ(f.run("-V -DEBUG=" + f.dir.str()), 0) << f.output;
    // Released before the next case, which has to acquire a different name.
    platform::release_single_instance();
    EXPECT_TRUE(f.has(c.trace)) << f.output;
    // With -V a launcher that went on would show its version box, so a missing box proves that it
    // stopped early.
    EXPECT_FALSE(f.has("[message box]")) << f.output;
  }
  // Nobody holds either: the launcher goes on, and its probe left the game's lock free.
  Launcher_Folder f(setup_file);
  f.run("-V -DEBUG=" + f.dir.str());
  EXPECT_TRUE(f.has("Launcher, Game are not running.\n")) << f.output;
  EXPECT_EQ(platform::acquire_single_instance(game), 1);
  platform::release_single_instance();
}

TEST(LauncherProgram, AnInstalledCopyElsewhereIsStartedAndOurOwnFolderIsNot) {
  // A launcher folder of its own, with the program in it: the launcher folder is then the
  // program's own, as for a player.
  Launcher_Folder f;
  fs::copy_file(SKARN_LAUNCHER_PATH, f.dir.path() / "skarn-launcher");
  const std::string program = (f.dir.path() / "skarn-launcher").string();
  testing_support::Temp_Dir elsewhere;
  const fs::path other = elsewhere.path() / "installed";
  fs::create_directories(other);
  write_text(other / "skarn-launcher", "#!/bin/sh\n{ pwd; echo \"[$#]\"; } > \"$(dirname \"$0\")/started.txt\"\n");
  fs::permissions(other / "skarn-launcher", fs::perms::owner_all);
  // Unlike run(), this adds no -DEBUG, so the launcher takes its folder from its own location.
  // Comparing the raw status with 0 rules out a signal as well as a failing exit code.
  const auto run_own = [&](const std::string& args) {
    const fs::path out = f.dir.path() / "own.txt";
    const std::string cmd = "cd '" + f.dir.str() + "' && SKARN_BACKEND=null '" + program + "' " + args + " > '" +
                            out.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(status, 0) << read_text(out);
    return read_text(out);
  };
  f.record("\"Installed\"=dword:00000002\n\"Install Path\"=\"" + other.string() + "\"\n\"Source Dir\"=\"D:\"\n");
  std::string out = run_own("-DISABLEMUTEX");
  EXPECT_NE(out.find("Transferring to HD."), std::string::npos) << out;
  // The count is 0 although this launcher was given -DISABLEMUTEX, so its options are not passed
  // on to the installed copy.
  EXPECT_EQ(wait_for_file(other / "started.txt"), other.string() + "\n[0]\n");
  // Deleted so that the last check can tell whether one of the later runs started the copy again.
  fs::remove(other / "started.txt");
  for (const char* option : {"-Y", "-DEBUG"}) {
    // -Y stands alone, while -DEBUG needs its folder, which gives -DISABLEMUTEX -V -DEBUG= and the
    // path.
    out = run_own(std::string("-DISABLEMUTEX -V ") + option + (std::string(option) == "-DEBUG" ? "=" + f.dir.str() : ""));
    EXPECT_EQ(out.find("Transferring"), std::string::npos) << option << "\n" << out;
    EXPECT_NE(out.find("[message box]"), std::string::npos) << option << "\n" << out;
  }
  // Our own folder through a link, and with a trailing separator, is ours.
  fs::create_directory_symlink(f.dir.path(), elsewhere.path() / "link");
  // Neither spelling equals the launcher folder's path as text, so a plain string comparison would
  // take both for another folder and start a second launcher.
  for (const std::string& path : {(elsewhere.path() / "link").string(), f.dir.str() + "/"}) {
    f.record("\"Installed\"=dword:00000002\n\"Install Path\"=\"" + path + "\"\n\"Source Dir\"=\"D:\"\n");
    out = run_own("-DISABLEMUTEX -V");
    EXPECT_NE(out.find("Launcher is running from HD or in debug mode."), std::string::npos) << path << "\n" << out;
    // The recorded D: comes back with a backslash added.
    EXPECT_NE(out.find("SourceDir is [D:\\]"), std::string::npos) << out;
  }
  // read_text gives an empty text for a file that does not exist, so this holds if the copy was
  // not started again.
  EXPECT_TRUE(read_text(other / "started.txt").empty());
}

TEST(LauncherProgram, UninstallWithoutAWindowOpensStateThreeWithoutAPage) {
  Launcher_Folder f;
  f.fake_game();
  // The record names the launcher's own folder as the installed one; it is -UNINSTALL that turns
  // the state into 3.
  f.record("\"Installed\"=dword:00000002\n\"Install Path\"=\"" + f.dir.str() + "\"\n\"Source Dir\"=\"D:\"\n");
  EXPECT_EQ(f.run("-I -UNINSTALL -DISABLEMUTEX -DEBUG=" + f.dir.str()), 0) << f.output;
  EXPECT_TRUE(f.has("m_dwState is [3]")) << f.output;
  EXPECT_TRUE(f.has("Running launcher...")) << f.output;
  EXPECT_FALSE(fs::exists(f.game / "started.txt"));
}

TEST(LauncherProgram, TheInstallerRecordsACompleteGameFolderAndRemovesOnlyTheRecord) {
  Launcher_Folder f;
  fs::copy_file(SKARN_INSTALL_PATH, f.install / "skarn-install");
  const std::string installer = (f.install / "skarn-install").string();
  fs::create_directories(f.game / "data");
  // These three files are enough for the installer to call the game folder complete, whatever they
  // contain. Without data/kelvor.dat it refuses below.
  for (const char* file : {"skarnhold", "language.str", "data/kelvor.dat"}) write_text(f.game / file, "x");
  const auto run_installer = [&](const std::string& args) {
    const std::string cmd = "cd '" + f.dir.str() + "' && SKARN_BACKEND=null '" + installer + "' " + args + " > '" +
                            f.dir.str() + "/install.txt' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(run_installer(""), 0) << read_text(f.dir.path() / "install.txt");
  EXPECT_NE(read_text(f.dir.path() / "install.txt").find("The installation was recorded."), std::string::npos);
  const std::string record = read_text(f.game / "machine-registry.txt");
  EXPECT_NE(record.find("[Software\\Quorvane\\Thalorix Vesk\\1.0]"), std::string::npos) << record;
  EXPECT_NE(record.find("\"Installed\"=dword:00000002"), std::string::npos) << record;
  EXPECT_NE(record.find("\"Install Path\"=\"" + f.dir.str() + "\""), std::string::npos) << record;
  // The value itself contains quotes around the installer's path, which keep a path with spaces in
  // one piece. The hive file writes each of them with a backslash in front.
  EXPECT_NE(record.find("\"UninstallString\"=\"\\\"" + installer + "\\\" --remove\""), std::string::npos) << record;
  // The launcher now finds the game installed in its own folder.
  f.run("-V -DISABLEMUTEX -DEBUG=" + f.dir.str());
  EXPECT_TRUE(f.has("m_dwState is [1]")) << f.output;

  ASSERT_EQ(run_installer("--remove"), 0);
  // Searching for Installed is enough to see that the record is gone; the game files and the
  // installer must all still be there.
  EXPECT_EQ(read_text(f.game / "machine-registry.txt").find("Installed"), std::string::npos);
  for (const char* file : {"skarnhold", "language.str", "data/kelvor.dat"}) EXPECT_TRUE(fs::exists(f.game / file)) << file;
  EXPECT_TRUE(fs::exists(f.install / "skarn-install"));

  fs::remove(f.game / "data/kelvor.dat");
  // An incomplete folder gives exit code 1, and nothing is recorded.
  EXPECT_EQ(run_installer(""), 1);
  EXPECT_NE(read_text(f.dir.path() / "install.txt").find("The game folder is incomplete."), std::string::npos);
  EXPECT_EQ(read_text(f.game / "machine-registry.txt").find("Installed"), std::string::npos);
}

TEST(LauncherProgram, NotInstalledWithoutAWindowStartsTheInstallerFromTheLauncherFolder) {
  Launcher_Folder f;
  write_text(f.install / "skarn-install", "#!/bin/sh\n{ pwd; echo \"[$#]\"; } > \"$(dirname \"$0\")/installer.txt\"\n");
  fs::permissions(f.install / "skarn-install", fs::perms::owner_all);
  ASSERT_EQ(f.run("-I -DISABLEMUTEX -DEBUG=" + f.dir.str()), 0) << f.output;
  EXPECT_TRUE(f.has("m_dwState is [2]")) << f.output;
  // The working folder is the launcher folder and not Install/, and the installer gets no
  // arguments.
  EXPECT_EQ(wait_for_file(f.install / "installer.txt"), f.dir.str() + "\n[0]\n");
  // Without the installer the one text for a failed start is shown.
  fs::remove(f.install / "skarn-install");
  // A failed start is reported in a message box, yet the launcher still ends with 0, so the exit
  // code alone does not reveal it.
  EXPECT_EQ(f.run("-I -DISABLEMUTEX -DEBUG=" + f.dir.str()), 0);
  EXPECT_TRUE(f.has("[message box] Thalorix Vesk: A program could not be started.")) << f.output;
}
