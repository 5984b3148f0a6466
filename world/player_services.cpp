// The interface's views of the players: help-text tags and the object list dialog.
#include "world/player_services.h"

#include <algorithm>

#include "app/basegame.h"
#include "ui/help_tag_source.h"
#include "ui/object_list_dialog.h"
#include "world/kvo_master_animated_object.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

// Both views look up the local player at each call, so they follow a change of world or player
// without being installed again. The installer gives the interface two callbacks that reach the
// world through the game; the tag callback passes on to the filler, which clears its result before
// any test, so each early return leaves empty values.
void fill_help_tag_values(KVO_Game_World* world, int n, int mode, ui::help_tag_values& out) {
  out = ui::help_tag_values{};
  KVO_Player* p = world ? world->get_player(world->local_player) : nullptr;
  if (!p) return;
  if (mode == 0) {
    const auto* u = dynamic_cast<const VORSK_Master_Combat_Object*>(p->get_master(n));
    if (!u || (u->type_code != 70 && u->type_code != 80)) return;
    out.prototype = true;
    // Entries of one type add up and types outside 0..3 are passed over: two entries of type 1
    // with 30 and 20 give costs[1] = 50.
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
    // The range test has to come before get_cost(n) below.
    if (!gp || !gp->research_state || n < 0 || n >= gp->research_state->count()) return;
    out.research = true;
    for (const Research_Cost& c : gp->research_state->get_cost(n))
      if (c.resource >= 0 && c.resource <= 3) out.costs[c.resource] += c.amount;
  }
}

void install_player_services(basegame& game) {
  // The callbacks keep this pointer, so the game must outlive them.
  basegame* g = &game;
  ui::set_help_tag_provider([g](int n, int mode, ui::help_tag_values& out) { fill_help_tag_values(g->world, n, mode, out); });
  object_list_sources().current_player_prototypes = [g](std::vector<object_list_entry>& out) {
    KVO_Player* p = g->world ? g->world->get_player(g->world->local_player) : nullptr;
    // Returning before the clear leaves the caller's list as it was.
    if (!p) return false;
    out.clear();
    for (const auto& m : p->masters) {
      object_list_entry e;
      // An empty slot still adds an entry, which keeps an entry's index equal to its prototype
      // number.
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
