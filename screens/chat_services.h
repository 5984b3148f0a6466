// What the in-game chat and diplomacy dialogs ask of the session and the game folder: the
// name a player slot shows, whether the slot's machine is with us, the font a player's row
// is written in, a player's civilisation text, and the taunt files of the taunt folder.
#pragma once

#include <string>
#include <vector>

class KVO_Player;

namespace chat_services {

// The communications state of a slot (0 when there is no session or no such slot).
int slot_state(int slot);
// The slot's machine takes part: state 2 (playing) or 4.
bool slot_present(int slot);
// The name a slot shows: the session's name for a playing slot, else its player's name.
std::string slot_name(int slot);
// 8 (dim) for a player who lost, or in a session whose machine is not present; else 11.
int row_font(const KVO_Player& p, bool present);
// The civilisation's name (category 105).
std::string civilization_text(const KVO_Player& p);
// The colour index (0 to 7) the player is shown in now, -1 without one.
int shown_color(const KVO_Player& p);
// The player's bar among the eight colour bars of "colbar.slp" (0 for a player without a
// colour), in the order the bars are drawn in.
int colour_bar(const KVO_Player* p);

// Closes a dialog over the Game Screen by its name: a game alone that the opener paused
// goes on, and the Game Screen is current again.
void leave_dialog(const char* name, bool was_paused);

struct Taunt {
  int number;
  std::string file;
};
// The taunt files of the program's taunt folder in file-search order: names matching
// "*.mp3" of at least 8 characters, numbered by their first three characters.
std::vector<Taunt> taunt_files();
// Taunts meant for chat (always offered, never in a campaign).
bool is_chat_taunt(int number);
// A taunt's list line: its number right-aligned in three places, then its text.
std::string taunt_line(int number);

}  // namespace chat_services
