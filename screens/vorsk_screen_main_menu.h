// The Main Menu: nine picture buttons over the menu picture, each opening a page on the
// right (single player, multiplayer, settings with the player profiles, online lobby),
// running a feature or ending the program; twenty plain sub-buttons that the pages place,
// label and give values; the menu music.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/session.h"
#include "ui/screen_panel.h"

class KVO_Comm_Service_List;
class KVO_Comm_Session_List;
class KVO_Shape;
class pnl_btn;
class pnl_lst;
class pnl_scbr;
class pnl_scbr_vertical;
class pnl_txt;
class tpnl_btn;

class VORSK_Screen_Main_Menu : public screen_panel {
 public:
  static constexpr int MAIN_BUTTONS = 9;
  static constexpr int SUB_BUTTONS = 20;
  // The main button of the history, which this game does not have, and the scenario the
  // tutorial plays.
  static constexpr std::size_t HISTORY_BUTTON = 4;
  static constexpr const char* TUTORIAL_SCENARIO = "First Steps";

  VORSK_Screen_Main_Menu();
  ~VORSK_Screen_Main_Menu() override;

  int handle_idle() override;
  int handle_paint() override { return screen_panel::handle_paint(); }
  void set_focus(int flag) override { screen_panel::set_focus(flag); }
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void release_sounds() override;
  int reload_sounds() override;

  void select_page(int value);
  void do_menu_action(int value);
  void fill_profile_list();
  void load_settings_controls();
  void show_settings_controls(int flag);
  void stop_menu_music();
  void start_menu_music();
  int get_current_page() const { return current_page; }
  // The multiplayer page over TCP/IP (vorsk_screen_main_menu_mp.cpp): host a new game, or
  // find the sessions on the local network (or at a typed address) and join the first; the
  // join's answer comes as a window message.
  void host_new_game();
  void join_first_session() { join_session_at(nullptr); }
  // The Address List Dialog's join: the sessions at that address; the first is joined and,
  // once joined, kept in the recent games.
  void join_by_address(const std::string& address);
  // Joins session `index` of those found at the address (or on the local network).
  // Joins the session at `index` of a fresh search, or, when `chosen` is given, the one of
  // that instance identity (refused when it has gone).
  void join_session_at(const std::string* address, int index = 0, const platform::Dp_Guid* chosen = nullptr);
  // The service list: the usable service providers and, with TCP/IP, the line that lists
  // the games of the local network by itself (id -2).
  void fill_service_list();
  void choose_service();
  void set_join_enabled(int flag);
  // The Join button: TCP/IP asks for an address; the local-network line lists its games.
  void connect_service();
  // 1 when the session list was refreshed.
  int refresh_sessions();
  void join_selected_session();
  void drop_connection_state();
  static constexpr int LOCAL_NETWORK_LINE = -2;
  static constexpr int NO_SERVICE = -10;
  // The text that tells why a join failed, by the communications handler's join result.
  static int join_refusal_text(int result);
  // The text of the reason a host gave for turning the join away.
  static int host_refusal_text(int reason);
  // A session that continues the multiplayer saved game `file` (a plain name in the
  // multiplayer save folder), hosted over TCP/IP; the Load Multiplayer Saved Game Screen
  // calls it. 1 when the restore form of the setup screen took over.
  int host_restored_game(const std::string& file);
  int host_restored_session(const std::string& file);
  // A multiplayer saved game whose header reads, is valid and is marked saved exists.
  bool has_mp_saved_games() const;
  std::string typed_address;
  int handle_user_command(uintptr_t wparam, intptr_t lparam) override;
  bool join_pending = false;

  // The table of the main buttons: value, place, frames, caption and its place, rollover.
  struct Main_Button {
    int value, x, y, w, h, frame, pressed_frame, caption, caption_x, caption_y, rollover;
  };
  static const Main_Button MAIN_TABLE[MAIN_BUTTONS];
  struct Sub_Button {
    int page, x, y, w, h, text, value, rollover;
  };
  static const Sub_Button SUB_TABLE[9];

  KVO_Shape* picture = nullptr;
  std::array<tpnl_btn*, MAIN_BUTTONS> main_buttons{};
  std::array<pnl_txt*, MAIN_BUTTONS> captions{};
  std::array<pnl_btn*, SUB_BUTTONS> sub_buttons{};
  pnl_btn* quit_box = nullptr;
  pnl_txt* page_title = nullptr;
  pnl_txt* profile_label = nullptr;
  pnl_txt* rollover_label = nullptr;
  pnl_txt* mp_caption = nullptr;
  // The multiplayer page's lists and what was found through them.
  pnl_lst* service_list = nullptr;
  pnl_scbr* service_bar = nullptr;
  pnl_lst* session_list = nullptr;
  pnl_scbr* session_bar = nullptr;
  std::unique_ptr<KVO_Comm_Service_List> services;
  std::unique_ptr<KVO_Comm_Session_List> sessions;
  int tcpip_index = -1;
  int remembered_service = NO_SERVICE;
  int session_count = 0;
  bool enumerated = false;
  bool auto_refresh = false;
  std::uint32_t last_refresh = 0;
  // The settings page.
  pnl_txt* profile_caption = nullptr;
  pnl_lst* profile_list = nullptr;
  pnl_scbr* profile_scroll = nullptr;
  pnl_btn* new_button = nullptr;
  pnl_btn* rename_button = nullptr;
  pnl_btn* delete_button = nullptr;
  pnl_btn* options_button = nullptr;
  std::array<pnl_txt*, 3> bar_labels{};
  std::array<pnl_scbr_vertical*, 3> bars{};   // music, sound, scroll speed
  std::array<pnl_txt*, 6> bar_end_labels{};
  pnl_txt* size_title = nullptr;
  std::array<pnl_btn*, 3> size_radios{};
  std::array<pnl_txt*, 3> size_labels{};
  pnl_txt* detail_title = nullptr;
  std::array<pnl_btn*, 3> detail_radios{};
  std::array<pnl_txt*, 3> detail_labels{};
  std::array<pnl_btn*, 4> checks{};   // taunts, one-click garrisoning, custom pointer, stance colours
  std::array<pnl_txt*, 4> check_labels{};
  pnl_txt* lobby_text = nullptr;
  uint8_t current_page = 255;
  int idle_busy = 0;
  int built_width = 0, built_height = 0;   // the render area's size the controls were laid out for
  bool keep_music = false;   // set when a new Main Menu takes the music over

 private:
  bool build();
  void add_main_rollovers();
  void show_single_player_page();
  void show_settings_page();
  void show_multiplayer_page();
  void show_lobby_page();
  void show_editors_page();
  void place_sub_button(int index, const Sub_Button& b);
  void grey(pnl_btn* b, int flag);
  void music_on_off(int position);
  void set_menu_music_volume();
  void after_setting_change();
  void start_tutorial();
  // To a screen just built (null when its set-up failed: the menu stays and says so).
  bool switch_to(panel* screen);
  // An OK box with the text: a screen that could not be set up.
  void say_could_not_open(int text_id);
  void follow_window_size();
};
