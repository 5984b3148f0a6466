// A small file object for the few raw files outside the compressed stream (screenshots,
// map prints, rendering tables, the shadow colour file, map-script checksums), and the
// file-system functions beside it. Paths are Windows-style and go through the platform's
// path mapping. Every failure is a false result; nothing is reported here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

class win32_file {
 public:
  static constexpr int max_path = 260;

  explicit win32_file(std::string_view path = {});
  // Closes a file still open; the handle is the object's only resource.
  ~win32_file();
  win32_file(const win32_file&) = delete;
  win32_file& operator=(const win32_file&) = delete;

  // Creates the path, or truncates it to length 0 when it exists; open with size 0.
  bool create(std::string_view path);
  // Opens the stored path for reading and writing, creating an empty file when none
  // exists; when already open only rewinds. Records the size.
  bool open();
  // Closes, takes the path when one is given, then open().
  bool open_path(std::string_view path = {});
  bool close();
  void close_handle();
  // Closes, then deletes the file at the path.
  bool remove();
  bool seek(int32_t position);
  // True only when exactly count (> 0) bytes were transferred.
  bool read(void* buffer, int32_t count);
  bool write(const void* buffer, int32_t count);
  // One line ended by CR (its LF is skipped by the next call). True with a CR, at the end
  // of the file after some characters, or when size - 1 characters are stored; false for
  // an LF after some characters (they stay in the buffer), at the end with nothing read,
  // or when size < 2.
  bool read_line(char* buffer, int32_t size);
  // Ends the file at length.
  bool truncate(int32_t length);
  // CRC-32 step (from 0, no final inversion) over the whole file, in 131,072-byte pieces.
  // When open, path must be null and the position is kept; when closed, the path (or the
  // stored one) is opened and closed again. False for an empty file or a short read.
  bool checksum(uint32_t& value, const char* path = nullptr);

  const char* path() const { return path_; }
  bool is_open() const { return open_; }
  int32_t size() const { return size_; }

 private:
  void set_path(std::string_view path);
  void prepare(bool writing);

  char path_[max_path + 1] = {};
  bool open_ = false;
  std::FILE* handle_ = nullptr;
  int32_t size_ = 0;
  int last_op_ = 0;  // 1 read, 2 write: stdio needs a seek between the two
};

// True when at least one file matches the name (wildcards allowed); false for an empty name.
bool file_exists(std::string_view name);
bool is_directory(std::string_view path);
// Creates that one directory (not its parents).
bool create_directory(std::string_view path);
// True when at least bytes bytes are free for this user on the drive of root (the current
// one when root is null or empty).
bool has_free_disk_space(const char* root, uint64_t bytes);

// A plain file name, safe to join to a folder: not empty, no '\' or '/', no drive or other
// colon, not "." or "..". Names that come from files or peers must pass it.
bool is_plain_file_name(std::string_view name);
