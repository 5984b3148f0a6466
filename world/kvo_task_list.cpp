// Tasks and task lists: records, the engine's search and the game's thirteen rules.
#include "world/kvo_task_list.h"

#include <algorithm>

#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_master_combat_object.h"

using master_io::sound_id;
using master_io::sprite_id;

// ---- records --------------------------------------------------------------------------------

void KVO_Task::read(KVO_Byte_Reader& in, const Sprite_Table& sprites, const Sound_Table& sounds) {
  // The kind is missing here because the list's read takes it first: it must know the kind before
  // it can make the task. From the id on, the calls follow the record's field order, which differs
  // from the order of the struct's members, so moving one call shifts every value behind it.
  id = in.i16();
  default_flag = in.u8();
  action_type = in.i16();
  target_class = in.i16();
  target_master = in.i16();
  target_terrain = in.i16();
  resource_type = in.i16();
  resource_multiplier = in.i16();
  resource_value_3 = in.i16();
  resource_value_4 = in.i16();
  work_value_1 = in.f32();
  work_value_2 = in.f32();
  work_range = in.f32();
  search_again = in.u8();
  work_value_3 = in.f32();
  preferred_flag = in.u8();
  second_flag = in.u8();
  value_1 = in.i16();
  value_2 = in.i16();
  owner_relation = in.u8();
  needs_resource = in.u8();
  third_flag = in.u8();
  for (KVO_Sprite** s : {&moving_sprite, &working_sprite, &third_sprite, &carrying_sprite})
    *s = table_entry(sprites, in.i16());
  working_sound = table_entry(sounds, in.i16());
  finishing_sound = table_entry(sounds, in.i16());
}

void KVO_Task::write(KVO_Byte_Writer& w) const {
  // The kind goes out first, since the list's read takes it before handing the rest of the record
  // to the task. From the id on, the order and width of the calls must match read.
  w.i16(kind);
  w.i16(id);
  w.u8(default_flag);
  for (int16_t v : {action_type, target_class, target_master, target_terrain, resource_type, resource_multiplier,
                    resource_value_3, resource_value_4})
    w.i16(v);
  w.f32(work_value_1);
  w.f32(work_value_2);
  w.f32(work_range);
  w.u8(search_again);
  w.f32(work_value_3);
  w.u8(preferred_flag);
  w.u8(second_flag);
  w.i16(value_1);
  w.i16(value_2);
  w.u8(owner_relation);
  w.u8(needs_resource);
  w.u8(third_flag);
  for (const KVO_Sprite* s : {moving_sprite, working_sprite, third_sprite, carrying_sprite}) w.i16(sprite_id(s));
  w.i16(sound_id(working_sound));
  w.i16(sound_id(finishing_sound));
}

// Collects the line in local arrays and copies it into the task only after the whole line has been
// read and its table slots checked, so a false result leaves the fields as they were. The 28
// fields are 24 integers in v and 4 reals in f, in the order of the binary record.
bool KVO_Task::read_text(KVO_Text_Scanner& in, const Sprite_Table& sprites, const Sound_Table& sounds) {
  int16_t v[28];
  float f[4];
  bool ok = true;
  for (int i = 0; i < 10; ++i) ok = ok && in.short_integer(v[i]);
  ok = ok && in.real(f[0]) && in.real(f[1]) && in.real(f[2]) && in.short_integer(v[10]) && in.real(f[3]);
  for (int i = 11; i < 24; ++i) ok = ok && in.short_integer(v[i]);
  // The && chain stops scanning at the first bad field, which leaves the later array elements
  // unset. This return must come before anything looks at them.
  if (!ok) return false;
  // v[18] to v[21] name sprites, v[22] and v[23] sounds. The test is on the upper end, so -1
  // passes as "none": with 10 sprites, 9 and -1 are accepted and 10 rejects the line.
  for (int i = 18; i < 22; ++i)
    if (v[i] >= int16_t(sprites.size())) return false;
  for (int i = 22; i < 24; ++i)
    if (v[i] >= int16_t(sounds.size())) return false;
  id = v[0];
  default_flag = uint8_t(v[1]);
  action_type = v[2];
  target_class = v[3];
  target_master = v[4];
  target_terrain = v[5];
  resource_type = v[6];
  resource_multiplier = v[7];
  resource_value_3 = v[8];
  resource_value_4 = v[9];
  work_value_1 = f[0];
  work_value_2 = f[1];
  work_range = f[2];
  search_again = uint8_t(v[10]);
  work_value_3 = f[3];
  preferred_flag = uint8_t(v[11]);
  second_flag = uint8_t(v[12]);
  value_1 = v[13];
  value_2 = v[14];
  owner_relation = uint8_t(v[15]);
  needs_resource = uint8_t(v[16]);
  third_flag = uint8_t(v[17]);
  moving_sprite = table_entry(sprites, v[18]);
  working_sprite = table_entry(sprites, v[19]);
  third_sprite = table_entry(sprites, v[20]);
  carrying_sprite = table_entry(sprites, v[21]);
  working_sound = table_entry(sounds, v[22]);
  finishing_sound = table_entry(sounds, v[23]);
  return true;
}

// The list owns the task. The returned pointer survives later additions, because a growing vector
// moves the unique_ptrs and not the tasks, but it dies when the list is cleared. Both readers take
// null as a damaged list.
KVO_Task* KVO_Task_List::create_task(int16_t kind, int16_t id) {
  if (kind != 1) return nullptr;
  tasks.push_back(std::make_unique<KVO_Task>());
  tasks.back()->id = id;
  return tasks.back().get();
}

bool KVO_Task_List::read(KVO_Byte_Reader& in, const Sprite_Table& sprites, const Sound_Table& sounds) {
  tasks.clear();
  const int16_t n = in.i16();
  // The count is checked before any record is made: 1024 passes, 1025 and -1 do not. The failure
  // is also marked on the reader, so it shows there as well as in the result.
  if (n < 0 || n > MAX_TASKS) {
    in.fail();
    return false;
  }
  for (int16_t i = 0; i < n && in.ok(); ++i) {
    const int16_t kind = in.i16();
    // The id 0 is a placeholder that the record's own id replaces. create_task is virtual, so a
    // derived list decides here which kinds it accepts.
    KVO_Task* t = create_task(kind, 0);
    if (!t) {
      in.fail();
      return false;
    }
    t->read(in, sprites, sounds);
  }
  return in.ok();
}

bool KVO_Task_List::read_text(KVO_Text_Scanner& in, const Sprite_Table& sprites, const Sound_Table& sounds) {
  tasks.clear();
  int16_t n = 0;
  if (!in.short_integer(n) || n < 0 || n > MAX_TASKS) return false;
  for (int16_t i = 0; i < n; ++i) {
    int16_t kind = 0;
    if (!in.short_integer(kind)) return false;
    KVO_Task* t = create_task(kind, 0);
    if (!t || !t->read_text(in, sprites, sounds)) {
      // A record that fails takes the ones before it along, so a bad line does not leave half a
      // list to be searched.
      tasks.clear();
      return false;
    }
  }
  return true;
}

// Stored order is kept because it carries meaning: the searches return the first match, so
// swapping two tasks can change what a unit does.
void KVO_Task_List::write(KVO_Byte_Writer& w) const {
  w.i16(int16_t(tasks.size()));
  for (const auto& t : tasks) t->write(w);
}

// ---- the engine's rules -----------------------------------------------------------------------

namespace {
// -1 stands for no object as well as for an object without an owner, so two ownerless objects
// compare as having the same owner. Player number 0 is a separate case that the rules test for on
// its own.
int32_t owner_number(const KVO_Static_Object* o) { return o && o->owner ? o->owner->player_number : -1; }
// A wanted action of -1 accepts any task.
bool fits(const KVO_Task& t, int32_t wanted) { return wanted == -1 || wanted == t.action_type; }
// Asks both sides, so a one-sided alliance does not count, and a missing player gives false.
bool mutually_allied(const KVO_Player* a, const KVO_Player* b) {
  return a && b && a->is_ally(b->player_number) && b->is_ally(a->player_number);
}
// Replaces a part of a type 80 object by its host, so that the rules judge the whole. It goes up
// one step, not along a chain of hosts.
KVO_Static_Object* through_host(KVO_Static_Object* target) {
  if (target && target->master && target->master->type_code == 80 && target->host) return target->host;
  return target;
}
}  // namespace

// The filter for the engine's searches by object. The game's own rules below pick tasks straight
// from the list and do their own checks instead.
bool KVO_Task_List::can_do_task(const KVO_Task* task, KVO_Static_Object* actor, KVO_Static_Object* target) const {
  if (!task || !actor) return false;
  if (task->needs_resource == 1 && (!target || target->resource_type == -1 || target->resource_amount <= 0))
    return false;
  // These two actions are refused whatever the target, so the engine's passes over objects cannot
  // return them. The game's garrison and repair rules match them directly.
  if (task->action_type == 3 || task->action_type == 106) return false;
  if (task->action_type == 7 && !actor->unit_ai_accepts(target)) return false;
  KVO_Player* me = actor->owner;
  const int32_t mine = owner_number(actor), theirs = owner_number(target);
  // Relation 1 wants the actor's own objects, 3 those of player 0, and 6 anything not its own.
  // Relation 2 shuts out own, player 0 and allied objects. For 2 and 5 it is enough that the
  // actor's player counts the other as an ally, while 4 needs the alliance to hold both ways.
  switch (task->owner_relation) {
    case 1:
      if (theirs != mine) return false;
      break;
    case 2:
      if (theirs == mine || theirs == 0 || (me && me->is_ally(theirs))) return false;
      break;
    case 3:
      if (theirs != 0) return false;
      break;
    case 4:
      if (!(theirs == mine || theirs == 0 || (target && mutually_allied(me, target->owner)))) return false;
      return true;   // passes even when the target is the actor itself
    case 5:
      if (theirs == mine) return false;
      // Player 0 is judged by the actor's prototype instead of by alliance: its objects pass only
      // if the actor's value_h is not 0. The objects of other players pass unless the actor's
      // player is allied to them.
      if (theirs == 0 ? !(actor->master && actor->master->value_h != 0) : (me && me->is_ally(theirs))) return false;
      break;
    case 6:
      if (theirs == mine) return false;
      break;
    default: break;
  }
  return actor != target;
}

// Goes from the most specific match to the least: preferred tasks, the exact prototype, the class,
// then the terrain under the position. Each pass runs through the whole list before the next
// starts, so a prototype match stored last still beats a class match stored first. The terrain
// pass also serves a target that matched nothing, and it does not ask can_do_task.
KVO_Task* KVO_Task_List::find_task_for_target(KVO_Static_Object* actor, KVO_Master_Static_Object*,
                                              KVO_Static_Object* target, float x, float y, float, int32_t wanted,
                                              int32_t mode) {
  if (tasks.empty() || mode == 2) return nullptr;
  if (target) {
    target = through_host(target);
    const KVO_Master_Static_Object* tm = target->master;
    if (tm && target->state < 3 && tm->value_h != 0)
      for (const auto& t : tasks)
        if (t->preferred_flag && can_do_task(t.get(), actor, target) && fits(*t, wanted)) return t.get();
    if (tm) {
      for (const auto& t : tasks)
        if (t->target_master == tm->id && can_do_task(t.get(), actor, target) && fits(*t, wanted)) return t.get();
      if (!target->container)
        for (const auto& t : tasks)
          if (t->target_class == tm->unit_class && can_do_task(t.get(), actor, target) && fits(*t, wanted))
            return t.get();
    }
  }
  if (x != -1 && y != -1 && map) {
    if (KVO_Tile* tile = map->get_tile(master_trunc(x), master_trunc(y)))
      for (const auto& t : tasks)
        if (fits(*t, wanted) && t->target_terrain == tile->terrain) return t.get();
  }
  return nullptr;
}

// ---- the game's rules ---------------------------------------------------------------------

uint8_t garrison_bit(int16_t unit_class) {
  // Each class has one bit, so a building's mask is a sum: a mask of 24 (16 + 8) admits classes 1,
  // 28 and 51. A class with 0 fails the mask test of every building.
  switch (unit_class) {
    case 1: return 16;
    case 28: case 51: return 8;
    case 44: case 46: case 49: case 50: case 52: case 55: return 2;
    case 47: case 56: return 4;
    case 54: case 58: return 1;
    default: return 0;
  }
}

namespace {
bool busy_building(KVO_Static_Object* o) {
  // Starting at -1 means that an object which reports no work counts as not busy.
  int32_t work = -1;
  float progress = 0;
  o->get_action_progress(work, progress);
  return work == 124 || work == 125;
}
}  // namespace

// Tries the rules in order, and many of them end the search with null instead of passing on, so
// their order decides the result. A list with an action 13 task answers friendly targets in a
// state below 3 with it or with null, depending on wanted. What is left goes to the engine's rules
// with wanted set to -1, so the task returned there may have another action than the caller asked
// for.
KVO_Task* VORSK_Task_List::find_task_for_target(KVO_Static_Object* actor, KVO_Master_Static_Object* am,
                                                KVO_Static_Object* target, float x, float y, float z,
                                                int32_t wanted, int32_t mode) {
  auto first = [&](auto pred) -> KVO_Task* {
    for (const auto& t : tasks)
      if (pred(*t)) return t.get();
    return nullptr;
  };
  const int16_t actor_class = am ? am->unit_class : int16_t(-1);
  KVO_Player* me = actor ? actor->owner : nullptr;
  const int32_t mine = owner_number(actor);
  // Set when later rules may still offer a task but the general ones must not. It is acted on
  // after the repair rule, so drop-off and repair keep their chance.
  bool end_with_none = false;
  // 1. Garrison.
  if (mode == 1 || wanted == 3 || (actor_class == 1 && target && target->master && target->master->id == 319)) {
    if (target && target->master && target->state == 2 && owner_number(target) != 0 &&
        (owner_number(target) == mine || mutually_allied(me, target->owner)) && target->master->type_code == 80 &&
        am && am->type_code == 70) {
      KVO_Static_Object* host = target->host ? target->host : target;
      auto* building = dynamic_cast<VORSK_Master_Building_Object*>(host->master);
      if (host->master && host->master->garrison_capacity > 0 && building && (wanted == -1 || wanted == 3))
        for (const auto& t : tasks) {
          if (t->action_type != 3 || t->target_class != 18) continue;
          // For example, an actor of class 47 has bit 4: a mask of 6 lets it in, a mask of 3 does
          // not.
          if (!(building->garrison_mask & garrison_bit(actor_class))) continue;
          // A busy building ends the search here, so the actor is not given some other task on it.
          return busy_building(host) ? nullptr : t.get();
        }
    }
    if (wanted == -1 && actor_class == 58) end_with_none = true;
    // A wanted garrison goes on only if the target's prototype has flag 1. Rule 5 then looks for
    // an action 3 task by class.
    if (wanted == 3 && !(target && target->master && (target->master->flags & 1))) return nullptr;
  }
  // 2, 3.
  if (mode == 2) return nullptr;
  // Tests the target as it was given, before the next line may replace it by its host.
  if (target && actor_class == 47 && target->is_special_prototype()) return nullptr;
  target = through_host(target);
  const KVO_Master_Static_Object* tm = target ? target->master : nullptr;
  const int32_t theirs = owner_number(target);
  bool to_repair = false;
  // 4. Drop-off.
  if (actor && actor->resource_type != -1 && actor->resource_amount > 0) {
    if (!target) {
      to_repair = true;
    } else if (tm && target->state == 2 && theirs == mine) {
      const int16_t r = actor->resource_type;
      std::vector<int16_t> sites;
      // Class 14 has its own site and takes only resources 9 and 17 there. For the others the load
      // decides: resource 1 goes to prototype 109 or 562. A load without a site leaves the list
      // empty, and the search goes on.
      if (actor_class == 14) {
        if (r == 9 || r == 17) sites = {45};
      } else if (r == 0 || r == 15 || r == 16 || r == 17) {
        sites = {109, 68};
      } else if (r == 1) {
        sites = {109, 562};
      } else if (r == 2) {
        sites = {109, 584};
      } else if (r == 3) {
        sites = {109, 323};
      }
      if (std::find(sites.begin(), sites.end(), tm->id) != sites.end())
        return first([&](const KVO_Task& t) {
          // Once the target is a valid site this result is final, even when it is null.
          return (t.action_type == 5 || t.action_type == 110 || t.action_type == 111) && t.resource_type == r &&
                 fits(t, wanted);
        });
    }
  }
  // 5. With a target.
  if (target && tm && !to_repair) {
    bool skip_to_repair = false;
    if (theirs == mine && tm->type_code == 80 && target->state == 0) {
      int32_t work = -1;
      float progress = 0;
      target->get_action_progress(work, progress);
      // An own building in state 0 gives its action 101 task, unless work 124 or 125 is still
      // under way: at progress 40 the search moves on, at 100 the task is returned.
      if (!((work == 124 || work == 125) && progress != 100))
        return first([&](const KVO_Task& t) { return t.action_type == 101 && fits(t, wanted); });
    }
    if (tm->id == 50) {
      if (theirs == mine || target->occupied == 0)
        if (KVO_Task* t = first([&](const KVO_Task& t) {
              // fits is given 5 and not wanted, so this task is returned whatever the caller asked
              // for. The action 3 and action 111 searches below do the same.
              return t.action_type == 5 && t.target_master == 50 && fits(t, 5);
            }))
          return t;
      if (actor_class == 58 && wanted == -1) return nullptr;
    }
    if (theirs == mine || mutually_allied(me, target->owner)) {
      if (target->state > 2) {
        // Past state 2 a friendly target skips the remaining target tasks, and repair is tried
        // next.
        skip_to_repair = true;
      } else if (tm->flags & 1) {
        if (KVO_Task* t = first([&](const KVO_Task& t) {
              return t.action_type == 3 && t.target_class == tm->unit_class && fits(t, 3);
            }))
          return t;
        if (wanted == 3) return nullptr;
        if (wanted == -1) end_with_none = true;
      }
    }
    if (!skip_to_repair && target->state < 3 && (tm->id == 45 || tm->id == 84))
      if (KVO_Task* t = first([&](const KVO_Task& t) {
            return t.action_type == 111 && (t.target_master == tm->id || t.target_class == tm->unit_class) &&
                   fits(t, 111);
          }))
        return t;
  }
  // 7. Repair.
  if (target && target->can_be_repaired_by(mine))
    if (KVO_Task* t = first([&](const KVO_Task& t) {
          // Only repair tasks with target class -1 or 0 count; one tied to another class is passed
          // over.
          return t.action_type == 106 && (t.target_class == -1 || t.target_class == 0) && fits(t, wanted);
        }))
      return t;
  // 8.
  if (end_with_none) return nullptr;
  // 9. Convert.
  if (actor_class == 50 && target && tm) {
    // Conversion must be asked for as 104, since -1 does not start it. theirs > 0 rules out player
    // 0 and ownerless objects together.
    if (theirs != mine && target->state < 3 && theirs > 0 && !(me && me->is_ally(theirs)) &&
        tm->unit_class != 1 && tm->unit_class != 21 && tm->unit_class != 28 && tm->unit_class != 42 && tm->id != 50 &&
        wanted == 104)
      return first([&](const KVO_Task& t) { return t.action_type == 104; });
    if (tm->unit_class == 28)
      if (KVO_Task* t = first([&](const KVO_Task& t) { return t.action_type == 132 && fits(t, wanted); })) return t;
  }
  // 10. Heal.
  if (actor_class == 54) {
    if (target && target->can_be_healed_by(mine))
      return first([&](const KVO_Task& t) { return t.action_type == 105 && fits(t, wanted); });
    // Class 54 ends here with or without a patient, so it does not reach the engine's rules.
    return nullptr;
  }
  // 11. Friendly targets and the action-13 task.
  if (target && tm && target->state < 3 &&
      (theirs == mine || (me && me->is_ally(theirs)) || tm->unit_class == 21))
    if (KVO_Task* t = first([](const KVO_Task& t) { return t.action_type == 13; }))
      return wanted == 13 ? t : nullptr;
  // 12.
  if (target && tm && tm->unit_class == 1 && !target->container && actor_class == 58)
    return first([&](const KVO_Task& t) { return t.action_type == 110 && t.target_class == 1 && fits(t, wanted); });
  // 13. The engine's rules, whatever was wanted.
  return KVO_Task_List::find_task_for_target(actor, am, target, x, y, z, -1, 0);
}
