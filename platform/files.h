// The file system as the game sees it: Windows-style paths ("data\kelvor.dat",
// "C:\error.txt") mapped onto this machine in one place, plus the few file-system services
// the game needs (listing, times, free space, temporary files, read-only mapping).
//
// Path mapping (map_path):
// - '\' and '/' both separate components; repeated separators and "." are dropped, ".."
//   removes the component before it (as Windows does, without looking at the disk).
// - Each component is looked up case-insensitively (ASCII): an exact match wins, else the
//   first case-insensitive match in name order. A component that does not exist is kept as
//   given, and so is everything after it, so a missing file can be created under that name.
// - A relative path is taken against the current directory (the game runs from its folder)
//   and stays relative.
// - A drive path "X:\..." or "X:..." goes into the user's data folder,
//   data_folder()/drive_x/ (the letter lower-cased); ".." never climbs above a drive root.
//   A path starting with one '\' names the root of drive C (the game's current drive).
//   The drive folder is created when first mapped, as a drive root always exists.
// - A path starting with '/' is already a native absolute path; only the case lookup applies.
// - A zero byte ends the path, as it ends a Windows path.
//
// Folders:
// - data_folder(): $SKARN_DATA_DIR when set (tests), else $XDG_DATA_HOME/skarnhold, else
//   ~/.local/share/skarnhold.
// - config_folder(): $SKARN_CONFIG_DIR when set (tests), else $XDG_CONFIG_HOME/skarnhold,
//   else ~/.config/skarnhold.
//
// Every function here takes Windows-style or native paths and maps them itself; native
// results (native_path fields, temp file paths) are ready for std::fopen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The native path for a Windows-style path, as described above. Empty gives empty.
std::string map_path(std::string_view path);

// The user's data folder (drive letters live below it) and config folder (per-user
// settings). Neither is created here.
std::string data_folder();
std::string config_folder();

// The current directory, native. set_current_directory maps its argument.
std::string current_directory();
bool set_current_directory(std::string_view path);
// The native folder that holds the running program, with a trailing '/' ("" when unknown).
std::string program_folder();
// The native path of the running program's file ("" when unknown).
std::string program_path();
// The mapped path with every link and "." or ".." resolved; "" when it does not exist.
std::string canonical_path(std::string_view path);

// Case-insensitive ASCII match of a name against a pattern with '*' and '?'. As on
// Windows, "*.*" matches every name, also names without a dot.
bool wildcard_match(std::string_view pattern, std::string_view name);

// 100-nanosecond ticks since 1601-01-01 UTC (the Windows file time), and the conversion to
// and from seconds since 1970-01-01 UTC.
using File_Time = std::uint64_t;
File_Time file_time_from_unix(std::int64_t seconds, std::uint32_t nanoseconds = 0);
std::int64_t unix_from_file_time(File_Time t);

struct File_Info {
  std::string name;         // the name as stored on disk (last component only)
  std::string native_path;  // the full native path
  bool is_directory = false;
  std::uint64_t size = 0;   // 0 for directories
  File_Time write_time = 0;
};

// Information on one path; nullopt when it does not exist.
std::optional<File_Info> file_info(std::string_view path);

// Entries of a folder matching the wildcards in the last component of pattern
// ("savegame\*.gam", "scenario\*"); "." and ".." are never listed. Sorted by name,
// case-insensitively. Empty when the folder does not exist.
std::vector<File_Info> list_directory(std::string_view pattern);

// True when at least one file or folder matches the name (wildcards allowed in the last
// component). False for an empty name.
bool file_exists(std::string_view name);
bool is_directory(std::string_view path);

// Creates one folder (not its parents); false when it exists already or cannot be made.
bool create_directory(std::string_view path);
// Creates a folder and any missing parents; true when the folder exists afterwards.
bool create_directories(std::string_view path);

// Deletes one file (not a folder).
bool remove_file(std::string_view path);
// Removes an empty folder.
bool remove_directory(std::string_view path);
// Renames a file, atomically replacing an existing target on the same file system.
bool rename_file(std::string_view from, std::string_view to);

// Free bytes available to this user on the file system holding path (the current
// directory when path is empty); nullopt when it cannot be asked.
std::optional<std::uint64_t> free_disk_space(std::string_view path = {});

// std::fopen of the mapped path; null on failure.
std::FILE* open_file(std::string_view path, const char* mode);

// A new file created exclusively (never an existing one) with owner-only permissions, open
// for reading and writing in binary mode. folder empty: the system's temporary folder
// ($TMPDIR, else /tmp). The name is prefix plus random characters plus suffix. The caller
// closes the file and removes it when done. file is null on failure.
struct Temp_File {
  std::string native_path;
  std::FILE* file = nullptr;
};
Temp_File create_temp_file(std::string_view folder = {}, std::string_view prefix = "skn",
                           std::string_view suffix = ".tmp");

// The process's private folder (mode 0700): a new folder made by mkdtemp under
// $XDG_RUNTIME_DIR, else under the temporary folder; made on first use, with a trailing '/'.
// "" when it cannot be made. It and every file in it are removed at exit.
std::string private_folder();
// Writes bytes to a new file of the private folder (mode 0600, created exclusively, never
// through a link). A file of that name this process made before is replaced. Gives the
// native path, "" on failure (the name must be a plain file name).
std::string write_private_file(std::string_view name, std::span<const std::uint8_t> bytes);
// Whether path names a file that write_private_file made and that is not yet removed: the
// only temporary files the game's readers may delete.
bool is_private_file(std::string_view path);
// Removes one or every file made by write_private_file.
void remove_private_file(std::string_view path);
void remove_private_files();

// Replaces the file at path with bytes, so that a crash leaves either the old file or the
// new one whole: a temporary file beside the target is written, flushed to disk and renamed
// over it. The target's folder must exist. False (and the old file untouched) on failure.
// A link is followed (the link stays); a device or a pipe is written to in place.
bool write_file_atomically(std::string_view path, std::span<const std::uint8_t> bytes);
// The same for a path of this system as it stands, without the mapping: no case-insensitive
// match, so "Readme" never replaces an existing "README" (the modders' tools take such paths).
bool write_native_file_atomically(const std::string& native_path, std::span<const std::uint8_t> bytes);

// For tests of writers that fail half-way: the files this process writes may grow to at
// most bytes, and a write past that fails (as on a full disk) instead of ending the process;
// 0 puts the limit the process started with back. False when the limit cannot be set.
bool limit_file_size_for_tests(std::uint64_t bytes);

// Flushes a closed file's data to the disk (before renaming it over another); false when
// it cannot be opened or flushed.
bool sync_file(std::string_view path);

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_whole_file(std::string_view path);

// A whole file mapped read-only into memory for the life of the object. An empty file
// opens with size 0 and no data.
class Mapped_File {
 public:
  Mapped_File() = default;
  ~Mapped_File();
  Mapped_File(const Mapped_File&) = delete;
  Mapped_File& operator=(const Mapped_File&) = delete;
  Mapped_File(Mapped_File&& other) noexcept;
  Mapped_File& operator=(Mapped_File&& other) noexcept;

  bool open(std::string_view path);  // closes first; false when the file cannot be mapped
  void close();
  bool is_open() const { return open_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool open_ = false;
};

}  // namespace platform
