// Registry hives as text files: round trips, independence of the hives, atomic replacement,
// damaged files left alone, and two processes writing at once.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "testing/temp_dir.h"

namespace fs = std::filesystem;
using platform::Hive;
using platform::Registry_Key;

namespace {

// Checks a registry that keeps each hive in a text file, looking at results through key objects,
// the raw file text and the file's inode. The fixture gives each test its own folders: an
// environment variable points the user hive at one, and the current directory decides where the
// machine hive lies. Many tests write the file directly while a key is open, because each read and
// write has to work from what is on disk at that moment. Failed writes and damaged files must
// leave the old text as it was.
const char* KEY = "Software\\Maker\\Skarnhold\\1.0";

// Binary mode keeps line ends as they are, so texts can be compared exactly. A file that cannot be
// opened reads as empty.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the directory changes below, since TearDown has to return to it.
    old_cwd_ = fs::current_path();
    config_ = root_.path() / "config" / "skarnhold";
    game_ = root_.path() / "game";
    // Only the game folder is made, as it becomes the current directory. The config folder is left
    // for the first registry write to create, so tests that write the user file by hand create it
    // themselves.
    fs::create_directories(game_);
    ::setenv("SKARN_CONFIG_DIR", config_.c_str(), 1);
    fs::current_path(game_);
    // This path is shared by the whole process and one test changes it, so it is set anew each
    // time.
    platform::set_machine_registry_file("");
  }
  void TearDown() override {
    // Leaves the game folder before root_ is destroyed, so the temporary tree is not the current
    // directory at that point.
    fs::current_path(old_cwd_);
    ::unsetenv("SKARN_CONFIG_DIR");
  }
  fs::path user_file() const { return config_ / "user-registry.txt"; }
  fs::path machine_file() const { return game_ / "machine-registry.txt"; }

  testing_support::Temp_Dir root_;
  fs::path old_cwd_, config_, game_;
};

TEST_F(Registry, FilesLiveInTheConfigAndGameFolders) {
  EXPECT_EQ(platform::registry_file_path(Hive::current_user), user_file().string());
  // The path is relative, so the machine hive follows the current directory.
  EXPECT_EQ(platform::registry_file_path(Hive::local_machine), "machine-registry.txt");
  platform::set_machine_registry_file("C:\\elsewhere.txt");
  // A path with a drive letter is translated: C: becomes a drive_c folder and the backslash a
  // slash.
  EXPECT_NE(platform::registry_file_path(Hive::local_machine).find("drive_c/elsewhere.txt"),
            std::string::npos);
}

TEST_F(Registry, MissingValuesReadAsAbsent) {
  Registry_Key k;
  // Opening succeeds although neither the file nor the key exists yet.
  ASSERT_TRUE(k.open(Hive::current_user, KEY));
  EXPECT_FALSE(k.read_dword("Game Speed"));
  EXPECT_FALSE(k.read_string("Player Name"));
  EXPECT_FALSE(fs::exists(user_file()));  // reading creates nothing
}

TEST_F(Registry, RoundTripOfNumbersAndTexts) {
  // Each text strains the line format in some way: a raw quote or line break, for instance, would
  // end the value early when it is read back.
  const std::string texts[] = {
      "",
      "Ana",
      "quote \" and backslash \\ inside",
      "two\nlines\r\tand tab",
      std::string("control \x01\x1f\x7f bytes"),
      "high bytes \xe9\xfc\xff",
      std::string(300, 'x'),
  };
  {
    Registry_Key k;
    ASSERT_TRUE(k.open(Hive::current_user, KEY));
    EXPECT_TRUE(k.write_dword("Game Speed", 5));
    EXPECT_TRUE(k.write_dword("All Bits", 0xFFFFFFFFu));
    EXPECT_TRUE(k.write_dword("Zero", 0));
    for (std::size_t i = 0; i < std::size(texts); ++i)
      EXPECT_TRUE(k.write_string("text " + std::to_string(i), texts[i]));
    // The length of 12 covers 6 letters, the NUL and 5 more letters. The value ends at the NUL, so
    // "before" is what comes back.
    EXPECT_TRUE(k.write_string("cut", std::string_view("before\0after", 12)));
  }
  Registry_Key r;  // another key object reads what the first wrote
  // The path differs in case from the one written, as does "game speed" below, so names match
  // without regard to case. The last argument opens the key for reading only.
  ASSERT_TRUE(r.open(Hive::current_user, "software\\maker\\SKARNHOLD\\1.0", false));
  EXPECT_EQ(r.read_dword("game speed"), 5u);
  EXPECT_EQ(r.read_dword("All Bits"), 0xFFFFFFFFu);
  EXPECT_EQ(r.read_dword("Zero"), 0u);
  for (std::size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(r.read_string("text " + std::to_string(i)), texts[i]) << i;
  EXPECT_EQ(r.read_string("cut"), "before");
  // The other type reads as absent.
  EXPECT_FALSE(r.read_string("Game Speed"));
  EXPECT_FALSE(r.read_dword("text 1"));
  // A read-only key refuses writes.
  EXPECT_FALSE(r.write_dword("Game Speed", 1));
  EXPECT_EQ(r.read_dword("Game Speed"), 5u);
}

TEST_F(Registry, OverwriteChangesTypeAndDeleteRemoves) {
  Registry_Key k;
  ASSERT_TRUE(k.open(Hive::current_user, KEY));
  ASSERT_TRUE(k.write_dword("Value", 1));
  // "VALUE" and "Value" name the same entry, so the text replaces the number instead of standing
  // beside it.
  ASSERT_TRUE(k.write_string("VALUE", "now text"));
  EXPECT_FALSE(k.read_dword("Value"));
  EXPECT_EQ(k.read_string("value"), "now text");
  EXPECT_TRUE(k.delete_value("Value"));
  EXPECT_FALSE(k.read_string("Value"));
  // Deleting what is already gone reports failure.
  EXPECT_FALSE(k.delete_value("Value"));
}

TEST_F(Registry, HivesAndKeysAreIndependent) {
  Registry_Key user, machine, other;
  ASSERT_TRUE(user.open(Hive::current_user, KEY));
  ASSERT_TRUE(machine.open(Hive::local_machine, KEY));
  ASSERT_TRUE(other.open(Hive::current_user, "Software\\Other"));
  // The same value name is used in all three places, so any sharing between hives or keys would
  // overwrite a number.
  ASSERT_TRUE(user.write_dword("Version", 1));
  ASSERT_TRUE(machine.write_dword("Version", 2));
  ASSERT_TRUE(other.write_dword("Version", 3));
  EXPECT_EQ(user.read_dword("Version"), 1u);
  EXPECT_EQ(machine.read_dword("Version"), 2u);
  EXPECT_EQ(other.read_dword("Version"), 3u);
  EXPECT_TRUE(fs::exists(machine_file()));
  // Numbers are stored as eight hexadecimal digits.
  EXPECT_NE(slurp(machine_file()).find("\"Version\"=dword:00000002"), std::string::npos);
}

TEST_F(Registry, ReadsChangesMadeByOthers) {
  Registry_Key k;
  ASSERT_TRUE(k.open(Hive::local_machine, KEY));
  ASSERT_TRUE(k.write_dword("Processor Speed", 100));
  // Rewrites the file behind the open key. The stream is a temporary, so it is flushed and closed
  // at the end of the statement, before the reads.
  std::ofstream(machine_file()) << "[" << KEY << "]\n\"Processor Speed\"=dword:1f4\n"
                                << "\"CDPath\"=\"D:\\\\\"\n";
  // Fewer than eight digits are accepted: 1f4 is 256 + 240 + 4 = 500.
  EXPECT_EQ(k.read_dword("Processor Speed"), 500u);
  EXPECT_EQ(k.read_string("CDPath"), "D:\\");
}

TEST_F(Registry, WritesReplaceTheFileAtomically) {
  Registry_Key k;
  ASSERT_TRUE(k.open(Hive::current_user, KEY));
  ASSERT_TRUE(k.write_dword("A", 1));
  struct stat st;
  ASSERT_EQ(::stat(user_file().c_str(), &st), 0);
  // The inode identifies the file itself, whatever name it has, so it tells a replacement from a
  // rewrite in place.
  ino_t ino_before = st.st_ino;
  ASSERT_TRUE(k.write_dword("B", 2));
  ASSERT_EQ(::stat(user_file().c_str(), &st), 0);
  // A new file took the old one's name: the old one was never rewritten in place.
  EXPECT_NE(st.st_ino, ino_before);
  int files = 0;
  for (auto& e : fs::directory_iterator(config_)) {
    ++files;
    EXPECT_EQ(e.path().filename(), "user-registry.txt");
  }
  EXPECT_EQ(files, 1);  // no temporary file is left
}

// In a batch the values are readable at once and the file is replaced once at its end,
// over what another program wrote meanwhile; outside a batch each write replaces it.
TEST_F(Registry, BatchWritesTheFileOnceAndKeepsOthersValues) {
  Registry_Key k;
  ASSERT_TRUE(k.open(Hive::current_user, KEY));
  ASSERT_TRUE(k.write_dword("A", 1));
  struct stat st;
  ASSERT_EQ(::stat(user_file().c_str(), &st), 0);
  const ino_t before = st.st_ino;
  {
    // The batch ends with the enclosing block, and its destructor brings the file up to date.
    platform::Registry_Batch batch;
    for (std::uint32_t i = 0; i < 10; ++i) ASSERT_TRUE(k.write_dword("V" + std::to_string(i), i));
    ASSERT_TRUE(k.write_string("Name", "Xena"));
    ASSERT_TRUE(k.delete_value("A"));
    // Pending values are readable through the key although the file does not hold them yet.
    EXPECT_EQ(k.read_dword("V3"), 3u);
    ASSERT_EQ(::stat(user_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before) << "the file was replaced inside the batch";
    // Another program of ours adds a value while the batch is open.
    std::ofstream(user_file()) << "[" << KEY << "]\n\"A\"=dword:1\n\"Other\"=dword:7\n";
  }
  ASSERT_EQ(::stat(user_file().c_str(), &st), 0);
  // The direct write above truncates the file in place and keeps its inode, so a new inode here
  // comes from the end of the batch.
  EXPECT_NE(st.st_ino, before);
  Registry_Key fresh;
  ASSERT_TRUE(fresh.open(Hive::current_user, KEY));
  EXPECT_EQ(fresh.read_dword("V9"), 9u);
  EXPECT_EQ(fresh.read_string("Name"), "Xena");
  EXPECT_EQ(fresh.read_dword("Other"), 7u);
  // The other program put A back, but the batch applies its deletion to the file as it finds it,
  // so A is gone while Other stays.
  EXPECT_EQ(fresh.read_dword("A"), std::nullopt);
}

// Two ways a write can fail: the file may not grow (a size limit binds root too) and the
// folder may not take a new file (permissions, which root ignores).
TEST_F(Registry, FailedWriteLeavesTheOldFile) {
  // One way to make a write fail. `arm` returns false where the failure cannot be produced, and
  // the row is then skipped; `disarm` undoes what `arm` did.
  struct Failure {
    const char* name;
    std::function<bool()> arm;
    std::function<void()> disarm;
  };
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const Failure failures[] = {
      {"file may not grow",
       [&] {
         std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing us
         rlimit tiny = old_limit;
         // Eight bytes are fewer than the key's header line needs, so the write breaks off early.
         // Only the soft limit is lowered, which lets disarm raise it again.
         tiny.rlim_cur = 8;
         return ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
       },
       [&] {
         ::setrlimit(RLIMIT_FSIZE, &old_limit);
         std::signal(SIGXFSZ, SIG_DFL);
       }},
      {"folder is read-only",
       [this] {
         if (::geteuid() == 0) return false;  // permissions do not stop root
         // Without write permission no new file can be made in the folder, while the existing one
         // can still be read.
         fs::permissions(config_, fs::perms::owner_read | fs::perms::owner_exec);
         return true;
       },
       [this] { fs::permissions(config_, fs::perms::owner_all); }},
  };
  // Grows with each row, so the expected number differs from the one the previous row left behind.
  std::uint32_t value = 0;
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Registry_Key k;
    ASSERT_TRUE(k.open(Hive::current_user, KEY));
    ASSERT_TRUE(k.write_dword("A", ++value));
    const std::string before = slurp(user_file());
    if (!f.arm()) continue;
    const bool wrote = k.write_dword("A", 99);
    // Disarmed before any check, because the size limit applies to the whole process and could
    // also cut off the test's own output to a file.
    f.disarm();
    EXPECT_FALSE(wrote);
    EXPECT_EQ(slurp(user_file()), before);
    // The refused 99 must not linger in memory either.
    EXPECT_EQ(k.read_dword("A"), value);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(config_)) ++files;
    EXPECT_EQ(files, 1);  // the failed temporary file is gone
  }
}

TEST_F(Registry, DamagedFileIsReportedAndLeftUntouched) {
  // Each text breaks one rule of the format. In the third, nine hexadecimal digits are too many
  // for 32 bits.
  const char* damaged[] = {
      "\"Game Speed\"=dword:1\n",                       // value before any key
      "[Software\\Maker\\Skarnhold\\1.0]\ngarbage\n",  // not a value line
      "[Software\\Maker\\Skarnhold\\1.0]\n\"A\"=dword:123456789\n",
      "[Software\\Maker\\Skarnhold\\1.0]\n\"A\"=dword:xyz\n",
      "[Software\\Maker\\Skarnhold\\1.0]\n\"A\"=\"unterminated\n",
      "[Software\\Maker\\Skarnhold\\1.0]\n\"A\"=\"bad \\q escape\"\n",
      "[Software\\Maker\\Skarnhold\\1.0\n",
      "[Software\\Maker\\Skarnhold\\1.0]\n\"A\"\n",
  };
  for (const char* text : damaged) {
    fs::create_directories(config_);
    std::ofstream(user_file(), std::ios::binary) << text;
    EXPECT_EQ(platform::registry_state(Hive::current_user), platform::Hive_State::damaged) << text;
    // The problem text names a line, so that someone can find and mend the damage by hand.
    EXPECT_NE(platform::registry_problem(Hive::current_user).find("line "), std::string::npos);
    Registry_Key k;
    EXPECT_FALSE(k.open(Hive::current_user, KEY)) << text;
    EXPECT_FALSE(k.write_dword("A", 7));
    // The refused write has not replaced the damaged text, so whatever can still be rescued from
    // it is kept.
    EXPECT_EQ(slurp(user_file()), text);
    // The other hive still works.
    Registry_Key m;
    EXPECT_TRUE(m.open(Hive::local_machine, KEY));
  }
}

TEST_F(Registry, DamageAfterOpeningStopsReadsAndWrites) {
  Registry_Key k;
  ASSERT_TRUE(k.open(Hive::current_user, KEY));
  ASSERT_TRUE(k.write_dword("A", 1));
  std::ofstream(user_file(), std::ios::binary) << "[x]\nnot valid\n";
  // The value read as 1 before, so this shows that an earlier reading is not served once the file
  // is damaged.
  EXPECT_FALSE(k.read_dword("A"));
  EXPECT_FALSE(k.write_dword("A", 2));
  EXPECT_EQ(slurp(user_file()), "[x]\nnot valid\n");
  // Mended by hand: usable again.
  std::ofstream(user_file(), std::ios::binary) << "# mended\n[" << KEY << "]\n\"A\"=dword:3\n";
  // The same key object works again without being reopened.
  EXPECT_EQ(k.read_dword("A"), 3u);
  EXPECT_TRUE(k.write_dword("B", 4));
  // Adding B started from the mended file; had it started from older contents, A would not be 3.
  EXPECT_EQ(k.read_dword("A"), 3u);
}

TEST_F(Registry, AcceptsCommentsBlankLinesAndCrLf) {
  fs::create_directories(config_);
  std::ofstream(user_file(), std::ios::binary)
      << "# comment\r\n\r\n; another\r\n  [" << KEY << "]  \r\n  \"A\"=dword:0000000A\r\n"
      << "\"A\"=dword:B\r\n";  // a repeated name: the later line holds
  Registry_Key k;
  ASSERT_TRUE(k.open(Hive::current_user, KEY));
  // Hexadecimal B is 11, from the later line; the earlier one would have given 10. The text also
  // has CRLF line ends and spaces around the header.
  EXPECT_EQ(k.read_dword("A"), 11u);
}

TEST_F(Registry, RefusesUnusableKeyPaths) {
  Registry_Key k;
  EXPECT_FALSE(k.open(Hive::current_user, ""));
  // Written into a header line, such a path would close the bracket early and start a second key.
  EXPECT_FALSE(k.open(Hive::current_user, "a]\n[b"));
  EXPECT_FALSE(k.open(Hive::current_user, "a\nb"));
  EXPECT_FALSE(k.is_open());
  // A key that never opened refuses writes instead of failing harder.
  EXPECT_FALSE(k.write_dword("A", 1));
}

TEST_F(Registry, TwoProcessesWritingAtOnceKeepEveryValue) {
  Registry_Key k;
  ASSERT_TRUE(k.open(Hive::current_user, KEY));
  ASSERT_TRUE(k.write_dword("start", 1));
  const int n = 40;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child opens its own key and reports through its exit status, since failed checks in its
  // copy of the process would not reach the parent. It leaves with _exit, so the fixture's cleanup
  // does not run twice.
  if (child == 0) {
    Registry_Key c;
    bool ok = c.open(Hive::current_user, KEY);
    for (int i = 0; i < n && ok; ++i) ok = c.write_dword("child " + std::to_string(i), i);
    ::_exit(ok ? 0 : 1);
  }
  // Both processes now replace the same file. Each write has to take in what the other has just
  // written, or values would be lost.
  for (int i = 0; i < n; ++i) EXPECT_TRUE(k.write_dword("parent " + std::to_string(i), i));
  int status = 0;
  // All 80 values can be expected only after the child has finished.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(k.read_dword("child " + std::to_string(i)), static_cast<std::uint32_t>(i));
    EXPECT_EQ(k.read_dword("parent " + std::to_string(i)), static_cast<std::uint32_t>(i));
  }
}

}  // namespace
