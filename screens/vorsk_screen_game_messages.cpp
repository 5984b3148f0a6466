// The Game Screen's texts over the map: the centred status line (pause, waiting), the chat
// lines fed from the chat log, the trigger messages of scenarios (timed or kept until
// cleared, in the colour of their leading tag, and copied into the chat log), and the
// answers of the named yes/no popups the screen and the in-game menu open.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/chat_log.h"
#include "app/vorsk_game.h"
#include "app/vorsk_game_video.h"
#include "comm/kvo_comm_handler.h"
#include "media/kvo_stream_manager.h"
#include "platform/text_compare.h"
#include "platform/window.h"
#include "screens/game_messages.h"
#include "screens/tpnl_btn.h"
#include "world/vorsk_player.h"
#include "view/vorsk_diamond_map_view.h"
#include "ui/pnl_drop.h"
#include "screens/replay_control_set.h"
#include "screens/tpnl_obj.h"
#include "screens/tpnl_inv.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_load_game.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_player.h"

using namespace ui;

// Static, so it belongs to the class and not to one screen object. It is set when a close request
// has been asked about and cleared by a "no" to quitting or closing.
int VORSK_Screen_Game::close_prompt_up = 0;

namespace {

// Asks the communications handler to start the recorded game again.
constexpr int KVO_WM_RESTART_REPLAY = 6092;

VORSK_Game* app() { return the_vorsk_game(); }

std::string text_of(int id) {
  // The buffer starts zeroed, so the result is an empty text if copy_string writes nothing. Its
  // size limits the text.
  char buffer[512] = {};
  host::copy_string(id, buffer, sizeof buffer);
  return buffer;
}

// The colour number of the player a communication slot controls (-1: none).
int slot_colour(int slot) {
  VORSK_Game* g = app();
  // A slot number of 0 or less means that no player is behind the slot. parse_color_tag gets this
  // function as its way from a slot to a colour.
  const int n = g ? g->get_slot_player(slot) : 0;
  KVO_Player* p = n > 0 ? g->get_player_by_index(n) : nullptr;
  return p ? p->get_color_id() : -1;
}

// The chat log's line n of its ring (null when empty).
const char* log_line(int n) {
  if (!the_chat_log) return nullptr;
  // Folds any number into the ring. If the ring had 50 lines, 52 would become 2; -3 % 50 stays -3
  // in C++, so the next line adds 50 and gives 47.
  n %= chat_log::LINES;
  if (n < 0) n += chat_log::LINES;
  return the_chat_log->get_line(n);
}

}  // namespace

// ---- the status line ----------------------------------------------------------------------

void VORSK_Screen_Game::show_status_message(int show, const char* detail, int alternate) {
  if (!status_message) return;
  if (!show) {
    status_message->set_active(0);
    set_redraw(1);
  } else {
    // The alternate text comes before the choice between multiplayer and single player. The detail
    // in brackets is added in multiplayer games only.
    std::string text = text_of(alternate ? 9018 : game_services::multiplayer() ? 9007 : 9008);
    if (game_services::multiplayer() && detail) text += " (" + std::string(detail) + ")";
    status_message->set_text(text.c_str());
    status_message->set_active(1);
    status_message->set_redraw(1);
  }
  if (map_view) map_view->set_redraw(1);
}

void VORSK_Screen_Game::show_pause_message() {
  // A pause that comes from scrolling the map shows no text.
  if (map_view && map_view->paused_by_scrolling) return;
  if (!status_message) return;
  status_message->set_text(text_of(9001).c_str());
  // With the line already up only its text is replaced.
  if (!status_message->get_active()) {
    status_message->set_active(1);
    status_message->set_redraw(1);
  }
  if (map_view) map_view->set_redraw(1);
}

void VORSK_Screen_Game::hide_pause_message() {
  if (status_message && status_message->get_active()) {
    status_message->set_active(0);
    set_redraw(1);
  }
  if (map_view) map_view->set_redraw(1);
}

// ---- the chat lines -----------------------------------------------------------------------

void VORSK_Screen_Game::add_message(const char* text, int kind) {
  // This writes to the log and nothing else. The lines on the screen change when show_chat_lines
  // is called with a log line number.
  if (the_chat_log && text) the_chat_log->add_message(nullptr, text, -1, kind, false);
}

void VORSK_Screen_Game::show_chat_lines(int newest) {
  newest_chat_line = newest;
  // Marked even when there is no room for a line, so that the next scroll through the history
  // starts from this newest line again.
  history_new_line = 1;
  const int count = std::min(chat_line_count, CHAT_LINES);
  if (count <= 0) return;
  int w = 0, h = 0;
  Font_Ref f = host::get_font(11, &w, &h);
  auto show = [&](int panel_index, const char* line) {
    pnl_msg* m = chat_lines[size_t(panel_index)];
    if (!m) return;
    // A null line is shown as empty text and its time set to 0. The shifting below reads that 0 as
    // a panel with nothing to move.
    const game_messages::Tagged_Line t = game_messages::parse_color_tag(line ? line : "", slot_colour);
    m->show_message(3, t.text.c_str(), t.colour, 0, f, w, h, -1, nullptr, -1);
    if (!line) m->set_show_time(0);
  };
  if (!chat_lines_filled) {
    for (int i = 0; i < count; ++i) show(i, nullptr);
    for (int i = 0; i < count; ++i) show(count - 1 - i, log_line(newest - i));
    chat_lines_filled = 1;
    return;
  }
  // Each new line pushes the shown ones up; lines whose time ran out stay empty.
  for (int i = 0; i + 1 < count; ++i) {
    pnl_msg* below = chat_lines[size_t(i + 1)];
    // Going from the top down, each panel is read before its own content is replaced. An expired
    // line is not moved up.
    if (!below || !chat_lines[size_t(i)] || below->get_show_time() == 0 || !below->get_shown()) continue;
    // show_message sets a time of its own, so the line's time is read before the move and put back
    // after it. Otherwise each new message would renew the time of all the older ones.
    const uint32_t time = below->get_show_time();
    show(i, log_line(i + newest - count + 1));
    chat_lines[size_t(i)]->set_show_time(time);
  }
  show(count - 1, log_line(newest));
  if (chat_lines_shown < count - 1) ++chat_lines_shown;
}

// Turns the chat lines into a page of the log, older for a negative direction and newer otherwise.
// history_top and history_bottom are the log numbers at the two ends of the page. The next page
// starts with the line at the end of the last one, so two pages share a line.
void VORSK_Screen_Game::scroll_message_history(int direction) {
  const int count = std::min(chat_line_count, CHAT_LINES);
  if (count <= 0 || !the_chat_log) return;
  // On first use, or when a message has come in since, both ends are set to the newest line, so
  // browsing does not go on from an old place.
  if (history_new_line || history_first_use) {
    history_new_line = history_first_use = 0;
    history_top = history_bottom = std::max(newest_chat_line, 0);
  }
  int w = 0, h = 0;
  Font_Ref f = host::get_font(11, &w, &h);
  auto show = [&](int panel_index, const char* text, uint8_t colour) {
    if (pnl_msg* m = chat_lines[size_t(panel_index)]) {
      m->show_message(3, text, colour, 0, f, w, h, -1, nullptr, -1);
      if (!*text) m->set_show_time(0);
    }
  };
  for (int i = 0; i < count; ++i) show(i, "", 255);
  // A log line as the wrap panel breaks it (one empty line when it is missing).
  auto wrapped = [&](const char* line, uint8_t& colour) {
    std::vector<std::string> out;
    const game_messages::Tagged_Line t = game_messages::parse_color_tag(line, slot_colour);
    colour = t.colour;
    // The wrap panel is borrowed to break the line: the text is set, the pieces are read back, and
    // the panel is emptied when the page is done. The result holds at least one piece, so every
    // log line takes up a panel and the loops below come to an end.
    if (chat_area) {
      chat_area->set_text(t.text.c_str());
      for (int k = 0; k < chat_area->get_line_count(); ++k)
        out.emplace_back(chat_area->get_line_text(k) ? chat_area->get_line_text(k) : "");
    }
    if (out.empty()) out.push_back(t.text);
    return out;
  };
  const bool wrapped_log = the_chat_log->has_wrapped() != 0;
  if (direction < 0) {
    history_bottom = history_top;
    int i = history_top;
    for (int p = count - 1; p >= 0;) {
      if (i < 0) {
        if (!wrapped_log) break;
        i += chat_log::LINES;
      }
      if (const char* line = the_chat_log->get_line(i)) {
        // Noted before the pieces are shown, since the line may not fit. Of three pieces with two
        // panels left only the last two appear, and the next older page begins with the same line
        // at its bottom.
        history_top = i;
        uint8_t colour = 255;
        const std::vector<std::string> lines = wrapped(line, colour);
        for (auto it = lines.rbegin(); it != lines.rend() && p >= 0; ++it) show(p--, it->c_str(), colour);
      } else {
        // An empty place in the log costs one panel, so the walk ends even when it meets nothing
        // else.
        --p;
      }
      --i;
    }
  } else {
    history_top = history_bottom;
    int i = history_bottom;
    for (int p = 0; p < count;) {
      // The mirror of the walk back: past the last place it continues at 0 if the ring has
      // wrapped, and fills the panels from the top.
      if (i >= chat_log::LINES) {
        if (!wrapped_log) break;
        i -= chat_log::LINES;
      }
      if (const char* line = the_chat_log->get_line(i)) {
        history_bottom = i;
        uint8_t colour = 255;
        for (const std::string& l : wrapped(line, colour)) {
          if (p >= count) break;
          show(p++, l.c_str(), colour);
        }
      } else {
        ++p;
      }
      ++i;
    }
  }
  if (chat_area) chat_area->set_text("");
}

int VORSK_Screen_Game::handle_user_command(uintptr_t wparam, intptr_t lparam) {
  switch (int(wparam)) {
    // The game goes on to tell the players who paused: the screen only shows the state.
    case KVO_WM_COMM_PAUSED: show_pause_message(); return 0;
    case KVO_WM_COMM_RESUMED: hide_pause_message(); return 0;
    case int(CHAT_RECEIVED):
    // lparam is the log number of the newest line, which show_chat_lines takes as it is.
    case int(KVO_WM_CHAT_NOTICE): show_chat_lines(int(lparam)); return 1;
    default: return 0;
  }
}

// ---- trigger messages ---------------------------------------------------------------------

void VORSK_Screen_Game::show_trigger_message(const char* text, int, int seconds, int index, const char* sound) {
  if (index < 0 || index >= TRIGGER_LINES || !trigger_messages[size_t(index)]) return;
  pnl_msg* line = trigger_messages[size_t(index)];
  // An empty text is the way to clear a line, and nothing is logged for it.
  if (!text || !*text) {
    clear_trigger_message(index);
    return;
  }
  const game_messages::Tagged_Line tagged = game_messages::parse_trigger_tag(text);
  // The log gets the text without its leading tag and keeps it after the line on the map is
  // cleared.
  add_message(tagged.text.c_str(), 2);
  int w = 0, h = 0;
  Font_Ref f = host::get_font(11, &w, &h);
  // show_message takes milliseconds, so 5 seconds become 5000. With 0 or fewer seconds the line
  // has no time limit and stays until it is cleared or replaced.
  if (seconds >= 1)
    line->show_message(3, tagged.text.c_str(), tagged.colour, 0, f, w, h, seconds * 1000, sound, 2);
  else
    line->show_message(0, tagged.text.c_str(), tagged.colour, 0, f, w, h, -1, sound, 2);
}

void VORSK_Screen_Game::clear_trigger_message(int index) {
  if (index < 0 || index >= TRIGGER_LINES || !trigger_messages[size_t(index)]) return;
  trigger_messages[size_t(index)]->show_message(0, "", 255, 0, nullptr, 0, 0, -1, nullptr, -1);
}

// ---- rollover help -------------------------------------------------------------------------

namespace {

std::string help_text_of(int id) {
  // One byte more than the limit leaves room for the terminator, and the vector starts zeroed.
  std::vector<char> buffer(game_messages::HELP_LIMIT + 1);
  host::copy_string(id, buffer.data(), int(buffer.size()));
  return buffer.data();
}

// What a production button's object costs the local player, as "Food: 50  Carbon: 20".
std::string cost_of(int master) {
  auto* p = dynamic_cast<VORSK_Player*>(game_services::local_player());
  // The master is handed on as an int16_t, so numbers outside 0 to 0x7fff are refused before the
  // cast could change them.
  if (!p || master < 0 || master > 0x7fff) return {};
  // The types start at -1 so that places the call leaves alone are skipped. Types 0 and 2 with
  // amounts 50 and 20 give two entries, named by strings 4301 and 4303 and parted by two spaces.
  std::array<int16_t, 3> types{{-1, -1, -1}}, amounts{};
  p->get_cost_breakdown(int16_t(master), nullptr, types, amounts, 1.0f);
  std::string out;
  for (size_t i = 0; i < 3; ++i) {
    if (types[i] < 0 || types[i] > 3) continue;
    if (!out.empty()) out += "  ";
    out += text_of(4301 + types[i]) + ": " + std::to_string(amounts[i]);
  }
  return out;
}

bool has_cost_tag(std::string_view help) {
  constexpr std::string_view tag = "<cost>";
  for (size_t i = 0; i + tag.size() <= help.size(); ++i)
    if (platform::equal_no_case(help.substr(i, tag.size()), tag)) return true;
  return false;
}

}  // namespace

// Asks the panels in a fixed order and takes the first that has something under the pointer:
// mini-map, map, object panel, resource bar, the replay's player list, command buttons, replay
// buttons. Without a hit the result has no panel, and update_rollover_help takes that as a sign to
// hide the help.
game_messages::Rollover_Help VORSK_Screen_Game::find_rollover_help(int x, int y) {
  game_messages::Rollover_Help r;
  if (x < 0 || y < 0 || x >= get_width() || y >= get_height()) return r;
  const bool extended = help_mode != 0;
  int value1 = 0, value2 = 0, flag = 0, id = -1, name_id = -1;
  char text[2] = {};
  // Captures by reference, so it reports the values that the help query just before it has
  // written.
  auto from_panel = [&](const void* p) {
    r.panel = p;
    r.value1 = value1, r.value2 = value2;
    r.rich = flag != 0;
    r.id1 = id;
    return r;
  };
  if (mini_map && mini_map->get_active() && mini_map->is_inside(x, y)) {
    r.panel = mini_map;
    r.rich = extended;
    r.id1 = extended ? 43000 : 42000;
    return r;
  }
  if (map_view && map_view->get_active() && map_view->get_help_info(x, y, &value1, &value2, &flag, &id, text, 2))
    return from_panel(map_view);
  if (object_panel && object_panel->get_active() &&
      object_panel->get_object_help_info(x, y, &value1, &value2, &flag, &id, &name_id, text, 2)) {
    from_panel(object_panel);
    r.id2 = name_id;
    return r;
  }
  if (resources && resources->get_active() && resources->get_help_info(x, y, &value1, &value2, &flag, &id, text, 2))
    return from_panel(resources);
  const bool replaying = replay_controls && replay_controls->get_active();
  if (replaying)
    if (pnl_drop* list = replay_controls->players(); list && list->get_active() && list->is_inside(x, y)) {
      r.panel = list;
      r.rich = extended;
      r.id1 = extended ? 90108 : 90008;
      return r;
    }
  for (tpnl_btn* b : buttons) {
    const int code = b ? b->state_values[0] : 0;
    // Code 0 marks a button without a command. The test is on the button's picture, not its whole
    // rectangle.
    if (!b || !b->get_active() || !b->shown || code == 0 || !b->is_inside_picture(x, y)) continue;
    r.panel = b;
    if (!extended) {
      r.text = b->get_rollover_text();
      return r;
    }
    // In help mode the button's second text comes first, then the string of its help id. If both
    // are empty, the short rollover text is used and the help stays plain.
    std::string help = b->get_second_text();
    if (help.empty() && b->get_help_string_id() >= 0) help = help_text_of(b->get_help_string_id());
    if (help.empty()) {
      r.text = b->get_rollover_text();
      return r;
    }
    r.rich = true;
    if (code == 17 || code == 18 || code == 19 || code == 173) {
      // The button's object goes into value1, which update_rollover_help compares. The same button
      // with another object therefore counts as something new under the pointer.
      r.value1 = r.extra2 = b->state_values2[0];
      // Code 17 marks itself through extra1 and returns before the cost is added.
      if (code == 17) {
        r.extra1 = 1;
        r.text = help;
        return r;
      }
      // The rich box fills a cost tag from the reported value: such a help shows the price
      // already, and a second one after it would say it twice.
      if (!has_cost_tag(help))
        if (const std::string cost = cost_of(r.value1); !cost.empty())
          help += " " + format_text(text_of(19732), cost.c_str());
    }
    r.text = help;
    return r;
  }
  if (replaying)
    for (int c = replay_controls::FOLLOW_VIEW; c < replay_controls::CONTROL_COUNT; ++c) {
      auto* b = dynamic_cast<pnl_btn*>(replay_controls->control(replay_controls::Control(c)));
      // The controls also include some that are not buttons; the cast leaves them out.
      if (!b || !b->get_active() || !b->is_inside(x, y)) continue;
      auto* t = dynamic_cast<tpnl_btn*>(b);
      const std::string name = t ? t->get_rollover_text() : std::string();
      const int help_id = b->get_help_string_id();
      r.panel = b;
      r.text = extended && help_id >= 0 ? help_text_of(help_id) : name;
      r.rich = extended && !r.text.empty();
      // When the help string turns out empty, the name is shown as plain text instead.
      if (r.text.empty()) r.text = name, r.rich = false;
      return r;
    }
  return r;
}

bool VORSK_Screen_Game::is_replay_button(const void* p) const {
  // The pointer is only compared with those of the controls, not read through.
  if (!p || !replay_controls || !replay_controls->get_active()) return false;
  for (int c = replay_controls::FOLLOW_VIEW; c < replay_controls::CONTROL_COUNT; ++c)
    if (p == replay_controls->control(replay_controls::Control(c)) &&
        dynamic_cast<const pnl_btn*>(replay_controls->control(replay_controls::Control(c))))
      return true;
  return false;
}

void VORSK_Screen_Game::hide_rollover_help() {
  // The line is cleared only while rollover help is up, so a message from elsewhere is left alone.
  if (rollover.shown()) map_message->clear_message();
  if (rollover_box) rollover_box->set_active(0);
}

void VORSK_Screen_Game::update_rollover_help() {
  const bool forced = rollover_changed != 0;
  // Reset at once: a forced refresh counts for one call, even if that call returns early below.
  rollover_changed = 0;
  VORSK_Game* g = app();
  // Help follows the pointer only while the game's window is the one in front.
  if (!g || !g->application_active || !map_view || !map_message || the_panel_system.get_modal_panel() ||
      get_focused_child() != map_view)
    return;
  int x = 0, y = 0;
  g->get_mouse_position(&x, &y);
  const game_messages::Rollover_Help help = find_rollover_help(x, y);
  const uint32_t now = host::now_ms();
  if (!help.panel) {
    hide_rollover_help();
    rollover.update(nullptr, false, x, y, now, forced);
    return;
  }
  // Help from the map or the mini-map does not carry on to the next thing at once.
  const bool carries_over = help.panel != map_view && help.panel != mini_map;
  // The panel alone is not enough: over the map it stays the same while the values tell one thing
  // from the next. On a change the old help goes at once, even if the new one is not due yet.
  const bool changed = help.panel != rollover_panel || help.value1 != rollover_value1 ||
                       help.value2 != rollover_value2;
  if (changed) hide_rollover_help();
  rollover_panel = help.panel, rollover_value1 = help.value1, rollover_value2 = help.value2;
  if (!rollover.update(help.panel, help.value1, help.value2, carries_over, x, y, now,
                       forced || (changed && is_replay_button(help.panel))))
    return;
  const std::string text = game_messages::rollover_text(help, help_text_of);
  // With no text both places for help are emptied, and the rollover state is withdrawn along with
  // them so that the two agree.
  if (text.empty()) {
    map_message->clear_message();
    if (rollover_box) rollover_box->set_active(0);
    rollover.withdraw();
    return;
  }
  // Rich help goes to the box, plain help to the message line, and each branch takes down the
  // other so that they are not up together. Without a box, rich help falls back to the line.
  if (help.rich && rollover_box) {
    map_message->clear_message();
    // The box shows the help's tags (the name in bold, the costs and other values of the
    // research or prototype) filled in.
    rollover_box->set_tagged_text(text.c_str(), help.extra2, help.extra1);
    rollover_box->set_active(1);
    rollover_box->set_redraw(1);
  } else {
    if (rollover_box) rollover_box->set_active(0);
    int w = 0, h = 0;
    Font_Ref f = host::get_font(11, &w, &h);
    map_message->show_message(0, text.c_str(), 255, 0, f, w, h, -1, nullptr, -1);
  }
}

// ---- the named popups ---------------------------------------------------------------------

bool VORSK_Screen_Game::answer_popup(panel* from, int answer) {
  static constexpr const char* NAMES[] = {"RestartReplayDlg", "RestartDialog",    "QuitGameDialog",
                                          "CloseProgramDialog", "ResignDialog", "QuitAndLoadDialog"};
  const char* name = from ? from->get_name() : nullptr;
  int which = -1;
  for (int i = 0; name && i < int(std::size(NAMES)); ++i)
    if (std::strcmp(name, NAMES[i]) == 0) which = i;
  if (which < 0) return false;
  VORSK_Game* g = app();
  if (g && g->stream_manager) g->stream_manager->close_all();
  the_panel_system.set_current_panel("Game Screen", 0);
  // The Game Screen is made current before the popup goes. From here on the popup is gone, so
  // neither its pointer nor its name may be used; the text in NAMES stays valid.
  ui::destroy_panel(NAMES[which]);
  const bool yes = answer == 0;
  if (!yes) {
    // After a "no" to quitting or closing, the next close request has to ask again.
    if (which == 2 || which == 3) close_prompt_up = 0;
    // The popup paused a game alone; it resumes unless it was paused before.
    if (g && g->is_single_player() == 1 && !g->auto_paused_state) g->set_pause(0, 0);
    return true;
  }
  switch (which) {
    case 0:
      if (g && g->comm_handler) g->comm_handler->post_window_message(KVO_WM_RESTART_REPLAY);
      break;
    case 1:
      if (g) g->restart_game();
      break;
    case 2:
      // Quitting ends the game as a game over does: the Achievements Screen, then the menus.
      if (g) ::handle_game_over(*g);
      break;
    case 3:
      // The flag close_prompt_up is still set here, so handle_message passes this request on to
      // the base class instead of asking a second time.
      if (g && g->main_window) platform::send_message(g->main_window, platform::WM_CLOSE, 0, 0);
      break;
    case 4:
      if (KVO_Player* p = game_services::local_player()) {
        resigned = 1;
        p->send_resign_command(p->player_number, p->player_number);
      }
      break;
    case 5: {
      auto* load = new VORSK_Screen_Load_Game();
      // A load screen that failed to build is deleted here and the Game Screen stays current. One
      // that succeeded is made current by its name.
      if (load->error) delete load;
      else the_panel_system.set_current_panel("Load Saved Game Screen", 0);
      break;
    }
  }
  return true;
}
