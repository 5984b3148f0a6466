// The framework's services: registry reads, presence tests, starting a program, class names
// and rectangles.
#include "launcher/clt_system.h"
#include "launcher/clt_trace.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "launcher/tests/launcher_test_files.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using launcher_test::read_text;
using launcher_test::write_text;

// Key names are matched without regard to case: the number is asked for under
// software\maker\game\1.0, while the file spells it Software\Maker\Game\1.0.
TEST(CltSystem, TheRecordIsReadFromAHiveFileTheUserMayNotWrite) {
  testing_support::Temp_Dir dir;
  const std::string hive = dir.str() + "/machine-registry.txt";
  // Backslashes are escaped twice, once for C++ and once for the hive format. The file holds
  // C:\\Games\\Game, and the reader must return C:\Games\Game.
  write_text(hive,
             "[Software\\Maker\\Game\\1.0]\n\"Installed\"=dword:00000002\n\"Install Path\"=\"C:\\\\Games\\\\Game\"\n");
  // The text has to be written first, as this takes the write permission away. For an ordinary
  // user, a reader that also opened the hive for writing would now fail.
  std::filesystem::permissions(hive, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  platform::set_machine_registry_file(hive);
  std::uint32_t installed = 0;
  CltString path;
  EXPECT_TRUE(clt_ReadRegDWORD(platform::Hive::local_machine, "software\\maker\\game\\1.0", "Installed", installed));
  EXPECT_EQ(installed, 2u);
  EXPECT_TRUE(clt_ReadRegString(platform::Hive::local_machine, "Software\\Maker\\Game\\1.0", "Install Path", path));
  EXPECT_EQ(path, "C:\\Games\\Game");
  // A missing value or key leaves the output as it was.
  installed = 7;
  // Both outputs get values that differ from those in the hive, so a failed read that still wrote
  // to them would show.
  path = "kept";
  EXPECT_FALSE(clt_ReadRegDWORD(platform::Hive::local_machine, "Software\\Maker\\Game\\1.0", "Missing", installed));
  EXPECT_FALSE(clt_ReadRegString(platform::Hive::local_machine, "Software\\Other", "Install Path", path));
  EXPECT_EQ(installed, 7u);
  EXPECT_EQ(path, "kept");
  // The hive setting belongs to the process and not to this scope. The checks above are EXPECTs,
  // so this line is reached even when one of them fails.
  platform::set_machine_registry_file("");
}

TEST(CltSystem, ANumberIsWrittenOnlyUnderAKeyThatExists) {
  testing_support::Temp_Dir dir;
  const std::string hive = dir.str() + "/machine-registry.txt";
  write_text(hive, "[Software\\Maker\\Game\\1.0]\n\"Installed\"=dword:00000001\n");
  platform::set_machine_registry_file(hive);
  EXPECT_FALSE(clt_WriteRegDWORD(platform::Hive::local_machine, "Software\\Maker\\Other", "Installed", 2));
  std::uint32_t value = 0;
  EXPECT_FALSE(clt_ReadRegDWORD(platform::Hive::local_machine, "Software\\Maker\\Other", "Installed", value));
  EXPECT_EQ(read_text(hive).find("Other"), std::string::npos) << "the missing key is not made";
  EXPECT_TRUE(clt_WriteRegDWORD(platform::Hive::local_machine, "software\\maker\\game\\1.0", "Installed", 2));
  EXPECT_TRUE(clt_ReadRegDWORD(platform::Hive::local_machine, "Software\\Maker\\Game\\1.0", "Installed", value));
  // The file began with 1, so the 2 must come from the write above.
  EXPECT_EQ(value, 2u);
  platform::set_machine_registry_file("");
}

TEST(CltSystem, PresenceTestsLeaveTheCurrentFolderAsItWas) {
  testing_support::Temp_Dir dir;
  write_text(dir.str() + "/Setup.ini", "x");
  std::filesystem::create_directory(dir.path() / "Install");
  const std::string before = platform::current_directory();
  struct Case {
    std::string path;
    bool file, folder;
  } cases[] = {{dir.str() + "/Setup.ini", true, false},      {dir.str() + "\\SETUP.INI", true, false},
               {dir.str() + "/Install", false, true},        {dir.str() + "\\install", false, true},
               {dir.str() + "/missing", false, false},       {dir.str() + "/*.ini", false, false},
               {"", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(clt_IsFilePresent(c.path.c_str()), c.file) << c.path;
    EXPECT_EQ(clt_IsDirectoryPresent(c.path.c_str()), c.folder) << c.path;
    EXPECT_EQ(platform::current_directory(), before) << c.path;
  }
}

// Backslashes are special just before a quote: in a\\"b c" the pair becomes one backslash and the
// quote opens a quoted part, giving a\b c, while a\"b gives a"b. In a\b\\c no quote follows, so
// nothing changes. Inside quotes a doubled quote stands for one, and an empty pair is an argument
// of its own.
TEST(CltSystem, ParametersSplitByTheWindowsRules) {
  struct Case {
    const char* parameters;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"  a  b ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\b\\\\c", {"a\\b\\\\c"}},
      {"\"x\"\"y\"", {"x\"y"}},
      {"\"\"", {""}},
      {"--remove \"/opt/my game/skarn-install\"", {"--remove", "/opt/my game/skarn-install"}},
  };
  for (const Case& c : cases) EXPECT_EQ(clt_SplitParameters(c.parameters), c.args) << c.parameters;
}

TEST(CltSystem, AStartedProgramGetsItsArgumentsAndWorkingFolder) {
  testing_support::Temp_Dir dir;
  std::filesystem::create_directory(dir.path() / "work");
  const std::string program = dir.str() + "/fake-program";
  const std::string record = dir.str() + "/record.txt";
  // The script overwrites the file named by its first argument with its working folder, then
  // appends each argument in brackets, so a wrongly split one shows.
  write_text(program, "#!/bin/sh\npwd > \"$1\"\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$1\"; done\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const std::string before = platform::current_directory();
  const std::string parameters = "\"" + record + "\" \"two words\" plain \\\"q\\\"";
  // The record is read straight afterwards without polling, so this call must not return before
  // the script has ended.
  ASSERT_TRUE(clt_RunProgram(program.c_str(), parameters.c_str(), (dir.str() + "\\WORK").c_str(), true));
  EXPECT_EQ(read_text(record), (dir.path() / "work").string() + "\n[" + record + "]\n[two words]\n[plain]\n[\"q\"]\n");
  EXPECT_EQ(platform::current_directory(), before);
  EXPECT_FALSE(clt_RunProgram((dir.str() + "/no-such-program").c_str(), "", "", true));
  EXPECT_FALSE(clt_RunProgram("", "", "", false));
}

TEST(CltSystem, WindowClassNamesWithAndWithoutCursorBrushAndIcon) {
  const unsigned instance = static_cast<unsigned>(clt_Globals().m_hInstance);
  char expected_plain[64], expected_full[64], expected_other_icon[64];
  std::snprintf(expected_plain, sizeof(expected_plain), "CltWin:%x:%x", instance, 0x23u);
  std::snprintf(expected_full, sizeof(expected_full), "CltWin:%x:%x:%x:%x:%x", instance, 0x23u, 0x7f00u, 6u, 0xabu);
  std::snprintf(expected_other_icon, sizeof(expected_other_icon), "CltWin:%x:%x:%x:%x:%x", instance, 0x23u, 0x7f00u,
                6u, 0xacu);
  // The count is compared with its earlier value because other tests in the same process may have
  // registered classes.
  const std::size_t before = clt_RegisteredWindowClassCount();
  CltString a, b, c, d;
  EXPECT_TRUE(clt_RegisterWindowClass(a, 0x23, 0, 0, 0));
  EXPECT_TRUE(clt_RegisterWindowClass(b, 0x23, 0x7f00, 6, 0xab));
  EXPECT_TRUE(clt_RegisterWindowClass(c, 0x23, 0x7f00, 6, 0xab));
  EXPECT_TRUE(clt_RegisterWindowClass(d, 0x23, 0x7f00, 6, 0xac));
  EXPECT_EQ(a, expected_plain);
  EXPECT_EQ(b, expected_full);
  EXPECT_EQ(c, b);
  EXPECT_EQ(d, expected_other_icon);
  // Four registrations add three classes, since b and c have equal arguments and so share one
  // name.
  EXPECT_EQ(clt_RegisteredWindowClassCount(), before + 3);
}

TEST(CltRect, EdgesAreInside) {
  CltRect r;
  r.Set(10, 10, 20, 20);
  EXPECT_TRUE(r.Contains(20, 20));
  EXPECT_TRUE(r.Contains(10, 10));
  EXPECT_FALSE(r.Contains(21, 20));
  CltRect line;
  // No width but a height of 8 is not zero size; both must be 0, as in the next rectangle.
  line.Set(5, 1, 5, 9);
  EXPECT_FALSE(line.IsZeroSize());
  line.Set(5, 9, 5, 9);
  EXPECT_TRUE(line.IsZeroSize());
  // The left and right edges go from 10 and 20 to 0 and 10, the top and bottom from 10 and 20 to
  // 15 and 25.
  r.Offset(-10, 5);
  EXPECT_FALSE(r.Differs(CltRect{0, 15, 10, 25}));
}
