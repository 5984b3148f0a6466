// The computer player: the AI's set-up (city plan, rule set, difficulty, diplomacy values,
// learning data), the take-over of a human player's place, the debug status lines and the
// thin operations through which the game reaches the AI.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "ai/kvo_rule_script_state.h"
#include "ai/vorsk_main_decision_ai.h"
#include "app/basegame.h"
#include "app/core/kvo_game_info.h"
#include "app/core/random.h"
#include "app/setup_seams.h"
#include "app/vorsk_game.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_visible_map.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {
// The set-up compares the names it is given with this text, so a choice equal to it counts as no
// choice. The buffer starts zeroed, so it holds a terminated string even when there is no game to
// copy from.
std::string none_text(basegame* g) {
  char buffer[64] = {};
  if (g) g->copy_string(10107, buffer, sizeof buffer);
  return buffer;
}
// Text beyond 1023 characters is cut off, since vsnprintf keeps the last byte for the terminator.
// The result is a string of its own, so it outlives the local buffer.
std::string format(const char* f, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, f);
  std::vsnprintf(buffer, sizeof buffer, f, args);
  va_end(args);
  return buffer;
}
}  // namespace

void VORSK_Player::log_ai(const char* line) {
  if (ai && line) ai->log_history(line);
}

// One random number is drawn before anything else and becomes the new seed at the end, with or
// without an AI. However many numbers the set-up uses in between, the game's random sequence
// therefore continues from the same point.
void VORSK_Player::setup_computer_player_ai(const char*, const char* city_plan, const char* rule_set,
                                            int32_t personality, int32_t) {
  const int32_t r = skarn_rand();
  if (ai) {
    basegame* g = world ? world->game_object : nullptr;
    const std::string none = none_text(g);
    std::string plan = city_plan ? city_plan : "";
    // Both a null plan and the "none" text lead to the plan name NONE. The null test is needed
    // because a null was turned into an empty string above, which need not equal the "none" text.
    if (city_plan && plan != none) {
      log_ai(format("Loading city plan=%s.", plan.c_str()).c_str());
    } else {
      log_ai("Loading no city plan (influence placement will be used).");
      plan = "NONE";
    }
    const int32_t w = world && world->map ? world->map->width : 0, h = world && world->map ? world->map->height : 0;
    ai->load_city_plan(plan, w, h);
    ai->set_grid_size(w, h);
    const std::string folder = g && g->prog_info ? g->prog_info->folder(program_info::AI_FOLDER) : "";
    VORSK_Game* vg = game();
    // Slots are numbered from 0 and players from 1, so player 3 reads slot_names[2]. Player 0 and
    // numbers above 9 have no slot and get an empty name.
    const std::string slot_name = vg && player_number >= 1 && player_number <= 9 ? vg->slot_names[player_number - 1] : "";
    // Names from the settings, the slots and scenarios are outside data: only a plain name is
    // looked up (in the AI folder or the load folder); any other loads nothing, and the
    // player keeps its default strategic numbers.
    auto take = [&](const std::string& set_name, const std::string& file) {
      if (VORSK_World::is_plain_rule_name(file)) ai->take_rule_set(set_name, folder + file + ".per", file);
      else log_ai(format("Rule set name '%s' is not a plain name; no rules are read.", file.c_str()).c_str());
    };
    // The first source that applies wins: the slot's own name, then the rule set passed in, then
    // RandomGame. With the last, the file looked up is the AI folder followed by RandomGame.per.
    if (!slot_name.empty()) {
      log_ai(format("Loading rule set=%s.", slot_name.c_str()).c_str());
      take("", slot_name);
    } else if (rule_set && rule_set != none) {
      log_ai(format("Loading rule set=%s.", rule_set).c_str());
      // Here the passed name serves as the set's name, while the file name comes from the scenario
      // for this player. Without a scenario record or a file name in it, no rules are taken.
      const std::string file = g && seam::scenario_record_exists(*g) ? seam::scenario_ai_file(*g, player_number) : "";
      if (!file.empty()) take(rule_set, file);
    } else {
      log_ai("Loading random game selected rule set=.");
      take("", "RandomGame");
    }
    log_ai(format("Setting difficulty level to %d.", g ? difficulty_or(g->get_difficulty()) : 0).c_str());
    ai->apply_difficulty();
    // Values 0 and 2 mirror each other: 74 and 24 for an enemy, 24 and 74 for an ally, 0 and 100
    // for the player itself. A player who is neither keeps the values the AI already had and is
    // marked by the neutral flag below. Player 0 is skipped.
    for (int32_t i = 1; i < player_count(); ++i) {
      if (i == player_number) {
        ai->set_diplomacy_value(i, 0, 0);
        ai->set_diplomacy_value(i, 2, 100);
      } else if (is_enemy(i)) {
        ai->set_diplomacy_value(i, 0, 74);
        ai->set_diplomacy_value(i, 2, 24);
      } else if (is_ally(i)) {
        ai->set_diplomacy_value(i, 0, 24);
        ai->set_diplomacy_value(i, 2, 74);
      }
    }
    for (int32_t i = 1; i < player_count(); ++i) ai->set_neutral_flag(i, !is_enemy(i) && !is_ally(i) ? 1 : 0);
    ai->set_personality(personality);
    const std::string learning = g ? seam::scenario_learning_file(*g) : "";
    const KVO_Player_Profile* profile = g && g->game_info ? g->game_info->get_profile() : nullptr;
    if (!learning.empty()) ai->read_learning_file(learning, profile ? profile->name : "");
  }
  // This must stay outside the AI block and after the last step that may draw random numbers, or
  // the sequence would depend on whether this player has an AI.
  skarn_srand(uint32_t(r));
}

// The new AI is built completely from the saved bytes before it replaces the old one, because the
// rule reader is still taken from the old one. Pointers obtained earlier from get_ai() are invalid
// afterwards.
void VORSK_Player::reload_ai_record() {
  if (!ai) return;
  KVO_Memory_Writer out;
  ai->save(out);
  KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
  auto read = std::make_unique<VORSK_Main_Decision_AI>(player_number, name, this, in);
  // A loaded game hands the world's rule engine to the module that reads its rules.
  read->strategy_ai.reader = ai->strategy_ai.reader;
  ai = std::move(read);
}

// This is more than a getter: the first call on a player without an AI turns it into a computer
// player, sets up the AI and teaches it what the player has already seen. Code that merely wants
// to know whether an AI exists should test the ai member.
VORSK_Main_Decision_AI* VORSK_Player::get_ai() {
  if (ai) return ai.get();
  player_type = PLAYER_COMPUTER;
  computer_player = 1;
  // The AI has to exist before the set-up call, which without one does nothing but redraw the
  // seed.
  ai = std::make_unique<VORSK_Main_Decision_AI>(0, player_number, name, this, "", "", "");
  const std::string none = none_text(world ? world->game_object : nullptr);
  VORSK_Game* vg = game();
  // Passing the "none" text for both names selects no city plan and, unless the player's slot has
  // a name, the RandomGame rules.
  setup_computer_player_ai(nullptr, none.c_str(), none.c_str(), 0, vg ? vg->get_map_type() : 0);
  // Home is the first listed object of prototype 109 in state 2. If there is none, both values
  // stay -1 and the distance limits below do not apply.
  int32_t home_x = -1, home_y = -1;
  if (objects)
    for (const KVO_Static_Object* o : objects->listed())
      if (o->master && o->master->id == 109 && o->state == 2) {
        home_x = int32_t(o->x), home_y = int32_t(o->y);
        break;
      }
  KVO_Map* map = world ? world->map.get() : nullptr;
  if (map && visible_map) {
    for (int32_t y = 0; y < map->height && y < visible_map->get_height(); ++y)
      for (int32_t x = 0; x < map->width && x < visible_map->get_width(); ++x) {
        // Tiles with visibility 0 are skipped, so the AI taking over learns nothing about places
        // the player has not seen.
        const int32_t v = visible_map->get_visibility(x, y);
        if (v == 0) continue;
        ai->mark_tile_explored(x, y);
        const KVO_Tile* t = map->get_tile(x, y);
        for (int32_t i = 0; t && i < t->object_count; ++i) {
          KVO_Static_Object* o = t->objects[i];
          if (!o || o->id <= 0 || !o->master) continue;
          const bool ghost = o->master->type_code == 25;
          // An object of type 25 is taken at visibility 128, and then only if this player owns it
          // and it has a source. Any other object is taken at 15, or at 128 when its prototype has
          // a nonzero draw kind.
          bool take = ghost ? v == 128 && o->owner == this && o->source
                            : v == 15 || (v == 128 && o->master->draw_kind != 0);
          const int32_t c = o->master->unit_class;
          // Class 31 counts up to 30 tiles from home and class 23 up to 100; other classes have no
          // limit. Each axis is tested separately, so the area is a square: with home at x 50, a
          // class 31 object at x 80 is taken and one at x 81 is not.
          const int32_t reach = c == 31 ? 30 : c == 23 ? 100 : -1;
          if (take && reach > 0 && home_x >= 0 &&
              (std::abs(int32_t(o->x) - home_x) > reach || std::abs(int32_t(o->y) - home_y) > reach))
            take = false;
          if (take) ai->record_object(o);
        }
      }
  }
  if (objects)
    for (KVO_Static_Object* o : objects->listed())
      if (o->id > 0) ai->add_object(o, false);
  // The first strategy update comes last, so that it works with the explored tiles, the recorded
  // objects and the player's own units.
  ai->strategy_update();
  return ai.get();
}

// The text returned for a built line lives in status_lines and is overwritten by the next call
// that builds the same line, so callers should not keep the pointer. A player without an AI shows
// the computer player now being updated, whatever line is asked for.
const char* VORSK_Player::get_status_line(int32_t n) {
  const int32_t cur = world ? world->ai_token : -1;
  const auto* vw = vorsk_world();
  const int32_t con = vw ? vw->coordinating_player : 255;
  auto* cur_player = world && cur >= 0 ? dynamic_cast<VORSK_Player*>(world->get_player(cur)) : nullptr;
  std::string& line = status_lines[1];
  if (!ai) {
    if (cur == -1 || !cur_player) return "Invalid currentUpdateComputerPlayer...";
    if (cur_player->ai)
      line = format("ConCP=%d, CurCP=%d, AveUAms=%3d, LastUAms=%3d, UA=%s.", con, cur, cur_player->ai->average_update_ms(),
                    cur_player->ai->last_update_ms(), cur_player->ai->update_step_name());
    else
      line = format("ConCP=%d, CurCP=%d.", con, cur);
    return line.c_str();
  }
  const KVO_Rule_Script_State* rules = vw ? vw->rule_context : nullptr;
  // Goals count from 1, so goal 256 is the table's entry 255. A number outside 1 to 256, or a
  // missing rule state, reads as 0.
  auto rule_goal = [&](int32_t g) { return rules && g >= 1 && g <= 256 ? rules->shared_goals[size_t(g - 1)] : 0; };
  switch (n) {
    case 1:
      // The AI groups belong to the tactical module, which selects none yet.
      if (cur != -1 && cur_player && cur_player->ai)
        line = format("No selected AI group:  CurCP=%d, AveUAms=%3d, LastUAms=%3d, UA=%s.", cur,
                      cur_player->ai->average_update_ms(), cur_player->ai->last_update_ms(),
                      cur_player->ai->update_step_name());
      else if (cur != -1)
        line = format("No selected AI group:  CurCP=%d, AveUAms=%3d, LastUAms=%3d, UA=%s.", cur, 0, 0, "");
      else
        return "No selected AI group, curCP=-1.";
      return line.c_str();
    case 2: {
      // The numbers run food, nova, ore, carbon from 117 to 120, but the line prints carbon
      // second, so the arguments below are deliberately in another order.
      const int32_t food = ai->get_strategic_number(117), nova = ai->get_strategic_number(118),
                    ore = ai->get_strategic_number(119), carbon = ai->get_strategic_number(120);
      status_lines[2] = format("Gatherer percentage: Food %d%%, Carbon %d%%, Nova %d%%, Ore %d%%", food, carbon, nova, ore);
      return status_lines[2].c_str();
    }
    case 3: {
      const VORSK_Tactical_AI& t = ai->tactical_ai;
      status_lines[3] = format("Gatherer count: %s %d, %s %d, %s %d, %s %d.  Total civilians %d",
                               VORSK_Resource_AI::resource_type_name(0), t.get_gatherer_count(0),
                               VORSK_Resource_AI::resource_type_name(1), t.get_gatherer_count(1),
                               VORSK_Resource_AI::resource_type_name(2), t.get_gatherer_count(2),
                               VORSK_Resource_AI::resource_type_name(3), t.get_gatherer_count(3),
                               t.get_civilian_count());
      return status_lines[3].c_str();
    }
    case 4: {
      // The rule scripts' goals 1 to 23 (the shared table of the rule-script state).
      std::string s = "Goals:";
      // The wider columns set off groups: i is one less than the goal, so the gaps fall before
      // goals 6, 11 and 16.
      for (int32_t i = 0; i <= 22; ++i) s += format(i == 5 || i == 10 || i == 15 ? " %7d" : " %4d", rule_goal(i + 1));
      status_lines[4] = s;
      return status_lines[4].c_str();
    }
    case 5: {
      std::string s = "           ";
      // This continues with goals 24 to 45, with gaps before 29, 34 and 39.
      for (int32_t i = 23; i <= 44; ++i) s += format(i == 28 || i == 33 || i == 38 ? " %7d" : " %4d", rule_goal(i + 1));
      status_lines[5] = s;
      return status_lines[5].c_str();
    }
    case 6:
      // One integer carries both counts, rules evaluated in the low 16 bits and rules fired in the
      // high 16. For example, 0x00030078 prints 120 evaluated and 3 fired.
      status_lines[6] = format("Doctrine: %4d;     Timing per loop: %dms with %d rules evaluated, and %d rules fired",
                               ai->information_ai.doctrine,
                               ai->strategy_ai.last_evaluation_ms, ai->strategy_ai.evaluation_result & 0xffff,
                               (ai->strategy_ai.evaluation_result >> 16) & 0xffff);
      return status_lines[6].c_str();
    default:
      return "Invalid status line number.";
  }
}

int32_t VORSK_Player::get_strategic_number(int32_t n) {
  return ai ? ai->get_strategic_number(n) : -1;
}
int32_t VORSK_Player::notify_ai(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return ai ? ai->player_message(a, b, c, d, e) : 0;
}
// Tiles outside the AI's grid are ignored, as is every tile while the grid has no size. Without a
// visible map the tile is passed as 15, the value at which get_ai() takes ordinary objects.
void VORSK_Player::notify_tile_seen(int32_t x, int32_t y) {
  if (ai && ai->grid_w > 0 && x >= 0 && y >= 0 && x < ai->grid_w && y < ai->grid_h)
    ai->scan_tile(x, y, visible_map ? visible_map->get_visibility(x, y) : 15);
}
// The danger point is added even when the attacker no longer exists; just the recording of the
// object is skipped then. The result is 0 in either case.
int32_t VORSK_Player::report_attack(int32_t attacked, int32_t attacker) {
  if (!ai || !world) return 0;
  if (KVO_Static_Object* o = world->get_object(attacker)) ai->record_object(o);
  ai->information_ai.add_danger_point(attacked, attacker);
  return 0;
}
// The outcome comes with a prototype, so the build item it belongs to is found by asking the build
// AI which item of that prototype is in progress.
void VORSK_Player::report_build_result(int32_t builder, int32_t result, int16_t master, float x, float y) {
  if (!ai) return;
  VORSK_Build_AI& b = ai->build_ai;
  b.placement_result(result, -1, x, y, b.unique_id_in_progress(master), builder);
}
void VORSK_Player::tactical_release_object(int32_t id) {
  if (ai) ai->detask_unit(id);
}

// A notice passes a filter, then updates what the AI knows (521, 522, 525), then goes to the
// tactical AI by code. The codes of the middle step have no case in the final switch.
void VORSK_Player::pass_notice_to_ai(int32_t a, int32_t b, int32_t code, int32_t d, int32_t e, int32_t f) {
  if (!ai || !world) return;
  KVO_Static_Object* o = world->get_object(a);
  // These codes are handled even if the first value names no object. Any other code needs an
  // existing object with a unit AI, otherwise the whole notice is dropped, including the danger
  // point of a 521.
  static constexpr int32_t WITHOUT_OBJECT[] = {104, 108, 109, 110, 114, 115, 116, 117, 136, 522, 525};
  bool without = false;
  for (int32_t c : WITHOUT_OBJECT) without = without || c == code;
  if (!without && !(o && o->has_unit_ai())) return;
  if (code == 521) {
    // One of the player's objects attacked by another player's: that player is liked less.
    KVO_Static_Object* attacker = world->get_object(d);
    if (attacker && attacker->owner && attacker->owner != this) {
      ai->record_object(attacker);
      ai->information_ai.add_danger_point(a, d);
      ai->information_ai.note_attack_near_sites(a, d);
      ai->diplomacy_ai.add_value(attacker->owner->player_number, KVO_Diplomacy_AI::HOSTILITY, 10);
    }
  } else if (code == 522) ai->add_tribute(a, d, e);
  else if (code == 525) {
    if (KVO_Static_Object* x = world->get_object(d)) ai->record_object(x);
  }
  VORSK_Tactical_AI& t = ai->tactical_ai;
  switch (code) {
    // The events of the owner's object come with the object as sender: the tactical AI hears
    // them from its player with the object as first value.
    case 104: case 136: t.handle_notification(player_number, player_number, code, a, e, f); break;
    // These pass on with sender and values unchanged. Of them, 513 is not in the list above, so it
    // still needs an object with a unit AI.
    case 108: case 109: case 110: case 114: case 115: case 116: case 117: case 513:
      t.handle_notification(a, b, code, d, e, f);
      break;
    // Only a fishing boat group is deleted here; a unit in a group of another type, or in none, is
    // left as it is.
    case 505:
      if (d == 605)
        if (const AI_Unit_Group* g = t.get_unit_group(a); g && g->type == AI_Unit_Group::BOAT_FISH) t.delete_group(g->id);
      break;
    case 514:
      // The explorer is sent to a new target if one is found; otherwise it is released from its
      // task instead of keeping one that has ended.
      if (d == 605 || d == 623) {
        int32_t x = 0, y = 0;
        if (o && ai->information_ai.find_explore_target(a, int32_t(o->x), int32_t(o->y), x, y)) t.send_explorer(a, x, y);
        else t.detask_unit(a);
      }
      break;
    case 519: t.on_unload_failed(a); break;
    default: break;
  }
}
