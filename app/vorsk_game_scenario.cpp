// The scenario records the application object makes: the headers and scenario information of
// both layers (the game layer's in the game), and what the players read of the game's record
// while they are set up.
#include <memory>
#include <string>

#include "app/basegame.h"
#include "app/core/compressed_stream.h"
#include "app/setup_seams.h"
#include "app/vorsk_game.h"
#include "scenario/vorsk_scenario.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

namespace {
// A header that could not be read is no header.
KVO_Scenario_Header* unless_failed(KVO_Scenario_Header* h) {
  if (h && h->load_failed) {
    delete h;
    return nullptr;
  }
  return h;
}
VORSK_Scenario* game_scenario(basegame& g) {
  return g.world ? dynamic_cast<VORSK_Scenario*>(g.world->scenario_info) : nullptr;
}
}  // namespace

KVO_Scenario_Header* basegame::create_scenario_header(const char* description) {
  return new KVO_Scenario_Header(description);
}
KVO_Scenario_Header* basegame::read_scenario_header(int stream) {
  return unless_failed(new KVO_Scenario_Header(stream));
}

KVO_Scenario_Header* VORSK_Game::create_scenario_header(const char* description) {
  auto* h = new VORSK_Scenario_Header(world ? world->scenario_info : static_cast<const KVO_Scenario*>(nullptr));
  h->has_description = description != nullptr;
  h->description = description ? description : "";
  return h;
}
KVO_Scenario_Header* VORSK_Game::read_scenario_header(int stream) {
  return unless_failed(new VORSK_Scenario_Header(stream));
}
KVO_Scenario* VORSK_Game::read_scenario(int stream) {
  stream_read_failed = 0;
  auto scenario = std::make_unique<VORSK_Scenario>(stream, nullptr, 1);
  return stream_read_failed ? nullptr : scenario.release();
}

namespace seam {
KVO_Scenario_Header* build_world_scenario_header(basegame& g) {
  const KVO_Scenario* info = g.world ? g.world->scenario_info : nullptr;
  if (!info) return nullptr;
  return g.create_scenario_header(info->has_message(0) ? info->get_message(0).c_str() : nullptr);
}
bool scenario_start_view(basegame& g, int* x, int* y) {
  const VORSK_Scenario* s = game_scenario(g);
  if (!s) return false;
  int32_t vx = -1, vy = -1;
  s->get_start_view(vx, vy);
  *x = vx, *y = vy;
  return true;
}
int scenario_option(basegame& g, int n) {
  const VORSK_Scenario* s = game_scenario(g);
  return s ? s->get_extra_value(n) : 0;
}
// The rule-set name of the player's slot, as a file name of the AI folder.
std::string scenario_ai_file(basegame& g, int player) {
  const KVO_Scenario* s = g.world ? g.world->scenario_info : nullptr;
  if (!s) return {};
  const std::string name = s->get_file_kind_name(KVO_Scenario::RULES, player - 1);
  return KVO_Scenario::is_usable_name(name) ? name : std::string();
}
// The learning file is named after the scenario's stored file name, else after the scenario
// file being played; the information AI keeps only a safe base name of it.
std::string scenario_learning_file(basegame& g) {
  const KVO_Scenario* s = g.world ? g.world->scenario_info : nullptr;
  if (!s) return {};
  if (!s->get_file_name().empty()) return s->get_file_name();
  const char* playing = g.is_scenario_game() ? g.get_scenario_name() : nullptr;
  return playing ? playing : "";
}
bool scenario_record_exists(basegame& g) { return g.world && g.world->scenario_info; }
void scenario_apply_player_data(basegame& g, int player) {
  if (VORSK_Scenario* s = game_scenario(g)) s->apply_start_settings(g.world->get_player(player));
}
void write_scenario_header(KVO_Scenario_Header* header, int stream) {
  if (header && !header->write(stream)) stream_write_failed = 1;
}
// The header's time stamp tells one saving of a scenario from another.
int scenario_header_checksum(const KVO_Scenario_Header* header) { return header ? header->time_stamp : 0; }
void delete_scenario_header(KVO_Scenario_Header* header) { delete header; }
}  // namespace seam
