// The Main Menu's multiplayer page: the service list (TCP/IP asks for an address; its local
// network line lists the games found there by itself), the session list, hosting (which
// hands over to the MP Setup Screen at once) and joining, which hands over when the host
// gives this player its number.
#include <string>
#include <vector>

#include "app/core/kvo_game_info.h"
#include "app/core/registry_key.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "comm/kvo_mp_saved_games.h"
#include "media/kvo_stream_manager.h"
#include "platform/text_compare.h"
#include "screens/address_list_dialog.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_main_menu.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"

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

// The hosting helper program that runs hidden while a session is hosted does not exist
// here: starting it before hosting and asking it to close afterwards do nothing.
void start_hosting_helper() {}
void close_hosting_helper() {}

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
  if (!h || service_list->get_line_count() < 1 || service_list->get_current_line() < 0) return;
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
  start_hosting_helper();
  const bool hosted = h->open_connection(true, nullptr) == platform::DP_OK &&
                      h->host_session(comm_new_guid(), 0, false) == platform::DP_OK;
  close_hosting_helper();
  if (!hosted) {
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
  start_hosting_helper();
  const bool hosted = h->open_connection(true, nullptr) == platform::DP_OK &&
                      h->host_session(h->session_guid_of_header(), header.save_checksum, false) == platform::DP_OK;
  close_hosting_helper();
  if (!hosted) return failed();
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

int VORSK_Screen_Main_Menu::host_refusal_text(int reason) {
  switch (reason) {
    case KVO_Comm_Handler::REFUSED_BEGUN: return 12125;
    case KVO_Comm_Handler::REFUSED_FULL: return 12116;
    case KVO_Comm_Handler::REFUSED_NO_SAVED_PLACE: return 12126;
    default: return 12117;
  }
}

namespace {
constexpr const char* SERVICE_VALUE = "Default TLRX Multiplayer Service";
}

void VORSK_Screen_Main_Menu::fill_service_list() {
  VORSK_Game* g = the_game_layer();
  service_list->clear_lines();
  services = std::make_unique<KVO_Comm_Service_List>();
  tcpip_index = -1;
  for (int i = 0; i < services->get_count(); ++i) {
    if (!services->is_usable(i)) continue;
    service_list->append_line(services->get_name(i), i);
    if (services->get_guid(i) == platform::DPSPGUID_TCPIP) tcpip_index = i;
  }
  if (tcpip_index >= 0 && g) service_list->append_line(text_of(g, 9620).c_str(), LOCAL_NETWORK_LINE);
  const char* chosen = g && g->registry ? g->registry->read_string(1, SERVICE_VALUE) : nullptr;
  const int at = chosen && *chosen ? service_list->find_line_by_text(chosen) : -1;
  service_list->set_selection(1, at >= 0 ? at : 0, 1);
  remembered_service = NO_SERVICE;
}

void VORSK_Screen_Main_Menu::drop_connection_state() {
  VORSK_Game* g = the_game_layer();
  sessions.reset();
  if (g && g->comm_handler) g->comm_handler->unlink_to_level(2);
  auto_refresh = false;
  session_count = 0;
  enumerated = false;
  session_list->clear_lines();
  session_list->set_redraw(1);
}

void VORSK_Screen_Main_Menu::set_join_enabled(int flag) {
  pnl_btn* join = sub_buttons[0];
  grey(join, flag ? 0 : 1);
  std::vector<panel*> ring = {service_list};
  if (flag) ring.push_back(join);
  ring.push_back(session_list);
  ring.push_back(sub_buttons[1]);
  ring.push_back(sub_buttons[2]);
  if (sub_buttons[3]->get_active()) ring.push_back(sub_buttons[3]);
  set_tab_order(ring.data(), int(ring.size()));
}

void VORSK_Screen_Main_Menu::choose_service() {
  VORSK_Game* g = the_game_layer();
  if (service_list->get_line_count() < 1 || service_list->get_current_line() < 0) return;
  const int id = service_list->get_current_line_id();
  // The service already chosen stays as it is, with its connection and its games.
  if (id == remembered_service) return;
  if (g && g->stream_manager) g->stream_manager->update();
  if (const char* t = service_list->get_current_text(); t && g && g->registry)
    g->registry->write_string(1, SERVICE_VALUE, t, int(std::string(t).size()));
  set_join_enabled(1);
  remembered_service = id;
  service_list->set_redraw(1);
  drop_connection_state();
  if (g) {
    g->set_multiplayer(0);
    g->set_campaign_kind(0);
  }
  // The local network lists its games at once; TCP/IP waits for Join to ask the address.
  if (id == LOCAL_NETWORK_LINE) {
    set_join_enabled(0);
    connect_service();
  }
}

void VORSK_Screen_Main_Menu::connect_service() {
  VORSK_Game* g = the_game_layer();
  KVO_Comm_Handler* h = g ? g->comm_handler : nullptr;
  auto_refresh = false;
  if (!h || service_list->get_line_count() < 1 || service_list->get_current_line() < 0) return;
  const int id = service_list->get_current_line_id();
  if (id != LOCAL_NETWORK_LINE) {
    // Over TCP/IP the address to join is asked first.
    if (auto* dialog = new AddressListDialog(this); dialog->error) ui::destroy_panel("Address List Dialog");
    return;
  }
  drop_connection_state();
  g->set_multiplayer(0);
  g->set_campaign_kind(0);
  g->set_multiplayer(1);
  g->set_wait_cursor();
  if (const char* t = service_list->get_current_text(); t && g->registry)
    g->registry->write_string(1, SERVICE_VALUE, t, int(std::string(t).size()));
  h->set_my_player_name(profile_name(g));
  auto_refresh = true;
  h->set_service_guid(platform::DPSPGUID_TCPIP);
  if (h->open_connection(true, nullptr) != platform::DP_OK) {
    auto_refresh = false;
    g->set_arrow_cursor();
    return;
  }
  refresh_sessions();
  g->set_arrow_cursor();
}

int VORSK_Screen_Main_Menu::refresh_sessions() {
  VORSK_Game* g = the_game_layer();
  KVO_Comm_Handler* h = g ? g->comm_handler : nullptr;
  last_refresh = ui::host::now_ms();
  session_count = 0;
  if (!h) return 0;
  if (g->stream_manager) g->stream_manager->update();
  if (!enumerated) {
    sessions = std::make_unique<KVO_Comm_Session_List>(h);
    enumerated = true;
  }
  if (sessions->enumerate(!auto_refresh, auto_refresh) != platform::DP_OK) {
    sessions.reset();
    enumerated = false;
    auto_refresh = false;
    return 0;
  }
  if (g->stream_manager) g->stream_manager->update();
  session_count = sessions->get_count();
  const char* current = session_list->get_line_count() > 0 ? session_list->get_current_text() : nullptr;
  const std::string kept = current ? current : "";
  session_list->clear_lines();
  if (session_count < 1) {
    if (auto_refresh) session_list->append_line(text_of(g, 9219).c_str(), 0);
  } else {
    for (int i = 0; i < session_count; ++i) {
      const std::string name = sessions->get_session_name(i) ? sessions->get_session_name(i) : "";
      const std::string line = sessions->is_restore_session(i) ? text_of(g, 9218) + " " + name : name;
      session_list->append_line(line.c_str(), i);
    }
    int at = -1;
    for (int i = 0; i < session_list->get_line_count() && !kept.empty(); ++i)
      if (const char* t = session_list->get_line_text(i); t && platform::equal_no_case(t, kept)) at = i;
    session_list->set_selection(1, at >= 0 ? at : 0, 1);
  }
  session_bar->set_active(1);
  session_list->set_redraw(1);
  return 1;
}

void VORSK_Screen_Main_Menu::join_selected_session() {
  if (!sessions || sessions->get_count() < 1) return;
  // The line's id is its session's place in the search that filled the list; the join
  // looks for that session by its identity, since a fresh search may order them otherwise.
  const int at = session_list->get_current_line() >= 0 ? session_list->get_current_line_id() : 0;
  const platform::Dp_Guid* chosen = sessions->get_instance_guid(at >= 0 && at < sessions->get_count() ? at : 0);
  if (!chosen) return;
  const platform::Dp_Guid identity = *chosen;
  join_session_at(nullptr, 0, &identity);
}

void VORSK_Screen_Main_Menu::join_by_address(const std::string& address) {
  typed_address = address;
  join_session_at(&typed_address);
}

void VORSK_Screen_Main_Menu::join_session_at(const std::string* address, int index, const platform::Dp_Guid* chosen) {
  VORSK_Game* g = the_game_layer();
  KVO_Comm_Handler* h = g ? g->comm_handler : nullptr;
  if (!h || join_pending) return;
  // The join makes its own connection: what the page had found goes.
  sessions.reset();
  enumerated = false;
  auto_refresh = false;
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
  // An address that cannot be read is said to be so, not searched as if no game were there.
  if (address) {
    if (h->open_connection(false, address) != platform::DP_OK) return back(12127);
  } else {
    h->open_connection(true, nullptr);
  }
  KVO_Comm_Session_List found(h);
  if (found.enumerate(true, false) != platform::DP_OK || found.get_count() < 1) return back(12113);
  if (index < 0 || index >= found.get_count()) index = 0;
  if (chosen) {
    index = -1;
    for (int i = 0; i < found.get_count(); ++i)
      if (found.get_instance_guid(i) && *found.get_instance_guid(i) == *chosen) index = i;
    if (index < 0) return back(12124);
  }
  if (found.is_restore_session(index)) {
    // Only a machine with its own save of that game joins it.
    if (!g->claim_restore_session(found, index)) return back(12119);
  } else {
    g->set_restoring_mp_save(0);
  }
  const int r = h->join_session(*found.get_instance_guid(index));
  if (r != 0) {
    h->set_restore_slot_claim(false);
    return back(join_refusal_text(r));
  }
  if (address && g->registry) {
    Recent_Games recent;
    recent.read(*g->registry);
    recent.remember(found.get_session_name(index), *address);
    recent.write(*g->registry);
  }
  h->set_session_name(found.get_session_name(index), false);  // the saves' game name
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
    case COMM_CANCEL_GAME: case COMM_PLAYER_KICKED: case COMM_PLAYER_DROPPED: case COMM_HOST_EXITED: {
      join_pending = false;
      const int refused = g && g->comm_handler ? host_refusal_text(g->comm_handler->join_refusal) : 12117;
      if (g && g->comm_handler) {
        g->comm_handler->unlink_to_level(5);
        // A saved slot claimed for this join is given up with it: left set, it would hold
        // the ready box of the next session joined.
        g->comm_handler->set_restore_slot_claim(false);
      }
      the_panel_system.set_current_panel("Main Menu", 0);
      ui::destroy_panel("Status Screen");
      if (g) g->set_arrow_cursor();
      popup_ok_dialog_by_id(int(code) == COMM_HOST_EXITED ? 9674 : refused, nullptr, 450, 100, 1);
      return 1;
    }
    default:
      return 0;
  }
}
