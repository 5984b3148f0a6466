// The Scenario Editor's tabs of the scenario's settings: diplomacy, victory, the players'
// options (what they may not build or research, the bonus, difficulty and starting view),
// the messages and the cinematics. Each loads from the scenario record when shown and
// stores into it when hidden or clicked.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_scenario.h"
#include "screens/scr_sed.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_txt.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_civilization.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {

// Diplomacy.
constexpr int DIPLOMACY_ROW_TEXT = 11720;   // + row: ally, neutral, enemy, allied victory
// A row's index picks the value kept in the scenario: row 0 stores 0, row 1 stores 1, row 2 stores
// 3. The value 2 has no row, so code must go through this table and not use the row number as the
// stance.
constexpr int STANCES[3] = {0, 1, 3};
// Victory.
constexpr int VICTORY_CAPTION = 11725, VICTORY_KIND_TEXT = 11726;   // + kind - 1
constexpr int SCORE_CAPTION = 11731, TIME_CAPTION = 11732, CUSTOM_CAPTION = 11733;
constexpr int CUSTOM_BOX_TEXT = 11734;     // + box
constexpr int CUSTOM_RADIO_TEXT = 11737;   // + radio
constexpr int SCORE_LINE = 11739, TIME_LINE = 11740;
// These numbers serve both as the visible text and as the line ids of the drop-down, so a value
// added here can be chosen, stored and found again without further changes. The same holds for
// TIMES.
constexpr int SCORES[] = {900, 1500, 2000, 3000, 4000, 5000, 6000, 8000, 10000};
constexpr int TIMES[] = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 12000, 15000};
constexpr int COUNT_VALUE = 4, OTHER_VALUE = 5;   // the victory values the two fields hold
// Options.
constexpr int BONUS_TEXT = 11745, DIFFICULTY_CAPTION = 11746, STORE_CAMERA = 11747, GOTO_CAMERA = 11748;
constexpr int OPTION_KIND_TEXT = 11749;   // + kind - 1
constexpr int DISABLED_CAPTION = 11752, AVAILABLE_CAPTION = 11753;
constexpr int OPTION_TITLES[3] = {13029, 13028, 13015};
constexpr int DIFFICULTY_TEXT = 11755;   // + value
constexpr const char* MOVE_TEXT[4] = {"<", ">", "<<", ">>"};
// Messages.
constexpr int MESSAGE_KIND_TEXT = 11760;   // + kind
constexpr int MESSAGE_ID_CAPTION = 11766;
constexpr int MESSAGE_HELP = 30576;        // + kind, kinds 0 to 4
// Cinematics.
constexpr int MEDIA_CAPTION = 11767;       // + list
constexpr int NO_MEDIA_TEXT = 11771;

// Text that does not begin with a number gives 0, as std::atoi does, so a caller that needs a
// lower limit has to apply it itself.
int number_of(pnl_edit* e) { return std::atoi(e->get_text()); }

// The names of a folder's files of an extension, without it.
std::vector<std::string> files_of(program_info::Folder folder, const char* extension) {
  std::vector<std::string> out;
  VORSK_Game* g = the_vorsk_game();
  const char* f = g && g->prog_info ? g->prog_info->folder(folder) : nullptr;
  if (!f) return out;
  // The length of the extension is cut from the end of each name: with ".avi" the cut is 4, and
  // "intro.avi" becomes "intro". A name no longer than the extension is left out, as nothing would
  // remain of it.
  const size_t cut = std::string(extension).size();
  for (const platform::File_Info& i : platform::list_directory(std::string(f) + "*" + extension))
    if (!i.is_directory && i.name.size() > cut) out.push_back(i.name.substr(0, i.name.size() - cut));
  // Sorting gives the drop-downs a fixed order that does not depend on how the directory was
  // listed.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Creates the controls of tabs 5 to 9 together on the one tool panel and then hides them, so that
// showing a tab later only switches controls on and loads their values. The first control that
// can't be created ends the method with false; those made before it stay in their members, where
// destroy_scenario_tabs finds them.
bool scr_sed::build_scenario_tabs() {
  panel* tp = tool_panel;
  // Diplomacy.
  if (!create_drop_down(tp, &diplomacy_player_list, 4, 4, 150, 22, 200, 11)) return false;
  for (int r = 0; r < 4; ++r)
    if (!create_label_by_id(tp, &diplomacy_row_captions[size_t(r)], DIPLOMACY_ROW_TEXT + r, 2, 52 + 20 * r, 175, 22, 11, 0,
                            1, 0))
      return false;
  // Column k stands for player k + 1, at x 300 for the first and 517 for the eighth. The
  // allied-victory box sits at y 112, which is where a fourth row would fall (52 + 20 * 3), in
  // line with the last row caption.
  for (int k = 0; k < 8; ++k) {
    const int x = 300 + 31 * k;
    if (!create_label(tp, &diplomacy_column_captions[size_t(k)], std::to_string(k + 1).c_str(), x, 28, 30, 22, 11, 1, 1, 0) ||
        !create_check_box(tp, &allied_boxes[size_t(k)], x, 112, 26, 18, 0, 0))
      return false;
    for (int s = 0; s < 3; ++s)
      if (!create_radio_button(tp, &stance_buttons[size_t(k)][size_t(s)], x, 52 + 20 * s, 26, 18, 0, STANCES[s]))
        return false;
    // The three buttons of a column form one group, so each column holds its own stance
    // independently of the others.
    for (pnl_btn* b : stance_buttons[size_t(k)]) b->set_radio_group(stance_buttons[size_t(k)].data(), 3);
  }
  // Victory.
  if (!create_label_by_id(tp, &victory_caption, VICTORY_CAPTION, 14, 0, 180, 18, 11, 0, 1, 0) ||
      !create_label_by_id(tp, &score_caption, SCORE_CAPTION, 190, 18, 130, 18, 11, 0, 1, 0) ||
      !create_drop_down(tp, &score_list, 190, 40, 130, 22, 110, 11) ||
      !create_label_by_id(tp, &time_caption, TIME_CAPTION, 190, 18, 220, 18, 11, 0, 1, 0) ||
      !create_drop_down(tp, &time_list, 190, 40, 220, 22, 110, 11) ||
      !create_label_by_id(tp, &custom_caption, CUSTOM_CAPTION, 370, 0, 120, 18, 11, 0, 1, 0) ||
      !create_edit(tp, &count_field, "0", 6, 2, 370, 38, 50, 18, 11, 0, 0, 0) ||
      !create_edit(tp, &value_field, "0", 8, 2, 370, 58, 50, 18, 11, 0, 0, 0))
    return false;
  // Button k carries kind k + 1, while the scenario stores the type from 0: the button at index 2
  // is kind 3 and type 2.
  for (int k = 0; k < 5; ++k)
    if (!create_radio_button(tp, &victory_kind_buttons[size_t(k)], 14, 18 + 20 * k, 20, 18, 0, k + 1) ||
        !create_label_by_id(tp, &victory_kind_labels[size_t(k)], VICTORY_KIND_TEXT + k, 34, 18 + 20 * k, 150, 18, 11, 0, 1, 0))
      return false;
  for (pnl_btn* b : victory_kind_buttons) b->set_radio_group(victory_kind_buttons.data(), 5);
  for (int k = 0; k < 3; ++k)
    if (!create_check_box(tp, &custom_boxes[size_t(k)], 190, 18 + 20 * k, 20, 18, 0, 0) ||
        !create_label_by_id(tp, &custom_box_labels[size_t(k)], CUSTOM_BOX_TEXT + k, 210, 18 + 20 * k, 150, 18, 11, 0, 1, 0))
      return false;
  for (int k = 0; k < 2; ++k)
    if (!create_radio_button(tp, &custom_radios[size_t(k)], 430, 18 + 20 * k, 20, 18, 0, k) ||
        !create_label_by_id(tp, &custom_radio_labels[size_t(k)], CUSTOM_RADIO_TEXT + k, 450, 18 + 20 * k, 120, 18, 11, 0, 1, 0))
      return false;
  for (pnl_btn* b : custom_radios) b->set_radio_group(custom_radios.data(), 2);
  // The value itself is the id of its line, so commit_victory stores the current line's id
  // directly and load_victory looks the stored value up by id.
  score_list->clear_lines();
  time_list->clear_lines();
  for (int v : SCORES) score_list->append_line((std::to_string(v) + " " + text_of(SCORE_LINE)).c_str(), v);
  for (int v : TIMES) time_list->append_line((std::to_string(v) + " " + text_of(TIME_LINE)).c_str(), v);
  // Options.
  if (!create_drop_down(tp, &options_player_list, 4, 2, 150, 20, 200, 11) ||
      !create_check_box(tp, &bonus_box, 4, 30, 20, 20, 0, 0) ||
      !create_label_by_id(tp, &bonus_label, BONUS_TEXT, 24, 30, 150, 20, 11, 0, 1, 0) ||
      !create_label_by_id(tp, &difficulty_caption, DIFFICULTY_CAPTION, 4, 53, 150, 20, 11, 0, 1, 0) ||
      !create_drop_down(tp, &difficulty_list, 4, 71, 150, 22, 100, 11) ||
      !create_button_by_id(tp, &store_camera_button, STORE_CAMERA, -1, 4, 103, 150, 22, 11, 0, 0) ||
      !create_button_by_id(tp, &goto_camera_button, GOTO_CAMERA, -1, 4, 125, 150, 22, 11, 0, 0) ||
      !create_label(tp, &option_title, "", 260, 22, 530, 8, 11, 0, 1, 0) ||
      !create_label_by_id(tp, &disabled_caption, DISABLED_CAPTION, 260, 30, 240, 20, 11, 0, 1, 0) ||
      !create_label_by_id(tp, &available_caption, AVAILABLE_CAPTION, 550, 30, 240, 20, 11, 0, 1, 0) ||
      !create_list(tp, &disabled_list, 260, 50, 240, 98, 11) || !create_list(tp, &available_list, 550, 50, 240, 98, 11))
    return false;
  constexpr int OPTION_X[3] = {260, 440, 610};
  for (int k = 0; k < 3; ++k)
    if (!create_radio_button(tp, &option_kind_buttons[size_t(k)], OPTION_X[k], 2, 20, 20, 0, k + 1) ||
        !create_label_by_id(tp, &option_kind_labels[size_t(k)], OPTION_KIND_TEXT + k, OPTION_X[k] + 20, 2, 150, 20, 11, 0, 1,
                            0))
      return false;
  for (pnl_btn* b : option_kind_buttons) b->set_radio_group(option_kind_buttons.data(), 3);
  // The buttons stand between the two lists, from top to bottom: copy one to the disabled list,
  // take one out of it, copy all, take all out. scenario_tab_action relies on this order of the
  // indices.
  for (int k = 0; k < 4; ++k)
    if (!create_button(tp, &option_move_buttons[size_t(k)], MOVE_TEXT[k], nullptr, 510, 50 + 25 * k, 30, 20, 11, 0, 0))
      return false;
  difficulty_list->clear_lines();
  // The line id is the difficulty value, 0 to 4, which is what the game's difficulty is matched
  // against when the options tab is shown.
  for (int d = 0; d <= 4; ++d) difficulty_list->append_line_by_id(DIFFICULTY_TEXT + d, d);
  // Messages.
  for (int k = 0; k < 6; ++k)
    if (!create_radio_button(tp, &message_kind_buttons[size_t(k)], 4, 8 + 22 * k, 30, 22, 0, k) ||
        !create_label_by_id(tp, &message_kind_labels[size_t(k)], MESSAGE_KIND_TEXT + k, 36, 8 + 22 * k, 200, 22, 11, 0, 1, 0))
      return false;
  for (pnl_btn* b : message_kind_buttons) b->set_radio_group(message_kind_buttons.data(), 6);
  if (!create_edit(tp, &message_field, "", 4095, 7, 240, 24, 400, 100, 11, 0, 0, 0) ||
      !create_edit(tp, &message_id_field, "", 10, 2, 240, 2, 90, 20, 11, 0, 0, 0) ||
      !create_label_by_id(tp, &message_id_caption, MESSAGE_ID_CAPTION, 330, 2, 150, 20, 11, 0, 1, 0))
    return false;
  message_field->set_positioning(7, 240, 24, 40, 4, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // Cinematics.
  for (int k = 0; k < 4; ++k) {
    // The three film lists stand below each other on the left, at y 4, 48 and 92; the fourth, for
    // the bitmap, begins a second column at x 250.
    const int x = k < 3 ? 4 : 250, y = k < 3 ? 4 + 44 * k : 4;
    if (!create_label_by_id(tp, &media_captions[size_t(k)], MEDIA_CAPTION + k, x, y, 220, 18, 11, 0, 1, 0) ||
        !create_drop_down(tp, &media_lists[size_t(k)], x, y + 18, 220, 22, 120, 11))
      return false;
    media_lists[size_t(k)]->clear_lines();
    media_lists[size_t(k)]->append_line_by_id(NO_MEDIA_TEXT, -1);
    for (const std::string& n : files_of(k < 3 ? program_info::AVI_FOLDER : program_info::SCENARIO_FOLDER,
                                         k < 3 ? ".avi" : ".bmp"))
      media_lists[size_t(k)]->append_line(n.c_str(), 0);
  }
  // Hiding a tab normally stores its controls into the scenario. The stores in show_scenario_tab
  // depend on tabs_built, which has to be off at this point, or the still empty controls would
  // overwrite the record.
  for (int t = 5; t <= 9; ++t) show_scenario_tab(t, false);
  return true;
}

// Each member is set to null before its control is deleted, so a second call finds only nulls, and
// deleting null does nothing. A control added to build_scenario_tabs needs its place here too.
void scr_sed::destroy_scenario_tabs() {
  for (pnl_drop** d : {&diplomacy_player_list, &score_list, &time_list, &options_player_list, &difficulty_list})
    delete std::exchange(*d, nullptr);
  for (pnl_drop*& d : media_lists) delete std::exchange(d, nullptr);
  for (auto& column : stance_buttons)
    for (pnl_btn*& b : column) delete std::exchange(b, nullptr);
  for (auto* group : {&allied_boxes})
    for (pnl_btn*& b : *group) delete std::exchange(b, nullptr);
  for (pnl_btn*& b : victory_kind_buttons) delete std::exchange(b, nullptr);
  for (pnl_btn*& b : message_kind_buttons) delete std::exchange(b, nullptr);
  for (pnl_btn*& b : custom_boxes) delete std::exchange(b, nullptr);
  for (pnl_btn*& b : option_kind_buttons) delete std::exchange(b, nullptr);
  for (pnl_btn*& b : option_move_buttons) delete std::exchange(b, nullptr);
  for (pnl_btn*& b : custom_radios) delete std::exchange(b, nullptr);
  for (pnl_btn** b : {&bonus_box, &store_camera_button, &goto_camera_button}) delete std::exchange(*b, nullptr);
  for (auto* group : {&diplomacy_row_captions})
    for (pnl_txt*& t : *group) delete std::exchange(t, nullptr);
  for (pnl_txt*& t : diplomacy_column_captions) delete std::exchange(t, nullptr);
  for (pnl_txt*& t : victory_kind_labels) delete std::exchange(t, nullptr);
  for (pnl_txt*& t : custom_box_labels) delete std::exchange(t, nullptr);
  for (pnl_txt*& t : custom_radio_labels) delete std::exchange(t, nullptr);
  for (pnl_txt*& t : option_kind_labels) delete std::exchange(t, nullptr);
  for (pnl_txt*& t : message_kind_labels) delete std::exchange(t, nullptr);
  for (pnl_txt*& t : media_captions) delete std::exchange(t, nullptr);
  for (pnl_txt** t : {&victory_caption, &score_caption, &time_caption, &custom_caption, &bonus_label, &difficulty_caption,
                      &option_title, &disabled_caption, &available_caption, &message_id_caption})
    delete std::exchange(*t, nullptr);
  for (pnl_edit** e : {&count_field, &value_field, &message_field, &message_id_field}) delete std::exchange(*e, nullptr);
  for (pnl_lst** l : {&disabled_list, &available_list}) delete std::exchange(*l, nullptr);
}

// ---- diplomacy ---------------------------------------------------------------------------------

void scr_sed::load_diplomacy(int slot) {
  VORSK_Scenario* info = scenario();
  if (!info) return;
  // The slot counts from 0, so player 1 is slot 0, and k is the slot of the player the stance is
  // towards.
  for (int k = 0; k < 8; ++k) {
    const int stance = info->get_diplomacy(slot, k);
    // A stance that is not in STANCES leaves all three buttons of the column off. commit_diplomacy
    // writes only for a lit button, so such a value stays in the record untouched.
    for (int s = 0; s < 3; ++s) stance_buttons[size_t(k)][size_t(s)]->set_state(STANCES[s] == stance ? 1 : 0);
    allied_boxes[size_t(k)]->set_state(0);
  }
  // There is one allied-victory box per column, but the flag belongs to the player being edited.
  // The loop has cleared them all, and only the box in that player's own column is set.
  if (slot >= 0 && slot < 8) allied_boxes[size_t(slot)]->set_state(info->get_player_allied_victory(slot) ? 1 : 0);
}

// Stores what the buttons show as the stances of the given slot, so the columns must have been
// loaded for that same slot. The hidden buttons of the player's own column are written as well,
// with the value load_diplomacy put there.
void scr_sed::commit_diplomacy(int slot) {
  VORSK_Scenario* info = scenario();
  if (!info || slot < 0 || slot >= 8) return;
  for (int k = 0; k < 8; ++k)
    for (int s = 0; s < 3; ++s)
      if (stance_buttons[size_t(k)][size_t(s)]->get_state()) info->set_diplomacy(slot, k, STANCES[s]);
  const int flag = allied_boxes[size_t(slot)]->get_state() ? 1 : 0;
  info->set_player_allied_victory(slot, flag);
  // The running world keeps its own copy of the flag, and its players count from 1: slot 0 is
  // player 1. Both are set so that the record and the world agree.
  if (KVO_Player* p = world->get_player(slot + 1)) p->set_allied_victory(uint8_t(flag));
}

namespace {

// The columns of players 1 to count: the own column shows its allied-victory box, the others
// their stances.
void show_diplomacy_columns(scr_sed& e, int count, bool shown) {
  // The own column is found through current_player, so the caller has to set the new player before
  // calling this, or the box and the stances appear in the wrong columns.
  for (int k = 0; k < 8; ++k) {
    const bool there = shown && k < count;
    const bool own = k + 1 == e.current_player;
    e.diplomacy_column_captions[size_t(k)]->set_active(there);
    e.allied_boxes[size_t(k)]->set_active(there && own);
    for (pnl_btn* b : e.stance_buttons[size_t(k)]) b->set_active(there && !own);
  }
}

// Without a world or a scenario the count is 0, which hides all the diplomacy columns.
int active_count(KVO_Game_World* w) {
  int n = 0;
  KVO_Scenario* info = w ? w->scenario_info : nullptr;
  for (int slot = 0; info && slot < 8; ++slot) n += info->get_player_active(slot) ? 1 : 0;
  return n;
}

}  // namespace

// ---- victory -----------------------------------------------------------------------------------

void scr_sed::set_victory_kind(int kind, bool show) {
  if (kind < 1 || kind > 5) return;
  // Switches the extra controls that belong to one kind: 3 has the score list, 4 the time list and
  // 5 the custom settings. Kinds 1 and 2 have none, so nothing happens for them.
  auto controls = [&](int k, int a) {
    if (k == 3) {
      score_caption->set_active(a);
      score_list->set_active(a);
    } else if (k == 4) {
      time_caption->set_active(a);
      time_list->set_active(a);
    } else if (k == 5) {
      for (pnl_btn* b : custom_boxes) b->set_active(a);
      for (pnl_txt* t : custom_box_labels) t->set_active(a);
      for (pnl_btn* b : custom_radios) b->set_active(a);
      for (pnl_txt* t : custom_radio_labels) t->set_active(a);
      custom_caption->set_active(a);
      count_field->set_active(a);
      value_field->set_active(a);
    }
  };
  // The score list, the time list and the custom boxes take up the same place at x 190. All are
  // hidden first, so that at most one set is ever visible; with show off, none is.
  for (int k = 3; k <= 5; ++k) controls(k, 0);
  if (show) controls(kind, 1);
  if (show && kind == 5) tool_panel->set_focused_child(count_field);
  // The kind is remembered and its button lit even when the tab is being hidden, so the member and
  // the buttons keep agreeing.
  victory_kind = kind;
  victory_kind_buttons[size_t(kind - 1)]->select_in_group();
  map_view->set_redraw(2);
  tool_panel->set_redraw(1);
}

// Fills the controls from the scenario and sets victory_kind, but does not switch the controls of
// that kind on. The caller follows it with set_victory_kind for that.
void scr_sed::load_victory() {
  VORSK_Scenario* info = scenario();
  if (!info) return;
  const int type = info->get_victory_type();
  // Types 0 to 3 become kinds 1 to 4, and any other type is shown as the custom kind 5.
  victory_kind = type >= 0 && type <= 3 ? type + 1 : 5;
  // Picks the line whose id is v. A stored 0 counts as not set and takes the default, and so does
  // a value without a line: a score of 7000 is not in SCORES, so the line of 900 is picked.
  auto pick = [](pnl_drop* d, int v, int otherwise) {
    const int at = d->find_line_by_id(v ? v : otherwise);
    d->set_current_line(at >= 0 ? at : d->find_line_by_id(otherwise));
  };
  pick(score_list, info->get_victory_value_a(), 900);
  pick(time_list, info->get_victory_value_b(), 9000);
  custom_radios[info->get_all_objectives() ? 1 : 0]->select_in_group();
  custom_boxes[0]->set_state(info->get_allied_victory() ? 1 : 0);
  // These two values have no separate on and off flag: 0 means that the condition is not used, so
  // the box is ticked only for a value other than 0.
  const int count = info->get_victory_value(COUNT_VALUE), value = info->get_victory_value(OTHER_VALUE);
  custom_boxes[1]->set_state(count ? 1 : 0);
  count_field->set_text(std::to_string(count).c_str());
  custom_boxes[2]->set_state(value ? 1 : 0);
  value_field->set_text(std::to_string(value).c_str());
  info->apply_player_settings(1);
}

void scr_sed::commit_victory() {
  VORSK_Scenario* info = scenario();
  if (!info) return;
  // The remembered kind is the starting point in case no button is lit; a lit button then decides.
  // Button k is type k, so no further conversion is needed.
  int type = victory_kind - 1;
  for (int k = 0; k < 5; ++k)
    if (victory_kind_buttons[size_t(k)]->get_state()) type = k;
  info->set_victory_type(type);
  // Score, time and the custom settings are stored whatever kind is chosen, so the values of the
  // hidden controls are kept as well.
  info->set_victory_value_a(score_list->get_current_line_id());
  info->set_victory_value_b(time_list->get_current_line_id());
  info->set_all_objectives(custom_radios[1]->get_state() ? 1 : 0);
  info->set_allied_victory(custom_boxes[0]->get_state() ? 1 : 0);
  // A ticked box stores at least 1, because 0 would read as not used: an empty field or "0" gives
  // 1, and "250" gives 100. An unticked box stores 0 whatever the field says.
  info->set_victory_value(COUNT_VALUE, custom_boxes[1]->get_state() ? std::clamp(number_of(count_field), 1, 100) : 0);
  info->set_victory_value(OTHER_VALUE, custom_boxes[2]->get_state() ? number_of(value_field) : 0);
}

// ---- options -----------------------------------------------------------------------------------

void scr_sed::fill_option_lists(int kind, int slot) {
  // The tech tree comes from current_player but the disabled entries from slot, so both must mean
  // the same player: for slot 2, current_player has to be 3. Without a player or a scenario the
  // lists stay as they are.
  auto* player = dynamic_cast<VORSK_Player*>(world ? world->get_player(current_player) : nullptr);
  VORSK_Scenario* info = scenario();
  if (!player || !info) return;
  disabled_list->clear_lines();
  available_list->clear_lines();
  VORSK_Game* g = the_vorsk_game();
  const int civ_id = static_cast<KVO_Player*>(player)->civilization;
  const KVO_Civilization* civ =
      civ_id >= 0 && size_t(civ_id) < world->civilizations.size() ? world->civilizations[size_t(civ_id)].get() : nullptr;
  // Finds the prototype of an id in the player's civilization, or null when there is no
  // civilization, the id is out of range or its place is empty. The callers leave such entries
  // out. The civilization keeps ownership of the prototype.
  auto master = [&](int id) -> const KVO_Master_Static_Object* {
    return civ && id >= 0 && size_t(id) < civ->prototypes.size() ? civ->prototypes[size_t(id)].get() : nullptr;
  };
  // Prefers the text of the string table and falls back on the prototype's own name. The text is
  // cut to 50 characters before the style prefix is added, so a line with a prefix can be longer
  // than that.
  auto master_text = [&](const KVO_Master_Static_Object& m, bool prefix) {
    const char* n = m.name_string_id > 0 && g ? g->get_string(m.name_string_id) : nullptr;
    std::string t = n && *n ? n : m.name;
    if (t.size() > 50) t.resize(50);
    const int s = m.get_style();
    return prefix ? style_prefix(s) + t : t;
  };
  auto* vw = dynamic_cast<VORSK_World*>(world);
  const VORSK_Research_List* researches = vw ? vw->research_list() : nullptr;
  auto research_text = [&](int id) {
    const int sid = researches ? researches->get_name_string_id(id) : 0;
    const char* n = sid > 0 && g ? g->get_string(sid) : nullptr;
    return n && *n ? std::string(n) : researches ? researches->get_name(id) : std::string();
  };
  const VORSK_Tech_Tree& tree = player->tech_tree;
  // The available list holds what the player's tech tree contains and is not reduced by what is
  // disabled, so an entry can stand in both lists. That is why moving something out of the
  // disabled list needs no change here.
  if (kind == 1) {
    for (const Tech_Unit_Node& u : tree.units)
      if (const auto* m = master(u.id)) available_list->append_line(master_text(*m, false).c_str(), u.id);
  } else if (kind == 2) {
    for (const Tech_Building_Node& b : tree.buildings)
      if (const auto* m = master(b.id)) available_list->append_line(master_text(*m, true).c_str(), b.id);
  } else if (kind == 3) {
    for (const Tech_Research_Node& r : tree.researches)
      if (r.id >= 0) available_list->append_line(research_text(r.id).c_str(), r.id);
  }
  const int capacity = kind == 1   ? VORSK_Scenario::MAX_UNITS
                       : kind == 2 ? VORSK_Scenario::MAX_BUILDINGS
                                   : VORSK_Scenario::MAX_TECHNOLOGIES;
  // A negative id marks an unused place. It is skipped and does not end the loop, so entries
  // behind a gap are still found.
  for (int n = 0; n < capacity; ++n) {
    const int id = kind == 1   ? info->get_disabled_unit(slot, n)
                   : kind == 2 ? info->get_disabled_building(slot, n)
                               : info->get_disabled_technology(slot, n);
    if (id < 0) continue;
    if (kind == 3) disabled_list->append_line(research_text(id).c_str(), id);
    else if (const auto* m = master(id)) disabled_list->append_line(master_text(*m, false).c_str(), id);
  }
}

// Replaces the whole stored list of one kind with the lines of disabled_list. The lines must
// therefore belong to that kind and slot when this is called.
void scr_sed::commit_option_list(int kind, int slot) {
  VORSK_Scenario* info = scenario();
  // Kind 0 means that no kind is chosen and the lists are empty. Leaving here keeps such an empty
  // list from wiping out what is stored.
  if (!info || kind < 1 || kind > 3) return;
  if (kind == 1) info->clear_disabled_units(slot);
  else if (kind == 2) info->clear_disabled_buildings(slot);
  else info->clear_disabled_technologies(slot);
  for (int k = 0; k < disabled_list->get_line_count(); ++k) {
    const int id = disabled_list->get_line_id(k);
    if (kind == 1) info->add_disabled_unit(slot, id);
    else if (kind == 2) info->add_disabled_building(slot, id);
    else info->add_disabled_technology(slot, id);
  }
}

// ---- messages ----------------------------------------------------------------------------------

void scr_sed::load_message() {
  KVO_Scenario* info = world ? world->scenario_info : nullptr;
  if (!info) return;
  message_kind_buttons[size_t(message_kind)]->select_in_group();
  message_field->set_text(info->get_message(message_kind).c_str());
  const int id = info->get_message_id(message_kind);
  // A negative id is shown as an empty field, and commit_message turns an empty field back into
  // -1, so a message without an id keeps that state through loading and storing.
  message_id_field->set_text(id >= 0 ? std::to_string(id).c_str() : "");
  // The first five kinds have help texts, 30576 for kind 0 up to 30580 for kind 4. The test keeps
  // the sixth kind from reaching past them.
  if (message_kind <= 4) message_field->set_help_string_ids(MESSAGE_HELP + message_kind, -1);
}

void scr_sed::commit_message() {
  KVO_Scenario* info = world ? world->scenario_info : nullptr;
  if (!info) return;
  // Both fields are stored under message_kind, so this has to run before message_kind changes, or
  // the text would end up in another message.
  info->set_message(message_kind, message_field->get_text());
  const std::string id = message_id_field->get_text();
  info->set_message_id(message_kind, id.empty() ? -1 : std::atoi(id.c_str()));
}

// ---- showing and actions -----------------------------------------------------------------------

void scr_sed::show_scenario_tab(int tab, bool shown) {
  // Tabs are numbered 5 diplomacy, 6 victory, 7 options, 8 messages and 9 cinematics; other
  // numbers do nothing. Showing switches the controls on and loads them, hiding stores them and
  // switches them off.
  const int a = shown ? 1 : 0;
  VORSK_Scenario* info = scenario();
  VORSK_Game* g = the_vorsk_game();
  if (tab == 5) {
    // Slots are current_player - 1, so a player below 1 has none. Player 1 is chosen before the
    // columns and values that depend on it are set.
    if (shown && current_player < 1) set_current_player(1);
    diplomacy_player_list->set_active(a);
    for (pnl_txt* t : diplomacy_row_captions) t->set_active(a);
    show_diplomacy_columns(*this, active_count(world), shown);
    if (shown) {
      diplomacy_player_list->set_current_line(current_player - 1);
      load_diplomacy(current_player - 1);
    } else if (current_player >= 1 && tabs_built) {
      // Nothing is stored until the tabs are built, since the controls hold no loaded values
      // before that.
      commit_diplomacy(current_player - 1);
    }
  } else if (tab == 6) {
    victory_caption->set_active(a);
    for (pnl_btn* b : victory_kind_buttons) b->set_active(a);
    for (pnl_txt* t : victory_kind_labels) t->set_active(a);
    if (shown) {
      load_victory();
      set_victory_kind(victory_kind, true);
    } else {
      // commit_victory reads the lit button, so it goes before set_victory_kind, which lights the
      // remembered kind again.
      if (tabs_built) commit_victory();
      set_victory_kind(victory_kind, false);
    }
  } else if (tab == 7) {
    mini_map->set_active(shown ? 0 : 1);
    if (shown) {
      // The tab opens without a chosen kind: the lists are empty and the kind buttons off until
      // one is clicked. With kind 0, hiding the tab at once stores no list.
      option_kind = 0;
      bonus_box->set_state(info && info->get_extra_value(2) ? 1 : 0);
      int x = -1, y = -1;
      if (info) info->get_start_view(x, y);
      // An x of -1 means that no starting view is stored, so there is nothing to go to and the
      // button is disabled.
      goto_camera_button->set_disabled(x == -1 ? 1 : 0);
      if (current_player < 1) set_current_player(1);
      options_player_list->set_current_line(current_player - 1);
      // The difficulty is read from the game and not from the scenario record; a value without a
      // line leaves the selection alone.
      if (g) {
        const int at = difficulty_list->find_line_by_id(g->get_difficulty());
        if (at >= 0) difficulty_list->set_current_line(at);
      }
      disabled_list->clear_lines();
      available_list->clear_lines();
      for (pnl_btn* b : option_kind_buttons) b->set_state(0);
      option_title->set_text("");
    } else if (tabs_built) {
      // The list is stored while option_kind still tells what it holds. The kind is then reset to
      // 0, so hiding the tab again can't store the same lines once more.
      commit_option_list(option_kind, options_player_list->get_current_line());
      option_kind = 0;
      set_current_player(options_player_list->get_current_line() + 1);
    }
    // The element type is written out because the pointers are of different classes, and a braced
    // list of mixed types can't have its type deduced.
    for (panel* c : std::initializer_list<panel*>{options_player_list, bonus_box, bonus_label, difficulty_caption,
                                                  difficulty_list, store_camera_button, goto_camera_button, option_title,
                                                  disabled_caption, available_caption, disabled_list, available_list})
      c->set_active(a);
    for (pnl_btn* b : option_kind_buttons) b->set_active(a);
    for (pnl_txt* t : option_kind_labels) t->set_active(a);
    for (pnl_btn* b : option_move_buttons) b->set_active(a);
  } else if (tab == 8) {
    for (pnl_btn* b : message_kind_buttons) b->set_active(a);
    for (pnl_txt* t : message_kind_labels) t->set_active(a);
    message_id_field->set_active(a);
    message_id_caption->set_active(a);
    if (shown) {
      load_message();
      message_field->set_active(1);
      mini_map->set_active(0);
      // The field is not focused: typing there would swallow the Ctrl keys of the tabs.
    } else {
      if (tabs_built) commit_message();
      message_field->set_active(0);
      mini_map->set_active(1);
    }
    tool_panel->set_redraw(1);
  } else if (tab == 9) {
    for (int k = 0; k < 4; ++k) {
      media_captions[size_t(k)]->set_active(a);
      media_lists[size_t(k)]->set_active(a);
    }
    // The captions and lists are already switched by now. What follows needs a scenario, and
    // hiding needs built tabs, since otherwise empty selections would be stored.
    if (!info || (!shown && !tabs_built)) return;
    if (shown) {
      for (int k = 0; k < 3; ++k) {
        const std::string name = info->get_media_name(k);
        const int at = name.empty() ? 0 : media_lists[size_t(k)]->find_line_by_text(name.c_str());
        media_lists[size_t(k)]->set_current_line(at >= 0 ? at : 0);
      }
      pnl_drop* bitmaps = media_lists[3];
      const std::string& name = info->get_bitmap_name();
      int at = name.empty() ? 0 : bitmaps->find_line_by_text(name.c_str());
      // A bitmap name that is not among the files found gets a line of its own. It can then be
      // selected, and hiding the tab stores the same name again and not an empty one.
      if (at < 0) {
        bitmaps->append_line(name.c_str(), 0);
        at = bitmaps->get_line_count() - 1;
      }
      bitmaps->set_current_line(at);
      tool_panel->set_focused_child(media_lists[0]);
    } else {
      for (int k = 0; k < 4; ++k) {
        pnl_drop* d = media_lists[size_t(k)];
        // The id -1 belongs to the line for no file, whose visible text must not be stored as a
        // name; an empty name is stored for it.
        const char* t = d->get_current_line_id() == -1 ? "" : d->get_current_text();
        if (k < 3) info->set_media_name(k, t ? t : "");
        else info->set_bitmap_name(t ? t : "");
      }
    }
  }
}

// Handles an event of a control on the current tab and returns whether the control was one this
// method deals with. False leaves the event to the caller. The code tells the kind of event;
// buttons act on 1, the drop-downs of the options tab on 2.
bool scr_sed::scenario_tab_action(panel* from, int code) {
  VORSK_Scenario* info = scenario();
  VORSK_Game* g = the_vorsk_game();
  if (!info || !g) return false;
  if (current_tab == 5) {
    // The event is claimed if it comes from the player list, an allied-victory box or a stance
    // button. The pointers themselves are compared, so nothing is assumed about the class of the
    // sender.
    bool mine = from == diplomacy_player_list;
    for (int k = 0; k < 8 && !mine; ++k)
      mine = from == allied_boxes[size_t(k)] ||
             std::find(stance_buttons[size_t(k)].begin(), stance_buttons[size_t(k)].end(), from) !=
                 stance_buttons[size_t(k)].end();
    if (!mine) return false;
    if (from == diplomacy_player_list && (code == 0 || code == 1)) {
      // Every click was stored as it came: the other player's values are only shown.
      set_current_player(diplomacy_player_list->get_current_line() + 1);
      show_diplomacy_columns(*this, active_count(world), true);
      load_diplomacy(current_player - 1);
    }
    // If the player list itself sent code 1, current_player is already the new player and the
    // buttons show that player's values, so this writes back what was just loaded.
    if (code == 1) commit_diplomacy(current_player - 1);
    return true;
  }
  if (current_tab == 6) {
    for (int k = 0; k < 5; ++k)
      if (from == victory_kind_buttons[size_t(k)]) {
        if (code == 1) {
          set_victory_kind(k + 1, true);
          // The four standard kinds switch allied victory on. The hidden box is set along with the
          // record because commit_victory reads the box later and would otherwise store its old
          // state. The custom kind leaves the setting to the user.
          if (k < 4) {
            info->set_allied_victory(1);
            custom_boxes[0]->set_state(1);
          }
        }
        return true;
      }
    // The lists, boxes and fields of this tab are not handled one by one; commit_victory reads
    // them when the tab is hidden.
    return false;
  }
  if (current_tab == 7) {
    if (from == bonus_box) {
      if (code == 1) info->set_extra_value(2, bonus_box->get_state() ? 1 : 0);
    } else if (from == store_camera_button) {
      if (code == 1)
        if (KVO_Player* p = world->get_player(current_player)) {
          // The view is stored in whole tiles with the fraction cut off, so 57.8 is stored as 57.
          // A view now exists, which is why the other button is enabled next.
          info->set_start_view(int(p->view_x), int(p->view_y));
          goto_camera_button->set_disabled(0);
        }
    } else if (from == goto_camera_button) {
      if (code == 1)
        if (KVO_Player* p = world->get_player(current_player)) {
          int x = -1, y = -1;
          info->get_start_view(x, y);
          // Both the position and the tile of the view are set, so that the two agree on where the
          // player is looking.
          p->set_view_position(float(x), float(y), 1);
          p->set_view_tile(int16_t(x), int16_t(y));
          map_view->set_redraw(2);
        }
    } else if (from == difficulty_list) {
      if (code == 2) g->set_difficulty(difficulty_list->get_current_line_id());
    } else if (from == options_player_list) {
      if (code == 2) {
        // The drop-down already shows the new player, so the lists are stored under
        // current_player, which is still the old one. Going from player 2 to player 5 stores into
        // slot 1 first. Clearing the lists or changing the player earlier would lose or misplace
        // them.
        commit_option_list(option_kind, current_player - 1);
        for (pnl_btn* b : option_kind_buttons) b->set_state(0);
        disabled_list->clear_lines();
        available_list->clear_lines();
        set_current_player(options_player_list->get_current_line() + 1);
        // With the kind back at 0, the emptied list is not stored over the new player's entries.
        option_kind = 0;
      }
    } else if (from == option_move_buttons[0]) {
      if (code == 1 && available_list->get_line_count() > 0) {
        const int id = available_list->get_current_line_id();
        // An entry is copied and stays in the available list, so this test is what keeps it from
        // being added twice. The four move buttons change only the visible list;
        // commit_option_list stores it when the kind or player changes or the tab is hidden.
        if (disabled_list->find_line_by_id(id) < 0)
          disabled_list->append_line(available_list->get_current_text(), id);
      }
    } else if (from == option_move_buttons[1]) {
      if (code == 1 && disabled_list->get_line_count() > 0) disabled_list->delete_line(disabled_list->get_current_line());
    } else if (from == option_move_buttons[2]) {
      if (code == 1) {
        // The list is emptied first, so that copying everything can't double the entries already
        // in it.
        disabled_list->clear_lines();
        for (int k = 0; k < available_list->get_line_count(); ++k)
          disabled_list->append_line(available_list->get_line_text(k), available_list->get_line_id(k));
      }
    } else if (from == option_move_buttons[3]) {
      if (code == 1) disabled_list->clear_lines();
    } else {
      for (int k = 0; k < 3; ++k)
        if (from == option_kind_buttons[size_t(k)]) {
          if (code == 1) {
            const int line = options_player_list->get_current_line();
            // The order matters: the lines are stored under the old kind, then replaced, and only
            // then does option_kind change. Going from units to buildings stores kind 1, fills the
            // lists with kind 2 and sets option_kind to 2.
            commit_option_list(option_kind, line);
            option_title->set_text(text_of(OPTION_TITLES[k]).c_str());
            fill_option_lists(k + 1, line);
            option_kind = k + 1;
          }
          return true;
        }
      // Events of the two lists are claimed but need no action, as the move buttons read the
      // selected line when they are clicked.
      return from == disabled_list || from == available_list;
    }
    return true;
  }
  if (current_tab == 8) {
    const bool radio =
        std::find(message_kind_buttons.begin(), message_kind_buttons.end(), from) != message_kind_buttons.end();
    if (!radio && from != message_field && from != message_id_field) return false;
    // With an id entered, it is stored first and the text is then read back from the record,
    // replacing what the field showed. An empty id field skips this, so a message typed by hand
    // stays.
    if ((code == 3 || code == 4) && (from == message_field || from == message_id_field) && *message_id_field->get_text()) {
      info->set_message_id(message_kind, std::atoi(message_id_field->get_text()));
      message_field->set_text(info->get_message(message_kind).c_str());
    }
    if (code == 1) {
      // The fields still belong to the old kind here, so they are stored before the button's
      // value, 0 to 5, becomes the new message_kind and the fields are loaded for it. The cast is
      // valid because radio is true only for one of the kind buttons.
      commit_message();
      if (radio) message_kind = static_cast<pnl_btn*>(from)->get_state_value();
      load_message();
    }
    return true;
  }
  // The cinematics tab ends up here too: its lists are read only when the tab is hidden.
  return false;
}
