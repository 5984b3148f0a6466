// The engine player: construction, diplomacy and status, attributes and escrow, the
// prototype table and counts, the per-step update, synchronisation values and colour.
#include "world/kvo_player.h"

#include <algorithm>
#include <cmath>

#include "app/basegame.h"
#include "app/vorsk_game.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/groups/kvo_formation.h"
#include "world/kvo_civilization.h"
#include "world/kvo_effects.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_victory_conditions.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"
#include "world/kvo_world_map_host.h"
#include "world/vorsk_master_combat_object.h"

// Holds one player's share of the game: stances, status, attributes with escrow, private copies of
// the prototypes, object lists and counts. The main constructor fills these from a civilization
// and applies the tech tree effect last. Objects come and go through add_object and remove_object,
// which keep counts, lists and the world in step. Status changes pass through set_game_status,
// whether they come from resigning, a declared result or a victory check. Each update renews the
// path request quota, runs the objects, cleans the selection and discards the cached
// synchronisation values.
std::array<KVO_Static_Object*, KVO_Player::MAX_SELECTED> KVO_Player::found_objects{};

namespace {
// Truncation toward zero of a game value, as the synchronisation sums take it.
int32_t trunc_i(float v) { return std::isfinite(v) ? int32_t(std::trunc(v)) : 0; }
}  // namespace

// Shared by the constructors and called before they set anything of their own, since it overwrites
// fields such as player_type.
void KVO_Player::set_defaults() {
  path_request_limit = 6;
  path_wait_limit = 10;
  explored_tiles = std::make_unique<KVO_Tile_List>();
  changed_tiles = std::make_unique<KVO_Tile_List>();
  ai_percentages = {100, 100};
  ai_flag = 1;
  player_values = {2, 2, 10, 3, 1};
  player_value_6 = 7.0f;
  player_value_7 = 0;
  reserved.fill(0);
  escrow.fill(0);
  escrow_fraction.fill(0);
  player_type = PLAYER_ENGINE;
  selection_marks.fill(-1);
  selection.fill(nullptr);
  selection_count = 0;
  last_selected = nullptr;
  relations.fill(-1);
  view_history_count = -2;
}

// Makes a player without prototypes or object lists; add_object creates the lists when the first
// object arrives.
KVO_Player::KVO_Player(KVO_Game_World* w, int16_t number) : world(w), player_number(number) {
  set_defaults();
  player_type = PLAYER_HUMAN;
  stances.assign(9, STANCE_NEUTRAL);
}

KVO_Player::KVO_Player(KVO_Game_World* w, KVO_Civilization* civ, int16_t number, const char* player_name,
                       uint8_t civ_id, bool full_setup)
    : world(w), player_number(number) {
  set_defaults();
  civilization = civ_id;
  if (player_name) {
    name = player_name;
    has_name = true;
  }
  const int32_t count = w ? int32_t(w->players.size()) : 9;
  // The world sizes its player table before it makes the players.
  const int32_t n = std::max<int32_t>(count, number + 1);
  stances.assign(size_t(n), STANCE_ENEMY);
  stances[size_t(number)] = STANCE_ALLY;
  // Only nine relation slots exist, so players numbered 9 and up have a stance but no relation.
  for (int32_t i = 0; i < n && i < 9; ++i)
    relations[size_t(i)] = i == number ? RELATION_SELF : i == 0 ? RELATION_GAIA : RELATION_ENEMY;
  if (civ) {
    masters.resize(civ->prototypes.size());
    // Cloning gives the player prototypes of its own, so an upgrade or effect changes this player
    // alone. Gaps stay null, which keeps an id usable as an index.
    for (size_t i = 0; i < civ->prototypes.size(); ++i)
      if (civ->prototypes[i]) masters[i].reset(civ->prototypes[i]->clone());
    attributes = civ->attributes;
    style = civ->style;
    tech_tree_effect = civ->tech_tree_effect;
    team_bonus_effect = civ->team_bonus_effect;
  }
  if (full_setup) {
    make_lists();
    new_victory_conditions();
    visible_map = new_visible_map();
  }
  if (w && w->map) set_view_position(float(w->map->width / 2), float(w->map->height / 2), 1);
  if (w && w->map) set_view_tile(int16_t(w->map->width / 2), int16_t(w->map->height / 2));
  // This comes last because the effect is applied to this player, whose prototypes and attributes
  // must be in place by then.
  if (full_setup && tech_tree_effect >= 0 && w && w->effects) w->effects->apply(int16_t(tech_tree_effect), this);
}

// The defaults go in before the read, so fields the read leaves alone still hold a known value.
KVO_Player::KVO_Player(int handle, KVO_Game_World* w, int16_t number) : world(w), player_number(number) {
  set_defaults();
  read_first_half(handle);
}

// Members are destroyed after this body, so the prototypes still exist while the lists go, and
// remove_object can still look them up to adjust the counts.
KVO_Player::~KVO_Player() {
  // The objects go before the prototypes they point at.
  objects.reset();
  sleeping_objects.reset();
  doppleganger_objects.reset();
}

// Replaces any lists already held, and destroys them with it, so it is meant for a player that has
// none yet. Player 0 gets far larger figures for its sleeping list.
void KVO_Player::make_lists() {
  objects = std::make_unique<KVO_Object_List>(2048, 512);
  if (player_number == 0) sleeping_objects = std::make_unique<KVO_Object_List>(16384, 8192);
  else sleeping_objects = std::make_unique<KVO_Object_List>(64, 128);
  doppleganger_objects = std::make_unique<KVO_Object_List>(512, 512);
}

KVO_Map_Host* KVO_Player::map_host() const {
  return world && world->map && world->map->visibility ? world->map->structure_host.get() : nullptr;
}

// Returns null when the world, its map or the map's visibility data is absent; code using
// visible_map therefore tests it first.
std::unique_ptr<KVO_Visible_Map> KVO_Player::new_visible_map() {
  KVO_Map_Host* host = map_host();
  if (!host) return nullptr;
  return std::make_unique<KVO_Visible_Map>(host, world->map->visibility.get(), player_number);
}

void KVO_Player::recreate_visible_map() {
  // Releasing the old map first means that two never exist at the same time, as they would with a
  // plain assignment.
  visible_map.reset();
  visible_map = new_visible_map();
}

void KVO_Player::reveal_map() {
  if (visible_map) visible_map->explore_all();
}

bool KVO_Player::is_tile_explored(int32_t x, int32_t y) {
  // This is tested before the bounds, so with explore_all set even coordinates off the map count
  // as explored.
  if (explore_all) return true;
  if (!visible_map || x < 0 || y < 0 || x >= visible_map->get_width() || y >= visible_map->get_height()) return false;
  return visible_map->get_visibility(x, y) != 0;
}

// Falls back to the size of the stance table while the world has no players listed.
int32_t KVO_Player::player_count() const {
  return world && !world->players.empty() ? int32_t(world->players.size()) : int32_t(stances.size());
}

// ---- diplomacy ------------------------------------------------------------------------------

uint8_t KVO_Player::get_diplomacy(int32_t n) const {
  return n >= 0 && n < int32_t(stances.size()) ? stances[size_t(n)] : uint8_t(STANCE_NEUTRAL);
}

// The relation is derived from the stance, so set_diplomacy must store the new stance before
// calling this.
void KVO_Player::set_relation(int32_t n) {
  if (n < 0 || n >= 9) return;
  relations[size_t(n)] = n == 0 ? RELATION_GAIA
                         : n == player_number ? RELATION_SELF
                                              : relation_of_stance(get_diplomacy(n));
}

void KVO_Player::set_diplomacy(int32_t n, uint8_t stance) {
  if (n < 0 || n >= int32_t(stances.size())) return;
  stances[size_t(n)] = stance;
  set_relation(n);
  if (objects)
    for (KVO_Static_Object* o : objects->listed()) o->diplomacy_changed(n, stance);
}

// Player 0 and the player itself are never enemies, whatever the stance table holds. is_neutral
// has the same exceptions, while is_ally counts the player as its own ally.
bool KVO_Player::is_enemy(int32_t n) const {
  return n != player_number && n > 0 && n < player_count() && get_diplomacy(n) == STANCE_ENEMY;
}
bool KVO_Player::is_ally(int32_t n) const {
  return n == player_number || (n > 0 && n < player_count() && get_diplomacy(n) == STANCE_ALLY);
}
bool KVO_Player::is_neutral(int32_t n) const {
  return n != player_number && n > 0 && n < player_count() && get_diplomacy(n) == STANCE_NEUTRAL;
}
bool KVO_Player::is_neutral_to_all() const {
  for (int32_t i = 1; i < player_count(); ++i)
    if (i != player_number && !is_neutral(i)) return false;
  return true;
}

// Changes no stance by itself; it only passes messages to the computer players. The value 2 goes
// out for the other player's enemies and 0 for its allies, and players it is neutral to are
// skipped.
void KVO_Player::adopt_diplomacy_of(int32_t p) {
  KVO_Player* other = world ? world->get_player(p) : nullptr;
  if (!other) return;
  if (!is_enemy(p)) notify_ai(player_number, 6, p, 0, 0);
  for (int32_t i = 1; i < player_count(); ++i) {
    if (i == player_number || i == p) continue;
    if (other->is_enemy(i)) {
      // A computer player on the receiving end hears about it as well, with the two numbers
      // swapped.
      notify_ai(player_number, 6, i, 2, 0);
      if (KVO_Player* pi = world->get_player(i); pi && pi->is_computer_player())
        pi->notify_ai(i, 6, player_number, 2, 0);
    } else if (other->is_ally(i)) {
      notify_ai(player_number, 6, i, 0, 0);
    }
  }
}

// ---- status ---------------------------------------------------------------------------------

void KVO_Player::set_game_status(uint8_t s) {
  // An unchanged status returns at once, so a loss is announced and cleaned up only once. After
  // resigning, nothing but a loss is accepted, so a resigned player can no longer win.
  if (s == game_status || (resigned && s != STATUS_LOST)) return;
  game_status = s;
  if (s != STATUS_LOST) return;
  basegame* game = world ? world->game_object : nullptr;
  if (!resigned && game) {
    game->notify(6, player_number, 0, 0, 0);
    for (int slot = 0; slot < 9; ++slot) {
      if (game->get_slot_player(slot) != player_number) continue;
      // Bit 0 of the slot's byte marks it out of the game; the version code above it stays.
      game->set_slot_byte(slot, game->options.byte(game_options_block::SLOT_VERSIONS + slot) | 1);
      // Only the machine whose own slot has lost gets the map shown and the fog lifted, and only
      // in multiplayer.
      if (game->is_multiplayer() && slot == game->get_my_comm_player()) {
        game->set_map_visible(1);
        game->set_map_fog(0);
      }
    }
  }
  // In multiplayer the objects are always halted; otherwise only when world time is past 60000.
  if (objects && world && (game && game->is_multiplayer() ? true : world->time > 60000)) {
    for (KVO_Static_Object* o : objects->listed()) {
      // The object leaves its formation before its actions and path are cleared, so the formation
      // no longer counts it as a member.
      if (o->is_formation_member())
        if (KVO_Formation* f = world->get_formation(o->formation_id)) f->remove_member(o->id);
      o->clear_command_groups();
      o->stop_actions();
      o->clear_path();
    }
  }
}

void KVO_Player::resign(int32_t argument) {
  const bool before = resigned != 0;
  // The flag goes first, so the loss below is not announced as a defeat.
  resigned = 1;
  set_game_status(STATUS_LOST);
  // The earlier flag value keeps the notice single: a second call finds before true and sends
  // nothing.
  if (!before && world && world->game_object) world->game_object->notify(5, player_number, argument, 0, 0);
}

// The first result stands: a player with any status already set keeps it, and that status is
// returned.
uint8_t KVO_Player::declare_won() {
  if (game_status) return game_status;
  set_game_status(STATUS_WON);
  return game_status;
}
uint8_t KVO_Player::declare_lost() {
  if (game_status) return game_status;
  set_game_status(STATUS_LOST);
  return game_status;
}

// Settles every other player still playing. To share the win, both sides must be allied to each
// other and both must have allied_victory set; a one-sided alliance loses.
void KVO_Player::declare_winner() {
  if (game_status == STATUS_PLAYING) set_game_status(STATUS_WON);
  for (int32_t i = 1; i < player_count(); ++i) {
    if (i == player_number) continue;
    KVO_Player* p = world ? world->get_player(i) : nullptr;
    if (!p) continue;
    const bool team = allied_victory && get_diplomacy(i) == STANCE_ALLY && p->get_diplomacy(player_number) == STANCE_ALLY &&
                      p->allied_victory;
    if (p->game_status == STATUS_PLAYING) p->set_game_status(team ? STATUS_WON : STATUS_LOST);
  }
}

// Checks that every ally returns the alliance and accepts a shared victory, then counts them.
// expected goes in as the size to match, or -1 for any, and comes out as this player's count. If
// player 1 counts 3 members, itself included, and player 2 then counts 2, the teams differ and the
// answer is false. A player who has lost passes and leaves expected as it was.
bool KVO_Player::is_allied_victory_team(int32_t& expected) const {
  if (game_status == STATUS_LOST) return true;
  int32_t c = 0;
  for (int32_t j = 1; j < player_count(); ++j) {
    if (get_diplomacy(j) != STANCE_ALLY) continue;
    KVO_Player* p = world ? world->get_player(j) : nullptr;
    if (!p || p->get_diplomacy(player_number) != STANCE_ALLY || !p->allied_victory) return false;
    ++c;
  }
  const int32_t given = expected;
  expected = c;
  return !(given >= 0 && c != given);
}

// A shared win takes two passes. The first makes sure all allies see a team of the same size, the
// second that each member who has not lost meets its own conditions. Any failure leaves the status
// unchanged.
uint8_t KVO_Player::check_victory() {
  if (game_status == STATUS_LOST || !victory || !victory->is_met()) return game_status;
  if (allied_victory) {
    // The first member that has not lost sets the size the others must match.
    int32_t expected = -1;
    for (int32_t i = 1; i < player_count(); ++i) {
      if (i != player_number && get_diplomacy(i) != STANCE_ALLY) continue;
      KVO_Player* p = world ? world->get_player(i) : nullptr;
      if (!p || !p->is_allied_victory_team(expected)) return game_status;
    }
    for (int32_t i = 1; i < player_count(); ++i) {
      if (i != player_number && get_diplomacy(i) != STANCE_ALLY) continue;
      KVO_Player* p = world ? world->get_player(i) : nullptr;
      if (!p) return game_status;
      if (p->game_status != STATUS_LOST && !(p->victory && p->victory->is_met())) return game_status;
    }
  }
  set_game_status(STATUS_WON);
  if (world) world->game_end = 2;
  return game_status;
}

// ---- attributes and escrow ------------------------------------------------------------------

bool KVO_Player::get_attribute(int16_t n, float& out) const {
  if (n < 0 || n >= int16_t(attributes.size())) return false;
  out = attributes[size_t(n)];
  return true;
}

// Computer players hold back part of the first four attributes. Setting a positive amount
// recomputes that part: 200 at a fraction of 0.25 reserves 50. The reserve is then capped so it
// never exceeds the amount or falls below zero.
void KVO_Player::set_attribute(int16_t n, float v) {
  if (n < 0 || n >= int32_t(attributes.size())) return;
  attributes[size_t(n)] = v;
  if (!computer_player || n > 3) return;
  if (v > 0 && escrow_fraction[size_t(n)] > 0) escrow[size_t(n)] = v * escrow_fraction[size_t(n)];
  if (escrow[size_t(n)] > v) escrow[size_t(n)] = v < 0 ? 0.0f : v;
}

// Only gains feed the escrow: adding 100 at a fraction of 0.25 reserves 25 more. Spending leaves
// the reserve alone until the amount drops under it: with 300 held and 50 reserved, spending 270
// leaves 30 of each.
void KVO_Player::add_attribute(int16_t n, float d, int) {
  if (n < 0 || n >= int32_t(attributes.size())) return;
  attributes[size_t(n)] += d;
  if (!computer_player || n > 3) return;
  const float v = attributes[size_t(n)];
  if (d > 0 && escrow_fraction[size_t(n)] > 0) escrow[size_t(n)] += d * escrow_fraction[size_t(n)];
  if (escrow[size_t(n)] > v) escrow[size_t(n)] = v < 0 ? 0.0f : v;
}

// Limits the percentage to 0 to 100. Escrow already held is not recomputed here; the new fraction
// takes effect at the next change of the attribute.
void KVO_Player::set_escrow_percentage(int32_t r, int32_t percent) {
  if (r < 0 || r > 3) return;
  escrow_fraction[size_t(r)] = percent < 0 ? 0.0f : float(std::min(percent, 100)) * 0.01f;
}

void KVO_Player::modify_resource(int16_t a, float amount, int add) {
  // Only the low byte decides, so a value of 256 sets the attribute instead of adding to it.
  if (add & 0xff) add_attribute(a, amount);
  else set_attribute(a, amount);
}
void KVO_Player::multiply_resource(int16_t a, float factor) {
  if (a < 0 || a >= int16_t(attributes.size())) return;
  // Going through set_attribute keeps the escrow in line with the new amount.
  set_attribute(a, factor * attributes[size_t(a)]);
}

// ---- prototypes -----------------------------------------------------------------------------

KVO_Master_Static_Object* KVO_Player::get_master(int32_t id) const {
  if (id < 0 || id >= int32_t(masters.size())) return nullptr;
  return masters[size_t(id)].get();
}

// Applies one change to a prototype and to the active and sleeping objects made from it; op 0
// sets, 1 adds and 2 multiplies. A valid id wins and unit_class is then ignored; otherwise every
// prototype of that class is changed. The result is 0 only if neither selects anything to look
// for.
int32_t KVO_Player::master_op(int op, int16_t id, int16_t unit_class, float v, uint8_t code) {
  auto apply = [&](KVO_Master_Static_Object& m) {
    for (KVO_Object_List* list : {objects.get(), sleeping_objects.get()}) {
      if (!list) continue;
      // Objects are changed one by one because they keep values of their own, and this happens
      // while the prototype still has its old ones.
      for (KVO_Static_Object* o : list->listed()) {
        if (o->master != &m) continue;
        if (op == 0) o->set_attribute(v, code);
        else if (op == 1) o->add_attribute(v, code);
        else o->multiply_attribute(v, code);
      }
    }
    if (op == 0) m.set_attribute(v, code);
    else if (op == 1) m.add_attribute(v, code);
    else m.multiply_attribute(v, code);
  };
  if (id >= 0 && id < int32_t(masters.size())) {
    if (masters[size_t(id)]) apply(*masters[size_t(id)]);
    return 1;
  }
  if (unit_class < 0) return 0;
  for (auto& m : masters)
    if (m && m->unit_class == unit_class) apply(*m);
  return 1;
}

void KVO_Player::set_master_attribute(int16_t id, int16_t c, float v, uint8_t code) { master_op(0, id, c, v, code); }
void KVO_Player::add_master_attribute(int16_t id, int16_t c, float v, uint8_t code) { master_op(1, id, c, v, code); }
void KVO_Player::multiply_master_attribute(int16_t id, int16_t c, float v, uint8_t code) {
  master_op(2, id, c, v, code);
}

void KVO_Player::set_master_enabled(int16_t id, uint8_t flag) {
  if (KVO_Master_Static_Object* m = get_master(id)) m->set_available(flag);
}

// Kinds 2, 10 and 11 count under their own id, others under their base id, so variants of one base
// share a count. The -1 for a missing prototype is turned away by the callers.
int32_t KVO_Player::counting_key(int32_t id) const {
  const KVO_Master_Static_Object* m = get_master(id);
  if (!m) return -1;
  return (m->kind_byte == 2 || m->kind_byte == 10 || m->kind_byte == 11) ? id : m->base_id;
}

// Turns prototype a into a copy of b and moves a's objects over to b.
void KVO_Player::upgrade_master(int16_t a, int16_t b) {
  KVO_Master_Static_Object* ma = get_master(a);
  KVO_Master_Static_Object* mb = get_master(b);
  if (a < 0 || b < 0 || !ma || !mb) return;
  for (KVO_Object_List* list : {objects.get(), sleeping_objects.get()})
    if (list)
      for (KVO_Static_Object* o : list->listed())
        if (o->master == ma) o->replace_master(mb);
  const int32_t key = counting_key(a);
  // The counts are read and taken out while a still has its old class and base id, then put back
  // after the copy. Left in place, they would stay under the old class: 5 objects would still be
  // listed there after the change.
  const int16_t n = key >= 0 && key < PROTOTYPE_COUNTS ? object_counts[size_t(key)] : int16_t(0);
  const int16_t built = key >= 0 && key < PROTOTYPE_COUNTS ? built_counts[size_t(key)] : int16_t(0);
  if (n > 0) add_object_count(a, -n);
  if (built > 0) add_built_object_count(a, -built);
  if (ma != mb) ma->copy_from(*mb);
  if (n > 0) add_object_count(a, n);
  if (built > 0) add_built_object_count(a, built);
}

// The answer comes from the prototype named by enable_key, not from the queried one. For a linked
// building part, the key of the building it is linked to is used instead.
bool KVO_Player::is_master_enabled(int32_t id) const {
  const KVO_Master_Static_Object* m = get_master(id);
  if (!m) return false;
  int32_t k = m->enable_key;
  const KVO_Master_Static_Object* mk = get_master(k);
  if (const auto* b = dynamic_cast<const VORSK_Master_Building_Object*>(mk); b && b->type_code == 80 && b->linked_id != -1) {
    const KVO_Master_Static_Object* linked = get_master(b->linked_id);
    k = linked ? linked->enable_key : 0;
    mk = get_master(k);
  }
  if (!mk) return false;
  // While object_counts[109] is zero, key 621 counts as enabled whatever its available flag says.
  if (k == 621 && object_counts[109] == 0) return true;
  return mk->available != 0;
}

namespace {
// Adds n to a 16-bit count, wrapping as the count's width does.
void add16(int16_t& c, int32_t n) { c = int16_t(uint16_t(uint16_t(c) + uint16_t(n))); }
}  // namespace

// Both count families share their key rules: a part of a building group counts under its
// head, and a linked part without annexes adds to no class count.
void KVO_Player::add_count(int32_t id, int32_t n, bool built) {
  // Ids outside the table, including the -1 used for an object without a prototype, are ignored.
  if (id < 0 || id >= PROTOTYPE_COUNTS) return;
  int32_t key = counting_key(id);
  const KVO_Master_Static_Object* m = get_master(key);
  if (!m) return;
  bool counted = true;
  if (const auto* b = dynamic_cast<const VORSK_Master_Building_Object*>(m); b && b->type_code == 80) {
    if (b->head_id != -1) {
      key = b->head_id;
      m = get_master(key);
      if (!m) return;
      b = dynamic_cast<const VORSK_Master_Building_Object*>(m);
    }
    // Tested on the head once a part has been redirected to it, because m and b then refer to the
    // head.
    if (b && b->type_code == 80) counted = b->linked_id == -1 || b->annexes[0].id != -1;
  }
  if (key < 0 || key >= PROTOTYPE_COUNTS) return;
  // A negative n works through the wrap: -5 becomes 65531, and 7 + 65531 comes out as 2.
  add16((built ? built_counts : object_counts)[size_t(key)], n);
  const int32_t c = m->unit_class;
  if (!counted || c < 0 || c >= CLASS_COUNTS) return;
  add16((built ? built_class_counts : class_counts)[size_t(c)], n);
  // Unit totals leave out type codes under 70 as well as classes 6 and 8, though their class count
  // was already updated above.
  if (m->type_code < 70 || c == 6 || c == 8) return;
  const auto* u = dynamic_cast<const VORSK_Master_Combat_Object*>(m);
  if (!u || u->maker == -1) return;
  // The built family keeps its unit totals in slots 2 and 3.
  const size_t total = built ? ((u->maker == 118 || u->maker == 212) ? 3 : 2) : (u->maker == 118 ? 1 : 0);
  add16(unit_totals[total], n);
}

void KVO_Player::add_object_count(int32_t id, int32_t n) { add_count(id, n, false); }
void KVO_Player::add_built_object_count(int32_t id, int32_t n) { add_count(id, n, true); }

KVO_Static_Object* KVO_Player::make_object(int16_t id, float x, float y, float z, int) {
  KVO_Master_Static_Object* m = get_master(id);
  return m ? m->make_object(this, x, y, z) : nullptr;
}

// State decides how the new object starts: 7 and up is killed at once, 3 to 6 has its hit points
// cleared, and below 3 it takes the angle, which is unused otherwise.
KVO_Static_Object* KVO_Player::make_object_at(float x, float y, float z, int16_t id, uint8_t state, float angle) {
  KVO_Master_Static_Object* m = get_master(id);
  if (!m) return nullptr;
  KVO_Static_Object* o = m->make_object(this, x, y, z);
  if (!o) return nullptr;
  if (state >= 7) o->kill();
  else if (state < 3) o->set_angle(angle);
  else o->clear_hit_points();
  return o;
}

// ---- objects --------------------------------------------------------------------------------

int32_t KVO_Player::add_object(KVO_Static_Object* o, int sleeping, int doppleganger) {
  if (!o) return -1;
  const int32_t id = o->master ? o->master->id : -1;
  add_object_count(id, 1);
  add_built_object_count(id, 1);
  if (!objects) make_lists();
  KVO_Object_List* list = sleeping ? sleeping_objects.get() : doppleganger ? doppleganger_objects.get() : objects.get();
  const int32_t position = list->add(o);
  if (world) world->add_object(o);
  return position;
}

void KVO_Player::remove_object(KVO_Static_Object* o, int sleeping, int doppleganger, int32_t position) {
  if (!o) return;
  const int32_t id = o->master ? o->master->id : -1;
  add_object_count(id, -1);
  add_built_object_count(id, -1);
  // While the player goes, its lists go one by one and the last ones' objects still leave.
  KVO_Object_List* list = sleeping ? sleeping_objects.get() : doppleganger ? doppleganger_objects.get() : objects.get();
  // Resetting a unique_ptr clears it before the list is deleted, so an object leaving during that
  // deletion finds null here.
  if (list) list->remove(o, position);
  // The id is looked up first, so the world entry is dropped only if it still belongs to this
  // object.
  if (world && world->get_object(o->id) == o) world->remove_object(o->id);
}

void KVO_Player::kill_all_objects() {
  if (!objects) return;
  // Walking backward by index means that an object which leaves the list when killed does not
  // cause another to be skipped.
  for (size_t i = objects->listed().size(); i-- > 0;) objects->listed()[i]->kill();
}

// ---- per step -------------------------------------------------------------------------------

void KVO_Player::update() {
  update_view_scroll();
  // Cleared before the objects run, so their requests in this step are measured against a fresh
  // quota.
  path_requests = 0;
  if (objects) objects->update();
  for (int32_t i = 0; i < MAX_SELECTED; ++i) {
    KVO_Static_Object* o = selection[size_t(i)];
    // Dead or dying objects, and those inside a container, cannot stay selected.
    if (o && (o->state >= 7 || o->container)) {
      unselect_slot(int16_t(i));
      // The same slot is looked at again, in case another object has moved into it. The loop ends
      // only because unselect_slot changes what the slot holds.
      --i;
    }
  }
  if (victory && victory->evaluate() == 1) set_game_status(STATUS_LOST);
  // The objects have changed by now, so the next get_sync_values call must compute its sums
  // afresh.
  sync_valid = 0;
  if (location_lists && explored_tiles) location_lists->add_from_tiles(*explored_tiles);
}

void KVO_Player::update_dopplegangers() {
  if (doppleganger_objects) doppleganger_objects->update();
}

// With the defaults, six requests are allowed per step, and one refused more than 10 times passes
// regardless. A request limit of -1 removes the quota; a wait limit of -1 removes that exception.
// The request itself is not counted here.
bool KVO_Player::may_request_path(int32_t refused) const {
  return (path_wait_limit != -1 && refused > path_wait_limit) || path_request_limit == -1 ||
         path_requests < path_request_limit;
}

// Computes the sums once and returns the cached values until the next update. Unsigned arithmetic
// makes overflow wrap in a defined way, so equal states give equal values.
bool KVO_Player::get_sync_values(int32_t out[3]) {
  if (!sync_valid) {
    int32_t r = 0;
    for (int32_t i = 0; i < 4; ++i) r += trunc_i(attribute(i));
    uint32_t n = 0, s = 0, p = 0;
    if (objects)
      for (const KVO_Static_Object* o : objects->listed()) {
        ++n;
        s += uint32_t(trunc_i(o->hit_points)) + uint32_t(o->master ? o->master->id : 0) + o->state;
        p += uint32_t(trunc_i(o->x)) + uint32_t(trunc_i(o->y)) + uint32_t(trunc_i(o->z));
      }
    // Player 2 with 3 objects, an object sum of 500 and resources of 10 gives ((2 * 256 + 3) * 256
    // + 500) * 256 + 10 = 33879050. The parts are not masked, so a sum above 255 carries into the
    // ones before it.
    const uint32_t v = ((uint32_t(player_number) * 256u + n) * 256u + s) * 256u + uint32_t(r);
    sync_values = {int32_t(v), int32_t(p), 0};
    sync_valid = 1;
  }
  std::copy(sync_values.begin(), sync_values.end(), out);
  return true;
}

// ---- colour ---------------------------------------------------------------------------------

void KVO_Player::set_color(int32_t index) {
  // A colour id from a file names no table past the world's: such a player takes table 0.
  own_color = world ? table_entry(world->color_tables, index & 0xff) : nullptr;
  if (!own_color && world) own_color = table_entry(world->color_tables, 0);
  refresh_colors();
}

// Chooses the colour shown on this machine. With stance colours on, it follows the local player's
// stance toward this player, not the reverse. Player 0 keeps its own colour.
void KVO_Player::refresh_colors() {
  display_color = own_color;
  VORSK_Game* game = world ? dynamic_cast<VORSK_Game*>(world->game_object) : nullptr;
  KVO_Player* local = world ? world->get_player(world->local_player) : nullptr;
  if (player_number == 0 || !game || !game->get_stance_colors() || !local) return;
  int32_t table = -1;
  if (local == this) table = 0;
  else if (local->get_diplomacy(player_number) == STANCE_ALLY) table = 3;
  else if (local->get_diplomacy(player_number) == STANCE_NEUTRAL) table = 6;
  else if (local->get_diplomacy(player_number) == STANCE_ENEMY) table = 1;
  if (table >= 0) display_color = table_entry(world->color_tables, table);
}

int32_t KVO_Player::get_color_id() const { return own_color ? own_color->get_id() : -1; }

// ---- victory conditions ---------------------------------------------------------------------

void KVO_Player::write_victory_conditions(int handle) const {
  if (victory) victory->write(handle);
}
void KVO_Player::load_victory_conditions(int handle, const int32_t* map, bool with_version) {
  // The new set is read in full before the old one is released by the assignment.
  victory = std::make_unique<KVO_Victory_Conditions>(this, handle, map, with_version);
}
void KVO_Player::new_victory_conditions() { victory = std::make_unique<KVO_Victory_Conditions>(this); }

// ---- what the application object reads -----------------------------------------------------

void KVO_Player::get_counts(int& a, int& b, int& c) const {
  a += objects ? objects->get_count() : 0;
  b += sleeping_objects ? sleeping_objects->get_count() : 0;
  c += doppleganger_objects ? doppleganger_objects->get_count() : 0;
}

void KVO_Player::player_left(int, int dropped) {
  // A player whose result is already settled keeps it when leaving; only one still playing
  // resigns, with dropped passed on in the notice.
  if (game_status == STATUS_PLAYING) resign(dropped);
}
