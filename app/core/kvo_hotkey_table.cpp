// Hotkey groups and entries, their look-ups and the per-profile hotkey file.
#include "app/core/kvo_hotkey_table.h"

#include <cstdio>
#include <cstdlib>

#include "app/core/field_bytes.h"
#include "app/core/kvo_game_info.h"
#include "app/core/player_files.h"

namespace {
// Keeps a growable table of key bindings and carries it to and from a file belonging to the
// current player profile. Construction runs load, which derives the file name from the profile
// number; save reuses that name, so it needs an earlier load that found a profile. Loading parses
// into a separate copy and then lays it over the table, so bindings absent from the file keep
// their values. Texts are held as ids and fetched when asked for.
constexpr std::size_t ENTRY_BYTES = 12;
}

// Key 65 with Ctrl and Shift gives 0x50000041. The key is not masked, so it must stay below
// 0x10000000 to keep clear of the modifier bits.
std::uint32_t hotkey_flags_word(const KVO_Hotkey_Entry& e) {
  std::uint32_t w = static_cast<std::uint32_t>(e.key);
  if (e.ctrl) w |= HOTKEY_CTRL;
  if (e.alt) w |= HOTKEY_ALT;
  if (e.shift) w |= HOTKEY_SHIFT;
  return w;
}

KVO_Hotkey_Table::KVO_Hotkey_Table(std::string folder, const KVO_Game_Info* info, Text_Source texts)
    : folder_(std::move(folder)), info_(info), texts_(std::move(texts)) {
  load();
}

// A negative id means no text. The size counts a terminating zero, so 256 yields at most 255
// bytes.
std::string KVO_Hotkey_Table::text(int id, std::size_t size) const {
  if (id < 0 || !texts_ || size == 0) return {};
  std::string t = texts_(id);
  if (t.size() > size - 1) t.resize(size - 1);  // as a buffer of that size would hold it
  return t;
}

std::string KVO_Hotkey_Table::file_path() const {
  if (base_name_.empty()) return {};
  return folder_ + base_name_ + ".hki";
}

bool KVO_Hotkey_Table::load() {
  if (!info_) return false;
  int number = info_->get_profile_number();
  if (number < 1) return false;
  // Set before the file is read, so a profile that has no file yet still gives save a name to
  // create it under.
  base_name_ = "player" + std::to_string(number);
  std::vector<std::uint8_t> bytes;
  std::string why;
  Player_File_Read r = read_player_file(file_path(), bytes, &why);
  if (r == Player_File_Read::missing) return false;
  if (r == Player_File_Read::ok && apply_file_bytes(bytes, &why)) {
    problem_.clear();
    return true;
  }
  problem_ = file_path() + ": " + why + " (the hotkeys stay as they were)";
  std::fprintf(stderr, "hotkeys: %s\n", problem_.c_str());
  return false;
}

bool KVO_Hotkey_Table::save() {
  if (base_name_.empty()) return false;
  return write_player_file(file_path(), to_file_bytes());
}

std::vector<std::uint8_t> KVO_Hotkey_Table::to_file_bytes() const {
  Field_Writer w;
  w.f32(1.0f);
  w.i32(static_cast<std::int32_t>(groups_.size()));
  for (const auto& g : groups_) {
    w.i32(static_cast<std::int32_t>(g.size()));
    for (const KVO_Hotkey_Entry& e : g) {
      w.i32(e.key);
      w.i32(e.text_id);
      w.u8(e.ctrl);
      w.u8(e.alt);
      w.u8(e.shift);
      // Pads the entry to the 12 bytes that apply_file_bytes counts on through ENTRY_BYTES; the
      // two must change together.
      w.u8(0);
    }
  }
  return std::move(w.bytes());
}

bool KVO_Hotkey_Table::apply_file_bytes(std::span<const std::uint8_t> bytes, std::string* why) {
  auto fail = [&](const char* what) {
    if (why) *why = what;
    return false;
  };
  // Read everything first; the table changes only once the whole file made sense.
  Field_Reader r(bytes);
  r.f32();  // the version is not used
  std::int32_t count = r.i32();
  if (r.overrun()) return fail("shorter than its header");
  if (count < 0) return fail("negative group count");
  // Each group takes at least the 4 bytes of its entry count, so 10 bytes left allow at most 2
  // groups. This keeps a bad count from causing a huge allocation below, and dividing avoids the
  // overflow a multiplication could have.
  if (static_cast<std::size_t>(count) > r.remaining() / 4) return fail("more groups than the file holds");
  std::vector<std::vector<KVO_Hotkey_Entry>> read(static_cast<std::size_t>(count));
  for (auto& g : read) {
    std::int32_t k = r.i32();
    if (r.overrun()) return fail("ends inside a group");
    if (k < 0) return fail("negative entry count");
    if (static_cast<std::size_t>(k) > r.remaining() / ENTRY_BYTES) return fail("more entries than the file holds");
    g.resize(static_cast<std::size_t>(k));
    for (KVO_Hotkey_Entry& e : g) {
      e.key = r.i32();
      e.text_id = r.i32();
      e.ctrl = r.u8();
      e.alt = r.u8();
      e.shift = r.u8();
      e.reserved = 0;
      r.u8();
    }
    if (r.overrun()) return fail("ends inside an entry");
  }

  // The first file applied fixes the number of group names if it is not set yet; later calls of
  // set_group_count_names then change nothing.
  if (group_names_.empty()) set_group_count_names(count);
  // Sizes only grow. With 5 groups in the table and 3 in the file, groups 3 and 4 keep their
  // bindings, as do entries past a group's count in the file.
  if (groups_.size() < read.size()) groups_.resize(read.size());
  for (std::size_t gi = 0; gi < read.size(); ++gi) {
    auto& g = groups_[gi];
    if (g.size() < read[gi].size()) g.resize(read[gi].size());
    for (std::size_t i = 0; i < read[gi].size(); ++i) g[i] = read[gi][i];
  }
  return true;
}

bool KVO_Hotkey_Table::ensure_group(int group, int entries) {
  if (group < 0) return false;
  // Asking for group 4 in an empty table creates groups 0 to 4. Growing can move the storage, so a
  // pointer from entry must not be kept across it.
  if (groups_.size() < static_cast<std::size_t>(group) + 1) groups_.resize(static_cast<std::size_t>(group) + 1);
  return ensure_entries(group, entries);
}

bool KVO_Hotkey_Table::ensure_entries(int group, int entries) {
  if (group < 0 || static_cast<std::size_t>(group) >= groups_.size()) return false;
  auto& g = groups_[static_cast<std::size_t>(group)];
  if (entries > 0 && g.size() < static_cast<std::size_t>(entries)) g.resize(static_cast<std::size_t>(entries));
  return true;
}

void KVO_Hotkey_Table::set_group_count_names(int count) {
  if (!group_names_.empty() || count < 0) return;
  group_name_count_ = count;
  // The extra slot makes the list non-empty even for a count of 0, which is what the guard above
  // tests on later calls. Names start as text id 0, not as missing.
  group_names_.assign(static_cast<std::size_t>(count) + 1, 0);
}

bool KVO_Hotkey_Table::set_group_name(int group, int text_id) {
  if (group < 0 || group >= group_name_count_) return false;
  group_names_[static_cast<std::size_t>(group)] = text_id;
  return true;
}

bool KVO_Hotkey_Table::get_group_name(int group, std::string& out) const {
  out.clear();
  if (group < 0 || group >= group_name_count_) return false;
  int id = group_names_[static_cast<std::size_t>(group)];
  if (id < 0) return false;
  out = text(id, 256);
  return true;
}

int KVO_Hotkey_Table::get_entry_count(int group) const {
  if (group < 0 || static_cast<std::size_t>(group) >= groups_.size()) return 0;
  return static_cast<int>(groups_[static_cast<std::size_t>(group)].size());
}

const KVO_Hotkey_Entry* KVO_Hotkey_Table::entry(int group, int index) const {
  if (group < 0 || static_cast<std::size_t>(group) >= groups_.size()) return nullptr;
  const auto& g = groups_[static_cast<std::size_t>(group)];
  if (index < 0 || static_cast<std::size_t>(index) >= g.size()) return nullptr;
  return &g[static_cast<std::size_t>(index)];
}

std::uint32_t KVO_Hotkey_Table::get_key(int group, int index, bool* ctrl, bool* alt, bool* shift) const {
  const KVO_Hotkey_Entry* e = entry(group, index);
  // An index out of range gives false flags and 0, the same answer as an entry with no key and no
  // modifiers.
  if (ctrl) *ctrl = e && e->ctrl;
  if (alt) *alt = e && e->alt;
  if (shift) *shift = e && e->shift;
  return e ? hotkey_flags_word(*e) : 0;
}

void KVO_Hotkey_Table::set_key(int group, int index, int key, bool ctrl, bool alt, bool shift,
                               int key_text_id) {
  KVO_Hotkey_Entry* e = const_cast<KVO_Hotkey_Entry*>(entry(group, index));
  if (!e) return;
  if (key_text_id >= 0) {
    // A key text lets each language choose its own key: a number, or a character.
    std::string t = text(key_text_id, 32);
    if (!t.empty()) {
      int n = std::atoi(t.c_str());
      // The text "112" gives key 112, while "A" is no number and gives its character code 65. "0"
      // parses as 0 and so gives the character code 48.
      key = n != 0 ? n : static_cast<unsigned char>(t[0]);
    }
  }
  e->key = key;
  e->ctrl = ctrl;
  e->alt = alt;
  e->shift = shift;
}

void KVO_Hotkey_Table::set_entry_text(int group, int index, int text_id) {
  if (KVO_Hotkey_Entry* e = const_cast<KVO_Hotkey_Entry*>(entry(group, index))) e->text_id = text_id;
}

int KVO_Hotkey_Table::get_entry_text_id(int group, int index) const {
  const KVO_Hotkey_Entry* e = entry(group, index);
  return e ? e->text_id : -1;
}

bool KVO_Hotkey_Table::get_entry_text(int group, int index, std::string& out) const {
  out.clear();
  const KVO_Hotkey_Entry* e = entry(group, index);
  if (!e || e->text_id < 0) return false;
  out = text(e->text_id, 256);
  return true;
}

int KVO_Hotkey_Table::find_key(int group, int key, bool ctrl, bool alt, bool shift) const {
  if (group < 0 || static_cast<std::size_t>(group) >= groups_.size()) return -1;
  const auto& g = groups_[static_cast<std::size_t>(group)];
  for (std::size_t i = 0; i < g.size(); ++i) {
    const KVO_Hotkey_Entry& e = g[i];
    // The modifiers must match exactly, so Ctrl+A does not find an entry for A alone. The lowest
    // index wins when two entries share a binding.
    if (e.key == key && (e.ctrl != 0) == ctrl && (e.alt != 0) == alt && (e.shift != 0) == shift)
      return static_cast<int>(i);
  }
  return -1;
}
