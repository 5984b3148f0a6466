// The rule scripts' facts and actions (see the header): the two registration tables, the
// player wildcards of both, and the callbacks.
#include "ai/kvo_rule_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ai/kvo_rule_reader.h"
#include "ai/kvo_rule_script_state.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/basegame.h"
#include "app/core/chat_log.h"
#include "app/core/random.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_player.h"
#include "world/vorsk_player_history.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"

namespace {
// ---- the tables ---------------------------------------------------------------------------------

const std::vector<KVO_Rule_Word_Entry> FACTS = {
    {"true", 3, 0, 0},
    {"false", 3, 0, 0},
    {"trace-fact", 1, 1, 0.21f},
    {"attack-soldier-count", 1, 2, 0.06f},
    {"attack-air-count", 1, 2, 0},
    {"attack-warboat-count", 1, 2, 0.06f},
    {"building-available", 1, 1, 0},
    {"building-count", 1, 2, 0},
    {"building-count-total", 1, 2, 0},
    {"building-type-count", 1, 3, 0},
    {"building-type-count-total", 1, 3, 0},
    {"can-afford-building", 1, 1, 0},
    {"can-afford-complete-wall", 1, 2, 0.24f},
    {"can-afford-research", 1, 1, 0},
    {"can-afford-unit", 1, 1, 0},
    {"can-build", 1, 1, 0},
    {"can-build-gate", 1, 1, 0.10f},
    {"can-build-gate-with-escrow", 1, 1, 0.10f},
    {"can-build-wall", 1, 2, 0.11f},
    {"can-build-wall-with-escrow", 1, 2, 0.11f},
    {"can-build-with-escrow", 1, 1, 0},
    {"can-buy-commodity", 1, 1, 0},
    {"can-research", 1, 1, 0},
    {"can-research-with-escrow", 1, 1, 0},
    {"can-sell-commodity", 1, 1, 0},
    {"can-spy", 1, 0, 0.04f},
    {"can-spy-with-escrow", 1, 0, 0.04f},
    {"can-train", 1, 1, 0},
    {"can-train-with-escrow", 1, 1, 0},
    {"cc-players-building-count", 1, 3, 0.17f},
    {"cc-players-building-type-count", 1, 4, 0.17f},
    {"cc-players-building-type-count-total", 1, 4, 0.17f},
    {"cc-players-unit-count", 1, 3, 0.17f},
    {"cc-players-unit-type-count", 1, 4, 0.17f},
    {"cheats-enabled", 3, 0, 0},
    {"civ-selected", 1, 1, 0},
    {"civilian-population", 1, 2, 0},
    {"commodity-buying-price", 1, 3, 0},
    {"commodity-selling-price", 1, 3, 0},
    {"current-age", 1, 2, 0},
    {"current-age-time", 1, 2, 0},
    {"current-score", 1, 2, 0},
    {"death-match-game", 1, 0, 0.13f},
    {"defend-soldier-count", 1, 2, 0.09f},
    {"defend-air-count", 1, 2, 0},
    {"defend-warboat-count", 1, 2, 0.09f},
    {"difficulty", 1, 2, 0},
    {"doctrine", 1, 1, 0},
    {"dropsite-min-distance", 1, 3, 0},
    {"enemy-buildings-in-town", 1, 0, 0.19f},
    {"enemy-captured-lumicores", 1, 0, 0.25f},
    {"escrow-amount", 1, 3, 0},
    {"event-detected", 1, 2, 0},
    {"food-amount", 1, 2, 0},
    {"game-time", 1, 2, 0},
    {"gate-count", 1, 3, 0.26f},
    {"goal", 1, 2, 0},
    {"nova-amount", 1, 2, 0},
    {"housing-headroom", 1, 2, 0},
    {"nursery-headroom", 1, 2, 0},
    {"idle-farm-count", 1, 2, 0},
    {"map-size", 1, 1, 0},
    {"map-type", 1, 1, 0},
    {"military-population", 1, 2, 0},
    {"player-computer", 1, 1, 0},
    {"player-human", 1, 1, 0},
    {"player-in-game", 1, 1, 0},
    {"player-number", 1, 1, 0},
    {"player-resigned", 1, 1, 0},
    {"player-valid", 1, 1, 0},
    {"players-achievements", 1, 4, 0},
    {"players-building-count", 1, 3, 0},
    {"players-building-type-count", 1, 4, 0},
    {"players-civ", 1, 2, 0},
    {"players-civilian-population", 1, 3, 0.04f},
    {"players-current-age", 1, 3, 0},
    {"players-current-age-time", 1, 3, 0},
    {"players-military-population", 1, 3, 0.04f},
    {"players-population", 1, 3, 0},
    {"players-score", 1, 3, 0},
    {"players-stance", 1, 2, 0},
    {"players-tribute", 1, 4, 0},
    {"players-tribute-memory", 1, 4, 0},
    {"players-unit-count", 1, 3, 0},
    {"players-unit-type-count", 1, 4, 0},
    {"population", 1, 2, 0},
    {"population-cap", 1, 2, 0},
    {"population-headroom", 1, 2, 0},
    {"random-number", 1, 2, 0},
    {"regicide-game", 1, 0, 0.13f},
    {"research-available", 1, 1, 0},
    {"research-completed", 1, 1, 0.05f},
    {"resource-found", 1, 1, 0.14f},
    {"shared-goal", 1, 2, 0.09f},
    {"sheep-and-forage-too-far", 1, 0, 0.15f},
    {"powered-area-too-full", 1, 0, 0},
    {"too-many-unpowered-buildings", 1, 0, 0},
    {"soldier-count", 1, 2, 0.06f},
    {"air-soldier-count", 1, 2, 0},
    {"stance-toward", 1, 2, 0},
    {"starting-age", 1, 2, 0},
    {"starting-resources", 1, 2, 0},
    {"metal-amount", 1, 2, 0},
    {"strategic-number", 1, 3, 0},
    {"taunt-detected", 1, 2, 0.08f},
    {"timer-triggered", 1, 1, 0},
    {"town-under-attack", 1, 0, 0.16f},
    {"unit-available", 1, 1, 0},
    {"unit-count", 1, 2, 0},
    {"unit-count-total", 1, 2, 0},
    {"unit-type-count", 1, 3, 0},
    {"unit-type-count-total", 1, 3, 0},
    {"victory-condition", 1, 1, 0},
    {"wall-completed-percentage", 1, 3, 0.23f},
    {"wall-invisible-percentage", 1, 3, 0.24f},
    {"warboat-count", 1, 2, 0.06f},
    {"carbon-amount", 1, 2, 0},
    {"game-type", 1, 2, 0.27f},
    {"hold-koh-ruin", 1, 0, 0.29f},
    {"hold-lumicores", 1, 0, 0.29f},
};

// Each row holds the word, its kind, its parameter count and the lowest script version that knows
// it, 0 for no limit. Row order matters: action_bodies builds its list in the same order and
// registration pairs the two by index. The parameter count must stay at 4 or less, because the
// registered wrappers copy the arguments into four ints. A row without a branch in action_for
// still registers, as an action that does nothing.
const std::vector<KVO_Rule_Word_Entry> ACTIONS = {
    {"acknowledge-event", 0, 2, 0},
    {"acknowledge-taunt", 0, 2, 0.08f},
    {"attack-now", 0, 0, 0.06f},
    {"build", 0, 1, 0},
    {"build-forward", 0, 1, 0.07f},
    {"build-gate", 0, 1, 0},
    {"build-wall", 0, 2, 0},
    {"buy-commodity", 0, 1, 0},
    {"cc-add-resource", 0, 2, 0.18f},
    {"chat-local", 0, 1, 0},
    {"chat-local-using-id", 0, 1, 0.03f},
    {"chat-local-using-range", 0, 2, 0.03f},
    {"chat-local-to-self", 0, 1, 0},
    {"chat-to-all", 0, 1, 0},
    {"chat-to-all-using-id", 0, 1, 0.03f},
    {"chat-to-all-using-range", 0, 2, 0.03f},
    {"chat-to-allies", 0, 1, 0},
    {"chat-to-allies-using-id", 0, 1, 0.03f},
    {"chat-to-allies-using-range", 0, 2, 0.03f},
    {"chat-to-enemies", 0, 1, 0},
    {"chat-to-enemies-using-id", 0, 1, 0.03f},
    {"chat-to-enemies-using-range", 0, 2, 0.03f},
    {"chat-to-player", 0, 2, 0},
    {"chat-to-player-using-id", 0, 2, 0.03f},
    {"chat-to-player-using-range", 0, 3, 0.03f},
    {"chat-trace", 0, 1, 0},
    {"clear-tribute-memory", 0, 2, 0},
    {"delete-building", 0, 1, 0},
    {"delete-unit", 0, 1, 0},
    {"disable-rule", 0, 1, 0},
    {"disable-self", 0, 0, 0},
    {"disable-timer", 0, 1, 0},
    {"do-nothing", 0, 0, 0},
    {"enable-rule", 0, 1, 0},
    {"enable-timer", 0, 2, 0},
    {"enable-wall-placement", 0, 1, 0.22f},
    {"generate-random-number", 0, 1, 0},
    {"log", 0, 1, 0},
    {"log-trace", 0, 1, 0},
    {"release-escrow", 0, 1, 0},
    {"research", 0, 1, 0},
    {"resign", 0, 0, 0},
    {"sell-commodity", 0, 1, 0},
    {"set-author-name", 0, 1, 0.20f},
    {"set-author-email", 0, 1, 0.20f},
    {"set-author-version", 0, 1, 0.20f},
    {"set-difficulty-parameter", 0, 2, 0},
    {"set-doctrine", 0, 1, 0},
    {"set-escrow-percentage", 0, 2, 0},
    {"set-goal", 0, 2, 0},
    {"set-shared-goal", 0, 2, 0.09f},
    {"set-signal", 0, 1, 0},
    {"set-stance", 0, 2, 0},
    {"set-strategic-number", 0, 2, 0},
    {"spy", 0, 0, 0.04f},
    {"taunt", 0, 1, 0},
    {"taunt-using-range", 0, 2, 0.03f},
    {"train", 0, 1, 0},
    {"tribute-to-player", 0, 3, 0},
};

// Compares the script version with a row's gate. At version 0.20 set-author-name (0.20) is defined
// and enable-wall-placement (0.22) is not.
bool gated_in(float gate, float version) { return gate == 0.0f || version >= gate; }

// ---- what the callbacks read --------------------------------------------------------------------

using Args = const int32_t*;

// What a callback works with: the world, the rule reader and the script state, all borrowed
// pointers. One Env is made per registration call and shared by the callbacks registered in it, so
// it holds nothing about a single player. The player and AI are looked up through the state at
// each call, which lets the same callbacks serve whichever player's rules are running. Any of the
// three pointers may be null, so the lookups here return null, 0 or -1 in that case.
class Env {
 public:
  Env(KVO_Game_World* w, KVO_Rule_Reader* r, KVO_Rule_Script_State* s) : world(w), reader(r), state(s) {}
  KVO_Game_World* world;
  KVO_Rule_Reader* reader;
  KVO_Rule_Script_State* state;

  VORSK_Player* me() const { return state ? dynamic_cast<VORSK_Player*>(state->current_player) : nullptr; }
  VORSK_Main_Decision_AI* ai() const { return state ? state->current_ai : nullptr; }
  int32_t player_slots() const { return world ? int32_t(world->players.size()) : 0; }
  // Null for a number outside the slots, for an empty slot and for a player of another type, so
  // callers test the result instead of the number.
  VORSK_Player* player(int32_t n) const {
    return world && n >= 0 && n < player_slots() ? dynamic_cast<VORSK_Player*>(world->players[size_t(n)].get()) : nullptr;
  }
  // The index isn't checked: pass one of the KVO_Rule_Script_State constants. Without a state a
  // setting reads as 0.
  int32_t setting(int32_t s) const { return state ? state->game_settings[size_t(s)] : 0; }

  // The comparison a script's operator code selects, with the game's value on the left. An unknown
  // code makes the comparison false, so a fact with a damaged operator doesn't fire.
  static bool compare(int32_t v, int32_t op, int32_t x) {
    switch (op) {
      case 0: return v < x;
      case 1: return v <= x;
      case 2: return v > x;
      case 3: return v >= x;
      case 4: return v == x;
      case 5: return v != x;
      default: return false;
    }
  }
  // Drops the fraction toward zero, 3.9 to 3 and -3.9 to -3. The clamp keeps the value inside
  // int32, where converting a larger float would be undefined, and NaN or infinity becomes 0.
  static int32_t trunc(float f) { return std::isfinite(f) ? int32_t(std::trunc(std::clamp(f, -2e9f, 2e9f))) : 0; }

  // Whether player p qualifies for the wildcard, seen from the player whose rules run.
  bool qualifies(int32_t wildcard, int32_t p) const {
    VORSK_Player* m = me();
    VORSK_Player* q = player(p);
    // Slot 0 doesn't qualify for any wildcard, which is also why the loops over players start at
    // 1.
    if (!m || !q || p == 0) return false;
    // This is the running player's stance toward p, not p's toward them; 0 is allied. The ally
    // tests exclude the running player explicitly, while a test such as -102 can accept them.
    const int32_t stance = m->get_diplomacy(p);
    const bool computer = q->is_computer_player(), self = p == m->player_number;
    // Codes from -101 to -111 ask for any such player and -201 to -205 for every such player. The
    // five every-codes share their test with an any-code, so a change to one of those cases
    // changes both.
    switch (wildcard) {
      case -101: case -201: return !self && stance == 0;
      case -102: case -202: return computer;
      case -103: return !self && computer && stance == 0;
      case -104: return computer && stance == 3;
      case -105: return computer && stance == 1;
      case -106: case -203: return stance == 3;
      case -107: case -204: return !computer;
      case -108: return !self && !computer && stance == 0;
      case -109: return !computer && stance == 3;
      case -110: return !computer && stance == 1;
      case -111: case -205: return stance == 1;
      default: return false;
    }
  }

  // A fact whose first argument is a player: wildcards go through the evaluator, which binds
  // the this-any pair of an any-wildcard that finds a player.
  bool for_player(Args a, const std::function<bool(VORSK_Player&, Args)>& fact) {
    const int32_t who = a[0];
    if (who >= -205 && who <= -101) {
      // The range check above also lets through the gap from -200 to -112. Those codes are neither
      // any nor every, and the fact is false for them.
      const bool any = who >= -111, every = who <= -201 && who >= -205;
      if (!any && !every) return false;
      // With no player beyond slot 0 an every-wildcard holds, since nobody contradicts it, and an
      // any-wildcard fails. The same goes for the return after the loop when no player qualifies.
      if (player_slots() < 2) return every;
      for (int32_t p = 1; p < player_slots(); ++p) {
        if (!qualifies(who, p)) continue;
        VORSK_Player* q = player(p);
        // The player argument is stripped here, so the fact finds its own arguments from index 0.
        const bool holds = q && fact(*q, a + 1);
        if (any && holds) {
          // Remembers the player found for the matching this-any code: -103 is stored at index 2,
          // and resolve reads 103 from index 2 as well. The rule id is kept with it so that a
          // later rule can't pick up the player. The state can't be null here, because qualifies
          // needs it to find the running player.
          state->wildcards[size_t(-101 - who)] = {p, reader ? reader->get_current_rule_id() : -1};
          return true;
        }
        if (every && !holds) return false;
      }
      return every;
    }
    // A plain player number is used as it is. An empty or out-of-range slot makes the fact false.
    VORSK_Player* q = player(who);
    return q && fact(*q, a + 1);
  }

  // The player an action addresses after the this-any resolution; -1 none.
  int32_t resolve(int32_t who) const {
    if (who >= 101 && who <= 111) {
      const auto& b = state->wildcards[size_t(who - 101)];
      // A binding counts only inside the rule that made it. If a -104 fact in rule 12 found player
      // 3, then 104 gives 3 in rule 12 and -1 in rule 13. The test against -1 rejects bindings
      // stored without a reader.
      return reader && b.rule != -1 && b.rule == reader->get_current_rule_id() ? b.player : -1;
    }
    return who;
  }
  // Runs the action for the players a wildcard names, or the one player it resolves to.
  void for_players(int32_t who, const std::function<void(int32_t)>& act) const {
    // An any-wildcard in an action makes its own search and acts on the first player that
    // qualifies, without reading or changing the bindings. An every-wildcard acts on all that
    // qualify. The gap codes do nothing, as in for_player.
    if (who >= -205 && who <= -101) {
      if (player_slots() < 2) return;
      const bool any = who >= -111, every = who <= -201 && who >= -205;
      for (int32_t p = 1; p < player_slots() && (any || every); ++p)
        if (qualifies(who, p)) {
          act(p);
          if (any) return;
        }
      return;
    }
    // A this-any code that resolves to -1, or a number without a player, skips the action
    // silently. Callers that must know, such as chat-to-player, set a flag inside act.
    const int32_t p = resolve(who);
    if (p >= 0 && player(p)) act(p);
  }

  // ---- object lines ----
  const KVO_Master_Group* line(int32_t id) const {
    if (!world) return nullptr;
    // Scripts write a line as the negative of its group number, so -3 finds the group numbered 3.
    for (const KVO_Master_Group& g : world->master_groups)
      if (g.number == -id) return &g;
    return nullptr;
  }
  // These two ranges decide whether an id means a whole line or a single type. A negative id
  // outside them is treated as a plain master id.
  static bool building_line(int32_t id) { return id >= -4 && id <= -2; }
  static bool unit_line(int32_t id) { return id >= -40 && id <= -10; }
  int32_t last_enabled(const KVO_Player& p, int32_t id) const {
    // For the running player the information module answers. For another player the members are
    // scanned in group order and the last enabled one wins, so the order of the members decides
    // the result. -1 means no member is enabled.
    if (VORSK_Information_AI* i = info(); i && &p == me()) return i->last_enabled_in_line(id);
    const KVO_Master_Group* g = line(id);
    int32_t last = -1;
    if (g)
      for (int16_t m : g->members)
        if (p.is_master_enabled(m)) last = m;
    return last;
  }
  int32_t first_enabled(const KVO_Player& p, int32_t id) const {
    // Same sources as last_enabled, but the scan stops at the first enabled member. The orders for
    // buildings, walls and units are sent under this id, after the price has been tested on the
    // last enabled one.
    if (VORSK_Information_AI* i = info(); i && &p == me()) return i->first_enabled_in_line(id);
    if (const KVO_Master_Group* g = line(id))
      for (int16_t m : g->members)
        if (p.is_master_enabled(m)) return m;
    return -1;
  }
  // The line a master belongs to, as a line id; 0 none.
  int32_t line_of(int32_t master) const {
    if (world)
      for (const KVO_Master_Group& g : world->master_groups)
        for (int16_t m : g.members)
          if (m == master && g.number >= 2) return -g.number;
    return 0;
  }

  // ---- counts ----
  static int32_t master_count(const KVO_Player& p, int32_t id, bool total) {
    // Ids 83 and 487 stand for a whole class here, so they read the class counters, and 70 and
    // 1001 are counted together whichever is asked for. Other ids use their own counter. With
    // total set the figures come from class_counts and object_counts, otherwise from the built
    // ones.
    if (id == 83) return (total ? p.class_counts : p.built_class_counts)[58];
    if (id == 487) return (total ? p.class_counts : p.built_class_counts)[8];
    if (id == 70 || id == 1001) return one_count(p, 70, total) + one_count(p, 1001, total);
    return one_count(p, id, total);
  }
  static int32_t one_count(const KVO_Player& p, int32_t id, bool total) {
    if (id < 0 || id >= KVO_Player::PROTOTYPE_COUNTS) return 0;
    // counting_key picks the counter an id is kept under. Its result is range-checked too, since
    // that is the value used as the index.
    const int32_t key = p.counting_key(id);
    if (key < 0 || key >= KVO_Player::PROTOTYPE_COUNTS) return 0;
    return (total ? p.object_counts : p.built_counts)[size_t(key)];
  }
  int32_t count(const KVO_Player& p, int32_t id, bool total, bool lines) const {
    // For a line the members' counts are added up, and a line without a group in this world counts
    // 0.
    if (lines) {
      int32_t n = 0;
      if (const KVO_Master_Group* g = line(id))
        for (int16_t m : g->members) n += master_count(p, m, total);
      return n;
    }
    return master_count(p, id, total);
  }
  static int32_t building_total(const KVO_Player& p, bool total) {
    int32_t n = 0;
    // Only these six unit classes count as buildings in the building-count facts; objects of other
    // classes are left out of the sum.
    for (int32_t c : {6, 7, 8, 9, 10, 18}) n += (total ? p.class_counts : p.built_class_counts)[size_t(c)];
    return n;
  }
  static int32_t unit_total(const KVO_Player& p, bool total) { return p.unit_totals[total ? 0 : 2]; }
  // Another player's count as this player may know it: its own for itself and mutual
  // allies, what the information module saw for anyone else.
  int32_t relative_count(VORSK_Player& q, int32_t id, bool lines) const {
    VORSK_Player* m = me();
    if (!m) return 0;
    // Alliance must hold in both directions. A player who is allied to the other without being
    // allied back gets the information module's figure, not the real one.
    const bool mutual = m->get_diplomacy(q.player_number) == 0 && q.get_diplomacy(m->player_number) == 0;
    if (&q == m || mutual) return count(q, id, false, lines);
    VORSK_Main_Decision_AI* a = ai();
    // The id is handed on unchanged here, line ids included. Without an AI the count is -1, which
    // stays apart from a real count of 0.
    return a ? a->information_ai.get_kind_count(q.player_number, id) : -1;
  }

  int32_t age_of(const KVO_Player& p) const { return trunc(p.attribute(6)); }
  // Scripts may write age 4, which compares as 3. The constant has to pass through here before it
  // is compared with age_of.
  static int32_t age_value(int32_t x) { return x == 4 ? 3 : x; }
  int32_t age_time(VORSK_Player& p) const {
    const int32_t now = world ? int32_t(world->time / 1000) : 0;
    const int32_t a = age_of(p);
    // Ages 1 to 3 look up history event 0 to 2, the moment the age was reached. In age 2, reached
    // at 600000 ms, at game time 900000 ms the result is 900 - 600 = 300 seconds. In another age,
    // or without the event, the whole game time counts.
    if (a >= 1 && a <= 3 && p.history)
      if (const VORSK_History_Event* e = p.history->find_event(uint8_t(a - 1))) return now - int32_t(e->world_time / 1000);
    return now;
  }
  // On a map whose players start without a base, nothing but the base is built before it.
  bool base_pending(const KVO_Player& p) const {
    // True on map type 37 until a master 109 has been built. Until then can_build, the wall and
    // gate checks and the build action turn down everything except 109.
    return setting(KVO_Rule_Script_State::MAP_TYPE) == 37 && master_count(p, 109, false) == 0;
  }
  static int32_t score(const KVO_Player& p) { return p.victory ? p.victory->score_total : 0; }

  // ---- feasibility ----
  KVO_Static_Object* complete_object(KVO_Player& p, int32_t master) const {
    if (p.objects)
      for (KVO_Static_Object* o : p.objects->listed())
        if (o->master && o->master->id == master && o->state == 2) return o;
    return nullptr;
  }
  // The player's building that trains the unit, or researches the research (the
  // information module's choice); none without one.
  KVO_Static_Object* trainer(VORSK_Player&, int32_t unit) const {
    VORSK_Information_AI* i = info();
    return i && world ? world->get_object(i->get_trainer_id(unit)) : nullptr;
  }
  KVO_Static_Object* researcher(VORSK_Player&, int32_t research) const {
    VORSK_Information_AI* i = info();
    return i && world ? world->get_object(i->get_researcher_id(research)) : nullptr;
  }
  // A wall type a script may name: an enabled wall master, or line 2's last enabled one.
  int32_t wall_type(int32_t type) const {
    VORSK_Player* p = me();
    if (!p) return -1;
    // -2 means the best wall the player has, and the result is a real master id in place of the
    // line. A named type that isn't enabled gives -1, as does the lack of a current player, so a
    // result of 0 or more also tells the caller that me() is set.
    if (type == -2) return last_enabled(*p, -2);
    return (type == 72 || type == 117 || type == 155) && p->is_master_enabled(type) ? type : -1;
  }
  VORSK_Information_AI::Wall_Segment* wall_segment(int32_t perimeter) const {
    VORSK_Information_AI* i = info();
    // Scripts number the perimeters 1 and 2 and the information module 0 and 1. The pointer leads
    // into the module's own segment, which build-wall writes to.
    return i && (perimeter == 1 || perimeter == 2) ? i->find_wall_segment_to_build(perimeter - 1) : nullptr;
  }
  bool can_build_wall(int32_t perimeter, int32_t type, bool less_escrow) const {
    VORSK_Player* p = me();
    const int32_t t = wall_type(type);
    VORSK_Information_AI::Wall_Segment* seg = wall_segment(perimeter);
    // The price is that of the missing pieces: a segment lacking 12 must be payable 12 times over.
    // At least one piece is charged, so a segment with none missing isn't tested at a price of
    // zero.
    return p && !base_pending(*p) && t >= 0 && seg &&
           p->can_afford(int16_t(t), nullptr, float(std::max(1, seg->missing)), true, true, less_escrow);
  }
  bool can_build_gate(int32_t perimeter, bool less_escrow) const {
    VORSK_Player* p = me();
    VORSK_Information_AI* i = info();
    if (!p || !i || base_pending(*p) || (perimeter != 1 && perimeter != 2) || !p->is_master_enabled(487)) return false;
    // The cheaper price test comes before the search for a place. The segment and coordinates
    // found are thrown away, since the fact only needs to know that a place exists.
    if (!p->can_afford(487, nullptr, 1.0f, true, true, less_escrow)) return false;
    int32_t segment = -1;
    float x = 0, y = 0;
    // The last argument is false for this test and true in the build-gate action, which goes on to
    // order the gate.
    return i->find_gate_position(perimeter - 1, segment, x, y, false) != -1;
  }
  bool can_build(int32_t b, bool less_escrow) const {
    VORSK_Player* p = me();
    if (!p || !state) return false;
    // Once a build action has run in this pass the fact is false, so later rules in the pass don't
    // try a second building.
    if ((base_pending(*p) && b != 109) || state->build_done_this_pass) return false;
    // Walls and gates have their own facts and actions, so this one refuses their ids and the wall
    // line -2.
    if (b == 72 || b == 117 || b == 155 || b == 487 || b == -2) return false;
    if (b == -4 || b == -3) {
      // A line stands for its last enabled member, and it is that member's price and open requests
      // that are tested below.
      b = last_enabled(*p, b);
      if (b < 0) return false;
    } else if (!p->is_master_enabled(b)) {
      return false;
    }
    VORSK_Main_Decision_AI* a = ai();
    // A building already requested makes the fact false, which keeps a rule that fires on each
    // pass from piling up requests for it. Without an AI there are no requests to look at.
    return p->can_afford(int16_t(b), nullptr, 1.0f, true, true, less_escrow) && (!a || a->build_ai.requested_count(b) <= 0);
  }
  bool can_train(int32_t u, bool less_escrow) const {
    VORSK_Player* p = me();
    if (!p) return false;
    if (unit_line(u)) {
      u = last_enabled(*p, u);
      if (u < 0) return false;
    } else if (!p->is_master_enabled(u)) {
      return false;
    }
    // The price is tested before a training building is looked up. Without such a building the
    // fact is false even when the unit is enabled and affordable.
    return p->can_afford(int16_t(u), nullptr, 1.0f, false, true, less_escrow) && trainer(*p, u);
  }
  bool can_research(int32_t r, bool less_escrow) const {
    VORSK_Player* p = me();
    // Research state 1 is available and 3 completed, as the research facts read them, so finished
    // research fails here at the first test.
    return p && p->research_state_of(r) == 1 && p->can_afford_research(r, nullptr, true, less_escrow) && researcher(*p, r);
  }
  VORSK_Information_AI* info() const { return ai() ? &ai()->information_ai : nullptr; }
  VORSK_Tactical_AI* tactical() const { return ai() ? &ai()->tactical_ai : nullptr; }
  int32_t group_units(int32_t type) const {
    VORSK_Tactical_AI* t = tactical();
    int32_t n = 0;
    if (t)
      for (AI_Unit_Group* g = t->group_list.next; g && g != &t->group_list; g = g->next)
        if (g->type == type) n += g->unit_count;
    return n;
  }

  // ---- chat ----
  void chat(int32_t mode, int32_t to, const std::string& text) const;
  void chat_local(const std::string& text, bool named) const {
    VORSK_Player* p = me();
    // With named false the line is shown without a sender. The taunt actions use that, because
    // their text is just a number.
    if (the_chat_log) the_chat_log->add_message(named && p ? p->name.c_str() : nullptr, text.c_str(), -1, 0, false);
  }
  std::string game_text(int32_t id) const {
    // The buffer starts zeroed, so without a world or game the text is empty.
    char buffer[256] = {};
    if (world && world->game_object) world->game_object->copy_string(id, buffer, sizeof buffer);
    return buffer;
  }
  std::string script_text(int32_t index) const { return reader ? reader->get_string(index) : std::string(); }
  static int32_t draw(int32_t count) {
    // A count of 0 gives -1 instead of dividing by zero, and the callers read that as no draw.
    // Otherwise the result runs from 0 to n - 1: both 5 and -5 give 0 to 4. The random generator
    // is advanced only when there is something to draw.
    const int32_t n = std::abs(count);
    return n == 0 ? -1 : skarn_rand() % n;
  }
};

// Chat modes: everyone, allies, enemies, one player.
enum Chat_Mode { ALL, ALLIES, ENEMIES, PLAYER };

// Marks for each of the nine slots whether it hears the line, then hands the flags to the comm
// handler. Nothing is sent if the speaking player has no slot.
void Env::chat(int32_t mode, int32_t to, const std::string& text) const {
  VORSK_Player* p = me();
  basegame* g = world ? world->game_object : nullptr;
  if (!p || !g) return;
  const int sender = g->find_player_slot(p->player_number);
  if (sender < 0) return;
  char flags[9];
  for (int slot = 1; slot <= 9; ++slot) {
    const int q = g->get_slot_player(slot);
    VORSK_Player* other = q > 0 ? player(q) : nullptr;
    // Allies here means more than stance: both players must be allied to each other and both must
    // have allied victory set. A partner without it is addressed by the enemies mode.
    const bool allied = other && other->get_diplomacy(p->player_number) == 0 && p->get_diplomacy(q) == 0 &&
                        other->get_allied_victory() == 1 && p->get_allied_victory() == 1;
    bool yes = false;
    switch (mode) {
      // Chat to everyone flags empty slots too, while the other modes ask for a slot with a player
      // in it.
      case ALL: yes = true; break;
      case ALLIES: yes = q > 0 && allied; break;
      case ENEMIES: yes = q > 0 && !allied; break;
      // Passing -1 as the player matches no slot, so the nine flags are all N. chat-to-player
      // relies on this for a line addressed to nobody.
      default: yes = q > 0 && q == to; break;
    }
    flags[slot - 1] = yes ? 'Y' : 'N';
  }
  if (g->comm_handler) g->comm_handler->TXChat(sender, flags, text);
}

using Fact = std::function<bool(Env&, Args)>;
using Action = std::function<void(Env&, Args)>;

// The callbacks, by script word.
Fact fact_for(const std::string& n) {
  using P = VORSK_Player;
  // Turns a function of the running player into a fact whose arguments are an operator and a
  // number. The value is captured by copy, as in the helpers below, because the finished facts are
  // kept for the life of the program and outlast this call.
  auto cmp_me = [](std::function<int32_t(Env&, P&)> value) -> Fact {
    return [value](Env& e, Args a) {
      P* p = e.me();
      return p && Env::compare(value(e, *p), a[0], a[1]);
    };
  };
  auto attr = [&](int32_t k) { return cmp_me([k](Env&, P& p) { return Env::trunc(p.attribute(k)); }); };
  // The arguments are player, operator and number. for_player consumes the first, so r[0] is the
  // operator. The value is worked out anew for each player a wildcard tries.
  auto player_cmp = [](std::function<int32_t(Env&, P&)> value) -> Fact {
    return [value](Env& e, Args a) {
      return e.for_player(a, [&](P& q, Args r) { return Env::compare(value(e, q), r[0], r[1]); });
    };
  };
  // As player_cmp with a type id after the player: player 2, type 50, operator 3 and number 4 asks
  // whether player 2's value for type 50 is at least 4.
  auto player_type_cmp = [](std::function<int32_t(Env&, P&, int32_t)> value) -> Fact {
    return [value](Env& e, Args a) {
      return e.for_player(a, [&](P& q, Args r) { return Env::compare(value(e, q, r[0]), r[1], r[2]); });
    };
  };
  auto player_test = [](std::function<bool(Env&, P&, Args)> test) -> Fact {
    return [test](Env& e, Args a) { return e.for_player(a, [&](P& q, Args r) { return test(e, q, r); }); };
  };
  // Without a tactical module the fact is false whatever the operator, so even a test for less
  // than 1 doesn't hold.
  auto tactical_cmp = [](std::function<int32_t(VORSK_Tactical_AI&, Env&)> value) -> Fact {
    return [value](Env& e, Args a) {
      VORSK_Tactical_AI* t = e.tactical();
      return t && Env::compare(value(*t, e), a[0], a[1]);
    };
  };
  auto setting_cmp = [](int32_t s) -> Fact { return [s](Env& e, Args a) { return Env::compare(e.setting(s), a[0], a[1]); }; };
  auto setting_is = [](int32_t s) -> Fact { return [s](Env& e, Args a) { return e.setting(s) == a[0]; }; };
  using S = KVO_Rule_Script_State;

  if (n == "true") return [](Env&, Args) { return true; };
  // players-achievements is defined with its four parameters but is false for all of them.
  if (n == "false" || n == "players-achievements") return [](Env&, Args) { return false; };
  if (n == "dropsite-min-distance")
    return [](Env& e, Args a) {
      VORSK_Information_AI* i = e.info();
      // A resource without sites of its own compares as 0.
      const int32_t v = !i ? 0 : a[0] >= 0 && a[0] < 4 ? i->nearest_site_distance[size_t(a[0])] : 0;
      return i && Env::compare(v, a[1], a[2]);
    };
  if (n == "enemy-buildings-in-town")
    return [](Env& e, Args) { return e.info() && e.info()->town_buildings.count() > 0; };
  if (n == "enemy-captured-lumicores")
    return [](Env& e, Args) {
      VORSK_Information_AI* i = e.info();
      P* m = e.me();
      if (!i || !m) return false;
      for (int32_t p = 0; p < int32_t(i->flags_a.size()); ++p)
        if (p != m->player_number && i->flags_a[size_t(p)] && m->get_diplomacy(p) != 0) return true;
      return false;
    };
  if (n == "sheep-and-forage-too-far")
    return [](Env& e, Args) { return e.info() && e.info()->food_sites_exhausted != 0; };
  if (n == "wall-completed-percentage" || n == "wall-invisible-percentage" || n == "gate-count") {
    // Picks the measure from the word's letters: the g of gate-count, then the sixth letter, c in
    // wall-completed-percentage and i in wall-invisible-percentage. A new word in this branch must
    // stay distinct at those places.
    const int which = n[0] == 'g' ? 0 : n[5] == 'c' ? 1 : 2;
    return [which](Env& e, Args a) {
      VORSK_Information_AI* i = e.info();
      if (!i || (a[0] != 1 && a[0] != 2)) return false;
      const int32_t v = which == 0   ? i->get_gate_count(a[0] - 1)
                        : which == 1 ? i->get_wall_completed_percent(a[0] - 1)
                                     : i->get_wall_invisible_percent(a[0] - 1);
      return Env::compare(v, a[1], a[2]);
    };
  }
  if (n == "can-afford-complete-wall")
    return [](Env& e, Args a) {
      VORSK_Information_AI* i = e.info();
      const int32_t t = e.wall_type(a[1]);
      // A t below 0 covers the missing player as well, since wall_type gives -1 without one. The
      // call through e.me() further down depends on this test.
      if (!i || t < 0 || (a[0] != 1 && a[0] != 2)) return false;
      const int32_t tiles = i->get_wall_cost_to_complete(a[0] - 1);
      return e.me()->can_afford(int16_t(t), nullptr, float(std::max(1, tiles)), true, true, true);
    };
  // The plain word passes true for less_escrow and its -with-escrow twin false. The gate, build,
  // train and research pairs below follow the same pattern.
  if (n == "can-build-wall") return [](Env& e, Args a) { return e.can_build_wall(a[0], a[1], true); };
  if (n == "can-build-wall-with-escrow") return [](Env& e, Args a) { return e.can_build_wall(a[0], a[1], false); };
  if (n == "can-build-gate") return [](Env& e, Args a) { return e.can_build_gate(a[0], true); };
  if (n == "can-build-gate-with-escrow") return [](Env& e, Args a) { return e.can_build_gate(a[0], false); };
  if (n == "trace-fact") return [](Env&, Args) { return true; };
  // Counts only units placed in attack groups, by group type: 100 for soldiers, 108 for air and
  // 102 for warboats. The defend facts subtract the same sums from the full lists, so the type
  // numbers must agree in both places.
  if (n == "attack-soldier-count") return tactical_cmp([](VORSK_Tactical_AI&, Env& e) { return e.group_units(100); });
  if (n == "attack-air-count") return tactical_cmp([](VORSK_Tactical_AI&, Env& e) { return e.group_units(108); });
  if (n == "attack-warboat-count") return tactical_cmp([](VORSK_Tactical_AI&, Env& e) { return e.group_units(102); });
  if (n == "building-available" || n == "unit-available") {
    const bool buildings = n == "building-available";
    return [buildings](Env& e, Args a) {
      P* p = e.me();
      if (!p) return false;
      // A line is available as soon as one member is enabled. Price plays no part in this fact.
      if (buildings ? Env::building_line(a[0]) : Env::unit_line(a[0])) return e.last_enabled(*p, a[0]) >= 0;
      return p->is_master_enabled(a[0]);
    };
  }
  if (n == "building-count") return cmp_me([](Env&, P& p) { return Env::building_total(p, false); });
  if (n == "building-count-total") return cmp_me([](Env&, P& p) { return Env::building_total(p, true); });
  if (n == "unit-count") return cmp_me([](Env&, P& p) { return Env::unit_total(p, false); });
  if (n == "unit-count-total") return cmp_me([](Env&, P& p) { return Env::unit_total(p, true); });
  if (n == "building-type-count" || n == "building-type-count-total" || n == "unit-type-count" ||
      n == "unit-type-count-total") {
    // The word itself tells the variant: the -total ending selects the counters that aren't
    // limited to built objects, and the first letter b selects the range of building lines instead
    // of unit lines.
    const bool total = n.size() > 6 && n.compare(n.size() - 6, 6, "-total") == 0, buildings = n[0] == 'b';
    return [total, buildings](Env& e, Args a) {
      P* p = e.me();
      const bool lines = buildings ? Env::building_line(a[0]) : Env::unit_line(a[0]);
      return p && Env::compare(e.count(*p, a[0], total, lines), a[1], a[2]);
    };
  }
  if (n == "can-afford-building" || n == "can-afford-unit") {
    const bool buildings = n == "can-afford-building";
    return [buildings](Env& e, Args a) {
      P* p = e.me();
      if (!p) return false;
      int32_t m = a[0];
      // Only a line is checked for an enabled member. A plain id goes straight to the price test,
      // so the fact can hold for a type the player hasn't unlocked; can-build and can-train test
      // that as well.
      if (buildings ? Env::building_line(m) : Env::unit_line(m)) m = e.last_enabled(*p, m);
      return m >= 0 && p->can_afford(int16_t(m), nullptr, 1.0f, true, true, true);
    };
  }
  if (n == "can-afford-research")
    return [](Env& e, Args a) { return e.me() && e.me()->can_afford_research(a[0], nullptr, true, true); };
  if (n == "can-build") return [](Env& e, Args a) { return e.can_build(a[0], true); };
  if (n == "can-build-with-escrow") return [](Env& e, Args a) { return e.can_build(a[0], false); };
  if (n == "can-train") return [](Env& e, Args a) { return e.can_train(a[0], true); };
  if (n == "can-train-with-escrow") return [](Env& e, Args a) { return e.can_train(a[0], false); };
  if (n == "can-research") return [](Env& e, Args a) { return e.can_research(a[0], true); };
  if (n == "can-research-with-escrow") return [](Env& e, Args a) { return e.can_research(a[0], false); };
  if (n == "can-buy-commodity" || n == "can-sell-commodity") {
    const bool buy = n == "can-buy-commodity";
    return [buy](Env& e, Args a) {
      P* p = e.me();
      // Trading needs a finished object of master 84, and the buy, sell and tribute actions ask
      // for the same.
      if (!p || !e.complete_object(*p, 84)) return false;
      int32_t batch = 0;
      return buy ? p->can_buy(a[0], batch, true, true) : p->can_sell(a[0], true, true);
    };
  }
  if (n == "can-spy" || n == "can-spy-with-escrow") {
    const bool escrow = n == "can-spy";
    return [escrow](Env& e, Args) {
      P* p = e.me();
      return p && e.complete_object(*p, 82) && p->has_spare_currency(true, escrow);
    };
  }
  // The cc- facts read the other player's real counters. The players- facts further down go
  // through the information module or relative_count and return what the running player may know.
  if (n == "cc-players-building-count") return player_cmp([](Env&, P& q) { return Env::building_total(q, false); });
  if (n == "cc-players-unit-count") return player_cmp([](Env&, P& q) { return Env::unit_total(q, false); });
  if (n == "cc-players-building-type-count" || n == "cc-players-building-type-count-total")
    return player_type_cmp([total = n.back() == 'l'](Env& e, P& q, int32_t m) {
      return e.count(q, m, total, Env::building_line(m));
    });
  if (n == "cc-players-unit-type-count")
    return player_type_cmp([](Env& e, P& q, int32_t m) { return e.count(q, m, false, Env::unit_line(m)); });
  if (n == "cheats-enabled") return [](Env& e, Args) { return e.setting(S::CHEATS) != 0; };
  if (n == "civ-selected") return [](Env& e, Args a) { return e.me() && e.me()->KVO_Player::civilization == a[0]; };
  if (n == "civilian-population") return attr(37);
  if (n == "commodity-buying-price" || n == "commodity-selling-price") {
    const int32_t mode = n == "commodity-buying-price" ? 1 : 0;
    return [mode](Env& e, Args a) { return e.me() && Env::compare(e.me()->get_market_price(a[0], mode), a[1], a[2]); };
  }
  if (n == "current-age")
    return [](Env& e, Args a) { return e.me() && Env::compare(e.age_of(*e.me()), a[0], Env::age_value(a[1])); };
  if (n == "current-age-time") return cmp_me([](Env& e, P& p) { return e.age_time(p); });
  if (n == "current-score") return cmp_me([](Env&, P& p) { return Env::score(p); });
  if (n == "death-match-game") return [](Env& e, Args) { return e.setting(S::DEATH_MATCH) != 0; };
  if (n == "regicide-game") return [](Env& e, Args) { return e.setting(S::REGICIDE) != 0; };
  if (n == "soldier-count") return tactical_cmp([](VORSK_Tactical_AI& t, Env&) { return t.soldiers.count(); });
  if (n == "air-soldier-count")
    return tactical_cmp([](VORSK_Tactical_AI& t, Env&) { return t.air_class43_units.count() + t.air_class48_units.count(); });
  if (n == "warboat-count") return tactical_cmp([](VORSK_Tactical_AI& t, Env&) { return t.war_boats.count(); });
  // Soldiers left at home: with 30 soldiers, 12 of them in attack groups, the fact compares 18.
  if (n == "defend-soldier-count")
    return tactical_cmp([](VORSK_Tactical_AI& t, Env& e) { return t.soldiers.count() - e.group_units(100); });
  if (n == "defend-air-count")
    return tactical_cmp([](VORSK_Tactical_AI& t, Env& e) {
      return t.air_class43_units.count() + t.air_class48_units.count() - e.group_units(108);
    });
  if (n == "defend-warboat-count")
    return tactical_cmp([](VORSK_Tactical_AI& t, Env& e) { return t.war_boats.count() - e.group_units(102); });
  // A player set up with its own level reads that one; the copy stays the game's.
  if (n == "difficulty")
    return [](Env& e, Args a) {
      const VORSK_Player* m = e.me();
      const int32_t game_level = e.setting(S::DIFFICULTY);
      return Env::compare(m ? m->difficulty_or(game_level) : game_level, a[0], a[1]);
    };
  if (n == "doctrine") return [](Env& e, Args a) { return e.info() && e.info()->doctrine == a[0]; };
  if (n == "escrow-amount")
    return [](Env& e, Args a) { return e.me() && Env::compare(Env::trunc(e.me()->KVO_Player::get_escrow_amount(a[0])), a[1], a[2]); };
  // Only the second argument, the event number from 0 to 255, is looked at. The flag stays set
  // until acknowledge-event clears it, so a rule without that action keeps firing.
  if (n == "event-detected")
    return [](Env& e, Args a) { return e.state && a[1] >= 0 && a[1] < 256 && e.state->events[size_t(a[1])] != 0; };
  if (n == "food-amount") return attr(0);
  if (n == "carbon-amount") return attr(1);
  if (n == "metal-amount") return attr(2);
  if (n == "nova-amount") return attr(3);
  if (n == "housing-headroom") return attr(4);
  if (n == "military-population") return attr(40);
  if (n == "population") return attr(11);
  if (n == "population-cap") return attr(32);
  if (n == "population-headroom")
    return cmp_me([](Env&, P& p) { return Env::trunc(p.attribute(32)) - (Env::trunc(p.attribute(11)) + Env::trunc(p.attribute(4))); });
  if (n == "game-time")
    return [](Env& e, Args a) { return e.world && Env::compare(int32_t(e.world->time / 1000), a[0], a[1]); };
  // Goals are numbered from 1 in scripts and from 0 in the information module, and set-goal
  // applies the same shift. Without the module the fact is false.
  if (n == "goal")
    return [](Env& e, Args a) { return e.info() && e.info()->get_goal(a[0] - 1) == a[1]; };
  if (n == "nursery-headroom")
    return [](Env& e, Args a) { return e.info() && Env::compare(e.info()->nursery_headroom, a[0], a[1]); };
  // Reads the number stored by the last generate-random-number and draws nothing itself, so
  // several rules can test the same draw.
  if (n == "random-number")
    return [](Env& e, Args a) { return e.info() && Env::compare(e.info()->random_number, a[0], a[1]); };
  if (n == "idle-farm-count")
    return cmp_me([](Env&, P& p) {
      // Built objects of master 50 less all those of 259 and 214: 6 - 2 - 1 leaves 3. The
      // subtracted counts use the total counters and so include unfinished ones.
      return Env::master_count(p, 50, false) - Env::master_count(p, 259, true) - Env::master_count(p, 214, true);
    });
  if (n == "map-size") return setting_is(S::MAP_SIZE);
  if (n == "map-type") return setting_is(S::MAP_TYPE);
  if (n == "player-computer") return player_test([](Env&, P& q, Args) { return q.is_computer_player(); });
  if (n == "player-human") return player_test([](Env&, P& q, Args) { return !q.is_computer_player(); });
  if (n == "player-in-game") return player_test([](Env&, P& q, Args) { return q.game_status == 0; });
  if (n == "player-resigned") return player_test([](Env&, P& q, Args) { return q.resigned != 0; });
  // for_player has already required that the player exists, so nothing is left to test.
  if (n == "player-valid") return player_test([](Env&, P&, Args) { return true; });
  if (n == "player-number") return [](Env& e, Args a) { return e.me() && e.me()->player_number == a[0]; };
  if (n == "players-building-count")
    return player_cmp([](Env& e, P& q) { return e.info() ? e.info()->get_building_count(q.player_number) : -1; });
  if (n == "players-unit-count")
    return player_cmp([](Env& e, P& q) { return e.info() ? e.info()->get_other_count(q.player_number) : -1; });
  if (n == "players-building-type-count")
    return player_type_cmp([](Env& e, P& q, int32_t m) { return e.relative_count(q, m, Env::building_line(m)); });
  if (n == "players-unit-type-count")
    return player_type_cmp([](Env& e, P& q, int32_t m) { return e.relative_count(q, m, Env::unit_line(m)); });
  if (n == "players-civ") return player_test([](Env&, P& q, Args r) { return q.KVO_Player::civilization == r[0]; });
  if (n == "players-civilian-population") return player_cmp([](Env&, P& q) { return Env::trunc(q.attribute(37)); });
  if (n == "players-military-population") return player_cmp([](Env&, P& q) { return Env::trunc(q.attribute(40)); });
  if (n == "players-population") return player_cmp([](Env&, P& q) { return Env::trunc(q.attribute(11)); });
  if (n == "players-score") return player_cmp([](Env&, P& q) { return Env::score(q); });
  if (n == "players-current-age")
    return player_test([](Env& e, P& q, Args r) { return Env::compare(e.age_of(q), r[0], Env::age_value(r[1])); });
  if (n == "players-current-age-time") return player_cmp([](Env& e, P& q) { return e.age_time(q); });
  if (n == "players-stance")
    return player_test([](Env& e, P& q, Args r) {
      // Asks how the other player stands toward the running one, and is false for the running
      // player. stance-toward below asks the opposite direction.
      return e.me() && &q != e.me() && q.get_diplomacy(e.me()->player_number) == r[0];
    });
  if (n == "stance-toward")
    return player_test([](Env& e, P& q, Args r) { return e.me() && e.me()->get_diplomacy(q.player_number) == r[0]; });
  if (n == "players-tribute" || n == "players-tribute-memory") {
    const bool memory = n == "players-tribute-memory";
    return player_test([memory](Env& e, P& q, Args r) {
      VORSK_Information_AI* i = e.info();
      const int32_t p = q.player_number;
      // Players 1 to 8 and resources 0 to 3 map to a table counted from 0: player 3 and resource 2
      // read [2][2]. Anything outside compares as 0. clear-tribute-memory resets tribute_memory
      // and leaves tribute_totals alone, so the two words can differ.
      const int32_t v = i && r[0] >= 0 && r[0] < 4 && p >= 1 && p <= 8
                            ? (memory ? i->tribute_memory : i->tribute_totals)[size_t(p - 1)][size_t(r[0])]
                            : 0;
      return Env::compare(v, r[1], r[2]);
    });
  }
  if (n == "research-available")
    return [](Env& e, Args a) { return e.me() && e.me()->research_state_of(a[0]) == 1; };
  if (n == "research-completed")
    return [](Env& e, Args a) { return e.me() && e.me()->research_state_of(a[0]) == 3; };
  if (n == "resource-found") {
    return [](Env& e, Args a) {
      // Held in the order food, nova, metal, carbon.
      static constexpr int32_t SLOT[4] = {0, 3, 2, 1};
      // Translates the script's resource number to its place in the module: 1, carbon, reads slot
      // 3 and 3, nova, reads slot 1.
      return e.info() && a[0] >= 0 && a[0] < 4 && e.info()->resource_found[size_t(SLOT[a[0]])] != 0;
    };
  }
  if (n == "shared-goal")
    return [](Env& e, Args a) { return e.state && a[0] >= 1 && a[0] <= 256 && e.state->shared_goals[size_t(a[0] - 1)] == a[1]; };
  if (n == "powered-area-too-full")
    return [](Env& e, Args) { return e.info() && e.tactical() && e.info()->powered_value < e.tactical()->get_strategic_number(161); };
  if (n == "too-many-unpowered-buildings")
    return [](Env& e, Args) { return e.info() && e.tactical() && e.info()->unpowered_count > e.tactical()->get_strategic_number(162); };
  if (n == "starting-age")
    return [](Env& e, Args a) {
      // Script ages 0 to 4 are shifted by 2 to match the setting: a script's 1 compares with a
      // stored 3. Other numbers are compared as they stand.
      const int32_t x = a[1] >= 0 && a[1] <= 4 ? a[1] + 2 : a[1];
      return Env::compare(e.setting(S::STARTING_ERA), a[0], x);
    };
  if (n == "starting-resources") return setting_cmp(S::STARTING_RESOURCES);
  if (n == "strategic-number")
    return [](Env& e, Args a) { return e.tactical() && Env::compare(e.tactical()->get_strategic_number(a[0]), a[1], a[2]); };
  if (n == "taunt-detected")
    return [](Env& e, Args a) {
      P* m = e.me();
      // The first argument must be a plain player number here, since wildcards aren't expanded in
      // this fact. The taunt stays detected until acknowledge-taunt clears it.
      return m && e.state && e.player(a[0]) && e.state->has_taunt(a[0], m->player_number, a[1]) != 0;
    };
  if (n == "timer-triggered")
    return [](Env& e, Args a) {
      return e.me() && e.state && e.state->timers && e.state->timers->is_timer_triggered(e.me()->player_number, a[0]) != 0;
    };
  if (n == "town-under-attack") return [](Env& e, Args) { return e.tactical() && e.tactical()->town_under_attack != 0; };
  if (n == "victory-condition") {
    return [](Env& e, Args a) {
      auto* w = dynamic_cast<VORSK_World*>(e.world);
      return w && w->victory_kind == a[0];
    };
  }
  if (n == "game-type") {
    return [](Env& e, Args a) {
      auto* g = e.world ? dynamic_cast<VORSK_Game*>(e.world->game_object) : nullptr;
      return g && Env::compare(g->get_game_type(), a[0], a[1]);
    };
  }
  if (n == "hold-koh-ruin" || n == "hold-lumicores") {
    const bool ruin = n == "hold-koh-ruin";
    return [ruin](Env& e, Args) {
      P* m = e.me();
      if (!m) return false;
      float sum = 0;
      bool any = false;
      for (int32_t p = 1; p < e.player_slots(); ++p) {
        P* q = e.player(p);
        // Looks at the running player and at those allied in both directions. A one-sided alliance
        // doesn't count toward the holding.
        if (!q || (q != m && !(m->get_diplomacy(p) == 0 && q->get_diplomacy(m->player_number) == 0))) continue;
        if (ruin) any = any || q->attribute(14) > 0;
        else sum += float(Env::trunc(q->attribute(7)));
      }
      if (ruin) return any;
      auto* w = dynamic_cast<VORSK_World*>(e.world);
      const int32_t total = w ? w->lumicore_count : 0;
      // The group's shares must add up to all the lumicores in the world: 3 and 2 hold a world of
      // 5. A world with none makes the fact false instead of letting 0 equal 0.
      return total > 0 && int32_t(sum) == total;
    };
  }
  // A word in FACTS without a branch above still registers, as a fact that is false.
  return [](Env&, Args) { return false; };
}

// Declared ahead because action_bodies needs it before its definition near the end.
Action action_for(const std::string& n);

std::shared_ptr<Env> make_env(KVO_Game_World* world, KVO_Rule_Reader* reader, KVO_Rule_Script_State* state) {
  return std::make_shared<Env>(world, reader, state);
}

KVO_Rule_Script_State* state_of(KVO_Game_World* world, KVO_Rule_Reader* reader) {
  auto* w = dynamic_cast<VORSK_World*>(world);
  // Gives the world's script state only when it belongs to this reader. With another reader the
  // result is null: registration then goes by the default version, and the actions it defines do
  // nothing when called.
  return w && w->rule_context && w->rule_context->reader == reader ? w->rule_context : nullptr;
}

// The bodies by table row, made once: a name is found by a long chain of compares, and every
// computer player's engine registers every word.
template <class Body>
std::vector<Body> bodies_of(const std::vector<KVO_Rule_Word_Entry>& table, Body (*make)(const std::string&)) {
  std::vector<Body> v;
  v.reserve(table.size());
  // Keeps the bodies in table order, which is what lets registration use one index for both lists.
  for (const KVO_Rule_Word_Entry& f : table) v.push_back(make(f.name));
  return v;
}
const std::vector<Fact>& fact_bodies() {
  // The bodies can be shared between worlds and players because they capture no world, state or
  // player; those arrive with the Env at each call. Don't let a body capture one, as this list
  // lasts for the whole program.
  static const std::vector<Fact> bodies = bodies_of<Fact>(FACTS, fact_for);
  return bodies;
}
const std::vector<Action>& action_bodies() {
  static const std::vector<Action> bodies = bodies_of<Action>(ACTIONS, action_for);
  return bodies;
}
}  // namespace

const std::vector<KVO_Rule_Word_Entry>& ai_script_fact_table() { return FACTS; }
const std::vector<KVO_Rule_Word_Entry>& ai_script_action_table() { return ACTIONS; }

void register_ai_script_fact_words(KVO_Game_World* world, KVO_Rule_Reader* reader, KVO_Rule_Script_State* state) {
  if (!reader) return;
  const float version = state ? state->feature_version : KVO_Rule_Script_State::FEATURE_VERSION;
  auto env = make_env(world, reader, state);
  const std::vector<Fact>& bodies = fact_bodies();
  for (size_t i = 0; i < FACTS.size(); ++i) {
    const KVO_Rule_Word_Entry& f = FACTS[i];
    // A word newer than the script version isn't defined in the reader at all, as opposed to being
    // defined and false.
    if (!gated_in(f.gate, version)) continue;
    // The wrapper captures this by copy, together with the shared Env, so the Env lives as long as
    // a reader keeps one of the callbacks.
    const Fact& fact = bodies[i];
    const int32_t params = f.parameter_count;
    reader->define_fact(f.name, f.kind, params, [env, fact, params](int32_t count, const int32_t* args) -> int32_t {
      // Every callback reads its full parameter count; a short call reads zeros instead.
      int32_t a[4] = {0, 0, 0, 0};
      // Extra arguments are ignored and missing ones stay 0: goal called with just 5 asks whether
      // goal 5 equals 0.
      for (int32_t i = 0; i < params && i < count && args; ++i) a[i] = args[i];
      return fact(*env, a) ? 1 : 0;
    });
  }
}

void register_ai_script_actions(KVO_Game_World* world, KVO_Rule_Reader* reader) {
  register_ai_script_actions(world, reader, state_of(world, reader));
}

void register_ai_script_actions(KVO_Game_World* world, KVO_Rule_Reader* reader, KVO_Rule_Script_State* state) {
  if (!reader) return;
  const float version = state ? state->feature_version : KVO_Rule_Script_State::FEATURE_VERSION;
  auto env = make_env(world, reader, state);
  const std::vector<Action>& bodies = action_bodies();
  for (size_t i = 0; i < ACTIONS.size(); ++i) {
    const KVO_Rule_Word_Entry& f = ACTIONS[i];
    if (!gated_in(f.gate, version)) continue;
    const Action& action = bodies[i];
    const int32_t params = f.parameter_count;
    reader->define_action(f.name, params, [env, action, params](int32_t count, const int32_t* args) -> int32_t {
      int32_t a[4] = {0, 0, 0, 0};
      for (int32_t i = 0; i < params && i < count && args; ++i) a[i] = args[i];
      // Actions run only with a state and a current player. Their bodies use e.state and e.me()
      // without testing them because of this line, whereas the fact wrapper makes no such test and
      // facts check for themselves.
      if (env->state && env->me()) action(*env, a);
      return 0;
    });
  }
}

// Must run before each pass over the rules. Until the flag is cleared, can-build stays false and
// the build actions return early.
void set_action_context(KVO_Rule_Script_State& state) { state.build_done_this_pass = 0; }

// The facts of a world's rule engine, found through the world (its state holds the version).
void register_ai_script_fact_words(KVO_Game_World* world, KVO_Rule_Reader* reader) {
  register_ai_script_fact_words(world, reader, state_of(world, reader));
}

namespace {
// The AI script log writes nowhere in this build: lines are formatted and dropped.
void script_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void script_log(const char* format, ...) {
  char line[1000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
}

Action action_for(const std::string& n) {
  using P = VORSK_Player;
  // Picks one text out of count consecutive ids: first 100 and count 5 give a text from 100 to
  // 104. A count of 0 gives an empty string.
  auto range_text = [](Env& e, int32_t first, int32_t count) -> std::string {
    const int32_t r = Env::draw(count);
    return r < 0 ? std::string() : e.game_text(first + r);
  };
  if (n == "acknowledge-event")
    return [](Env& e, Args a) {
      if (a[1] >= 0 && a[1] < 256) e.state->events[size_t(a[1])] = 0;
    };
  if (n == "acknowledge-taunt")
    return [](Env& e, Args a) {
      e.for_players(a[0], [&](int32_t p) {
        const int32_t me = e.me()->player_number;
        if (p >= 1 && p <= 8 && a[1] >= 1 && a[1] <= 256 && me >= 1 && me <= 8)
          e.state->taunts[size_t(me - 1)][size_t(a[1] - 1)] &= uint8_t(~(1u << (p - 1)));
      });
    };
  if (n == "attack-now")
    return [](Env& e, Args) {
      if (VORSK_Tactical_AI* t = e.tactical()) t->form_attack_groups_now();
    };
  if (n == "build" || n == "build-forward") {
    const int32_t forward = n == "build-forward" ? 1 : 0;
    return [forward](Env& e, Args a) {
      P* p = e.me();
      int32_t b = a[0];
      // This return comes before the pass is marked as used, so a building refused because the
      // base is still missing leaves room for the base itself in the same pass.
      if (b != 109 && e.base_pending(*p)) return;
      if (e.state->build_done_this_pass) return;
      // Set before the remaining checks, so a request that turns out to be locked or too dear uses
      // up the pass as well. Moving this line down would let later rules try other buildings in
      // the same pass.
      e.state->build_done_this_pass = 1;
      if (b == 72 || b == 117 || b == 155 || b == 487 || b == -2) return;
      if (b == -4 || b == -3) {
        b = e.last_enabled(*p, b);
        if (b < 0) return;
      } else if (!p->is_master_enabled(b)) {
        return;
      }
      if (!p->can_afford(int16_t(b), nullptr, 1.0f, true, true, true)) return;
      // Price and availability were tested on the building named or the line's last enabled
      // member. The request itself goes in under the line's first enabled member.
      if (const int32_t line = e.line_of(b); line != 0) {
        const int32_t first = e.first_enabled(*p, line);
        if (first >= 0) b = first;
      }
      // forward is the only difference between build and build-forward.
      if (VORSK_Main_Decision_AI* ai = e.ai()) ai->build_ai.add_build_request(b, forward);
    };
  }
  if (n == "build-gate")
    return [](Env& e, Args a) {
      P* p = e.me();
      VORSK_Information_AI* i = e.info();
      if (!i || (a[0] != 1 && a[0] != 2) || !p->is_master_enabled(487)) return;
      if (!p->can_afford(487, nullptr, 1.0f, true, true, true)) return;
      int32_t segment = -1;
      float x = 0, y = 0;
      const int32_t gate = i->find_gate_position(a[0] - 1, segment, x, y, true);
      // Packs the perimeter and the segment into one number: perimeter 2 and segment 37 give
      // 20037. find_gate_position has filled in segment, x and y by the time it returns a gate id.
      if (gate >= 0) p->send_build(int16_t(gate), x, y, segment + a[0] * 10000);
    };
  if (n == "build-wall")
    return [](Env& e, Args a) {
      P* p = e.me();
      int32_t t = e.wall_type(a[1]);
      VORSK_Information_AI::Wall_Segment* seg = e.wall_segment(a[0]);
      if (t < 0 || !seg) return;
      // The wall is ordered under the first enabled type of its line, as buildings and units are.
      if (const int32_t line = e.line_of(t); line != 0) {
        const int32_t first = e.first_enabled(*p, line);
        if (first >= 0) t = first;
      }
      // The command pays when it is carried out.
      p->send_build_line(int16_t(t), float(seg->x1), float(seg->y1), float(seg->x2), float(seg->y2));
      // Notes on the information module's own segment which type was ordered, after the change to
      // the line's first type.
      seg->wall_master = t;
    };
  if (n == "buy-commodity" || n == "sell-commodity") {
    const bool buy = n == "buy-commodity";
    return [buy](Env& e, Args a) {
      P* p = e.me();
      // The facts' can_buy and can_sell tests aren't repeated here, so a rule should pair this
      // action with can-buy-commodity or can-sell-commodity.
      if (!e.complete_object(*p, 84)) return;
      if (buy) p->send_buy_command(a[0], 1);
      else p->send_sell_command(a[0], 1);
    };
  }
  if (n == "cc-add-resource")
    return [](Env& e, Args a) {
      if (a[0] >= 0 && a[0] < 4) e.me()->send_add_resource(int16_t(a[0]), a[1]);
    };
  if (n == "chat-local") return [](Env& e, Args a) { e.chat_local(e.script_text(a[0]), true); };
  if (n == "chat-local-using-id") return [](Env& e, Args a) { e.chat_local(e.game_text(a[0]), true); };
  if (n == "chat-local-using-range")
    return [range_text](Env& e, Args a) {
      const std::string t = range_text(e, a[0], a[1]);
      // A range of 0 shows no line at all, where an empty text would otherwise appear under the
      // player's name.
      if (a[1] != 0) e.chat_local(t, true);
    };
  if (n == "chat-local-to-self")
    return [](Env& e, Args a) {
      basegame* g = e.world ? e.world->game_object : nullptr;
      // Shows the line only where the game's own player is the one whose rules are running.
      if (g && g->get_player() == e.me()) e.chat_local(e.script_text(a[0]), true);
    };
  // Covers nine words: each of the three audiences plain, with -using-id and with -using-range.
  // The callbacks copy the mode, since the loop's entry is gone when they run.
  for (const auto& entry : {std::pair<const char*, int32_t>{"chat-to-all", ALL},
                            {"chat-to-allies", ALLIES},
                            {"chat-to-enemies", ENEMIES}}) {
    const std::string p = entry.first;
    const int32_t mode = entry.second;
    if (n == p) return [mode](Env& e, Args a) { e.chat(mode, -1, e.script_text(a[0])); };
    if (n == p + "-using-id") return [mode](Env& e, Args a) { e.chat(mode, -1, e.game_text(a[0])); };
    if (n == p + "-using-range")
      return [mode, range_text](Env& e, Args a) {
        if (a[1] != 0) e.chat(mode, -1, range_text(e, a[0], a[1]));
      };
  }
  if (n == "chat-to-player" || n == "chat-to-player-using-id") {
    const bool by_id = n == "chat-to-player-using-id";
    return [by_id](Env& e, Args a) {
      // The text is fetched once, before the players are worked out, so all of them get the same
      // line.
      const std::string t = by_id ? e.game_text(a[1]) : e.script_text(a[1]);
      bool sent = false;
      e.for_players(a[0], [&](int32_t p) { e.chat(PLAYER, p, t), sent = true; });
      // A this-any player no fact of the rule bound, or no player: the line goes to nobody.
      if (!sent) e.chat(PLAYER, -1, t);
    };
  }
  if (n == "chat-to-player-using-range")
    return [range_text](Env& e, Args a) {
      if (a[2] == 0) return;
      // One draw for every player the wildcard names.
      const std::string t = range_text(e, a[1], a[2]);
      e.for_players(a[0], [&](int32_t p) { e.chat(PLAYER, p, t); });
    };
  if (n == "chat-trace") return [](Env& e, Args a) { e.chat_local("Trace " + std::to_string(a[0]), true); };
  if (n == "clear-tribute-memory")
    return [](Env& e, Args a) {
      e.for_players(a[0], [&](int32_t p) {
        if (e.info() && p >= 1 && p <= 8 && a[1] >= 0 && a[1] < 4) e.info()->tribute_memory[size_t(p - 1)][size_t(a[1])] = 0;
      });
    };
  if (n == "delete-building" || n == "delete-unit")
    return [](Env& e, Args a) {
      P* p = e.me();
      if (!p->objects) return;
      const int32_t m = a[0];
      // Master 83 is matched by class 58, in step with master_count. An idle one is deleted first;
      // if all are busy, the last one in the list goes.
      if (m == 83) {
        if (p->built_class_counts[58] <= 0) return;
        KVO_Static_Object* last = nullptr;
        for (KVO_Static_Object* o : p->objects->listed())
          if (o->master && o->master->unit_class == 58) {
            if (o->is_idle()) {
              p->send_delete_command(o);
              return;
            }
            last = o;
          }
        if (last) p->send_delete_command(last);
        return;
      }
      // Stops when no built object is counted for this id. Each call deletes at most one object.
      if (Env::master_count(*p, m, false) <= 0) return;
      for (KVO_Static_Object* o : p->objects->listed())
        if (o->master && o->master->id == m) {
          p->send_delete_command(o);
          return;
        }
      // An object can be counted for m while none in the list carries that exact id. The search
      // then falls back to the first member of the line m belongs to.
      const KVO_Master_Group* g = e.line(e.line_of(m));
      const int32_t first = g && !g->members.empty() ? g->members.front() : -1;
      if (first >= 0 && first != m)
        for (KVO_Static_Object* o : p->objects->listed())
          if (o->master && o->master->id == first) {
            p->send_delete_command(o);
            return;
          }
    };
  if (n == "disable-rule") return [](Env& e, Args a) { e.reader->disable_rule_group(a[0]); };
  if (n == "disable-self") return [](Env& e, Args) { e.reader->disable_current_rule(); };
  if (n == "enable-rule") return [](Env& e, Args a) { e.reader->enable_rule_group(a[0]); };
  if (n == "disable-timer")
    return [](Env& e, Args a) {
      // Timers are kept per player number, so two players may use the same timer id without
      // disturbing each other.
      if (e.state->timers) e.state->timers->disable_timer(e.me()->player_number, a[0]);
    };
  if (n == "enable-timer")
    return [](Env& e, Args a) {
      if (e.state->timers) e.state->timers->enable_timer(e.me()->player_number, a[0], a[1]);
    };
  if (n == "enable-wall-placement")
    return [](Env& e, Args a) {
      if (e.info() && (a[0] == 1 || a[0] == 2)) e.info()->enable_wall_line(a[0] - 1);
    };
  if (n == "generate-random-number")
    return [](Env& e, Args a) {
      const int32_t r = Env::draw(a[0]);
      // Stores 1 to the given limit: 6 gives 1 to 6. With 0 there is no draw and the previous
      // number stays.
      if (r >= 0 && e.info()) e.info()->random_number = 1 + r;
    };
  if (n == "log") return [](Env& e, Args a) { script_log("%s", e.script_text(a[0]).c_str()); };
  if (n == "log-trace") return [](Env&, Args a) { script_log("Trace %d", int(a[0])); };
  if (n == "release-escrow") return [](Env& e, Args a) { e.me()->release_escrow(a[0]); };
  if (n == "research")
    return [](Env& e, Args a) {
      P* p = e.me();
      // Repeats the availability and price tests of can-research, so a rule that leaves out the
      // fact can't order research that is finished or too dear.
      if (p->research_state_of(a[0]) != 1 || !p->can_afford_research(a[0], nullptr, true, true)) return;
      if (KVO_Static_Object* b = e.researcher(*p, a[0])) p->send_research(b, int16_t(a[0]), -1);
    };
  if (n == "resign")
    return [](Env& e, Args) {
      basegame* g = e.world ? e.world->game_object : nullptr;
      const int slot = g ? g->find_player_slot(e.me()->player_number) : -1;
      // A player without a slot in the game can't resign through this action, and nothing is sent.
      if (slot >= 0) e.me()->send_resign_command(e.me()->player_number, slot);
    };
  // These words are accepted so that scripts can carry them, and have no effect.
  if (n == "set-author-name" || n == "set-author-email" || n == "set-author-version" || n == "do-nothing")
    return [](Env&, Args) {};
  if (n == "set-difficulty-parameter")
    return [](Env& e, Args a) {
      if (a[0] == 0 || a[0] == 1)
        if (auto* c = dynamic_cast<VORSK_Command*>(e.me()->command())) c->send_ai_option(e.me()->player_number, a[0] + 1, a[1]);
    };
  if (n == "set-doctrine")
    return [](Env& e, Args a) {
      if (e.info()) e.info()->doctrine = a[0];
    };
  if (n == "set-escrow-percentage")
    return [](Env& e, Args a) { e.me()->set_escrow_percentage(a[0], std::clamp(a[1], 0, 100)); };
  if (n == "set-goal")
    return [](Env& e, Args a) {
      if (e.info()) e.info()->set_goal(a[0] - 1, a[1]);
    };
  if (n == "set-shared-goal")
    return [](Env& e, Args a) {
      if (a[0] >= 1 && a[0] <= 256) e.state->shared_goals[size_t(a[0] - 1)] = a[1];
    };
  if (n == "set-signal")
    return [](Env& e, Args a) {
      // Signals count from 0, unlike goals and shared goals, so no 1 is subtracted.
      if (a[0] >= 0 && a[0] < 256) e.state->signals[size_t(a[0])] = 1;
    };
  if (n == "set-stance")
    return [](Env& e, Args a) {
      // An every-wildcard sends one diplomacy command for each player it names.
      e.for_players(a[0], [&](int32_t p) {
        if (auto* c = dynamic_cast<VORSK_Command*>(e.me()->command())) c->send_diplomacy(e.me()->player_number, p, int16_t(a[1]));
      });
    };
  if (n == "set-strategic-number")
    return [](Env& e, Args a) {
      // These three are the player's settings every machine keeps: a command carries them.
      const int32_t option = a[0] == 143 ? 5 : a[0] == 218 ? 3 : a[0] == 219 ? 4 : 0;
      // Number 143 goes out as option 5, 218 as 3 and 219 as 4. Other numbers are written straight
      // into the tactical module.
      if (option) {
        if (auto* c = dynamic_cast<VORSK_Command*>(e.me()->command())) c->send_ai_option(e.me()->player_number, option, a[1]);
      } else if (e.tactical()) {
        e.tactical()->set_strategic_number(a[0], a[1]);
      }
    };
  if (n == "spy")
    return [](Env& e, Args) {
      P* p = e.me();
      // Asks for the same as can-spy: a finished object of master 82 and spare currency with the
      // same arguments.
      if (e.complete_object(*p, 82) && p->has_spare_currency(true, true)) p->send_reveal_enemies();
    };
  if (n == "taunt")
    return [](Env& e, Args a) { e.chat_local(std::to_string(a[0]), false); };
  if (n == "taunt-using-range")
    return [](Env& e, Args a) {
      const int32_t r = Env::draw(a[1]);
      // First 3 and count 4 send one of the taunts 3 to 6. A count of 0 sends none.
      if (r >= 0) e.chat_local(std::to_string(a[0] + r), false);
    };
  if (n == "train")
    return [](Env& e, Args a) {
      P* p = e.me();
      int32_t u = a[0];
      if (Env::unit_line(u)) {
        u = e.last_enabled(*p, u);
        if (u < 0) return;
      } else if (!p->is_master_enabled(u)) {
        return;
      }
      if (!p->can_afford(int16_t(u), nullptr, 1.0f, false, true, true)) return;
      // The trainer is looked up for the last enabled unit, before the id is changed to the line's
      // first one. Swapping the two steps would ask for the trainer of a different unit.
      KVO_Static_Object* b = e.trainer(*p, u);
      if (!b) return;
      if (const int32_t line = e.line_of(u); line != 0) {
        const int32_t first = e.first_enabled(*p, line);
        if (first >= 0) u = first;
      }
      p->send_train(b, int16_t(u), -1);
    };
  if (n == "tribute-to-player")
    return [](Env& e, Args a) {
      P* m = e.me();
      e.for_players(a[0], [&](int32_t p) {
        // Skips the running player, which matters for wildcards that include them, along with
        // resources outside 0 to 3 and an amount of 0.
        if (p == m->player_number || a[1] < 0 || a[1] > 3 || a[2] == 0) return;
        // Needs some stock of the resource and a finished object of master 84. Both are tested
        // again for each player, since a wildcard may send several tributes.
        if (m->attribute(a[1]) <= 0 || !e.complete_object(*m, 84)) return;
        m->send_tribute(p, int16_t(a[1]), float(a[2]), m->attribute(46));
      });
    };
  // A word in ACTIONS without a branch above registers as an action that does nothing.
  return [](Env&, Args) {};
}
}  // namespace
