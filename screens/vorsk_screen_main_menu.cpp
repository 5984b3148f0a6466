// The Main Menu: construction, pages, profiles, quick settings, actions and menu music.
#include "screens/vorsk_screen_main_menu.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/chat_log.h"
#include "app/core/kvo_game_info.h"
#include "app/core/registry_key.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "comm/kvo_mp_saved_games.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_music_player.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "media/vorsk_taunt_player.h"
#include "platform/desktop_open.h"
#include "platform/files.h"
#include "platform/window.h"
#include "scenario/kvo_campaign.h"
#include "screens/address_list_dialog.h"
#include "screens/vorsk_screen_campaign_editor.h"
#include "screens/vorsk_screen_campaign_map.h"
#include "screens/vorsk_screen_campaign_selection.h"
#include "screens/vorsk_screen_credits.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "screens/vorsk_screen_mp_setup.h"
#include "screens/vorsk_screen_options.h"
#include "screens/vorsk_screen_scenario_editor_open.h"
#include "screens/vorsk_screen_select_scenario.h"
#include "screens/main_menu_captions.h"
#include "screens/small_dialogs.h"
#include "screens/quick_settings.h"
#include "screens/tpnl_btn.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"

namespace {

constexpr ui::Rgb LIGHT_BLUE = 0xFFB37B;
constexpr ui::Rgb GREY = 0x8A8E93;
// The "open" piece plays on the first Main Menu of a run only.
bool open_piece_started = false;

VORSK_Game* game() { return the_vorsk_game(); }

}  // namespace

// Each row holds the page value, place and size in the 800 by 600 design, normal and pressed
// frames, caption text with its position, and rollover text. Row index and page value must stay
// equal, because select_page() uses the page value as an index into main_buttons. A caption of -1
// means none.
const VORSK_Screen_Main_Menu::Main_Button VORSK_Screen_Main_Menu::MAIN_TABLE[MAIN_BUTTONS] = {
    {0, 0, 0, 142, 61, 49, 50, -1, 0, 0, 31008},         {1, 278, 210, 138, 80, 34, 35, 9500, 310, 300, 31000},
    {2, 217, 356, 177, 147, 14, 15, 9501, 240, 400, 31001}, {3, 152, 517, 214, 74, 26, 27, 9504, 245, 550, 31004},
    {4, 58, 196, 174, 153, 30, 31, 9505, 90, 250, 31005},   {5, 316, 71, 100, 124, 22, 23, 9503, 275, 50, 31003},
    {6, 0, 541, 93, 50, 46, 46, 9509, 25, 556, 31009},      {7, 0, 356, 141, 169, 10, 11, 9506, 25, 480, 31006},
    {8, 70, 84, 185, 90, 18, 19, 9502, 35, 100, 31002},
};

// Pages take their rows by index: 0 to 3 for single player, 4 to 7 for multiplayer, 8 for the
// lobby. The number before the rollover id becomes the button's state value, which action() hands
// to do_menu_action(), so moving a row or changing a value means changing those places too.
const VORSK_Screen_Main_Menu::Sub_Button VORSK_Screen_Main_Menu::SUB_TABLE[9] = {
    {1, 441, 92, 324, 40, 9222, 19, 31030},  {1, 441, 150, 324, 40, 9226, 0, 31031},
    {1, 441, 208, 324, 40, 9229, 5, 31034},  {1, 441, 266, 324, 40, 9223, 6, 31036},
    {2, 441, 182, 324, 40, 9233, 7, 31051},  {2, 441, 382, 324, 40, 9234, 8, 31053},
    {2, 441, 432, 150, 40, 9235, 9, 31054},  {2, 608, 432, 150, 40, 9236, 10, 31055},
    {8, 476, 360, 260, 40, 9541, 16, 31070},
};

VORSK_Screen_Main_Menu::VORSK_Screen_Main_Menu() : screen_panel("Main Menu") {
  VORSK_Game* g = game();
  if (g) g->apply_profile_settings();
  // A failed build returns before any page is chosen or music started. The creator must test error
  // and delete the object.
  if (!build()) {
    error = 1;
    return;
  }
  // Files a host announces are taken only on the setup screen.
  if (g && g->comm_handler) g->comm_handler->set_accept_files(false);
  // Returns to the page remembered by the game object, which is how a rebuilt menu comes up where
  // the old one stood. 255 stands for no page.
  select_page(g ? g->last_menu_page : 255);
  start_menu_music();
}

bool VORSK_Screen_Main_Menu::build() {
  VORSK_Game* g = game();
  if (!setup(g ? g->main_render_area() : nullptr, "xmain", 50089)) return false;
  text_colour = ui::make_rgb(255, 255, 255);
  set_text_colors(ui::make_rgb(255, 255, 255), 0);
  set_text_style(0);
  set_design_size(800, 600);
  // The size at construction is kept so that follow_window_size() can tell whether the layout
  // still fits the window.
  built_width = get_width();
  built_height = get_height();
  // The plates are drawn at each screen size, so that they fill the places the menu scales
  // its buttons to; other sizes take those of the design size.
  if (built_width == 1024 && built_height == 768) picture = ui::shape_load("xmain1024.slp", 50185);
  else if (built_width == 1280 && built_height == 1024) picture = ui::shape_load("xmain1280.slp", 50186);
  // Serves other screen sizes and also a large picture that did not load. Without any picture the
  // menu cannot be built.
  if (!picture) picture = ui::shape_load("xmain.slp", 50189);
  if (!picture) return false;

  if (!create_button_by_id(this, &quit_box, 1002, -1, 0, 0, 0, 0, 0, 0, 0)) return false;
  quit_box->set_positioning(9, 4, 4, 4, 4, 17, 17, 17, 17, nullptr, nullptr, nullptr, nullptr);
  // The box is created with no size at all; this call works out its real place from the
  // positioning just set.
  quit_box->handle_size(get_width(), get_height());

  for (int i = 0; i < MAIN_BUTTONS; ++i) {
    const Main_Button& m = MAIN_TABLE[i];
    auto* b = new tpnl_btn(render_area, this, 28, 6, 0, 0, picture);
    if (b->error) {
      delete b;
      return false;
    }
    main_buttons[size_t(i)] = b;
    b->set_sound(28);
    // The page number travels in the button's state value: action() reads it back and passes it to
    // select_page().
    b->set_state_value(0, m.value, 0);
    b->set_frame(m.frame);
    b->set_pressed_frame(m.pressed_frame);
    b->use_pressed_frame();
    position_scaled(b, m.x, m.y, m.w, m.h);
    if (m.value == 0) b->set_z_order(2, 0);
  }
  // Captions come in a second pass, after the buttons they lie on.
  for (int i = 0; i < MAIN_BUTTONS; ++i) {
    const Main_Button& m = MAIN_TABLE[i];
    if (!create_label(this, &captions[size_t(i)], "", 0, 0, 120, 25, 11, 1, 1, 0)) return false;
    pnl_txt* c = captions[size_t(i)];
    c->set_z_order(1, 0);
    // The caption takes no mouse input, so that it does not get in the way of the button beneath
    // it.
    c->mouse_input = 0;
    if (m.caption < 0) {
      c->set_active(0);
      continue;
    }
    // On its plate, in the band the plate's picture leaves for it.
    const main_menu::Box box = main_menu::caption_box({m.x, m.y, m.w, m.h}, m.caption_x, m.caption_y);
    position_scaled(c, box.x, box.y, box.w, box.h);
    c->set_text_by_id(m.caption);
    c->set_background(2, 0);
  }
  set_own_bevel(0);
  // These are blank buttons shared by the pages. place_sub_button() gives one its place, text and
  // value when a page needs it, so until then they stay inactive.
  for (int i = 0; i < SUB_BUTTONS; ++i) {
    if (!create_button(this, &sub_buttons[size_t(i)], "", "", 450, 132 + 50 * i, 150, 40, 0, 0, 0)) return false;
    sub_buttons[size_t(i)]->set_active(0);
  }
  if (!create_label(this, &profile_label, "", 483, 35, 247, 18, 11, 1, 1, 0)) return false;
  if (!create_label_by_id(this, &mp_caption, 9212, 441, 80, 324, 20, 11, 0, 1, 0)) return false;
  // The multiplayer page's lists: the services to connect with, and the games found.
  if (!create_list(this, &service_list, 433, 105, 330, 70, 11)) return false;
  if (!attach_scroll_bar(this, &service_bar, service_list, 20)) return false;
  service_list->set_sorted(1);
  if (!create_list(this, &session_list, 450, 225, 300, 150, 11)) return false;
  if (!attach_scroll_bar(this, &session_bar, session_list, 20)) return false;
  // Multiplayer lists and their scroll bars start hidden; show_multiplayer_page() turns them on.
  for (panel* p : std::initializer_list<panel*>{service_list, service_bar, session_list, session_bar}) p->set_active(0);
  fill_service_list();
  if (!create_label(this, &page_title, "", 483, 13, 247, 24, 0, 1, 1, 0)) return false;
  if (!create_label(this, &rollover_label, "", 400, 510, 365, 75, 11, 0, 0, 1)) return false;

  // The settings page.
  if (!create_label_by_id(this, &profile_caption, 9213, 435, 80, 120, 18, 11, 0, 1, 0)) return false;
  if (!create_list(this, &profile_list, 435, 100, 230, 100, 11)) return false;
  if (!attach_scroll_bar(this, &profile_scroll, profile_list, 20)) return false;
  profile_list->set_sorted(1);
  if (!create_button_by_id(this, &new_button, 9214, -1, 670, 100, 95, 22, 11, 0, 0)) return false;
  if (!create_button_by_id(this, &rename_button, 9215, -1, 670, 126, 95, 22, 11, 0, 0)) return false;
  if (!create_button_by_id(this, &delete_button, 9216, -1, 670, 152, 95, 22, 11, 0, 0)) return false;
  if (!create_button_by_id(this, &options_button, 9529, -1, 670, 178, 95, 22, 11, 0, 0)) return false;
  // The index fixes the meaning throughout: bar 0 is music, bar 1 sound effects, bar 2 scroll
  // speed. action() and load_settings_controls() depend on the same order.
  const int bar_x[3] = {440, 520, 600};
  const int bar_label_w[3] = {100, 100, 108};
  const int bar_text[3] = {9515, 9514, 9518};
  const int end_x[3] = {466, 541, 621};
  const int end_text[3][2] = {{9516, 9517}, {9516, 9517}, {9519, 9520}};
  for (int i = 0; i < 3; ++i) {
    if (!create_label_by_id(this, &bar_labels[size_t(i)], bar_text[i], bar_x[i], 205, bar_label_w[i], 40, 11, 0, 1, 1))
      return false;
    if (!create_vertical_scroll_bar(this, &bars[size_t(i)], bar_x[i], 245, 20, 100, 100, 10, 20)) return false;
    // Each bar has two end labels, at 2 * i for the top and 2 * i + 1 for the bottom, so bar 2
    // owns labels 4 and 5.
    if (!create_label_by_id(this, &bar_end_labels[size_t(2 * i)], end_text[i][0], end_x[i], 245, 80, 40, 11, 0, 0, 1))
      return false;
    if (!create_label_by_id(this, &bar_end_labels[size_t(2 * i + 1)], end_text[i][1], end_x[i], 330, 80, 40, 11, 0, 0,
                            1))
      return false;
  }
  if (!create_label_by_id(this, &size_title, 9521, 440, 350, 160, 18, 11, 0, 1, 0)) return false;
  for (int i = 0; i < 3; ++i) {
    // Radio 0 stands for 800 by 600, radio 1 for 1024 by 768 and radio 2 for 1280 by 1024,
    // matching the size table in action().
    if (!create_radio_button(this, &size_radios[size_t(i)], 440, 370 + 30 * i, 28, 28, 0, i)) return false;
    if (!create_label_by_id(this, &size_labels[size_t(i)], 9522 + i, 470, 370 + 30 * i, 100, 30, 11, 0, 1, 0))
      return false;
  }
  if (!create_label_by_id(this, &detail_title, 9533, 680, 205, 100, 40, 11, 0, 1, 1)) return false;
  for (int i = 0; i < 3; ++i) {
    if (!create_radio_button(this, &detail_radios[size_t(i)], 680, 245 + 30 * i, 28, 28, 0, i)) return false;
    if (!create_label_by_id(this, &detail_labels[size_t(i)], 9530 + i, 710, 245 + 30 * i, 100, 30, 11, 0, 1, 0))
      return false;
  }
  // In order, the boxes stand for taunts, one-click garrisoning, the mouse style and stance
  // colours. The same indexes are used when they are loaded and when they are clicked.
  const int check_text[4] = {9526, 9527, 9528, 9534};
  for (int i = 0; i < 4; ++i) {
    if (!create_check_box(this, &checks[size_t(i)], 570, 350 + 30 * i, 28, 28, 0, i)) return false;
    if (!create_label_by_id(this, &check_labels[size_t(i)], check_text[i], 600, 350 + 30 * i, i == 3 ? 170 : 180, 30,
                            11, 0, 1, 0))
      return false;
  }
  // The three size buttons form one group and the three detail buttons another, so a choice in one
  // leaves the other alone.
  pnl_btn* group[3];
  for (int i = 0; i < 3; ++i) group[i] = size_radios[size_t(i)];
  for (pnl_btn* b : group) b->set_radio_group(group, 3);
  for (int i = 0; i < 3; ++i) group[i] = detail_radios[size_t(i)];
  for (pnl_btn* b : group) b->set_radio_group(group, 3);
  if (!create_label_by_id(this, &lobby_text, 9540, 460, 120, 290, 200, 11, 0, 0, 1)) return false;
  const auto& c = bevel_colours;
  lobby_text->set_bevel(3, c[0], c[1], c[2], c[3], c[4], c[5]);

  for (panel* p : {static_cast<panel*>(profile_label), static_cast<panel*>(mp_caption),
                   static_cast<panel*>(page_title), static_cast<panel*>(lobby_text)})
    p->set_active(0);

  // Screen sizes the display cannot show in 8 bits are not offered.
  const int widths[3] = {800, 1024, 1280};
  // Without a draw system no mode can be confirmed, so all three size buttons are greyed.
  KVO_Draw_System* ds = render_area ? render_area->system : nullptr;
  for (int i = 0; i < 3; ++i)
    if (!ds || !ds->is_mode_supported(widths[i], 0, 8)) grey(size_radios[size_t(i)], 1);

  // History is not part of this game: its button stays grey, and its rollover says so.
  grey(main_buttons[HISTORY_BUTTON], 1);
  // The caption is a separate label, so greying the button does not colour it. select_page()
  // resets the shared sub buttons but not the main ones, which lets this last.
  captions[HISTORY_BUTTON]->set_text_color(GREY, GREY);

  // Hides the settings controls until their page is opened, and gives their labels their colour at
  // the same time.
  show_settings_controls(0);
  set_rollover_text_panel(rollover_label);
  add_main_rollovers();
  if (VORSK_Game* g = game()) g->set_record_game(0);
  return true;
}

VORSK_Screen_Main_Menu::~VORSK_Screen_Main_Menu() {
  // follow_window_size() sets keep_music before it destroys the menu, so that the new menu can
  // take over streams that are still playing.
  if (!keep_music) stop_menu_music();
  // Children are deleted by the easy panel; the picture is ours.
  while (panel* child = first_child()) delete child;
  // Freed after the children, because the main buttons were created with this picture.
  ui::shape_free(picture);
}

// Clears every rollover before adding those of the main buttons. select_page() calls it before
// showing a page, so the texts added by the previous page do not pile up.
void VORSK_Screen_Main_Menu::add_main_rollovers() {
  clear_rollovers();
  for (int i = 0; i < MAIN_BUTTONS; ++i) add_rollover(main_buttons[size_t(i)], MAIN_TABLE[i].rollover, 35);
}

// Disabled state and text colour are changed together, so a button that looks grey is also off. A
// null button is ignored.
void VORSK_Screen_Main_Menu::grey(pnl_btn* b, int flag) {
  if (!b) return;
  b->set_disabled(flag);
  if (flag) b->set_text_color(0, GREY, GREY);
  else b->set_text_color(0, text_colour, text_shadow_colour);
}

// Expects select_page() to have cleared the old rollovers and undone any greying, since neither is
// done here for the button being reused.
void VORSK_Screen_Main_Menu::place_sub_button(int index, const Sub_Button& s) {
  pnl_btn* b = sub_buttons[size_t(index)];
  position_scaled(b, s.x, s.y, s.w, s.h);
  b->set_text_by_id(0, s.text);
  b->set_state_value(0, s.value, 0);
  b->set_active(1);
  add_rollover(b, s.rollover, -1);
}

// ---- pages ---------------------------------------------------------------------------------

void VORSK_Screen_Main_Menu::select_page(int v) {
  VORSK_Game* g = game();
  KVO_Game_Info* info = g ? g->game_info : nullptr;
  // An index below 0 means that no profile is selected.
  const bool has_profile = info && info->get_current_profile_index() >= 0;
  // Single player, multiplayer, the tutorial and the settings need a player profile. Without one
  // the menu first falls back to no page, then asks for a name; v goes along to the dialog as the
  // page that was wanted.
  if (v != 0 && !has_profile && (v == 1 || v == 2 || v == 5 || v == 7)) {
    select_page(255);
    if (g) g->update_window();
    open_player_name_dialog(this, 9231, 1, v, -1);
    return;
  }
  // The about dialog opens over whatever page is showing, so current_page stays unchanged. The
  // remembered page is still reset to none.
  if (v == 0) {
    if (g) g->last_menu_page = 255;
    open_about_dialog(this);
    return;
  }
  // Choosing the page already shown does nothing, so its lists and focus are not reset. Code that
  // must show a page again has to change current_page first.
  if (v == current_page) return;
  page_title->set_active(0);
  profile_label->set_active(0);
  // The shared buttons are hidden and un-greyed, because the last page may have disabled some that
  // the next one needs.
  for (pnl_btn* b : sub_buttons) {
    b->set_active(0);
    grey(b, 0);
  }
  show_settings_controls(0);
  lobby_text->set_active(0);
  mp_caption->set_active(0);
  for (panel* p : std::initializer_list<panel*>{service_list, service_bar, session_list, session_bar}) p->set_active(0);
  if (v != 255 && has_profile) {
    if (const KVO_Player_Profile* p = info->get_profile()) profile_label->set_text(p->name.c_str());
  }
  for (tpnl_btn* b : main_buttons) b->set_selected(0);
  add_main_rollovers();
  // Leaving for any page but multiplayer clears the multiplayer and campaign state, so a choice
  // made earlier does not carry into the next game.
  if (v != 2 && g) {
    g->set_multiplayer(0);
    g->set_campaign_kind(0);
  }
  switch (v) {
    case 1: show_single_player_page(); current_page = 1; break;
    case 2: show_multiplayer_page(); current_page = 2; break;
    case 3: show_editors_page(); current_page = 3; break;
    case 5:
      // Set before the call because the screen may be gone after it. With 255 the tutorial can
      // also be chosen again when it failed to start, without the same-page test stopping it.
      current_page = 255;
      start_tutorial();
      // A started game has taken this screen down.
      return;
    case 6:
      stop_menu_music();
      if (g) g->close_window();
      current_page = 6;
      break;
    case 7: show_settings_page(); current_page = 7; break;
    case 8: show_lobby_page(); current_page = 8; break;
    default: current_page = 255; break;
  }
  // Just the pages that stay on screen are highlighted and remembered. The tutorial and quitting
  // are one-time actions and must not be repeated when a menu is rebuilt.
  if (v == 1 || v == 2 || v == 3 || v == 7 || v == 8) {
    main_buttons[size_t(v)]->set_selected(1);
    if (g) g->last_menu_page = uint8_t(v);
  }
  set_redraw(1);
}

namespace {

// One campaign file that is not built in is enough for false. An empty campaign folder gives true,
// which greys the button for players' own campaigns.
bool only_built_in_campaigns() {
  for (const char* pattern : {"campaign\\*.cpn", "campaign\\*.cpx"})
    for (const platform::File_Info& f : platform::list_directory(pattern))
      if (!f.is_directory && !is_built_in_campaign(f.name, 4)) return false;
  return true;
}

// Whether the folder holds a recorded game.
bool has_recordings(VORSK_Game* g, program_info::Folder which) {
  const char* folder = g && g->prog_info ? g->prog_info->folder(which) : "";
  return platform::file_exists(std::string(folder ? folder : "") + "*.mgx");
}

// Looks for the kinds of file the load screen lists, including recordings in the multiplayer
// folder, so the load button is not greyed while only those exist.
bool has_saved_games(VORSK_Game* g) {
  const char* folder = g && g->prog_info ? g->prog_info->folder(program_info::SAVEGAME_FOLDER) : "";
  for (const char* ext : {"*.gam", "*.gax", "*.mgx"})
    if (platform::file_exists(std::string(folder ? folder : "") + ext)) return true;
  return has_recordings(g, program_info::SAVEGAME_MULTI_FOLDER);
}

}  // namespace

void VORSK_Screen_Main_Menu::show_single_player_page() {
  VORSK_Game* g = game();
  if (g) {
    g->set_multiplayer(0);
    g->set_campaign_kind(0);
  }
  page_title->set_text_by_id(9500);
  page_title->set_active(1);
  for (int i = 0; i < 4; ++i) place_sub_button(i, SUB_TABLE[i]);
  // Button 2 carries value 5, the players' own campaigns, and button 3 carries value 6, loading.
  // Each is greyed when it would have nothing to offer.
  if (only_built_in_campaigns()) grey(sub_buttons[2], 1);
  if (!has_saved_games(g)) grey(sub_buttons[3], 1);
  // Greyed buttons are left out of the tab order. With neither campaigns nor saved games it has
  // two stops, with both it has four.
  std::vector<panel*> ring = {sub_buttons[0], sub_buttons[1]};
  for (int i = 2; i < 4; ++i)
    if (!sub_buttons[size_t(i)]->get_disabled()) ring.push_back(sub_buttons[size_t(i)]);
  set_tab_order(ring.data(), int(ring.size()));
  set_focused_child(sub_buttons[0]);
  set_redraw(1);
}

// The editors: a new scenario, a scenario to edit, the campaign editor (values 11 to 13).
void VORSK_Screen_Main_Menu::show_editors_page() {
  // These rows have the layout of SUB_TABLE, and their values 11 to 13 are handled in
  // do_menu_action() like the rest.
  static const Sub_Button EDITOR_BUTTONS[3] = {
      {3, 441, 92, 324, 40, 9548, 11, 31040}, {3, 441, 150, 324, 40, 9549, 12, 31041},
      {3, 441, 208, 324, 40, 9550, 13, 31042}};
  page_title->set_text_by_id(9504);
  page_title->set_active(1);
  for (int i = 0; i < 3; ++i) place_sub_button(i, EDITOR_BUTTONS[i]);
  panel* ring[] = {sub_buttons[0], sub_buttons[1], sub_buttons[2]};
  set_tab_order(ring, 3);
  set_focused_child(sub_buttons[0]);
  set_redraw(1);
}

void VORSK_Screen_Main_Menu::show_multiplayer_page() {
  // Join and host over TCP/IP, and restore when a multiplayer saved game can be read; else
  // the restore button gives its place to the host button.
  page_title->set_text_by_id(9501);
  page_title->set_active(1);
  mp_caption->set_active(1);
  for (int i = 0; i < 4; ++i) place_sub_button(i, SUB_TABLE[4 + i]);
  // Host and restore normally share a row, each 150 wide, at x 441 and 608. Without restore, host
  // grows to 324, the width of the join button above it.
  if (!has_mp_saved_games()) {
    sub_buttons[3]->set_active(0);
    position_scaled(sub_buttons[2], SUB_TABLE[6].x, SUB_TABLE[6].y, 324, SUB_TABLE[6].h);
  }
  service_list->set_active(1);
  // The services' bar shows when there are more lines than fit, while the games' bar is on from
  // the start, as that list changes while the page is open.
  service_bar->set_active(service_list->get_line_count() > service_list->get_visible_line_count());
  session_list->set_active(1);
  session_bar->set_active(1);
  add_rollover(service_list, 31050, -1);
  add_rollover(session_list, 31052, -1);
  // The service chosen before (or the first) takes effect at once.
  remembered_service = NO_SERVICE;
  choose_service();
  set_focused_child(service_list);
}

// Without a communication handler or its list of saved games the answer is no, even if recordings
// exist.
bool VORSK_Screen_Main_Menu::has_mp_saved_games() const {
  VORSK_Game* g = game();
  KVO_MP_Saved_Games* saves = g && g->comm_handler ? g->comm_handler->saved_game_list() : nullptr;
  if (!saves) return false;
  // The restore list offers the recorded games too.
  if (has_recordings(g, program_info::SAVEGAME_MULTI_FOLDER) || has_recordings(g, program_info::SAVEGAME_FOLDER))
    return true;
  // The list is rebuilt first, so files added or deleted since the last look are taken into
  // account.
  saves->rebuild_list();
  for (int i = saves->count() - 1; i >= 0; --i) {
    MP_Save_Header h;
    // A file counts when its header can be read and is both valid and named. The search stops at
    // the first such file.
    if (saves->read_header(h, saves->get_file_name(i)) && h.valid && h.named) return true;
  }
  return false;
}

// Switches the whole settings page on or off in one place. A control added to that page must be
// listed here too, or it would stay visible on the other pages.
void VORSK_Screen_Main_Menu::show_settings_controls(int flag) {
  std::vector<panel*> all = {profile_caption, profile_list, new_button, rename_button, delete_button, options_button,
                             size_title, detail_title};
  for (auto* p : bar_labels) all.push_back(p);
  for (auto* p : bars) all.push_back(p);
  for (auto* p : bar_end_labels) all.push_back(p);
  for (auto* p : size_radios) all.push_back(p);
  for (auto* p : size_labels) all.push_back(p);
  for (auto* p : detail_radios) all.push_back(p);
  for (auto* p : detail_labels) all.push_back(p);
  for (auto* p : checks) all.push_back(p);
  for (auto* p : check_labels) all.push_back(p);
  for (panel* p : all)
    if (p) p->set_active(flag);
  // The profile list's scroll bar follows its own rule: it needs the page to be shown and more
  // profiles than fit.
  if (profile_scroll) profile_scroll->set_active(flag && profile_list->get_line_count() > profile_list->get_visible_line_count());
  std::vector<pnl_txt*> labels = {profile_caption, size_title, detail_title};
  for (auto* p : bar_labels) labels.push_back(p);
  for (auto* p : bar_end_labels) labels.push_back(p);
  for (auto* p : size_labels) labels.push_back(p);
  for (auto* p : detail_labels) labels.push_back(p);
  for (auto* p : check_labels) labels.push_back(p);
  for (pnl_txt* t : labels)
    if (t) t->set_text_color(LIGHT_BLUE, 0);
}

void VORSK_Screen_Main_Menu::show_settings_page() {
  page_title->set_text_by_id(9506);
  page_title->set_active(1);
  // Must come before fill_profile_list(): current_page is not yet 7 at this point, so that method
  // goes by the list being active and would otherwise return without filling it.
  show_settings_controls(1);
  // Paired by position with the targets below, 18 of each. The loop runs over the targets, so
  // adding a control without an id would read past this array.
  const int rollovers[] = {31090, 31091, 31092, 31093, 31160, 31150, 31151, 31153, 31154, 31155, 31156,
                           31162, 31163, 31164, 31152, 31161, 31159, 31165};
  panel* targets[] = {profile_list,   new_button,       rename_button,    delete_button,    options_button,
                      bars[0],        bars[1],          bars[2],          size_radios[0],   size_radios[1],
                      size_radios[2], detail_radios[0], detail_radios[1], detail_radios[2], checks[0],
                      checks[1],      checks[2],        checks[3]};
  for (size_t i = 0; i < std::size(targets); ++i) add_rollover(targets[i], rollovers[i], -1);
  set_focused_child(nullptr);
  fill_profile_list();
  panel* ring[] = {profile_list, new_button, rename_button, delete_button, options_button};
  set_tab_order(ring, 5);
  set_focused_child(profile_list);
}

void VORSK_Screen_Main_Menu::show_lobby_page() {
  page_title->set_text_by_id(9502);
  page_title->set_active(1);
  lobby_text->set_active(1);
  lobby_text->set_text_color(text_colour, text_shadow_colour);
  place_sub_button(0, SUB_TABLE[8]);
  panel* ring[] = {sub_buttons[0]};
  set_tab_order(ring, 1);
  set_focused_child(sub_buttons[0]);
}

void VORSK_Screen_Main_Menu::fill_profile_list() {
  // Lets the call through while the settings page is current or its list is already active, and
  // does nothing on other pages.
  if (current_page != 7 && !(profile_list && profile_list->get_active())) return;
  VORSK_Game* g = game();
  KVO_Game_Info* info = g ? g->game_info : nullptr;
  profile_list->clear_lines();
  int current = -1;
  std::vector<std::string> names = info ? info->get_profile_names(&current) : std::vector<std::string>{};
  // With no profiles there is nothing to rename or delete, and no profile from which to load the
  // controls, so the method ends here.
  if (names.empty()) {
    grey(rename_button, 1);
    grey(delete_button, 1);
    return;
  }
  grey(rename_button, 0);
  grey(delete_button, 0);
  profile_list->set_sorted(1);
  // The line id holds the profile's index. The list sorts its lines, so a line's position says
  // nothing about which profile it is.
  for (size_t i = 0; i < names.size(); ++i) profile_list->append_line(names[i].c_str(), int(i));
  // current is a profile index and is turned into a line through the id, for the same reason.
  profile_list->set_selection(1, profile_list->find_line_by_id(current), 1);
  if (const KVO_Player_Profile* p = info->get_profile()) profile_label->set_text(p->name.c_str());
  profile_label->set_active(1);
  load_settings_controls();
}

void VORSK_Screen_Main_Menu::load_settings_controls() {
  VORSK_Game* g = game();
  if (!g) return;
  program_info* pi = g->prog_info;
  // The bar shows the scroll speed less 10, and action() adds the 10 back: a speed of 50 is
  // position 40.
  bars[2]->set_position(pi ? pi->scroll_speed - 10 : 0);
  // Volume is zero or negative, in hundredths of a decibel, and the bar counts whole decibels down
  // from full level: -2500 gives 25. Position 99 stands in when there is no player.
  const int music = g->music_player ? g->music_player->volume / -100 : 99;
  bars[0]->set_position(music);
  set_menu_music_volume();
  music_on_off(bars[0]->get_position());
  bars[1]->set_position(g->sound_driver ? g->sound_driver->get_volume() / -100 : 99);
  auto* taunts = taunt_player();
  if (taunts && !taunts->is_muted()) checks[0]->set_state(1);
  // The reverse of the level table in action(): levels up to 1 select radio 2, level 2 selects
  // radio 1, anything higher radio 0.
  const int detail = g->get_detail_level();
  (detail <= 1 ? detail_radios[2] : detail == 2 ? detail_radios[1] : detail_radios[0])->select_in_group();
  // Any width other than 1024 or 1280 falls to the 800 button, so one of the three is selected
  // whatever the stored width is.
  const int width = pi ? pi->screen_width : 800;
  (width == 1024 ? size_radios[1] : width == 1280 ? size_radios[2] : size_radios[0])->select_in_group();
  checks[1]->set_state(g->one_click_garrisoning != 0);
  checks[2]->set_state(pi && pi->mouse_style == 2);
  checks[3]->set_state(g->get_stance_colors() != 0);
}

void VORSK_Screen_Main_Menu::music_on_off(int p) { music_on_off_at(game(), p); }

// ---- actions ---------------------------------------------------------------------------------

void VORSK_Screen_Main_Menu::after_setting_change() {
  if (VORSK_Game* g = game()) g->store_profile_settings();
}

intptr_t VORSK_Screen_Main_Menu::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (!from) return panel_ez::action(from, code, v1, v2);
  VORSK_Game* g = game();
  // In both lists, code 3 acts on the line at once, through the same menu action as the page's
  // button. Code 2 just makes a service the chosen one.
  if (current_page == 2 && from == service_list && (code == 2 || code == 3)) {
    if (code == 2) choose_service();
    else do_menu_action(7);
    return 1;
  }
  if (current_page == 2 && from == session_list && code == 3) {
    do_menu_action(8);
    return 1;
  }
  if (current_page == 7) {
    KVO_Game_Info* info = g ? g->game_info : nullptr;
    if (from == profile_list && (code == 2 || code == 3)) {
      if (info && profile_list->get_line_count() > 0) {
        // The profile comes from the line's id, not from its place in the sorted list. Hotkeys are
        // reset before the new profile's settings are applied, so the old player's keys do not
        // remain.
        info->select_profile(profile_list->get_current_line_id());
        if (g) {
          g->reset_hotkeys();
          g->apply_profile_settings();
        }
        load_settings_controls();
        if (const KVO_Player_Profile* p = info->get_profile()) profile_label->set_text(p->name.c_str());
        if (code == 3) open_player_name_dialog(this, 9220, 2, -1, -1);
      }
      return 1;
    }
    if (code == 1 && from == new_button) {
      set_focused_child(profile_list);
      open_player_name_dialog(this, 9231, 1, -1, -1);
      return 1;
    }
    if (code == 1 && from == rename_button) {
      set_focused_child(profile_list);
      open_player_name_dialog(this, 9220, 2, -1, -1);
      return 1;
    }
    if (code == 1 && from == delete_button) {
      set_focused_child(profile_list);
      // The profile to delete is passed by its id, and the dialog does not open unless a profile
      // is selected.
      if (info && info->get_current_profile_index() >= 0)
        open_player_name_dialog(this, 9232, 0, -1, profile_list->get_current_line_id());
      return 1;
    }
    if (code == 1 && from == options_button) {
      // The options screen goes on top and the Main Menu is not destroyed, so it is still there
      // afterwards.
      if (ui::build_panel<VORSK_Screen_Options>()) the_panel_system.set_current_panel(VORSK_Screen_Options::NAME, 0);
      return 1;
    }
    // Each setting below takes effect at once and raises this flag; the profile is then stored in
    // one place at the end.
    bool changed = false;
    // Position 25 becomes -2500, the reverse of load_settings_controls(). The sound played
    // afterwards lets the player hear the new level.
    if (from == bars[1] && code == 5) {
      if (g && g->sound_driver) g->sound_driver->set_volume(-100 * bars[1]->get_position(), 1);
      if (g) g->play_sound(4, 0, 0);
      changed = true;
    } else if (from == bars[0] && code == 4) {
      if (g && g->music_player) {
        // The sound effects' level is read before the music volume changes and put back after it,
        // so that moving the music bar leaves the effects where they were.
        const int sound_volume = g->sound_driver ? g->sound_driver->get_volume() : 0;
        g->music_player->set_volume(-100 * bars[0]->get_position(), 1);
        if (g->sound_driver) g->sound_driver->set_volume(sound_volume, 1);
        set_menu_music_volume();
      }
      music_on_off(bars[0]->get_position());
      changed = true;
    } else if (from == bars[2] && code == 4) {
      if (g && g->prog_info) g->prog_info->scroll_speed = g->prog_info->scroll_speed_in_effect = bars[2]->get_position() + 10;
      changed = true;
    } else if (code == 1 && from == checks[2]) {
      if (g && g->prog_info) g->prog_info->mouse_style = checks[2]->get_state() ? 2 : 1;
      changed = true;
    } else if (code == 1 && from == checks[1]) {
      if (g) g->one_click_garrisoning = checks[1]->get_state() ? 1 : 0;
      changed = true;
    } else if (code == 1 && from == checks[3]) {
      if (g) g->set_stance_colors(checks[3]->get_state() ? 1 : 0);
      changed = true;
    } else if (code == 1 && from == checks[0]) {
      // The box says taunts are on while the player object stores mute, so the value is inverted.
      if (auto* taunts = taunt_player()) taunts->set_mute(checks[0]->get_state() ? 0 : 1);
      changed = true;
    } else if (code == 1 && (from == size_radios[0] || from == size_radios[1] || from == size_radios[2])) {
      const int sizes[3][2] = {{800, 600}, {1024, 768}, {1280, 1024}};
      int w = 0, h = 0;
      // The size comes from whichever radio button is now set, not from the sender.
      for (int i = 0; i < 3; ++i)
        if (size_radios[size_t(i)]->get_state()) {
          w = sizes[i][0];
          h = sizes[i][1];
        }
      if (g && g->prog_info) g->set_screen_size(w, h);
      // Stored before follow_window_size(), which may destroy this menu and build another. For the
      // same reason this branch returns directly and skips the common ending.
      after_setting_change();
      follow_window_size();
      return 1;
    } else if (code == 1 && (from == detail_radios[0] || from == detail_radios[1] || from == detail_radios[2])) {
      // Radio 0 is level 3, radio 1 level 2 and radio 2 level 0.
      const int levels[3] = {3, 2, 0};
      for (int i = 0; i < 3; ++i)
        if (detail_radios[size_t(i)]->get_state() && g) g->set_detail_level(levels[i]);
      changed = true;
    }
    if (changed) {
      after_setting_change();
      return 1;
    }
  }
  if (code == 1) {
    for (tpnl_btn* b : main_buttons)
      if (from == b) {
        // Choosing a page can take this screen down, as the tutorial does, so the method returns
        // straight away instead of going on through the buttons.
        select_page(b->get_state_value());
        return 1;
      }
    for (pnl_btn* b : sub_buttons)
      if (from == b) {
        do_menu_action(b->get_state_value());
        return 1;
      }
    if (from == quit_box) {
      stop_menu_music();
      if (g) g->close_window();
      return 1;
    }
  }
  return panel_ez::action(from, code, v1, v2);
}

// The controls are laid out for the size the menu was built at: at any other size a new
// Main Menu takes this one's place, on the same page and with the music playing on.
void VORSK_Screen_Main_Menu::follow_window_size() {
  // Nothing happens while the window still has the size the menu was built for, or when there is
  // no render area to compare with.
  if (!render_area || (ui::area_width(render_area) == built_width && ui::area_height(render_area) == built_height))
    return;
  keep_music = true;
  // The old menu goes before the new one is made, since both use the name "Main Menu". From here
  // on this object is gone, so the rest uses locals and globals and no member.
  ui::destroy_panel("Main Menu");
  auto* menu = new VORSK_Screen_Main_Menu();
  if (menu->error) {
    delete menu;
    if (VORSK_Game* g = game()) g->close_window();
    return;
  }
  the_panel_system.set_current_panel("Main Menu", 0);
}

// The tutorial is the scenario "First Steps" played alone as a scenario game. When it cannot
// start, the Main Menu stays and says so.
void VORSK_Screen_Main_Menu::start_tutorial() {
  VORSK_Game* g = game();
  if (!g) return;
  // The menu's streams are closed before the scenario starts. If it fails, start_menu_music()
  // below opens them again.
  stop_menu_music();
  g->set_multiplayer(0);
  g->set_loaded_from_save(0);
  g->set_setup_value_g(0);
  g->set_game_type(3);
  g->set_scenario_name(TUTORIAL_SCENARIO);
  g->unlock_teams();
  // On success the menu must not be touched again, so this returns directly.
  if (g->start_scenario(TUTORIAL_SCENARIO, 0)) return;
  the_panel_system.set_current_panel("Main Menu", 0);
  start_menu_music();
  popup_ok_dialog_by_id(2405, nullptr, 450, 100, 1);
  set_redraw(1);
}

void VORSK_Screen_Main_Menu::say_could_not_open(int text_id) {
  char text[512] = {};
  copy_string(text_id, text, sizeof text);
  popup_ok_dialog(text, nullptr, 450, 100, 1);
}

// The new screen is already built when it arrives here, so a failure leaves the menu as it was.
// Setting error on a screen is not enough; a failed one has to arrive as null.
bool VORSK_Screen_Main_Menu::switch_to(panel* screen) {
  VORSK_Game* g = game();
  if (!screen) {
    // That screen could not be set up: the Main Menu stays, and its music plays on.
    if (g) g->set_arrow_cursor();
    say_could_not_open(9547);
    return false;
  }
  stop_menu_music();
  the_panel_system.set_current_panel(screen->get_name(), 0);
  // Destroys the menu this method runs on, after the new screen has become current. Callers do
  // nothing more with the menu after a true result.
  ui::destroy_panel("Main Menu");
  return true;
}

// The values come from the state values of the sub buttons, and from the two lists for 7 and 8. An
// unknown value does nothing.
void VORSK_Screen_Main_Menu::do_menu_action(int value) {
  VORSK_Game* g = game();
  if (!g) return;
  switch (value) {
    case 0:
      g->set_multiplayer(0);
      g->set_wait_cursor();
      switch_to(ui::build_panel<VORSK_Screen_MP_Setup>());
      break;
    case 3:
      g->set_multiplayer(0);
      g->set_loaded_from_save(0);
      g->set_setup_value_g(0);
      g->set_game_type(3);
      g->set_wait_cursor();
      switch_to(ui::build_panel<VORSK_Screen_Select_Scenario>());
      break;
    case 6:
      g->set_multiplayer(0);
      g->set_wait_cursor();
      switch_to(ui::build_panel<VORSK_Screen_Load_Game>());
      break;
    case 11:
      // The editor is started by the game object and not through switch_to(), so the music has to
      // be stopped here.
      stop_menu_music();
      g->start_scenario_editor(nullptr, 0, 0);
      break;
    case 12:
      switch_to(ui::build_panel<VORSK_Screen_Scenario_Editor_Open>());
      break;
    case 13:
      g->set_wait_cursor();
      switch_to(ui::build_panel<VORSK_Screen_Campaign_Editor>());
      break;
    case 16: {
      // The lobby site opens in the desktop's browser, and only as a web address.
      if (!platform::is_web_address(g->lobby_site_name)) {
        char text[512] = {};
        copy_string(9543, text, sizeof text);
        popup_ok_dialog(text, nullptr, 450, 100, 1);
        break;
      }
      stop_menu_music();
      g->set_wait_cursor();
      if (g->main_window) platform::show_window(g->main_window, platform::Show::minimize);
      platform::open_web_address(g->lobby_site_name);
      g->close_window();
      break;
    }
    case 19:
      g->set_multiplayer(0);
      g->set_wait_cursor();
      g->set_campaign_kind(2);
      switch_to(ui::build_panel<VORSK_Screen_Campaign_Map>());
      break;
    case 7:
      // Does nothing while the list of games is already being refreshed, so one connection is not
      // started on top of another.
      if (service_list->get_active() && !auto_refresh) connect_service();
      break;
    case 8:
      // With no games found there is nothing to join, and the music is left playing.
      if (sessions && sessions->get_count() > 0) {
        stop_menu_music();
        join_selected_session();
      }
      break;
    case 9:
      host_new_game();
      break;
    case 10: {
      // The saved game is chosen on its own screen; the Main Menu stays beneath it.
      stop_menu_music();
      // switch_to() is not used here because it would destroy the Main Menu, which has to remain
      // beneath the new screen.
      if (panel* screen = ui::build_panel<VORSK_Screen_Load_MP_Saved_Game>())
        the_panel_system.set_current_panel(screen->get_name(), 0);
      break;
    }
    case 5:
      // The players' own campaigns, chosen from lists.
      g->set_multiplayer(0);
      g->set_campaign_step(0);
      g->set_wait_cursor();
      switch_to(ui::build_panel<VORSK_Screen_Campaign_Selection>());
      break;
    default:
      break;
  }
}

int VORSK_Screen_Main_Menu::key_down_action(int key, intptr_t, int, int control, int) {
  // Keys without Control are left to other handlers by returning 0. With Control, C opens the
  // credits, S shows the processor speed and L converts the text data.
  if (!control) return 0;
  VORSK_Game* g = game();
  if (key == 'C') {
    switch_to(ui::build_panel<scr_cred>());
    return 1;
  }
  if (key == 'S') {
    char text[64];
    std::snprintf(text, sizeof text, "%f", measure_processor_speed());
    popup_ok_dialog(text, nullptr, 450, 100, 1);
    return 1;
  }
  if (key == 'L') {
    // The conversion needs the cheat override, but Control+L counts as handled either way.
    if (g && g->get_cheat_override()) {
      stop_menu_music();
      if (!g->convert_text_data()) popup_ok_dialog_by_id(2007, nullptr, 450, 100, 1);
    }
    return 1;
  }
  return 0;
}

int VORSK_Screen_Main_Menu::handle_idle() {
  // A nested call returns at once, so music and session refresh are not entered twice. The flag
  // must be cleared on every way out; a return added in between would stop idle work for good.
  if (idle_busy) return 0;
  idle_busy = 1;
  VORSK_Game* g = game();
  if (g && active && g->stream_manager && g->menu_music_streams[1] >= 0) {
    // The town piece waits until the opening piece has ended or was never opened. Each time it is
    // found silent it starts again, which is what makes it repeat.
    const int open = g->menu_music_streams[0], town = g->menu_music_streams[1];
    // Every start plays at full level, so the town piece takes the music level after it.
    if ((open < 0 || !g->stream_manager->is_playing(open)) && !g->stream_manager->is_playing(town)) {
      g->stream_manager->play(town);
      set_menu_music_volume();
    }
  }
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  // While games are being looked for on the multiplayer page, their list is renewed once more than
  // 5000 ms have passed since the last time.
  if (current_page == 2 && auto_refresh && ui::host::now_ms() - last_refresh > 5000) refresh_sessions();
  const int r = panel::handle_idle();
  idle_busy = 0;
  return r;
}

void VORSK_Screen_Main_Menu::start_menu_music() {
  VORSK_Game* g = game();
  if (!g || !g->stream_manager) {
    // The opening piece counts as used even when there is nothing to play it with, so it does not
    // start on a later visit to the menu.
    open_piece_started = true;
    return;
  }
  // -1 marks a stream that is not open. Streams kept from a menu that was just replaced have other
  // ids, so they are not opened a second time.
  if (g->menu_music_streams[0] == -1) g->menu_music_streams[0] = g->stream_manager->open_stream("stream\\open.mp3", 8, 0, 0);
  if (g->menu_music_streams[1] == -1) g->menu_music_streams[1] = g->stream_manager->open_stream("stream\\town.mp3", 8, 0, 0);
  // The opening piece is skipped when the music is at -9000 or lower. The town piece is not
  // started here; handle_idle() does that.
  if (!open_piece_started && g->music_player && g->music_player->volume > -9000 && g->menu_music_streams[0] >= 0) {
    const int v = g->music_player->volume / 10;
    g->stream_manager->set_volume(g->menu_music_streams[0], v);
    g->stream_manager->play(g->menu_music_streams[0]);
    // Set again after the start because playing begins at full level; the value set before it does
    // not last.
    g->stream_manager->set_volume(g->menu_music_streams[0], v);
  }
  open_piece_started = true;
}

// The streamed pieces follow the music player's level, a tenth of it in hundredths of a
// decibel, and are silent from -90 dB down.
void VORSK_Screen_Main_Menu::set_menu_music_volume() {
  VORSK_Game* g = game();
  if (!g || !g->stream_manager || !g->music_player) return;
  const int music = g->music_player->volume;
  // A music volume of -2500 gives -250 for the stream, while -9000 or lower gives -10000 instead
  // of -900, which would still be heard.
  const int v = music <= -9000 ? -10000 : music / 10;
  // Pieces that are not playing are passed over, which is why the level has to be set after a
  // piece starts and not before.
  for (int id : g->menu_music_streams)
    if (id >= 0 && g->stream_manager->is_playing(id)) g->stream_manager->set_volume(id, v);
}

void VORSK_Screen_Main_Menu::stop_menu_music() {
  VORSK_Game* g = game();
  if (!g || !g->stream_manager) return;
  // The loop goes by reference so that the ids in the game object become -1. That makes a second
  // call harmless, keeps handle_idle() from using closed streams, and tells start_menu_music() to
  // open them again.
  for (int& id : g->menu_music_streams) {
    if (id >= 0) {
      if (g->stream_manager->is_playing(id)) g->stream_manager->stop(id);
      g->stream_manager->close_stream(id);
    }
    id = -1;
  }
}

// The menu closes its own streams before the base class lets go of the panel's sounds;
// reload_sounds() opens them again.
void VORSK_Screen_Main_Menu::release_sounds() {
  stop_menu_music();
  panel::release_sounds();
}

int VORSK_Screen_Main_Menu::reload_sounds() {
  start_menu_music();
  return panel::reload_sounds();
}
