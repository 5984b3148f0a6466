// The rule-script state of a game and its rule timers (see the header).
#include "ai/kvo_rule_script_state.h"

#include <cmath>

#include "ai/vorsk_main_decision_ai.h"
#include "app/basegame.h"
#include "app/core/compressed_stream.h"
#include "app/vorsk_game.h"
#include "world/kvo_game_world.h"
#include "world/vorsk_player.h"

using cs = compressed_stream;

namespace {
// Both ends count, so one-based numbers are checked from 1 to the count and zero-based ones from 0
// to the count less one.
bool in_range(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
}  // namespace

// ---- timers ------------------------------------------------------------------------------------

KVO_Rule_Timers::KVO_Rule_Timers(KVO_Game_World* w) : world(w) {
  for (auto& row : deadlines) row.fill(OFF);
}

void KVO_Rule_Timers::disable_timer(int32_t player, int32_t timer) {
  if (in_range(player, 1, PLAYERS) && in_range(timer, 1, TIMERS)) deadlines[size_t(player - 1)][size_t(timer - 1)] = OFF;
}

// Enabling a timer that already runs replaces its deadline. Numbers out of range are ignored.
void KVO_Rule_Timers::enable_timer(int32_t player, int32_t timer, int32_t seconds) {
  if (!in_range(player, 1, PLAYERS) || !in_range(timer, 1, TIMERS)) return;
  const int64_t now = world ? int64_t(world->time) : 0;
  // World time is in milliseconds: at time 5000, a 30 second timer gets the deadline 35000.
  deadlines[size_t(player - 1)][size_t(timer - 1)] = int32_t(now + int64_t(seconds) * 1000);
}

int KVO_Rule_Timers::is_timer_triggered(int32_t player, int32_t timer) const {
  const int32_t d = deadline(player, timer);
  // This test covers timers that are off and numbers out of range, since deadline() gives OFF for
  // both. Without it, -1 would pass as a deadline long gone.
  if (d == OFF) return 0;
  const int64_t now = world ? int64_t(world->time) : 0;
  return now >= d ? 1 : 0;
}

int32_t KVO_Rule_Timers::deadline(int32_t player, int32_t timer) const {
  if (!in_range(player, 1, PLAYERS) || !in_range(timer, 1, TIMERS)) return OFF;
  return deadlines[size_t(player - 1)][size_t(timer - 1)];
}

// ---- the state ---------------------------------------------------------------------------------

KVO_Rule_Script_State::KVO_Rule_Script_State(KVO_Game_World* w, KVO_Rule_Reader* r)
    : world(w), reader(r), timers(std::make_unique<KVO_Rule_Timers>(w)) {
  // Unlike the other tables, the shared goals have no initializer in the class, so they must be
  // filled here.
  shared_goals.fill(-1);
}

void KVO_Rule_Script_State::set_rule_context(KVO_Player* player) {
  current_player = player;
  // A null player, or one of another class, gives null here, and then the AI and all its module
  // pointers become null too. The module pointers point into the AI object, so they must not
  // outlive it.
  auto* p = dynamic_cast<VORSK_Player*>(player);
  current_ai = p ? p->ai.get() : nullptr;
  current_build_ai = current_ai ? &current_ai->build_ai : nullptr;
  current_information_ai = current_ai ? &current_ai->information_ai : nullptr;
  current_tactical_ai = current_ai ? &current_ai->tactical_ai : nullptr;
  wildcards.fill(Wildcard_Binding{});
}

// Signals and events are numbered from 0 to 255, unlike taunts and timers, which start at 1. A
// number out of range reads like a signal that is 0.
int32_t KVO_Rule_Script_State::get_signal(int32_t n) const { return in_range(n, 0, TABLE - 1) ? signals[size_t(n)] : 0; }

void KVO_Rule_Script_State::set_event(int32_t n) {
  if (in_range(n, 0, TABLE - 1)) events[size_t(n)] = 1;
}

void KVO_Rule_Script_State::record_taunt(int32_t sender, int32_t recipient, int32_t taunt) {
  if (!in_range(sender, 1, PLAYERS) || !in_range(recipient, 1, PLAYERS) || !in_range(taunt, 1, TABLE)) return;
  // One byte holds all eight senders. Sender 3 with taunt 5 to recipient 1 sets bit 2 (value 4) in
  // taunts[0][4], and the OR keeps the other senders' bits.
  taunts[size_t(recipient - 1)][size_t(taunt - 1)] |= uint8_t(1u << (sender - 1));
}

int KVO_Rule_Script_State::has_taunt(int32_t sender, int32_t recipient, int32_t taunt) const {
  if (!in_range(sender, 1, PLAYERS) || !in_range(recipient, 1, PLAYERS) || !in_range(taunt, 1, TABLE)) return 0;
  return (taunts[size_t(recipient - 1)][size_t(taunt - 1)] >> (sender - 1)) & 1;
}

void KVO_Rule_Script_State::copy_game_settings(const basegame& g) {
  // For a game of another class the settings pointer is null: the first four settings become 0,
  // resources 1 and the era 2, while cheats and difficulty still come from the base game.
  const auto* vg = dynamic_cast<const VORSK_Game*>(&g);
  const VORSK_Game_Settings* s = vg ? &vg->game_settings : nullptr;
  game_settings[DEATH_MATCH] = s && s->is_death_match() ? 1 : 0;
  game_settings[REGICIDE] = s && s->is_terminate_the_commander() ? 1 : 0;
  game_settings[MAP_SIZE] = s ? s->get_map_size() : 0;
  game_settings[MAP_TYPE] = s ? s->get_map_type() : 0;
  const int resources = s ? s->get_starting_resources() : 0;
  game_settings[STARTING_RESOURCES] = resources == 0 ? 1 : resources;
  const int era = s ? s->get_starting_tech_level() : 0;
  game_settings[STARTING_ERA] = era == 0 ? 2 : era;
  game_settings[CHEATS] = g.get_cheats_enabled();
  game_settings[DIFFICULTY] = g.get_difficulty();
}

// ---- made, freed, saved and loaded -------------------------------------------------------------

KVO_Rule_Script_State* create_ai_rule_system(KVO_Game_World* world, KVO_Rule_Reader* reader) {
  return new KVO_Rule_Script_State(world, reader);
}

void delete_ai_rule_system(KVO_Rule_Script_State* state) { delete state; }

int save_ai_rule_system(const KVO_Rule_Script_State& s, int h) {
  // The constant is written, not the state's own save_version, because every part is always
  // written. A state loaded from an older save is thus stored in the full layout.
  cs::write_f32(h, KVO_Rule_Script_State::SAVE_VERSION);
  cs::write_f32(h, s.feature_version);
  for (int32_t v : s.game_settings) cs::write_i32(h, v);
  // Without timers, 160 OFF values are still written, so the parts after them keep their place.
  for (int32_t p = 1; p <= KVO_Rule_Timers::PLAYERS; ++p)
    for (int32_t t = 1; t <= KVO_Rule_Timers::TIMERS; ++t)
      cs::write_i32(h, s.timers ? s.timers->deadline(p, t) : KVO_Rule_Timers::OFF);
  for (const auto* table : {&s.shared_goals, &s.signals, &s.events})
    for (int32_t v : *table) cs::write_i32(h, v);
  for (const auto& row : s.taunts) cs::write(h, row.data(), uint32_t(row.size()));
  return 1;
}

KVO_Rule_Script_State* load_ai_rule_system(int h, KVO_Game_World* world, KVO_Rule_Reader* reader) {
  const float save_version = cs::read_f32(h);
  const float feature_version = cs::read_f32(h);
  // Both are small fractions: anything else is a damaged or foreign record.
  for (float v : {save_version, feature_version})
    if (stream_read_failed || !std::isfinite(v) || v < 0.0f || v > 1.0f) return nullptr;
  // Holding the state in a unique_ptr frees it on the failure return below.
  auto s = std::make_unique<KVO_Rule_Script_State>(world, reader);
  s->save_version = save_version;
  s->feature_version = feature_version;
  // The blocks must stay in the order they were saved. A version 0.10 record, for example, has
  // goals, signals, events and taunts but no settings or timers, which keep the constructor's
  // values of 0 and OFF.
  if (save_version >= 0.14f)
    for (int32_t& v : s->game_settings) v = cs::read_i32(h);
  if (save_version >= 0.12f)
    for (auto& row : s->timers->deadlines)
      for (int32_t& v : row) v = cs::read_i32(h);
  if (save_version >= 0.09f)
    for (int32_t& v : s->shared_goals) v = cs::read_i32(h);
  if (save_version >= 0.08f) {
    for (int32_t& v : s->signals) v = cs::read_i32(h);
    for (int32_t& v : s->events) v = cs::read_i32(h);
    for (auto& row : s->taunts) cs::read(h, row.data(), uint32_t(row.size()));
  }
  // One check after all the reads catches a stream that ran short in any part, so no half-filled
  // state reaches the caller.
  if (stream_read_failed) return nullptr;
  return s.release();
}
