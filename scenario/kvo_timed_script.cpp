// The timed object script (see the header).
#include "scenario/kvo_timed_script.h"

#include <algorithm>

#include "app/core/compressed_stream.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

using cs = compressed_stream;

namespace {
// Objects of state 8 and above are gone from play.
constexpr uint8_t GONE = 8;
}  // namespace

KVO_Timed_Script::KVO_Timed_Script(int h, KVO_Game_World* w) : world(w) {
  const uint16_t count = cs::read_u16(h);
  reserved = cs::read_i16(h);
  last_run = cs::read_f32(h);
  // A failed header leaves the script with no events.
  if (stream_read_failed) return;
  // The count comes from the file: room grows with the events read, not with the count.
  events.reserve(std::min<size_t>(count, 64));
  for (uint16_t i = 0; i < count && !stream_read_failed; ++i) {
    KVO_Timed_Event e;
    e.time = cs::read_f32(h);
    e.kind = cs::read_u8(h);
    e.prototype = cs::read_i16(h);
    e.player = cs::read_u8(h);
    e.x = cs::read_f32(h);
    e.y = cs::read_f32(h);
    e.z = cs::read_f32(h);
    e.value = cs::read_i16(h);
    e.subject_key = cs::read_i16(h);
    const int16_t subject_player = cs::read_i16(h);
    e.target_key = cs::read_i16(h);
    const int16_t target_player = cs::read_i16(h);
    // The player numbers come from the file: one the world does not have binds nothing.
    auto find = [&](int16_t player, int16_t key) -> int32_t {
      KVO_Player* p = world && player >= 0 ? world->get_player(player) : nullptr;
      KVO_Static_Object* o = p && p->objects ? p->objects->find_by_id(key) : nullptr;
      return o ? o->id : -1;
    };
    // The keys and player numbers become object ids here; the key itself stays in the event, since
    // run matches on it and write stores it.
    e.subject = find(subject_player, e.subject_key);
    e.target = find(target_player, e.target_key);
    events.push_back(e);
  }
}

KVO_Static_Object* KVO_Timed_Script::object(int32_t id) const {
  return world && id >= 0 ? world->get_object(id) : nullptr;
}

// Gives -1 for an id with no object and for an object without an owner, the same value the stored
// form uses for none.
int16_t KVO_Timed_Script::owner_number(int32_t id) const {
  const KVO_Static_Object* o = object(id);
  return o && o->owner ? o->owner->player_number : int16_t(-1);
}

void KVO_Timed_Script::write(int h) const {
  cs::write_u16(h, uint16_t(events.size()));
  cs::write_i16(h, reserved);
  cs::write_f32(h, last_run);
  for (const KVO_Timed_Event& e : events) {
    cs::write_f32(h, e.time);
    cs::write_u8(h, e.kind);
    cs::write_i16(h, e.prototype);
    cs::write_u8(h, e.player);
    cs::write_f32(h, e.x);
    cs::write_f32(h, e.y);
    cs::write_f32(h, e.z);
    cs::write_i16(h, e.value);
    cs::write_i16(h, e.subject_key);
    // The player number is taken from the object's present owner, not from the one read at load,
    // so an object that changed hands is stored under its new owner.
    cs::write_i16(h, e.subject >= 0 ? owner_number(e.subject) : int16_t(-1));
    cs::write_i16(h, e.target_key);
    cs::write_i16(h, e.target >= 0 ? owner_number(e.target) : int16_t(-1));
  }
}

void KVO_Timed_Script::run() {
  if (!world) return;
  const float now = float(world->time) * 0.001f;
  // The list size stands for "nothing due found yet".
  size_t first = events.size();
  for (size_t i = 0; i < events.size(); ++i) {
    KVO_Timed_Event& e = events[i];
    // The test is strict, so an event at exactly last_run is not carried out twice. With last_run
    // at its initial -1, an event at time 0 still runs.
    if (first == events.size() && e.time > last_run) first = i;
    // Bindings are cleared in all events, past ones too, before anything acts, so write does not
    // store an owner for an object gone from play.
    for (int32_t* bound : {&e.subject, &e.target}) {
      const KVO_Static_Object* o = object(*bound);
      if (*bound >= 0 && (!o || o->state >= GONE)) *bound = -1;
    }
  }
  // The loop ends at the first event later than now, so it counts on the list being in time order.
  for (size_t i = first; i < events.size() && events[i].time <= now; ++i) {
    KVO_Timed_Event& e = events[i];
    // Looked up only when its turn comes, so a move can act on an object made by an earlier event
    // of this same run.
    KVO_Static_Object* subject = object(e.subject);
    switch (e.kind) {
      case KVO_Timed_Event::TARGET:
        // The hand-over is no order: none of this game's objects acts on it.
        break;
      case KVO_Timed_Event::MAKE: {
        KVO_Player* p = world->get_player(e.player);
        KVO_Master_Static_Object* m = p ? p->get_master(e.prototype) : nullptr;
        KVO_Static_Object* made = m ? m->make_object(p, e.x, e.y, 0) : nullptr;
        if (!made) break;
        // Every event that names this key is bound to the new object, this one included. Only the
        // key is compared, not the player.
        for (KVO_Timed_Event& other : events) {
          if (other.subject_key == e.subject_key) other.subject = made->id;
          if (other.target_key == e.subject_key) other.target = made->id;
        }
        break;
      }
      case KVO_Timed_Event::MOVE:
        if (subject) subject->move_to(nullptr, e.x, e.y, e.z);
        break;
      case KVO_Timed_Event::REMOVE:
        if (subject) subject->kill();
        break;
      default:
        break;
    }
  }
  last_run = now;
}
