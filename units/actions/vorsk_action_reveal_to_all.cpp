// The monument: sight for every player, the victory countdown and its warnings, and what its
// loss means.
#include "units/actions/vorsk_action_reveal_to_all.h"

#include <cmath>

#include "app/vorsk_game.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

namespace {
// Shows a monument to the other players and runs its owner's countdown to victory. A fresh action
// waits until the monument has a tile, reveals it, and starts counting after it is alive; at 0 the
// owner's player is declared the winner. set_state makes the reveals and the destructor takes them
// back, so the flags used in the two must stay matched. The world's no_countdown setting ends a
// waiting action and keeps a running one from declaring a victory.
constexpr int16_t MONUMENT = 276;
VORSK_Game* game_of(const KVO_Action& a) {
  KVO_Game_World* w = a.world();
  return w ? dynamic_cast<VORSK_Game*>(w->game_object) : nullptr;
}
int32_t whole(float v) { return int32_t(std::trunc(v)); }
}  // namespace

// The order matters: the race value comes last and replaces everything before it. Size 4 with a
// bonus of 1000 in a defend-the-monument game gives 3500 + 1000 + 500 = 5000. A negative size
// falls to 3000. The applied flag is written only when a bonus is taken, and then stops count_down
// from adding it again.
float VORSK_Action_Reveal_To_All::starting_countdown(int32_t size, float bonus, int32_t game, uint8_t& applied) {
  float c = size <= 2 && size >= 0 ? 2000.0f : size == 4 ? 3500.0f : size == 5 ? 4000.0f : 3000.0f;
  if (bonus > 0) {
    c += bonus;
    applied = 1;
  }
  if (game == GAME_DEFEND_MONUMENT) c += 500.0f;
  if (game == GAME_MONUMENT_RACE) c = 1.0f;
  return c;
}

VORSK_Action_Reveal_To_All::VORSK_Action_Reveal_To_All(KVO_Static_Object* m) : KVO_Action(m) {
  type = VORSK_ACTION_REVEAL_TO_ALL;
  if (no_countdown()) return;
  VORSK_Game* g = game_of(*this);
  countdown = starting_countdown(g ? g->get_map_size() : 0, owner_attribute(*this, 196), game_type(), bonus_applied);
  timer = countdown;
}

VORSK_Action_Reveal_To_All::VORSK_Action_Reveal_To_All(KVO_Byte_Reader& in, KVO_Static_Object* o)
    : KVO_Action(in, o) {
  type = VORSK_ACTION_REVEAL_TO_ALL;
  countdown = in.f32();
  bonus_applied = in.u8();
  // Loading does not pass through set_state, so the display is put back here.
  if (state == STATE_WORK2) lower_display(countdown);
}

void VORSK_Action_Reveal_To_All::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.f32(countdown);
  out.u8(bonus_applied);
}

bool VORSK_Action_Reveal_To_All::no_countdown() const {
  KVO_Game_World* w = world();
  return w && w->no_countdown;
}

int32_t VORSK_Action_Reveal_To_All::game_type() const {
  VORSK_Game* g = game_of(*this);
  return g ? g->get_game_type() : 0;
}

void VORSK_Action_Reveal_To_All::lower_display(float value) {
  KVO_Game_World* w = world();
  if (w && w->game_object && owner && owner->owner) w->game_object->lower_player_countdown(player_of(owner), whole(value));
}

void VORSK_Action_Reveal_To_All::clear_display() {
  KVO_Game_World* w = world();
  if (w && w->game_object && owner && owner->owner) w->game_object->clear_player_countdown(player_of(owner));
}

void VORSK_Action_Reveal_To_All::show_to_others(bool hide_first, int flag) {
  KVO_Game_World* w = world();
  if (!w) return;
  for (auto& p : w->players) {
    if (!p || p.get() == owner->owner || p->player_number == 0) continue;
    // Takes back the reveal made with flag 1 in STATE_WORK before the new one is made, so that the
    // two do not add up.
    if (hide_first) owner->hide_sight(p.get(), 1, -1, 0);
    owner->reveal_sight(p.get(), flag, -1, 0);
  }
}

void VORSK_Action_Reveal_To_All::hide_from_others(int flag) {
  KVO_Game_World* w = world();
  if (!w) return;
  for (auto& p : w->players)
    if (p && p.get() != owner->owner && p->player_number != 0) owner->hide_sight(p.get(), flag, -1, 0);
}

VORSK_Action_Reveal_To_All::~VORSK_Action_Reveal_To_All() {
  if (no_countdown() || world_torn_down(*this) || !owner) return;
  const int32_t game = game_type();
  if (state == STATE_WORK) hide_from_others(1);
  if (state == STATE_WORK2) {
    // The same flag as the reveal on entering STATE_WORK2; STATE_WORK used 1 in every game type.
    hide_from_others(game == GAME_DEFEND_MONUMENT ? 1 : 0);
    clear_display();
    // Another standing monument of the player keeps the display going.
    bool another = false;
    if (KVO_Player* p = owner->owner; p && p->objects)
      for (KVO_Static_Object* o : p->objects->listed())
        another = another || (o && o != owner && prototype_of(o) == MONUMENT && o->state == KVO_Static_Object::STATE_ALIVE);
    if (another) lower_display(countdown);
  }
  raise_game_event(*this, GAME_EVENT_MONUMENT_GONE, 0, owner->id);
  if (game == GAME_DEFEND_MONUMENT && owner->owner) {
    KVO_Game_World* w = world();
    const int32_t n = player_of(owner);
    for (auto& p : w->players) {
      if (!p || p->player_number == 0) continue;
      // The loss decides the game for all players but player 0: those allied to the monument's
      // player lose and the rest win.
      if (p->is_ally(n)) p->declare_lost();
      else p->declare_won();
    }
  }
}

void VORSK_Action_Reveal_To_All::first_in_stack(int fresh) {
  // A resumed action keeps its state and does not go back to waiting.
  if (fresh != 1) return;
  set_state(game_type() == GAME_HELD_OBJECT || no_countdown() ? STATE_DONE : STATE_WAIT);
}

void VORSK_Action_Reveal_To_All::set_state(uint8_t s) {
  state = s;
  if (s == STATE_WORK) {
    show_to_others(false, 1);
    raise_game_event(*this, GAME_EVENT_MONUMENT_SHOWN, whole(countdown), owner->id);
  } else if (s == STATE_WORK2) {
    show_to_others(true, game_type() == GAME_DEFEND_MONUMENT ? 1 : 0);
    if (!no_countdown()) lower_display(countdown);
    raise_game_event(*this, GAME_EVENT_MONUMENT_COUNTDOWN, whole(countdown), owner->id);
  }
}

// At 2 units a second, a step of 0.5 seconds takes off 1, so 2000 units last 1000 seconds. The
// value is held at 0, which makes the exact test for victory work, and the first line keeps the
// victory from being declared again.
void VORSK_Action_Reveal_To_All::count_down() {
  if (countdown <= 0) return;
  countdown -= RATE * action_step_seconds(*this);
  if (countdown < 0) countdown = 0;
  if (no_countdown()) return;
  lower_display(countdown);
  if (countdown == 0) {
    if (owner->owner) owner->owner->declare_winner();
    if (KVO_Game_World* w = world()) w->game_end = 100;
    return;
  }
  if (countdown < 1000 && !warned_1000) {
    warned_1000 = 1;
    raise_game_event(*this, GAME_EVENT_COUNTDOWN_1000, 1000, owner->id);
  }
  if (countdown < 500 && !warned_500) {
    warned_500 = 1;
    raise_game_event(*this, GAME_EVENT_COUNTDOWN_500, 500, owner->id);
  }
  // This catches a bonus gained after the countdown began. With 400 left, a bonus of 300 gives 700
  // and re-arms only the 500 warning; a bonus of 1000 gives 1400 and re-arms both.
  const float bonus = owner_attribute(*this, 196);
  if (bonus > 0 && !bonus_applied) {
    countdown += bonus;
    clear_display();
    lower_display(countdown);
    if (countdown > 500) warned_500 = 0;
    if (countdown > 1000) warned_1000 = 0;
    bonus_applied = 1;
  }
}

uint8_t VORSK_Action_Reveal_To_All::update() {
  if (!owner) return ACTION_FAILED;
  KVO_Player* p = owner->owner;
  // A monument whose player is no longer playing loses its hit points, whatever state the action
  // is in.
  if (p && p->game_status != STATUS_PLAYING && owner->state > 1) owner->clear_hit_points();
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_WAIT:
      if (no_countdown()) set_state(STATE_DONE);
      else if (owner->tile) set_state(STATE_WORK);
      return ACTION_RUNNING;
    case STATE_WORK:
      if (owner->state == KVO_Static_Object::STATE_ALIVE) set_state(STATE_WORK2);
      return ACTION_RUNNING;
    case STATE_WORK2: count_down(); return ACTION_RUNNING;
    default: return ACTION_RUNNING;
  }
}
