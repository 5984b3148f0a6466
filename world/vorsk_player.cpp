// The game-layer player: construction, the per-second step with alerts and the defeat
// check, the hooks on status, attributes, effects and object lists, making objects, start
// placement and the scenario data.
#include "world/vorsk_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/vorsk_main_decision_ai.h"
#include "app/basegame.h"
#include "app/core/chat_log.h"
#include "app/core/compressed_stream.h"
#include "app/core/random.h"
#include "app/setup_seams.h"
#include "app/vorsk_game.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_notices.h"
#include "media/kvo_object_sprite_list.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_victory_conditions.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"
#include "world/vorsk_master_combat_object.h"
#include "world/kvo_world_map_host.h"
#include "world/vorsk_player_history.h"
#include "world/vorsk_world.h"
#include "world/vorsk_ai_switch.h"

// Runs one player on top of KVO_Player: many hooks here add a game-layer step before or after the
// base method of the same name. update() turns step time into whole-second ticks that refresh
// derived attributes, age the alerts and test for defeat, and then gives the AI its turn. notify()
// queues alerts, which process_alerts() announces and counts down. Code that runs the AI first
// draws a random number and reseeds with it afterwards, so the AI's own draws never shift the
// sequence for the rest of the game. add_object() and remove_object() keep the gate list and the
// AI informed.
int32_t VORSK_Player::shared_value = 0;

namespace {
// 0 for a value no int32 holds (a damaged record's), which a plain conversion leaves undefined.
int32_t trunc_i(float v) { return std::isfinite(v) && std::fabs(v) < 2147483648.0f ? int32_t(std::trunc(v)) : 0; }
// -1 stands for no object or no prototype. It equals none of the class numbers tested below, so
// such an object fails each "is of class" test without a null check.
int32_t class_of(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
int32_t id_of_master(const KVO_Static_Object* o) { return o && o->master ? o->master->id : -1; }
KVO_Sprite* garrison_banner(const KVO_Static_Object* o) {
  // The cast also accepts building prototypes, which derive from the unit prototype. Null comes
  // back for other prototypes and for one without a sprite.
  const auto* m = o ? dynamic_cast<const VORSK_Master_Combat_Object*>(o->master) : nullptr;
  return m ? m->extra_sprite : nullptr;
}
bool shows(KVO_Static_Object* o, KVO_Sprite* s) { return o->attached_sprites && o->attached_sprites->has_sprite(s); }
bool one_of(int32_t v, std::initializer_list<int32_t> list) { return std::find(list.begin(), list.end(), v) != list.end(); }
}  // namespace

// A missing world or game object counts as hosting, so the communication layer is asked only when
// there is a game to ask about.
bool vorsk_hosts_game(const KVO_Game_World* w) { return !w || !w->game_object || seam::comm_is_host(*w->game_object); }

VORSK_World* VORSK_Player::vorsk_world() const { return dynamic_cast<VORSK_World*>(world); }
// Null without a world, and also when the game object is not a VORSK_Game, so callers have to test
// the result.
VORSK_Game* VORSK_Player::game() const { return world ? dynamic_cast<VORSK_Game*>(world->game_object) : nullptr; }
void VORSK_Player::game_notify(int event, int32_t a, int32_t b, int32_t c) const {
  if (world && world->game_object) world->game_object->notify(event, player_number, a, b, c);
}

void VORSK_Player::make_research_state() {
  VORSK_World* w = vorsk_world();
  // The fallback list is static so that it stays valid for as long as the research state might
  // refer to it.
  static const VORSK_Research_List no_research;
  research_state = std::make_unique<VORSK_Player_Research>(w && w->research ? *w->research : no_research, *this, false);
}

VORSK_Player::VORSK_Player(VORSK_World* w, KVO_Civilization* civ, int16_t number, const char* player_name, uint8_t civ_id,
                           bool computer, bool with_lists, const char* city_plan, const char* rule_set, const char* third)
    : KVO_Player(w, civ, number, player_name, civ_id, false) {
  if (w && computer) own_difficulty = w->new_player_difficulty;
  VORSK_Game* g = game();
  restricted_building = g && g->get_map_type() == 37 ? 1 : 0;
  location_lists.reset();
  // Without a map host the lists stay null, and make_object() skips such a player.
  if (KVO_Map_Host* host = map_host()) location_lists = std::make_unique<KVO_Object_Location_Lists>(host, number, 5);
  // One draw serves twice: it is the seed restored once the AI has been built, and start_value is
  // worked out from it. It is made for human players too, so both kinds use up the same amount of
  // the sequence.
  const int32_t r = skarn_rand();
  if (computer) {
    player_type = PLAYER_COMPUTER;
    computer_player = 1;
    // With the switch off the player is a computer player without a mind of its own.
    if (vorsk_hosts_game(w) && vorsk_computer_ai_allowed())
      ai = std::make_unique<VORSK_Main_Decision_AI>(0, number, name, this, city_plan ? city_plan : "",
                                                    rule_set ? rule_set : "", third ? third : "");
  } else {
    player_type = PLAYER_HUMAN;
  }
  skarn_srand(uint32_t(r));
  if (with_lists) {
    make_lists();
    new_victory_conditions();
    visible_map = new_visible_map();
  }
  // Each other player from 1 to 8 starts as an enemy, while slot 0 is left alone. Setting 2 goes
  // with STANCE_ENEMY, the same pairing read() uses.
  for (int32_t i = 1; i < player_count() && i < 9; ++i) {
    if (i == number) continue;
    diplomacy_setting[size_t(i)] = 2;
    set_diplomacy(i, STANCE_ENEMY);
    offer_setting_2[size_t(i)] = 1;
    offer_setting_3[size_t(i)] = 3;
  }
  // Integer division gives 3, 4 or 5, and 6 only for a draw of 32767: a draw of 10922 gives 0 + 3
  // = 3 and 10923 gives 1 + 3 = 4.
  start_value = r * 3 / 32767 + 3;
  // Has to come before the civilization's effect and update_states(): disable() and the cost and
  // time hooks silently do nothing while there is no state, and update_states() is called without
  // a null test.
  make_research_state();
  if (w && w->tech_tree) tech_tree = *w->tech_tree;
  history = std::make_unique<VORSK_Player_History>(this, -1);
  if (with_lists && civ && civ->tech_tree_effect >= 0 && !(g && g->game_settings.get_no_civ_bonuses()) && w && w->effects)
    if (auto* fx = dynamic_cast<VORSK_Effects*>(w->effects.get())) fx->apply_research_commands(civ->tech_tree_effect, this);
  // In a scenario game this waits for read_old(), which calls it after the scenario's player data
  // has been applied.
  if (!(g && g->is_scenario_game())) research_state->update_states();
  if (w) tech_tree.apply_player_civilization(*this, *w);
}

// The base constructor reads its part from the handle first and read_addition() carries on from
// there, so the order is tied to the layout of the saved data.
VORSK_Player::VORSK_Player(int handle, VORSK_World* w, int16_t number) : KVO_Player(handle, w, number) {
  read_addition(handle);
  gates.clear();
  alerts.clear();
  set_attribute(int16_t(7), 0.0f);
}

// The AI, history and research state were all given this player when built, so they are destroyed
// here while the player they refer to still exists.
VORSK_Player::~VORSK_Player() {
  gates.clear();
  alerts.clear();
  ai.reset();
  history.reset();
  research_state.reset();
}

int VORSK_Player::get_rival_total() {
  int32_t total = 0;
  for (int32_t i = 1; i < player_count(); ++i) {
    KVO_Player* p = world ? world->get_player(i) : nullptr;
    if (!p || p == this || p->game_status != STATUS_PLAYING) continue;
    // Only a mutual alliance keeps a player out of the total. If this player counts player 3 as an
    // ally but player 3 does not return it, player 3's attribute 37 is added.
    if (is_ally(i) && p->is_ally(player_number)) continue;
    total += trunc_i(p->attribute(37));
  }
  return total;
}
bool VORSK_Player::civilization_bonuses() {
  VORSK_Game* g = game();
  return !(g && g->game_settings.get_no_civ_bonuses());
}
int VORSK_Player::game_type() {
  VORSK_Game* g = game();
  return g ? g->get_game_type() : 0;
}
int VORSK_Player::difficulty() { return difficulty_or(world && world->game_object ? world->game_object->get_difficulty() : 3); }
void VORSK_Player::record_age_event(int age) {
  if (history) history->add_event(uint8_t(age), 0, 0, 0);
}
void VORSK_Player::apply_effect(int effect) {
  if (world && world->effects) world->effects->apply(int16_t(effect), this);
}
// Asks the civilization's table and gives false for an id out of range or an empty slot.
// prototype_available() goes through get_master() instead and also needs the available flag.
bool VORSK_Player::civilization_has_prototype(int id) {
  const KVO_Civilization* c = world ? table_entry(world->civilizations, KVO_Player::civilization) : nullptr;
  return c && id >= 0 && id < int(c->prototypes.size()) && c->prototypes[size_t(id)];
}
bool VORSK_Player::prototype_available(int id) {
  const KVO_Master_Static_Object* m = get_master(id);
  return m && m->available;
}
void VORSK_Player::disable(int32_t n) {
  if (research_state) research_state->disable(n);
}
void VORSK_Player::set_cost_change(int16_t n, int16_t resource, int32_t amount, int add) {
  if (research_state) research_state->set_cost_change(n, resource, amount, add != 0);
}
void VORSK_Player::set_time_change(int16_t n, int32_t time, int add) {
  if (research_state) research_state->set_time_change(n, time, add != 0);
}
// A player without a research state reports everything as disabled, so callers need no null check.
int16_t VORSK_Player::research_state_of(int32_t n) const {
  return research_state ? research_state->get_state(n) : int16_t(RESEARCH_DISABLED);
}

// ---- status and attributes ------------------------------------------------------------------

void VORSK_Player::set_game_status(uint8_t s) {
  // check_defeat() sets STATUS_LOST again on each later tick. Comparing with the earlier status
  // lets the history entry and the handover to the heir run once, on the change itself.
  const uint8_t before = game_status;
  KVO_Player::set_game_status(s);
  if (before == game_status || game_status != STATUS_LOST) return;
  // Looks for the other player with the highest attribute 68 plus this player's number, so for
  // player 3 it compares attribute 71. A tie goes to the lower number, and with no value above 0
  // the event names player 1 with 0. Resigned players and player 0 get no event.
  if (!resigned && player_number != 0 && history) {
    int32_t best = 1, value = 0;
    bool found = false;
    for (int32_t i = 1; i < player_count() && i <= 8; ++i) {
      KVO_Player* p = world ? world->get_player(i) : nullptr;
      if (!p || i == player_number) continue;
      const int32_t v = trunc_i(p->attribute(68 + player_number));
      if (v > 0 && (!found || v > value)) best = i, value = v, found = true;
    }
    history->add_event(20, best, value, 0);
  }
  // An heir below 1 means there is none. The handover also needs a running world, so a status set
  // during loading or setup moves nothing.
  KVO_Player* h = heir >= 1 && world ? world->get_player(heir) : nullptr;
  if (h && world->world_state == KVO_Game_World::STATE_RUNNING) {
    for (int16_t a : {0, 1, 2, 3, 9}) {
      h->add_attribute(a, attribute(a));
      KVO_Player::set_attribute(a, 0.0f);
    }
    if (objects) {
      // The objects are collected first and handed over afterwards, because change_owner() may
      // alter the list being walked.
      std::vector<KVO_Static_Object*> given;
      for (KVO_Static_Object* o : objects->listed())
        if (o->master && o->master->kind_byte >= 2) given.push_back(o);
      for (KVO_Static_Object* o : given) o->change_owner(h);
    }
  }
}

void VORSK_Player::set_attribute(int16_t n, float v) {
  // Attribute 196 can be set once: when it is above 0 further values are ignored. The first value
  // is also given to the other players that lack it, through the base method. The virtual one
  // would come back here, as this player's own value is not stored until the end, and never
  // finish.
  if (n == 196) {
    if (attribute(196) > 0) return;
    game_notify(148);
    for (int32_t i = 0; i < player_count(); ++i) {
      KVO_Player* p = world ? world->get_player(i) : nullptr;
      if (p && p != this && p->attribute(196) <= 0) p->KVO_Player::set_attribute(196, v);
    }
  } else if (n == 50 && world) {
    world->update_alliances();
  }
  KVO_Player::set_attribute(n, v);
  // Done after the store, so update_alliances() works with the new value.
  if (n == 183 && world) {
    world->update_alliances();
    game_notify(139);
  }
}

void VORSK_Player::add_attribute(int16_t n, float d, int gathered) {
  if (n == 196) {
    if (attribute(196) > 0) return;
    game_notify(148);
    for (int32_t i = 0; i < player_count(); ++i) {
      KVO_Player* p = world ? world->get_player(i) : nullptr;
      if (p && p != this && p->attribute(196) <= 0) p->KVO_Player::add_attribute(196, d);
    }
  } else if (n == 50 && world) {
    world->update_alliances();
  }
  // Gathered amounts also go into a running total 166 places up: 10 gathered of resource 2 adds 10
  // to attribute 168. Amounts from other sources do not count there.
  if (n >= 0 && n <= 3 && gathered == 1) KVO_Player::add_attribute(int16_t(166 + n), d);
  // Both values are read from the store instead of adding d by hand, so the comparison below holds
  // even if the base method limits the result.
  const float before = attribute(n);
  KVO_Player::add_attribute(n, d);
  const float after = attribute(n);
  if (n == 183 && world) {
    world->update_alliances();
    game_notify(139);
  }
  // Resource 3 notifies on each call, but resources 0 to 2 only when they cross 100 in either
  // direction: 95 to 105 and 105 to 95 notify, 105 to 110 does not.
  if (n == 3) game_notify(128, 3);
  else if (n >= 0 && n <= 2 && ((before < 100 && after >= 100) || (before >= 100 && after < 100))) game_notify(128, n);
}

void VORSK_Player::modify_resource(int16_t a, float amount, int add) {
  // The base method is named in full because a plain call would find this override again and
  // recurse without end.
  with_garrison_bonus_off([&] { KVO_Player::modify_resource(a, amount, add); });
}
void VORSK_Player::multiply_resource(int16_t a, float factor) {
  with_garrison_bonus_off([&] { KVO_Player::multiply_resource(a, factor); });
}

// Takes the garrison attack bonus off the player's units and buildings, runs f, then puts it back.
// The change in f thus works on plain values, and a multiplication does not scale the bonus along
// with them.
template <class F>
void VORSK_Player::with_garrison_bonus_off(F f) {
  // Each pass walks the list afresh and reads the current type code, so f may change prototypes.
  // It should not add or remove units or buildings, or the removals and additions would no longer
  // pair up.
  auto pass = [&](bool off) {
    if (!objects) return;
    for (KVO_Static_Object* o : objects->listed()) {
      const uint8_t t = o->master ? o->master->type_code : 0;
      if (t != 70 && t != 80) continue;
      if (off) o->remove_garrison_attack();
      else o->add_garrison_attack();
    }
  };
  pass(true);
  f();
  pass(false);
}

void VORSK_Player::set_master_attribute(int16_t id, int16_t c, float v, uint8_t code) {
  with_garrison_bonus_off([&] { KVO_Player::set_master_attribute(id, c, v, code); });
}
void VORSK_Player::add_master_attribute(int16_t id, int16_t c, float v, uint8_t code) {
  with_garrison_bonus_off([&] { KVO_Player::add_master_attribute(id, c, v, code); });
}
void VORSK_Player::multiply_master_attribute(int16_t id, int16_t c, float v, uint8_t code) {
  with_garrison_bonus_off([&] { KVO_Player::multiply_master_attribute(id, c, v, code); });
}

void VORSK_Player::upgrade_master(int16_t a, int16_t b) {
  // Both prototypes must exist; otherwise nothing changes, and the bonus passes are not run
  // either.
  if (a < 0 || b < 0 || !get_master(a) || !get_master(b)) return;
  with_garrison_bonus_off([&] {
    // Objects with a private copy of prototype a are not reached through the table.
    KVO_Master_Static_Object* ma = get_master(a);
    if (objects)
      for (KVO_Static_Object* o : objects->listed()) {
        if (id_of_master(o) != a) continue;
        // The private copy still carries id a but is a different pointer from the table's entry,
        // which is how it is recognised. Objects of class 35 are moved straight to prototype b.
        if (o->master != ma && class_of(o) == 35) o->replace_master(get_master(b));
        // The garrison banner of the old prototype goes; the new one's comes back below.
        if (class_of(o) == 18 && a != 82 && a != 109)
          if (KVO_Sprite* s = garrison_banner(o))
            while (shows(o, s)) o->remove_attached_sprite(s);
      }
    // Has to stand between the two loops: the first needs the old prototype to know which banner
    // to remove, the second needs the new one to know which to attach.
    KVO_Player::upgrade_master(a, b);
    if (objects && a != 12 && a != 82 && a != 109)
      for (KVO_Static_Object* o : objects->listed()) {
        // The objects are looked up by id a again, so this counts on the base upgrade leaving that
        // id on the changed prototype.
        if (id_of_master(o) != a || class_of(o) != 18 || o->state != KVO_Static_Object::STATE_ALIVE) continue;
        if (!o->is_covered(1)) continue;
        KVO_Sprite* s = garrison_banner(o);
        // The test for a banner already on show keeps a second copy from being attached.
        if (s && !shows(o, s)) o->add_attached_sprite(s, 90);
      }
  });
}

// ---- making objects -------------------------------------------------------------------------

KVO_Static_Object* VORSK_Player::make_object(int16_t id, float x, float y, float z, int flag) {
  KVO_Static_Object* o = KVO_Player::make_object(id, x, y, z, flag);
  if (!o) return nullptr;
  // With flag set the object arrives ready: the ground at its final position is cleared, and a
  // building gets its construction progress in one lump.
  if (flag) {
    if (VORSK_World* w = vorsk_world(); w && o->master) w->clear_ground(player_number, o->master->id, o->x, o->y, 0);
    if (o->master && o->master->type_code == 80) o->add_construction_progress(10000);
  }
  // Goes through all players, this one included, and enters the object in the location lists of
  // those whose visibility at its tile is not 0. The bounds are checked first so that no tile off
  // the map is looked up. Before the world is running the step is skipped.
  if (o->master && o->master->visible_list_flag && world && world->world_state == KVO_Game_World::STATE_RUNNING) {
    for (auto& p : world->players) {
      if (!p || !p->location_lists || !p->visible_map) continue;
      const int32_t tx = int32_t(o->x), ty = int32_t(o->y);
      if (tx < 0 || ty < 0 || tx >= p->visible_map->get_width() || ty >= p->visible_map->get_height()) continue;
      if (p->visible_map->get_visibility(tx, ty) != 0) p->location_lists->add(o->id, o->master->visible_list_kind);
    }
  }
  return o;
}

KVO_Static_Object* VORSK_Player::make_object_at(float x, float y, float z, int16_t id, uint8_t state, float angle) {
  // These ids are refused with null, the same answer as for an unknown prototype, so callers must
  // be ready for null.
  if (one_of(id, {80, 81, 481, 482, 483, 611, 612, 613, 614, 615, 616, 618, 619, 620, 663, 664, 671, 672})) return nullptr;
  KVO_Master_Static_Object* m = get_master(id);
  if (!m) return nullptr;
  // Goes straight to the prototype and not through make_object(), so no ground is cleared and no
  // location list is updated here.
  KVO_Static_Object* o = m->make_object(this, x, y, z);
  if (!o) return nullptr;
  // A state of 7 or more kills the object and 3 to 6 clears its hit points; in both cases the
  // angle is not used. Below that, prototypes with a type code above 30 take it as an angle and
  // others as a facet number, so 3.0 becomes facet 3.
  if (state >= 7) o->kill();
  else if (state >= 3) o->clear_hit_points();
  else if (m->type_code > 30) o->set_angle(angle);
  else o->facet = uint8_t(trunc_i(angle));
  // Only state 2 completes a building; in state 0 or 1 it keeps the progress it was made with.
  if (state == 2 && m->type_code == 80) o->add_construction_progress(10000);
  return o;
}

// ---- object lists ---------------------------------------------------------------------------

bool VORSK_Player::is_gate(const KVO_Static_Object* o) {
  const auto* b = o ? dynamic_cast<const VORSK_Master_Building_Object*>(o->master) : nullptr;
  return b && b->type_code == 80 && b->linked_id >= 0;
}

int32_t VORSK_Player::add_object(KVO_Static_Object* o, int sleeping, int doppleganger) {
  const int32_t position = KVO_Player::add_object(o, sleeping, doppleganger);
  // The base call has already run, so the AI hears of an object that is in the player's lists.
  // Class 20 and negative ids are kept from it, and remove_object() applies the same test.
  if (o && class_of(o) != 20 && ai && o->id >= 0)
    ai->add_object(o, world && world->world_state != 2 && world->world_state != 3);
  if (is_gate(o)) gates.push_back(o);
  return position;
}

void VORSK_Player::remove_object(KVO_Static_Object* o, int sleeping, int doppleganger, int32_t position) {
  if (o && ai && class_of(o) != 20 && o->id >= 0) ai->forget_object(o->id);
  KVO_Player::remove_object(o, sleeping, doppleganger, position);
  // Erased without asking is_gate(), since the prototype may have changed after the object was
  // added and a dead pointer would stay in the list.
  std::erase(gates, o);
}

// ---- the per-second step --------------------------------------------------------------------

void VORSK_Player::update() {
  second_accumulator += world ? world->get_step_seconds() : 0.0f;
  // A long step runs several ticks and the remainder is kept: 2.5 seconds give two ticks and leave
  // 0.5 for the next call.
  while (second_accumulator >= 1.0f) {
    second_accumulator -= 1.0f;
    if (history) history->tick();
    VORSK_Game* g = game();
    const int reveal = g ? g->game_settings.get_reveal_map() : 0;
    // Attribute 22 is the explored share in percent, so a fraction of 0.25 is stored as 25. Reveal
    // settings 1 and 2 count as fully explored, and without a visible map it is 0.
    if (attributes.size() > 22)
      KVO_Player::set_attribute(22, reveal == 1 || reveal == 2 ? 100.0f
                                    : visible_map ? 100.0f * visible_map->get_explored_fraction()
                                                  : 0.0f);
    // Never goes below zero: with attributes 20, 8 and 11 at 10, 12 and 1 the sum is -1 and 0 is
    // stored.
    if (attributes.size() > 44) KVO_Player::set_attribute(44, std::max(0.0f, attribute(20) - attribute(8) + attribute(11)));
    process_alerts();
    if (player_number > 0) check_defeat();
  }
  KVO_Player::update();
  const int32_t r = skarn_rand();
  // Passes the token on when nobody holds it or when this player holds it but has no AI or is no
  // longer playing; otherwise it would stay with a player who cannot use it.
  if (world && (world->ai_token == -1 || (world->ai_token == player_number && (!ai || game_status != 0))))
    world->pass_ai_token(PLAYER_COMPUTER);
  // The AI runs on the host, outside replays and while the player is still in the game. In a
  // multiplayer session with a link state of 6 or less it refreshes its information and makes no
  // full update.
  if (ai && vorsk_hosts_game(world) && !is_replaying(world) && game_status == STATUS_PLAYING) {
    const bool session = world && world->game_object && world->game_object->is_multiplayer();
    if (!session || (world->game_object && seam::comm_link_state(*world->game_object) > 6)) ai->update(0);
    else ai->update_information();
  }
  skarn_srand(uint32_t(r));
}

void VORSK_Player::process_alerts() {
  basegame* g = world ? world->game_object : nullptr;
  for (auto it = alerts.begin(); it != alerts.end();) {
    VORSK_Alert& a = *it;
    // Bit 4 marks an alert not yet announced. It is cleared after the first tick, even if the
    // object is gone, so later ticks only count down. Bits 1 and 8 choose the sound and text;
    // notify() never sets both, so the different order of the tests below does not matter.
    if (a.flags & 4) {
      KVO_Static_Object* o = world ? world->get_object(a.object_id) : nullptr;
      // An object found here also proves that world is set, which the lines below use without a
      // test.
      if (o && g) {
        g->play_sound((a.flags & 1) ? 16 : (a.flags & 8) ? 47 : 15, 0, 0);
        vorsk_signal_object(o, 0);
        if (VORSK_Game* vg = game(); vg && vg->message_switch && !is_replaying(world) && the_chat_log) {
          KVO_Player* attacker = world->get_player(a.attacker);
          char text[256];
          const int id = (a.flags & 8) ? 168237 : (a.flags & 1) ? 168232 : 168228;
          std::snprintf(text, sizeof text, g->get_string(id), attacker ? attacker->name.c_str() : "");
          the_chat_log->add_message(nullptr, text, a.attacker, 1, false);
        }
      }
      a.flags = uint8_t(a.flags & ~4);
    }
    // A counter of 15 reaches 0 on the fifteenth tick and the alert goes on the sixteenth. erase()
    // returns the next entry, so the iterator moves on only in the other branch.
    if (--a.counter < 0) it = alerts.erase(it);
    else ++it;
  }
}

void VORSK_Player::notify(int32_t a, int32_t b, int32_t kind, int32_t c, int32_t d, int32_t e) {
  // Only the player at this machine collects alerts, since they exist for its sounds and messages.
  if ((kind == 513 || kind == 530) && world && world->local_player == player_number) {
    KVO_Static_Object* attacked = world->get_object(a);
    KVO_Static_Object* attacker = world->get_object(c);
    if (attacked && attacker && attacker->has_unit_ai() && !one_of(id_of_master(attacker), {822, 1249, 1364})) {
      // Exactly one kind is chosen: 8 for an attacker of class 5, else 1 when the attacked object
      // is of a listed class, else 2.
      uint8_t bits = class_of(attacker) == 5 ? 8 : one_of(class_of(attacked), {6, 9, 10, 14, 18, 58}) ? 1 : 2;
      const int32_t attacker_player = attacker->owner ? attacker->owner->player_number : 0;
      // An alert less than 10 away on both axes covers the new attack as well, so a long fight in
      // one place does not announce itself over and over.
      auto it = std::find_if(alerts.begin(), alerts.end(), [&](const VORSK_Alert& n) {
        return std::fabs(n.x - attacked->x) < 10 && std::fabs(n.y - attacked->y) < 10;
      });
      if (it != alerts.end()) {
        // An alert of kind 2 is replaced when an object of kind 1 is hit nearby. The new flags are
        // 5, that is 1 plus the unannounced bit 4, so it is announced again. In other cases only
        // the countdown starts over.
        if ((bits & 1) && (it->flags & 2)) *it = {attacked->id, 15, attacker_player, attacked->x, attacked->y, 5};
        else it->counter = 15;
      } else {
        alerts.insert(alerts.begin(),
                      {attacked->id, 15, attacker_player, attacked->x, attacked->y, uint8_t(bits + 4)});
      }
    }
  }
  if (kind == 518) game_notify(2);
  else if (kind == 519) game_notify(1);
  else if (kind == 524 && c == 615) game_notify(3);
  const int32_t r = skarn_rand();
  if (ai) pass_notice_to_ai(a, b, kind, c, d, e);
  skarn_srand(uint32_t(r));
}

bool VORSK_Player::check_defeat() {
  bool alive = false;
  // One object that counts is enough to stay in the game, so the search stops at the first.
  // Without an object list nothing counts and the player is defeated.
  if (objects)
    for (const KVO_Static_Object* o : objects->listed()) {
      const int32_t c = class_of(o);
      // Being listed here means not counting: a player left with only these classes or prototypes
      // is defeated. Other objects count in state 2, and classes 34 and 36 count in state 0 as
      // well.
      const bool listed = one_of(c, {1, 6, 7, 8, 9, 10, 12, 14, 17, 19, 20, 21, 26, 28, 42, 45, 59}) ||
                          one_of(id_of_master(o), {12, 68, 70, 103, 209, 323, 335, 562, 584, 598, 931, 1001});
      if ((!listed && o->state == 2) || ((c == 34 || c == 36) && o->state == 0)) {
        alive = true;
        break;
      }
    }
  VORSK_Game* g = game();
  // Under this setting the loss of the last object of prototype 434 means defeat, whatever else
  // the player still has.
  if (alive && g && g->game_settings.is_terminate_the_commander() && object_counts[434] == 0) alive = false;
  if (alive) return false;
  set_game_status(STATUS_LOST);
  if (attributes.size() > 45) KVO_Player::set_attribute(45, 0.0f);
  return true;
}

void VORSK_Player::record_start_sample() {
  if (!history) return;
  // A negative attribute 11 records a sample of zeros in place of the two totals.
  if (attribute(11) < 0) history->add_sample(0, 0, 0);
  else history->add_sample(0, float(int16_t(trunc_i(attribute(37)))), float(int16_t(trunc_i(attribute(40)))));
}

// ---- start placement ------------------------------------------------------------------------

void VORSK_Player::place_start_objects() {
  KVO_Map* map = world ? world->map.get() : nullptr;
  if (!map) return;
  // A player who already has objects gets nothing placed. The view goes to an object of prototype
  // 109 if there is one, else to the first in the list.
  if (objects && !objects->listed().empty()) {
    KVO_Static_Object* o = objects->find_nearest(109, 0, 0, false, 0, nullptr, -1);
    if (!o) o = objects->listed().front();
    set_view_tile(int16_t(o->x), int16_t(o->y));
    set_view_position(o->x, o->y);
  } else if (KVO_Master_Static_Object* home = get_master(109)) {
    auto query = [&](float x, float y) {
      Placement_Query q;
      q.player = this;
      q.x = x, q.y = y;
      q.check_elevation = 1, q.unused = 1, q.use_clearance = 1, q.check_flat_objects = 1, q.check_objects = 1;
      return q;
    };
    // A footprint with a fractional radius has to be centred in the middle of a tile: radius 1.5
    // covers three tiles and needs the 0.5, while radius 2 covers four and is centred on a tile
    // edge.
    const float hx = home->x_radius != std::trunc(home->x_radius) ? 0.5f : 0.0f;
    const float hy = home->y_radius != std::trunc(home->y_radius) ? 0.5f : 0.0f;
    bool placed = false;
    float x = 0, y = 0;
    for (int32_t attempt = 0; attempt < 4999 && !placed; ++attempt) {
      // Keeps 15 tiles away from the edges: on a map 120 high the whole part runs from 15 to 105.
      // y is drawn before x, and swapping them would change where a given seed puts the start.
      y = float(skarn_rand() * (map->height - 30) / 32767 + 15) + hy;
      x = float(skarn_rand() * (map->width - 30) / 32767 + 15) + hx;
      placed = home->check_placement(query(x, y)) == PLACE_FREE;
    }
    // If no attempt found a free spot, neither the building nor the units are made and the view is
    // not moved here.
    if (placed) {
      if (KVO_Static_Object* o = make_object(109, x, y, 0)) o->add_construction_progress(10000);
      set_view_tile(int16_t(x), int16_t(y));
      set_view_position(x, y);
      const int32_t n = trunc_i(attribute(84));
      for (int32_t u = 0; u < n; ++u) {
        const int16_t unit_id = skarn_rand() % 100 < 50 ? 83 : 293;
        KVO_Master_Static_Object* m = get_master(unit_id);
        // The search for a free spot is bounded like the building's: a crowded or watery
        // start skips the unit instead of hanging.
        bool made = false;
        // A missing prototype ends the loop before its first attempt and is logged like a lack of
        // room.
        for (int32_t attempt = 0; m && attempt < 4999 && !made; ++attempt) {
          // The whole part runs from -3 to 2, with 3 only for the top draw, and the fraction adds
          // 0 to 1, so units land close around the building.
          const int32_t dy = skarn_rand() * 6 / 32767 - 3;
          const int32_t dx = skarn_rand() * 6 / 32767 - 3;
          const float fy = float(skarn_rand()) / 32767.0f;
          const float fx = float(skarn_rand()) / 32767.0f;
          const float px = x + float(dx) + fx, py = y + float(dy) + fy;
          // Tested before check_placement(), so a spot off the map is never asked about. It still
          // uses up one attempt.
          if (py < 0 || py >= float(map->height) || px < 0 || px >= float(map->width)) continue;
          if (m->check_placement(query(px, py)) != PLACE_FREE) continue;
          make_object(unit_id, px, py, 0);
          made = true;
        }
        if (!made) log_ai(("no room for starting unit " + std::to_string(unit_id)).c_str());
      }
    }
  }
  // Comes last so that a scenario's own start view replaces the position chosen above. It applies
  // only to player 1 in a single-player scenario.
  basegame* g = world->game_object;
  int32_t vx = -1, vy = -1;
  if (player_number == 1 && g && g->is_single_player() && g->is_scenario_game() && seam::scenario_start_view(*g, &vx, &vy) &&
      vx != -1)
    set_view_position(float(vx), float(vy));
}

// ---- scenario data --------------------------------------------------------------------------

void VORSK_Player::write_old(int h) {
  // The order, with 3 before 2, is the stored layout, and read_old() must use the same one.
  for (int32_t a : {0, 1, 3, 2, 9, 32}) compressed_stream::write_f32(h, attribute(a));
}

void VORSK_Player::read_old(int h, const int32_t* map, float version) {
  KVO_Player::read_old(h, map, version);
  for (int16_t a : {0, 1, 3, 2, 9, 32}) {
    // The value is read before the table size is tested, so the stream stays in step even when the
    // player has no such attribute. Attribute 32 is held between 25 and 200: a stored 0 becomes 25
    // and 500 becomes 200.
    const float v = compressed_stream::read_f32(h);
    if (a < int16_t(attributes.size())) attributes[size_t(a)] = a == 32 ? std::clamp(v, 25.0f, 200.0f) : v;
  }
  if (attributes.size() > 21) attributes[21] = 0;
  // Starts the research over, then applies the civilization's effect, the technology tree and the
  // scenario's player data in turn. update_states() closes the sequence so that it sees all those
  // changes.
  make_research_state();
  VORSK_Game* g = game();
  VORSK_World* w = vorsk_world();
  if (tech_tree_effect >= 0 && civilization_bonuses() && w && w->effects && !(g && seam::scenario_option(*g, 2)))
    if (auto* fx = dynamic_cast<VORSK_Effects*>(w->effects.get())) fx->apply_research_commands(int16_t(tech_tree_effect), this);
  if (w) tech_tree.apply_player_civilization(*this, *w);
  if (g && g->interface_mode != 7) seam::scenario_apply_player_data(*g, player_number);
  research_state->update_states();
}

void VORSK_Player::read(int h, const int32_t* map, float version) {
  KVO_Player::read(h, map, version);
  // The settings are rebuilt from the stances, so the base read has to come first. A stance
  // outside the three cases leaves the setting as it was.
  for (int32_t i = 1; i < player_count() && i < 9; ++i) {
    if (i == player_number) continue;
    switch (get_diplomacy(i)) {
      case STANCE_ALLY: diplomacy_setting[size_t(i)] = 4; break;
      case STANCE_NEUTRAL: diplomacy_setting[size_t(i)] = 3; break;
      case STANCE_ENEMY: diplomacy_setting[size_t(i)] = 2; break;
      default: break;
    }
  }
}

// Assigning the new conditions frees the ones held before, so no pointer to the old ones may be
// kept across this call or new_victory_conditions().
void VORSK_Player::load_victory_conditions(int h, const int32_t* map, bool with_version) {
  victory = std::make_unique<VORSK_Victory_Conditions>(this, h, map, with_version);
}
void VORSK_Player::new_victory_conditions() { victory = std::make_unique<VORSK_Victory_Conditions>(this); }
