// The game's world: its factories, its tail of the world data file and its tree copies.
#include "world/vorsk_world.h"

#include <algorithm>

#include "app/basegame.h"
#include "ai/kvo_rule_reader.h"
#include "app/core/compressed_stream.h"
#include "app/core/record_io.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "ui/help_tag_source.h"
#include "ui/object_list_dialog.h"
#include "world/kvo_civilization.h"
#include "world/kvo_effects.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_map.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/world_text_report.h"

using cs = compressed_stream;

// Adds the game's own parts to the engine world. Loading, from text or from the binary data file,
// runs the engine's part first and then takes the research list, seven tuning values and the
// technology tree in one fixed order, which saving repeats. The factories supply the game's
// classes to the engine. Each civilisation's tree is a marked copy of the shared one. The market
// steps and the interface callbacks work on the state that is loaded when they are called.
VORSK_World::VORSK_World() : building_list(new KVO_Object_Linked_List) { rule_file_checksum = 0; }

VORSK_World::~VORSK_World() {
  // The buildings still listed go with their players, after this list.
  building_list->clear();
  delete building_list;
  building_list = nullptr;
  delete_rule_system();
  delete trigger_system;
  trigger_system = nullptr;
}

// Assigning a fresh block puts back prices, counts and limits together. The tuning values and the
// teams are not touched here, so a load may call this before or after it reads the tuning.
void VORSK_World::reset_game_members() {
  victory_kind = 0;
  lumicore_count = 0;
  ruin_count = 0;
  time_limit_on = 0;
  time_left = 0;
  market = VORSK_Market_Block();
  lumicore_flags.fill(0);
  time_limit_warnings.fill(0);
  ruin_warnings.fill(0);
  ruin_time_left = 5500.0f;
}

// ---- The world data file -------------------------------------------------------------------

int VORSK_World::load_data_text(const char* list_file) {
  // A failed engine part is only noted in ok and the load goes on, so one run can report errors of
  // the later parts too.
  int ok = KVO_Game_World::load_data_text(list_file);
  // The game's own items follow the engine's 25 in the same list.
  auto text = read_text_source(list_file);
  if (!text) return 0;
  KVO_Text_Scanner in(*text);
  std::string skip;
  for (int i = 0; i < 25; ++i) in.word(skip);
  std::string research_file;
  in.at_end();
  int line = in.line();
  if (!in.word(research_file, 23)) {
    text_error(list_file, line, "expected the research file name of at most 23 characters");
    return 0;
  }
  auto list = std::make_unique<VORSK_Research_List>();
  if (!list->load_text(research_file, text_report)) ok = 0;
  // The list is kept even when it failed to load. It is in place before the tree loads, because
  // research_list() hands this member to the tree.
  research = std::move(list);
  reset_game_members();
  in.at_end();
  line = in.line();
  // Each value goes straight into the member, so a bad third one leaves the first two already
  // replaced, and the tree is then not loaded. The line was taken before the loop, so the message
  // names where the group begins.
  for (auto& v : tuning) {
    if (!in.integer(v)) {
      text_error(list_file, line, "expected the seven tuning values");
      return 0;
    }
  }
  auto tree = std::make_unique<VORSK_Tech_Tree>();
  if (!tree->load_text(TREE_FILE, text_report, this)) ok = 0;
  tech_tree = std::move(tree);
  return ok;
}

KVO_Civilization* VORSK_World::create_civilization_text(KVO_Text_Scanner& in, int16_t index, int16_t kind) {
  if (kind != 1) return KVO_Game_World::create_civilization_text(in, index, kind);
  return new VORSK_Civilization(in);
}

KVO_Civilization* VORSK_World::create_civilization(int handle, int16_t index, uint8_t kind) {
  if (kind != 1) return KVO_Game_World::create_civilization(handle, index, kind);
  KVO_Stream_Reader in(handle);
  auto civ = std::make_unique<VORSK_Civilization>(in);
  civ->load_prototypes(in, master_refs());
  // A failed read destroys the half-built civilisation here; on success release() passes it to the
  // caller.
  if (!in.ok()) return nullptr;
  return civ.release();
}

int VORSK_World::create_map_text(const char* border_file, const char* terrain_file) {
  return adopt_map(std::make_unique<VORSK_Map>(border_file, terrain_file, data_tile_width, data_tile_height,
                                               data_elevation_step, sounds, this));
}

int VORSK_World::create_map(int handle) {
  KVO_Stream_Reader in(handle);
  // The map reads itself from the stream while it is constructed, so both failure checks have to
  // come after that. A damaged map has therefore already been handed to adopt_map when 0 is
  // returned.
  return adopt_map(std::make_unique<VORSK_Map>(in, sounds, this, 1)) && in.ok() && !stream_read_failed;
}

KVO_Effects* VORSK_World::create_effects(int handle) {
  KVO_Stream_Reader in(handle);
  auto* e = new VORSK_Effects(in);
  if (!in.ok()) stream_read_failed = 1;
  return e;
}

std::unique_ptr<KVO_Task_List> VORSK_World::new_task_list() { return std::make_unique<VORSK_Task_List>(); }

int VORSK_World::create_command_handler() {
  delete command;
  command = new VORSK_Command(this, game_object);
  return 1;
}

// The reads must keep the order of save_data_file: engine part, research, seven 4-byte values (28
// bytes), tree. The failure flag is tested once at the end, so the new members are in place even
// when 0 is returned.
int VORSK_World::read_data_body(int handle, KVO_Sound_Driver* driver, basegame* game) {
  if (!KVO_Game_World::read_data_body(handle, driver, game)) return 0;
  research = std::make_unique<VORSK_Research_List>(handle);
  for (auto& v : tuning) v = cs::read_i32(handle);
  tech_tree = std::make_unique<VORSK_Tech_Tree>(handle);
  reset_game_members();
  return !stream_read_failed;
}

int VORSK_World::save_data_file(int handle) {
  if (!KVO_Game_World::save_data_file(handle)) return 0;
  // A world without research or tree (none was read) writes empty ones.
  if (research) research->write(handle);
  else VORSK_Research_List().write(handle);
  for (auto v : tuning) cs::write_i32(handle, v);
  if (tech_tree) tech_tree->write(handle);
  else VORSK_Tech_Tree().write(handle);
  return 1;
}

// ---- Technology tree copies ----------------------------------------------------------------

std::unique_ptr<VORSK_Tech_Tree> VORSK_World::make_player_tech_tree(int civ) {
  // Number 0 is refused too: with four civilisations, only 1, 2 and 3 get a tree.
  if (!tech_tree || civ < 1 || civ >= civilization_count()) return nullptr;
  auto copy = std::make_unique<VORSK_Tech_Tree>(*tech_tree);
  copy->civilization = civ;
  if (!copy->apply_civilization(civ, *this)) return nullptr;
  // The copy arrives with the shared tree's layout. It is cleared and computed again after the
  // marking, with civilization already set, because the layout asks which units fit the tree's
  // civilisation.
  copy->clear_layout();
  copy->lay_out(this);
  return copy;
}

int VORSK_World::civilization_count() { return static_cast<int>(civilizations.size()); }

bool VORSK_World::civilization_tree_effect(int civ, std::vector<Tech_Effect_Command>& out) {
  if (civ < 0 || civ >= civilization_count() || !civilizations[size_t(civ)]) return false;
  return effect_commands(civilizations[size_t(civ)]->tech_tree_effect, out);
}

// out is emptied only once the effect is found, so a caller that gets false still has its earlier
// content.
bool VORSK_World::effect_commands(int effect, std::vector<Tech_Effect_Command>& out) {
  const KVO_Effect* e = effects ? effects->get_effect(effect) : nullptr;
  if (!e) return false;
  out.clear();
  for (const auto& c : e->commands) out.push_back({c.code, c.a, c.b, c.c, c.d});
  return true;
}

int VORSK_World::prototype_style(int id) {
  if (civilizations.empty() || !civilizations[0]) return -1;
  const auto& table = civilizations[0]->prototypes;
  if (id < 0 || id >= int(table.size()) || !table[size_t(id)]) return -1;
  return table[size_t(id)]->get_style();
}

// ---- The market ----------------------------------------------------------------------------

namespace {
struct Market_Entry {
  float* price;
  std::int32_t* count;
  float* activity;
  float base;
};
// The pointers aim into the caller's block, so one step function serves three resources. A null
// price marks any other number, and both users test for it. The bases repeat the initial prices in
// VORSK_Market_Block and must stay equal to them.
Market_Entry market_entry(VORSK_Market_Block& m, std::int32_t r) {
  switch (r) {
    case 0: return {&m.price_0, &m.net_0, &m.activity_0, 1.0f};
    case 1: return {&m.price_1, &m.net_1, &m.activity_1, 1.0f};
    case 2: return {&m.price_2, &m.net_2, &m.activity_2, 1.3f};
    default: return {nullptr, nullptr, nullptr, 0};
  }
}
}  // namespace

float VORSK_World::get_market_price(std::int32_t r) const {
  Market_Entry e = market_entry(const_cast<VORSK_Market_Block&>(market), r);
  return e.price ? *e.price : -1.0f;
}

// A step that brings the net count back to 0 puts the price back at its base exactly,
// whatever steps lay between.
static void market_step(VORSK_World& w, std::int32_t r, std::int32_t direction) {
  Market_Entry e = market_entry(w.market, r);
  if (!e.price) return;
  const float old = *e.price;
  *e.count += direction;
  // The limits matter here as well as rounding. Fifty sales from 1.0 reach 0.2 after about forty
  // and stay there while the count runs on to -50; forty-nine purchases then lift the price to
  // about 1.18, and the fiftieth brings the count to 0 and the price to 1.0.
  if (*e.count == 0) {
    *e.activity = 0;
    *e.price = e.base;
  } else {
    *e.activity += 3.0f;
    *e.price = std::clamp(old + 0.02f * float(direction), w.market.lowest_price, w.market.highest_price);
  }
  // A step held at a limit leaves the price as it was and sends no notice.
  if (*e.price != old && w.game_object) w.game_object->notify(128, -1, r, 0, 0);
}

void VORSK_World::raise_market_price(std::int32_t r) { market_step(*this, r, 1); }
void VORSK_World::lower_market_price(std::int32_t r) { market_step(*this, r, -1); }

// ---- Saved players -------------------------------------------------------------------------

KVO_Player* VORSK_World::create_saved_player(int handle, int16_t number) {
  // The type byte comes off the stream before the constructor reads on from there. The prototypes
  // are read only if the player itself read whole, and the unique pointer frees the player on
  // either failure.
  const std::uint8_t type = cs::read_u8(handle);
  std::unique_ptr<VORSK_Player> p;
  if (type == 2) p = std::make_unique<VORSK_Gaia>(handle, this, number);
  else p = std::make_unique<VORSK_Player>(handle, this, number);
  if (stream_read_failed || !p->read_masters(handle)) return nullptr;
  return p.release();
}

// ---- what the interface reads of the world's players ----
void fill_help_tag_values(KVO_Game_World* world, int n, int mode, ui::help_tag_values& out) {
  out = ui::help_tag_values{};
  KVO_Player* p = world ? world->get_player(world->local_player) : nullptr;
  if (!p) return;
  if (mode == 0) {
    const auto* u = dynamic_cast<const VORSK_Master_Combat_Object*>(p->get_master(n));
    if (!u || (u->type_code != 70 && u->type_code != 80)) return;
    out.prototype = true;
    // Amounts add up: two entries of type 0 with 50 and 10 show 60. Types outside 0 to 3 are
    // passed over.
    for (const Cost_Entry& c : u->costs)
      if (c.type >= 0 && c.type <= 3) out.costs[c.type] += c.amount;
    out.hit_points = u->hit_points;
    out.attack = u->displayed_attack;
    out.armor = u->displayed_armour;
    out.pierce_armor = u->displayed_pierce_armour;
    out.garrison = u->garrison_capacity;
    out.range = u->displayed_range;
  } else if (mode == 1) {
    auto* gp = dynamic_cast<VORSK_Player*>(p);
    if (!gp || !gp->research_state || n < 0 || n >= gp->research_state->count()) return;
    out.research = true;
    for (const Research_Cost& c : gp->research_state->get_cost(n))
      if (c.resource >= 0 && c.resource <= 3) out.costs[c.resource] += c.amount;
  }
}

void install_player_services(basegame& game) {
  // The callbacks keep the game pointer and look up the world at each call, so the world may be
  // replaced or absent; the game object must outlive them.
  basegame* g = &game;
  ui::set_help_tag_provider([g](int n, int mode, ui::help_tag_values& out) { fill_help_tag_values(g->world, n, mode, out); });
  object_list_sources().current_player_prototypes = [g](std::vector<object_list_entry>& out) {
    KVO_Player* p = g->world ? g->world->get_player(g->world->local_player) : nullptr;
    if (!p) return false;
    out.clear();
    // Empty slots get an entry too, so an entry's position equals the prototype's position in
    // masters.
    for (const auto& m : p->masters) {
      object_list_entry e;
      if (m) {
        e.listed = true;
        char buffer[256] = {};
        if (m->name_string_id > 0) g->copy_string(m->name_string_id, buffer, sizeof buffer);
        e.language_name = buffer;
        e.own_name = m->name;
      }
      out.push_back(e);
    }
    return true;
  };
}
