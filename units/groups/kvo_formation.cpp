// The formation's members and sub-groups, its settings and votes, its life in the world's
// ring and its saved record.
#include "units/groups/kvo_formation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "app/core/random.h"
#include "app/core/record_io.h"
#include "comm/kvo_command.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_master_combat_object.h"

using namespace formation_rules;

namespace {
// Holds a group of units that moves as one: its members, their sub-groups by kind, the slots of
// its layout, the trail it leaves and its saved record. member_ids, routes and member_timers share
// one index, so adding, removing and loading treat them together. A change of membership updates
// the sub-group and sets LAYOUT_DIRTY, while votes among the members' AI modules pick stance and
// shape. A unit's formation_id points back here and is compared with id before the unit is
// released, since it may have joined another formation. save and load walk the fields in the same
// order.
constexpr float FAR = 3.4028235e38f;

bool has_no_activity(KVO_Static_Object* o) { return !o->get_unit_ai() || o->get_unit_ai()->get_current_action() == -1; }
// The winner of a vote over values 0..n-1, the lower value winning ties.
int32_t vote_winner(const int32_t* counts, int32_t n) {
  // Counts of 0, 2, 2, 1 give 1. With no votes at all the answer is 0, so a caller that must tell
  // this apart has to check the counts itself.
  int32_t best = 0;
  for (int32_t v = 1; v < n; ++v)
    if (counts[v] > counts[best]) best = v;
  return best;
}
}  // namespace

int32_t formation_rules::unit_class(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }

bool formation_rules::is_civil(const KVO_Static_Object* o) {
  const int32_t c = unit_class(o);
  return c == 1 || c == 2 || c == 14 || c == 58;
}

bool formation_rules::no_action_in_progress(KVO_Static_Object* o) {
  const uint8_t s = o->get_action_state();
  return s <= 3 || s == 13 || s == 14;
}

float formation_rules::member_radius(const KVO_Static_Object* o) {
  if (!o || !o->master) return 0.5f;
  const int32_t c = o->master->unit_class;
  // Classes 11 and 16 take more room than their footprint: a radius of 0.4 counts as 0.7.
  return o->master->x_radius * (c == 11 || c == 16 ? 1.75f : 1.0f);
}

std::vector<int32_t>& formation_member_scratch() {
  // One list is shared by all callers, so its contents last until the next one fills it; do not
  // hold it across a call that may use it too.
  static std::vector<int32_t> ids;
  return ids;
}

KVO_Formation::KVO_Formation(KVO_Game_World* w, bool sentinel) : KVO_Group_Mover({w, nullptr, nullptr, nullptr}), world(w) {
  // unit_kind gives the kinds 0 to 3, so four places are enough and adding a sub-group does not
  // move the others in memory.
  subgroups.reserve(4);
  // The draw spreads the timers of new formations, 16384 giving 374 for example. A sentinel draws
  // nothing and so leaves the random sequence as it was.
  if (!sentinel) idle_timer = skarn_rand() * 749 / 32767;
}

KVO_Formation::~KVO_Formation() {
  for (int32_t i = 0; i < member_count; ++i) {
    KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
    if (!o || o->formation_id != id) continue;
    o->formation_id = -1;
    // A unit that still moves but has nothing to do was moved by the formation; it is stopped
    // here, or it would drift on with its walking graphic.
    if (o->has_velocity() && no_action_in_progress(o) && has_no_activity(o)) {
      o->reset_movement();
      o->show_standing_graphic();
    }
    // A formed formation's order goes on with its members alone.
    if (formed && order != NO_ORDER) {
      // The unit is cleared of its old actions first and then given the formation's order as its
      // own.
      o->stop_actions();
      o->reset_movement();
      KVO_Static_Object* t = target_kind == 1 ? get_object(target_id) : nullptr;
      // A target formation cannot be acted on by a single unit, so its first member stands in for
      // it. If no target is found, the order goes to the stored position.
      if (target_kind == 2 && world)
        if (KVO_Formation* tf = world->get_formation(target_id); tf && tf->member_count > 0)
          t = get_object(tf->member_ids[0]);
      if (t) o->act_on_target(t, t->x, t->y, t->z);
      else o->act_on_target(nullptr, target_position.x, target_position.y, target_position.z);
    }
  }
}

KVO_Static_Object* KVO_Formation::get_object(int32_t oid) const {
  return world && oid != -1 ? world->get_object(oid) : nullptr;
}

KVO_Player* KVO_Formation::get_player() const { return world ? world->get_player(player) : nullptr; }

float KVO_Formation::step_time() const { return world ? world->get_step_seconds() : 0.0f; }
int32_t KVO_Formation::now() const { return world ? int32_t(world->time) : 0; }

void KVO_Formation::set_formation_flag(int bit, bool on) {
  // Bits outside 0 to 31 are ignored, as a shift by them is undefined; the shift is unsigned so
  // that bit 31 works too.
  if (bit < 0 || bit > 31) return;
  if (on) formation_flags |= int32_t(1u << bit);
  else formation_flags &= ~int32_t(1u << bit);
}

int32_t KVO_Formation::member_index(int32_t unit_id) const {
  // Spare entries past member_count hold -1 and stay out of the search, so asking for -1 does not
  // land on one of them.
  for (int32_t i = 0; i < member_count; ++i)
    if (member_ids[size_t(i)] == unit_id) return i;
  return -1;
}

// Gives the sub-group a unit belongs in, or -1 for one that cannot join. The regenerates flag is
// tested before the class, so such a unit gets kind 3 whatever its class. The answer for class 35
// depends on the reference object, which is why regroup_special_members exists.
int32_t KVO_Formation::unit_kind(KVO_Static_Object* unit, KVO_Static_Object* reference) const {
  if (!unit || !unit->master) return -1;
  if (unit->master->type_code == 70)
    // flag_l is the game prototype's regenerates flag.
    if (auto* g = dynamic_cast<VORSK_Master_Combat_Object*>(unit->master); g && g->flag_l) return 3;
  const int32_t c = unit->master->unit_class;
  // For a human player's class 35 a reference of type 80 gives kind 0; without one the same unit
  // passes the range test below and ends as kind 3.
  if (c == 35 && unit->owner && !unit->owner->is_computer_player() && reference && reference->master &&
      reference->master->type_code == 80)
    return 0;
  if (c < 1 || c > 59 || (c >= 3 && c <= 10) || (c >= 18 && c <= 20) || (c >= 22 && c <= 31) || c == 41 || c == 42)
    return -1;
  switch (c) {
    case 13: case 38: case 43: case 50: case 56: return 1;
    case 15: case 39: case 44: case 47: case 48: case 52: case 53: return 2;
    default: return 3;
  }
}

KVO_Formation_Subgroup* KVO_Formation::subgroup_of_kind(int32_t kind) {
  for (KVO_Formation_Subgroup& g : subgroups)
    if (g.kind == kind) return &g;
  return nullptr;
}

void KVO_Formation::grow_members() {
  // Capacity goes 20, 40, 80 and so on. The three arrays grow together because they are read with
  // the same index; after a load the capacity equals the loaded count and doubles from there.
  const size_t cap = member_ids.empty() ? 20 : member_ids.size() * 2;
  member_ids.resize(cap, -1);
  routes.resize(cap);
  member_timers.resize(cap, 0);
}

void KVO_Formation::rebuild_prototypes(KVO_Formation_Subgroup& g) {
  // Counted afresh from the members, so no count can drift through adding and removing. Members
  // whose object is gone are left out, and the sum may be below the size of the sub-group.
  g.prototype_count = 0;
  g.prototype_ids.fill(0);
  g.prototype_members.fill(0);
  for (int32_t m : g.members) {
    KVO_Static_Object* o = get_object(m);
    if (!o || !o->master) continue;
    const int32_t pid = o->master->id;
    int32_t k = 0;
    while (k < g.prototype_count && g.prototype_ids[size_t(k)] != pid) ++k;
    if (k == g.prototype_count) {
      // Once the table is full, members of a further prototype go uncounted, while those of listed
      // prototypes still count.
      if (k >= KVO_Formation_Subgroup::MAX_PROTOTYPES) continue;
      g.prototype_ids[size_t(k)] = pid;
      ++g.prototype_count;
    }
    ++g.prototype_members[size_t(k)];
  }
}

void KVO_Formation::refresh_subgroup(KVO_Formation_Subgroup& g) {
  g.longest_range = 0;
  g.spacing = 0;
  for (int32_t m : g.members) {
    KVO_Static_Object* o = get_object(m);
    float range = o ? o->get_max_range() : 0;
    // Class 34 shoots a second prototype (the game prototype's secondary projectile), whose
    // range counts.
    if (o && o->master && o->master->unit_class == 34 && o->owner)
      if (auto* gm = dynamic_cast<VORSK_Master_Combat_Object*>(o->master); gm && gm->unit_value_i > 0)
        if (auto* linked = dynamic_cast<KVO_Master_Combat_Object*>(o->owner->get_master(gm->unit_value_i)))
          range = linked->max_range;
    g.longest_range = std::max(g.longest_range, range);
    // Spacing is the widest member's diameter. A member whose object is gone counts with radius
    // 0.5, so a sub-group with members has a spacing of at least 1 in that case.
    g.spacing = std::max(g.spacing, 2 * (o ? member_radius(o) : 0.5f));
  }
}

int KVO_Formation::add_member(int32_t unit_id, int32_t reference_id) {
  KVO_Static_Object* u = get_object(unit_id);
  // The tests come before any change, so a refused unit keeps its old formation. A unit already
  // here counts as success and is not listed twice.
  if (!u || unit_kind(u, nullptr) == -1) return 0;
  if (has_member(unit_id)) return 1;
  if (member_count >= MAX_MEMBERS) return 0;
  // The other formation lets go before formation_id is changed: remove_member clears the path and
  // the id only while the unit still carries that formation's id.
  if (u->formation_id != -1 && u->formation_id != id && world)
    if (KVO_Formation* other = world->get_formation(u->formation_id); other && other != this)
      other->remove_member(unit_id);
  if (member_count >= int32_t(member_ids.size())) grow_members();
  u->formation_id = id;
  member_ids[size_t(member_count)] = unit_id;
  routes[size_t(member_count)] = KVO_Member_Route{};
  member_timers[size_t(member_count)] = 0;
  ++member_count;
  // The reference can turn class 35 into kind 0 but cannot make a unit unfit, so the test at the
  // top also covers this kind.
  const int32_t kind = unit_kind(u, get_object(reference_id));
  KVO_Formation_Subgroup* g = subgroup_of_kind(kind);
  if (!g) {
    subgroups.push_back(KVO_Formation_Subgroup{});
    g = &subgroups.back();
    g->kind = kind;
  }
  if (g->members.empty()) g->members.reserve(20);
  g->members.push_back(unit_id);
  rebuild_prototypes(*g);
  // This only widens the spacing; remove_member does not narrow it again.
  spacing = std::max(spacing, 2 * member_radius(u));
  set_formation_flag(LAYOUT_DIRTY, true);
  return 1;
}

int KVO_Formation::remove_member(int32_t unit_id) {
  const int32_t i = member_index(unit_id);
  if (i < 0) return 0;
  KVO_Static_Object* u = get_object(unit_id);
  // The unit's own data is touched only if it still belongs here, but its entries below are
  // removed even when the object is gone.
  if (u && u->formation_id == id) {
    u->clear_path();
    u->formation_id = -1;
  }
  // Later members move down one place, which keeps their order and keeps the three arrays in step.
  for (int32_t k = i; k + 1 < member_count; ++k) {
    member_ids[size_t(k)] = member_ids[size_t(k + 1)];
    routes[size_t(k)] = routes[size_t(k + 1)];
    member_timers[size_t(k)] = member_timers[size_t(k + 1)];
  }
  --member_count;
  member_ids[size_t(member_count)] = -1;
  routes[size_t(member_count)] = KVO_Member_Route{};
  for (KVO_Formation_Subgroup& g : subgroups) {
    auto it = std::find(g.members.begin(), g.members.end(), unit_id);
    if (it == g.members.end()) continue;
    // A sub-group that becomes empty stays in the list and is used again by the next member of its
    // kind.
    g.members.erase(it);
    rebuild_prototypes(g);
    break;
  }
  // The slot is emptied, not removed, so the other members keep their slot numbers until the
  // layout is built again.
  if (layout)
    if (int32_t s = layout->slot_of_member(unit_id); s >= 0) layout->slots[size_t(s)].member = -1;
  set_formation_flag(LAYOUT_DIRTY, true);
  return 1;
}

void KVO_Formation::remove_all_members() {
  for (int32_t i = 0; i < member_count; ++i) {
    KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
    if (!o || o->formation_id != id) continue;
    o->formation_id = -1;
    if (o->has_velocity() && no_action_in_progress(o) && has_no_activity(o)) {
      o->reset_movement();
      o->show_standing_graphic();
    }
  }
  std::fill(member_ids.begin(), member_ids.end(), -1);
  std::fill(routes.begin(), routes.end(), KVO_Member_Route{});
  for (KVO_Formation_Subgroup& g : subgroups) {
    g.members.clear();
    rebuild_prototypes(g);
  }
  if (layout)
    for (KVO_Formation_Slot& s : layout->slots) s.member = -1;
  member_count = 0;
  set_formation_flag(LAYOUT_DIRTY, true);
  // Tells an emptying by this call apart from members leaving one by one, which sets LAYOUT_DIRTY
  // alone.
  set_formation_flag(RELEASED, true);
}

int KVO_Formation::has_member(int32_t unit_id) const { return member_index(unit_id) >= 0 ? 1 : 0; }

int KVO_Formation::is_member_in_place(int32_t unit_id) const {
  if (!layout) return 0;
  const int32_t s = layout->slot_of_member(unit_id);
  return s >= 0 && layout->slots[size_t(s)].state == 3 ? 1 : 0;
}

int32_t KVO_Formation::get_member_route_kind(int32_t unit_id) const {
  const int32_t i = member_index(unit_id);
  return i < 0 ? -1 : routes[size_t(i)].kind;
}

int KVO_Formation::set_member_route(int32_t unit_id, int32_t path_id, int32_t kind, KVO_Vector3 destination,
                                    float time_left, float distance_left) {
  const int32_t i = member_index(unit_id);
  KVO_Static_Object* o = get_object(unit_id);
  if (i < 0 || !o) return 0;
  KVO_Member_Route& r = routes[size_t(i)];
  // Kind -1 clears the whole entry, the retry count included; setting a new route leaves that
  // count as it was.
  if (kind == -1) {
    r = KVO_Member_Route{};
    return 1;
  }
  r.active = 1;
  r.path_id = path_id;
  r.kind = kind;
  r.destination = destination;
  r.time_left = time_left;
  r.distance_left = distance_left;
  // The vector is filled in the order x, z, y, the same as in find_trail_point; x, y, z here would
  // swap height and depth.
  r.last_position = {o->x, o->z, o->y};
  return 1;
}

int32_t KVO_Formation::find_nearest_member(KVO_Vector3 point, int32_t kind, int32_t prototype,
                                           const std::vector<int32_t>& exclude) {
  int32_t best = -1;
  float best_d = FAR;
  // The formation's target object serves as reference, so class 35 is sorted here by what the
  // formation is aimed at.
  KVO_Static_Object* reference = target_kind == 1 ? get_object(target_id) : nullptr;
  for (int32_t i = 0; i < member_count; ++i) {
    const int32_t mid = member_ids[size_t(i)];
    KVO_Static_Object* o = get_object(mid);
    if (!o) continue;
    if (kind != -1 && unit_kind(o, reference) != kind) continue;
    if (prototype != -1 && (!o->master || o->master->id != prototype)) continue;
    if (std::find(exclude.begin(), exclude.end(), mid) != exclude.end()) continue;
    const float dx = o->x - point.x, dy = o->y - point.y, dz = o->z - point.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The comparison is strict, so of two members equally far away the earlier in the list wins.
    // The result stays -1 when the filters leave nobody.
    if (d < best_d) best_d = d, best = mid;
  }
  return best;
}

int KVO_Formation::set_stance(int32_t s) {
  stance = s;
  // An unformed formation just stores the stance and returns 0. A formed one returns its member
  // count, which includes members without an AI module.
  if (!formed) return 0;
  for (int32_t i = 0; i < member_count; ++i)
    if (KVO_Static_Object* o = get_object(member_ids[size_t(i)]); o && o->get_unit_ai())
      o->get_unit_ai()->set_stance(uint8_t(s));
  return member_count;
}

void KVO_Formation::refresh_members(int32_t type) {
  int32_t counts[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < member_count; ++i) {
    KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
    UnitAIModule* ai = o ? o->get_unit_ai() : nullptr;
    if (!ai) continue;
    if (ai->stance <= 3) ++counts[ai->stance];
    ai->formation_type = uint8_t(type);
  }
  // Without this test a formation whose members cast no vote would fall to stance 0; as it is, the
  // old stance stays.
  if (counts[0] + counts[1] + counts[2] + counts[3] > 0) stance = vote_winner(counts, 4);
}

void KVO_Formation::vote_formation_type() {
  int32_t counts[9] = {};
  for (int32_t i = 0; i < member_count; ++i) {
    KVO_Static_Object* o = get_object(member_ids[size_t(i)]);
    if (UnitAIModule* ai = o ? o->get_unit_ai() : nullptr; ai && ai->formation_type <= 8) ++counts[ai->formation_type];
  }
  const int32_t winner = vote_winner(counts, 9);
  // Winners 0 to 2 mean no fixed shape: the formation becomes unformed with type 0 and the
  // automatic layout, asked for by -1. Three votes for 4 against three for 6 give 4, while members
  // without votes lead here through winner 0.
  if (winner <= 2) {
    formed = 0;
    formation_type = 0;
    formation_layout::build_layout(*this, -1);
    for (int32_t i = 0; i < member_count; ++i)
      if (KVO_Static_Object* o = get_object(member_ids[size_t(i)]); o && o->get_unit_ai())
        o->get_unit_ai()->formation_type = 0;
    return;
  }
  formation_type = winner;
  formation_layout::build_layout(*this, winner);
  refresh_members(winner);
}

int32_t KVO_Formation::vote_type_of_units(KVO_Static_Object* const* objects, int32_t count) {
  int32_t counts[9] = {};
  for (int32_t i = 0; objects && i < count; ++i)
    if (UnitAIModule* ai = objects[i] ? objects[i]->get_unit_ai() : nullptr; ai && ai->formation_type <= 8)
      ++counts[ai->formation_type];
  const int32_t winner = vote_winner(counts, 9);
  // Units that agree on no higher type get 2, so a caller receives a value from 2 to 8.
  return winner <= 2 ? 2 : winner;
}

void KVO_Formation::set_formation_type(int32_t type) {
  // Column and line are not stored as a type: they leave type 0 with the automatic layout, and
  // refresh_members then writes 0 to the members too.
  if (type == COLUMN || type == LINE) {
    formed = 0;
    formation_type = 0;
    formation_layout::build_layout(*this, -1);
  } else {
    formation_type = type;
    formation_layout::build_layout(*this, type);
  }
  refresh_members(formation_type);
}

void KVO_Formation::command_formation_type(int32_t type) {
  set_formation_type(type);
  set_formed_on_arrival(type >= COLUMN && type <= UNKNOWN);
  // The commanded shape is kept for the arrival check; the automatic shapes keep type 0.
  extra_a.y = float(type);
}

int KVO_Formation::set_merge_list(const int32_t* ids, int32_t count) {
  // A null list is accepted with count 0 and empties the merge list; a refused call leaves it
  // unchanged.
  if (count < 0 || (count > 0 && !ids)) return 0;
  merge_list.assign(ids, ids + count);
  return 1;
}

int KVO_Formation::remove_from_merge_list(int32_t fid) {
  // The entry found is overwritten with -1 instead of erased, so the places of the others do not
  // move. One entry is changed per call.
  auto it = std::find(merge_list.begin(), merge_list.end(), fid);
  if (it == merge_list.end()) return 0;
  *it = -1;
  return 1;
}

void KVO_Formation::regroup_special_members(int32_t reference_id) {
  std::vector<int32_t> special;
  // The ids are copied first, because the loop below removes and adds members and so reorders
  // member_ids.
  for (int32_t i = 0; i < member_count; ++i)
    if (unit_class(get_object(member_ids[size_t(i)])) == 35) special.push_back(member_ids[size_t(i)]);
  if (special.empty()) return;
  const int32_t kind = unit_kind(get_object(special[0]), nullptr);
  if (KVO_Formation_Subgroup* g = subgroup_of_kind(kind)) {
    if (g->kind == 0 && reference_id != -1) return;
    if (g->kind == 3 && reference_id == -1) return;
  }
  for (int32_t m : special) {
    // Removal has to come first: add_member returns early for a unit that is already a member and
    // would leave it in its old sub-group.
    remove_member(m);
    add_member(m, reference_id);
  }
}

void KVO_Formation::commit_movement() {
  // Read before the base commit, which may clear the flag; the layout is marked dirty on the step
  // where it goes from set to clear.
  const bool pending_before = test_flag(1);
  // The node takes the placement as it stands before the base commit.
  if (test_flag(0)) record_trail_node();
  KVO_Group_Mover::commit_movement();
  if (pending_before && !test_flag(1)) set_formation_flag(LAYOUT_DIRTY, true);
}

// ---- the trail ----------------------------------------------------------------------------

void KVO_Formation::record_trail_node() {
  KVO_Trail_Node n{get_position(), get_forward(), get_up(), get_side()};
  if (!trail.empty()) {
    const KVO_Vector3 p = trail.back().position;
    const float dx = n.position.x - p.x, dy = n.position.y - p.y, dz = n.position.z - p.z;
    trail_length += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  trail.push_back(n);
  while (trail.size() >= 2) {
    const KVO_Vector3 a = trail[0].position, b = trail[1].position;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const float oldest = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The oldest stretch goes only if the rest is still longer than the limit. With limit 10 and
    // stretches of 4, a length of 12 stays, as 8 would be too short; at 16 one stretch is dropped
    // and 12 remain.
    if (trail_length - oldest <= trail_max_length) break;
    trail.pop_front();
    trail_length -= oldest;
  }
  if (trail.size() > size_t(MAX_LOADED_TRAIL)) trail.pop_front();
}

// Walks back from the newest node until the wanted depth falls inside a stretch, measuring on the
// ground plane. A trail shorter than the depth gives false and leaves out unchanged.
bool KVO_Formation::find_trail_point(float depth, KVO_Vector3& out) const {
  if (trail.size() < 2) return false;
  float walked = 0;
  for (size_t i = trail.size() - 1; i > 0; --i) {
    const KVO_Vector3 a = trail[i].position, b = trail[i - 1].position;
    const float seg = std::hypot(a.x - b.x, a.y - b.y);
    // Two nodes at the same ground point make a stretch of 0, which is passed over to avoid
    // dividing by it.
    if (walked + seg >= depth && seg > 0) {
      // With nodes at x = 0, 3 and 6 and depth 4, the first stretch uses 3, t is 1/3 of the
      // second, and the point is x = 2. Height is taken from the newer node without blending.
      const float t = (depth - walked) / seg;
      out = {a.x + (b.x - a.x) * t, a.z, a.y + (b.y - a.y) * t};
      return true;
    }
    walked += seg;
  }
  return false;
}

void KVO_Formation::clear_trail() {
  trail.clear();
  trail_length = 0;
}

// ---- the saved record ---------------------------------------------------------------------

void KVO_Formation::save(KVO_Byte_Writer& w) const {
  // load reads these fields back by position, with each count written before its list. A field
  // added or moved here needs the same change there.
  KVO_Group_Mover::save(w);
  w.i32(id);
  w.i32(player);
  w.i32(stance);
  w.i32(member_count);
  for (int32_t i = 0; i < member_count; ++i) {
    const KVO_Member_Route& r = routes[size_t(i)];
    w.i32(member_ids[size_t(i)]);
    w.i32(r.active);
    w.i32(r.path_id);
    w.i32(r.kind);
    kvo_write_vector(w, r.destination);
    w.f32(r.time_left);
    w.i32(r.retries);
    w.f32(r.distance_left);
    kvo_write_vector(w, r.last_position);
    w.f32(member_timers[size_t(i)]);
  }
  // The previous layout comes first, and a 1 or 0 ahead of each says whether its data follows.
  for (const KVO_Formation_Layout* l : {previous_layout.get(), layout.get()}) {
    w.i32(l ? 1 : 0);
    if (l) l->save(w);
  }
  w.i32(formed);
  w.i32(formation_type);
  w.i32(formation_flags);
  kvo_write_vector(w, centre);
  for (float v : {height, largest_radius, smallest_radius, spacing, shortest_range, shortest_positive_range,
                  longest_range, second_positive_range})
    w.f32(v);
  w.i32(int32_t(trail.size()));
  for (const KVO_Trail_Node& n : trail) {
    kvo_write_vector(w, n.position);
    kvo_write_vector(w, n.forward);
    kvo_write_vector(w, n.up);
    kvo_write_vector(w, n.side);
  }
  w.f32(trail_length);
  w.f32(trail_max_length);
  w.i32(int32_t(subgroups.size()));
  for (const KVO_Formation_Subgroup& g : subgroups) {
    w.i32(g.kind);
    w.i32(int32_t(g.members.size()));
    for (int32_t m : g.members) w.i32(m);
    w.i32(g.spare);
    w.f32(g.longest_range);
    w.f32(g.spacing);
    w.i32(g.prototype_count);
    for (int32_t v : g.prototype_ids) w.i32(v);
    for (int32_t v : g.prototype_members) w.i32(v);
  }
  w.i32(int32_t(pending_waypoints.size()));
  for (const KVO_Vector3& p : pending_waypoints) kvo_write_vector(w, p);
  w.i32(order);
  w.i32(target_id);
  w.i32(target_kind);
  kvo_write_vector(w, target_position);
  w.f32(target_range);
  w.f32(target_radius);
  w.i32(has_ranged_members);
  w.i32(idle_timer);
  w.i32(int32_t(events.size()));
  for (const KVO_Formation_Event& e : events) {
    w.i32(e.code);
    w.i32(e.spare);
    w.f32(e.angle);
    for (float v : e.spare_values) w.f32(v);
    w.i32(e.due);
  }
  w.i32(order_serial);
  w.f32(settle_timer);
  w.i32(int32_t(merge_list.size()));
  for (int32_t m : merge_list) w.i32(m);
  w.f32(extent);
  w.i32(lead_attacker_count);
  // The used entries alone are written; load fills the rest with -1.
  for (int32_t i = 0; i < lead_attacker_count; ++i) w.i32(lead_attackers[size_t(i)]);
}

bool KVO_Formation::load(KVO_Byte_Reader& r) {
  // Every count is checked against what the formation can hold: a saved game may come from
  // another machine, and a damaged record fails the whole load.
  auto bad = [&r] {
    r.fail();
    return false;
  };
  if (!KVO_Group_Mover::load(r)) return false;
  id = r.i32();
  player = r.i32();
  stance = r.i32();
  const int32_t n = r.i32();
  // The reader's state is tested with the count, so a record that ends early is refused before any
  // array is sized by it.
  if (!r.ok() || n < 0 || n > MAX_MEMBERS) return bad();
  member_ids.assign(size_t(n), -1);
  routes.assign(size_t(n), KVO_Member_Route{});
  member_timers.assign(size_t(n), 0);
  member_count = n;
  for (int32_t i = 0; i < n; ++i) {
    KVO_Member_Route& m = routes[size_t(i)];
    member_ids[size_t(i)] = r.i32();
    m.active = r.i32();
    m.path_id = r.i32();
    m.kind = r.i32();
    m.destination = kvo_read_vector(r);
    m.time_left = r.f32();
    m.retries = r.i32();
    m.distance_left = r.f32();
    m.last_position = kvo_read_vector(r);
    member_timers[size_t(i)] = r.f32();
  }
  for (std::unique_ptr<KVO_Formation_Layout>* l : {&previous_layout, &layout}) {
    const int32_t present = r.i32();
    if (present != 0 && present != 1) return bad();
    // Dropped before the flag is acted on, so loading over an existing formation does not keep a
    // layout the record lacks.
    l->reset();
    if (present) {
      *l = std::make_unique<KVO_Formation_Layout>();
      if (!(*l)->load(r)) return bad();
    }
  }
  formed = r.i32();
  formation_type = r.i32();
  formation_flags = r.i32();
  if (formed != 0 && formed != 1) return bad();
  if (formation_type < 0 || formation_type > UNKNOWN) return bad();
  centre = kvo_read_vector(r);
  for (float* v : {&height, &largest_radius, &smallest_radius, &spacing, &shortest_range, &shortest_positive_range,
                   &longest_range, &second_positive_range})
    *v = r.f32();
  const int32_t nodes = r.i32();
  // record_trail_node holds the trail to the same limit, so a trail it built passes this test.
  if (!r.ok() || nodes < 0 || nodes > MAX_LOADED_TRAIL) return bad();
  trail.clear();
  for (int32_t i = 0; i < nodes; ++i) {
    KVO_Trail_Node t;
    t.position = kvo_read_vector(r);
    t.forward = kvo_read_vector(r);
    t.up = kvo_read_vector(r);
    t.side = kvo_read_vector(r);
    trail.push_back(t);
  }
  trail_length = r.f32();
  trail_max_length = r.f32();
  const int32_t groups = r.i32();
  // One sub-group for each kind from 0 to 3 is the most add_member can make.
  if (!r.ok() || groups < 0 || groups > 4) return bad();
  subgroups.clear();
  int32_t listed = 0;
  for (int32_t i = 0; i < groups; ++i) {
    KVO_Formation_Subgroup g;
    g.kind = r.i32();
    const int32_t m = r.i32();
    if (!r.ok() || g.kind < 0 || g.kind > 3 || m < 0 || m > MAX_MEMBERS) return bad();
    // The total is compared with the member count after the loop; four groups of at most
    // MAX_MEMBERS keep the sum small.
    listed += m;
    for (int32_t k = 0; k < m; ++k) g.members.push_back(r.i32());
    g.spare = r.i32();
    g.longest_range = r.f32();
    g.spacing = r.f32();
    g.prototype_count = r.i32();
    if (g.prototype_count < 0 || g.prototype_count > KVO_Formation_Subgroup::MAX_PROTOTYPES) return bad();
    for (int32_t& v : g.prototype_ids) v = r.i32();
    for (int32_t& v : g.prototype_members) v = r.i32();
    subgroups.push_back(std::move(g));
  }
  // Each member stands in exactly one sub-group.
  if (listed != member_count) return bad();
  const int32_t waypoints = r.i32();
  if (!r.ok() || waypoints < 0 || waypoints > MAX_LOADED_LIST) return bad();
  pending_waypoints.clear();
  for (int32_t i = 0; i < waypoints; ++i) pending_waypoints.push_back(kvo_read_vector(r));
  order = r.i32();
  target_id = r.i32();
  target_kind = r.i32();
  target_position = kvo_read_vector(r);
  target_range = r.f32();
  target_radius = r.f32();
  has_ranged_members = r.i32();
  idle_timer = r.i32();
  const int32_t ev = r.i32();
  if (!r.ok() || ev < 0 || ev > MAX_LOADED_LIST) return bad();
  events.clear();
  for (int32_t i = 0; i < ev; ++i) {
    KVO_Formation_Event e;
    e.code = r.i32();
    e.spare = r.i32();
    e.angle = r.f32();
    for (float& v : e.spare_values) v = r.f32();
    e.due = r.i32();
    events.push_back(e);
  }
  order_serial = r.i32();
  settle_timer = r.f32();
  const int32_t merges = r.i32();
  // The command counter goes on from the last order's serial: none can follow the largest.
  if (!r.ok() || order_serial == std::numeric_limits<int32_t>::max()) return bad();
  if (merges < 0 || merges > MAX_LOADED_LIST) return bad();
  merge_list.clear();
  for (int32_t i = 0; i < merges; ++i) merge_list.push_back(r.i32());
  extent = r.f32();
  lead_attacker_count = r.i32();
  if (!r.ok() || lead_attacker_count < 0 || lead_attacker_count > MAX_LEAD_ATTACKERS) return bad();
  lead_attackers.fill(-1);
  for (int32_t i = 0; i < lead_attacker_count; ++i) lead_attackers[size_t(i)] = r.i32();
  // These two are not in the record and start empty after a load.
  sighted_count = 0;
  attack_assignment.clear();
  // Catches a record that ended after the last count was checked, before the shared command
  // counter is changed.
  if (!r.ok()) return false;
  // The counter is shared by all formations and is only raised: serial 12 against a counter of 5
  // makes it 13, and a later formation with serial 9 leaves it there.
  if (KVO_Command::command_serial < order_serial) KVO_Command::command_serial = order_serial + 1;
  return true;
}
