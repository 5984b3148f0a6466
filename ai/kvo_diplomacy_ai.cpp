// The diplomacy, emotional, resource and trade modules (see the header).
#include "ai/kvo_diplomacy_ai.h"

#include <algorithm>
#include <cstdlib>

#include "ai/vorsk_main_decision_ai.h"
#include "comm/kvo_command.h"
#include "media/kvo_sprite.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/kvo_victory_conditions.h"

namespace {
// Null while the module is not attached to a main AI; the callers below then return a neutral
// answer or do nothing.
KVO_Player* owner_of(const VORSK_AI_Member& m) { return m.main_ai ? m.main_ai->player : nullptr; }
}  // namespace

// ---- diplomacy -----------------------------------------------------------------------------------

bool KVO_Diplomacy_AI::in_range(int32_t p) const {
  // Player 0 is never in range. With five entries in the world's player list, 1 to 4 are valid;
  // without a world the limit is the ten slots.
  KVO_Player* owner = owner_of(*this);
  const int32_t count = owner && owner->world ? int32_t(owner->world->players.size()) : SLOTS;
  return p >= 1 && p < std::min(count, SLOTS);
}

// Always limits both values, even if only one was changed. With the free range off, hostility
// stays within 50 to 100 and affinity within 0 to 48, so an affinity of 100 is stored as 48.
void KVO_Diplomacy_AI::clamp(int32_t p) {
  int32_t& h = hostility[size_t(p)];
  int32_t& a = affinity[size_t(p)];
  if (free_range[size_t(p)]) {
    h = std::clamp(h, 0, 100), a = std::clamp(a, 0, 100);
  } else {
    h = std::clamp(h, 50, 100), a = std::clamp(a, 0, 48);
  }
}

// NEUTRALITY is refused here and in add_value, since it is not stored but worked out from the
// other two in get_value.
void KVO_Diplomacy_AI::set_value(int32_t p, int32_t which, int32_t value) {
  if (!in_range(p) || (which != HOSTILITY && which != AFFINITY)) return;
  (which == HOSTILITY ? hostility : affinity)[size_t(p)] = value;
  clamp(p);
}

void KVO_Diplomacy_AI::add_value(int32_t p, int32_t which, int32_t delta) {
  if (!in_range(p) || (which != HOSTILITY && which != AFFINITY)) return;
  (which == HOSTILITY ? hostility : affinity)[size_t(p)] += delta;
  clamp(p);
}

int32_t KVO_Diplomacy_AI::get_value(int32_t p, int32_t which) const {
  if (!in_range(p)) return -1;
  const int32_t h = hostility[size_t(p)], a = affinity[size_t(p)];
  switch (which) {
    case HOSTILITY: return h;
    case AFFINITY: return a;
    // Highest when both values sit at their starting 49: that gives 100. Hostility 100 with
    // affinity 0 gives 100 - 51 - 49 = 0, and both at 100 would give -2, which the max lifts to 0.
    case NEUTRALITY: return std::max(0, 100 - std::abs(h - 49) - std::abs(a - 49));
    default: return -1;
  }
}

// Changes the flag alone; the stored values are not limited until the next set_value or add_value.
// Slot 0 is accepted here, unlike there.
void KVO_Diplomacy_AI::set_free_range(int32_t p, int flag) {
  if (p >= 0 && p < SLOTS) free_range[size_t(p)] = flag ? 1 : 0;
}
int KVO_Diplomacy_AI::is_free_range(int32_t p) const { return p >= 0 && p < SLOTS ? free_range[size_t(p)] : 0; }

bool KVO_Diplomacy_AI::is_enemy(int32_t p) const {
  KVO_Player* o = owner_of(*this);
  return o && p != o->player_number && o->get_diplomacy(p) == 3;
}
bool KVO_Diplomacy_AI::is_neutral(int32_t p) const {
  KVO_Player* o = owner_of(*this);
  return o && p != o->player_number && o->get_diplomacy(p) == 1;
}
// The player counts as its own ally, while is_enemy and is_neutral exclude it. Without an owner
// all three answer false.
bool KVO_Diplomacy_AI::is_ally(int32_t p) const {
  KVO_Player* o = owner_of(*this);
  return o && (p == o->player_number || o->get_diplomacy(p) == 0);
}

// Moves the values by one point per call where the stances differ: an alliance the other side does
// not return raises hostility, and one offered by a player who is no ally raises affinity.
// Matching stances change nothing.
int32_t KVO_Diplomacy_AI::update(int32_t) {
  KVO_Player* o = owner_of(*this);
  if (!o || !o->world) return 1;
  for (int32_t i = 1; i < int32_t(o->world->players.size()) && i < SLOTS; ++i) {
    KVO_Player* other = o->world->get_player(i);
    if (!other || i == o->player_number) continue;
    const bool mine = is_ally(i), theirs = other->is_ally(o->player_number);
    if (mine && !theirs) add_value(i, HOSTILITY, 1);
    else if (!mine && theirs) add_value(i, AFFINITY, 1);
  }
  return 1;
}

// Scores each candidate and returns the best, or -1 if there is none. Strategic number 195 is the
// divisor d, and number 188 decides whether a high victory score attracts or repels.
int32_t KVO_Diplomacy_AI::choose_target(const std::array<bool, SLOTS>* known) {
  KVO_Player* o = owner_of(*this);
  VORSK_Tactical_AI* t = main_ai ? &main_ai->tactical_ai : nullptr;
  if (!o || !o->world || !t) return -1;
  const int32_t m = t->get_strategic_number(188), d = t->get_strategic_number(195);
  auto candidate = [&](int32_t i) {
    KVO_Player* other = o->world->get_player(i);
    return other && i != o->player_number && other->game_status != 2 && !is_ally(i) && !is_neutral(i);
  };
  bool any_known = false;
  // Finds out first whether any candidate is known. If none is, the filter is dropped and all
  // candidates compete, so the choice does not come up empty for lack of sightings.
  for (int32_t i = 1; known && i < int32_t(o->world->players.size()) && i < SLOTS; ++i)
    any_known = any_known || (candidate(i) && (*known)[size_t(i)]);
  int32_t best = -1, best_score = 0;
  for (int32_t i = 1; i < int32_t(o->world->players.size()) && i < SLOTS; ++i) {
    KVO_Player* other = o->world->get_player(i);
    if (!candidate(i) || (any_known && !(*known)[size_t(i)])) continue;
    int32_t score = hostility[size_t(i)];
    if (d > 1 && other->victory) {
      // With hostility 60, a score total of 3000 and d = 100 the share is 30: the result is 90
      // when m is 1 and 30 otherwise. The previous target would gain another 500 / 100 = 5, which
      // keeps the choice from flipping between near equals.
      const int32_t share = other->victory->score_total / d;
      score += m == 1 ? share : -share;
    }
    // A script that sets the factor to 0 or below gives no bonus rather than a division by 0.
    if (i == last_target && d > 0) score += 500 / d;
    // The test for -1 lets the first candidate in even with a negative score. On a tie the lower
    // player number wins.
    if (best == -1 || score > best_score) best = i, best_score = score;
  }
  last_target = best;
  return best;
}

// Takes the highest affinity among the other players, whatever the present diplomacy towards them;
// on a tie the lower number wins. Player p is passed over only if a is above 0 and p is an enemy.
int32_t KVO_Diplomacy_AI::choose_ally(int32_t a, int32_t p) const {
  KVO_Player* o = owner_of(*this);
  if (!o || !o->world) return -1;
  int32_t best = -1;
  for (int32_t i = 1; i < int32_t(o->world->players.size()) && i < SLOTS; ++i) {
    KVO_Player* other = o->world->get_player(i);
    if (!other || i == o->player_number || other->game_status == 2) continue;
    if (a > 0 && i == p && is_enemy(p)) continue;
    if (best == -1 || affinity[size_t(i)] > affinity[size_t(best)]) best = i;
  }
  return best;
}

void KVO_Diplomacy_AI::take_stance(int32_t a, int32_t kind) {
  if (a < 0 || a >= SLOTS) return;
  // Needed before the values are set: with the free range off, 49 and 49 would be stored as 50 and
  // 48.
  set_free_range(a, 1);
  if (kind == 0) {
    set_value(a, HOSTILITY, 100);
  } else if (kind == 1) {
    set_value(a, HOSTILITY, 49);
    set_value(a, AFFINITY, 49);
  } else if (kind == 2) {
    set_value(a, AFFINITY, 100);
    KVO_Player* o = owner_of(*this);
    KVO_Game_World* w = o ? o->world : nullptr;
    if (auto* cmd = w ? dynamic_cast<VORSK_Command*>(w->command) : nullptr) {
      KVO_Player* other = w->get_player(a);
      const bool easiest = o->difficulty_or(w->get_difficulty()) == 4;
      // Sends 1 except at difficulty 4, where a computer player, or one that is not found, gets 0.
      cmd->send_allied_victory(o->player_number, !easiest || (other && !other->is_computer_player()) ? 1 : 0);
    }
    // Comes after the affinity is stored; with the range closed first, the 100 would have been cut
    // to 48.
    set_free_range(a, 0);
  }
}

void KVO_Diplomacy_AI::save(KVO_Byte_Writer& w) const {
  for (int32_t i = 0; i < SLOTS; ++i) {
    w.i32(hostility[size_t(i)]);
    w.i32(affinity[size_t(i)]);
    w.u8(free_range[size_t(i)]);
  }
}

bool KVO_Diplomacy_AI::load(KVO_Byte_Reader& r) {
  for (int32_t i = 0; i < SLOTS; ++i) {
    hostility[size_t(i)] = r.i32();
    affinity[size_t(i)] = r.i32();
    free_range[size_t(i)] = r.u8();
  }
  // The last target is not part of the record, so the first choice after loading gives no player
  // the bonus for staying.
  last_target = -1;
  return r.ok();
}

// ---- emotional -----------------------------------------------------------------------------------

void KVO_Emotional_AI::set_personality(int32_t type) {
  // One row per personality, with columns in the order of TRAIT_NAMES. Each type has its 100 in
  // the trait of the same number: type 0 in "Aggressive", type 5 in "Vengeful".
  static constexpr int32_t TABLE[6][TRAITS] = {{100, 10, 0, 10, 10, 70}, {10, 100, 50, 80, 50, 0},
                                               {20, 50, 100, 50, 60, 10}, {10, 70, 50, 100, 50, 20},
                                               {20, 70, 60, 50, 100, 0},  {90, 0, 50, 30, 10, 100}};
  // An unknown type leaves the traits as they are.
  if (type < 0 || type > 5) return;
  for (int32_t i = 0; i < TRAITS; ++i) traits[size_t(i)] = TABLE[type][i];
}

void KVO_Emotional_AI::save(KVO_Byte_Writer& w) const {
  for (int32_t v : traits) w.i32(v);
}
bool KVO_Emotional_AI::load(KVO_Byte_Reader& r) {
  for (int32_t& v : traits) v = r.i32();
  return r.ok();
}

// ---- resource ------------------------------------------------------------------------------------

int32_t VORSK_Resource_AI::get_resource(int32_t i) const {
  // The fraction is cut off, so 99.9 counts as 99. A missing owner or an index outside
  // resource_count gives -1.
  KVO_Player* o = owner_of(*this);
  if (!o || i < 0 || i >= resource_count) return -1;
  return int32_t(o->attribute(int16_t(i)));
}

// The list must cover exactly resource_count resources, or the answer is no. Having just the
// amount is enough. Without an owner get_resource gives -1, so even a cost of 0 cannot be paid.
int VORSK_Resource_AI::can_pay(const KVO_Resource_List* list) const {
  if (!list || list->count() != resource_count) return 0;
  for (int32_t i = 0; i < resource_count; ++i)
    if (list->get(i) > get_resource(i)) return 0;
  return 1;
}

const char* VORSK_Resource_AI::resource_type_name(int32_t i) {
  static constexpr const char* NAMES[] = {"Food", "Carbon", "Ore", "Nova"};
  // Only the first four resources have names, though a loaded count may go up to eight.
  return i >= 0 && i < 4 ? NAMES[i] : "Unknown";
}

void VORSK_Resource_AI::save(KVO_Byte_Writer& w) const { w.i32(resource_count); }
bool VORSK_Resource_AI::load(KVO_Byte_Reader& r) {
  // log_history prints this name, so after loading the module's lines carry it in place of the
  // constructor's "Resource AI".
  name = "ResAI";
  resource_count = r.i32();
  // A player has at most the eight resources a list carries.
  if (resource_count < 0 || resource_count > 8) {
    // Besides failing the reader, the count goes back to its default of 4, so later loops over the
    // resources do not run on the bad value.
    r.fail();
    resource_count = 4;
    return false;
  }
  return r.ok();
}
