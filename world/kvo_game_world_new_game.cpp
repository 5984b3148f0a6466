// New games of the engine world: the settings turned into an emptied, seeded world with a
// map, Gaia and the players, their alliances by team and their colours, and then the map
// generated from its random map script; and the editor's empty map.
//
// Every draw of the shared random sequence here is made in a fixed order, so that every
// machine of a game starts from the same random value.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "app/basegame.h"
#include "app/core/program_info.h"
#include "app/core/random.h"
#include "app/setup_seams.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "scenario/random_map/kvo_random_map_module.h"
#include "units/groups/kvo_formation.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_world_path_host.h"
#include "world/kvo_air_obstruction_index.h"
#include "world/kvo_civilization.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"

// Returns both registries to the state of a fresh world; new_game() calls it before reset(), and
// the loading code calls it as well. The formations and paths are owned by their lists and are
// deleted here, so no pointer to one may be kept across this call.
void KVO_Game_World::empty_registries() {
  // Formations first: a moving one gives its path back to the registry as it goes.
  for (KVO_Formation* f = formation_head->next; f != formation_head;) {
    // The link is read before the delete, since it goes with the node.
    KVO_Formation* n = f->next;
    delete f;
    f = n;
  }
  // The head is a sentinel that links to itself when the list is empty, so a walk that starts at
  // head->next ends at once.
  formation_head->next = formation_head->prev = formation_head;
  formation_count = 0;
  next_formation_id = 1;
  for (KVO_Path* p = path_head->next; p != path_head;) {
    KVO_Path* n = p->next;
    delete p;
    p = n;
  }
  path_head->next = path_head->prev = path_head;
  path_count = 0;
  next_path_id = 1;
  // The move orders' numbers are saved with them: a game numbers them from the start, as
  // every peer's does, whatever games this program played before (a load takes the saved
  // counter).
  KVO_Move_Order::id_counter = 0;
}

// Needed whenever the terrain was laid or replaced, because the class tables of both indexes are
// filled from it. Without a map it does nothing.
void KVO_Game_World::refresh_indexes() {
  if (!map) return;
  if (map->ground_index) map->ground_index->fill_terrain_classes();
  if (map->air_index) map->air_index->fill_terrain_classes();
  // The movement searches bind to the new map when they are next asked for.
  world_movement(this);
}

// Picks a name that no file in the save folder bears yet, counting autosave_counter up until one
// is free. The month counts from 0 and the year from 1900, as std::tm holds them: 5 March 2024
// with counter 1 gives month 2, day 5 and year 124.
void KVO_Game_World::make_autosave_name() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string folder =
      game_object && game_object->prog_info ? game_object->prog_info->folder(program_info::SAVEGAME_FOLDER) : "";
  char name[100];
  do {
    ++autosave_counter;
    std::snprintf(name, sizeof name, "Auto-save %2d-%2d-%2d %d.gax", local.tm_mon, local.tm_mday, local.tm_year,
                  autosave_counter);
  } while (platform::file_exists(folder + name));
  autosave_name = name;
  save_countdown = 0;
}

// Gaia holds slot 0 and uses civilization 0. Returns 0 and leaves the slot as it was if either is
// lacking.
int KVO_Game_World::create_gaia() {
  if (civilizations.empty() || !civilizations[0] || players.empty()) return 0;
  players[0] = std::make_unique<KVO_Player>(this, civilizations[0].get(), int16_t(0), "GAIA", uint8_t(0), true);
  return 1;
}

// Fills slots 1 to 8 as far as the player list reaches. A slot with presence -1 or without a
// loaded civilization stays null, which is why loops over the players test each pointer.
int KVO_Game_World::create_players(const KVO_New_Game_Settings& settings) {
  for (int32_t i = 1; i < int32_t(players.size()) && i < 9; ++i) {
    if (settings.presence[size_t(i)] == -1) continue;
    const size_t civ = settings.civilization[size_t(i)];
    if (civ >= civilizations.size() || !civilizations[civ]) continue;
    players[size_t(i)] = std::unique_ptr<KVO_Player>(
        create_player(int16_t(i), 0, int32_t(civ), settings.names[size_t(i)].c_str()));
  }
  return 1;
}

// The caller owns the player returned. Only kind 0 is made; another kind or a civilization that is
// not loaded gives null.
KVO_Player* KVO_Game_World::create_player(int16_t number, int kind, int civilization, const char* name) {
  if (kind != 0 || civilization < 0 || size_t(civilization) >= civilizations.size() || !civilizations[size_t(civilization)])
    return nullptr;
  return new KVO_Player(this, civilizations[size_t(civilization)].get(), number, name, uint8_t(civilization), true);
}

// Two passes, so that a wish is met before free colours are dealt out. With three players wishing
// 2, 2 and -1, the first pass gives player 1 colour 2; the second gives player 2 colour 0 and
// player 3 colour 1, the lowest still free.
void KVO_Game_World::set_player_colors(const KVO_New_Game_Settings& settings) {
  const int32_t count = int32_t(players.size());
  const int32_t n = std::min<int32_t>(settings.player_count, count + 1);
  std::array<bool, 256> taken{};
  std::array<bool, 9> done{};
  for (int32_t i = 1; i < count && i < 9; ++i) {
    const int16_t c = settings.color[size_t(i)];
    if (i - 1 < n && c >= 0 && c < 256 && !taken[size_t(c)] && players[size_t(i)]) {
      players[size_t(i)]->set_color(c);
      taken[size_t(c)] = true;
      done[size_t(i)] = true;
    }
  }
  for (int32_t i = 1; i < count && i < 9; ++i) {
    if (done[size_t(i)] || !players[size_t(i)]) continue;
    // At most seven colours are taken by the other players, so the search stops at 7 or below.
    size_t c = 0;
    while (c < taken.size() && taken[c]) ++c;
    players[size_t(i)]->set_color(int32_t(c));
    taken[c] = true;
  }
  if (count > 0 && players[0]) players[0]->set_color(6);
}

void KVO_Game_World::set_default_player_colors() {
  std::array<bool, 256> taken{};
  for (size_t i = 1; i < players.size(); ++i) {
    if (!players[i]) continue;
    size_t c = 0;
    while (c < taken.size() && taken[c]) ++c;
    players[i]->set_color(int32_t(c));
    taken[c] = true;
  }
  if (!players.empty() && players[0]) players[0]->set_color(6);
}

// The world owns the record: the old one is deleted, and pointers to it end here.
KVO_Scenario* KVO_Game_World::new_scenario_info() {
  delete scenario_info;
  scenario_info = new KVO_Scenario(this);
  return scenario_info;
}

KVO_Scenario* KVO_Game_World::load_scenario_info(int handle) {
  delete scenario_info;
  scenario_info = new KVO_Scenario(handle, this, 0);
  return scenario_info;
}

// Expects the players to exist already, as new_game() makes them first. Returns 0 if the generator
// fails, before any of the later draws.
int KVO_Game_World::generate_map(const KVO_New_Game_Settings& settings) {
  world_update_counter = 0;
  set_player_colors(settings);
  new_scenario_info();
  random_value = skarn_rand();
  {
    // A large map takes a while: in a session the generator answers the peers between its
    // steps so that no one times out waiting; a game alone has no one to answer.
    KVO_Comm_Handler* handler = command ? command->comm_handler() : nullptr;
    const bool session = game_object && game_object->is_multiplayer() && handler;
    // The callback is bound to this block, so it is in place only while the generator runs.
    Random_Map_Poll_Scope poll(session ? std::function<void()>([handler] { handler->poll_messages(); })
                                       : std::function<void()>());
    if (map && !map->generate_random_map(settings.map_width, settings.map_height, settings.map_script.c_str(), 0, -1))
      return 0;
  }
  refresh_indexes();
  // Both draws count although the second overwrites the first: each moves the shared sequence on,
  // and dropping one would shift every later value.
  random_value = skarn_rand();
  random_value = skarn_rand();
  // Three quiet rounds settle what the placed objects see and count.
  const int16_t local = local_player;
  // No player has number -1, so none is the local one during these rounds; the real number is put
  // back afterwards.
  local_player = -1;
  for (int round = 0; round < 3; ++round) {
    ++world_update_counter;
    for (auto& p : players)
      if (p) {
        p->update();
        // Emptied after each update, so the tiles listed in one round do not pile up into the
        // next.
        if (p->explored_tiles) p->explored_tiles->clear();
      }
  }
  local_player = local;
  random_value = skarn_rand();
  return 1;
}

// Returns 0 as soon as the scenario, campaign or random map fails, before the world is set
// running; the caller must not go on with such a world.
int KVO_Game_World::new_game(const KVO_New_Game_Settings& settings, int16_t local) {
  world_update_counter = 0;
  if (game_object) game_object->set_pause(0, 0);
  empty_registries();
  ai_token = -1;
  reset();
  world_state = STATE_SETTING_UP;
  teams_locked = game_object ? game_object->get_teams_locked() : 0;
  local_player = local;
  // Seed.
  int32_t seed = settings.fixed_seed;
  KVO_Comm_Handler* handler = command ? command->comm_handler() : nullptr;
  // In a session the handler's seed overrides the fixed one. Alone, a fixed seed is used as given,
  // and -1 asks for a drawn one.
  if (game_object && game_object->is_multiplayer() && handler) seed = handler->get_random_seed();
  else if (seed == -1) seed = skarn_rand();
  random_value = seed;
  skarn_srand(uint32_t(seed));
  game_seed = seed;
  // The shared draws, in this order.
  random_value = skarn_rand();
  // One more than the players, for Gaia. The clamp below keeps 1 to 9 slots, so Gaia's is there
  // even with a player count of 0.
  const int32_t count = settings.player_count + 1;
  if (map) map->new_map(settings.map_width, settings.map_height);
  random_value = skarn_rand();
  // Clearing first destroys the former players; a resize alone would keep them in their slots.
  players.clear();
  players.resize(size_t(std::clamp(count, 1, 9)));
  create_gaia();
  random_value = skarn_rand();
  create_players(settings);
  random_value = skarn_rand();
  // Team alliances.
  basegame* g = game_object;
  // A scenario played alone is left out, unless the cheat override is on outside a campaign.
  const bool teams = g && (!g->is_scenario_game() || g->is_multiplayer() ||
                           (g->get_cheat_override() && !g->is_campaign_game()));
  if (teams) {
    auto state = [&](int slot) { return seam::comm_player_state(*g, slot); };
    auto ally = [&](int i, int j) {
      // Sets only the stance of i towards j; the loops visit both orders, which makes the alliance
      // mutual. Slots that share one player are passed over.
      const int a = g->get_slot_player(i), b = g->get_slot_player(j);
      KVO_Player* pa = get_player(a);
      if (a == b || a <= 0 || b <= 0 || !pa) return;
      pa->set_diplomacy(b, STANCE_ALLY);
      pa->set_allied_victory(1);
    };
    bool participant = false;
    for (int i = 1; i <= 8; ++i) {
      const int si = state(i);
      if (si != 2 && si != 4) continue;
      // Teams are indexed from 0 and slots from 1. A team of 1 or less means none: slots 1 and 2
      // both on team 3 become allies, both on team 1 do not.
      const int t = g->get_team(i - 1);
      if (si == 2 || t > 1) participant = true;
      if (t <= 1) continue;
      for (int j = 1; j <= 8; ++j) {
        const int sj = state(j);
        if ((sj == 2 || sj == 4) && g->get_team(j - 1) == t) ally(i, j);
      }
    }
    // Slots in state 4 without a team ally with each other, but only if some slot is in state 2 or
    // on a real team. With slot 1 in state 2 and slots 2 and 3 in state 4, all on team 1, slots 2
    // and 3 become allies.
    if (participant)
      for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j)
          if (state(i) == 4 && g->get_team(i - 1) <= 1 && state(j) == 4 && g->get_team(j - 1) <= 1) ally(i, j);
  }
  // Clock.
  time = previous_time = step = 0;
  last_real_time = 0;
  game_speed = g ? (g->is_multiplayer() ? g->get_mp_game_speed() : g->get_game_speed()) : 1.5f;
  step_seconds = 0;
  hold_clock = 0;
  first_update_mark = 0;
  // The map: a scenario, a campaign scenario or a generated random map.
  bool generated = false;
  // A scenario name takes precedence over the campaign flag.
  if (!settings.scenario_name.empty()) {
    if (!load_scenario(settings.scenario_name.c_str(), settings)) return 0;
  } else if (settings.campaign) {
    if (!load_campaign_scenario(settings)) return 0;
  } else {
    if (!generate_map(settings)) return 0;
    generated = true;
  }
  for (auto& p : players)
    if (p) p->place_start_objects();
  world_state = STATE_RUNNING;
  random_value = skarn_rand();
  const std::string none = world_text(10107);
  // Only a generated map has its players' AI set up here.
  if (generated)
    for (size_t i = 1; i < players.size(); ++i)
      if (players[i])
        players[i]->setup_computer_player_ai(none.c_str(), none.c_str(), none.c_str(), 0, settings.computer_value);
  make_autosave_name();
  // Generated maps were indexed before their objects settled; for a scenario this is the first
  // refresh made here.
  refresh_indexes();
  return 1;
}

// Unlike new_game(), makes no shared draws, sets no team alliances and leaves the world in the
// setting-up state. A seed of 0 is replaced by the handler's, or stays 0 without one.
int KVO_Game_World::prepare_new_map(const KVO_New_Game_Settings& settings, int32_t seed) {
  world_update_counter = 0;
  world_state = STATE_SETTING_UP;
  reset();
  local_player = 0;
  KVO_Comm_Handler* handler = command ? command->comm_handler() : nullptr;
  if (seed == 0 && handler) seed = handler->get_random_seed();
  random_value = seed;
  skarn_srand(uint32_t(seed));
  if (map) {
    map->new_map(settings.map_width, settings.map_height);
    map->reset_tiles(settings.fill_terrain, 1);
  }
  players.clear();
  players.resize(size_t(std::clamp(settings.player_count + 1, 1, 9)));
  create_gaia();
  create_players(settings);
  time = previous_time = step = 0;
  last_real_time = 0;
  game_speed = 1.5f;
  hold_clock = 0;
  step_seconds = 0;
  if (!settings.scenario_name.empty()) {
    if (!load_scenario(settings.scenario_name.c_str(), settings)) return 0;
  } else {
    set_player_colors(settings);
    new_scenario_info();
  }
  for (auto& p : players)
    if (p) p->reveal_map();
  return 1;
}
