// The quick message strip and the chat sending rules.
#include "screens/chat_dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "app/core/chat_log.h"
#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "media/kvo_color_table.h"
#include "platform/files.h"
#include "screens/game_messages.h"
#include "ui/panel_ez.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_txt.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

namespace chat {

// ---- the session and the game folder ----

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
  // valid guards the index into the handler's names. A slot in state 4 counts as present but still
  // shows its player's name, as only state 2 takes the session's.
  if (h && h->valid(slot) && h->get_player_state(slot) == 2) return h->name[size_t(slot)];
  KVO_Player* p = g->get_player_by_index(g->get_slot_player(slot));
  return p ? p->name : "";
}

int row_font(const KVO_Player& p, bool present) {
  VORSK_Game* g = the_vorsk_game();
  // Tested first, so a player who lost is dim in a game alone too, where present is otherwise
  // ignored.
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
  // Indexed by colour, giving the bar: colour 3 is bar 4 and colour 6 is bar 3.
  static constexpr int BAR_OF_COLOUR[8] = {0, 1, 2, 4, 6, 7, 3, 5};
  const int c = p ? shown_color(*p) : -1;
  return c >= 0 && c < 8 ? BAR_OF_COLOUR[c] : 0;
}

void leave_dialog(const char* name, bool was_paused) {
  VORSK_Game* g = the_vorsk_game();
  if (g && g->is_single_player() == 1 && !was_paused) g->set_pause(0, 0);
  the_panel_system.set_current_panel("Game Screen", 0);
  ui::destroy_panel(name);
}

std::vector<Taunt> taunt_files() {
  VORSK_Game* g = the_vorsk_game();
  const std::string folder = g && g->prog_info ? g->prog_info->folder(program_info::TAUNT_FOLDER) : "taunt\\";
  std::vector<Taunt> out;
  for (const platform::File_Info& f : platform::list_directory(folder + "*.mp3")) {
    // Three digits and ".mp3" make seven characters, so a name needs at least one more between
    // them. A name that does not start with a number is still listed, as taunt 0.
    if (f.is_directory || f.name.size() < 8) continue;
    out.push_back({std::atoi(f.name.substr(0, 3).c_str()), f.name});
  }
  return out;
}

bool is_chat_taunt(int n) { return (n >= 3 && n <= 6) || (n >= 31 && n <= 38) || n == 42; }

std::string taunt_line(int number) {
  char text[256] = {};
  // Taunt texts are numbered in step with the taunts: taunt 42 reads text 7151 and gives a line
  // starting " 42) ".
  ui::host::copy_string(7109 + number, text, sizeof text);
  char line[300];
  std::snprintf(line, sizeof line, "%3d) %s", number, text);
  return line;
}

// ---- the chat lines ----

std::array<char, 9> line_recipients(const std::string& text, const std::array<int, 9>& log_flags,
                                    const std::function<bool(int)>& has_player,
                                    const std::function<bool(int)>& ally) {
  std::array<char, 9> out{};
  // An empty line has no prefix and so falls back to the chat log's recipients.
  const char first = text.empty() ? 0 : text[0];
  for (int slot = 1; slot <= 9; ++slot) {
    bool yes = log_flags[size_t(slot - 1)] != 0;
    if (first == ';' || first == '#' || first == '*') {
      const bool player = has_player && has_player(slot);
      const bool friendly = player && ally && ally(slot);
      // friendly implies player, so ';' and '#' split between them the slots that '*' reaches.
      // With players in slots 1 to 3 and ally true for 1 and 2, ';' marks 1 and 2, '#' marks 3,
      // and '*' marks all three.
      yes = first == ';' ? friendly : first == '#' ? player && !friendly : player;
    }
    out[size_t(slot - 1)] = yes ? 'Y' : 'N';
  }
  return out;
}

// Returns a reference to one shared function, so assigning to the result redirects every later
// line until it is assigned again.
Line_Sender& line_sender() {
  static Line_Sender sender = [](int from, const std::array<char, 9>& to, const std::string& text) {
    VORSK_Game* g = the_vorsk_game();
    if (g && g->comm_handler) g->comm_handler->TXChat(from, to.data(), text);
  };
  return sender;
}

void send_chat_text(const std::string& text) {
  VORSK_Game* g = the_vorsk_game();
  KVO_Comm_Handler* h = g ? g->comm_handler : nullptr;
  // Calling an empty std::function throws, so a cleared sender drops the line here. A replaced
  // sender still needs a communications handler, which supplies the sender's number below.
  if (!h || !line_sender()) return;
  KVO_Game_World* w = g->world;
  // Without a local player no slot counts as an ally: ';' then reaches nobody and '#' reaches each
  // slot with a player.
  KVO_Player* me = w ? w->get_player(w->local_player) : nullptr;
  std::array<int, 9> flags{};
  // Without a chat log the flags stay 0, so a line without a prefix is marked 'N' for all nine
  // slots.
  for (int slot = 1; slot <= 9; ++slot) flags[size_t(slot - 1)] = the_chat_log ? the_chat_log->get_recipient(slot) : 0;
  auto player_of = [g](int slot) { return g->get_slot_player(slot); };
  // The prefix only selects recipients; the text is handed on with it still in place.
  const std::array<char, 9> to = line_recipients(
      text, flags, [&](int slot) { return player_of(slot) > 0; },
      [&](int slot) { return me && me->is_ally(player_of(slot)); });
  line_sender()(h->get_my_player_number(), to, text);
}

std::string strip_chat_markup(const std::string& text) {
  // The Game Screen's chat lines read the same markup: only at the start of the line.
  return game_messages::parse_color_tag(text.c_str(), nullptr).text;
}

bool consumed_as_code(const std::string& text) {
  VORSK_Game* g = the_vorsk_game();
  if (!g || !g->world) return false;
  return g->check_cheat(g->world->local_player, text.c_str()) != 0;
}

}  // namespace chat

SendQuickMessageDialog::SendQuickMessageDialog(panel* opener) : dialog_panel("Send Quick Message Dialog") {
  VORSK_Game* g = the_vorsk_game();
  // Kept for close, which must not resume a game that was already paused.
  was_paused = g && g->auto_paused_state != 0;
  auto* ez = dynamic_cast<panel_ez*>(opener);
  // Each early return leaves the controls not yet made at null, which is why close and action test
  // input before using it.
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, 540, 35, ez ? ez->get_popup_info_name() : "",
             ez ? ez->get_popup_info_id() : -1, 1))
    return;
  if (!create_label_by_id(this, &label, 9832, 5, 5, 120, 25, 4, 1, 1, 0)) return;
  // The new input starts with the input method open or closed as the previous strip left it.
  if (!create_edit(this, &input, "", chat::MAX_LINE, 0, 130, 5, 405, 25, 11, 1, saved_ime_open(), 1)) return;
  set_focused_child(input);
}

SendQuickMessageDialog::~SendQuickMessageDialog() {
  delete label;
  delete input;
}

int& SendQuickMessageDialog::saved_ime_open() {
  // Outlives the dialog, which is made anew each time; the first strip starts with it closed.
  static int open = 0;
  return open;
}

void SendQuickMessageDialog::close() {
  // Must come before leave_dialog, which destroys the panel and the input with it.
  if (input) saved_ime_open() = input->is_ime_open();
  chat::leave_dialog("Send Quick Message Dialog", was_paused);
}

intptr_t SendQuickMessageDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (input && from == input && (code == 0 || code == 1)) {
    // Only code 0 takes the text over; code 1 leaves the line empty, so the strip closes without
    // sending.
    std::string line = code == 0 && input->get_text() ? input->get_text() : "";
    if (line.size() > size_t(chat::MAX_LINE)) line.resize(size_t(chat::MAX_LINE));
    // The code check runs before sending, so a line taken as a code never reaches the other
    // players.
    if (!line.empty() && !chat::consumed_as_code(line)) chat::send_chat_text(line);
    // The dialog is destroyed in here, so no member may be used afterwards.
    close();
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

int SendQuickMessageDialog::handle_mouse_down(int button, int x, int y, int control, int shift) {
  // A click beside the strip leaves it as Escape does.
  if (!is_inside(x, y)) {
    close();
    return 1;
  }
  return panel_ez::handle_mouse_down(button, x, y, control, shift);
}
