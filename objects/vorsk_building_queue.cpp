// The building's production queue: units are paid when queued and refunded when taken out,
// and produced one at a time by a production action on the building's production stack. A
// queue waiting for population room reports why, once, to a human owner; a computer owner's
// queue is dropped with full refund instead.
#include <algorithm>

#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_values.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "world/vorsk_player.h"

VORSK_Building_Actions& vorsk_building_actions() {
  static VORSK_Building_Actions hooks;
  return hooks;
}

namespace {
float population_cost(const KVO_Player* p, int16_t id) {
  const auto* vp = dynamic_cast<const VORSK_Player*>(p);
  return vp ? vp->get_population_cost(id) : 0.0f;
}
}  // namespace

bool VORSK_Building_Object::trains_prototype(int16_t prototype_id) const {
  if (!owner || !master || prototype_id < 0) return false;
  const auto* unit = dynamic_cast<const VORSK_Master_Combat_Object*>(owner->get_master(prototype_id));
  return unit && unit->maker == master->id;
}

// The sum is made in 32 bits because the capacity is an int16_t and may not pass 32767. If memory
// runs out, resize leaves the old entries as they were and the capacity stays in step with them.
bool VORSK_Building_Object::grow_queue() {
  const int32_t larger = int32_t(queue_capacity) + QUEUE_GROW;
  if (larger > 32767) return false;
  try {
    queue_entries.resize(size_t(larger), Queue_Entry{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  queue_capacity = int16_t(larger);
  return true;
}

void VORSK_Building_Object::withdraw_block_reason() {
  if (block_reason == -1) return;
  game_notify(125, block_reason);
  block_reason = -1;
}

// Undoes what add_to_queue() did for count units: the cost goes back and their population comes
// off attribute 80. Three units of population 2 lower it by 6.
void VORSK_Building_Object::refund_entry(int16_t prototype_id, int16_t count) {
  auto* p = dynamic_cast<VORSK_Player*>(owner);
  if (!p || count <= 0) return;
  p->add_master_cost(prototype_id, count);
  p->add_attribute(80, -population_cost(p, prototype_id) * float(count));
}

int VORSK_Building_Object::add_to_queue(int16_t prototype_id, int16_t count) {
  auto* p = dynamic_cast<VORSK_Player*>(owner);
  // Peers' commands arrive here unchecked: nothing is paid for a request that cannot be met.
  if (!p || count < 1 || !trains_prototype(prototype_id)) return 0;
  if (queue_total >= QUEUE_LIMIT) {
    game_notify(132, prototype_id);
    return 0;
  }
  int16_t n = std::min<int16_t>(count, int16_t(QUEUE_LIMIT - queue_total));
  // Only the last entry may take the new units, since joining an earlier one would change the
  // order of production. Queuing A, B, A therefore makes three entries.
  const bool joins_last =
      queue_entry_count > 0 && queue_entries[size_t(queue_entry_count - 1)].prototype_id == prototype_id;
  // The array grows before anything is paid, so a failed growth costs nothing.
  if (!joins_last && queue_entry_count >= queue_capacity && !grow_queue()) return 0;
  while (n > 0 && !p->pay_cost(prototype_id, float(n), true)) --n;
  // The loop above drops one unit at a time until the owner can pay, and relies on pay_cost taking
  // nothing when it fails. With money for two units out of five it fails at 5, 4 and 3 and pays at
  // 2.
  if (n == 0) return 0;
  p->add_attribute(80, population_cost(p, prototype_id) * float(n));
  if (joins_last) {
    queue_entries[size_t(queue_entry_count - 1)].count = int16_t(queue_entries[size_t(queue_entry_count - 1)].count + n);
  } else {
    queue_entries[size_t(queue_entry_count)] = {prototype_id, n};
    ++queue_entry_count;
  }
  queue_total = int16_t(queue_total + n);
  ++queue_changes;
  return 1;
}

// Removes the entry at index i (later entries move up); the first entry's removal abandons the
// unit in production.
static void erase_entry(VORSK_Building_Object& b, int32_t i) {
  auto& e = b.queue_entries;
  for (int32_t k = i; k + 1 < b.queue_entry_count; ++k) e[size_t(k)] = e[size_t(k + 1)];
  e[size_t(b.queue_entry_count - 1)] = {};
  --b.queue_entry_count;
}

// The block reason belonged to the front unit and goes with it; serve_queue() tests the new front
// unit afresh.
void VORSK_Building_Object::abandon_production() {
  withdraw_block_reason();
  if (production_stack) production_stack->clear();
}

int VORSK_Building_Object::remove_from_queue(int16_t prototype_id, int16_t count) {
  if (count < 1) return 0;
  // The search runs from the back, so the unit in production is spared longest. One call touches
  // one entry: asked for two A out of 3 A, 1 B, 1 A, it takes just the last A and still returns 1.
  for (int32_t i = queue_entry_count - 1; i >= 0; --i) {
    Queue_Entry& e = queue_entries[size_t(i)];
    if (e.prototype_id != prototype_id) continue;
    const int16_t c = std::min(count, e.count);
    refund_entry(prototype_id, c);
    e.count = int16_t(e.count - c);
    queue_total = int16_t(queue_total - c);
    ++queue_changes;
    if (e.count == 0) {
      erase_entry(*this, i);
      if (i == 0) abandon_production();
    }
    return 1;
  }
  return 0;
}

int VORSK_Building_Object::remove_queued_unit(int32_t n) {
  if (n < 0 || n >= queue_total) return 0;
  // n numbers single units across the entries, as in get_queued_unit(). With 3 A and 2 B, n = 3 is
  // not below 3, first becomes 3, and 3 < 5 picks a B.
  int32_t first = 0;
  for (int32_t i = 0; i < queue_entry_count; ++i) {
    Queue_Entry& e = queue_entries[size_t(i)];
    if (n < first + e.count) {
      refund_entry(e.prototype_id, 1);
      --e.count;
      --queue_total;
      ++queue_changes;
      if (e.count == 0) erase_entry(*this, i);
      // Unit 0 is the one in production, so its removal stops the work even if its entry has more
      // units left; serve_queue() starts the next one from the beginning.
      if (n == 0) abandon_production();
      return 1;
    }
    first += e.count;
  }
  return 0;
}

int16_t VORSK_Building_Object::get_queued_unit(int32_t n) const {
  if (n < 0) return -1;
  int32_t first = 0;
  for (int32_t i = 0; i < queue_entry_count; ++i) {
    const Queue_Entry& e = queue_entries[size_t(i)];
    if (n < first + e.count) return e.prototype_id;
    first += e.count;
  }
  return -1;
}

void VORSK_Building_Object::pop_finished_unit() {
  if (queue_entry_count <= 0) return;
  Queue_Entry& e = queue_entries[0];
  // A finished unit keeps its cost spent, so only its population leaves attribute 80. The
  // production stack is left to the caller, unlike in the removal methods.
  if (owner) owner->add_attribute(80, -population_cost(owner, e.prototype_id));
  --e.count;
  --queue_total;
  ++queue_changes;
  if (e.count <= 0) erase_entry(*this, 0);
}

void VORSK_Building_Object::clear_queue() {
  // The count is first held between 0 and the real array size, so the refund loop cannot read
  // outside queue_entries.
  queue_entry_count = int16_t(std::min<size_t>(size_t(std::max<int16_t>(queue_entry_count, 0)), queue_entries.size()));
  for (int32_t i = 0; i < queue_entry_count; ++i)
    refund_entry(queue_entries[size_t(i)].prototype_id, queue_entries[size_t(i)].count);
  std::fill(queue_entries.begin(), queue_entries.end(), Queue_Entry{});
  withdraw_block_reason();
  queue_entry_count = queue_total = 0;
  if (production_stack) production_stack->clear();
  ++queue_changes;
}

int VORSK_Building_Object::get_current_production(int16_t& out_prototype_id, int16_t& out_progress) {
  out_prototype_id = -1;
  out_progress = 0;
  KVO_Action* a = production_stack ? production_stack->get_current_action() : nullptr;
  if (a && a->type == 102 && vorsk_building_actions().production_progress) {
    vorsk_building_actions().production_progress(a, out_prototype_id, out_progress);
    return 1;
  }
  if (queue_entry_count > 0) {
    out_prototype_id = queue_entries[0].prototype_id;
    return 1;
  }
  return 0;
}

int VORSK_Building_Object::get_action_progress(int16_t& out_type, int16_t& out_value1, int16_t& out_value2,
                                               uint8_t& out_flag) {
  KVO_Action* research = research_stack ? research_stack->get_current_action() : nullptr;
  if (research && research->type == 103 && vorsk_building_actions().research_progress) {
    out_type = 103;
    out_value1 = -1;
    out_value2 = 0;
    out_flag = 0;
    vorsk_building_actions().research_progress(research, out_value1, out_value2);
    return 1;
  }
  // Only a computer owner's building goes on to report its queue as type 102 here; the others take
  // the base class's answer. serve_queue() depends on this difference.
  if (!owner || !owner->is_computer_player())
    return VORSK_Combat_Object::get_action_progress(out_type, out_value1, out_value2, out_flag);
  int16_t id = -1, progress = 0;
  KVO_Action* a = production_stack ? production_stack->get_current_action() : nullptr;
  if (a && a->type == 102 && vorsk_building_actions().production_progress) {
    vorsk_building_actions().production_progress(a, id, progress);
  } else if (queue_entry_count > 0) {
    id = queue_entries[0].prototype_id;
  } else {
    return VORSK_Combat_Object::get_action_progress(out_type, out_value1, out_value2, out_flag);
  }
  out_type = 102;
  out_value1 = id;
  out_value2 = progress;
  out_flag = 0;
  return 1;
}

int32_t VORSK_Building_Object::get_extra_projectile_count() {
  // The fractional count is cut to a whole number, held to the volley size, and the first
  // projectile is left out: 3.7 with a volley of 5 gives 2 extra.
  const int32_t n = std::min(values::volley_size(game_master()), int32_t(projectile_count)) - 1;
  return n > 0 ? n : 0;
}

void VORSK_Building_Object::serve_queue() {
  if (!production_enabled || queue_entry_count <= 0 || !production_stack) return;
  int16_t type = 0, v1 = -1, v2 = 0;
  uint8_t flag = 0;
  get_action_progress(type, v1, v2, flag);
  const bool human = !owner || !owner->is_computer_player();
  // Type 102 holds back a human's queue only. For a computer owner get_action_progress() reports
  // 102 as soon as this queue has an entry, so the queue would block itself for good.
  if ((type == 102 && human) || type == 103 || type == 123 || type == 124 || type == 125) {
    production_waiting = 1;
    return;
  }
  production_waiting = 0;
  auto run = [this] {
    KVO_Action* a = production_stack->get_current_action();
    const uint8_t r = production_stack->update();
    if (r == 1 || r == 3) {
      // The update may already have taken the finished action off the stack, so it is popped only
      // while it is still on top; a blind pop could remove another action.
      if (production_stack->get_current_action() == a) production_stack->pop_action();
      pop_finished_unit();
    }
  };
  // Production already begun goes on without another population test; the tests below decide only
  // whether a new unit may start.
  if (production_stack->has_actions()) {
    run();
    return;
  }
  const int16_t id = queue_entries[0].prototype_id;
  const float cost = population_cost(owner, id);
  const float room = values::attribute(owner, 4), people = values::attribute(owner, 11);
  const float limit = values::attribute(owner, 32), training = values::attribute(owner, 81);
  int16_t reason = -1;
  // With a limit of 200, 195 people, 4 in training and a cost of 2, the sum is 201 and the unit
  // waits.
  if (people + training + cost > limit) reason = BLOCK_POPULATION_LIMIT;
  else if (room - training - cost < 0) reason = BLOCK_NO_ROOM;
  if (reason == -1) {
    withdraw_block_reason();
    KVO_Action* a = vorsk_building_actions().make_produce ? vorsk_building_actions().make_produce(this, id, -1, 0)
                                                           : nullptr;
    // If no action could be made, the unit stays paid at the front of the queue and the next call
    // tries again.
    if (!a) return;
    production_stack->push_action(a);
    run();
    return;
  }
  if (!human) {
    clear_queue();
    return;
  }
  if (reason != block_reason) {
    withdraw_block_reason();
    block_reason = reason;
    game_notify(124, reason);
  }
}
