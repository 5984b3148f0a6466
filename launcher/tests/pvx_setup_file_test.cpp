// Setup-file reads with the Windows profile rules, the registry folder, and path joining.
#include "launcher/clt_env.h"
#include "launcher/clt_path.h"
#include "launcher/clt_profile.h"
#include "launcher/clt_trace.h"
#include "launcher/pvx_setup_file.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Collects the trace as one string. The tests call nothing to register it, so it receives the
// trace simply by existing, and it has to be created before the reads it should catch.
struct Capture final : CltTraceSink {
  std::string text;
  void Write(const char* t) override { text += t; }
};

// A setup file in a fresh folder, named by "IniPath" as the launcher names it.
struct Setup_File {
  // The file lives as long as this object, so a test keeps it in a local until its last read.
  testing_support::Temp_Dir dir;
  explicit Setup_File(const std::string& text) {
    const std::string path = dir.str() + "/setup.ini";
    EXPECT_TRUE(testing_support::write_file_bytes(path, std::vector<std::uint8_t>(text.begin(), text.end())));
    // Replaces the path set by an earlier test. It stays set after the folder is gone, so every
    // test that reads by IniPath sets its own.
    clt_SetEnvValue("IniPath", path.c_str(), 1);
  }
};

}  // namespace

TEST(SetupFile, ProfileRulesTable) {
  // Line ends are mixed on purpose of the rules: both kinds must end a value. The section [files]
  // occurs a second time, in other case, to show that a search does not go on into it.
  const std::string text =
      "; a comment\r\n"
      "[Files]\r\n"
      "  Launcher =  skarn-launcher  \r\n"
      "Quoted=\"  two blanks kept  \"\r\n"
      "Single='x'\r\n"
      "OnlyOne=\"unbalanced\r\n"
      "Empty=\r\n"
      "Dup=first\r\n"
      "Dup=second\r\n"
      "[ startup ]\n"
      "InstallDX=0\n"
      "RAM=64MB\n"
      "Neg=-5\n"
      "Word=many\n"
      "[files]\n"
      "Late=never seen\n"
      "Long=" + std::string(400, 'L') + "\n";
  // Sections and keys match without regard to case, and blanks around them and the value are
  // dropped. One matching pair of quotes is removed with the blanks inside kept, while a single
  // quote mark stays. An empty value counts as missing, and the first of two equal keys wins.
  struct Case {
    const char* section;
    const char* key;
    const char* value;  // null: missing
  } cases[] = {
      {"FILES", "launcher", "skarn-launcher"}, {"Files", "Quoted", "  two blanks kept  "}, {"Files", "Single", "x"},
      {"Files", "OnlyOne", "\"unbalanced"},    {"Files", "Empty", nullptr},                {"Files", "Dup", "first"},
      {"Files", "Late", nullptr},               {"Startup", "InstallDX", "0"},             {"Nowhere", "RAM", nullptr},
  };
  for (const Case& c : cases) {
    const auto v = clt_ProfileValue(text, c.section, c.key);
    if (c.value)
      EXPECT_EQ(v.value_or("<missing>"), c.value) << c.section << "/" << c.key;
    else
      EXPECT_FALSE(v) << c.section << "/" << c.key;
  }
  // Digits are read up to the first other character, so 64MB is 64. -5 wraps to 4294967291. A word
  // gives 0 and not the default; 77 comes back only when the key is absent.
  struct Number {
    const char* key;
    std::uint32_t value;
  } numbers[] = {{"RAM", 64}, {"InstallDX", 0}, {"Neg", std::uint32_t(-5)}, {"Word", 0}, {"Missing", 77}};
  for (const Number& n : numbers) EXPECT_EQ(clt_ProfileNumber(text, "startup", n.key, 77), n.value) << n.key;
}

TEST(SetupFile, AValueIsCutAt259Bytes) {
  Setup_File file("[A]\nLong=" + std::string(400, 'L') + "\n");
  CltString out;
  // A value that is too long is still a successful read: 400 bytes go in, the first 259 come out,
  // and the caller gets no sign of the cut.
  ASSERT_EQ(GetIniString("A", "Long", out), 1);
  EXPECT_EQ(out.GetLength(), 259);
}

TEST(SetupFile, RegistryFolderFromItsParts) {
  Setup_File file("[Registry]\nCompany=Maker\nProduct=Game\n");
  EXPECT_EQ(std::string(pvx_RegistryFolder().c_str()), "Software\\Maker\\Game");
}

// 123456 in the file reads as not found, so that number cannot be used as a real setting. Whenever
// a read fails, the caller's variable keeps what it held, here 99.
TEST(SetupFile, MissingAndSentinelEntriesTable) {
  Setup_File file("[Startup]\nInstallDX=0\n[SysCheck]\nRAM=123456\n[Buffer]\nProduct=64\n[Files]\nLauncher=\n");
  struct Case {
    const char* section;
    const char* key;
    int found;
    std::uint32_t value;
  } cases[] = {{"Startup", "InstallDX", 1, 0}, {"Startup", "Missing", 0, 99}, {"SysCheck", "RAM", 0, 99},
               {"Buffer", "Product", 1, 64}};
  for (const Case& c : cases) {
    std::uint32_t n = 99;
    EXPECT_EQ(GetIniDWORD(c.section, c.key, n), c.found) << c.key;
    EXPECT_EQ(n, c.value) << c.key;
  }
  // Installing is allowed only for a present, non-zero number.
  for (const char* key : {"InstallDX", "NoSuchKey"}) {
    std::uint32_t n = 0;
    // The two keys fail on different halves of the condition: InstallDX is found but is 0, and
    // NoSuchKey is not found at all.
    EXPECT_FALSE(GetIniDWORD("Startup", key, n) && n != 0) << key;
  }
  CltString launcher("unchanged");
  EXPECT_EQ(GetIniString("Files", "Launcher", launcher), 0);
  EXPECT_EQ(launcher, "unchanged");
}

// Each read leaves one line, in call order, with the value in brackets on success. The texts are
// compared whole, so a change in wording or spacing shows here.
TEST(SetupFile, ReadsAreTraced) {
  Setup_File file("[Startup]\nAppType=Demo\nRAM=12\n");
  Capture trace;
  CltString out;
  std::uint32_t n = 0;
  GetIniString("Startup", "AppType", out);
  GetIniString("Startup", "Nope", out);
  GetIniDWORD("Startup", "RAM", n);
  GetIniDWORD("Startup", "Nope", n);
  EXPECT_EQ(trace.text,
            "PvxMain: \tGetIniString - Section [Startup] Key [AppType] - Success [Demo]\n"
            "PvxMain: \tGetIniString - Section [Startup] Key [Nope] - Fail\n"
            "PvxMain: \tGetIniDWORD - Section [Startup] Key [RAM] - Success [12]\n"
            "PvxMain: \tGetIniDWORD - Section [Startup] Key [Nope] - Fail\n");
}

// A file that cannot be opened acts like an empty one: the read reports 0 and leaves the string
// alone.
TEST(SetupFile, AnUnreadableFileHoldsNoEntries) {
  clt_SetEnvValue("IniPath", "/nonexistent/folder/setup.ini", 1);
  CltString out("kept");
  EXPECT_EQ(GetIniString("Files", "Launcher", out), 0);
  EXPECT_EQ(out, "kept");
}

TEST(Paths, JoinAndNormalizeTable) {
  // Exactly one separator ends up between the parts. If both bring one, the folder's is kept, so
  // /work/build/ and /Install give /work/build/Install; if neither does, a backslash is added even
  // after a path with slashes. An empty part adds nothing, and a separator at the end of the name
  // is dropped.
  struct Join {
    const char* folder;
    const char* name;
    const char* joined;
  } joins[] = {{"C:\\", "Game", "C:\\Game"},     {"C:\\Games", "\\Setup", "C:\\Games\\Setup"},
               {"", "Install", "Install"},      {"C:\\Games", "", "C:\\Games"},
               {"C:\\Games", "Game", "C:\\Games\\Game"}, {"", "E:\\Setup\\", "E:\\Setup"},
               {"/work/build", "Install", "/work/build\\Install"}, {"/work/build/", "/Install", "/work/build/Install"},
               {"C:\\", "\\Game", "C:\\Game"}};
  for (const Join& j : joins)
    EXPECT_EQ(std::string(clt_JoinPath(CltString(j.folder), CltString(j.name)).c_str()), j.joined)
        << j.folder << " + " << j.name;
  // A plain C string may stand on either side, with the same result.
  EXPECT_EQ(clt_JoinPath("Software", CltString("Maker")), "Software\\Maker");
  EXPECT_EQ(clt_JoinPath(CltString("Software"), "Maker"), "Software\\Maker");
  struct Normal {
    const char* folder;
    const char* normal;
  } normals[] = {{"D:", "D:\\"}, {"D:\\", "D:\\"}, {"E:\\Setup\\", "E:\\Setup"}, {"E:\\Setup", "E:\\Setup"},
                 {"", ""},       {"/", "/"},       {"/srv/game/", "/srv/game"}};
  for (const Normal& n : normals)
    EXPECT_EQ(std::string(clt_NormalizeFolder(CltString(n.folder)).c_str()), n.normal) << n.folder;
}
