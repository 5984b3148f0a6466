// The game-layer player's economy: affordability and paying, cost figures and the Game
// Screen's lists, reservations, the market, tribute, pre-paid rebuilds, population cost,
// home, trade value, expeditions and the starting age.
#include <algorithm>
#include <cmath>

#include "app/basegame.h"
#include "app/core/random.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_map.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {
// NaN and infinity become 0, because casting them to an integer is undefined. Other values are cut
// toward zero: 2.9 gives 2 and -2.9 gives -2.
int32_t trunc_i(float v) { return std::isfinite(v) ? int32_t(std::trunc(v)) : 0; }
// Gives null for a null pointer, for another kind of prototype and for type codes below 70, so
// callers need only one test.
const VORSK_Master_Combat_Object* unit_master(const KVO_Master_Static_Object* m) {
  const auto* u = dynamic_cast<const VORSK_Master_Combat_Object*>(m);
  return u && u->type_code >= 70 ? u : nullptr;
}
}  // namespace

// Stops at the first cost that cannot be met and puts its attribute number in blocking. On success
// blocking is -1, and it is also -1 with a false result when id is no usable prototype.
bool VORSK_Player::can_afford(int16_t id, int32_t* blocking, float multiplier, bool skip_population, bool less_reserved,
                              bool less_escrow) {
  if (blocking) *blocking = -1;
  const VORSK_Master_Combat_Object* u = unit_master(get_master(id));
  if (!u) return false;
  // Type code 80 is priced by its linked prototype if that one is usable, otherwise by its own
  // costs.
  if (const auto* b = dynamic_cast<const VORSK_Master_Building_Object*>(u); b && b->type_code == 80)
    if (const VORSK_Master_Combat_Object* cost = unit_master(get_master(b->linked_id))) u = cost;
  for (const Cost_Entry& c : u->costs) {
    // A negative type marks an unused entry.
    if (c.type < 0) continue;
    const float need = float(c.amount) * multiplier;
    // Type 4 is not a stock to draw on but population room, so it is tested against the present
    // count and the limit.
    if (c.type == 4) {
      if (skip_population) continue;
      if (attribute(11) >= attribute(32)) {
        if (blocking) *blocking = 32;
        return false;
      }
      // Room is capped by attribute 32. With attribute 4 at 3, attribute 11 at 48 and a limit of
      // 50, the room is 50: a need of 2 just fits if attribute 80 is 0, and a need of 3 does not.
      const float room = std::min(attribute(4) + attribute(11), attribute(32));
      if (need + attribute(80) + attribute(11) > room) {
        // Tells the two reasons apart: 32 when the limit itself stands in the way, 4 when there is
        // too little room below it.
        if (blocking) *blocking = attribute(11) + attribute(4) >= attribute(32) ? 32 : 4;
        return false;
      }
      continue;
    }
    float have = attribute(c.type);
    // Only resources 0 to 3 have reserved and escrow amounts; indexing with a higher type would
    // leave the arrays.
    if (c.type <= 3) {
      if (less_reserved) have -= reserved[size_t(c.type)];
      if (less_escrow) have -= escrow[size_t(c.type)];
    }
    if (have < need) {
      if (blocking) *blocking = c.type;
      return false;
    }
  }
  return true;
}

// All or nothing: the whole cost is checked before the first charge. Reserved and escrow amounts
// are not held back here.
bool VORSK_Player::pay_cost(int16_t id, float multiplier, bool skip_population) {
  if (!can_afford(id, nullptr, multiplier, skip_population, false, false)) return false;
  // The lookup needs no null test because can_afford has already failed for an unusable id.
  // Entries without the pay flag are required but not charged.
  for (const Cost_Entry& c : unit_master(get_master(id))->costs)
    if (c.type >= 0 && c.pay) add_attribute(c.type, -float(c.amount) * multiplier);
  return true;
}

// Credits the charged part of the cost n times, without any affordability test. Entries without
// the pay flag are left out, as in pay_cost.
void VORSK_Player::add_master_cost(int16_t id, int32_t n) {
  const VORSK_Master_Combat_Object* u = unit_master(get_master(id));
  if (!u) return;
  for (const Cost_Entry& c : u->costs)
    if (c.type >= 0 && c.pay) add_attribute(c.type, float(n * c.amount));
}

bool VORSK_Player::can_afford_research(int32_t n, int32_t* blocking, bool less_reserved, bool less_escrow) {
  return research_state && research_state->can_afford(n, blocking, less_reserved, less_escrow);
}

// Tests for at least 400 of resource 3 after the chosen deductions.
bool VORSK_Player::has_spare_currency(bool less_reserved, bool less_escrow) const {
  float nova = attribute(3);
  if (less_reserved) nova -= reserved[3];
  if (less_escrow) nova -= escrow[3];
  return nova >= 400;
}

// Fills three slots with what would be paid. If the multiplier lifts a cost above the stock, the
// missing part is moved to resource 3. With 100 held, a cost of 60 at multiplier 2 becomes 100 of
// that resource and 20 of resource 3.
void VORSK_Player::get_cost_breakdown(int16_t id, std::string* name_out, std::array<int16_t, 3>& types,
                                      std::array<int16_t, 3>& amounts, float multiplier) {
  // Cleared before the lookup, so an unknown id yields three empty slots; name_out is then left
  // untouched.
  types.fill(-1);
  amounts.fill(0);
  // Asked at multiplier 1 on purpose of the later test: a price that cannot be met even unscaled
  // is shown in full and not converted.
  const bool affordable = can_afford(id, nullptr, 1.0f, false, false, false);
  const VORSK_Master_Combat_Object* u = unit_master(get_master(id));
  if (!u) return;
  if (name_out) *name_out = u->name;
  int32_t shortfall = 0;
  for (size_t i = 0; i < 3; ++i) {
    const Cost_Entry& c = u->costs[i];
    if (c.type < 0) continue;
    types[i] = c.type;
    amounts[i] = int16_t(trunc_i(float(c.amount) * multiplier));
    const float held = attribute(c.type);
    if (float(amounts[i]) > held && affordable) {
      const int16_t have = int16_t(trunc_i(held));
      shortfall += amounts[i] - have;
      amounts[i] = have;
    }
  }
  if (shortfall > 0)
    for (size_t i = 0; i < 3; ++i) {
      // Takes the first slot that already holds resource 3 or is empty; slots of other resources
      // are passed over.
      if (types[i] != 3 && types[i] != -1) continue;
      types[i] = 3;
      amounts[i] = i < 2 ? int16_t(amounts[i] + shortfall) : int16_t(shortfall);
      break;
    }
  // Drops slots that came to nothing, such as a small cost cut to 0 by the multiplier, so that
  // readers can rely on -1 for unused.
  for (size_t i = 0; i < 3; ++i)
    if (amounts[i] <= 0) types[i] = -1;
}

// Adds the three slots whatever their resource, at multiplier 1. An unknown id gives 0.
int32_t VORSK_Player::get_total_cost(int16_t id) {
  std::array<int16_t, 3> types, amounts;
  get_cost_breakdown(id, nullptr, types, amounts, 1.0f);
  return amounts[0] + amounts[1] + amounts[2];
}

// Prototype 109 counts as offered even when it is not available or has no master.
bool VORSK_Player::is_prototype_offered(int16_t id) const {
  const KVO_Master_Static_Object* m = get_master(id);
  return (m && m->available) || id == 109;
}

// Replaces the contents of out with the prototypes this maker can produce now, in order of
// prototype number.
void VORSK_Player::list_masters_made_by(int16_t maker, std::vector<VORSK_Cost_Entry>& out) {
  out.clear();
  // Uses the master without a null test, so callers must have found it first. Both calls below do.
  auto entry = [&](int16_t id) {
    const KVO_Master_Static_Object* m = get_master(id);
    VORSK_Cost_Entry e;
    e.name = m->name;
    e.index = id;
    e.icon = m->icon;
    std::array<int16_t, 3> amounts;
    get_cost_breakdown(id, nullptr, e.types, amounts, 1.0f);
    for (size_t i = 0; i < 3; ++i) e.amounts[i] = amounts[i];
    e.help_string_id = m->help_string_id;
    e.help_page_id = m->help_page_id;
    out.push_back(e);
  };
  for (size_t i = 0; i < masters.size(); ++i) {
    const VORSK_Master_Combat_Object* u = unit_master(masters[i].get());
    if (u && u->maker == maker && u->available && !u->availability_lock) entry(int16_t(i));
  }
  // Prototype 621 is added for maker 118 although it is not marked available. It needs attribute
  // 48 at 0 and a player who has neither a 621 nor a 109. The size test keeps the index within the
  // prototypes.
  if (maker == 118 && attribute(48) == 0 && masters.size() > 621) {
    const KVO_Master_Static_Object* m = get_master(621);
    if (m && !m->availability_lock && !m->available && object_counts[621] == 0 && object_counts[109] == 0) entry(621);
  }
}

void VORSK_Player::list_researches_at(int16_t building, std::vector<VORSK_Cost_Entry>& out) {
  out.clear();
  VORSK_World* w = vorsk_world();
  if (!w || !w->research || !research_state) return;
  for (int16_t n = 0; n < w->research->count(); ++n) {
    const VORSK_Research_Def* d = w->research->get(n);
    // Only researches in the available state are listed, so those in any other state drop out.
    if (!d || research_state->get_state(n) != RESEARCH_AVAILABLE || d->location != building) continue;
    VORSK_Cost_Entry e;
    e.name = d->name;
    e.index = n;
    e.icon = d->icon;
    // Costs are asked from the player's research state and not from the definition, which supplies
    // only names, icons and help ids.
    const Research_Costs costs = research_state->get_cost(n);
    for (size_t i = 0; i < 3; ++i) {
      e.types[i] = costs[i].resource;
      e.amounts[i] = costs[i].amount;
    }
    e.help_string_id = d->help_string_id;
    e.help_page_id = d->help_page_id;
    out.push_back(e);
  }
}

// Steps through the objects of two prototypes: pass the last result as after to get the next one.
// At the end of the list, or if after is no longer listed, the search starts again from the front
// and can return after itself.
KVO_Static_Object* VORSK_Player::find_object_of_prototype(int16_t a, KVO_Static_Object* after, int16_t b) const {
  if (!objects) return nullptr;
  auto matches = [&](const KVO_Static_Object* o) { return o->master && (o->master->id == a || o->master->id == b); };
  const auto& list = objects->listed();
  if (after) {
    auto it = std::find(list.begin(), list.end(), after);
    if (it != list.end())
      for (++it; it != list.end(); ++it)
        if (matches(*it) && (*it)->state < 3) return *it;
  }
  // From the front only state 2 matches, while the search behind after accepts any state below 3.
  for (KVO_Static_Object* o : list)
    if (matches(o) && o->state == 2) return o;
  return nullptr;
}

// Adds to totals without clearing them, so several items can be summed. Costs outside resources 0
// to 3 are ignored, and an index or prototype that does not qualify adds nothing.
void VORSK_Player::add_to_cost_totals(int32_t index, bool is_research, std::array<int16_t, 4>& totals) {
  if (is_research) {
    VORSK_World* w = vorsk_world();
    if (!w || !w->research || !research_state || index < 0 || index >= w->research->count()) return;
    for (const Research_Cost& c : research_state->get_cost(index))
      if (c.resource >= 0 && c.resource <= 3) totals[size_t(c.resource)] = int16_t(totals[size_t(c.resource)] + c.amount);
    return;
  }
  const VORSK_Master_Combat_Object* u = unit_master(get_master(index));
  if (!u || (u->type_code != 70 && u->type_code != 80)) return;
  for (const Cost_Entry& c : u->costs)
    if (c.type >= 0 && c.type <= 3) totals[size_t(c.type)] = int16_t(totals[size_t(c.type)] + c.amount);
}

// Books the cost as reserved without touching the stock; can_afford subtracts it only when asked
// to.
void VORSK_Player::reserve_cost(int32_t index, bool is_research) {
  std::array<int16_t, 4> t{};
  add_to_cost_totals(index, is_research, t);
  for (size_t r = 0; r < 4; ++r) reserved[r] += float(t[r]);
}
// The amount is worked out anew and not remembered, so it cancels the reservation exactly only
// while the item's cost is the same as when it was reserved.
void VORSK_Player::release_reserved_cost(int32_t index, bool is_research) {
  std::array<int16_t, 4> t{};
  add_to_cost_totals(index, is_research, t);
  for (size_t r = 0; r < 4; ++r) reserved[r] -= float(t[r]);
}
// A resource outside 0 to 3 is ignored.
void VORSK_Player::add_reserved_amount(int32_t r, float amount) {
  if (r >= 0 && r < 4) reserved[size_t(r)] += amount;
}
void VORSK_Player::remove_reserved_amount(int32_t r, float amount) {
  if (r >= 0 && r < 4) reserved[size_t(r)] -= amount;
}

// ---- market ---------------------------------------------------------------------------------

namespace {
// Gives -1 without a world. The trading loops stop on any price that is not above 0, which also
// spares them a null test before they move the price.
float price_of(const VORSK_World* w, int32_t r) { return w ? w->get_market_price(r) : -1.0f; }
}  // namespace

// Sells batch by batch at a price that is lowered after each one, so later batches bring less.
// Stops when the stock or price runs out and still returns true if at least one batch went
// through.
bool VORSK_Player::sell_resource(int32_t r, int32_t batches) {
  VORSK_World* w = vorsk_world();
  const float commission = attribute(78);
  int32_t done = 0;
  for (; done < batches; ++done) {
    const float batch = float(market_batch);
    const float p = price_of(w, r);
    if (attribute(r) < batch || !(p > 0)) break;
    w->lower_market_price(r);
    // Adding 0.5 before cutting rounds to the nearest whole. A batch of 100 at price 1 with
    // commission 0.25 brings 75.
    add_attribute(3, float(trunc_i(batch * p - batch * p * commission + 0.5f)), 1);
    add_attribute(int16_t(r), -batch);
  }
  return done > 0;
}

// The mirror of sell_resource: the commission is added to the cost, and the price rises after each
// batch.
bool VORSK_Player::buy_resource(int32_t r, int32_t batches) {
  if (batches < 1) return false;
  VORSK_World* w = vorsk_world();
  const float commission = attribute(78);
  int32_t done = 0;
  for (; done < batches; ++done) {
    const float batch = float(market_batch);
    const float p = price_of(w, r);
    if (market_batch < 1 || !(p > 0)) break;
    // A batch never costs less than 25. With 100 units at price 0.1 and commission 0.25 the sum is
    // 13, so 25 is charged.
    const float cost = std::max(25.0f, batch * p + batch * p * commission + 0.5f);
    if (cost > attribute(3)) break;
    add_attribute(3, -float(trunc_i(cost)));
    w->raise_market_price(r);
    add_attribute(int16_t(r), batch);
  }
  return done > 0;
}

// The threshold is a fixed 100 units. The deductions name the KVO_Player versions, so an override
// in this class would not be used.
bool VORSK_Player::can_sell(int32_t r, bool less_reserved, bool less_escrow) const {
  float have = attribute(r);
  if (less_reserved) have -= KVO_Player::get_reserved_amount(r);
  if (less_escrow) have -= KVO_Player::get_escrow_amount(r);
  return have >= 100;
}

// batch is set to 100 whatever the answer.
bool VORSK_Player::can_buy(int32_t r, int32_t& batch, bool less_reserved, bool less_escrow) const {
  batch = 100;
  float nova = attribute(3);
  if (less_reserved) nova -= reserved[3];
  if (less_escrow) nova -= escrow[3];
  return nova >= float(get_market_price(r, 1));
}

// Prices 100 units: mode 1 is the cost of buying, mode 2 the yield of selling, and other modes the
// bare price. At price 1.5 and commission 0.2 these are 180, 120 and 150.
int32_t VORSK_Player::get_market_price(int32_t r, int32_t mode) const {
  const float v = price_of(vorsk_world(), r) * 100;
  const float commission = attribute(78);
  if (mode == 1) return trunc_i(std::max(25.0f, v + v * commission + 0.5f));
  if (mode == 2) return trunc_i(v - v * commission + 0.5f);
  return trunc_i(v);
}

// ---- tribute --------------------------------------------------------------------------------

bool VORSK_Player::give_tribute(int32_t receiver, int32_t k, float x) {
  KVO_Player* to = world && receiver >= 0 && receiver < player_count() ? world->get_player(receiver) : nullptr;
  if (!to) return false;
  // Player 0 is first given exactly x, so the limit below does not reduce its gift.
  if (player_number == 0) KVO_Player::set_attribute(int16_t(k), x);
  // A giver who holds less sends what there is: asked for 500 with 300 held, 300 moves and the
  // call still returns true.
  x = std::min(x, attribute(k));
  to->add_attribute(int16_t(k), x);
  add_attribute(int16_t(k), -x);
  // Only resources 0 to 3 enter the tribute totals and raise the two notices.
  if (k >= 0 && k <= 3) {
    add_attribute(53, x);
    add_attribute(175, x);
    // One total per partner on both sides. When player 2 gives to player 3, the giver's attribute
    // 104 and the receiver's attribute 157 grow.
    if (receiver >= 1 && receiver <= 8) add_attribute(int16_t(101 + receiver), x);
    to->add_attribute(171, x);
    if (player_number >= 1 && player_number <= 8) to->add_attribute(int16_t(155 + player_number), x);
    if (world && world->game_object) world->game_object->notify(7, player_number, receiver, k, trunc_i(x));
    to->notify(player_number, receiver, 522, k, trunc_i(x), 0);
  }
  return true;
}

// ---- pre-paid rebuilds ----------------------------------------------------------------------

bool VORSK_Player::buy_prepaid_rebuilds(int32_t n) {
  if (n <= 0) return false;
  while (n > 0 && !can_afford(50, nullptr, float(n), true, false, false)) --n;
  // The loop above has lowered n to the largest number that can be paid, so fewer than asked may
  // be bought. At 60 each with 200 held, a request for 5 becomes 3. Its success also shows that
  // prototype 50 is usable below.
  if (n <= 0) return false;
  for (const Cost_Entry& c : unit_master(get_master(50))->costs)
    if (c.type >= 0 && c.pay) add_attribute(c.type, -float(c.amount) * float(n));
  prepaid_rebuilds += n;
  return true;
}

bool VORSK_Player::refund_prepaid_rebuilds(int32_t n) {
  // No more can be returned than is on account, and a zero or negative request changes nothing.
  n = std::min(n, prepaid_rebuilds);
  if (n <= 0) return false;
  prepaid_rebuilds -= n;
  if (const VORSK_Master_Combat_Object* u = unit_master(get_master(50)))
    for (const Cost_Entry& c : u->costs)
      if (c.type >= 0 && c.pay) add_attribute(c.type, float(n * c.amount));
  return true;
}

// Uses up one rebuild already paid for, so no resources move.
bool VORSK_Player::take_prepaid_rebuild() {
  if (prepaid_rebuilds <= 0) return false;
  --prepaid_rebuilds;
  return true;
}

// ---- further economic values ----------------------------------------------------------------

float VORSK_Player::get_population_cost(int16_t id) const {
  const KVO_Master_Static_Object* m = get_master(id);
  if (!m) return 0;
  float sum = 0;
  for (const Storage_Entry& s : m->storage)
    if (s.attribute == 4) sum += s.amount;
  // Storage holds used room as a negative amount, so the sign is turned: -1 becomes a cost of 1. A
  // prototype that provides 5 gives -5.
  return -sum;
}

namespace {
// Finds the first listed object of prototype 109 in state 2, or null.
const KVO_Static_Object* home_object(const KVO_Object_List* list) {
  if (list)
    for (const KVO_Static_Object* o : list->listed())
      if (o->master && o->master->id == 109 && o->state == 2) return o;
  return nullptr;
}
}  // namespace

int32_t VORSK_Player::get_home_x() const {
  // Gives a tile at the object's low edge: x 50.5 with radius 2 gives 50 - 2 - 0.5 = 47.5, so 47.
  // Without a home the view position is used. get_home_y does the same for y.
  const KVO_Static_Object* o = home_object(objects.get());
  return o ? trunc_i(float(trunc_i(o->x)) - o->master->x_radius - 0.5f) : view_tile_x;
}
int32_t VORSK_Player::get_home_y() const {
  const KVO_Static_Object* o = home_object(objects.get());
  return o ? trunc_i(float(trunc_i(o->y)) - o->master->y_radius - 0.5f) : view_tile_y;
}

int32_t VORSK_Player::get_trade_value(const KVO_Static_Object* o) const {
  if (!o || !o->master || !objects) return 100;
  const KVO_Static_Object* found = objects->find_nearest(o->master->id, o->x, o->y, 1, 2, nullptr, o->id);
  if (!found) return 100;
  // The gap between the two objects is measured by taking twice the radius and one tile off each
  // axis, but not below 0.
  const float dx = std::max(0.0f, std::fabs(o->x - found->x) - 2 * o->master->x_radius - 1);
  const float dy = std::max(0.0f, std::fabs(o->y - found->y) - 2 * o->master->y_radius - 1);
  const float d = std::max(0.1f, std::sqrt(dx * dx + dy * dy));
  // Only prototype 84 has a computed value; any other gets the default 100.
  if (o->master->id != 84) return 100;
  const auto* trader = dynamic_cast<const KVO_Master_Action_Object*>(get_master(931));
  const float rate = trader ? trader->effective_work_rate : 0.0f, speed = trader ? trader->speed : 0.0f;
  const float width = world && world->map ? float(world->map->width) : 1.0f;
  // Grows faster than the distance because d also enters the bracket. With d 50, width 100, rate 1
  // and speed 1 it is 2 * 50 * 0.8 = 80. A speed of 0 gives 100 and avoids the division.
  return speed > 0 ? trunc_i(2 * d * (d / width + 0.3f) * rate / speed + 0.5f) : 100;
}

// Class 17 draws from destinations 0 to 9, anything else from 10 to 19. The chosen one is marked
// taken at once, so it cannot be drawn again; -1 means none was chosen.
int32_t VORSK_Player::choose_expedition_destination(const KVO_Static_Object* o) {
  const int32_t first = o && o->master && o->master->unit_class == 17 ? 0 : 10;
  int32_t free = 0;
  for (int32_t d = first; d < first + 10; ++d)
    if (!expedition_taken[size_t(d)]) ++free;
  // Scales the random number to a position among the free destinations. With 10 free, a draw of
  // 16000 gives 4, the fifth free one.
  const int32_t k = free * skarn_rand() / 32767;
  for (int32_t d = first, i = 0; d < first + 10; ++d) {
    if (expedition_taken[size_t(d)]) continue;
    if (i++ == k) {
      expedition_taken[size_t(d)] = 1;
      return d;
    }
  }
  return -1;
}

void VORSK_Player::mark_expedition_returned(int32_t d) {
  if (d >= 0 && d < 20) expedition_returned[size_t(d)] = 1;
}

int32_t VORSK_Player::get_expedition_duration(int32_t d) const {
  if (d < 0 || d > 19) return -1;
  static constexpr std::array<std::array<int32_t, 2>, 10> table{
      {{810, 180}, {545, 118}, {1037, 230}, {373, 82}, {444, 98}, {486, 108}, {883, 196}, {527, 116}, {916, 2002}, {243, 54}}};
  const auto& row = table[size_t(d % 10)];
  // Base time plus a random share of the spread. Both groups of ten use the same rows: destination
  // 13 takes row 3, and a draw of 16384 gives 373 + 41 = 414.
  return row[0] + skarn_rand() * row[1] / 32767;
}

void VORSK_Player::set_expedition_reward(int32_t d, KVO_Static_Object* o) const {
  if (!o) return;
  static constexpr std::array<std::array<int32_t, 2>, 10> table{
      {{10, 100}, {20, 120}, {10, 140}, {30, 160}, {40, 180}, {50, 200}, {20, 220}, {70, 240}, {30, 260}, {40, 280}}};
  const int32_t chance = d >= 0 && d <= 19 ? table[size_t(d % 10)][0] : 100;
  const int32_t rate = d >= 0 && d <= 19 ? table[size_t(d % 10)][1] : 0;
  // Worked out before the type is overwritten below, since only a load of type 9 earns anything.
  // Destination 12 has rate 140, so an amount of 2 makes 280.
  const float reward = o->resource_type == 9 ? float(rate) * o->resource_amount : 0.0f;
  o->resource_type = 3;
  // The first number of the row is the chance of coming back with nothing: the roll has to exceed
  // it. An unknown destination has rate 0 and so brings 0.
  o->resource_amount = chance < skarn_rand() * 100 / 32767 ? reward : 0.0f;
}

void VORSK_Player::set_research_enabled(int32_t n, bool flag) {
  if (!research_state) return;
  if (flag) research_state->enable(n);
  else research_state->disable(n);
}

// Completes the age researches in order up to the one for code. The attributes with the same
// numbers hold the research to complete.
void VORSK_Player::set_starting_age(int32_t code) {
  auto research_in = [&](int32_t a) { return trunc_i(attribute(a)); };
  // The next age is held disabled while the previous one is completed with its dependents, then
  // enabled and completed by itself.
  auto step = [&](int32_t next, int32_t prev) {
    research_state->disable(research_in(next));
    research_state->complete_with_dependents(research_in(prev));
    research_state->enable(research_in(next));
    research_state->complete(research_in(next));
  };
  if (research_state) {
    if (code == 59) research_state->complete(research_in(59));
    // The tests build on each other, so a later age runs the earlier steps first: code 61 does 60
    // and then 61. Code 39 goes through all of them and also completes the dependents of the last.
    if (code == 60 || code == 61 || code == 63 || code == 39) step(60, 59);
    if (code == 61 || code == 63 || code == 39) step(61, 60);
    if (code == 63 || code == 39) step(63, 61);
    if (code == 39) research_state->complete_with_dependents(research_in(63));
  }
  if (attributes.size() > 99) KVO_Player::set_attribute(99, 0.0f);
}
