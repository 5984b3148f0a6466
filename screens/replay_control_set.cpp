// The recorded-game controls on the Game Screen (see the header).
#include "screens/replay_control_set.h"

#include <string>

#include "comm/kvo_comm_recorder.h"
#include "screens/tpnl_btn.h"
#include "screens/vorsk_screen_game.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

using namespace replay_controls;

namespace {

// Builds and places the panels of the recorded-game controls and passes their actions on, leaving
// what a button does to Controls. setup_controls must succeed before the controls are shown or
// handled, because the rest relies on the logic object and the recorder pointer it sets. Showing
// the set runs from the recorder to the logic to the panels; a click runs from the panel through
// Controls::click, after which the panels are set again from the logic. The panels sit in one
// array indexed by Control, so a panel's index tells which control it is.
constexpr int FONT = 11;

struct Button {
  Control control;
  int rollover, help;
  enum Kind { PUSH, TWO_STATES, RADIO } kind;
  int frame;   // in "RECOBUTT.SLP"; the two-state buttons use the screen's control shape
};
// In the order they are made.
constexpr Button BUTTONS[] = {
    {RESTART, 90000, 90100, Button::PUSH, 0},        {FOLLOW_VIEW, 90001, 90101, Button::TWO_STATES, 0},
    {SHOW_MAP, 90002, 90102, Button::TWO_STATES, 0}, {LOOP, 90003, 90103, Button::TWO_STATES, 0},
    {PAUSE, 90004, 90104, Button::RADIO, 2},         {FAST, 90005, 90105, Button::RADIO, 8},
    {SLOW, 90006, 90106, Button::RADIO, 4},          {NORMAL, 90007, 90107, Button::RADIO, 6},
    {SNAPSHOT_BACK, 90009, 90109, Button::PUSH, 0},  {SNAPSHOT_FORWARD, 90010, 90110, Button::PUSH, 10},
};
struct Label {
  Control control;
  int text;
};
constexpr Label LABELS[] = {{FOLLOW_VIEW_LABEL, 12104}, {SHOW_MAP_LABEL, 12102}, {LOOP_LABEL, 12103}};

}  // namespace

Replay_Control_Set::~Replay_Control_Set() {
  // player_list points to the same panel as controls[PLAYER_LIST], so this loop frees it too and
  // it must not be deleted separately. The picture set goes after the buttons that were given
  // frames from it.
  for (panel*& p : controls) {
    delete p;
    p = nullptr;
  }
  ui::shape_free(pictures);
}

// Null for a slot that is still empty or holds another type of panel, which is why the callers
// test the result.
tpnl_btn* Replay_Control_Set::button(Control c) const { return dynamic_cast<tpnl_btn*>(controls[size_t(c)]); }

int Replay_Control_Set::setup_controls(KVO_Draw_Area* area, VORSK_Screen_Game* s, KVO_Comm_Recorder& recorder,
                                       Game game) {
  if (!panel::setup(area, s, 0, 0, 0, 0, 0)) return 0;
  set_active(0);
  screen = s;
  rec = &recorder;
  // Copied before the move below, after which the parameter's functions can no longer be relied
  // on.
  paused = game.paused;
  buttons_logic = std::make_unique<Controls>(recorder, std::move(game));
  pictures = ui::shape_load("RECOBUTT.SLP", 53008);
  KVO_Shape* control_shape = s->get_control_shape();
  const uint8_t* bevel = s->get_bevel_colors();
  std::array<pnl_btn*, 4> radio{};
  int radios = 0;
  for (const Button& b : BUTTONS) {
    auto* t = new tpnl_btn(area, s, 0, FONT, 0, 0, nullptr);
    // Stored before the error test, so that the destructor also frees a button whose construction
    // failed.
    controls[size_t(b.control)] = t;
    if (t->error) return 0;
    t->look = tpnl_btn::STANDARD_LOOK;
    t->set_draw_type(6);
    t->set_rollover_text_by_id(b.rollover);
    t->set_help_string_ids(b.help, 0);
    switch (b.kind) {
      case Button::TWO_STATES:
        t->set_state_count(2);
        t->set_bevel_info(4, bevel[0], bevel[1], bevel[2], bevel[3], bevel[4], bevel[5]);
        t->set_state_picture(0, control_shape, 0);
        t->set_state_picture(1, control_shape, 2);
        break;
      case Button::RADIO:
        // Replaces the draw type 6 set above for every button; only the two-state buttons keep it.
        t->set_draw_type(2);
        t->set_state_picture(0, pictures, b.frame);
        t->set_state_picture(1, pictures, b.frame);
        radio[size_t(radios++)] = t;
        break;
      case Button::PUSH:
        t->set_draw_type(2);
        t->set_state_picture(0, pictures, b.frame);
        break;
    }
    t->set_active(0);
  }
  // Needs its own loop after the buttons are made, because each radio button is given the whole
  // group.
  for (pnl_btn* r : radio) r->set_radio_group(radio.data(), radios);
  for (const Label& l : LABELS) {
    pnl_txt* label = nullptr;
    if (!s->create_label_by_id(s, &label, l.text, 100, 100, 100, 30, FONT, 0, 1, 1)) return 0;
    label->set_text_style(3);
    label->set_active(0);
    controls[size_t(l.control)] = label;
  }
  if (!s->create_drop_down(s, &player_list, 158, 100, 32, 30, 138, FONT)) return 0;
  controls[PLAYER_LIST] = player_list;
  if (player_list->text_panel) player_list->text_panel->set_background(1, 61);
  player_list->set_help_string_ids(90008, 0);
  player_list->set_active(0);
  show_speed();
  return 1;
}

bool Replay_Control_Set::restart_shown() const {
  return controls[RESTART] && controls[RESTART]->get_active();
}

void Replay_Control_Set::place(bool show, int screen_width) {
  set_active(show ? 1 : 0);
  for (panel* p : controls)
    if (p) p->set_active(show ? 1 : 0);
  if (!show) return;
  const auto rects = layout(screen_width);
  for (int c = 0; c < CONTROL_COUNT; ++c) {
    panel* p = controls[size_t(c)];
    if (!p) continue;
    p->set_z_order(1, 0);
    const Rect& r = rects[size_t(c)];
    p->set_fixed_position(r.x, r.y, r.w, r.h);
  }
  // The recorder is read first, since show_states takes every button state from the logic that
  // this call refreshes.
  buttons_logic->sync_with_recorder();
  fill_players();
  show_states();
}

void Replay_Control_Set::fill_players() {
  if (!player_list) return;
  player_list->clear_lines();
  KVO_Game_World* w = screen ? screen->world : nullptr;
  if (!w) return;
  // Starts at 1, so player 0 is never listed. The line id is the player's number, which handle
  // reads back and accepts only above 0.
  for (int n = 1; n < int(w->players.size()); ++n)
    if (KVO_Player* p = w->get_player(n)) player_list->append_line(p->name.c_str(), n);
  player_list->select_by_id(rec->followed_player ? rec->followed_player : w->local_player);
}

void Replay_Control_Set::show_speed() {
  Controls& c = *buttons_logic;
  // Without a paused function the speed button stays as Controls last set it. With one, it is
  // worked out afresh: speed mode 2 lights PAUSE during a pause and FAST after it.
  if (paused) {
    const int mode = rec->speed_mode;
    c.speed_button = paused() ? PAUSE : mode == 0 ? SLOW : mode == 1 ? NORMAL : FAST;
  }
  for (Control r : {PAUSE, SLOW, NORMAL, FAST})
    if (tpnl_btn* b = button(r)) b->set_state(r == c.speed_button ? 1 : 0);
}

void Replay_Control_Set::show_states() {
  const Controls& c = *buttons_logic;
  if (tpnl_btn* b = button(FOLLOW_VIEW)) b->set_state(c.follow_view ? 1 : 0);
  if (tpnl_btn* b = button(SHOW_MAP)) b->set_state(c.show_map ? 1 : 0);
  if (tpnl_btn* b = button(LOOP)) b->set_state(c.loop ? 1 : 0);
  if (tpnl_btn* b = button(SNAPSHOT_BACK)) b->set_disabled(c.snapshot_back_enabled ? 0 : 1);
  if (tpnl_btn* b = button(SNAPSHOT_FORWARD)) b->set_disabled(c.snapshot_forward_enabled ? 0 : 1);
  show_speed();
}

bool Replay_Control_Set::handle(panel* from, int code) {
  // An empty slot in the array is null as well, so a null sender would otherwise match it.
  if (!from) return false;
  int which = -1;
  for (int c = 0; c < CONTROL_COUNT; ++c)
    if (controls[size_t(c)] == from) which = c;
  if (which < 0) return false;
  Controls& logic = *buttons_logic;
  if (which == PLAYER_LIST) {
    // The list answers any action: the recorder follows as the button says, and the view
    // becomes the chosen player's.
    rec->follow = logic.follow_view ? 1 : 0;
    const int id = player_list->get_current_line_id();
    if (screen && id > 0) screen->view_replayed_player(id);
    return true;
  }
  // Only code 1 acts, and only while the recorder replays or the restart button is active. Other
  // actions still return true, as false is kept for panels outside the set.
  if (code != 1 || !(rec->replaying > 0 || restart_shown())) return true;
  logic.click(Control(which));
  // One click can change several buttons, as a snapshot step does, so all the states are set
  // again.
  show_states();
  return true;
}
