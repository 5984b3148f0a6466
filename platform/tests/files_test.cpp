// Path mapping and file-system services, on a scratch folder that stands in for both the
// game folder (current directory) and the user's data folder.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Fixture that gives each test its own tree: a game folder that becomes the current folder, and a
// data folder named through SKARN_DATA_DIR. The stored names mix cases, so a lookup spelled
// another way passes just when case is ignored. SetUp doesn't create the data folder itself.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the change of folder below. TearDown goes back to it, so the process no longer
    // stands inside the scratch tree when root_ is destroyed.
    old_cwd_ = fs::current_path();
    game_ = root_.path() / "game";
    data_ = root_.path() / "data-home";
    fs::create_directories(game_ / "Data");
    fs::create_directories(game_ / "SaveGame" / "Multi");
    // The lengths 6, 1, 2 and 3 are all different, so a later size check also tells which file's
    // content it found. A file added here changes the counts expected by the listing and atomic
    // write tests.
    touch(game_ / "Data" / "Kelvor.DAT", "kelvor");
    touch(game_ / "SaveGame" / "one.gam", "1");
    touch(game_ / "SaveGame" / "Two.GAM", "22");
    touch(game_ / "SaveGame" / "notes.txt", "333");
    ::setenv("SKARN_DATA_DIR", data_.c_str(), 1);
    // Relative paths now resolve against the game folder, which is why expected results such as
    // Data/Kelvor.DAT carry no root.
    fs::current_path(game_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    ::unsetenv("SKARN_DATA_DIR");
  }
  // Truncates a file that is already there. The temporary stream closes at the end of the
  // statement, so the bytes are written before the caller goes on.
  static void touch(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

  testing_support::Temp_Dir root_;
  fs::path old_cwd_, game_, data_;
};

// Between them the rows show that doubled and trailing separators and "." vanish and that a name
// followed by ".." cancels out. A leading ".." survives in a relative path but is dropped at a
// drive's root, so C:\..\..\error.txt cannot climb out of drive_c.
TEST_F(Files, MapsWindowsPaths) {
  const std::string d = data_.string();
  struct Case {
    std::string in, out;
  } cases[] = {
      {"data\\kelvor.dat", "Data/Kelvor.DAT"},
      {"DATA\\KELVOR.DAT", "Data/Kelvor.DAT"},
      {"data/kelvor.dat", "Data/Kelvor.DAT"},
      {"savegame\\multi\\", "SaveGame/Multi"},
      {".\\data\\\\kelvor.dat", "Data/Kelvor.DAT"},
      {"savegame\\..\\data\\kelvor.dat", "Data/Kelvor.DAT"},
      // missing components are kept as given, after the existing ones are found
      {"data\\New File.txt", "Data/New File.txt"},
      {"savegame\\NewDir\\Sub\\x.gam", "SaveGame/NewDir/Sub/x.gam"},
      {"nothere\\data\\kelvor.dat", "nothere/data/kelvor.dat"},
      {"..\\outside.txt", "../outside.txt"},
      {".", "."},
      // drive letters go into the user's data folder
      {"C:\\error.txt", d + "/drive_c/error.txt"},
      {"c:\\fps.txt", d + "/drive_c/fps.txt"},
      {"D:\\Games\\x", d + "/drive_d/Games/x"},
      {"C:\\..\\..\\error.txt", d + "/drive_c/error.txt"},
      {"C:error.txt", d + "/drive_c/error.txt"},
      {"\\error.txt", d + "/drive_c/error.txt"},
      {"C:\\", d + "/drive_c"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::map_path(c.in), c.out) << c.in;
  // SetUp makes no drive_c, so mapping the drive paths above must have created it.
  EXPECT_TRUE(fs::is_directory(data_ / "drive_c"));
}

TEST_F(Files, NativeAbsolutePathsKeepTheirRoot) {
  // Spelled with the wrong case below an existing root. The leading slash keeps its native meaning
  // here, while the leading backslash of "\error.txt" in the table above stands for drive C.
  std::string abs = (game_ / "data" / "kelvor.dat").string();
  EXPECT_EQ(platform::map_path(abs), (game_ / "Data" / "Kelvor.DAT").string());
}

TEST_F(Files, ExactCaseWinsOverAnotherCase) {
  // Data now holds two names that differ only in case. The second lookup, KELVOR.DAT, equals
  // neither, so it falls to byte order, where 'K' comes before 'k'.
  touch(game_ / "Data" / "kelvor.dat", "lower");
  EXPECT_EQ(platform::map_path("data\\kelvor.dat"), "Data/kelvor.dat");
  EXPECT_EQ(platform::map_path("data\\KELVOR.DAT"), "Data/Kelvor.DAT");
}

// Without the exact name, of several names equal but for case the first in byte order wins,
// whatever order the folder lists them in.
TEST_F(Files, AmongOtherCasesTheFirstInOrderWins) {
  // Capitals sort before small letters, so the byte order is SAVE.gam, Save.GAM, saVe.gam,
  // save.gam, unlike the order of creation here.
  for (const char* name : {"save.gam", "Save.GAM", "SAVE.gam", "saVe.gam"}) touch(game_ / "Data" / name, name);
  EXPECT_EQ(platform::map_path("data\\save.Gam"), "Data/SAVE.gam");
  EXPECT_EQ(platform::map_path("data\\save.gam"), "Data/save.gam");
  // One letter short, so it is no case variant of the four files and comes back as given.
  EXPECT_EQ(platform::map_path("data\\sav.gam"), "Data/sav.gam");
}

TEST_F(Files, CreatesAFileUnderTheGivenNameAndFindsItAgain) {
  // No file of that name exists in any case yet, so the mapping keeps the spelling given and
  // append mode creates the file under it.
  std::FILE* f = platform::open_file("C:\\Error.TXT", "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("line\n", f);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(data_ / "drive_c" / "Error.TXT"));
  // The same path in small letters must now come back in the stored spelling; otherwise a second
  // open would create a second file.
  EXPECT_EQ(platform::map_path("c:\\error.txt"), (data_ / "drive_c" / "Error.TXT").string());
}

// As on DOS, "*.*" and "name.*" also match names without a dot. A "?" takes exactly one character:
// against sr001.bmp, "s?" uses up "sr" and the pattern's "r" then meets "0", so the match fails.
TEST(Wildcards, MatchLikeWindows) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.gam", "one.gam", true},   {"*.GAM", "one.gam", true},  {"*.gam", "one.gamx", false},
      {"*.*", "noext", true},       {"*", "a.b.c", true},        {"s?r*.bmp", "scr001.BMP", true},
      {"s?r*.bmp", "sr001.bmp", false}, {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false},
      {"name.*", "name", true},     {"name.*", "name.x", true},  {"", "", true},
      {"?", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(Files, ListsAFolderWithWildcards) {
  auto gams = platform::list_directory("SAVEGAME\\*.gam");
  // Fatal, because the lines below index into the result. The expected order ignores case: by
  // bytes, Two.GAM would come before one.gam.
  ASSERT_EQ(gams.size(), 2u);
  EXPECT_EQ(gams[0].name, "one.gam");
  EXPECT_EQ(gams[1].name, "Two.GAM");
  EXPECT_EQ(gams[1].size, 2u);
  EXPECT_FALSE(gams[0].is_directory);

  auto all = platform::list_directory("savegame\\*");
  // The four are Multi and the three files; "." and ".." are not reported.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].name, "Multi");
  EXPECT_TRUE(all[0].is_directory);

  EXPECT_TRUE(platform::list_directory("missing\\*.gam").empty());
  // Folders on a drive letter and the current folder list the same way.
  fs::create_directories(data_ / "drive_c");
  touch(data_ / "drive_c" / "error.txt", "e");
  // A rooted path, a drive-relative one and one with no drive letter must all reach the same
  // drive_c folder.
  for (const char* pattern : {"C:\\*.TXT", "c:*.txt", "\\*.txt"}) {
    auto on_c = platform::list_directory(pattern);
    ASSERT_EQ(on_c.size(), 1u) << pattern;
    EXPECT_EQ(on_c[0].name, "error.txt");
  }
  // A bare pattern lists the current folder. The data folder is a sibling of the game folder, so
  // it doesn't show up here.
  auto here = platform::list_directory("*");
  ASSERT_EQ(here.size(), 2u);
  EXPECT_EQ(here[0].name, "Data");
  EXPECT_EQ(here[1].name, "SaveGame");
  // A pattern counts as existing when at least one name matches it, here notes.txt.
  EXPECT_TRUE(platform::file_exists("savegame\\*.TXT"));
  EXPECT_FALSE(platform::file_exists("savegame\\*.scx"));
  EXPECT_TRUE(platform::file_exists("Data\\KELVOR.dat"));
  EXPECT_FALSE(platform::file_exists(""));
}

TEST_F(Files, FileTimesAreWindowsTicks) {
  auto when = fs::file_time_type::clock::now();
  fs::last_write_time(game_ / "Data" / "Kelvor.DAT", when);
  auto info = platform::file_info("data\\kelvor.dat");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->size, 6u);
  // The cast drops the fraction of a second, so the converted file time is compared in whole
  // seconds.
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::file_clock::to_sys(when).time_since_epoch())
                  .count();
  EXPECT_EQ(platform::unix_from_file_time(info->write_time), secs);
  // Windows counts 100 ns ticks from 1601. The Unix epoch lies 11,644,473,600 seconds later, and
  // times 10,000,000 ticks a second that gives this number.
  EXPECT_EQ(platform::file_time_from_unix(0), 116444736000000000ULL);
  EXPECT_FALSE(platform::file_info("data\\none.dat"));
}

TEST_F(Files, DirectoriesRemoveAndRename) {
  EXPECT_FALSE(platform::create_directory(""));
  EXPECT_TRUE(platform::create_directory("Screenshots"));
  EXPECT_FALSE(platform::create_directory("screenshots"));  // exists, in another case
  EXPECT_TRUE(platform::is_directory("SCREENSHOTS"));
  EXPECT_FALSE(platform::create_directory("a\\b\\c"));  // parents are not made
  EXPECT_TRUE(platform::create_directories("a\\b\\c"));
  EXPECT_TRUE(platform::is_directory("A\\B\\C"));

  // The target's small letters are matched to the stored Two.GAM, so that file is replaced. Its
  // size goes from 2 to the 3 bytes of notes.txt.
  EXPECT_TRUE(platform::rename_file("savegame\\notes.txt", "savegame\\two.gam"));
  EXPECT_FALSE(fs::exists(game_ / "SaveGame" / "notes.txt"));
  EXPECT_EQ(platform::file_info("savegame\\two.gam")->size, 3u);  // replaced
  EXPECT_TRUE(platform::remove_file("SAVEGAME\\TWO.GAM"));
  // Failing the second time also shows that the rename left no second file whose name differs only
  // in case.
  EXPECT_FALSE(platform::remove_file("savegame\\two.gam"));
  EXPECT_FALSE(platform::remove_file("savegame\\multi"));  // a folder is not a file
  EXPECT_TRUE(platform::remove_directory("savegame\\multi"));
}

TEST_F(Files, FreeDiskSpace) {
  auto here = platform::free_disk_space();
  ASSERT_TRUE(here);
  // A drive letter is mapped first, so this asks about the disk that holds drive_c in the data
  // folder.
  EXPECT_EQ(platform::free_disk_space("C:\\").has_value(), true);
  // A missing folder gives no value, rather than the space of its nearest existing parent.
  EXPECT_FALSE(platform::free_disk_space("/no/such/folder/anywhere"));
}

TEST_F(Files, TempFilesAreNewAndPrivate) {
  platform::Temp_File a = platform::create_temp_file("savegame", "mp", ".tmp");
  // The same arguments while the first file is still open, so the names must differ by something
  // the function adds itself.
  platform::Temp_File b = platform::create_temp_file("savegame", "mp", ".tmp");
  ASSERT_NE(a.file, nullptr);
  ASSERT_NE(b.file, nullptr);
  EXPECT_NE(a.native_path, b.native_path);
  EXPECT_EQ(fs::path(a.native_path).parent_path(), fs::path("SaveGame"));
  EXPECT_EQ(fs::path(a.native_path).extension(), ".tmp");
  auto perms = fs::status(a.native_path).permissions();
  // The mask keeps the group and other bits; none may be set, whatever the owner's bits are.
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  std::fputs("abc", a.file);
  // C requires a reposition between writing and reading on one stream. It also shows that the file
  // was opened for both.
  std::rewind(a.file);
  // Zero-filled and one byte longer than the text, so the three bytes read end in a null for the
  // string comparison.
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, a.file), 3u);
  EXPECT_STREQ(buf, "abc");
  std::fclose(a.file);
  std::fclose(b.file);
  // A prefix from outside cannot move the file into another folder.
  platform::Temp_File c = platform::create_temp_file("savegame", "..\\..\\x", "/y");
  ASSERT_NE(c.file, nullptr);
  EXPECT_EQ(fs::path(c.native_path).parent_path(), fs::path("SaveGame"));
  std::fclose(c.file);
  EXPECT_EQ(platform::create_temp_file("no\\such\\folder").file, nullptr);
}

TEST_F(Files, AtomicWriteReplacesWholeOrNotAtAll) {
  const std::uint8_t bytes[] = {1, 2, 3, 4};
  ASSERT_TRUE(platform::write_file_atomically("savegame\\one.gam", bytes));
  auto back = platform::read_whole_file("SAVEGAME\\ONE.GAM");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, std::vector<std::uint8_t>(bytes, bytes + 4));
  // No temporary file is left beside it.
  int count = 0;
  // Each regular file adds one and the Multi folder adds nothing. Three means one.gam, Two.GAM and
  // notes.txt; a fourth would be a leftover, or a copy under another case.
  for (auto& e : fs::directory_iterator(game_ / "SaveGame")) count += e.is_regular_file();
  EXPECT_EQ(count, 3);
  // A target that cannot be replaced (a folder) fails and leaves no temporary file.
  EXPECT_FALSE(platform::write_file_atomically("savegame\\multi", bytes));
  EXPECT_TRUE(fs::is_directory(game_ / "SaveGame" / "Multi"));
  count = 0;
  for (auto& e : fs::directory_iterator(game_ / "SaveGame")) count += e.is_regular_file();
  EXPECT_EQ(count, 3);
  // A folder that does not exist fails and creates nothing.
  EXPECT_FALSE(platform::write_file_atomically("nofolder\\x.bin", bytes));
  EXPECT_FALSE(fs::exists(game_ / "nofolder"));
}

TEST_F(Files, NativeAtomicWriteTakesThePathAsItStands) {
  const std::uint8_t bytes[] = {5, 6, 7};
  fs::path upper = game_ / "NOTES.TXT";
  std::ofstream(upper) << "keep";
  // Without the mapping another case is another file.
  ASSERT_TRUE(platform::write_native_file_atomically((game_ / "notes.txt").string(), bytes));
  // Four bytes are still the "keep" in NOTES.TXT, so the three new ones went to a separate
  // notes.txt.
  EXPECT_EQ(fs::file_size(upper), 4u);
  EXPECT_EQ(fs::file_size(game_ / "notes.txt"), 3u);
  // A link stays a link; the file it names gets the bytes.
  fs::create_symlink("NOTES.TXT", game_ / "link.txt");
  ASSERT_TRUE(platform::write_native_file_atomically((game_ / "link.txt").string(), bytes));
  EXPECT_TRUE(fs::is_symlink(game_ / "link.txt"));
  // The size falls from 4 to 3, which shows that the bytes went through the link into NOTES.TXT.
  EXPECT_EQ(fs::file_size(upper), 3u);
  // A pipe (as a device would be) is written to, never replaced by a plain file.
  fs::path fifo = game_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a pipe blocks until the other end is opened too, so reader and writer need separate
  // threads. The read ends when the writer closes its end.
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    got.assign(std::istreambuf_iterator<char>(in), {});
  });
  EXPECT_TRUE(platform::write_native_file_atomically(fifo.string(), bytes));
  // Joined before got is read: the thread writes to it, and a thread object destroyed while still
  // joinable ends the program.
  reader.join();
  EXPECT_EQ(got, std::string("\x05\x06\x07"));
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  EXPECT_FALSE(platform::write_native_file_atomically("", bytes));
  EXPECT_FALSE(platform::write_native_file_atomically((game_ / "no" / "x").string(), bytes));
}

TEST_F(Files, MapsWholeFilesReadOnly) {
  platform::Mapped_File m;
  ASSERT_TRUE(m.open("data\\KELVOR.dat"));
  ASSERT_EQ(m.size(), 6u);
  // Built with an explicit length, since a mapping of file bytes has no terminating null to rely
  // on.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data()), m.size()), "kelvor");
  platform::Mapped_File moved = std::move(m);
  // Moving hands over the mapping and leaves the source closed, so just one object goes on to
  // release it.
  EXPECT_FALSE(m.is_open());
  EXPECT_TRUE(moved.is_open());
  EXPECT_EQ(moved.bytes()[0], 'k');

  // mmap refuses a length of zero, so an empty file needs a path of its own: open succeeds and the
  // size is 0.
  touch(game_ / "empty.bin", "");
  platform::Mapped_File e;
  ASSERT_TRUE(e.open("EMPTY.BIN"));
  EXPECT_EQ(e.size(), 0u);
  // e was open until now. A failed open must leave it closed, not still holding the earlier file.
  EXPECT_FALSE(e.open("missing.bin"));
  EXPECT_FALSE(e.is_open());
  EXPECT_FALSE(e.open("data"));  // a folder cannot be mapped
}

}  // namespace

namespace {

// Returns an empty string for a file that cannot be opened, and follows links.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The process's private folder: made 0700 under $XDG_RUNTIME_DIR, files made 0600 and only
// exclusively (a link planted in the way is neither followed nor replaced), removed one by
// one, all together, and with the folder at exit.
TEST(Private_Folder, FilesAreMadeExclusivelyAndGoAtExit) {
  testing_support::Temp_Dir runtime;
  // A child process of its own, so the folder is made under the runtime folder given here.
  const std::string report = runtime.str() + "/report.txt";
  // Failures recorded by the test framework in the child would not reach the parent, so the child
  // writes its results to the report and the parent checks them.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    std::ofstream out(report);
    const std::string folder = platform::private_folder();
    const auto mode = fs::status(folder).permissions();
    // rfind with position 0 is a starts-with test. Each condition prints as 1 or 0, so a line of
    // ones means that all its checks held.
    out << (folder.rfind(runtime.str() + "/", 0) == 0) << (mode == fs::perms::owner_all) << "\n";
    const std::uint8_t text[] = {'o', 'n', 'e'};
    const std::string a = platform::write_private_file("a.tmp", text);
    out << (a == folder + "a.tmp") << (fs::status(a).permissions() == (fs::perms::owner_read | fs::perms::owner_write))
        << (slurp(a) == "one") << platform::is_private_file(a) << "\n";
    // Written again, the process's own file is replaced.
    const std::uint8_t two[] = {'t', 'w', 'o'};
    // Operands of << are evaluated left to right since C++17, so the write is done before slurp
    // reads the file.
    out << (platform::write_private_file("a.tmp", two) == a) << (slurp(a) == "two") << "\n";
    // A link planted under a name the game would use is neither followed nor replaced.
    const std::string victim = runtime.str() + "/victim.txt";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, folder + "b.tmp");
    // An empty path is how a refused write is reported.
    out << platform::write_private_file("b.tmp", text).empty() << (slurp(victim) == "keep")
        << !platform::is_private_file(folder + "b.tmp") << "\n";
    // A name with a slash is refused whether it climbs out of the folder or goes down into a
    // subfolder.
    out << platform::write_private_file("../c.tmp", text).empty() << platform::write_private_file("d/e", text).empty()
        << "\n";
    const std::string f = platform::write_private_file("f.tmp", text);
    platform::remove_private_file(f);
    out << !fs::exists(f) << !platform::is_private_file(f) << "\n";
    platform::write_private_file("g.tmp", text);
    // The link was planted by the test and is not one of the process's private files, so the test
    // takes it away itself. a.tmp and g.tmp stay behind for the cleanup at exit.
    fs::remove(folder + "b.tmp");
    out << folder << "\n";
    // std::exit doesn't destroy local objects, so text still buffered in the stream would be lost
    // without this.
    out.close();
    // A normal exit, so that exit handlers run; _exit would skip them. The child's copy of runtime
    // is not destroyed, which leaves the report for the parent.
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  std::ifstream in(report);
  std::string line;
  // One string for each line the child wrote, in the same order; a new check there needs its digit
  // here. The line after them is the folder's path.
  for (const char* expected : {"11", "1111", "11", "111", "11", "11"}) {
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, expected);
  }
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_FALSE(fs::exists(line)) << "the folder and its files went at exit: " << line;
}

}  // namespace
