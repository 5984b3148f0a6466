// Settings stored by key and value name, in two hives: per-user (player settings) and
// per-machine (installation values). Each hive is one text file:
// - per-user: config_folder()/user-registry.txt (see files.h: $SKARN_CONFIG_DIR, else
//   $XDG_CONFIG_HOME/skarnhold, else ~/.config/skarnhold);
// - per-machine: machine-registry.txt in the game folder (the current directory), unless
//   set_machine_registry_file names another file.
//
// The file holds one [key path] line per key, followed by its values:
//     [Software\Maker\Game]
//     "Game Speed"=dword:00000002
//     "Player Name"="Ana \"the Bold\""
// Texts escape \\ \" \n \r \t and other control bytes as \xHH; '#' and ';' start comment
// lines. Key paths and value names match case-insensitively (ASCII), as on Windows.
//
// Every write reads the file again under a lock (another of our programs may have changed
// it), changes the one value and replaces the file atomically (temporary file, flush,
// rename), so a crash leaves the old file or the new one, never a torn one. A file that
// cannot be parsed is reported (stderr and registry_problem) and left exactly as it is:
// its values read as absent and writes to that hive fail until it is mended or removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Hive { current_user, local_machine };

enum class Hive_State {
  ok,        // the file was read (or does not exist yet: an empty hive)
  damaged,   // the file exists but is not a valid registry file
  unreadable // the file exists but cannot be read
};

// The native file behind a hive.
std::string registry_file_path(Hive hive);

// Uses this file for the per-machine hive instead of machine-registry.txt in the current
// directory (mapped with map_path). Empty restores the default.
void set_machine_registry_file(std::string_view path);

// The state of a hive's file now (it is read again when it changed on disk), and the
// reason when it is not ok ("user-registry.txt line 4: ...").
Hive_State registry_state(Hive hive);
std::string registry_problem(Hive hive);

// Checks the text of a hive file as a load would; false with "line N: reason".
bool parse_registry_text(std::string_view text, std::string& why);

// While one is alive, writes change the settings at once for every reader of this process
// but reach the files only when the last batch ends, each hive in one replacement (a write
// then waits for the disk once, not once per value). A file that cannot be written then is
// reported on stderr.
class Registry_Batch {
 public:
  Registry_Batch();
  ~Registry_Batch();
  Registry_Batch(const Registry_Batch&) = delete;
  Registry_Batch& operator=(const Registry_Batch&) = delete;
};

// One open key. Opening never creates the file; the first write does. Keys exist as soon
// as a value is written under them, and a key without values reads as empty.
class Registry_Key {
 public:
  Registry_Key() = default;

  // False when the key path is empty or unusable (control characters, ']'), or when the
  // hive's file is damaged or unreadable. A read-only key refuses writes.
  bool open(Hive hive, std::string_view key_path, bool writable = true);
  void close() { open_ = false; }
  bool is_open() const { return open_; }

  // Whether the hive holds the key (a value was written under it).
  bool exists() const;
  // nullopt when the value is missing, has the other type, or the hive cannot be read.
  std::optional<std::string> read_string(std::string_view name) const;
  std::optional<std::uint32_t> read_dword(std::string_view name) const;

  // False when the key is closed or read-only, the hive is damaged, or the file cannot be
  // written; the file on disk is then unchanged. A text stops at its first zero byte.
  bool write_string(std::string_view name, std::string_view text);
  bool write_dword(std::string_view name, std::uint32_t value);
  bool delete_value(std::string_view name);

 private:
  Hive hive_ = Hive::current_user;
  std::string path_;
  bool writable_ = false;
  bool open_ = false;
};

}  // namespace platform
