// What the Game Screen's command area reads, in one place: the command-button fields of a
// prototype (button position, hotkey id, icon offset), which the prototype records do not
// hold and are kept here; the game objects' production, gather-point, stance and formation
// state, read from the buildings and units; the application's texts of the command names
// and the cost refusals; and the display name of a key.
#pragma once

#include <cstdint>
#include <string>

class KVO_Master_Static_Object;
class KVO_Static_Object;

namespace command_data {

// A prototype's command-button fields. Position: 1-15 slots 0-14, 17-31 slots 0-14 again,
// any other value below 230 slot 0, 230 and above never offered (0 is the record's "none").
struct Master_Buttons {
  int position = 0;
  int hotkey_id = 0;
  int icon_offset = 0;
};
Master_Buttons master_buttons(const KVO_Master_Static_Object* m);
// The slot of a button position, -1 when it is never offered.
int button_slot(int position);
// A prototype holds units (its holding byte) and sets a gather point (its gather-point byte).
bool holds_units(const KVO_Master_Static_Object* m);
bool has_gather_point_byte(const KVO_Master_Static_Object* m);

// The game objects' state the command area polls (the game's buildings and units fill it).
int production_queue_count(KVO_Static_Object* o);
bool gather_point(KVO_Static_Object* o, float& x, float& y, float& z, int32_t& target_id);
int stance(KVO_Static_Object* o);          // -1 without a unit AI
int formation_type(KVO_Static_Object* o);  // 2 without a formation
bool two_state_flag(KVO_Static_Object* o);
bool call_in_byte(KVO_Static_Object* o);

// The command name of an action code (value fills the market formats); empty when none.
std::string command_name(int code, int value);
// The text of a cost refusal: code 1 with the lacking resource type, or a numbered reason.
std::string cost_refusal(int blocking);
// The display name of a key with its modifiers ("Ctrl+A", "F5"); empty for no key.
std::string key_name(int key, bool alt, bool shift, bool ctrl);

}  // namespace command_data
