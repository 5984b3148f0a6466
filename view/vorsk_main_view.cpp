// The game's main map view: command modes, placement, lines, patrols, gather points, the
// double click and the game's pick scores.
#include "view/vorsk_main_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/core/kvo_hotkey_table.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "media/kvo_shape.h"
#include "media/kvo_sprite.h"
#include "media/kvo_sprite_world.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "platform/input.h"
#include "scenario/random_map/kvo_random_map_objects.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"

namespace {

// Both helpers accept a null object or one without a master. The fallbacks 0 and -1 match none of
// the levels and master ids tested in the code below, so callers can compare without a null check
// first.
int level_of(const KVO_Static_Object* o) { return o && o->master ? o->master->selection_level : 0; }
int master_id(const KVO_Static_Object* o) { return o && o->master ? o->master->id : -1; }

// Holds its own copy of the pointer list, not the objects themselves. data() stays valid only as
// long as the Selection lives and its vector is unchanged, which is why callers keep it in a local
// while a command is sent.
struct Selection {
  std::vector<KVO_Static_Object*> objects;
  KVO_Static_Object* const* data() const { return objects.data(); }
  int16_t count() const { return int16_t(objects.size()); }
  bool empty() const { return objects.empty(); }
};

// A null player, a failed search and a search that finds nothing all give an empty Selection.
// Callers test empty() before they send data() and count() to a command.
Selection selection_of(KVO_Player* p, int min_level, bool other_owners) {
  Selection s;
  KVO_Static_Object** list = nullptr;
  int16_t count = 0;
  if (p && p->find_selected_objects(list, count, min_level, -1, -1, -1, other_owners, 0, 0) && count > 0)
    s.objects.assign(list, list + count);
  return s;
}

}  // namespace

// The cast gives null for a missing player as well as for one of another class, so each user has
// to test the result.
VORSK_Player* VORSK_Main_View::game_player() const { return dynamic_cast<VORSK_Player*>(player); }
VORSK_Command* VORSK_Main_View::game_command() const {
  return world ? dynamic_cast<VORSK_Command*>(world->command) : nullptr;
}

void VORSK_Main_View::error_sound() { view_error_sound(world); }

void VORSK_Main_View::reset_mode() {
  // Only the mode and its sub-value are cleared. held_master and held_variant keep their values,
  // so code that runs after the reset must not take a held master as a sign that placement is
  // still going on.
  View_Game_State& g = view_game_state();
  g.interface_mode = 0, g.interface_sub_value = 0;
}

// ---- releases ---------------------------------------------------------------------------------

int VORSK_Main_View::handle_left_up(int x, int y, int ctrl, int shift) {
  // The command modes get the click first. The ordinary release handling runs only when this
  // returns 0, so one click cannot both carry out a pending command and change the selection.
  if (do_command_mode_click(1, x, y, ctrl, shift)) return 1;
  return KVO_Main_View::handle_left_up(x, y, ctrl, shift);
}

int VORSK_Main_View::handle_right_up(int x, int y, int ctrl, int shift) {
  if (do_command_mode_click(1, x, y, ctrl, shift)) return 1;
  return KVO_Main_View::handle_right_up(x, y, ctrl, shift);
}

int VORSK_Main_View::do_command_mode_click(int, int x, int y, int, int shift) {
  View_Game_State& g = view_game_state();
  // Returning 0 hands the click on to the base view, while 1 means it was used up, even if the
  // command itself failed with an error sound.
  if (!gate() || g.paused) return 0;
  const int mode = g.interface_mode;
  // Mode 7 is handled here only with sub-value 101, the order to a building site; with other
  // sub-values it goes on to the base view. Modes 114 to 129, painting (124) among them, are not
  // taken either.
  const bool ours = (mode == 7 && g.interface_sub_value == 101) || (mode >= 100 && mode <= 113) ||
                    (mode >= 130 && mode <= 136);
  if (!ours) return 0;
  release_mouse();
  // A release in any other press state is swallowed without an order and without reset_mode(), so
  // the command stays pending for the next click.
  if (press_state != 1 && press_state != 2) return 1;
  // A patrol's intermediate points keep their markers.
  if (!(mode == 109 && shift && patrol_count < 9)) clear_destination_markers();
  VORSK_Player* gp = game_player();
  VORSK_Command* cmd = game_command();
  View_Pick_Result p;
  // Looks up the object under the click and passes it to send, which returns whether the order
  // went out. The target flashes only after a successful send; no target and a refused order both
  // end in the error sound.
  auto target_order = [&](int action, int hit_only, auto&& send) {
    KVO_Static_Object* t = find_command_target(x, y, nullptr, action, hit_only, nullptr, 0, 0);
    if (t && send(t)) flash_object(t->id, 1500, 2, 2);
    else error_sound();
  };
  // The ground counterpart of target_order: p is filled by ground_point() before send runs, and
  // the move marker appears only when send reports success.
  auto point_order = [&](auto&& send) {
    if (ground_point(x, y, p) && send(p.x, p.y)) move_marker(p.x, p.y);
    else error_sound();
  };
  switch (mode) {
    case 7:
    case 112: order_to_building_site(x, y); break;
    case 100:
      reset_mode();
      point_order([&](float px, float py) {
        // A unit that cannot reach the point from where it stands says so; the point is still set.
        for (KVO_Static_Object* a : selection_of(player, 0, false).objects) {
          // Objects with a type code below 70 or without a unit AI are passed over; they can
          // neither raise a message nor stop the loop.
          if (!a->master || a->master->type_code < 70 || !a->get_unit_ai()) continue;
          const float d = a->distance_to_point(px, py);
          // The first unit that is too close, or too far away and unable to move, gives its
          // message and ends the loop, so one click shows at most one message. A unit that is out
          // of range but can move stays silent.
          if (d < a->get_min_range()) {
            view_player_message(world, player, 3067);
            break;
          }
          if (d > a->get_max_range() && a->get_max_speed() <= 0) {
            view_player_message(world, player, 3068);
            break;
          }
        }
        return gp && gp->send_object_point(px, py);
      });
      break;
    case 101:
      // The first argument is the action code for the target search, a separate series from the
      // interface modes: mode 101 searches with action 104, while mode 104 searches with action
      // 106.
      target_order(104, 0, [&](KVO_Static_Object* t) {
        Selection s = selection_of(player, 0, false);
        return cmd && !s.empty() && cmd->send_unit_order_b(s.data(), s.count(), t);
      });
      break;
    case 102:
    case 103:
      // Modes 102 and 103 share the right-click path and differ only in the action passed, 105 or
      // 7. A result of 0 means nothing was ordered.
      if (!do_right_click_command(x, y, 0, mode == 102 ? 105 : 7, 0)) error_sound();
      break;
    case 104:
      target_order(106, 0, [&](KVO_Static_Object* t) {
        Selection s = selection_of(player, 0, false);
        return cmd && !s.empty() && cmd->send_unit_order_a(s.data(), s.count(), t);
      });
      break;
    case 105:
    case 130:
    case 131:
      point_order([&](float px, float py) {
        // Only mode 131 includes objects of other owners and passes on the interface sub-value.
        // Modes 105 and 130 send 0 and -1 in those places.
        Selection s = selection_of(player, 0, mode == 131);
        return cmd && !s.empty() &&
               cmd->send_ungarrison(s.data(), s.count(), px, py, mode == 131 ? 1 : 0,
                                    mode == 131 ? g.interface_sub_value : -1);
      });
      break;
    case 106: target_order(2, 1, [&](KVO_Static_Object* t) { return player->send_order_712_command(t); }); break;
    case 107: target_order(13, 0, [&](KVO_Static_Object* t) { return player->send_order_701_command(t); }); break;
    case 108:
      // The order carries the ground point itself (the player's sender takes an object).
      point_order([&](float px, float py) {
        // Only selected objects of level 4 or higher take this order. The first of them
        // acknowledges before the command is sent, so the reply does not depend on the result.
        Selection s = selection_of(player, 4, false);
        if (!cmd || s.empty()) return false;
        s.objects[0]->command_acknowledge();
        return cmd->send_order_730(s.data(), s.count(), px, py);
      });
      break;
    case 109:
      // With shift held, the first nine clicks add points and return directly, skipping
      // reset_mode(), so mode 109 stays active. With nine points stored, the next click ends the
      // patrol even if shift is held.
      if (shift && patrol_count < 9) {
        if (ground_point(x, y, p)) add_patrol_point(p.x, p.y);
        else error_sound();
        return 1;
      }
      // finish_patrol() and cancel_patrol() both clear the points and reset the mode themselves,
      // so this case returns instead of breaking. A last click that misses the ground drops the
      // whole patrol, not just that point.
      if (ground_point(x, y, p)) finish_patrol(p.x, p.y);
      else {
        error_sound();
        cancel_patrol();
      }
      return 1;
    case 110:
      find_command_target(x, y, nullptr, -1, 0, nullptr, 0, 0);
      error_sound();
      break;
    // The result is not needed, as the mode ends below whether or not a gather point was set.
    case 111: gather_point(x, y); break;
    case 113: {
      // The order goes to the main object, while the flash stays on the part that was clicked.
      // Targets below level 3 are refused with the error sound.
      KVO_Static_Object* t = find_command_target(x, y, nullptr, 3, 0, nullptr, 0, 0);
      if (t && level_of(t) >= 3 && gp && gp->send_group_order_on(main_object(t))) flash_object(t->id, 1500, 2, 2);
      else error_sound();
      break;
    }
    case 132:
    case 133:
    case 134:
    case 135: {
      // These four modes act on the last selected object alone, passed as a list of one. The mode
      // becomes the command's kind by subtracting 129, so 132 sends 3 and 135 sends 6.
      KVO_Static_Object* last = player ? player->last_selected : nullptr;
      if (last && cmd && ground_point(x, y, p) &&
          cmd->send_ungarrison(&last, 1, p.x, p.y, uint8_t(mode - 129), g.interface_sub_value))
        move_marker(p.x, p.y);
      else error_sound();
      break;
    }
    case 136:
      point_order([&](float px, float py) {
        // Without a comm handler, player number 1 is used as the sender.
        KVO_Comm_Handler* h = cmd ? cmd->comm_handler() : nullptr;
        return cmd && player && cmd->send_signal(player->player_number, h ? h->get_my_player_number() : 1, -1, px, py);
      });
      break;
    default: break;
  }
  // The reset has to follow the switch, because modes 131 to 135 read interface_sub_value while
  // they build their command.
  reset_mode();
  return 1;
}

// ---- painting the map (mode 124) -----------------------------------------------------------

void VORSK_Main_View::draw() {
  // The mark is refreshed before the base class draws, so the frame shows the tile now under the
  // cursor.
  if (view_game_state().interface_mode == MODE_PAINT_RECT) mark_area_at_cursor();
  KVO_Main_View::draw();
}

int VORSK_Main_View::handle_left_down(int x, int y, int ctrl, int shift) {
  // Painting changes the world outside the commands: alone or in the editor only.
  if (view_game_state().interface_mode == MODE_PAINT_RECT && gate() && !paused() && world_edits_allowed()) {
    // The selection is dropped before painting starts, and a redraw is asked for only if there was
    // one.
    if (player && player->selection_count > 0) {
      player->clear_selection();
      set_redraw(1);
    }
    mouse_drag_start(9, x, y, 0, 0);
    return 1;
  }
  return KVO_Main_View::handle_left_down(x, y, ctrl, shift);
}

int VORSK_Main_View::drag_area_action(int x0, int y0, int x1, int y1, int phase) {
  // The old tile has to be read before the call below, which moves drag_column and drag_row on to
  // the current tile. Read afterwards, both corners would be the same and a fast drag would leave
  // gaps.
  const int32_t from_c = drag_column, from_r = drag_row;
  const int r = view::drag_area_action(x0, y0, x1, y1, phase);
  const View_Game_State& g = view_game_state();
  // Nothing is painted when the drag step returns 0 or in phase 0. Permission to edit the world is
  // tested again at each step, not just when the drag starts.
  if (r && phase && map && g.interface_mode == MODE_PAINT_RECT && world_edits_allowed()) {
    // The rectangle between the drag's last tile and this one takes the chosen terrain.
    KVO_Terrain_Rect_Request q;
    // min and max put the corners in order for drags in any direction: from tile (7, 3) to (5, 4)
    // the rectangle is columns 5 to 7 and rows 3 to 4.
    q.x0 = int16_t(std::min(from_c, drag_column)), q.x1 = int16_t(std::max(from_c, drag_column));
    q.y0 = int16_t(std::min(from_r, drag_row)), q.y1 = int16_t(std::max(from_r, drag_row));
    q.terrain = uint8_t(g.interface_sub_value);
    q.set_flag = 1;
    q.world = world;
    // The range test reads the full sub-value, not q.terrain, because the cast keeps only 8 bits:
    // 256 would become 0 and pass as a real terrain.
    if (g.interface_sub_value >= 0 && g.interface_sub_value < KVO_Terrain_Entry::TABLE_SIZE) map->set_terrain_rect(q);
    set_redraw(2);
  }
  return r;
}

// ---- gather points and patrols ----------------------------------------------------------------

int VORSK_Main_View::gather_point(int x, int y) {
  KVO_Static_Object* last = player ? player->last_selected : nullptr;
  int attack = 0;
  KVO_Static_Object* t = nullptr;
  // What the point names is judged by the units the building sends there: for master 45 the
  // boat (then its style's 878), for the market the trade cart, for 104 its style's 115, for
  // any other the worker.
  if (last && player) {
    const int style = player->style;
    int16_t judges[2] = {83, -1};
    switch (master_id(last)) {
      case 45: judges[0] = 13, judges[1] = int16_t(get_unit_variant(878, style)); break;
      case 84: judges[0] = 931; break;
      case 104: judges[0] = int16_t(get_unit_variant(115, style)); break;
      default: break;
    }
    // The judges are tried in order and the first to find a target decides, since !t skips the
    // rest. An unused slot holds -1 and is skipped as well.
    for (int16_t id : judges)
      if (KVO_Master_Static_Object* judge = !t && id >= 0 ? player->get_master(id) : nullptr)
        t = find_command_target(x, y, &attack, -1, 0, last, 1, 0, judge);
  }
  // A hit on a part of a larger object is replaced by the whole, so the comparison with the
  // selected building and the id sent below both refer to the main object.
  if (t) t = main_object(t);
  if (!t && last) {
    // A click on the building itself (any part of it) makes it the gather point.
    std::array<View_Pick_Entry, 63> c;
    const int n = candidates(x, y, 10, 31, false, c);
    for (int i = 0; i < n; ++i)
      if (c[size_t(i)].quality <= 2 && main_object(world->get_object(c[size_t(i)].object_id)) == last) t = last;
  }
  View_Pick_Result p;
  bool ground = false;
  if (!t) {
    // A click on neither a target nor the ground leaves the old gather point and its flag as they
    // were.
    if (!ground_point(x, y, p)) return 0;
    ground = true;
  }
  Selection s = selection_of(player, 3, false);
  VORSK_Command* cmd = game_command();
  if (s.empty() || !cmd) {
    error_sound();
    return 0;
  }
  // A target marked for attack that can move is turned into a fixed point at its present position.
  // The command then carries -1 instead of its id, so the gather point does not follow it.
  if (t && attack && t->get_max_speed() > 0) {
    p.x = t->x, p.y = t->y;
    ground = true;
  }
  // The flag follows the gather point: on the target, or on the ground at its height.
  auto show_flag = [&](float fx, float fy, float fz) {
    // The flag sprite and the sprite list may both be missing. The gather point is then set all
    // the same, only without a flag.
    KVO_Tile_Sprite* flag = view_game_state().gather_flag;
    if (!flag || !world->tile_sprites) return;
    world->tile_sprites->set_position(flag, fx, fy, fz);
    world->tile_sprites->set_sprite_visible(flag, 1);
  };
  if (!ground) {
    if (cmd->send_set_producer_value(s.data(), s.count(), t->id, t->x, t->y)) {
      flash_object(t->id, 1500, 2, 2);
      show_flag(t->x, t->y, t->z);
    }
  } else if (cmd->send_set_producer_value(s.data(), s.count(), -1, p.x, p.y)) {
    move_marker(p.x, p.y);
    show_flag(p.x, p.y, -1.0f);
  }
  set_redraw(1);
  return 1;
}

void VORSK_Main_View::clear_patrol_points() {
  // patrol_count alone decides which entries count, and add_patrol_point() writes the next one at
  // that index.
  patrol_count = 0;
  patrol_x.fill(0);
  patrol_y.fill(0);
}

void VORSK_Main_View::add_patrol_point(float x, float y) {
  // The arrays hold ten points and this stops at nine, which keeps the last slot free for the
  // closing point that finish_patrol() writes without a check.
  if (patrol_count >= 9) return;
  patrol_x[size_t(patrol_count)] = x, patrol_y[size_t(patrol_count)] = y;
  ++patrol_count;
  place_destination_marker(view_game_state().waypoint_marker_sprite, x, y, 0, 0, 0);
}

void VORSK_Main_View::finish_patrol(float x, float y) {
  // The closing point goes behind the stored ones and is counted only in n. After two shift clicks
  // it lands at index 2 and three points are sent.
  patrol_x[size_t(patrol_count)] = x, patrol_y[size_t(patrol_count)] = y;
  const int32_t n = patrol_count + 1;
  clear_destination_markers();
  if (player && player->send_patrol_command(n, patrol_x.data(), patrol_y.data())) move_marker(x, y);
  else error_sound();
  // Clearing comes after the send, which reads the coordinates straight from these arrays.
  clear_patrol_points();
  reset_mode();
}

void VORSK_Main_View::cancel_patrol() {
  clear_destination_markers();
  clear_patrol_points();
  reset_mode();
}

// ---- placement and lines ----------------------------------------------------------------------

int VORSK_Main_View::order_to_building_site(int x, int y) {
  clear_destination_markers();
  View_Game_State& g = view_game_state();
  KVO_Static_Object* last = player ? player->last_selected : nullptr;
  KVO_Master_Static_Object* m = player && g.held_master >= 0 ? player->get_master(g.held_master) : nullptr;
  View_Pick_Result p;
  int done = 0;
  if (last && m && ground_point(x, y, p) && map) {
    // The point is fitted first, so that the placement test, the marker and the order all use the
    // same position.
    m->fit_to_map(p.x, p.y, *map, 0);
    Placement_Query q = building_query(p.x, p.y);
    // The last selected object is left out of the test, so it does not block the site itself.
    q.ignore = last;
    if (m->check_placement(q) == PLACE_FREE) {
      // Builders are the selected objects of unit class 34. Only if there are none does master 109
      // take the job, so the two kinds are not mixed in one order.
      Selection s = selection_of(player, 0, false);
      std::vector<KVO_Static_Object*> builders;
      for (KVO_Static_Object* o : s.objects)
        if (o->master && o->master->unit_class == 34) builders.push_back(o);
      if (builders.empty())
        for (KVO_Static_Object* o : s.objects)
          if (master_id(o) == 109) builders.push_back(o);
      move_marker(p.x, p.y);
      if (VORSK_Command* cmd = game_command(); cmd && !builders.empty())
        cmd->send_group_order(builders.data(), int16_t(builders.size()), 2, 0, nullptr, p.x, p.y, -1);
      done = 1;
    }
  }
  // The mode ends whether or not the site was accepted. The return value tells the caller which it
  // was.
  reset_mode();
  return done;
}

Placement_Query VORSK_Main_View::building_query(float x, float y) const {
  // The test the build command makes, so the ghost and the click agree with what it accepts.
  Placement_Query q;
  // The preview, the building click and the order to a site all use this query, so a change here
  // affects all three.
  q.player = player, q.x = x, q.y = y, q.must_be_explored = 1, q.check_elevation = 1, q.check_objects = 1,
  q.check_flat_objects = 1, q.use_clearance = 1;
  return q;
}

int VORSK_Main_View::place_held_object(int x, int y, int leave) {
  View_Game_State& g = view_game_state();
  if (g.interface_mode != 7) return KVO_Main_View::place_held_object(x, y, 1);
  View_Pick_Result p;
  VORSK_Player* gp = game_player();
  if (!gp || !map || !ground_point(x, y, p)) return 0;
  KVO_Master_Static_Object* m = gp->get_master(g.held_master);
  if (!m) return 0;
  m->fit_to_map(p.x, p.y, *map, 0);
  // A refused site returns before any reset, so the building stays held and the player can click
  // somewhere else.
  if (m->check_placement(building_query(p.x, p.y)) != PLACE_FREE) return 0;
  const int16_t held = g.held_master;
  // Master 621 is placed once only, even when the caller asks to go on placing. The mode is left
  // before the send, so a failed send does not bring it back.
  if (leave || held == 621) reset_mode();
  if (!gp->send_build(held, p.x, p.y, g.held_variant)) return 0;
  // Placing more: the next building takes another of the prototype's variants.
  if (g.interface_mode == 7 && has_placement_variants(*m)) g.held_variant = next_placement_variant(*m);
  return 1;
}

uint32_t VORSK_Main_View::preview_flags(bool placeable, uint32_t t) {
  if (placeable) return SHAPE_DRAW_PATTERN | SHAPE_DRAW_SPARSE;
  // The stipple value runs up and down in steps of 128 ms and repeats every 1024 ms. From t = 0 k
  // goes 36, 37, 38, 39, then from 512 on 40, 39, 38, 37. At t = 0 the result is 36 * 16 + 9 =
  // 585, at t = 512 it is 649.
  const uint32_t step = (t / 128) % 8;
  const uint32_t k = (t & 512) ? 44 - step : 36 + step;
  return k * 16 + 9;
}

void VORSK_Main_View::draw_placement_preview() {
  View_Game_State& g = view_game_state();
  if (!player || !map || !world || !g.mouse_known || g.held_master < 0) return;
  KVO_Master_Static_Object* m = player->get_master(g.held_master);
  if (!m) return;
  // What is not a building, and an object carried in the editor, the engine's preview shows
  // (the carried one as itself).
  if (m->type_code != 80 || (g.interface_mode == 8 && g.interface_sub_value == 1 && moved_object())) {
    view::draw_placement_preview();
    return;
  }
  if (!m->standing_sprite) return;
  const ui::Rect& clip = get_clip_rect();
  // No ghost is drawn while the cursor is outside the view; the right and bottom edges still count
  // as inside.
  if (g.mouse_x < clip.left || g.mouse_x > clip.right || g.mouse_y < clip.top || g.mouse_y > clip.bottom) return;
  View_Pick_Result p;
  if (!ground_point(g.mouse_x, g.mouse_y, p)) return;
  // A gate turns to the walls beside it; the one that fits is what the click then builds.
  if (g.game_mode != 7) {
    const int16_t fits = wall_variant_at(*map, m->id, m->unit_class, int32_t(p.x), int32_t(p.y));
    if (fits != m->id)
      if (KVO_Master_Static_Object* other = player->get_master(fits); other && other->standing_sprite) {
        // Drawing changes shared state here: place_held_object() later builds whatever held_master
        // names. The variant goes back to 0 because the old number belonged to the previous
        // master.
        g.held_master = fits, g.held_variant = 0;
        m = other;
      }
  }
  m->fit_to_map(p.x, p.y, *map, 1);
  // Tested after the swap and the fitting, so the answer is for the master and position drawn. The
  // annexes get no test of their own here; they reuse the main building's flags and outline.
  const bool placeable = m->check_placement(building_query(p.x, p.y)) == PLACE_FREE;
  const uint32_t flags = preview_flags(placeable, world->world_time());
  const int32_t outline = preview_outline_colour(placeable);
  draw_ghost(*m, p.x, p.y, has_placement_variants(*m) ? g.held_variant : 0, flags, 0, nullptr, outline);
  // The building's annexes stand at their offsets, tinted and outlined alike.
  if (auto* b = dynamic_cast<VORSK_Master_Building_Object*>(m))
    for (const Annex& a : b->annexes)
      if (KVO_Master_Static_Object* am = a.id >= 0 ? player->get_master(a.id) : nullptr)
        draw_ghost(*am, p.x + a.x, p.y + a.y, 0, flags, 0, nullptr, outline);
}

std::vector<VORSK_Main_View::Line_Tile> VORSK_Main_View::line_path(int x0, int y0, int x1, int y1) {
  std::vector<Line_Tile> out;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, sy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
  // One run from (ax, ay) to (bx, by), its inner tiles in the run's frame.
  auto run = [&](int ax, int ay, int bx, int by, int frame) {
    // Each step is -1, 0 or 1 per axis, so the loop ends only if the run is straight or an exact
    // diagonal, as the calls below ensure. A run of one tile still adds that tile.
    const int rx = bx > ax ? 1 : bx < ax ? -1 : 0, ry = by > ay ? 1 : by < ay ? -1 : 0;
    for (int x = ax, y = ay;; x += rx, y += ry) {
      out.push_back({x, y, frame});
      if (x == bx && y == by) break;
    }
  };
  if (dx == dy) {
    run(x0, y0, x1, y1, sx == sy ? 3 : 4);
  } else if (dx > dy) {
    // The second run starts one tile past the corner, so no tile appears twice. From (0, 0) to (3,
    // 1) the path is (0, 0), (1, 0), (2, 0), (3, 0), (3, 1) with frames 2, 1, 1, 2, 2.
    run(x0, y0, x1, y0, 1);
    if (y1 != y0) run(x1, y0 + sy, x1, y1, 0);
  } else {
    run(x0, y0, x0, y1, 0);
    if (x1 != x0) run(x0 + sx, y1, x1, y1, 1);
  }
  // The two ends and the corner take the end frame.
  out.front().frame = out.back().frame = 2;
  // Only a path with two runs has a corner. It lies where the longer axis ends: at (x1, y0) when x
  // is longer, else at (x0, y1).
  if (dx != dy && dx && dy) {
    const int cx = dx > dy ? x1 : x0, cy = dx > dy ? y0 : y1;
    for (Line_Tile& t : out)
      if (t.x == cx && t.y == cy) t.frame = 2;
  }
  return out;
}

void VORSK_Main_View::draw_mode_21_overlay() {
  View_Game_State& g = view_game_state();
  if (!player || !map || !world || g.held_master < 0) return;
  KVO_Master_Static_Object* m = player->get_master(g.held_master);
  if (!m || !m->standing_sprite) return;
  int c0, r0, c1, r1;
  if (!get_marked_area(c0, r0, c1, r1, 0)) {
    // Nothing marked yet: the tile under the cursor.
    View_Pick_Result p;
    const ui::Rect& clip = get_clip_rect();
    if (!g.mouse_known || g.mouse_x < clip.left || g.mouse_x > clip.right || g.mouse_y < clip.top ||
        g.mouse_y > clip.bottom || !ground_point(g.mouse_x, g.mouse_y, p))
      return;
    // Truncation gives the tile and the half added below gives its centre: a cursor at (12.7, 5.2)
    // marks tile (12, 5) and draws the ghost at (12.5, 5.5).
    c0 = c1 = int(p.x), r0 = r1 = int(p.y);
  }
  // The time is read once, so all blocked tiles of the line pulse in step.
  const uint32_t t = world->world_time();
  for (const Line_Tile& tile : line_path(c0, r0, c1, r1)) {
    const float x = float(tile.x) + 0.5f, y = float(tile.y) + 0.5f;
    const bool placeable = m->check_placement(line_query(x, y)) == PLACE_FREE;
    draw_ghost(*m, x, y, tile.frame, preview_flags(placeable, t), 0, nullptr, preview_outline_colour(placeable));
  }
}

Placement_Query VORSK_Main_View::line_query(float x, float y) const {
  // The test the line command makes at each tile's centre.
  Placement_Query q;
  // Unlike building_query(), this asks for neither the elevation check nor the clearance. The
  // preview and place_line() both use it.
  q.player = player, q.x = x, q.y = y, q.must_be_explored = 1, q.check_objects = 1, q.check_flat_objects = 1;
  return q;
}

int VORSK_Main_View::apply_area_mark(int c0, int r0, int c1, int r1, int leave) {
  View_Game_State& g = view_game_state();
  int result = 0;
  if (g.game_mode != 7) {
    if (VORSK_Player* gp = game_player()) {
      // Only the two end tiles are sent, not the tiles between them. With leave set the mode ends
      // even when the send fails.
      result = gp->send_build_line(g.held_master, float(c0), float(r0), float(c1), float(r1)) ? 1 : 0;
      if (leave) reset_mode();
    }
  } else if (player && player->get_master(g.held_master)) {
    // The editor lays the line at once.
    place_line(c0, r0, c1, r1);
    result = 1;
  }
  // Clearing the mark returns draw_mode_21_overlay() to the single tile under the cursor.
  set_marked_area(-1, -1, -1, -1);
  set_redraw(1);
  return result;
}

void VORSK_Main_View::place_line(int x0, int y0, int x1, int y1) {
  View_Game_State& g = view_game_state();
  KVO_Master_Static_Object* m = player ? player->get_master(g.held_master) : nullptr;
  if (!m) return;
  // The tiles the preview showed, each made where the placement test passes.
  for (const Line_Tile& t : line_path(x0, y0, x1, y1)) {
    // Tiles are tested one at a time, after the objects on earlier tiles have been made. A blocked
    // tile is skipped and the line goes on behind it.
    const float px = float(t.x) + 0.5f, py = float(t.y) + 0.5f;
    if (m->check_placement(line_query(px, py)) == PLACE_FREE) stand_finished(player->make_object(g.held_master, px, py, 0));
  }
}

// ---- the double click -------------------------------------------------------------------------

int VORSK_Main_View::handle_left_dbl_click(int x, int y, int ctrl, int shift) {
  View_Game_State& g = view_game_state();
  if (!gate() || g.interface_mode != 0 || !player || !world) return 0;
  View_Pick_Result r;
  if (pick(41, 1, x, y, r, nullptr, 1) != MAIN_PICK_OBJECT) return 0;
  KVO_Static_Object* o = r.object;
  const int level = level_of(o);
  // A level of 3 or 4 proves that the object has a master, so reading unit_class and id needs no
  // further test.
  if ((level != 3 && level != 4) || o->owner != player || o->master->unit_class == 6) return 0;
  // With ctrl or shift held, the new objects join the current selection instead of replacing it.
  if (!ctrl && !shift) player->clear_selection();
  player->select_object(o, 0);
  const int16_t id = o->master->id;
  // Masters whose kind_byte is 3 count as one kind together, so a double click on one selects them
  // all; for the rest the master id has to match.
  const bool category3 = o->master->kind_byte == 3;
  if (player->objects)
    for (int32_t i = 0; i < player->objects->get_count(); ++i) {
      KVO_Static_Object* other = player->objects->listed()[size_t(i)];
      if (!other || other == o || !other->master) continue;
      const bool kind = other->master->id == id || (category3 && other->master->kind_byte == 3);
      if (kind && is_object_drawn(other->id, false)) player->select_object(other, 0);
    }
  // The clicked object ends as the last selected one (selecting it again would not move it).
  player->select_object(o, 0);
  player->last_selected = o;
  if (g.interface_sub_value == 5) {
    if (parent) parent->action(this, 0, 0, 0);
    set_redraw(1);
    // Both values are written after the parent's action, so they hold whatever that action did to
    // them.
    g.interface_mode = 0, g.interface_sub_value = 5;
  }
  return 1;
}

// ---- picking ----------------------------------------------------------------------------------

int VORSK_Main_View::is_object_always_visible(KVO_Static_Object* object) {
  // Without fog, or with the whole map revealed, every object counts as visible. Otherwise only
  // masters 45 and 84 do.
  if (map && (!map->fog || map->all_visible)) return 1;
  const int id = master_id(object);
  return id == 45 || id == 84;
}

int VORSK_Main_View::pick_score(KVO_Static_Object* object, int q, bool& hovered) {
  // Set before any return, so the caller gets a valid answer even for a null object.
  hovered = object && object->id == hover_object_id;
  if (!object || !object->master) return 1;
  const KVO_Master_Static_Object& m = *object->master;
  if (m.id == 50 || m.id == 357) return 2;
  int level = m.selection_level;
  // These masters are scored as level 3, whatever level they carry themselves.
  if (m.id == 79 || (m.id >= 234 && m.id <= 236)) level = 3;
  switch (level) {
    case 2:
      if (object->state >= 3) return q == 1 ? 4 : q == 2 ? 3 : q == 3 ? 2 : 0;
      return q <= 2 ? 2 : q == 3 ? 1 : 0;
    case 3:
      // At level 3 a state other than 0 lowers the score: with q = 2 an object scores 4 in state 0
      // but 2 in state 1. Master 199 is exempt and keeps 4.
      if (object->state != 0 && m.id != 199) return q <= 2 ? 2 : 0;
      return q <= 2 ? 4 : q == 3 ? 1 : 0;
    case 4: {
      // The outline flag matters only for looser hits: with q = 3 the score is 4 without it and 1
      // with it, with q = 4 it is 3 or 0.
      const bool flag = (m.outline_flags & 1) != 0;
      if (q == 1) return 5;
      if (q == 2) return m.unit_class == 57 ? 0 : 5;
      if (q == 3) return flag ? 1 : 4;
      return flag ? 0 : 3;
    }
    default: return 1;
  }
}

int VORSK_Main_View::pick_objects_at(int x, int y, int first_layer, int last_layer, int margin, int worst_quality,
                                     int skip_negative) {
  int n = view::pick_objects_at(x, y, first_layer, last_layer, margin, worst_quality, skip_negative);
  // A full table ends the search here, which keeps the write at index n below within bounds.
  if (n >= VIEW_PICK_TABLE_SIZE || !map || !world) return n;
  View_Pick_Result g;
  if (view::pick(40, 0, x, y, g) != 3 || !g.tile) return n;
  static constexpr int WATER[] = {7, 8, 29, 30, 31, 48};
  if (std::find(std::begin(WATER), std::end(WATER), int(g.tile->terrain)) == std::end(WATER)) return n;
  const int tx = int(g.x), ty = int(g.y);
  for (auto& p : world->players) {
    if (!p || !p->objects) continue;
    for (int32_t i = 0; i < p->objects->get_count(); ++i) {
      KVO_Static_Object* o = p->objects->listed()[size_t(i)];
      const int id = master_id(o);
      if (id != 50 && id != 357) continue;
      const int ox = int(o->x), oy = int(o->y);
      // The object answers for a block of four by four tiles around it: one standing on tile 10 of
      // an axis is found from clicks on tiles 9 to 12.
      if (ox < tx - 2 || ox > tx + 1 || oy < ty - 2 || oy > ty + 1) continue;
      // The entry goes in with quality 4, but pick_score() gives masters 50 and 357 a score of 2
      // at any quality. The first match in player order ends the search.
      view_pick_table[size_t(n++)] = View_Pick_Entry{o->id, 4, 0, int16_t(x), int16_t(y)};
      return n;
    }
  }
  return n;
}

// ---- scrolling --------------------------------------------------------------------------------

int VORSK_Main_View::do_key_scroll() {
  View_Game_State& g = view_game_state();
  // Moving an object by hand, and a view without the game's keys, keep the engine's arrows.
  if (!g.hotkeys || g.interface_mode == 18) return KVO_Main_View::do_key_scroll();
  if (!gate() || g.paused || !g.in_front || !player) return 0;
  // The scrolling group: 0 and 4 left, 1 and 5 right, 2 and 6 up, 3 and 7 down; the second
  // pair of each axis wins over the first. Wheel notches (keys 254, 255) are never held.
  auto held = [&](int entry) {
    const KVO_Hotkey_Entry* e = g.hotkeys->entry(2, entry);
    return e && e->key > 0 && e->key < 254 && platform::get_key_state(e->key) < 0;
  };
  // Within a pair, left wins over right and up over down. The second pair then overrides: with
  // entries 0 and 5 both held, the view scrolls right.
  int h = held(0) ? -1 : held(1) ? 1 : 0;
  if (held(4)) h = -1;
  else if (held(5)) h = 1;
  int v = held(2) ? -1 : held(3) ? 1 : 0;
  if (held(6)) v = -1;
  else if (held(7)) v = 1;
  // With no scrolling key held, the key scrolling state is switched off, so a released key does
  // not leave it on.
  if (!h && !v) {
    set_key_scrolling(0);
    return 0;
  }
  return timed_step(h, v, true);
}

int VORSK_Main_View::scroll_step(int direction) {
  // Makes the same checks as the key scrolling, apart from the player, then takes one step in a
  // single direction. A direction outside 0 to 3 stops key scrolling.
  if (!gate() || view_game_state().paused || !view_game_state().in_front) return 0;
  switch (direction) {
    case 0: return timed_step(-1, 0, true);
    case 1: return timed_step(1, 0, true);
    case 2: return timed_step(0, -1, true);
    case 3: return timed_step(0, 1, true);
    default: set_key_scrolling(0); return 0;
  }
}
