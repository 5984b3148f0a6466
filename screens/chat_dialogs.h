// The chat the local player writes during a game: the one-line quick message strip ("Send
// Quick Message Dialog") and the rules shared by the chat dialogs for sending a line and
// for showing a chat log line without its markup.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialog_panel.h"

class KVO_Player;
class pnl_edit;
class pnl_txt;

namespace chat {

// ---- what the chat and diplomacy dialogs read of the session and the game folder: the
// name a player slot shows, whether the slot's machine is with us, the font a player's row
// is written in, a player's civilisation text, and the taunt files of the taunt folder.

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

// ---- the chat lines ----

constexpr int MAX_LINE = 65;   // characters the chat inputs take

// The nine recipient flags ('Y' or 'N', slots 1 to 9) of one line: a leading ';' sends it to
// the allies only, '#' to the others, '*' to every slot with a player; any other line goes
// to the recipients set in the chat log. has_player and ally tell of a slot 1 to 9.
std::array<char, 9> line_recipients(const std::string& text, const std::array<int, 9>& log_flags,
                                    const std::function<bool(int slot)>& has_player,
                                    const std::function<bool(int slot)>& ally);
// Sends a line from the local player through the communications handler.
void send_chat_text(const std::string& text);
// Where send_chat_text hands a line (sender, recipient flags, text): by default the
// communications handler. Tests replace it to see what was sent.
using Line_Sender = std::function<void(int sender, const std::array<char, 9>& to, const std::string& text)>;
Line_Sender& line_sender();
// A chat log line as the history shows it: a leading colour tag or sender marker removed,
// cut to a chat line's bounded length.
std::string strip_chat_markup(const std::string& text);
// Hands a typed line to the game's code check; true when it was a code (and is not sent).
bool consumed_as_code(const std::string& text);

}  // namespace chat

class SendQuickMessageDialog : public dialog_panel {
 public:
  explicit SendQuickMessageDialog(panel* opener);
  ~SendQuickMessageDialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;

  pnl_txt* label = nullptr;
  pnl_edit* input = nullptr;
  bool was_paused = false;   // the game was paused before the opener paused it
  // The input method's open state the strip's input had when it last closed.
  static int& saved_ime_open();

 private:
  void close();
};
