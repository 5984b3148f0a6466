// The keyboard bindings of the interface: groups of entries, each a command's key with its
// Ctrl, Alt and Shift flags and the id of the text that describes the command, and the
// per-profile hotkey file "player<number>.hki" in which the player's changes are kept.
//
// Hotkey file (every byte through the compressed stream):
//   version (f32, 1.0 when written, ignored when read), group count G (i32),
//   then per group: entry count K (i32) and K entries of 12 bytes:
//   key (i32, a virtual-key code, 0 none), text id (i32, -1 none), Ctrl, Alt, Shift, 0.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class KVO_Game_Info;

// The hotkey flags word of an entry: the key with these bits for its modifiers.
constexpr std::uint32_t HOTKEY_CTRL = 0x40000000;
constexpr std::uint32_t HOTKEY_ALT = 0x20000000;
constexpr std::uint32_t HOTKEY_SHIFT = 0x10000000;

struct KVO_Hotkey_Entry {
  std::int32_t key = 0;
  std::int32_t text_id = -1;
  std::uint8_t ctrl = 0;
  std::uint8_t alt = 0;
  std::uint8_t shift = 0;
  std::uint8_t reserved = 0;
  bool operator==(const KVO_Hotkey_Entry&) const = default;
};

class KVO_Hotkey_Table {
 public:
  // Texts by id (the string library): the group names, descriptions and key texts.
  using Text_Source = std::function<std::string(int id)>;

  // An empty table; then the current profile's hotkey file is loaded when there is one.
  // folder: where hotkey files live ("" = the current folder); info: the player
  // information (may be null: no profile, no file).
  KVO_Hotkey_Table(std::string folder, const KVO_Game_Info* info, Text_Source texts);
  virtual ~KVO_Hotkey_Table() = default;

  // Loads the current profile's file over the table. False without player information, with
  // a profile number below 1, or when the file is missing or cannot be read; a damaged file
  // (counts that do not fit its length, data that ends early) is reported and changes
  // nothing. A file with more groups or entries grows the table.
  bool load();
  // Writes the whole table to the profile's file, replacing it only once the new one is
  // complete. False without a file name (no profile was loaded) or when it cannot be
  // written.
  bool save();

  bool ensure_group(int group, int entries);
  bool ensure_entries(int group, int entries);
  void set_group_count_names(int count);
  bool set_group_name(int group, int text_id);
  bool get_group_name(int group, std::string& out) const;
  int get_group_count() const { return static_cast<int>(groups_.size()); }
  int get_entry_count(int group) const;
  std::uint32_t get_key(int group, int entry, bool* ctrl = nullptr, bool* alt = nullptr,
                        bool* shift = nullptr) const;
  void set_key(int group, int entry, int key, bool ctrl, bool alt, bool shift, int key_text_id = -1);
  void set_entry_text(int group, int entry, int text_id);
  int get_entry_text_id(int group, int entry) const;  // -1 out of range
  bool get_entry_text(int group, int entry, std::string& out) const;
  int find_key(int group, int key, bool ctrl, bool alt, bool shift) const;
  const KVO_Hotkey_Entry* entry(int group, int index) const;

  // The base name of the profile's file ("player3"); empty until a load found a profile.
  const std::string& base_name() const { return base_name_; }
  std::string file_path() const;
  // Why the last load failed, when the file was there but damaged.
  const std::string& problem() const { return problem_; }

  // The file's bytes (uncompressed) for this table, and the reverse: false when the bytes
  // are not a whole, consistent hotkey file (the table is then unchanged).
  std::vector<std::uint8_t> to_file_bytes() const;
  bool apply_file_bytes(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

 protected:
  std::string text(int id, std::size_t size) const;

 private:
  std::string folder_;
  const KVO_Game_Info* info_;
  Text_Source texts_;
  int group_name_count_ = 0;
  std::vector<std::int32_t> group_names_;  // group_name_count_ + 1 slots once allocated
  std::vector<std::vector<KVO_Hotkey_Entry>> groups_;
  std::string base_name_;
  std::string problem_;
};

// The hotkey flags word of an entry.
std::uint32_t hotkey_flags_word(const KVO_Hotkey_Entry& e);
