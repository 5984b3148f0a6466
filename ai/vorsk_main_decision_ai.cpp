// The main decision AI: the update's order of work, the coordinating player, AI-to-AI
// messages, object queries, the producer rotation and the saved record.
#include "ai/vorsk_main_decision_ai.h"
#include "world/kvo_map.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/core/random.h"
#include "app/vorsk_game.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {
constexpr int32_t MARKET = 84;
// Kept of what the player's objects tell: the latest entries are enough for those that read them.
constexpr size_t TOLD_KEPT = 256;
// The objects the AI's lists walk: units with a unit AI and buildings, which carry none here.
bool answers_to_ai(KVO_Static_Object* o) { return o->get_unit_ai() || (o->master && o->master->type_code == 80); }
}  // namespace

// Sets up the AI of a new game. The strategy counter starts at the player's number, which spreads
// the strategy updates of different players over different updates: player 1 reaches 20 on its
// 19th update, player 5 on its 15th.
VORSK_Main_Decision_AI::VORSK_Main_Decision_AI(int32_t, int32_t number, const std::string& player_name, KVO_Player* p,
                                               const std::string& plan, const std::string& rules,
                                               const std::string& third)
    : KVO_AI_Module(1000, "Main Decision AI", number), player(p), strategy_counter(number), city_plan(plan),
      rule_set(rules), third_file(third) {
  // Comes before join_members, which passes the number and name on to the members.
  set_player(number, player_name);
  if (history_switch()) set_logging(true);
  join_members();
  strategy_ai.attach(this, false);
  // The object kinds the information AI is told to keep apart.
  static constexpr int32_t PRESET[][2] = {{0, 59},  {0, 48},  {0, 65},  {0, 53},  {0, 50},  {1, 284},
                                          {1, 348}, {1, 349}, {1, 350}, {1, 351}, {2, 102}, {3, 66}};
  // Right after 351, masters 399 to 414 are added to list 1 as well, sixteen entries that the
  // table leaves out.
  for (const auto& [list, value] : PRESET) {
    information_ai.add_to_preset_list(list, value);
    if (value == 351)
      for (int32_t m = 399; m <= 414; ++m) information_ai.add_to_preset_list(1, m);
  }
}

// Restores the AI from a saved record. The strategy AI is attached only after the record is read,
// and with true where a new game passes false.
VORSK_Main_Decision_AI::VORSK_Main_Decision_AI(int32_t number, const std::string& player_name, KVO_Player* p,
                                               KVO_Byte_Reader& r)
    : KVO_AI_Module(1000, "Main Decision AI", number), player(p) {
  set_player(number, player_name);
  if (history_switch()) set_logging(true);
  join_members();
  read_record(r);
  strategy_ai.attach(this, true);
}

// Does the same as the constructor above, but reads the record through a stream reader on an open
// handle.
VORSK_Main_Decision_AI::VORSK_Main_Decision_AI(int32_t number, const std::string& player_name, KVO_Player* p,
                                               int handle)
    : KVO_AI_Module(1000, "Main Decision AI", number), player(p) {
  set_player(number, player_name);
  if (history_switch()) set_logging(true);
  join_members();
  KVO_Stream_Reader r(handle);
  read_record(r);
  strategy_ai.attach(this, true);
}

// The one list join_members walks: a member left out of it would get neither its link to this AI
// nor the player's number and name.
std::array<VORSK_AI_Member*, 9> VORSK_Main_Decision_AI::members() {
  return {&build_ai, &construction_ai, &diplomacy_ai, &emotional_ai, &information_ai,
          &resource_ai, &strategy_ai, &tactical_ai, &trade_ai};
}

void VORSK_Main_Decision_AI::join_members() {
  for (VORSK_AI_Member* m : members()) {
    m->main_ai = this;
    m->set_player(player_number, player_name);
  }
}

KVO_Game_World* VORSK_Main_Decision_AI::world() const { return player ? player->world : nullptr; }
uint32_t VORSK_Main_Decision_AI::world_time() const {
  KVO_Game_World* w = world();
  return w ? w->time : 0;
}

bool VORSK_Main_Decision_AI::plan_has_place(const KVO_Build_List_Item& item) const {
  return construction_ai.has_free_place(item) != 0;
}

void VORSK_Main_Decision_AI::building_placed(KVO_Static_Object* o) { construction_ai.building_placed(o, 1); }

// Passes the object on only where both sides hold diplomacy 0 toward each other and the other
// player has an AI. Player 0 is never asked.
void VORSK_Main_Decision_AI::tell_allies_of(KVO_Static_Object* o) {
  KVO_Game_World* w = world();
  if (!w || !o || !player) return;
  for (int32_t i = 1; i < int32_t(w->players.size()); ++i) {
    auto* q = dynamic_cast<VORSK_Player*>(w->get_player(i));
    if (!q || q == player || !q->ai || q->get_diplomacy(player_number) != 0 || player->get_diplomacy(i) != 0) continue;
    q->ai->information_ai.add_object(o, 1);
  }
}

void VORSK_Main_Decision_AI::tell(const Told& t) {
  // The oldest entry makes room for the new one, so the list stays in order of arrival and never
  // grows past 256.
  if (told.size() >= TOLD_KEPT) told.erase(told.begin());
  told.push_back(t);
  // A finished building ends its build-list request (by its plan's uID, else its master).
  if (t.kind == PLAN_FINISHED)
    if (KVO_Static_Object* o = get_object(t.values[1])) build_ai.building_finished(o, t.values[0]);
  // What a gatherer brings home counts toward its quota.
  if (t.kind == GATHERED) tactical_ai.add_gathered_amount(t.values[0], t.values[1], t.values[2]);
}

// ---- update ------------------------------------------------------------------------------------

int32_t VORSK_Main_Decision_AI::update(int32_t) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  // Adds the elapsed time to its sum when it goes out of scope, so the early return below is
  // measured too. The tactical part is counted twice on purpose of scope: once in tactical_ns and
  // once within work_ns.
  struct Timed {
    uint64_t& sum;
    Clock::time_point began;
    ~Timed() { sum += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - began).count()); }
  } timed{work_ns, began};
  ++updates;
  // These ids were held back by remove_object as merely moving. add_object takes out the ones that
  // came back, so what is left here is really gone and the build list hears of it now.
  for (int32_t id : relisted) build_ai.object_removed(id);
  relisted.clear();
  KVO_Game_World* w = world();
  if (!w) return 1;
  const bool in_play = w->world_state == KVO_Game_World::STATE_RUNNING;
  // Zero means no size has been taken from a map yet, so it is tried again on each update. Until
  // then add_object cannot set the city plan's origin either.
  if (grid_w == 0) restore_grid_size();
  // Runs once, in the first update with the world running; while the world is not running the flag
  // stays set, and save carries it along.
  if (in_play && first_update_pending == 1) {
    first_update_pending = 0;
    strategy_update();
    information_ai.update_map_size();
    tactical_ai.grant_strategic_resources(player);
  }
  // The strategy is worked through on every 20th update, counted from wherever the counter
  // started.
  if (++strategy_counter >= 20) {
    strategy_update();
    strategy_counter = 0;
  }
  update_information();
  information_ai.update(0);
  // Waits until world time has passed 10000; choose_coordinating_player sets the flag itself, so
  // it is called once.
  if (coordination_done == 0 && w->time > 10000) choose_coordinating_player();
  // Message type 7 sets number 217 to 1. The wait comes from number 104: a value of 10 gives (10 -
  // 3) * 1000 = 7000, and values below 3 give 0. The 64-bit arithmetic keeps a large value from
  // overflowing.
  if (tactical_ai.get_strategic_number(217) == 1) {
    const int64_t t = std::max<int64_t>(0, (int64_t(tactical_ai.get_strategic_number(104)) - 3) * 1000);
    if (int64_t(w->time) > t) {
      // Cleared before the search, so the diplomacy is adopted at most once per message even when
      // no human player is found. Only the first such player counts.
      tactical_ai.set_strategic_number(217, 0);
      for (int32_t i = 1; i < int32_t(w->players.size()); ++i)
        if (KVO_Player* p = w->get_player(i); p && !p->is_computer_player()) {
          player->adopt_diplomacy_of(i);
          break;
        }
    }
  }
  // The groups are refreshed on every update, while the heavier tactical update below has to wait
  // for this player's turn.
  tactical_ai.refresh_groups();
  // Only the player holding the world's AI token gets a tactical update, and the stamp in
  // ai_turn_time allows one such turn for any one world time, whichever player the token goes to
  // next.
  if (in_play && w->ai_token == player_number && w->ai_turn_time != w->time) {
    w->ai_turn_time = w->time;
    Timed turn{tactical_ns, Clock::now()};
    tactical_ai.update(0);
    last_tactical_update_time = int32_t(w->time);
  }
  return 1;
}

// The first computer player to get here picks the coordinator for the whole world; the others find
// the choice made, and only the picked one goes on to send messages.
void VORSK_Main_Decision_AI::choose_coordinating_player() {
  // Set before any return, so a player that is not picked does not ask again.
  coordination_done = 1;
  KVO_Game_World* w = world();
  auto* vw = dynamic_cast<VORSK_World*>(w);
  if (!vw) return;
  const int32_t count = int32_t(w->players.size());
  int32_t humans = 0;
  std::vector<int32_t> computers, marked;
  for (int32_t i = 1; i < count; ++i) {
    KVO_Player* p = w->get_player(i);
    if (!p) continue;
    if (!p->is_computer_player()) {
      ++humans;
      continue;
    }
    computers.push_back(i);
    if (p->is_neutral_to_all()) marked.push_back(i);
  }
  const int32_t c = int32_t(computers.size());
  if (c == 0) return;
  // 255 means nobody has been picked yet. With a single computer player that player is taken
  // without a random draw.
  if (vw->coordinating_player == 255)
    vw->coordinating_player = uint8_t(c == 1 ? player_number : computers[size_t(skarn_rand() % c)]);
  if (vw->coordinating_player != player_number) return;
  const int32_t n = int32_t(marked.size());
  // Half the surplus of computer players over humans, kept between 0 and the number of marked
  // ones: 5 computers, 2 humans and 4 marked give 3 / 2 = 1.
  int32_t k = std::clamp((c - humans) / 2, 0, n);
  auto* g = dynamic_cast<VORSK_Game*>(w->game_object);
  // In game type 2 nobody is chosen, so all the marked players are told about the humans as well.
  if (g && g->get_game_type() == 2) k = 0;
  if (n == 0) return;
  std::vector<int32_t> chosen;
  // The coordinator never chooses itself, so fewer than k may end up chosen.
  for (int32_t l : marked)
    if (int32_t(chosen.size()) < k && l != player_number) chosen.push_back(l);
  int32_t amount = 2000;
  // The starting amount falls as the difficulty value rises: 1400 to 1899 at 0, but 300 to 399 at
  // 4. Any other value keeps 2000.
  switch (w->get_difficulty()) {
    case 0: amount = 1400 + skarn_rand() % 500; break;
    case 1: amount = 1000 + skarn_rand() % 400; break;
    case 2: amount = 700 + skarn_rand() % 300; break;
    case 3: amount = 450 + skarn_rand() % 200; break;
    case 4: amount = 300 + skarn_rand() % 100; break;
    default: break;
  }
  for (int32_t l : marked) {
    KVO_Player* pl = w->get_player(l);
    if (!pl) continue;
    const bool is_chosen = std::find(chosen.begin(), chosen.end(), l) != chosen.end();
    if (is_chosen) {
      // The amount doubles after each chosen player: a start of 300 sends 300 to the first and 600
      // to the second. The receiver stores it and sets number 217, which update acts on later.
      pl->notify_ai(player_number, 7, amount, 0, 0);
      amount *= 2;
    }
    // Message type 6 carries a player and a stance for take_stance: 2 toward the other computer
    // players and 0 toward humans. A chosen player is told nothing about humans, as it adopts a
    // human's diplomacy in update instead.
    for (int32_t m = 1; m < count; ++m) {
      KVO_Player* pm = w->get_player(m);
      if (m == l || !pm) continue;
      if (pm->is_computer_player()) pl->notify_ai(player_number, 6, m, 2, 0);
      else if (!is_chosen) pl->notify_ai(player_number, 6, m, 0, 0);
    }
  }
}

// ---- messages ----------------------------------------------------------------------------------

int32_t VORSK_Main_Decision_AI::receive_message(int32_t from, int32_t type, int32_t a, int32_t b, int32_t c) {
  // A known type returns 1 even when a condition keeps it from acting; 0 means only that the type
  // is unknown.
  switch (type) {
    case 0:
      information_ai.scan_whole_map();
      return 1;
    case 1:
      // Tribute needs a market among the player's own objects; the other filters are left at -1. A
      // request under the player's own number is ignored, as is an attack report below.
      if (from != player_number && player && find_object(-1, MARKET, -1, -1, -1, -1, -1, -1, -1))
        if (auto* vp = dynamic_cast<VORSK_Player*>(player))
          vp->send_tribute(from, int16_t(a), float(b), player->attribute(46));
      return 1;
    case 2:
    case 3:
      if (from != player_number) tactical_ai.on_ally_attacked(from, a, b, c);
      return 1;
    case 6:
      diplomacy_ai.take_stance(a, b);
      return 1;
    case 7:
      // Only stores the amount and raises the switch; the change of diplomacy follows in update
      // once its delay has passed.
      coordinator_amount = a;
      tactical_ai.set_strategic_number(217, 1);
      return 1;
    case 8:
      tactical_ai.form_attack_groups_now();
      return 1;
    case 9:
      build_ai.add_build_request(a, b);
      return 1;
    default:
      return 0;
  }
}

// ---- objects -----------------------------------------------------------------------------------

int VORSK_Main_Decision_AI::add_object(KVO_Static_Object* o, bool is_new) {
  // The members hear of the object first and it joins own_objects last; that list is what the
  // queries and the producer rotation below walk.
  if (!o) return 0;
  tactical_ai.add_own_unit(o);
  information_ai.own_object_added(o);
  // A new foundation is the build list's item placed; what a game starts or loads with is not,
  // nor an object only moving between the player's lists (waking, say).
  if (const auto moved = std::find(relisted.begin(), relisted.end(), o->id); moved != relisted.end())
    relisted.erase(moved);
  else
    build_ai.object_created(o, !is_new);
  // The city plan is laid out round the first command centre.
  if (o->master && o->master->id == 109 && !construction_ai.origin_valid() && grid_w > 0)
    construction_ai.set_origin(grid_w, grid_h, o->x, o->y, o->z);
  own_objects.add(o->id);
  return 1;
}

int VORSK_Main_Decision_AI::remove_object(int32_t id) {
  // One still standing is moving between lists and comes straight back; the build list keeps
  // its item, unless the object has not come back by the next update, and a unit its group.
  KVO_Static_Object* o = get_object(id);
  // Moving means the object is still in the world, not past the alive state and still owned by
  // this player. One that has changed owner fails the last test and is reported to the build list
  // as removed at once.
  const bool moving = o && o->state <= KVO_Static_Object::STATE_ALIVE && o->owner == player;
  tactical_ai.remove_own_unit(id, moving);
  if (moving)
    relisted.push_back(id);
  else
    build_ai.object_removed(id);
  // Done for moving objects too, since add_object enters them again when they come back. The
  // result tells whether the id was listed.
  information_ai.own_object_removed(id);
  return own_objects.remove(id) ? 1 : 0;
}

KVO_Static_Object* VORSK_Main_Decision_AI::get_object(int32_t id) const {
  KVO_Game_World* w = world();
  return w ? w->get_object(id) : nullptr;
}

int32_t VORSK_Main_Decision_AI::class_for_action(int32_t action) const {
  switch (action) {
    case 602: case 605: case 609: case 613: case 632: return 58;
    case 619: case 620: return 18;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "ERROR!  %d is an unrecognized action id.", int(action));
      // Logging changes the object while this query is const, hence the cast. The answer for an
      // unknown action is -1.
      const_cast<VORSK_Main_Decision_AI*>(this)->log_history(text);
      return -1;
    }
  }
}

int VORSK_Main_Decision_AI::is_object_of_action_class(int32_t id, int32_t action) const {
  KVO_Static_Object* o = get_object(id);
  return o && o->master && o->master->unit_class == class_for_action(action) ? 1 : 0;
}

// Returns the first own object, in list order, that passes every filter, or null. A filter of -1
// is not applied.
KVO_Static_Object* VORSK_Main_Decision_AI::find_object(int32_t id, int32_t master_id, int32_t unit_class,
                                                       int32_t activity, int32_t action, int32_t target_id,
                                                       int32_t target_class, int32_t state, int32_t amount) const {
  for (int32_t own : own_objects.ids) {
    KVO_Static_Object* o = get_object(own);
    if (!o || !o->master || !answers_to_ai(o)) continue;
    UnitAIModule* ai = o->get_unit_ai();
    // An object without a unit AI, such as a building, reports -1 for activity, target and target
    // class, so it fails any of those filters once set. The amount is an upper limit: with 10, an
    // object holding 10 passes and one holding 11 does not.
    if ((id != -1 && o->id != id) || (master_id != -1 && o->master->id != master_id) ||
        (unit_class != -1 && o->master->unit_class != unit_class) ||
        (activity != -1 && (ai ? ai->get_current_action() : -1) != activity) ||
        (action != -1 && !is_object_of_action_class(o->id, action)) ||
        (target_id != -1 && (ai ? ai->get_target_id() : -1) != target_id) ||
        (target_class != -1 && (ai ? ai->get_target_class() : -1) != target_class) || (state != -1 && o->state != state) ||
        (amount != -1 && o->resource_amount > float(amount)))
      continue;
    return o;
  }
  return nullptr;
}

int32_t VORSK_Main_Decision_AI::count_in_activity(int32_t activity) const {
  int32_t n = 0;
  for (int32_t own : own_objects.ids)
    if (KVO_Static_Object* o = get_object(own); o && o->get_unit_ai() && o->get_unit_ai()->get_current_action() == activity)
      ++n;
  return n;
}

// Picks the object that has lost the largest share of its hit points, not the largest number; on a
// tie the earlier one in the list stays.
KVO_Static_Object* VORSK_Main_Decision_AI::find_most_damaged(int32_t unit_class, int32_t master_id, int) const {
  KVO_Static_Object* best = nullptr;
  int32_t best_damage = -1;
  for (int32_t own : own_objects.ids) {
    KVO_Static_Object* o = get_object(own);
    if (!o || !o->master || !answers_to_ai(o) || o->state == 0) continue;
    const float most = float(o->master->hit_points);
    // Objects at full strength are left out, so null means nothing of this kind is damaged.
    if (o->master->unit_class != unit_class || most <= o->hit_points) continue;
    if (master_id != -1 && o->master->id != master_id) continue;
    // Whole percent, rounded down: 60 left of 150 gives 90 * 100 / 150 = 60. Damage that rounds to
    // 0 still beats the starting -1.
    const int32_t damage = int32_t(most - o->hit_points) * 100 / int32_t(most);
    if (damage > best_damage) best = o, best_damage = damage;
  }
  return best;
}

// Answers 1 for any class outside the list, but 0 for an object that is gone or has no master.
int VORSK_Main_Decision_AI::is_ordinary_class(int32_t id) const {
  KVO_Static_Object* o = get_object(id);
  if (!o || !o->master) return 0;
  for (int32_t c : {6, 18, 23, 24, 25, 26, 27, 29, 30, 31, 41, 42})
    if (o->master->unit_class == c) return 0;
  return 1;
}

// ---- producers ---------------------------------------------------------------------------------

int32_t VORSK_Main_Decision_AI::producer_kind(int32_t master_id) {
  // The kind is the position plus one, so 82 gives 3, and every master not listed shares kind 0.
  // last_producer is saved by kind, so reordering the table would mix up the rotation of saved
  // games.
  static constexpr std::array<int32_t, 9> MASTERS{{87, 12, 82, 104, 45, 84, 49, 101, 109}};
  for (size_t i = 0; i < MASTERS.size(); ++i)
    if (MASTERS[i] == master_id) return int32_t(i) + 1;
  return 0;
}

// Rotates among the buildings of one master that are free to produce. It does not note its choice;
// unless record_producer is called, the next call starts from the same last producer.
KVO_Static_Object* VORSK_Main_Decision_AI::choose_producer(int32_t master_id) {
  std::vector<KVO_Static_Object*> collected;
  for (int32_t own : own_objects.ids) {
    if (collected.size() >= 16) break;
    KVO_Static_Object* o = get_object(own);
    if (!o || !o->master || o->master->id != master_id || o->state != 2 || o->master->type_code != 80) continue;
    auto* ao = dynamic_cast<KVO_Action_Object*>(o);
    KVO_Action* current = ao && ao->get_actions() ? ao->get_actions()->get_current_action() : nullptr;
    // Buildings busy with an action of type 103 or with a production under way are passed over, so
    // the free ones differ from call to call.
    if (current && current->get_type() == 103) continue;
    int16_t proto = -1, progress = 0;
    if (auto* b = dynamic_cast<VORSK_Building_Object*>(o); b && b->get_current_production(proto, progress)) continue;
    collected.push_back(o);
  }
  if (collected.empty()) return nullptr;
  const int32_t last = last_producer[size_t(producer_kind(master_id))];
  // With no last producer, or one that has left the world, the latest building in the list is
  // taken.
  if (last == -1 || !get_object(last)) return collected.back();
  // With 5, 8 and 11 free, a last of 8 gives 11. A last of 11 gives 5, the front, and so does a
  // last that is busy now and not among the free ones.
  for (size_t i = 0; i + 1 < collected.size(); ++i)
    if (collected[i]->id == last) return collected[i + 1];
  return collected.front();
}

// Kinds share one slot each, so this replaces the earlier producer of the same kind. Null gives 0,
// the same answer as a master outside the table.
int32_t VORSK_Main_Decision_AI::record_producer(KVO_Static_Object* o) {
  if (!o || !o->master) return 0;
  const int32_t kind = producer_kind(o->master->id);
  last_producer[size_t(kind)] = o->id;
  return kind;
}

// ---- saved record ------------------------------------------------------------------------------

void VORSK_Main_Decision_AI::save(int handle) const {
  KVO_Stream_Writer w(handle);
  save(w);
}

// The record has no field names, so read_record must take the values in exactly the order and
// width written here.
void VORSK_Main_Decision_AI::save(KVO_Byte_Writer& w) const {
  own_objects.save(w);
  build_ai.save(w);
  construction_ai.save(w);
  diplomacy_ai.save(w);
  emotional_ai.save(w);
  information_ai.save(w);
  resource_ai.save(w);
  strategy_ai.save(w);
  tactical_ai.save(w);
  trade_ai.save(w);
  for (int32_t v : {strategy_counter, spare_word, last_tactical_update_time}) w.i32(v);
  // A game saved before the AI's first update (a recording saves and reloads its start) must
  // still give it: the first spare word carries the pending update and the fresh start, and
  // in bits 2 to 4 the player's own difficulty level + 1 (0: it plays the game's).
  const int32_t own_level = player && player->own_difficulty >= 0 ? (player->own_difficulty + 1) << 2 : 0;
  // A pending first update with a fresh start and own level 3 gives 1 + 2 + (4 << 2) = 19. The
  // fresh start is written only together with the pending update.
  w.i32((first_update_pending == 1 ? 1 | (fresh_start ? 2 : 0) : 0) | own_level);
  // Starts at 1 because word 0 has just been written in its packed form.
  for (size_t i = 1; i < spare_words.size(); ++i) w.i32(spare_words[i]);
  w.i32(coordination_done);
  w.i32(coordinator_amount);
  for (uint8_t v : spare_bytes) w.u8(v);
  for (int32_t v : last_producer) w.i32(v);
}

void VORSK_Main_Decision_AI::read_record(KVO_Byte_Reader& r) {
  // Cleared first, so a record without the pending bit does not run the first update's work again.
  first_update_pending = 0, fresh_start = 0;
  // The chain stops at the first member that fails to load, which leaves the reader out of step;
  // the values read after it mean nothing then, and the reader is marked as failed below.
  bool good = own_objects.load(r) && build_ai.load(r) && construction_ai.load(r) && diplomacy_ai.load(r) && emotional_ai.load(r) &&
              information_ai.load(r) && resource_ai.load(r) && strategy_ai.load(r) && tactical_ai.load(r);
  strategy_counter = r.i32();
  spare_word = r.i32();
  last_tactical_update_time = r.i32();
  for (int32_t& v : spare_words) v = r.i32();
  // Undoes the packing in save: 19 has bit 0 set, fresh start 1 and level 4, which becomes own
  // difficulty 3. Levels 0, 6 and 7 leave the player's difficulty as it is.
  if (spare_words[0] & 1) first_update_pending = 1, fresh_start = (spare_words[0] >> 1) & 1;
  if (const int32_t level = (spare_words[0] >> 2) & 7; player && level >= 1 && level <= 5)
    player->own_difficulty = int8_t(level - 1);
  // The word has been unpacked into its own fields, and save builds it anew from them.
  spare_words[0] = 0;
  coordination_done = r.i32();
  coordinator_amount = r.i32();
  for (uint8_t& v : spare_bytes) v = r.u8();
  for (int32_t& v : last_producer) v = r.i32();
  // Passes a member's failure on to the reader, so that whoever holds it sees the record as bad
  // too; loaded_whole keeps the same verdict here.
  if (!good) r.fail();
  loaded_whole = good && r.ok();
  restore_grid_size();
}

// Without a world or map the size stays as it was, and update calls this again as long as the
// width is 0.
void VORSK_Main_Decision_AI::restore_grid_size() {
  // The grid's size is not saved: a loaded game takes it from the map, or the tiles its
  // units see would go unnoticed.
  if (KVO_Game_World* w = world(); w && w->map) set_grid_size(w->map->width, w->map->height);
}
