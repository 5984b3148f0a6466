// win32_file and the file-system functions, on a temporary folder.
#include "app/core/win32_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/core/maths.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture for each test, so every test starts with its own folder and
// files never carry over.
class Win32_File : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir.path() / name).string(); }
  // The stream is a temporary, closed at the end of the statement, so the bytes are written out
  // before the next line opens the file.
  void spit(const char* name, const std::string& bytes) const { std::ofstream(dir.path() / name, std::ios::binary) << bytes; }
  testing_support::Temp_Dir dir;
};

// The size is taken when a file is opened and is not updated by writes: after six bytes it still
// reads 0, and only closing and opening again gives 6. It is 0 before the first open and -1 after
// a close.
TEST_F(Win32_File, OpenCreatesAMissingFileAndOnlyRewindsWhenOpen) {
  win32_file f(path("new.txt"));
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.size(), 0);
  ASSERT_TRUE(f.open());
  EXPECT_TRUE(fs::exists(path("new.txt")));
  EXPECT_EQ(f.size(), 0);
  uint32_t crc = 99;
  // A checksum that fails still sets the result to 0, replacing the 99.
  EXPECT_FALSE(f.checksum(crc)) << "an empty file";
  EXPECT_EQ(crc, 0u);
  ASSERT_TRUE(f.write("abcdef", 6));
  EXPECT_TRUE(f.open()) << "already open: rewinds";
  EXPECT_EQ(f.size(), 0) << "the size is not read again";
  char buf[4] = {};
  ASSERT_TRUE(f.read(buf, 3));
  EXPECT_STREQ(buf, "abc");
  EXPECT_TRUE(f.close());
  EXPECT_EQ(f.size(), -1);
  EXPECT_FALSE(f.close());
  // Without an argument this uses the path kept from construction, which close does not clear.
  ASSERT_TRUE(f.open_path());
  EXPECT_EQ(f.size(), 6);
  f.close_handle();
  EXPECT_FALSE(f.is_open());
}

// create empties an existing file, whereas open keeps its contents. After a failure the object is
// closed and its size is -1.
TEST_F(Win32_File, CreateTruncatesAndFailuresLeaveItClosed) {
  spit("old.bin", "0123456789");
  win32_file f;
  EXPECT_FALSE(f.create(""));
  EXPECT_FALSE(f.open()) << "no path";
  ASSERT_TRUE(f.create(path("old.bin")));
  EXPECT_EQ(f.size(), 0);
  f.close();
  EXPECT_EQ(fs::file_size(path("old.bin")), 0u);
  EXPECT_FALSE(f.create(path("no/such/folder/x.bin")));
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.size(), -1);
  EXPECT_FALSE(f.open_path(path("no/such/folder/y.bin")));
  EXPECT_EQ(f.size(), -1);
  // Paths are kept to 260 characters.
  win32_file longer(std::string(300, 'a'));
  EXPECT_EQ(std::strlen(longer.path()), 260u);
}

// Empty and null writes are refused. Reads succeed only when all the bytes asked for arrive.
TEST_F(Win32_File, ReadWriteSeekTruncateRemove) {
  win32_file f(path("data.bin"));
  ASSERT_TRUE(f.open());
  EXPECT_FALSE(f.write("x", 0));
  EXPECT_FALSE(f.write(nullptr, 3));
  ASSERT_TRUE(f.write("hello world", 11));
  EXPECT_TRUE(f.seek(6));
  char buf[6] = {};
  EXPECT_TRUE(f.read(buf, 5));
  EXPECT_STREQ(buf, "world");
  EXPECT_FALSE(f.read(buf, 1)) << "at the end: short read";
  EXPECT_FALSE(f.seek(-1));
  // Keeps the first five bytes, "hello".
  EXPECT_TRUE(f.truncate(5));
  f.close();
  EXPECT_EQ(fs::file_size(path("data.bin")), 5u);
  EXPECT_FALSE(f.seek(0)) << "closed";
  EXPECT_TRUE(f.remove());
  EXPECT_FALSE(fs::exists(path("data.bin")));
  EXPECT_FALSE(f.remove());
}

// Both an empty line and the end of the file leave an empty buffer, so only the result tells them
// apart. A size below 2 leaves no room for a character and consumes nothing: the next call still
// reads "first".
TEST_F(Win32_File, ReadLineRules) {
  spit("lines.txt", "first\r\nsecond line\r\n\r\nlast");
  win32_file f(path("lines.txt"));
  ASSERT_TRUE(f.open());
  char buf[64];
  EXPECT_FALSE(f.read_line(buf, 1)) << "size below 2";
  EXPECT_TRUE(f.read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "first");
  EXPECT_TRUE(f.read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "second line");
  EXPECT_TRUE(f.read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "") << "an empty line";
  EXPECT_TRUE(f.read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "last") << "the end after some characters";
  EXPECT_FALSE(f.read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "");
  // Size 2 gives one character per call.
  f.seek(0);
  // One character and the terminator fit. The rest of the line is not lost; the next call goes on
  // from there.
  EXPECT_TRUE(f.read_line(buf, 2));
  EXPECT_STREQ(buf, "f");
  EXPECT_TRUE(f.read_line(buf, 2));
  EXPECT_STREQ(buf, "i");
  f.close();
  // LF-only files yield their first line and then false.
  spit("unix.txt", "one\ntwo\n");
  win32_file u(path("unix.txt"));
  ASSERT_TRUE(u.open());
  // The buffer holds "one" although the result is false, so a loop that stops on false would miss
  // this text.
  EXPECT_FALSE(u.read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "one");
  u.close();
}

TEST_F(Win32_File, ChecksumIsTheCrcRegisterFromZeroWithoutInversion) {
  spit("abc.txt", "abc");
  win32_file f;
  uint32_t crc = 0;
  ASSERT_TRUE(f.checksum(crc, path("abc.txt").c_str()));
  EXPECT_EQ(crc, 0xCA6598D0u);
  EXPECT_FALSE(f.is_open()) << "a file the call opened is closed again";
  // Already open: no path allowed, position kept.
  ASSERT_TRUE(f.open());
  f.seek(2);
  // Naming a path while a file is open is refused, even if it is the same file.
  EXPECT_FALSE(f.checksum(crc, path("abc.txt").c_str()));
  ASSERT_TRUE(f.checksum(crc));
  EXPECT_EQ(crc, 0xCA6598D0u);
  char c = 0;
  // Reading 'c' shows that the position is back at 2 after the whole file was read.
  ASSERT_TRUE(f.read(&c, 1));
  EXPECT_EQ(c, 'c');
  f.close();
  // Piece boundaries do not change the value.
  for (size_t size : {131072u, 131073u, 300000u}) {
    std::string bytes(size, '\0');
    // The bytes must vary: a CRC register that starts at 0 stays 0 over zero bytes, so an all-zero
    // file would hide a skipped piece.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 7);
    spit("big.bin", bytes);
    uint32_t expected = 0;
    crc32_update(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(size), expected);
    win32_file g;
    ASSERT_TRUE(g.checksum(crc, path("big.bin").c_str()));
    EXPECT_EQ(crc, expected) << size;
  }
}

// create_directory makes one level only and returns false when the folder is already there, so
// false does not mean that the folder is missing.
TEST_F(Win32_File, FileSystemFunctions) {
  spit("a1.txt", "x");
  EXPECT_TRUE(file_exists(path("a1.txt")));
  EXPECT_TRUE(file_exists(path("A?.TXT"))) << "wildcards, any case";
  EXPECT_TRUE(file_exists(path("*.txt")));
  EXPECT_FALSE(file_exists(path("*.bmp")));
  EXPECT_FALSE(file_exists(""));
  EXPECT_TRUE(create_directory(path("Screenshots")));
  EXPECT_TRUE(is_directory(path("Screenshots")));
  EXPECT_FALSE(create_directory(path("Screenshots"))) << "exists already";
  EXPECT_FALSE(create_directory(path("x/y/z"))) << "one folder only";
  EXPECT_FALSE(create_directory(""));
  EXPECT_FALSE(is_directory(path("a1.txt")));
  EXPECT_TRUE(has_free_disk_space(dir.str().c_str(), 1));
  EXPECT_TRUE(has_free_disk_space(nullptr, 0));
  // The largest 64-bit number, more than a disk can have free.
  EXPECT_FALSE(has_free_disk_space(dir.str().c_str(), ~uint64_t{0}));
}

// Both slashes and the colon are refused wherever they stand. Two dots are refused only as the
// whole name or as part of a path, so "..hidden" and "x..y" pass.
TEST(Plain_File_Name, OnlyBareNamesPass) {
  for (const char* ok : {"scenario1.scx", "a", "name with spaces.mp3", "..hidden", "x..y"}) EXPECT_TRUE(is_plain_file_name(ok)) << ok;
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "c:\\x", "\\x", "/etc/passwd"})
    EXPECT_FALSE(is_plain_file_name(bad)) << bad;
}

}  // namespace
