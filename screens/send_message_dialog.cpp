// The Send Message Dialog.
#include "screens/send_message_dialog.h"

#include "app/core/chat_log.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "media/kvo_shape.h"
#include "screens/chat_dialogs.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

namespace {

// Builds and runs the in-game chat dialog, which edits state that lives outside it. build()
// creates the controls from the slot table and the chat log, and action() routes their events to
// the helpers. Recipient and mute boxes are written back to the chat log by apply_recipients(), so
// the log, not the dialog, remembers them. Typed lines leave through chat::send_chat_text(), and
// log lines arrive through add_chat_line(). The history size and the input method state survive in
// function statics, read in build() and stored when the dialog goes away.
constexpr int PRESET_TEXTS[4] = {9833, 9834, 9835, 9950};
// The three arrays run in step with the Preset enum, since build() fills presets by index and
// action() looks buttons up by enum value. Reordering one means reordering all of them.
constexpr int PRESET_X[4] = {36, 164, 293, 421};
constexpr int PRESET_HELP[4] = {30801, 30802, 30803, 30804};

// Null when there is no game or no world, so callers have to test the result.
KVO_Player* local_player() {
  VORSK_Game* g = the_vorsk_game();
  KVO_Game_World* w = g ? g->world : nullptr;
  return w ? w->get_player(w->local_player) : nullptr;
}

}  // namespace

int& SendMessageDialog::enlarged_choice() {
  static int choice = 0;
  return choice;
}

SendMessageDialog::SendMessageDialog(panel* opener) : dialog_panel("Send Message Dialog") {
  VORSK_Game* g = the_vorsk_game();
  was_paused = g && g->auto_paused_state != 0;
  // A missing colour-bar or mute picture only leaves the bars undrawn and the boxes plain.
  colour_bars = ui::shape_load("colbar.slp", 50792);
  mute_picture = ui::shape_load("btn_mute.slp", 50791);
  // A constructor cannot return failure, so a build that stopped halfway is reported through
  // error. Members it did not reach stay null.
  if (!build(opener)) error = 1;
}

SendMessageDialog::~SendMessageDialog() {
  enlarged_choice() = enlarged;
  // Deleting a null pointer does nothing, so this also works for a half-built dialog and for rows
  // without boxes. Each scroll bar goes before the panel it was attached to.
  delete title;
  for (pnl_btn* b : presets) delete b;
  for (Row& r : rows) {
    delete r.name;
    delete r.civilization;
    delete r.recipient;
    delete r.mute;
  }
  delete history_bar;
  delete history;
  delete toggle;
  delete message_label;
  delete input;
  for (pnl_btn* b : taunt_kinds) delete b;
  delete taunts_bar;
  delete taunts;
  delete send_button;
  delete close_button;
  delete colour_bars;
  delete mute_picture;
}

bool SendMessageDialog::build(panel* opener) {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return false;
  int n = 0;
  // n counts the occupied slots and drives the whole layout: up to four give the small dialog,
  // five or more the tall one. It also bounds the row loop and sizes the history.
  for (int slot = 0; slot <= 8; ++slot)
    if (g->get_slot_player(slot) > 0) ++n;
  const bool small = n <= 4;
  const int width = 595, height = small ? 548 : 629;
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, width, height, small ? "dlg_cha1" : "dlg_cha2",
             small ? 50017 : 50019, 1))
    return false;
  // The offsets are roughly half the dialog's size, which centres it. Over an opener of 1024 by
  // 768 the corner lands at 512 - 290 = 222 and 384 - 300 = 84.
  if (!small && opener) set_fixed_position(opener->get_width() / 2 - 290, opener->get_height() / 2 - 300, width, height);
  const int t = small ? 20 : 10;
  if (!create_label_by_id(this, &title, 9832, 28, t, width - 110, 40, 1, 1, 1, 0)) return false;

  const int presets_y = small ? t + 60 : t + 50;
  for (int i = 0; i < 4; ++i) {
    if (!create_button_by_id(this, &presets[size_t(i)], PRESET_TEXTS[i], -1, PRESET_X[i], presets_y, 120, 30, 10, 0, i))
      return false;
    presets[size_t(i)]->set_help_string_ids(PRESET_HELP[i], -1);
  }
  for (pnl_btn* b : presets) {
    b->set_state_count(2);
    b->set_radio_group(presets.data(), 4);
  }
  // The boxes below are restored from the chat log and may match no preset, so the group starts on
  // CHOSEN.
  presets[CHOSEN]->select_in_group();

  // One row per slot that controls a player; a box only for the other machines present.
  row_start = presets_y + 40;
  KVO_Comm_Handler* h = g->comm_handler;
  const int me = h ? h->get_my_player_number() : 1;
  // Slots run from 0 to 8, which is nine values, but there are only eight rows; the row_count test
  // keeps the index inside the array.
  for (int slot = 0; slot <= n && slot <= 8 && row_count < int(rows.size()); ++slot) {
    const int player = g->get_slot_player(slot);
    KVO_Player* p = player > 0 ? g->get_player_by_index(player) : nullptr;
    // A slot without a player uses up no row. row_count grows only after this test, so the rows
    // stay contiguous on screen and in the array.
    if (!p) continue;
    Row& r = rows[size_t(row_count)];
    r.slot = slot;
    r.player = player;
    const int y = row_start + 30 * row_count;
    ++row_count;
    const bool present = chat::slot_present(slot);
    const int font = chat::row_font(*p, present);
    if (!create_label(this, &r.name, chat::slot_name(slot).c_str(), 78, y, 190, 30, font, 0, 1, 0))
      return false;
    if (!create_label(this, &r.civilization, chat::civilization_text(*p).c_str(), 288, y, 120, 30, 11, 0, 1,
                      0))
      return false;
    // The row keeps null recipient and mute pointers here, which is why the other methods test
    // them before use.
    if (slot == me || !present) continue;
    if (!create_check_box(this, &r.recipient, 38, y, 30, 30, 0, slot)) return false;
    r.recipient->set_help_string_ids(30805, -1);
    r.recipient->set_state(the_chat_log && the_chat_log->get_recipient(slot) ? 1 : 0);
    if (!create_check_box(this, &r.mute, 508, y, 30, 30, 0, slot)) return false;
    if (mute_picture) {
      r.mute->set_draw_type(4);
      r.mute->set_state_picture(0, mute_picture, 0);
      r.mute->set_state_picture(1, mute_picture, 2);
    }
    r.mute->set_state(the_chat_log && the_chat_log->get_taunt_block(slot) ? 1 : 0);
  }

  // The history always ends at the same height, however many rows there are.
  history_top = row_start + 30 * row_count + 5;
  // The height gives back 30 for each row the top moved down. In the small dialog two rows give a
  // top of 185 and a height of 156, four rows give 245 and 96, and both end at 341. This relies on
  // row_count being equal to n.
  history_height = small ? 96 + 30 * (4 - n) : 80 + 30 * (8 - n);
  const int fonts[4] = {10, 10, 10, 10};
  if (!create_text(this, &history, "", 38, history_top, 500, history_height, fonts, 0, 0, 0, -1, -1)) return false;
  if (!attach_scroll_bar(this, &history_bar, history, 20)) return false;
  history->clear_lines();   // the chat log's lines only, no blank first line
  const auto& c = bevel_colours;
  history->set_bevel(3, c[0], c[1], c[2], c[3], c[4], c[5]);

  const int bottom = history_top + history_height;
  const int e = bottom + 9;
  if (!create_label_by_id(this, &message_label, 9832, 28, bottom + 4, 99, 30, 4, 1, 1, 0)) return false;
  if (!create_edit(this, &input, "", chat::MAX_LINE, 0, 127, e, 387, 23, 11, 1, saved_ime_open(), 1)) return false;
  input->set_help_string_ids(30800, -1);
  if (!create_button_by_id(this, &toggle, 9839, -1, 514, e, 23, 23, 10, 0, 0)) return false;

  if (!create_button_by_id(this, &taunt_kinds[0], 9951, -1, 28, e + 30, 99, 30, 10, 0, 0)) return false;
  if (!create_button_by_id(this, &taunt_kinds[1], 9956, -1, 28, e + 65, 99, 30, 10, 0, 1)) return false;
  for (pnl_btn* b : taunt_kinds) {
    b->set_state_count(2);
    b->set_radio_group(taunt_kinds.data(), 2);
  }
  // This has to come before fill_taunt_list(), which reads this button's state to decide between
  // all taunts and the chat taunts.
  taunt_kinds[0]->select_in_group();
  // fill_taunt_list() leaves chat taunts out of a campaign, so this choice would show an empty
  // list.
  if (g->is_campaign_game()) taunt_kinds[1]->set_disabled(1);
  if (!create_list(this, &taunts, 127, e + 30, 409, 90, 11)) return false;
  taunts->set_sorted(1);
  if (!attach_scroll_bar(this, &taunts_bar, taunts, 20)) return false;
  fill_taunt_list();

  if (!create_button_by_id(this, &send_button, 9952, -1, 68, e + 120, 200, 30, 0, 0, 0)) return false;
  send_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  send_button->set_help_string_ids(30001, -1);
  if (!create_button_by_id(this, &close_button, 20101, -1, 308, e + 120, 200, 30, 0, 0, 0)) return false;
  close_button->set_help_string_ids(30001, -1);

  // The chat log's lines, oldest first: after a wrap the ring's oldest follow its newest.
  if (the_chat_log) {
    // With a wrapped ring and newest at 4, the first loop adds 5 up to the last index and the
    // second adds 0 to 4. If newest is the last index, the first loop adds nothing and the second
    // covers the whole ring.
    const int newest = the_chat_log->get_position();
    auto append = [this](int i) {
      const char* line = the_chat_log->get_line(i);
      history->word_wrap_append(chat::strip_chat_markup(line ? line : "").c_str(), nullptr, 0);
    };
    if (the_chat_log->has_wrapped())
      for (int i = newest + 1; i < chat_log::LINES; ++i) append(i);
    for (int i = 0; i <= newest && i < chat_log::LINES; ++i) append(i);
  }
  // The stored choice has to be in place before layout_history() reads it, and the scroll comes
  // after because the layout changes how much of the history is visible.
  enlarged = enlarged_choice();
  layout_history();
  history->scroll(7, 0, 1);
  set_focused_child(input);
  set_bevel_look(0);
  return true;
}

// Switches between the two history sizes without creating or deleting controls. Unused rows are
// visited too, hence the null test on each panel.
void SendMessageDialog::layout_history() {
  if (!history) return;
  for (Row& r : rows)
    for (panel* p : {static_cast<panel*>(r.name), static_cast<panel*>(r.civilization), static_cast<panel*>(r.recipient),
                     static_cast<panel*>(r.mute)})
      if (p) p->set_active(enlarged ? 0 : 1);
  // Only the top edge moves; the bottom stays where it was. In the small dialog with two rows the
  // history goes from 185 with height 156 to 120 with height 221, ending at 341 both times.
  if (enlarged) history->set_fixed_position(38, row_start, 500, history_top + history_height - row_start);
  else history->set_fixed_position(38, history_top, 500, history_height);
  if (toggle) toggle->set_text_by_id(0, enlarged ? 9840 : 9839);
  set_redraw(2);
}

void SendMessageDialog::fill_taunt_list() {
  if (!taunts) return;
  VORSK_Game* g = the_vorsk_game();
  const bool campaign = g && g->is_campaign_game();
  const bool all = taunt_kinds[0] && taunt_kinds[0]->get_state();
  taunts->clear_lines();
  for (const chat::Taunt& t : chat::taunt_files()) {
    const bool chat_taunt = chat::is_chat_taunt(t.number);
    // The campaign test comes first, so chat taunts stay out even when all taunts are selected.
    if (campaign && chat_taunt) continue;
    if (all || chat_taunt) taunts->append_line(chat::taunt_line(t.number).c_str(), t.number);
  }
}

void SendMessageDialog::apply_recipients() {
  if (!the_chat_log) return;
  // The chat log's flags are always those on the screen, and outlive the dialog.
  for (const Row& r : rows) {
    // Unused rows have slot 0 and are skipped together with a real slot 0. Rows without a
    // recipient box leave the log's flags for that slot untouched.
    if (r.slot <= 0 || !r.recipient) continue;
    the_chat_log->set_recipient(r.slot, r.recipient->get_state() ? 1 : 0);
    the_chat_log->set_taunt_block(r.slot, r.mute && r.mute->get_state() ? 1 : 0);
  }
}

// Sets the boxes from the local player's diplomacy and stores them at once. Without a local
// player, ALLIES and ENEMIES clear every box, while EVERYONE still ticks them all.
void SendMessageDialog::choose_recipients(int preset) {
  KVO_Player* me = local_player();
  for (const Row& r : rows) {
    if (!r.recipient) continue;
    bool on = true;
    if (preset == ALLIES) on = me && me->is_ally(r.player);
    else if (preset == ENEMIES) on = me && me->is_enemy(r.player);
    r.recipient->set_state(on ? 1 : 0);
  }
  apply_recipients();
}

void SendMessageDialog::send_typed_line() {
  VORSK_Game* g = the_vorsk_game();
  std::string line = input->get_text() ? input->get_text() : "";
  if (line.size() > size_t(chat::MAX_LINE)) line.resize(size_t(chat::MAX_LINE));
  // A line consumed as a code is neither sent nor shown. The input is cleared in every case, also
  // for an empty line.
  if (!line.empty() && !chat::consumed_as_code(line)) {
    if (g && g->is_multiplayer()) {
      chat::send_chat_text(line);
    } else {
      // Alone, no chat notice comes back: the dialog shows the line itself.
      if (g) g->play_sound(2, 0, 0);
      // add_chat_line() ignores games that are not multiplayer, so appending the line here does
      // not show it twice.
      chat::send_chat_text(line);
      history->word_wrap_append(line.c_str(), nullptr, 0);
      history->scroll(7, 0, 1);
    }
  }
  input->set_text("");
}

int& SendMessageDialog::saved_ime_open() {
  static int open = 0;
  return open;
}

void SendMessageDialog::close() {
  // The state has to be read while the input still exists; build() passes it to the next dialog's
  // input.
  if (input) saved_ime_open() = input->is_ime_open();
  chat::leave_dialog("Send Message Dialog", was_paused);
}

intptr_t SendMessageDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  // A null sender must not reach the comparisons below, because it would equal any control pointer
  // that is null.
  if (!from) return panel_ez::action(from, code, v1, v2);
  if (from == toggle) {
    enlarged = !enlarged;
    layout_history();
    return 1;
  }
  // Both codes replace whatever was typed with the chosen taunt; code 3 also sends it straight
  // away.
  if (from == taunts && (code == 2 || code == 3)) {
    const char* text = taunts->get_current_text();
    input->set_text(text ? text : "");
    if (code == 3) send_typed_line();
    return 1;
  }
  if ((from == taunt_kinds[0] || from == taunt_kinds[1]) && code == 1) {
    fill_taunt_list();
    return 1;
  }
  if (from == input && (code == 0 || code == 1)) {
    if (code == 0) send_typed_line();
    else close();
    return 1;
  }
  if (from == close_button) {
    close();
    return 1;
  }
  if (from == send_button) {
    apply_recipients();
    if (code != 1) return 1;
    // The text is copied before close(), and after that call only this local copy is used, no
    // member of the dialog.
    const std::string line = input->get_text() ? input->get_text() : "";
    close();
    if (!line.empty() && !chat::consumed_as_code(line)) chat::send_chat_text(line.substr(0, size_t(chat::MAX_LINE)));
    return 1;
  }
  for (const Row& r : rows)
    if (r.recipient && from == r.recipient) {
      // Changing a single box by hand means the selection no longer follows a preset, so the group
      // moves to CHOSEN.
      presets[CHOSEN]->select_in_group();
      apply_recipients();
      return 1;
    }
  if (from == presets[ALLIES] || from == presets[ENEMIES] || (from == presets[EVERYONE] && code == 1)) {
    choose_recipients(from == presets[ALLIES] ? ALLIES : from == presets[ENEMIES] ? ENEMIES : EVERYONE);
    return 1;
  }
  // The mute boxes have no branch of their own: their new state reaches the chat log here, as for
  // any other event not handled above.
  apply_recipients();
  return panel_ez::action(from, code, v1, v2);
}

int SendMessageDialog::handle_mouse_down(int button, int x, int y, int control, int shift) {
  // A click beside the dialog leaves it as Escape in the input does.
  if (!is_inside(x, y)) {
    close();
    return 1;
  }
  return panel_ez::handle_mouse_down(button, x, y, control, shift);
}

void SendMessageDialog::add_chat_line(int line) {
  VORSK_Game* g = the_vorsk_game();
  if (!history || !g || !g->is_multiplayer()) return;
  const bool at_end = history->get_last_visible_line() >= history->get_line_count() - 1;
  if (history->get_line_count() >= HISTORY_LIMIT) history->delete_line(0);
  const char* text = the_chat_log ? the_chat_log->get_line(line) : nullptr;
  history->word_wrap_append(chat::strip_chat_markup(text ? text : "").c_str(), nullptr, 0);
  if (at_end) history->scroll(7, 0, 1);
}

void SendMessageDialog::draw() {
  panel_ez::draw();
  // The enlarged history covers the rows, so their bars must not be drawn over it.
  if (!colour_bars || enlarged || !render_area) return;
  // The bars lie behind each row's controls, in the colour the row's player is shown in.
  for (int i = 0; i < row_count; ++i) {
    const Row& r = rows[size_t(i)];
    if (r.slot <= 0) continue;
    VORSK_Game* g = the_vorsk_game();
    const int frame = 8 + chat::colour_bar(g ? g->get_player_by_index(r.player) : nullptr);
    if (ui::area_lock(render_area, "SendMessageDialog::draw")) {
      ui::area_set_clip(render_area, clip_rect);
      // The offsets repeat the row positions from build(), three pixels lower and shifted by the
      // dialog's own origin. In the small dialog the third row is at 120 + 60, so its bar is drawn
      // at y + 183.
      ui::shape_draw(render_area, colour_bars, frame, x + 38, y + row_start + 30 * i + 3);
      ui::area_unlock(render_area);
    }
  }
}
