// The game layer's part of scenario files: the triggers and the embedded rule files after
// the engine's records, the map size index taken from a loaded map's width, and Gaia's
// civilisation level from the scenario's ninth slot.
#include <array>

#include "app/core/compressed_stream.h"
#include "app/vorsk_game.h"
#include "scenario/vorsk_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "world/kvo_civilization.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_map.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

using cs = compressed_stream;

int VORSK_World::map_size_for_width(int32_t width) {
  switch (width) {
    case 120: return 0;
    case 144: return 1;
    case 168: return 2;
    case 220: return 4;
    case 240:
    case 255: return 5;
    default: return 3;
  }
}

namespace {
void take_map_size(VORSK_World& w) {
  if (auto* g = dynamic_cast<VORSK_Game*>(w.game_object); g && w.map)
    g->game_settings.map_size = VORSK_World::map_size_for_width(w.map->width);
}
}  // namespace

VORSK_Scenario* VORSK_World::vorsk_scenario() const { return dynamic_cast<VORSK_Scenario*>(scenario_info); }

KVO_Scenario* VORSK_World::new_scenario_info() {
  delete scenario_info;
  scenario_info = new VORSK_Scenario(this);
  return scenario_info;
}

KVO_Scenario* VORSK_World::load_scenario_info(int handle) {
  delete scenario_info;
  scenario_info = new VORSK_Scenario(handle, this, 0);
  return scenario_info;
}

int VORSK_World::load_scenario(const char* name, const KVO_New_Game_Settings& settings, int flag) {
  const int ok = KVO_Game_World::load_scenario(name, settings, flag);
  if (ok) take_map_size(*this);
  return ok;
}

int VORSK_World::load_campaign_scenario(const KVO_New_Game_Settings& settings) {
  const int ok = KVO_Game_World::load_campaign_scenario(settings);
  if (ok) take_map_size(*this);
  return ok;
}

int VORSK_World::write_scenario(int h, const char* name) {
  // The players' resources are the slots' start values, which a game from the file applies.
  if (VORSK_Scenario* info = vorsk_scenario())
    for (int32_t p = 1; p < int32_t(players.size()) && p <= KVO_Scenario::SLOTS; ++p)
      if (const KVO_Player* player = players[size_t(p)].get()) {
        static constexpr std::array<std::pair<int32_t, int16_t>, 5> VALUE_ATTRIBUTES{
            {{0, 3}, {1, 1}, {2, 0}, {3, 2}, {5, 9}}};
        for (auto [value, attribute] : VALUE_ATTRIBUTES)
          info->set_start_value(p - 1, value, int32_t(player->attribute(attribute)));
      }
  if (!KVO_Game_World::write_scenario(h, name)) return 0;
  if (trigger_system) trigger_system->write(h);
  else VORSK_Trigger_System(this).write(h);
  write_embedded_rule_files(h);
  return stream_write_failed ? 0 : 1;
}

int VORSK_World::read_scenario(int h, const KVO_New_Game_Settings& settings, const char* version, int flag) {
  int ok = KVO_Game_World::read_scenario(h, settings, version, flag);
  if (ok && !flag) {
    delete trigger_system;
    trigger_system = new VORSK_Trigger_System(h, this);
    const std::string v = version ? version : "";
    const bool old = v == "1.14" || v == "1.15" || v == "1.16" || v == "1.17";
    if (stream_read_failed || (!old && !read_embedded_rule_files(h))) ok = 0;
  }
  if (ok && cs::damaged(h)) ok = 0;
  cs::close(h);
  // A damaged file leaves nothing of itself behind.
  if (!ok) {
    reset();
    empty_registries();
  }
  return ok;
}

namespace {
// Gaia plays the ninth slot's civilisation: a prototype it lacks is cloned from that
// civilisation's, one it has takes that one's values in place (so its objects keep their
// record), keeping what is Gaia's own (its id, enable key and availability).
void take_scenario_civilization(KVO_Player& gaia, int32_t index) {
  const KVO_Game_World* w = gaia.world;
  if (!w || index < 0 || size_t(index) >= w->civilizations.size() || !w->civilizations[size_t(index)]) return;
  const KVO_Civilization& civ = *w->civilizations[size_t(index)];
  gaia.civilization = int16_t(index);
  if (gaia.masters.size() < civ.prototypes.size()) gaia.masters.resize(civ.prototypes.size());
  for (size_t i = 0; i < civ.prototypes.size(); ++i) {
    KVO_Master_Static_Object* source = civ.prototypes[i].get();
    if (!source) continue;
    std::unique_ptr<KVO_Master_Static_Object>& own = gaia.masters[i];
    if (!own) {
      own.reset(source->clone());
      continue;
    }
    // An upgrade marks its source; the civilisation's own record stays as it is.
    const uint8_t source_d = source->value_d;
    own->copy_from(*source);
    source->value_d = source_d;
  }
}
}  // namespace

int VORSK_World::setup_players_from_scenario() {
  if (!scenario_info || players.empty() || !players[0]) return 0;
  // Gaia plays the ninth slot, which no player takes.
  const VORSK_Scenario* info = vorsk_scenario();
  const int32_t level = info ? info->get_starting_era(8) : -1;
  if (level < 0) return 1;
  take_scenario_civilization(*players[0], info->get_player_civilization(8));
  // Entries 1 to 4 take Gaia to the second, third and fourth levels and past the fourth.
  static constexpr std::array<int32_t, 5> codes{{0, 60, 61, 63, 39}};
  if (auto* gaia = dynamic_cast<VORSK_Player*>(players[0].get()); gaia && level >= 1 && level <= 4)
    gaia->set_starting_age(codes[size_t(level)]);
  return 1;
}
