// The game-layer player's senders, and the commands it carries out itself: garrison all,
// ungarrison and eject all, reveal enemies, the diplomacy setting, player offers and gates.
#include <algorithm>
#include <cmath>

#include "app/basegame.h"
#include "app/core/app_time.h"
#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_expedition.h"
#include "world/kvo_master_animated_object.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {
// These three helpers tolerate a null object and an object without a master: class and prototype
// then read as -1 and the type as 0, so callers can compare against a wanted number with no null
// check of their own.
int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
int32_t proto_of(const KVO_Static_Object* o) { return o && o->master ? o->master->id : -1; }
uint8_t type_of(const KVO_Static_Object* o) { return o && o->master ? o->master->type_code : 0; }

// Ids, counts and coordinates all travel in one vector of floats, which holds whole numbers
// exactly up to 16,777,216. The position in the vector is the only thing that tells the values
// apart, so the order written by a sender has to match what the executor of that code reads. A
// target of -1 stands for no object.
KVO_Command_Order game_order(uint8_t code, int32_t player, std::vector<int32_t> units = {}, int32_t target = -1,
                             std::vector<float> values = {}) {
  KVO_Command_Order o;
  o.code = code;
  o.player = player;
  o.units = std::move(units);
  o.target = target;
  o.values = std::move(values);
  return o;
}
}  // namespace

// ---- senders of the new slots ---------------------------------------------------------------

void VORSK_Player::request_diplomacy(int32_t other, int32_t value) {
  KVO_Command_Order o = game_order(VORSK_CMD_PLAYER_SETTING, player_number, {}, -1, {float(other), float(value)});
  // game_order has no parameter for the sub-code, so it is set afterwards and must be in place
  // before submit; the command code is shared with send_reveal_enemies and the sub-code alone
  // separates the two.
  o.sub_code = VORSK_SET_DIPLOMACY;
  submit(o);
}

bool VORSK_Player::send_tribute(int32_t receiver, int16_t resource, float amount, float fee) {
  if (resource == -1 || amount == 0) return false;
  // Tribute goes through the game's own command class instead of submit. A command object that is
  // missing or of another class makes the cast null, and the result is false.
  auto* c = dynamic_cast<VORSK_Command*>(command());
  return c && c->send_tribute(player_number, receiver, resource, amount, fee);
}

bool VORSK_Player::send_add_resource(int16_t resource, int32_t amount) {
  KVO_Command_Order o = game_order(KVO_CMD_ADD_RESOURCE, player_number, {}, -1, {float(resource), float(amount)});
  return submit(o);
}

// Written straight into the field; no order is submitted for it.
void VORSK_Player::set_shared_value(int32_t value) { shared_value = value; }

// Works on the builder passed in and leaves the selection alone, so neither the availability test
// nor the acknowledgement sound of send_build happens here. The closing 0 fills the slot in which
// send_build passes its value.
bool VORSK_Player::send_build_one(KVO_Static_Object* builder, int16_t id, float x, float y) {
  if (!builder) return false;
  KVO_Command_Order o = game_order(VORSK_CMD_BUILD, player_number, {builder->id}, -1, {float(id), x, y, 0});
  return submit(o);
}

bool VORSK_Player::send_build_line_one(KVO_Static_Object* builder, int16_t id, float x1, float y1, float x2, float y2) {
  if (!builder) return false;
  KVO_Command_Order o = game_order(VORSK_CMD_BUILD_LINE, player_number, {builder->id}, -1, {float(id), x1, y1, x2, y2});
  return submit(o);
}

bool VORSK_Player::send_train(KVO_Static_Object* building, int16_t id, int32_t count) {
  if (!building) return false;
  KVO_Command_Order o = game_order(VORSK_CMD_TRAIN, player_number, {building->id}, -1, {float(id), float(count)});
  return submit(o);
}

bool VORSK_Player::send_research(KVO_Static_Object* building, int16_t research, int32_t value) {
  if (!building) return false;
  KVO_Command_Order o = game_order(VORSK_CMD_RESEARCH, player_number, {building->id}, -1, {float(research), float(value)});
  return submit(o);
}

bool VORSK_Player::send_reveal_enemies() {
  KVO_Command_Order o = game_order(VORSK_CMD_PLAYER_SETTING, player_number);
  o.sub_code = VORSK_SET_REVEAL_ENEMIES;
  return submit(o);
}

bool VORSK_Player::send_order_one(KVO_Static_Object* unit, KVO_Static_Object* target, float x, float y) {
  return send_order_one_flagged(unit, target, x, y, 0);
}

bool VORSK_Player::send_order_one_flagged(KVO_Static_Object* unit, KVO_Static_Object* target, float x, float y,
                                          int32_t flag) {
  if (!unit) return false;
  KVO_Command_Order o =
      game_order(KVO_CMD_ORDER_UNITS, player_number, {unit->id}, target ? target->id : -1, {x, y, float(flag)});
  return submit(o);
}

// ---- the game's senders ---------------------------------------------------------------------

bool VORSK_Player::send_order_selected(KVO_Static_Object* target, float x, float y) {
  // A null target gives -1 here, so inside the branch below the target is known to exist.
  const int32_t p = proto_of(target);
  if (p == 357 || p == 278) {
    // An order on these two prototypes is turned into a build order at the target's position: 357
    // gives building 50, and 278 gives 199. If it can't be afforded, the player is notified with
    // the target's id and no order goes out, not even the ordinary one.
    const int16_t build = p == 357 ? 50 : 199;
    if (!can_afford(build, nullptr, 1.0f, false, false, false)) {
      game_notify(126, target->id);
      return false;
    }
    return send_build(build, target->x, target->y, 0);
  }
  return KVO_Player::send_order_selected(target, x, y);
}

namespace {
// The prototype that plays a builder's acknowledgement: 212 for builders of task swap group 2.
void worker_acknowledge(VORSK_Player& p, KVO_Static_Object* first) {
  // Without a first object, or with a master that is not an action master, the choice falls back
  // to 118. A player who lacks the chosen prototype simply hears nothing.
  const auto* a = first ? dynamic_cast<const KVO_Master_Action_Object*>(first->master) : nullptr;
  if (KVO_Master_Static_Object* worker = p.get_master(a && a->task_swap_group == 2 ? 212 : 118))
    worker->play_first_action_sound(first);
}
}  // namespace

bool VORSK_Player::send_build(int16_t id, float x, float y, int32_t value) {
  KVO_Master_Static_Object* m = get_master(id);
  // Prototype 621 may be built while it is not marked available, but it still has to exist for
  // this player.
  if (!m || (!m->available && id != 621)) return false;
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  // The variable first is uninitialised until selected_ids succeeds, so it may be read only after
  // this return. The last argument depends on what is built: 14 for 199 and 1001, 58 for
  // everything else.
  if (!selected_ids(ids, first, 4, -1, 0, id == 199 || id == 1001 ? 14 : 58)) return false;
  worker_acknowledge(*this, first);
  KVO_Command_Order o = game_order(VORSK_CMD_BUILD, player_number, ids, -1, {float(id), x, y, float(value)});
  return submit(o);
}

bool VORSK_Player::send_build_line(int16_t id, float x1, float y1, float x2, float y2) {
  KVO_Master_Static_Object* m = get_master(id);
  // Lines are stricter than single buildings: 621 has no exemption here, and only 199 asks for 14
  // among the selected units.
  if (!m || !m->available) return false;
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first, 4, -1, 0, id == 199 ? 14 : 58)) return false;
  worker_acknowledge(*this, first);
  KVO_Command_Order o = game_order(VORSK_CMD_BUILD_LINE, player_number, ids, -1, {float(id), x1, y1, x2, y2});
  return submit(o);
}

bool VORSK_Player::send_research_at_selected(int16_t research) {
  // Only the object selected last counts, and it must be of type 80. The order carries the
  // research id alone, whereas send_research adds a second value.
  if (!last_selected || type_of(last_selected) != 80) return false;
  KVO_Command_Order o = game_order(VORSK_CMD_RESEARCH, player_number, {last_selected->id}, -1, {float(research)});
  return submit(o);
}

bool VORSK_Player::send_delete_command(KVO_Static_Object* o) {
  // Ownership is compared by player pointer, so an ally's object is refused as well; of the
  // player's own objects only types 70 and 80 pass.
  if (!o || o->owner != this || (type_of(o) != 70 && type_of(o) != 80)) return false;
  KVO_Command_Order order = game_order(VORSK_CMD_DELETE, player_number, {o->id});
  return submit(order);
}

bool VORSK_Player::send_object_value(int16_t value) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first, 4, 5)) return false;
  if (first->master) first->master->play_first_action_sound(first);
  KVO_Command_Order o = game_order(VORSK_CMD_SET_OBJECT_VALUE, player_number, ids, -1, {float(value)});
  return submit(o);
}

bool VORSK_Player::send_object_value_one(KVO_Static_Object* object, int16_t value) {
  if (!object) return false;
  KVO_Command_Order o = game_order(VORSK_CMD_SET_OBJECT_VALUE, player_number, {object->id}, -1, {float(value)});
  return submit(o);
}

bool VORSK_Player::send_object_point(float x, float y) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first, 4, 4)) return false;
  if (first->master) first->master->play_first_action_sound(first);
  KVO_Command_Order o = game_order(VORSK_CMD_SET_OBJECT_POINT, player_number, ids, -1, {x, y});
  return submit(o);
}

bool VORSK_Player::send_return_resources() {
  KVO_Static_Object** list = nullptr;
  int16_t n = 0;
  if (!find_selected_objects(list, n, 4, -1, -1, -1, false, 0, 0)) return false;
  std::vector<int32_t> ids;
  for (int16_t i = 0; i < n; ++i) ids.push_back(list[i]->id);
  // The order further down covers the whole selection; this loop only picks an acknowledgement
  // sound. It skips units that carry nothing and ends after the first one that carries something.
  for (int16_t i = 0; i < n; ++i) {
    KVO_Static_Object* o = list[i];
    if (!(o->resource_amount > 0)) continue;
    int32_t proto = -1;
    if (class_of(o) == 14) {
      // Class 14 uses its own prototype for the sound. Class 58 is looked up by what it carries
      // and by its task swap group: resource type 3 gives 579 in group 1 and 581 in any other
      // group. A resource type outside the table leaves -1.
      proto = proto_of(o);
    } else if (class_of(o) == 58) {
      const auto* a = dynamic_cast<const KVO_Master_Action_Object*>(o->master);
      const bool one = a && a->task_swap_group == 1;
      switch (o->resource_type) {
        case 0: proto = one ? 592 : 590; break;
        case 1: proto = one ? 123 : 218; break;
        case 2: proto = one ? 124 : 220; break;
        case 3: proto = one ? 579 : 581; break;
        case 15: proto = one ? 122 : 216; break;
        case 16: proto = one ? 120 : 354; break;
        case 17: proto = one ? 56 : 57; break;
        default: break;
      }
    }
    if (KVO_Master_Static_Object* m = get_master(proto); m && i + 1 < n) m->play_first_action_sound(list[i + 1]);
    break;
  }
  // The first value separates the two uses of this command: 6 here, without a target, and 5 in
  // send_group_order_on, with one.
  KVO_Command_Order o = game_order(VORSK_CMD_GROUP_ORDER, player_number, ids, -1, {6, -1, -1});
  return submit(o);
}

bool VORSK_Player::send_repair_order(KVO_Static_Object* target) {
  if (!target || !target->owner || !target->can_be_repaired_by(target->owner->player_number)) return false;
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  // The second search runs only when the first fails, so once units matching 58 are found, those
  // matching 14 in the same selection get no repair order.
  if (!selected_ids(ids, first, 4, -1, 0, 58) && !selected_ids(ids, first, 4, -1, 0, 14)) return false;
  first->order_acknowledge(target);
  KVO_Command_Order o = game_order(VORSK_CMD_UNIT_ORDER_A, player_number, ids, target->id);
  return submit(o);
}

bool VORSK_Player::send_special_order(KVO_Static_Object* target) {
  const KVO_Player* owner = target ? target->owner : nullptr;
  // Refuses a target without an owner, the player's own objects, those of player 0 and those of
  // allies, before the selection is looked at.
  if (!owner || owner == this || owner->player_number == 0 || is_ally(owner->player_number)) return false;
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first, 4, -1, 0, 50)) return false;
  first->order_acknowledge(target);
  KVO_Command_Order o = game_order(VORSK_CMD_UNIT_ORDER_B, player_number, ids, target->id);
  return submit(o);
}

bool VORSK_Player::send_group_order_on(KVO_Static_Object* target) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!target || !selected_ids(ids, first, 4)) return false;
  first->order_acknowledge(target);
  KVO_Command_Order o = game_order(VORSK_CMD_GROUP_ORDER, player_number, ids, target->id, {5, -1, -1});
  return submit(o);
}

bool VORSK_Player::send_ungarrison(int32_t mode, int32_t value) {
  std::vector<int32_t> ids;
  KVO_Static_Object* first;
  if (!selected_ids(ids, first, 4, -1, 0, -1, 1)) return false;
  if (first->master) first->master->play_first_action_sound(first);
  KVO_Command_Order o = game_order(VORSK_CMD_UNGARRISON, player_number, ids, -1, {float(mode), float(value)});
  return submit(o);
}

bool VORSK_Player::send_sell_command(int32_t r, int32_t batches) {
  // Only resources 0 to 2 can be traded, and the same range holds in send_buy_command. With
  // nothing selected the order still goes out, with -1 as its target.
  if (r < 0 || r > 2) return false;
  KVO_Command_Order o = game_order(VORSK_CMD_SELL, player_number, {}, last_selected ? last_selected->id : -1,
                                   {float(r), float(batches)});
  return submit(o);
}

bool VORSK_Player::send_buy_command(int32_t r, int32_t batches) {
  if (r < 0 || r > 2) return false;
  KVO_Command_Order o = game_order(VORSK_CMD_BUY, player_number, {}, last_selected ? last_selected->id : -1,
                                   {float(r), float(batches)});
  return submit(o);
}

bool VORSK_Player::send_eject_all() {
  KVO_Static_Object** list = nullptr;
  int16_t n = 0;
  if (!find_selected_objects(list, n, 4, -1, -1, -1, false, 0, 0)) return false;
  bool sent = false;
  for (int16_t i = 0; i < n; ++i) {
    if (type_of(list[i]) != 80) continue;
    KVO_Command_Order o = game_order(VORSK_CMD_EJECT_ALL, player_number, {list[i]->id});
    // submit has to stand on the left of the ||. The other way round, the first success would
    // short-circuit the expression and the remaining buildings would get no order.
    sent = submit(o) || sent;
  }
  return sent;
}

bool VORSK_Player::send_garrison_toggle() {
  KVO_Static_Object** list = nullptr;
  int16_t n = 0;
  if (!find_selected_objects(list, n, 4, -1, -1, -1, false, 0, 0)) return false;
  bool sent = false;
  for (int16_t i = 0; i < n; ++i) {
    if (proto_of(list[i]) != 109) continue;
    KVO_Command_Order o =
        game_order(VORSK_CMD_GARRISON_ALL, player_number, {list[i]->id}, -1, {list[i]->garrison_flag ? 0.0f : 1.0f});
    sent = submit(o) || sent;
  }
  return sent;
}

// ---- executors ------------------------------------------------------------------------------

void VORSK_Player::set_diplomacy_setting(int32_t n, uint8_t v) {
  if (n < 0 || n >= 9) return;
  // The raw setting is kept even when it maps to no stance. 1 and 2 both become enemy, 3 neutral,
  // 4 and 5 ally; 0 or anything above 5 is stored and leaves the current stance as it was.
  diplomacy_setting[size_t(n)] = v;
  if (v == 1 || v == 2) set_diplomacy(n, STANCE_ENEMY);
  else if (v == 3) set_diplomacy(n, STANCE_NEUTRAL);
  else if (v == 4 || v == 5) set_diplomacy(n, STANCE_ALLY);
}

// Runs on the player who makes the offer, with p as the one it is addressed to. The offer is
// recorded in this player's slot p and then copied to the other player's slot for this one.
// Returns 1 when recorded and 0 when refused.
int VORSK_Player::receive_offer(int32_t p, uint8_t sequence, uint8_t reply, uint8_t a, uint8_t b, uint8_t c,
                                uint8_t value, int32_t second, const char* text) {
  auto* other = world && p >= 0 && p < 9 ? dynamic_cast<VORSK_Player*>(world->get_player(p)) : nullptr;
  if (!other || player_number < 0 || player_number >= 9) return 0;
  VORSK_Offer& record = offers[size_t(p)];
  // An offer counts only if it carries the sequence number this slot expects. The number moves on
  // once the offer is recorded, so the same offer arriving twice is refused the second time. It is
  // a byte and wraps from 255 to 0.
  if (sequence != record.sequence) return 0;
  record.sender = uint8_t(player_number);
  record.real_time = app_time_ms();
  record.world_time = world->time;
  record.reply = reply;
  const std::array<uint8_t, 3> now{diplomacy_setting[size_t(p)], offer_setting_2[size_t(p)], offer_setting_3[size_t(p)]};
  const std::array<uint8_t, 3> wanted{a, b, c};
  for (size_t i = 0; i < 3; ++i) {
    // A wanted value of 0 means the offer does not touch that setting. Each pair holds the old and
    // the new value, or two zeros when nothing would change: with a setting of 1, wanting 4 stores
    // 1 and 4, while wanting 1 stores 0 and 0.
    const bool change = wanted[i] != 0 && wanted[i] != now[i];
    record.pairs[2 * i] = change ? now[i] : 0;
    record.pairs[2 * i + 1] = change ? wanted[i] : 0;
  }
  record.value = value;
  record.second_value = second;
  record.text = text ? std::string(text).substr(0, VORSK_Offer::TEXT_SIZE - 1) : std::string();
  record.state = 1;
  record.sequence = uint8_t(sequence + 1);
  VORSK_Offer& copy = other->offers[size_t(player_number)];
  // The copy is made after the sequence has advanced, so both players' slots expect the same next
  // number. It also keeps this player as the sender.
  copy = record;
  if (!reply) {
    // Only the addressee's copy of a fresh offer gets state 2; the sender's own record, and both
    // records of a reply, stay at 1. The sound is limited to the game where the addressee is the
    // local player.
    copy.state = 2;
    if (world->local_player == p && world->game_object) world->game_object->play_sound(4, 0, 0);
  }
  return 1;
}

namespace {
int32_t squared_distance(const KVO_Static_Object* a, const KVO_Static_Object* b) {
  // Coordinates are cut to whole numbers before the subtraction, and the result stays squared.
  // Limits compared with it must be squared too: 625 is a distance of 25.
  const int32_t dx = int32_t(a->x) - int32_t(b->x), dy = int32_t(a->y) - int32_t(b->y);
  return dx * dx + dy * dy;
}
bool in_area(const KVO_Static_Object* o, int32_t x, int32_t y) {
  // A square reaching 25 to each side, edges included. Its corners lie farther than 25 from the
  // centre, at a squared distance of 1250.
  return o->x >= float(x - 25) && o->x <= float(x + 25) && o->y >= float(y - 25) &&
         o->y <= float(y + 25);
}
}  // namespace

void VORSK_Player::garrison_all(int32_t object_id) {
  KVO_Static_Object* home = world ? world->get_object(object_id) : nullptr;
  if (!home || proto_of(home) != 109 || !objects) return;
  const int32_t x = int32_t(home->x), y = int32_t(home->y);
  std::vector<KVO_Static_Object*> units, shelters;
  for (KVO_Static_Object* o : objects->listed())
    if (class_of(o) == 58 && o->state == 2 && in_area(o, x, y) && units.size() < 999) units.push_back(o);
  // The four tests run one after the other, so shelters are listed by kind: prototype 109, class
  // 10, class 9, prototype 82. On equal distance the earlier one wins. The find call keeps an
  // object that meets two tests from being listed twice, which would count its room twice. The
  // plus signs turn the lambdas into plain function pointers, giving the list a single element
  // type.
  for (auto pick : {+[](const KVO_Static_Object* o) { return proto_of(o) == 109; },
                    +[](const KVO_Static_Object* o) { return class_of(o) == 10; },
                    +[](const KVO_Static_Object* o) { return class_of(o) == 9; },
                    +[](const KVO_Static_Object* o) { return proto_of(o) == 82; }})
    for (KVO_Static_Object* o : objects->listed())
      if (pick(o) && o->state == 2 && in_area(o, x, y) && shelters.size() < 999 &&
          std::find(shelters.begin(), shelters.end(), o) == shelters.end())
        shelters.push_back(o);
  // Runs parallel to shelters: entry s is the number of free places in shelter s. It is counted
  // down by hand below, because units sent off are still walking and not yet contained.
  std::vector<int32_t> room;
  for (KVO_Static_Object* s : shelters) {
    room.push_back(int32_t(s->master->garrison_capacity) - s->get_contained_count());
    int32_t pan, volume;
    s->get_sound_pan_volume(pan, volume);
    if (volume > -3000 && world->game_object) world->game_object->play_sound(39, pan, volume);
    s->garrison_flag = 1;
  }
  struct Pending {
    KVO_Static_Object* unit;
    int32_t shelter = -1;
    int32_t distance = 0;
    bool done = false;
  };
  std::vector<Pending> pending;
  for (KVO_Static_Object* u : units) pending.push_back({u});
  // The limit on the squared distance widens by 5 each round, so units close to a shelter claim
  // places before distant ones. A unit at squared distance 12 is sent in the round with limit 15,
  // and one at 100 waits for the round with limit 100.
  for (int32_t limit = 5; limit <= 625; limit += 5) {
    bool considered = false;
    for (Pending& p : pending) {
      if (p.done || p.unit->container) continue;
      considered = true;
      // The nearest shelter is kept from round to round and searched again only when others have
      // filled it. Room never grows during the loop, so a kept choice that still has room is still
      // the nearest. A new choice may lie beyond the current limit, and the unit then waits for a
      // later round.
      if (p.shelter < 0 || room[size_t(p.shelter)] <= 0) {
        p.shelter = -1;
        for (size_t s = 0; s < shelters.size(); ++s) {
          if (room[s] <= 0) continue;
          const int32_t d = squared_distance(p.unit, shelters[s]);
          if (p.shelter < 0 || d < p.distance) p.shelter = int32_t(s), p.distance = d;
        }
      }
      // Gives up on the unit when no shelter has room, or when the nearest one with room is more
      // than 25 away, which can happen even for two objects inside the square.
      if (p.shelter < 0 || p.distance > 625) {
        p.done = true;
      } else if (p.distance <= limit) {
        KVO_Static_Object* s = shelters[size_t(p.shelter)];
        // Has to come before do_task, which gives the unit a new task; resume_work in
        // ungarrison_all and eject_all is the counterpart.
        p.unit->remember_work();
        p.unit->do_task(s, s->x, s->y, 0);
        // The place is taken at once, so that later units in this same round see the reduced room.
        --room[size_t(p.shelter)];
        p.done = true;
      }
    }
    // Stops early once every unit is either settled or inside a container.
    if (!considered) break;
  }
}

void VORSK_Player::ungarrison_all(int32_t object_id) {
  KVO_Static_Object* home = world ? world->get_object(object_id) : nullptr;
  if (!home || proto_of(home) != 109 || !objects) return;
  const int32_t x = int32_t(home->x), y = int32_t(home->y);
  // Goes over a copy of the object list, so a change to the list while units are put outside does
  // not disturb the iteration. The shelter test has to name the same four kinds as garrison_all,
  // or some shelters would be filled and never emptied.
  for (KVO_Static_Object* s : std::vector<KVO_Static_Object*>(objects->listed().begin(), objects->listed().end())) {
    const bool shelter = proto_of(s) == 109 || class_of(s) == 10 || class_of(s) == 9 || proto_of(s) == 82;
    if (!shelter || s->state != 2 || !in_area(s, x, y)) continue;
    int32_t pan, volume;
    s->get_sound_pan_volume(pan, volume);
    if (volume > -3000 && world->game_object) world->game_object->play_sound(40, pan, volume);
    s->garrison_flag = 0;
    // Counts down by index, so that a held unit leaving the list does not shift the ones still to
    // be visited.
    for (size_t i = s->contained.size(); i-- > 0;) {
      KVO_Static_Object* held = s->contained[i];
      // Units of type 70 without the flag stay inside.
      if (type_of(held) != 70 || !held->garrison_flag) continue;
      // The first unit that finds no place outside ends the work on this shelter. The rest remain
      // inside, although the shelter's own flag is already cleared.
      if (!s->place_object_outside(held)) break;
    }
  }
  // Runs after all shelters are done and covers every class 58 unit standing free in the square,
  // including those that never went inside.
  for (KVO_Static_Object* u : objects->listed())
    if (class_of(u) == 58 && !u->container && in_area(u, x, y)) u->resume_work();
}

void VORSK_Player::eject_all(KVO_Static_Object* building) {
  if (!building || type_of(building) != 80) return;
  for (size_t i = building->contained.size(); i-- > 0;) {
    KVO_Static_Object* held = building->contained[i];
    if (type_of(held) != 70 || class_of(held) != 58) continue;
    if (!building->place_object_outside(held)) break;
    // This is the flag ungarrison_all tests on held units. It is set only after the unit has been
    // placed outside; a failed placement ends the loop before this line.
    held->garrison_flag = 1;
    held->resume_work();
  }
}

void VORSK_Player::reveal_enemies() {
  // The price is 200 when attribute 197 is above 0 and 400 otherwise, paid from attribute 3. A
  // player with exactly the price can pay.
  const float price = attribute(197) > 0 ? 200.0f : 400.0f;
  VORSK_Game* g = game();
  if (attribute(3) < price || !(g && g->game_settings.is_terminate_the_commander())) return;
  // Charged before the search, so the price is gone even when no commander is found.
  add_attribute(3, -price);
  game_notify(145);
  for (int32_t i = 0; i < player_count(); ++i) {
    KVO_Player* other = world->get_player(i);
    if (!other || is_ally(i) || !other->objects) continue;
    KVO_Static_Object* commander = nullptr;
    for (KVO_Static_Object* o : other->objects->listed())
      if (proto_of(o) == 434) {
        // A commander inside something is shown at the position of its container. Only the first
        // object of prototype 434 in each player's list is used.
        commander = o->container ? o->container : o;
        break;
      }
    if (!commander) continue;
    for (int32_t j = 0; j < player_count(); ++j) {
      KVO_Player* mate = world->get_player(j);
      if (!mate || !is_ally(j)) continue;
      // Each ally gets an object of its own for each commander found: two commanders and three
      // allies make six objects. The sound plays once per commander, and only where that ally is
      // the local player.
      mate->make_object(697, commander->x, commander->y, commander->z, 0);
      if (j == world->local_player && world->game_object) world->game_object->play_sound(17, 0, 0);
    }
  }
}

// ---- gates ----------------------------------------------------------------------------------

namespace {
float gate_value(const KVO_Master_Static_Object* m) {
  const auto* b = dynamic_cast<const VORSK_Master_Building_Object*>(m);
  return b ? b->building_value_p : 0.0f;
}
}  // namespace

// While player n's units move, the gates that let them through stand out of both obstruction
// indexes, so that their paths and steps go through.
void VORSK_Player::open_gates_for(int32_t n) {
  // Each opening has to be matched by close_gates_for with the same n, since the counter goes up
  // here and down there. Gates taken out of the indexes return only if is_passable_for still
  // answers yes at closing, so that answer should not change between the two calls.
  ++gate_openings;
  for (KVO_Static_Object* g : gates)
    if (g->is_passable_for(n)) {
      object_remove_obstruction(g, 0);
      object_remove_obstruction(g, 1);
    }
}

void VORSK_Player::close_gates_for(int32_t n) {
  --gate_openings;
  // Only gates whose current master has a height above 0 go back into the indexes; the others stay
  // out.
  for (KVO_Static_Object* g : gates)
    if (g->is_passable_for(n) && g->master && g->master->height > 0) {
      object_update_obstruction(g, 0);
      object_update_obstruction(g, 1);
    }
}

// Swaps the gate for the form named by its master's linked_id. The gate must not be null, which
// both callers check. Without a linked form nothing changes, not even the switch time.
void VORSK_Player::switch_gate(KVO_Static_Object* gate) {
  const auto* b = dynamic_cast<const VORSK_Master_Building_Object*>(gate->master);
  const int16_t form = b ? b->linked_id : int16_t(-1);
  KVO_Master_Static_Object* to = get_master(form);
  if (!to) return;
  auto* unit = dynamic_cast<VORSK_Combat_Object*>(gate);
  if (unit && unit->get_has_private_master()) {
    // A gate with a prototype of its own keeps one: Gaia's form, copied afresh.
    KVO_Player* gaia = world ? world->get_player(0) : nullptr;
    KVO_Master_Static_Object* shared = gaia ? gaia->get_master(form) : nullptr;
    if (!shared) return;
    unit->change_master(shared);
    unit->make_private_master();
  } else {
    gate->change_master(to);
  }
  // The master has already been replaced, so this looks at the new form. A value above 0 is the
  // closed form, and whatever stands in the passage as the gate shuts loses its hit points.
  if (gate_value(gate->master) > 0)
    if (auto* building = dynamic_cast<VORSK_Building_Object*>(gate))
      for (KVO_Static_Object* o : building->objects_in_passage()) o->clear_hit_points();
  if (world) gate->switch_time = world->time;
}

bool VORSK_Player::close_gate(int32_t id) {
  KVO_Static_Object* gate = id >= 0 && world ? world->get_object(id) : nullptr;
  if (!gate) return false;
  // A gate that is already closed is left alone and still gives true. The result tells that the
  // object was found, not that it changed form.
  if (!(gate_value(gate->master) > 0)) switch_gate(gate);
  return true;
}

bool VORSK_Player::open_gate(int32_t id) {
  KVO_Static_Object* gate = id >= 0 && world ? world->get_object(id) : nullptr;
  // A lock value of 1 keeps the gate from being opened; close_gate does not look at the lock.
  if (!gate || gate->gate_lock == 1) return false;
  if (gate_value(gate->master) >= 1) switch_gate(gate);
  return true;
}

bool VORSK_Player::set_object_action_value(int32_t value, KVO_Static_Object* object) {
  auto* unit = dynamic_cast<KVO_Action_Object*>(object);
  KVO_Action_List* stack = unit ? unit->get_actions() : nullptr;
  if (!stack) return false;
  // A lambda because the search may be needed twice: once for an expedition already running, and
  // again after do_task_of_type has started one.
  auto expedition = [&] { return dynamic_cast<VORSK_Action_Expedition*>(stack->find_action_of_type(VORSK_ACTION_EXPEDITION)); };
  VORSK_Action_Expedition* a = expedition();
  if (!a && unit->do_task_of_type(VORSK_ACTION_EXPEDITION)) a = expedition();
  // Reached when no expedition was running and none could be started; the value is then dropped
  // and the caller gets false.
  if (!a) return false;
  a->set_fixed_route(value);
  return true;
}
