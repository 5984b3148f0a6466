// The Main Menu's multiplayer page over TCP/IP: hosting a new game hands over to the MP
// Setup Screen at once; joining finds the sessions on the local network (and this machine),
// joins the first, and hands over when the host gives this player its number.
#include <string>

#include "app/core/kvo_game_info.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "comm/kvo_mp_saved_games.h"
#include "screens/address_list_dialog.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_main_menu.h"
#include "ui/panel_system.h"

namespace {

VORSK_Game* the_game_layer() { return the_vorsk_game(); }

std::string profile_name(VORSK_Game* g) {
  const KVO_Player_Profile* p = g->game_info ? g->game_info->get_profile() : nullptr;
  return p ? p->name : std::string();
}

std::string text_of(VORSK_Game* g, int id) {
  char b[512] = {};
  g->copy_string(id, b, sizeof b);
  return b;
}

// The Main Menu hands over to the MP Setup Screen and goes.
void hand_over(VORSK_Game* g) {
  if (!g->show_mp_setup_after_launch()) return;
  ui::destroy_panel("Main Menu");
}

}  // namespace

void VORSK_Screen_Main_Menu::host_new_game() {
  VORSK_Game* g = the_game_layer();
  KVO_Comm_Handler* h = g ? g->comm_handler : nullptr;
  stop_menu_music();
  if (!h) return;
  h->unlink_to_level(2);
  g->set_multiplayer(0);
  g->set_campaign_kind(0);
  g->set_wait_cursor();
  g->set_multiplayer(1);
  h->set_service_guid(platform::DPSPGUID_TCPIP);
  h->restore = false;
  const std::string me = profile_name(g);
  h->set_my_player_name(me);
  const std::string session = format_text(text_of(g, 9237), me.c_str());
  h->set_session_name(session, false);  // the save header's game name
  h->set_session_name(session, true);
  g->show_status_screen(1219, 0, 0, 0, 0);
  if (h->open_connection(true, nullptr) != platform::DP_OK ||
      h->host_session(comm_new_guid(), 0, false) != platform::DP_OK) {
    h->unlink_to_level(2);
    g->set_multiplayer(0);
    the_panel_system.set_current_panel("Main Menu", 0);
    ui::destroy_panel("Status Screen");
    g->set_arrow_cursor();
    return;
  }
  hand_over(g);
}

int VORSK_Screen_Main_Menu::host_restored_game(const std::string& file) {
  VORSK_Game* g = the_game_layer();
  KVO_Comm_Handler* h = g ? g->comm_handler : nullptr;
  if (!h) return 0;
  h->unlink_to_level(2);
  g->set_multiplayer(0);
  g->set_campaign_kind(0);
  g->set_multiplayer(1);
  h->set_service_guid(platform::DPSPGUID_TCPIP);
  g->set_wait_cursor();
  return host_restored_session(file);
}

int VORSK_Screen_Main_Menu::host_restored_session(const std::string& file) {
  VORSK_Game* g = the_game_layer();
  KVO_Comm_Handler* h = g ? g->comm_handler : nullptr;
  if (!h) return 0;
  g->set_wait_cursor();
  g->show_status_screen(1219, 0, 0, 0, 0);
  auto failed = [&] {
    h->set_restore_game(false);
    h->unlink_to_level(2);
    g->set_multiplayer(0);
    the_panel_system.set_current_panel("Main Menu", 0);
    ui::destroy_panel("Status Screen");
    g->set_arrow_cursor();
    popup_ok_dialog_by_id(9645, nullptr, 450, 100, 1);
    return 0;
  };
  if (!h->load_restore_header(file)) return failed();
  const MP_Save_Header& header = h->session_header;
  const int me = header.local_player;
  const std::string& saved_name = me >= 1 && me < 10 ? header.players[std::size_t(me)].name : header.local_name;
  h->set_my_player_name(saved_name.empty() ? header.local_name : saved_name);
  h->set_restore_session_name(header.game_name, header.save_checksum);
  if (h->open_connection(true, nullptr) != platform::DP_OK ||
      h->host_session(h->session_guid_of_header(), header.save_checksum, false) != platform::DP_OK)
    return failed();
  h->set_restore_game(true);
  if (!g->show_restore_setup(file)) return failed();
  ui::destroy_panel("Main Menu");
  return 1;
}

int VORSK_Screen_Main_Menu::join_refusal_text(int result) {
  // 1 no connection, 2 still connecting, 3 the game is full, 5 no player made; any other
  // failure has the general text.
  static const int REFUSED[] = {0, 12114, 12115, 12116, 12117, 12118};
  return result >= 1 && result <= 5 ? REFUSED[result] : 12117;
}

void VORSK_Screen_Main_Menu::join_by_address(const std::string& address) {
  typed_address = address;
  join_session_at(&typed_address);
}

void VORSK_Screen_Main_Menu::join_session_at(const std::string* address) {
  VORSK_Game* g = the_game_layer();
  KVO_Comm_Handler* h = g ? g->comm_handler : nullptr;
  if (!h || join_pending) return;
  h->unlink_to_level(2);
  g->set_multiplayer(1);
  g->set_wait_cursor();
  h->set_service_guid(platform::DPSPGUID_TCPIP);
  h->set_my_player_name(profile_name(g));
  g->show_status_screen(1221, 0, 0, 0, 0);
  auto back = [&](int text) {
    h->unlink_to_level(2);
    g->set_multiplayer(0);
    g->restore_previous_screen();
    the_panel_system.set_current_panel("Main Menu", 0);
    ui::destroy_panel("Status Screen");
    g->set_arrow_cursor();
    popup_ok_dialog_by_id(text, nullptr, 450, 100, 1);
  };
  if (address) h->open_connection(false, address);
  else h->open_connection(true, nullptr);
  KVO_Comm_Session_List sessions(h);
  if (sessions.enumerate(true, false) != platform::DP_OK || sessions.get_count() < 1) return back(12113);
  if (sessions.is_restore_session(0)) {
    // Only a machine with its own save of that game joins it.
    if (!g->claim_restore_session(sessions, 0)) return back(12119);
  } else {
    g->set_restoring_mp_save(0);
  }
  const int r = h->join_session(*sessions.get_instance_guid(0));
  if (r != 0) {
    h->set_restore_slot_claim(false);
    return back(join_refusal_text(r));
  }
  if (address && g->registry) {
    Recent_Games recent;
    recent.read(*g->registry);
    recent.remember(sessions.get_session_name(0), *address);
    recent.write(*g->registry);
  }
  h->set_session_name(sessions.get_session_name(0));
  join_pending = true;
}

int VORSK_Screen_Main_Menu::handle_user_command(uintptr_t code, intptr_t) {
  if (!join_pending) return 0;
  VORSK_Game* g = the_game_layer();
  switch (int(code)) {
    case KVO_WM_COMM_PLAYER_NUMBER_SET:
      if (g && g->comm_handler && g->comm_handler->get_restore_game()) {
        // A restored game: this machine's save of it, or the join waits on.
        if (!g->show_restore_setup_after_join()) {
          popup_ok_dialog_by_id(9240, nullptr, 450, 100, 1);
          return 1;
        }
        join_pending = false;
        ui::destroy_panel("Main Menu");
        return 1;
      }
      join_pending = false;
      if (g) {
        g->set_restoring_mp_save(0);
        hand_over(g);
      }
      return 1;
    case COMM_CANCEL_GAME: case COMM_PLAYER_KICKED: case COMM_PLAYER_DROPPED: case COMM_HOST_EXITED:
      join_pending = false;
      if (g && g->comm_handler) g->comm_handler->unlink_to_level(5);
      the_panel_system.set_current_panel("Main Menu", 0);
      ui::destroy_panel("Status Screen");
      if (g) g->set_arrow_cursor();
      popup_ok_dialog_by_id(int(code) == COMM_HOST_EXITED ? 9674 : 12117, nullptr, 450, 100, 1);
      return 1;
    default:
      return 0;
  }
}
