// Adding population room: the payment, the timed work, the room and the refund.
#include "units/actions/vorsk_action_add_population_room.h"

#include <algorithm>

#include "app/basegame.h"
#include "objects/kvo_static_object.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

// Sells population room to a player as a timed job: first_in_stack takes the price and starts the
// work, update runs the timer down by rate, and the finished work adds room to both the unit and
// its player. STATE_WORK doubles as the mark that the price is paid and not yet earned, so stop
// and the destructor refund only in that state. Every way out of the work must therefore change
// the state.
VORSK_Action_Add_Population_Room::VORSK_Action_Add_Population_Room(KVO_Static_Object* u, int32_t value)
    : KVO_Action(u) {
  type = VORSK_ACTION_ADD_POPULATION_ROOM;
  request_value = value;
}

VORSK_Action_Add_Population_Room::VORSK_Action_Add_Population_Room(KVO_Byte_Reader& in, KVO_Static_Object* o)
    : KVO_Action(in, o) {
  type = VORSK_ACTION_ADD_POPULATION_ROOM;
  request_value = in.i32();
}

VORSK_Action_Add_Population_Room::~VORSK_Action_Add_Population_Room() {
  if (state == STATE_WORK && !world_torn_down(*this)) refund();
}

void VORSK_Action_Add_Population_Room::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i32(request_value);
}

void VORSK_Action_Add_Population_Room::refund() {
  if (owner && owner->owner) owner->owner->add_attribute(PAID_RESOURCE, PRICE);
}

// Only a fresh start pays; any other value returns early, so the price is not taken twice.
void VORSK_Action_Add_Population_Room::first_in_stack(int fresh) {
  if (fresh != 1) return;
  KVO_Player* p = owner->owner;
  if (p && p->attribute(PAID_RESOURCE) >= PRICE) {
    p->add_attribute(PAID_RESOURCE, -PRICE);
    set_state(STATE_WORK);
  } else {
    set_state(STATE_FAILED);
  }
}

int VORSK_Action_Add_Population_Room::stop() {
  const bool paid = state == STATE_WORK;
  // Leaving STATE_WORK here keeps the destructor from paying the refund a second time.
  set_state(STATE_DONE);
  if (paid) refund();
  return 1;
}

void VORSK_Action_Add_Population_Room::set_state(uint8_t s) {
  state = s;
  if (s == STATE_WORK) timer = owner_attribute(*this, 62);
}

// With a work time of 20 and 5 left on the timer, this gives (20 - 5) / 20 * 100 = 75.
float VORSK_Action_Add_Population_Room::get_progress() const {
  if (state == STATE_DONE) return 100.0f;
  const float w = owner_attribute(*this, 62);
  return w > 0 ? (w - timer) / w * 100 : 0.0f;
}

float VORSK_Action_Add_Population_Room::rate() const {
  if (instant_work_on()) return INSTANT_WORK;
  float r = action_step_seconds(*this) * master_work_rate(owner);
  // At 80 of 100 hit points the rate is multiplied by 0.8; at 30 of 100 the floor makes it 0.5.
  const float most = owner->master ? float(owner->master->hit_points) : 0;
  // A damaged unit works slower, down to half its rate.
  if (most > 0 && owner->hit_points < most) r *= std::max(0.5f, owner->hit_points / most);
  return r;
}

uint8_t VORSK_Action_Add_Population_Room::update() {
  if (!owner) return ACTION_FAILED;
  switch (state) {
    case STATE_WORK: {
      timer -= rate();
      if (timer > 0) return ACTION_RUNNING;
      // An amount of another resource type is not carried over: the unit then starts from 0 and
      // holds 5.
      const float held = owner->resource_type == ROOM ? owner->resource_amount : 0.0f;
      owner->set_resource(ROOM, held + ROOM_ADDED);
      KVO_Player* p = owner->owner;
      if (p) p->add_attribute(ROOM, ROOM_ADDED, 0);
      set_state(STATE_DONE);
      KVO_Game_World* w = world();
      if (p && w && w->game_object && w->local_player == p->player_number)
        w->game_object->play_sound(ROOM_SOUND, 0, 0);
      return ACTION_DONE;
    }
    case STATE_DONE: return ACTION_DONE;
    case STATE_FAILED:
      // The failure is reported once; a further update would answer ACTION_DONE.
      set_state(STATE_DONE);
      return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}
