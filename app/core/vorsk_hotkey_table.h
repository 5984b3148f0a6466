// The game's own hotkey table: its 17 groups with their names, the description text and
// default key of every command, and the look-ups with which the Game Screen shows the keys
// of its command buttons and the Options screen finds who already holds a key.
#pragma once

#include "app/core/kvo_hotkey_table.h"

class VORSK_Hotkey_Table : public KVO_Hotkey_Table {
 public:
  static constexpr int GROUP_COUNT = 17;

  // Lays out the groups and defaults, then loads the current profile's hotkey file over
  // them, so that a saved file always wins.
  VORSK_Hotkey_Table(std::string folder, const KVO_Game_Info* info, Text_Source texts);
  ~VORSK_Hotkey_Table() override = default;

  void setup_groups();
  // Every listed default key again (the Options screen's restore-defaults).
  void set_defaults();
  // One entry's default; nothing for an entry without one.
  void set_default_key(int group, int entry);

  // The hotkey flags word of the entry bound to a build command's text id, a production or
  // research command's text id, or a command button's action code; 0 when none.
  std::uint32_t get_build_key(int text_id) const;
  std::uint32_t get_production_key(int text_id) const;
  std::uint32_t get_command_key(int action_code) const;

  // The entry that holds exactly this key (its low 8 bits) and these flags: its index, and
  // its group through group; -1 when none. Searched from the given group (see the .cpp).
  int find_key(int& group, int key, bool alt, bool ctrl, bool shift) const;
};
