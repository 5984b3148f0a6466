// The game's world in a game: its players and Gaia, the game's own set-up of a new game
// (allied starts, the settings summary, victory, game types, bonuses, starting resources
// and ages, score records), its block of saved games, its step, its teams and the ground a
// new object clears.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/kvo_rule_reader.h"
#include "ai/vorsk_information_ai.h"
#include "ai/kvo_rule_script_state.h"
#include "app/core/chat_log.h"
#include "app/core/compressed_stream.h"
#include "app/core/random.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_command.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "scenario/vorsk_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "ui/panel.h"
#include "world/kvo_civilization.h"
#include "world/kvo_effects.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "app/setup_seams.h"
#include <cmath>
#include "world/kvo_task_list.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_world_path_host.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_ai_switch.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

using cs = compressed_stream;

namespace {
VORSK_Game* vgame(basegame* g) { return dynamic_cast<VORSK_Game*>(g); }

// One line of the settings summary: the format's text with its one field filled. The
// format comes from the string table, so only a single %s or %d is taken as a field.
std::string summary_line(int format_id, const std::string& value, int number = 0) {
  const std::string format = world_text(format_id);
  const size_t at = format.find('%');
  if (at == std::string::npos || at + 1 >= format.size() || (format[at + 1] != 's' && format[at + 1] != 'd'))
    return format + " " + value;
  const std::string field = format[at + 1] == 'd' ? std::to_string(number) : value;
  return format.substr(0, at) + field + format.substr(at + 2);
}

int map_type_string(int type) {
  static const std::pair<int, int> table[] = {
      {9, 10875},  {10, 10876}, {11, 10877}, {12, 10878}, {13, 10879}, {14, 10880}, {15, 10902}, {16, 10881},
      {17, 10882}, {18, 10883}, {19, 10884}, {20, 10885}, {21, 10903}, {22, 10886}, {23, 10887}, {24, 10904},
      {25, 10888}, {26, 10889}, {27, 10905}, {29, 10891}, {30, 10892}, {31, 10894}, {32, 10893}, {33, 10895},
      {35, 10897}, {36, 10898}, {37, 10901}, {53, 10899}, {54, 10900}};
  if (type >= 38 && type <= 49) return 13544 + type - 38;
  for (auto [t, id] : table)
    if (t == type) return id;
  return -1;
}

// The player's first object of a prototype in its list's order.
KVO_Static_Object* first_of(const KVO_Player& p, int16_t id) {
  if (p.objects)
    for (KVO_Static_Object* o : p.objects->listed())
      if (o->master && o->master->id == id) return o;
  return nullptr;
}

constexpr int32_t CHAT_LINES = 50;
constexpr int32_t MAX_CHAT_LINE = 1023;   // a chat line is read into 1,024 bytes
}  // namespace

// ---- players ---------------------------------------------------------------------------------

int VORSK_World::create_gaia() {
  if (civilizations.empty() || !civilizations[0] || players.empty()) return 0;
  players[0] = std::make_unique<VORSK_Gaia>(this, civilizations[0].get(), int16_t(0), "GAIA", uint8_t(0));
  return 1;
}

KVO_Player* VORSK_World::create_player(int16_t number, int kind, int civ, const char* name) {
  if (civ < 0 || size_t(civ) >= civilizations.size() || !civilizations[size_t(civ)]) return nullptr;
  return new VORSK_Player(this, civilizations[size_t(civ)].get(), number, name, uint8_t(civ), kind == 4, true);
}

int VORSK_World::create_players(const KVO_New_Game_Settings& settings) {
  basegame* g = game_object;
  for (int32_t i = 1; i < int32_t(players.size()) && i < 9; ++i) {
    if (settings.presence[size_t(i)] == -1) continue;
    // A computer player of the set-up, or a slot of a computer player in a session.
    int kind = settings.computer[size_t(i)] ? 4 : 0;
    if (g)
      for (int slot = 1; slot <= 8; ++slot)
        if (g->get_slot_player(slot) == i && seam::comm_player_state(*g, slot) == 4) kind = 4;
    // The first computer player of the machine that runs them makes the rule engine.
    if (kind == 4 && !rule_system && vorsk_computer_ai_allowed()) {
      KVO_Comm_Handler* handler = command ? command->comm_handler() : nullptr;
      if (!handler || handler->is_host_machine()) create_rule_system();
    }
    const int8_t level = settings.difficulty[size_t(i)];
    new_player_difficulty = kind == 4 && level >= 0 && level <= 4 ? level : -1;
    players[size_t(i)].reset(create_player(int16_t(i), kind, settings.civilization[size_t(i)],
                                           settings.names[size_t(i)].c_str()));
    new_player_difficulty = -1;
  }
  return 1;
}

int32_t VORSK_World::master_has_task(int32_t player, int16_t id, uint8_t kind, int16_t task_class) const {
  const KVO_Player* p = get_player(player);
  const auto* m = p ? dynamic_cast<const KVO_Master_Action_Object*>(p->get_master(id)) : nullptr;
  const KVO_Task_List* list = m ? m->task_list : nullptr;
  if (!list) return 0;
  for (int32_t i = 0; i < list->task_count(); ++i) {
    const KVO_Task* t = list->get_task(i);
    if (t && t->kind == kind && t->action_type == task_class) return 1;
  }
  return 0;
}

// ---- teams -------------------------------------------------------------------------------------

void VORSK_World::assign_teams() {
  if (game_object && game_object->get_teams_locked()) return;
  const int32_t n = std::min<int32_t>(int32_t(players.size()), 9);
  for (int32_t p = 1; p < n; ++p) teams[size_t(p)] = 1;
  uint8_t next = 2;
  for (int32_t p = 1; p < n && next != 1; ++p) {
    KVO_Player* a = get_player(p);
    if (!a || teams[size_t(p)] >= 2 || !a->get_allied_victory()) continue;
    bool found = false;
    for (int32_t q = 1; q < n; ++q) {
      KVO_Player* b = get_player(q);
      if (q == p || !b || teams[size_t(q)] >= 2 || !b->get_allied_victory()) continue;
      if (a->get_diplomacy(q) == STANCE_ALLY && b->get_diplomacy(p) == STANCE_ALLY) {
        teams[size_t(q)] = next;
        found = true;
      }
    }
    if (!found) continue;
    teams[size_t(p)] = next;
    next = next == 5 ? 1 : uint8_t(next + 1);
  }
}

int32_t VORSK_World::get_team(int32_t player) const { return player >= 1 && player <= 8 ? teams[size_t(player)] : -1; }

int32_t VORSK_World::get_team_score(int32_t player) const {
  const KVO_Player* p = player >= 1 ? get_player(player) : nullptr;
  if (!p || !p->victory) return -1;
  return p->victory->get_score_value_by_id(31) + p->victory->get_score_value_by_id(80);
}

int32_t VORSK_World::leads_team(int32_t player) const {
  const int32_t team = get_team(player);
  const int32_t mine = get_team_score(player);
  if (team <= 1 || mine <= 0) return 0;
  for (int32_t q = 1; q < int32_t(players.size()) && q <= 8; ++q) {
    if (q == player || get_team(q) != team) continue;
    const int32_t other = get_team_score(q);
    if (other > mine || (other == mine && q < player)) return 0;
  }
  return 1;
}

// ---- clearing ground ---------------------------------------------------------------------------

void VORSK_World::clear_ground(int32_t player, int16_t id, float x, float y, int remove) {
  KVO_Player* owner = get_player(player);
  const KVO_Master_Static_Object* p = owner ? owner->get_master(id) : nullptr;
  if (!p || !map || (p->x_radius == 0 && p->y_radius == 0)) return;
  const bool editor = game_object && game_object->game_mode == 7;
  std::vector<KVO_Static_Object*> doomed;
  for (int32_t ty = std::max(0, int32_t(y) - 4); ty <= std::min(map->height - 1, int32_t(y) + 4); ++ty)
    for (int32_t tx = std::max(0, int32_t(x) - 4); tx <= std::min(map->width - 1, int32_t(x) + 4); ++tx) {
      KVO_Tile* t = map->get_tile(tx, ty);
      for (int32_t i = 0; i < t->object_count; ++i) {
        KVO_Static_Object* o = t->objects[i];
        if (!o || !o->master || o->master->id == id || o->master->movement_layer == 1) continue;
        const KVO_Master_Static_Object* m = o->master;
        if (!m->placement_pass) {
          const bool dead_tree = m->unit_class == 31 && o->hit_points <= 1.0f;
          const bool small = (p->unit_class == 8 || p->unit_class == 9 || p->unit_class == 10) && m->unit_class == 6;
          if (!dead_tree && !small) continue;
        }
        if (std::fabs(o->x - x) < m->x_radius + p->x_radius && std::fabs(o->y - y) < m->y_radius + p->y_radius)
          doomed.push_back(o);
      }
    }
  for (KVO_Static_Object* o : doomed) {
    if (remove || editor) o->remove_from_map();
    else o->kill();
  }
}

// ---- reset and the step ------------------------------------------------------------------------

void VORSK_World::reset() {
  delete_rule_system();
  KVO_Game_World::reset();
  delete trigger_system;
  trigger_system = nullptr;
}

uint8_t VORSK_World::update() {
  step_seconds = 0;
  const uint8_t state = KVO_Game_World::update();
  if (state == 4) return state;
  if (step_seconds > 0 && trigger_system) trigger_system->update(step_seconds);
  if (command && command->marker_pending) {
    command->marker_pending = 0;
    KVO_Comm_Recorder* rec = the_comm_recorder;
    if (rec && rec->recording > 0) {
      rec->write_snapshot();
    } else if (rec && rec->replaying > 0) {
      skarn_srand(uint32_t(skarn_rand()));
      rec->load_snapshot(false);
    } else {
      skarn_srand(uint32_t(skarn_rand()));
    }
  }
  // Commands recorded after a step's notice lines were carried out between two steps, by a
  // save of the recorded game (below): the replay carries them out here, and goes on as the
  // saved game did.
  if (KVO_Comm_Handler* h = command ? command->comm_handler() : nullptr; h && h->is_replaying() && command->do_commands() > 0) {
    clear_pools();
    number_commands_from_formations();
  }
  return world_state;
}

void VORSK_World::update_alliances() {
  KVO_Game_World::update_alliances();
  if (world_state == 2) return;
  auto* g = dynamic_cast<VORSK_Game*>(game_object);
  if (!g) return;
  // Stance colours follow the new stances at once.
  if (g->get_stance_colors()) g->set_stance_colors(1);
  if (g->game_screen) g->game_screen->set_redraw(2);
}

int VORSK_World::save_game(const char* name, int type, int flag) {
  // A game alone carries out the commands still waiting for the next step before it is
  // saved: the saved game holds no queue, and the orders given just before saving (a
  // player's, or a computer player's of the last step) are then in it, so the game going
  // on and a load of the save are one game. A game being recorded records them here, after
  // the step's records, and its replay carries them out there too. A session's commands
  // are due at their turn on every peer, and a replay's come from its recording, so those
  // wait as they are.
  if (type != 1 && type != 7 && command)
    if (KVO_Comm_Handler* h = command->comm_handler();
        h && h->queue && h->queue->waiting() > 0 && !(h->multiplayer && h->get_dp_interface()) &&
        !h->is_replaying()) {
      // In a recording an empty notice line ends the step's own records: what follows was
      // carried out between two steps.
      if (KVO_Comm_Recorder* rec = the_comm_recorder; rec && rec->recording > 0) rec->write_notice("", -1);
      command->do_commands();
    }
  const int saved = KVO_Game_World::save_game(name, type, flag);
  // No save holds the ghosts' watch lists, nor the path searches each player counted in the
  // last step, on which its formations search first in the next one: the game goes on with
  // them as a load makes them (none counted), and so does a replay of a recording, which
  // starts from a load.
  if (saved) {
    settle_watch_lists(*this);
    for (auto& p : players)
      if (p) p->path_requests = 0;
  }
  // A recording's start is played back without the AI: the game it records goes on as is.
  if (!saved || type == 1 || type == 7) return saved;
  // No save holds the removed objects kept for reuse (a reused one keeps its id, a loaded game
  // makes new ones with new ids), the command counter nor the previous command (an order given
  // again just after the save would be dropped as its repeat here, and sent after a load).
  // Every peer saves a shared game at the same step, so each lets its pools go, numbers its
  // commands as a load would, and the game goes on as a load of the save would.
  clear_pools();
  number_commands_from_formations();
  if (command) command->forget_previous_command();
  if (!vorsk_hosts_game(this)) return saved;
  // No record holds whose tactical turn it is: a loaded game starts the turn afresh.
  ai_token = -1;
  // What the modules draw while they are made and read, a load draws before it seeds the
  // generator from the save: it leaves the shared sequence where the save left it.
  const uint32_t seed = skarn_rand_state();
  for (auto& p : players)
    if (auto* vp = dynamic_cast<VORSK_Player*>(p.get()); vp && vp->computer_player == 1 && vp->ai) vp->reload_ai_record();
  skarn_set_rand_state(seed);
  return saved;
}

int VORSK_World::check_game_over() {
  if (world_state == STATE_RUNNING) run_countdowns();
  return KVO_Game_World::check_game_over();
}

// ---- new games ---------------------------------------------------------------------------------

int VORSK_World::new_game(const KVO_New_Game_Settings& settings, int16_t local) {
  VORSK_Game* g = vgame(game_object);
  VORSK_Game_Settings* gs = g ? &g->game_settings : nullptr;
  reset_game_members();
  teams.fill(1);
  if (gs && gs->is_terminate_the_commander() && gs->get_victory_type() != 11) gs->set_victory(1, 1);
  alliance_colour = 0;
  screen_toggle = 0;
  coordinating_player = 255;
  if (!KVO_Game_World::new_game(settings, local)) return 0;
  const int32_t n = int32_t(players.size());
  const bool scenario = gs && gs->is_scenario_game();
  const bool campaign = gs && gs->is_campaign_game();
  const bool multiplayer = game_object && game_object->is_multiplayer();
  const int game_type = gs ? gs->get_game_type() : 0;
  const int victory_type = gs ? gs->get_victory_type() : 0;
  auto vp = [&](int32_t i) { return dynamic_cast<VORSK_Player*>(get_player(i)); };
  VORSK_Scenario* info = vorsk_scenario();
  // A scenario's players start with its values, stances and objectives.
  if ((scenario || campaign) && info) info->apply_player_settings(1);
  // Allied starts.
  for (int32_t j = 1; j < n; ++j)
    for (int32_t k = 1; k < n; ++k) {
      VORSK_Player* J = vp(j);
      VORSK_Player* K = vp(k);
      if (!J || !K || j == k || !J->is_ally(k)) continue;
      J->set_diplomacy_setting(k, 4);
      if ((!scenario || multiplayer) && (!gs || gs->get_map_type() != 37) && K->is_ally(j) && K->objects) {
        KVO_Static_Object* at = first_of(*K, 109);
        if (!at) at = first_of(*K, 83);
        if (at) J->make_object(332, at->x, at->y, at->z);
      }
    }
  set_chat_groups();
  // The settings summary.
  if (gs && ((!campaign && !scenario) || victory_type != 0)) {
    if (!campaign && !scenario && scenario_info) scenario_info->set_file_name(nullptr);
    std::vector<std::string> lines;
    int heading = -1;
    if (game_type == 1) heading = 9846;
    else if (game_type == 5) heading = 9867;
    else if (game_type == 6) heading = 9868;
    else if (game_type == 7) heading = 9869;
    else if (victory_type == 0 || victory_type == 9) heading = 9820;
    else if (victory_type == 1) heading = 9823;
    else if (victory_type == 7) heading = 9821;
    else if (victory_type == 8) heading = 9822;
    else if (victory_type == 11) heading = 9825;
    if (heading >= 0) lines.push_back(world_text(heading));
    lines.push_back(summary_line(9690, world_text(10611 + gs->get_map_size())));
    if (!scenario) {
      const int id = map_type_string(gs->get_map_type());
      lines.push_back(summary_line(9654, id >= 0 ? world_text(id) : std::string(gs->get_map_script_name())));
    }
    const int tech = gs->get_starting_tech_level();
    lines.push_back(summary_line(9700, world_text(tech == 0 ? 4327 : tech == 1 ? 4206 : 4199 + tech)));
    const int res = gs->get_starting_resources();
    lines.push_back(summary_line(9701, world_text(res == 0 ? 4327 : 9701 + res)));
    lines.push_back(summary_line(9696, world_text(11216 + (game_object ? game_object->get_difficulty() : 0))));
    lines.push_back(summary_line(9705, world_text(gs->get_separate_allies() ? 4004 : 4003)));
    lines.push_back(summary_line(9656, world_text(gs->get_reveal_map() ? 4003 : 4004)));
    lines.push_back(summary_line(9708, world_text(gs->get_no_civ_bonuses() ? 4003 : 4004)));
    if (multiplayer) lines.push_back(summary_line(9659, world_text(game_object->get_cheats_enabled() ? 4003 : 4004)));
    lines.push_back(summary_line(9712, std::to_string(gs->get_population_cap()), gs->get_population_cap()));
    std::string text;
    for (const std::string& l : lines) text = text.empty() ? l : text + "\n" + l;
    if (info) info->set_message(0, text);
  }
  // Victory.
  victory_kind = 4;
  time_limit_on = 0;
  time_left = 0;
  if (victory_type == 11) {
    for (int32_t i = 1; i < n; ++i)
      if (KVO_Player* p = get_player(i)) p->set_allied_victory(0);
    if (game_object) game_object->unlock_teams();
  }
  auto mark_time_warnings = [&] {
    if (time_left < 1000) time_limit_warnings[1] = 1;
    if (time_left < 500) time_limit_warnings[0] = 1;
  };
  if (game_type == 5) {
    if (info) info->clear_victory_settings(1);
    set_up_ruin();
    victory_kind = 0;
    ruin_count = 1;
  } else if (game_type == 7) {
    if (info) info->clear_victory_settings(1);
    victory_kind = 0;
    set_up_defended_monument();
  } else if (game_type == 6) {
    if (info) info->clear_victory_settings(1);
    for (int32_t m = 1; m < n; ++m) {
      KVO_Player* p = get_player(m);
      if (!p) continue;
      if (game_object) game_object->set_team(m - 1, 1);
      for (int16_t id : {72, 117, 155, 487, 488})
        if (KVO_Master_Static_Object* proto = p->get_master(id)) proto->availability_lock = 1;
      for (int32_t other = 0; other < n; ++other) p->set_diplomacy(other, STANCE_ALLY);
      p->set_allied_victory(0);
    }
    if (game_object) game_object->lock_teams();
    victory_kind = 0;
  } else if (!(campaign || scenario) || victory_type != 0) {
    if (info) info->clear_victory_settings(0);
    auto flag = [&] {
      if (info) info->set_allied_victory(1);
    };
    const int value = gs ? gs->get_victory_value() : 0;
    switch (victory_type) {
      case 1: victory_kind = 1, flag(); break;
      case 2: case 3: case 4: case 5: case 6:
        if (info) info->set_victory_value(victory_type - 1, value);
        break;
      case 7: victory_kind = 2, flag(); break;
      case 8: victory_kind = 3, flag(); break;
      case 10: break;
      default: victory_kind = 0, flag(); break;
    }
    if (victory_type == 7) {
      time_limit_on = 1;
      time_left = float(value);
      mark_time_warnings();
    }
    if (victory_type == 8)
      for (int32_t i = 1; i < n; ++i)
        if (KVO_Player* p = get_player(i); p && p->victory) p->victory->add_team_score(0, value, 0);
  } else if (info) {
    switch (info->get_victory_type()) {
      case 1: victory_kind = 1; break;
      case 2:
        victory_kind = 3;
        for (int32_t i = 1; i < n; ++i)
          if (KVO_Player* p = get_player(i); p && p->victory) p->victory->add_team_score(0, info->get_victory_value_a(), 0);
        break;
      case 3:
        victory_kind = 2;
        time_limit_on = 1;
        time_left = float(info->get_victory_value_b());
        mark_time_warnings();
        break;
      default: victory_kind = 0; break;
    }
  }
  lumicore_count = 0;
  if (game_type < 5 || game_type > 7)
    for (auto& p : players)
      if (p && p->objects)
        for (KVO_Static_Object* o : p->objects->listed())
          if (o->master && o->master->id == 285) ++lumicore_count;
  // Bonuses.
  const bool bonuses_off = (gs && gs->get_no_civ_bonuses()) || (info && info->get_extra_value(2));
  if (!bonuses_off && effects)
    for (int32_t i = 1; i < n; ++i) {
      KVO_Player* p = get_player(i);
      if (!p) continue;
      if (p->tech_tree_effect >= 0) effects->apply(int16_t(p->tech_tree_effect), p);
      if (gs && gs->get_no_team_bonuses()) continue;
      std::vector<bool> marked(civilizations.size(), false);
      for (int32_t j = 0; j < n; ++j) {
        KVO_Player* q = get_player(j);
        if (q && (j == i || p->is_ally(j)) && size_t(q->civilization) < marked.size()) marked[size_t(q->civilization)] = true;
      }
      for (size_t c = 1; c < marked.size(); ++c)
        if (marked[c] && civilizations[c] && civilizations[c]->team_bonus_effect != -1)
          effects->apply(civilizations[c]->team_bonus_effect, p);
    }
  // Starting resources.
  const int setting = gs ? gs->get_starting_resources() : 1;
  static const float bonus[4][4] = {{200, 200, 200, 100}, {200, 200, 200, 100}, {500, 500, 400, 300},
                                    {1000, 1000, 800, 700}};
  for (int32_t i = 1; i < n; ++i) {
    KVO_Player* p = get_player(i);
    if (!p) continue;
    auto base = [&](int r) { return p->attribute(91 + r); };
    if (setting >= 1 && setting <= 3) {
      for (int r = 0; r < 4; ++r) p->set_attribute(int16_t(r), base(r) + bonus[setting][r]);
    } else if (setting == 0 && !scenario) {
      for (int r = 0; r < 4; ++r) p->set_attribute(int16_t(r), base(r) + bonus[0][r]);
    } else if (setting == 0 && multiplayer) {
      const KVO_Civilization* civ = size_t(p->civilization) < civilizations.size() ? civilizations[size_t(p->civilization)].get() : nullptr;
      for (int r = 0; r < 4; ++r)
        p->set_attribute(int16_t(r), p->attribute(r) + (civ && civ->attributes.size() > size_t(91 + r) ? civ->attributes[size_t(91 + r)] : 0));
    } else if (setting == 0 && game_object && game_object->get_difficulty() == 0 && p->is_computer_player()) {
      for (int r = 0; r < 4; ++r) p->set_attribute(int16_t(r), p->attribute(r) + base(r));
    }
    if (gs && gs->get_map_type() == 37) {
      if (p->attribute(1) < 475) p->set_attribute(1, 475);
      p->set_attribute(2, p->attribute(2) + 100);
    }
    static const float death_match[4] = {20000, 20000, 5000, 10000};
    static const float commander[4] = {500, 500, 150, 0};
    if (game_type == 2)
      for (int r = 0; r < 4; ++r) p->set_attribute(int16_t(r), base(r) + death_match[r]);
    if (game_type == 1)
      for (int r = 0; r < 4; ++r) p->set_attribute(int16_t(r), base(r) + commander[r]);
  }
  // Starting ages.
  if (game_type != 7 && gs) {
    const int level = gs->get_starting_tech_level();
    const int code = level == 3 ? 60 : level == 4 ? 61 : level == 5 ? 63 : level == 6 ? 39 : 0;
    if (code)
      for (int32_t i = 1; i < n; ++i)
        if (VORSK_Player* p = vp(i)) p->set_starting_age(code);
  }
  for (int slot = 0; slot < 9; ++slot) teams[size_t(slot)] = uint8_t(game_object ? game_object->get_team(slot) : 1);
  // Population and score records.
  for (int32_t i = 1; i < n; ++i) {
    VORSK_Player* p = vp(i);
    if (!p) continue;
    if (!scenario) p->set_attribute(32, p->attribute(32) + float(gs ? gs->get_population_cap() : 0));
    p->set_attribute(33, 0.0f);
    p->set_attribute(30, 500.0f);
    p->set_attribute(45, 1.0f);
    add_score_records(*p);
    p->record_start_sample();
  }
  take_rule_files();
  if (!trigger_system) trigger_system = new VORSK_Trigger_System(this);
  refresh_indexes();
  register_gaia_passability();
  VORSK_Information_AI::plan_wall_lines(*this);
  return 1;
}

void VORSK_World::register_gaia_passability() {
  KVO_World_Movement* mv = world_movement(this);
  KVO_Player* gaia = get_player(0);
  if (!mv || !mv->trees || !gaia) return;
  for (int16_t id : {83, 13}) {
    const KVO_Master_Static_Object* m = gaia->get_master(id);
    if (m && m->terrain_restriction >= 0 && size_t(m->terrain_restriction) < restriction_factors.size() &&
        !restriction_factors[size_t(m->terrain_restriction)].empty())
      mv->trees->add_tree(restriction_factors[size_t(m->terrain_restriction)]);
  }
}

void VORSK_World::add_score_records(KVO_Player& p) {
  KVO_Victory_Conditions* v = p.victory.get();
  if (!v) return;
  auto attr = [&](uint8_t c, uint8_t id, int32_t a, int32_t s, int32_t pts) { v->add_score_attribute(c, id, a, s, pts); };
  attr(0, 31, 170, 5, 1);
  attr(0, 0, 20, 1, 0);
  attr(0, 88, 154, 1, 0);
  for (uint8_t k = 49; k <= 56; ++k) attr(0, k, k + 20, 1, 0);
  attr(0, 80, 172, 1, 0);
  attr(0, 1, 43, 1, 0);
  attr(0, 89, 155, 1, 0);
  for (uint8_t k = 64; k <= 71; ++k) attr(0, k, k + 54, 1, 0);
  v->add_score_highest(0, 3, 40, 1, 0);
  attr(0, 10, 41, 1, 0);
  attr(1, 24, 0, 10, 1);
  attr(1, 25, 1, 10, 1);
  attr(1, 26, 2, 10, 1);
  attr(1, 4, 3, 10, 1);
  for (uint8_t k = 84; k <= 87; ++k) attr(1, k, 166 + (k - 84), 1, 0);
  attr(1, 28, 101, 1, 0);
  attr(1, 29, 98, 5, 1);
  v->add_score_difference(1, 9, 175, 171, 10, 1);
  attr(1, 91, 53, 1, 0);
  for (uint8_t k = 33; k <= 40; ++k) attr(1, k, 102 + (k - 33), 1, 0);
  attr(1, 32, 171, 1, 0);
  v->add_score_highest(5, 6, 37, 1, 0);
  v->add_score_best(5, 5, 37, 1, 0);
  attr(5, 13, 7, 1, 0);
  attr(5, 81, 173, 1, 0);
  attr(5, 83, 174, 1, 0);
  attr(5, 27, 100, 1, 0);
  attr(5, 22, 45, 1, 0);
  attr(5, 123, 184, 5, 1);
  attr(3, 30, 99, 5, 1);
  attr(3, 17, 21, 1, 0);
  attr(3, 7, 22, 1, 10);
}

int VORSK_World::prepare_new_map(const KVO_New_Game_Settings& settings, int32_t seed) {
  const int ok = KVO_Game_World::prepare_new_map(settings, seed);
  lumicore_flags.fill(0);
  time_limit_warnings.fill(0);
  ruin_warnings.fill(0);
  ruin_time_left = 5500.0f;
  VORSK_Game* g = vgame(game_object);
  const int cap = g ? g->game_settings.get_population_cap() : 75;
  for (size_t i = 1; i < players.size(); ++i) {
    KVO_Player* p = players[i].get();
    if (!p) continue;
    const float start[4] = {200, 200, 100, 100};
    for (int r = 0; r < 4; ++r) p->set_attribute(int16_t(r), start[r]);
    if (p->attribute(32) < 25) p->set_attribute(32, float(cap));
  }
  if (!trigger_system) trigger_system = new VORSK_Trigger_System(this);
  return ok;
}

// ---- saved games -------------------------------------------------------------------------------

int VORSK_World::write_state(int h, int flag) {
  VORSK_Game* g = vgame(game_object);
  const VORSK_Game_Settings* gs = g ? &g->game_settings : nullptr;
  // The computer players' rule engine and its rule-script state, on the machine that has them.
  const bool rules = rule_system && rule_context;
  cs::write_i32(h, rules ? 1 : 0);
  if (rules) {
    rule_system->save(h);
    save_ai_rule_system(*rule_context, h);
  }
  if (!KVO_Game_World::write_state(h, flag)) return 0;
  cs::write_i32(h, victory_kind);
  cs::write_i32(h, lumicore_count);
  cs::write_i32(h, ruin_count);
  cs::write_u8(h, time_limit_on);
  cs::write_f32(h, time_left);
  cs::write_u8(h, alliance_colour);
  cs::write_u8(h, screen_toggle);
  cs::write_u8(h, coordinating_player);
  const VORSK_Market_Block& m = market;
  for (float v : {m.one_a, m.lowest_price, m.highest_price, m.step, m.price_1, m.price_0, m.price_2, m.one_b})
    cs::write_f32(h, v);
  cs::write_i32(h, m.net_1);
  cs::write_f32(h, m.activity_1);
  cs::write_i32(h, m.net_2);
  cs::write_f32(h, m.activity_2);
  cs::write_i32(h, m.net_0);
  cs::write_f32(h, m.activity_0);
  for (int32_t v : m.zeros) cs::write_i32(h, v);
  for (int32_t v : m.base) cs::write_i32(h, v);
  cs::write_u8(h, uint8_t(gs && gs->is_death_match()));
  cs::write_u8(h, uint8_t(gs && gs->is_terminate_the_commander()));
  for (uint8_t v : {lumicore_flags[0], lumicore_flags[1], lumicore_flags[2], time_limit_warnings[0],
                    time_limit_warnings[1], ruin_warnings[0], ruin_warnings[1]})
    cs::write_u8(h, v);
  cs::write_f32(h, ruin_time_left);
  if (trigger_system) trigger_system->write(h);
  else VORSK_Trigger_System(this).write(h);
  for (uint8_t t : teams) cs::write_u8(h, t);
  cs::write_i32(h, gs ? gs->get_reveal_map() : 0);
  cs::write_i32(h, game_object ? game_object->get_fog_of_war() : 0);
  cs::write_i32(h, gs ? gs->get_map_size() : 0);
  cs::write_i32(h, gs ? gs->get_population_cap() & 0xFF : 0);
  cs::write_u8(h, uint8_t(gs ? gs->get_game_type() : 0));
  cs::write_u8(h, uint8_t(game_object ? game_object->get_teams_locked() : 0));
  // The chat log; a session save carries none.
  const chat_log* chat = the_chat_log;
  if (flag || !chat) {
    cs::write_i32(h, 0);
    return 1;
  }
  const int32_t index = chat->get_position();
  const bool wrapped = chat->has_wrapped() != 0;
  cs::write_i32(h, wrapped ? CHAT_LINES : index + 1);
  auto line = [&](int32_t i, bool with_end) {
    const char* text = chat->get_line(i);
    if (!text) {
      cs::write_i32(h, 0);
      return;
    }
    const uint32_t n = uint32_t(std::strlen(text)) + (with_end ? 1 : 0);
    cs::write_i32(h, int32_t(n));
    cs::write(h, text, n);
  };
  if (wrapped)
    for (int32_t i = index + 1; i < CHAT_LINES; ++i) line(i, false);
  for (int32_t i = 0; i <= index; ++i) line(i, true);
  return 1;
}

bool VORSK_World::read_saved_rules(int h, KVO_Game_World* world, KVO_Rule_Reader*& engine,
                                   KVO_Rule_Script_State*& state) {
  engine = nullptr;
  state = nullptr;
  const int32_t rules = cs::read_i32(h);
  if (stream_read_failed || (rules != 0 && rules != 1)) return false;
  if (!rules) return true;
  // A saved game may come from a peer: the engine's record is checked, not trusted.
  engine = new KVO_Rule_Reader(h);
  if (!engine->ok) return false;
  state = load_ai_rule_system(h, world, engine);
  return state != nullptr;
}

int VORSK_World::read_state(int h, int flag) {
  VORSK_Game* g = vgame(game_object);
  VORSK_Game_Settings* gs = g ? &g->game_settings : nullptr;
  if (g)
    for (int slot = 0; slot < 9; ++slot) g->clear_player_countdown(slot);
  delete_rule_system();
  if (!read_saved_rules(h, this, rule_system, rule_context)) return 0;
  const bool rules = rule_system != nullptr;
  if (!KVO_Game_World::read_state(h, flag)) return 0;
  victory_kind = cs::read_i32(h);
  lumicore_count = cs::read_i32(h);
  ruin_count = cs::read_i32(h);
  time_limit_on = cs::read_u8(h);
  time_left = cs::read_f32(h);
  alliance_colour = cs::read_u8(h);
  screen_toggle = cs::read_u8(h);
  coordinating_player = cs::read_u8(h);
  VORSK_Market_Block& m = market;
  for (float* v : {&m.one_a, &m.lowest_price, &m.highest_price, &m.step, &m.price_1, &m.price_0, &m.price_2, &m.one_b})
    *v = cs::read_f32(h);
  m.net_1 = cs::read_i32(h);
  m.activity_1 = cs::read_f32(h);
  m.net_2 = cs::read_i32(h);
  m.activity_2 = cs::read_f32(h);
  m.net_0 = cs::read_i32(h);
  m.activity_0 = cs::read_f32(h);
  for (int32_t& v : m.zeros) v = cs::read_i32(h);
  for (int32_t& v : m.base) v = cs::read_i32(h);
  const uint8_t death_match = cs::read_u8(h), commander = cs::read_u8(h);
  if (gs && death_match) gs->set_game_type(2);
  if (gs && commander) gs->set_game_type(1);
  for (uint8_t* v : {&lumicore_flags[0], &lumicore_flags[1], &lumicore_flags[2], &time_limit_warnings[0],
                     &time_limit_warnings[1], &ruin_warnings[0], &ruin_warnings[1]})
    *v = cs::read_u8(h);
  ruin_time_left = cs::read_f32(h);
  delete trigger_system;
  trigger_system = new VORSK_Trigger_System(h, this);
  trigger_system->resume_at(time);
  for (uint8_t& t : teams) t = cs::read_u8(h);
  const int32_t reveal = cs::read_i32(h), fog = cs::read_i32(h), size = cs::read_i32(h), cap = cs::read_i32(h);
  const uint8_t type = cs::read_u8(h), locked = cs::read_u8(h);
  if (gs) {
    gs->set_reveal_map(reveal);
    gs->map_size = size;
    gs->set_population_cap(cap);
    gs->set_game_type(type);
  }
  if (game_object) {
    game_object->set_fog_of_war(fog);
    if (locked) game_object->lock_teams();
  }
  const int32_t lines = cs::read_i32(h);
  if (lines < 0 || lines > CHAT_LINES) return 0;
  if (the_chat_log && !flag) the_chat_log->clear();
  for (int32_t i = 0; i < lines && !stream_read_failed; ++i) {
    const int32_t n = cs::read_i32(h);
    if (n < 0 || n > (1 << 20)) return 0;
    std::string text(size_t(n), '\0');
    if (n > 0) cs::read(h, text.data(), uint32_t(n));
    text.resize(std::strlen(text.c_str()));
    // A line is at most 1,023 characters; a longer one is damage or a hostile file.
    if (text.empty() || text.size() > size_t(MAX_CHAT_LINE)) continue;
    if (the_chat_log) the_chat_log->add_message(nullptr, text.c_str(), -1, 2, true);
  }
  if (stream_read_failed) return 0;
  // The rules keep what they were compiled with; the shared words are registered again (the
  // stored ids must name them) and only the game's settings are taken again.
  if (rules && !register_rule_words()) return 0;
  define_rule_symbols();
  register_gaia_passability();
  return 1;
}
