// What the Game Screen reads of the application and the world (see the header).
#include "screens/game_screen_services.h"

#include <algorithm>
#include <cstring>

#include "app/core/resource_file.h"
#include "app/core/text_table.h"
#include "app/core/vorsk_hotkey_table.h"
#include "app/vorsk_game.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "ui/render_area.h"
#include "media/mouseptr.h"
#include "ui/panel_system.h"
#include "view/view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"

namespace game_services {

std::function<KVO_Shape*(const char* name, int id)> load_shape = ui::shape_load;
std::function<text_table*(const char* name, uint32_t id)> load_table = load_text_table;
std::function<bool(uint32_t id)> screen_info_present = [](uint32_t id) {
  int owned = 0;
  int32_t size = 0;
  uint8_t* data = get_resource_data(resource_type_bina, id, owned, size);
  if (!data) return false;
  if (owned) free_resource_data(data);
  else release_mapped_resource(data, size);
  return size > 0;
};

int game_mode() { return the_vorsk_game() ? the_vorsk_game()->game_mode : 0; }
bool single_player() { return the_vorsk_game() && the_vorsk_game()->is_single_player(); }
bool multiplayer() { return the_vorsk_game() && the_vorsk_game()->is_multiplayer(); }
bool scenario_game() { return the_vorsk_game() && the_vorsk_game()->is_scenario_game(); }
int rollover_text_setting() { return the_vorsk_game() ? (the_vorsk_game()->rollover_text ? 1 : 0) : 1; }

uint32_t average_update_ms() {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return 0;
  const uint32_t count = g->get_previous_update_count();
  return g->get_timing_period_total(1) / (count ? count : 1);
}

KVO_Player* local_player() { return the_vorsk_game() ? the_vorsk_game()->get_player() : nullptr; }
KVO_Game_World* world() { return the_vorsk_game() ? the_vorsk_game()->world : nullptr; }

int world_update(KVO_Game_World* w, uint32_t* step) {
  if (step) *step = 0;
  if (!w) return 0;
  const uint32_t before = w->world_time();
  const int result = w->update();
  if (step) *step = w->world_time() - before;
  return result;
}

KVO_Static_Object* primary_selection(KVO_Player* p) {
  if (!p || p->selection_count < 1) return nullptr;
  return p->last_selected ? p->last_selected : p->selection[0];
}

int selection_count(KVO_Player* p) { return p ? p->selection_count : 0; }

void sync_view_state() {
  VORSK_Game* g = the_vorsk_game();
  View_Game_State& v = view_game_state();
  if (!g) return;
  // The views reset a mode they carried out; the application then follows them. A mode the
  // application set since the last pass (a command button, a key) goes to the views.
  static int last_mode = 0, last_sub_value = 0;
  if (g->interface_mode != last_mode || g->interface_sub_value != last_sub_value) {
    v.interface_mode = g->interface_mode, v.interface_sub_value = g->interface_sub_value;
  } else if (v.interface_mode != last_mode || v.interface_sub_value != last_sub_value) {
    // Through the application, so that the Game Screen hears of it.
    g->set_interface_mode(v.interface_mode, v.interface_sub_value);
  }
  last_mode = g->interface_mode, last_sub_value = g->interface_sub_value;
  v.game_mode = g->game_mode;
  v.paused = g->is_paused(0) != 0;
  v.single_player = g->is_single_player() != 0;
  v.in_front = g->application_active != 0;
  v.hotkeys = g->get_hotkey_table();
  v.graphics_detail = current_detail_level;
  v.move_marker_sprite = g->world ? g->world->move_marker_sprite : -1;
  v.waypoint_marker_sprite = g->world ? g->world->waypoint_marker_sprite : -1;
  // The player's mouse style (the profile's "Mouse Style"); anything but 1 is style 2.
  v.mouse_style = g->prog_info && g->prog_info->mouse_style == 1 ? 1 : 2;
  v.no_scroll_pause = g->has_command_line_option("NOSCROLLPAUSE");
  // The average time of the last period's game updates per painted frame.
  const std::uint32_t frames = std::max<std::uint32_t>(g->frame_counters[3], 1);
  v.average_frame_ms = int32_t(g->get_timing_period_total(1) / frames);
  // The Game Screen draws its cursor over the map while it is on show with no dialog over it.
  panel* current = the_panel_system.get_current_panel();
  panel* modal = the_panel_system.get_modal_panel();
  const bool shown = current && current->get_name() && std::strcmp(current->get_name(), "Game Screen") == 0;
  v.game_cursor = shown && (!modal || modal == current);
  if (mouse_pointer) mouse_pointer->set_game_cursor(v.game_cursor ? 1 : 0);
}

int32_t gather_flag_sprite(KVO_Game_World* w) { return w ? w->gather_flag_sprite : -1; }

// A building's production as its own operations report it: its current action first, else
// what the queue has under way.
std::function<Production(KVO_Static_Object*)> production_of = [](KVO_Static_Object* o) {
  Production p;
  auto* b = dynamic_cast<VORSK_Building_Object*>(o);
  if (!b) {
    // A unit reports only the two actions whose progress it shows.
    if (auto* u = dynamic_cast<VORSK_Combat_Object*>(o)) {
      int16_t type = 0, id = -1, percent = 0;
      uint8_t flag = 0;
      u->get_action_progress(type, id, percent, flag);
      if (type == '|' || type == '}') p.kind = type, p.id = id, p.percent = percent;
    }
    return p;
  }
  if (b->state == 0) p.construction_percent = b->get_construction_percent();
  int16_t type = 0, id = -1, percent = 0;
  uint8_t flag = 0;
  b->get_action_progress(type, id, percent, flag);
  if (type == 'f' || type == 'g' || type == '{' || type == '|' || type == '}') {
    p.kind = type, p.id = id, p.percent = percent;
  } else if (b->get_current_production(id, percent)) {
    p.kind = 'f', p.id = id, p.percent = percent;
  }
  if (p.kind == 'f') {
    for (int32_t n = 0; n < b->queue_total; ++n) {
      const int16_t m = b->get_queued_unit(n);
      if (m < 0) break;
      p.queue.push_back(m);
    }
    // The unit in training is shown even when the queue has already let it go.
    if (p.queue.empty() && p.id >= 0) p.queue.push_back(int16_t(p.id));
    p.waiting_reason = b->block_reason;
  }
  return p;
};

// The game's units and buildings report their values with their upgrades; the engine's
// combat objects give their prototype's. A prototype that shows no value of its own takes
// the current one as its base.
std::function<bool(KVO_Static_Object*, Combat_Values&)> combat_values = [](KVO_Static_Object* o, Combat_Values& v) {
  auto* c = dynamic_cast<KVO_Combat_Object*>(o);
  KVO_Master_Combat_Object* m = c ? c->combat_master() : nullptr;
  if (!m) return false;
  int16_t value = 0, shown = 0;
  c->get_attack_summary(value, shown);
  v.attack = value, v.base_attack = shown > 0 ? shown : value;
  c->get_armor_summary(value, shown);
  v.armour = value, v.base_armour = shown > 0 ? shown : value;
  v.pierce = v.base_pierce = 0;
  if (auto* g = dynamic_cast<VORSK_Combat_Object*>(o)) {
    g->get_second_armour_values(value, shown);
    v.pierce = value, v.base_pierce = shown > 0 ? shown : value;
  } else {
    for (const auto& [kind, amount] : m->armours)
      if (kind == 3) v.pierce = v.base_pierce = amount;
  }
  float range = 0, shown_range = 0;
  c->get_range_values(range, shown_range);
  v.range = range, v.base_range = shown_range > 0 ? shown_range : range;
  v.extra_shots = 0;
  if (auto* b = dynamic_cast<VORSK_Building_Object*>(o)) v.extra_shots = b->get_extra_projectile_count();
  return true;
};

std::function<bool(KVO_Static_Object*, int, int)> status_test = [](KVO_Static_Object* o, int test, int argument) {
  if (!o) return false;
  switch (test) {
    case 1: return o->is_formation_member();
    case 2: return o->get_gate_lock() == argument;
    case 3: return o->get_unit_ai() && o->get_unit_ai()->stance == STANCE_NO_ATTACK;
    case 4: return o->resource_amount <= 0;
    default: return false;
  }
};

int trade_value(KVO_Player* p, KVO_Static_Object* market) {
  auto* vp = dynamic_cast<VORSK_Player*>(p);
  return vp && market ? vp->get_trade_value(market) : 100;
}

}  // namespace game_services
