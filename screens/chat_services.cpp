// The session and folder services of the in-game chat and diplomacy dialogs.
#include "screens/chat_services.h"

#include <cstdio>
#include <cstdlib>

#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "media/kvo_color_table.h"
#include "platform/files.h"
#include "ui/panel_ez.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "world/kvo_player.h"

namespace chat_services {

// Answers the chat and diplomacy dialogs' questions about slots, players and taunts, and closes
// such a dialog. The functions keep no state: each looks up the current game when it needs one and
// falls back to a plain value, such as 0 or an empty text, when there is none. Slots lead to
// players through the game's slot table, and a player's colour leads to a bar through shown_color.
int slot_state(int slot) {
  VORSK_Game* g = the_vorsk_game();
  return g && g->comm_handler ? g->comm_handler->get_player_state(slot) : 0;
}

bool slot_present(int slot) {
  const int s = slot_state(slot);
  return s == 2 || s == 4;
}

std::string slot_name(int slot) {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return "";
  KVO_Comm_Handler* h = g->comm_handler;
  // The handler's name is read only for a valid slot in state 2; any other slot goes through the
  // player lookup below.
  if (h && h->valid(slot) && h->get_player_state(slot) == 2) return h->name[size_t(slot)];
  KVO_Player* p = g->get_player_by_index(g->get_slot_player(slot));
  return p ? p->name : "";
}

int row_font(const KVO_Player& p, bool present) {
  VORSK_Game* g = the_vorsk_game();
  if (p.game_status == 2) return 8;
  if (g && g->is_multiplayer()) return present ? 11 : 8;
  return 11;
}

std::string civilization_text(const KVO_Player& p) {
  VORSK_Game* g = the_vorsk_game();
  char buffer[256] = {};
  if (g) g->get_error_text(105, p.civilization, 0, buffer, int(sizeof buffer));
  return buffer;
}

int shown_color(const KVO_Player& p) {
  KVO_Color_Table* t = p.display_color ? p.display_color : p.own_color;
  return t ? t->get_id() : -1;
}

int colour_bar(const KVO_Player* p) {
  static constexpr int BAR_OF_COLOUR[8] = {0, 1, 2, 4, 6, 7, 3, 5};
  const int c = p ? shown_color(*p) : -1;
  // The range test keeps -1, and any colour id past the table's end, from indexing it; both give
  // bar 0.
  return c >= 0 && c < 8 ? BAR_OF_COLOUR[c] : 0;
}

void leave_dialog(const char* name, bool was_paused) {
  VORSK_Game* g = the_vorsk_game();
  // The pause is lifted only in a game alone that was running before the dialog opened.
  if (g && g->is_single_player() == 1 && !was_paused) g->set_pause(0, 0);
  the_panel_system.set_current_panel("Game Screen", 0);
  ui::destroy_panel(name);
}

std::vector<Taunt> taunt_files() {
  VORSK_Game* g = the_vorsk_game();
  const std::string folder = g && g->prog_info ? g->prog_info->folder(program_info::TAUNT_FOLDER) : "taunt\\";
  std::vector<Taunt> out;
  for (const platform::File_Info& f : platform::list_directory(folder + "*.mp3")) {
    if (f.is_directory || f.name.size() < 8) continue;
    // atoi stops at the first character that is no digit, so "042" gives 42 and "7 a" gives 7.
    out.push_back({std::atoi(f.name.substr(0, 3).c_str()), f.name});
  }
  return out;
}

bool is_chat_taunt(int n) { return (n >= 3 && n <= 6) || (n >= 31 && n <= 38) || n == 42; }

std::string taunt_line(int number) {
  char text[256] = {};
  ui::host::copy_string(7109 + number, text, sizeof text);
  char line[300];
  std::snprintf(line, sizeof line, "%3d) %s", number, text);
  return line;
}

}  // namespace chat_services
