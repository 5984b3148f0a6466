// The game's mini-map: display modes, the game's tile and object colours, alert blips and
// the mini-map's command modes.
#include "view/vorsk_diamond_map_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "media/kvo_color_table.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "platform/clock.h"
#include "units/groups/kvo_formation.h"
#include "units/unit_ai/unit_ai_module.h"
#include "view/view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"

namespace {

// Cut to 32 bits, so the count wraps. The code here uses a reading just by subtracting an earlier
// one, and unsigned subtraction gives the right elapsed time across a wrap.
uint32_t now_ms() { return uint32_t(platform::time_ms()); }

constexpr int LUMICORE_HOLDER = 104;

// These three give -1 for an object without a master, a value none of the comparisons below lists,
// so such an object falls through to the default cases.
int class_of(const KVO_Static_Object* o) { return o->master ? o->master->unit_class : -1; }
int master_of(const KVO_Static_Object* o) { return o->master ? o->master->id : -1; }
int category_of(const KVO_Static_Object* o) { return o->master ? o->master->kind_byte : -1; }

uint8_t map_colour(const KVO_Player* p) { return p && p->display_color ? uint8_t(p->display_color->colors[4]) : 255; }

// The military mode's flash colour of each player map colour.
uint8_t flash_colour(uint8_t c) {
  // The arrays pair up by index: map colour 242 flashes as 17, 36 as 34, 84 as 97. Keep them the
  // same length and order.
  static constexpr uint8_t MAP[8] = {242, 36, 241, 243, 133, 252, 84, 251};
  static constexpr uint8_t FLASH[8] = {17, 34, 51, 64, 128, 113, 80, 97};
  for (int i = 0; i < 8; ++i)
    if (MAP[i] == c) return FLASH[i];
  // An unlisted colour comes back unchanged, so a unit in that colour shows no flash.
  return c;
}

// Gaia's colour of an object in the normal and economic modes; 0 when it is not drawn there.
uint8_t gaia_colour(const KVO_Static_Object* o, bool economic) {
  const int c = class_of(o);
  if (c == 1 || c == 4 || c == 27 || (c >= 23 && c <= 25)) return 169;
  // In the normal mode class 5 is drawn whatever it holds; in the economic mode it disappears once
  // less than 0.1 of its resource is left.
  if (c == 5) return !economic || o->resource_amount >= 0.1f ? 169 : 0;
  if (c == 28) return 255;
  if (c == 29) return 239;
  if (c == 30) return 114;
  if (c == 31) {
    const int m = master_of(o);
    return m == 1117 || m == 1160 || m == 1161 ? 22 : 0;
  }
  // Classes not handled above are drawn as 255 in the normal mode and skipped in the economic one.
  // A colour from here does not guarantee a blip, since draw_object still applies visibility and
  // the master's map mode.
  return economic ? 0 : 255;
}

bool under_attack(KVO_Static_Object* o) {
  UnitAIModule* ai = o->get_unit_ai();
  return ai && !ai->attackers.empty();
}

// Masters the economic mode shows although their map mode hides them.
bool economic_master(int m, int c) {
  static constexpr int LISTED[] = {50, 126, 812, 822, 998, 1033, 1129, 1197, 1203, 1249, 1250, 1251, 1252, 1363, 1364, 1365};
  return c == 27 || std::find(std::begin(LISTED), std::end(LISTED), m) != std::end(LISTED);
}

}  // namespace

// Null when there is no main view or it is of another type; callers must test the result.
VORSK_Main_View* VORSK_Diamond_Map_View::game_main_view() const { return dynamic_cast<VORSK_Main_View*>(main_view); }

void VORSK_Diamond_Map_View::error_sound() { view_error_sound(world); }

void VORSK_Diamond_Map_View::hide_gather_flag() {
  if (KVO_Tile_Sprite* f = view_game_state().gather_flag)
    if (world && world->tile_sprites) world->tile_sprites->set_sprite_visible(f, 0);
}

void VORSK_Diamond_Map_View::set_redraw(int level) {
  KVO_Diamond_Map_View::set_redraw(level);
  const int m = view_game_state().game_mode;
  // The buttons are redrawn along with the map just for a non-zero level, on an active view with a
  // non-empty clip, in game modes 4 and 5, and when a callback is set.
  if (level && clip_non_empty && active && (m == 4 || m == 5) && redraw_game_buttons) redraw_game_buttons(level);
}

// ---- the mouse ----------------------------------------------------------------------------

int VORSK_Diamond_Map_View::handle_left_up(int x, int y, int ctrl, int shift) {
  // A release that ends a drag of the view must not also give a command, so it goes straight to
  // the base class. Button 1 stands for left and 0 for right in the shared click handler.
  if (!view_dragging && do_command_mode_click(1, x, y, ctrl, shift)) return 1;
  return KVO_Diamond_Map_View::handle_left_up(x, y, ctrl, shift);
}

int VORSK_Diamond_Map_View::handle_right_up(int x, int y, int ctrl, int shift) {
  if (!view_dragging && do_command_mode_click(0, x, y, ctrl, shift)) return 1;
  return KVO_Diamond_Map_View::handle_right_up(x, y, ctrl, shift);
}

// Returns 1 when the click was used up and 0 to let the base class treat it as an ordinary
// mini-map click. The mouse is released in each handled mode, even in the paths that then return
// 0.
int VORSK_Diamond_Map_View::do_command_mode_click(int button, int x, int y, int, int shift) {
  View_Game_State& g = view_game_state();
  if (!playing() || g.paused || !player || !world) return 0;
  auto* cmd = dynamic_cast<VORSK_Command*>(world->command);
  int tx = 0, ty = 0;
  const bool on_tile = point_to_tile(x, y, &tx, &ty, nullptr) == 1;
  // Orders to a place aim at the middle of the tile, so tile 12 gives 12.5. The set-point commands
  // below send the bare tile numbers instead.
  const float cx = float(tx) + 0.5f, cy = float(ty) + 0.5f;
  // Replaces the contents of out with the matching selected objects and tells whether there are
  // any. Level, class and others are passed on as search filters, with class -1 used where the
  // caller has no class in mind.
  auto selected = [&](int min_level, int unit_class, bool others, std::vector<KVO_Static_Object*>& out) {
    KVO_Static_Object** list = nullptr;
    int16_t count = 0;
    out.clear();
    if (player->find_selected_objects(list, count, min_level, unit_class, -1, -1, others, 0, 0) && count > 0)
      out.assign(list, list + count);
    return !out.empty();
  };
  std::vector<KVO_Static_Object*> s;
  const int mode = g.interface_mode;
  switch (mode) {
    case 0: {
      if (button != 0 || !on_tile || !cmd) return 0;
      release_mouse();
      int result = 0;
      // Each class gets its own command, so a mixed selection can send up to three. Classes 18 and
      // 10 use up the click if the send reports success; class 9 does so in either case. With none
      // selected the result stays 0 and the base class handles the right click.
      for (int c : {18, 10, 9}) {
        if (!selected(3, c, false, s)) continue;
        hide_gather_flag();
        const bool sent = cmd->send_set_producer_value(s.data(), int16_t(s.size()), -1, float(tx), float(ty));
        ++g.confirm_sounds;
        if (sent || c == 9) result = 1;
      }
      return result;
    }
    case 109: {
      release_mouse();
      VORSK_Main_View* mv = game_main_view();
      // Shift adds a point while fewer than 9 are stored; with 9 stored, a shift click on a tile
      // finishes the patrol like a plain click. A shift click off the map while adding just sounds
      // the error and keeps the points, while a plain click off the map cancels the patrol.
      if (shift && mv && mv->patrol_count < 9) {
        if (on_tile) mv->add_patrol_point(cx, cy);
        else error_sound();
      } else if (mv && on_tile) {
        mv->finish_patrol(cx, cy);
      } else {
        error_sound();
        if (mv) mv->cancel_patrol();
      }
      return 1;
    }
    case 111:
      release_mouse();
      // Off the map the mode is kept, so the player can click again; on a tile it is reset even
      // when nothing was selected.
      if (!on_tile) return 0;
      if (cmd && selected(3, -1, false, s)) {
        hide_gather_flag();
        cmd->send_set_producer_value(s.data(), int16_t(s.size()), -1, float(tx), float(ty));
        ++g.confirm_sounds;
      }
      reset_interface_mode();
      return 1;
    case 130:
    case 131:
      release_mouse();
      // Mode 131 widens the selection search with its others argument and sends kind 1 with the
      // sub value; mode 130 sends kind 0 and -1. Both leave the mode even after an error.
      if (on_tile && cmd && selected(0, -1, mode == 131, s))
        cmd->send_ungarrison(s.data(), int16_t(s.size()), cx, cy, mode == 131 ? 1 : 0,
                             mode == 131 ? g.interface_sub_value : -1);
      else error_sound();
      reset_interface_mode();
      return 1;
    case 132:
    case 133:
    case 134:
    case 135: {
      release_mouse();
      KVO_Static_Object* last = player->last_selected;
      // These modes act on the last selected object alone, not the whole selection. The kind
      // follows from the mode: 132 sends 3 and 135 sends 6.
      if (last && on_tile && cmd) cmd->send_ungarrison(&last, 1, cx, cy, uint8_t(mode - 129), g.interface_sub_value);
      else error_sound();
      reset_interface_mode();
      return 1;
    }
    case 136: {
      release_mouse();
      KVO_Comm_Handler* h = cmd ? cmd->comm_handler() : nullptr;
      if (on_tile && cmd) cmd->send_signal(player->player_number, h ? h->get_my_player_number() : 1, -1, cx, cy);
      else error_sound();
      reset_interface_mode();
      return 1;
    }
    default: return 0;
  }
}

// ---- tiles --------------------------------------------------------------------------------

void VORSK_Diamond_Map_View::draw_tile(int x, int y, int frame_flag, uint8_t colour) {
  // With the terrain hidden, tiles drawn for the frame still have to appear.
  if (!terrain_shown && !frame_flag) return;
  KVO_Diamond_Map_View::draw_tile(x, y, frame_flag, colour);
}

uint8_t VORSK_Diamond_Map_View::terrain_colour(const KVO_Tile& tile) const {
  if (tile.terrain >= map->terrains.size()) return 0;
  const auto& t = map->terrains[tile.terrain];
  // Shape 0 is flat, the seven listed shapes share one slope colour and the other shapes up to 16
  // take the second: shape 6 gives slope_colour, shape 5 other_slope_colour. A shape above 16,
  // like an unknown terrain, gives 0.
  switch (tile.shape_type) {
    case 0: return t.flat_colour;
    case 2: case 3: case 6: case 10: case 11: case 14: case 16: return t.slope_colour;
    default: return tile.shape_type <= 16 ? t.other_slope_colour : 0;
  }
}

uint8_t VORSK_Diamond_Map_View::terrain_object_colour(int tx, int ty) const {
  if (view_game_state().graphics_detail < 2) return 0;
  uint8_t found = 0;
  // Looks at the tile and its neighbours, clipped to the map: for tile (0, 0) that is the four
  // tiles up to (1, 1). A result of 0 means no object colour was found.
  for (int y = std::max(0, ty - 1); y <= std::min<int>(map_height - 1, ty + 1); ++y)
    for (int x = std::max(0, tx - 1); x <= std::min<int>(map_width - 1, tx + 1); ++x) {
      const KVO_Tile* t = map->get_tile(x, y);
      if (!t) continue;
      for (int i = 0; i < t->object_count; ++i) {
        const KVO_Static_Object* o = t->objects[i];
        if (o && o->master && o->master->minimap_mode == 4) {
          found = o->master->minimap_colour;
          // Ends the search of this tile alone. Later tiles still overwrite found, so the last
          // matching tile in row order decides the colour.
          break;
        }
      }
    }
  return found;
}

// ---- objects ------------------------------------------------------------------------------

void VORSK_Diamond_Map_View::draw_object_forced(KVO_Static_Object* o, uint8_t c, bool forced) {
  // draw_object reads this member to keep the given colour instead of the owner's or the ghost's
  // own. It has to be cleared again afterwards, or the ordinary blips that follow would be forced
  // too.
  forced_colour_ = forced;
  draw_object(o, c, c);
  forced_colour_ = false;
}

void VORSK_Diamond_Map_View::draw_objects() {
  if (!world || !player) return;
  const uint32_t now = now_ms();
  // The phase flips at most once per drawing and not before 333 ms have passed, so a slow frame
  // rate slows the blinking rather than skipping phases.
  if (now - last_blink > 332) {
    blink_phase ^= 1;
    last_blink = now;
  }
  const int mode = display_mode;
  const int me = player->player_number;
  draw_phase = 1;
  if (mode == DISPLAY_NORMAL || mode == DISPLAY_ECONOMIC)
    if (KVO_Player* gaia = world->get_player(0); gaia && gaia->objects)
      for (KVO_Static_Object* o : gaia->objects->listed())
        if (o)
          if (const uint8_t c = gaia_colour(o, mode == DISPLAY_ECONOMIC)) draw_object_forced(o, c, true);
  draw_alerts(now);

  draw_phase = 2;
  std::vector<KVO_Static_Object*> attacked;
  std::vector<int> order;
  // Player 0 was dealt with in the first phase. The viewing player goes last, so that own blips
  // are drawn after the others': for player 2 of three the order is 1, 3, 2.
  for (int n = 1; n < int(world->players.size()); ++n)
    if (n != me) order.push_back(n);
  if (me >= 1 && me < int(world->players.size())) order.push_back(me);
  for (int n : order) {
    KVO_Player* p = world->get_player(n);
    if (!p) continue;
    const bool own = p == player, enemy = player->is_enemy(n), ally = player->is_ally(n), neutral = player->is_neutral(n);
    const uint8_t colour = map_colour(p), flash = flash_colour(colour);
    auto shown = [&](KVO_Static_Object* o) { return o && o->is_shown_to(me); };
    // An alerted unit flashes; a unit without its own AI follows its formation: one of type
    // 9 flashes, one of any other type is not shown.
    auto flashing = [&](KVO_Static_Object* o) {
      UnitAIModule* ai = o->get_unit_ai();
      bool alert = ai && ai->get_current_order() == 600;
      if (!ai && o->formation_id >= 0)
        if (KVO_Formation* f = world->get_formation(o->formation_id)) {
          if (f->formation_type != 9) return;
          alert = true;
        }
      // The flash colour goes in as the first colour alone. draw_object takes the second one for
      // map modes 1 and 10, so objects with those modes keep the steady colour.
      draw_object(o, alert && blink_phase ? flash : colour, colour);
    };
    if (p->doppleganger_objects)
      for (KVO_Static_Object* o : p->doppleganger_objects->listed()) {
        if (!shown(o)) continue;
        if (mode == DISPLAY_ECONOMIC) {
          auto* ghost = dynamic_cast<KVO_Doppleganger_Object*>(o);
          if (ghost && ghost->source_master && ghost->source_master->id == 50) draw_object(o, 78, 78);
        } else {
          draw_object(o, colour, colour);
        }
      }
    if (mode == DISPLAY_NORMAL && p->sleeping_objects)
      for (KVO_Static_Object* o : p->sleeping_objects->listed())
        if (shown(o)) draw_object(o, colour, colour);
    // The reduced mode stops here: it shows the doppelgangers above and the selection and crosses
    // below, but no ordinary objects.
    if (mode == DISPLAY_REDUCED || !p->objects) continue;
    for (KVO_Static_Object* o : p->objects->listed()) {
      // Selected objects are left to phase 3 and master 274 to the last phase, so neither is drawn
      // here.
      if (!shown(o) || (o->selected & 1) || master_of(o) == 274) continue;
      const int m = master_of(o), c = class_of(o), k = category_of(o);
      // Own objects under attack are held back for phase 4, which draws them after the selection.
      // In the military mode this also brings up objects that the mode's own tests would leave
      // out.
      if (own && (mode == DISPLAY_NORMAL || mode == DISPLAY_MILITARY) && under_attack(o)) {
        attacked.push_back(o);
        continue;
      }
      switch (mode) {
        case DISPLAY_NORMAL: draw_object(o, colour, colour); break;
        case DISPLAY_ECONOMIC:
          if (m == 45 || m == 84) draw_object(o, colour, colour);
          else if (own && (m == 165 || m == 931 || c == 12 || c == 14 || c == 58) && o->is_idle() && blink_phase)
            draw_object(o, colour, colour);
          break;
        case DISPLAY_MILITARY:
          if (own) {
            if (c == 50) flashing(o);
            if (c == 17 || c == 59) flashing(o);
            if (o->type_code == 80 && o->master && (o->master->flags & 1) && o->get_contained_count() >= 1) flashing(o);
            if (k == 4) flashing(o);
          } else if (ally) {
            if (c == 50) flashing(o);
            if (k == 4) {
              // An ally's unit in action state 12 is passed a shade three palette entries higher,
              // for example 245 instead of 242.
              const uint8_t shade = o->get_action_state() == 12 ? uint8_t(colour + 3) : colour;
              draw_object(o, shade, shade);
            }
          } else {
            // For enemies, kinds 2, 10 and 11 are shown except master 70 and classes 6 and 8,
            // while kind 3 has no exceptions. Neutral players show kind 4 alone.
            if (enemy && (((k == 2 || k == 10 || k == 11) && m != 70 && c != 6 && c != 8) || k == 3))
              draw_object(o, colour, colour);
            if ((enemy || neutral) && k == 4) draw_object(o, colour, colour);
          }
          break;
        default: break;
      }
    }
  }

  draw_phase = 3;
  for (int i = 0; i < std::min<int>(player->selection_count, KVO_Player::MAX_SELECTED); ++i)
    if (KVO_Static_Object* o = player->selection[size_t(i)]) {
      draw_object_forced(o, 255, true);
      // A selected building's set point.
      const int k = category_of(o);
      if (auto* b = dynamic_cast<VORSK_Building_Object*>(o); b && b->has_gather_point && (k == 2 || k == 10 || k == 11))
        draw_cross(int(b->gather_x), int(b->gather_y), 255, 2);
    }

  draw_phase = 4;
  for (KVO_Static_Object* o : attacked) {
    // Alternates between the owner's colour and 255, forced so that a map mode that uses the
    // owner's colour cannot cancel the blinking.
    const uint8_t c = blink_phase ? map_colour(o->owner) : 255;
    draw_object_forced(o, c, true);
  }

  draw_phase = 100;
  if (player->objects)
    for (KVO_Static_Object* o : player->objects->listed())
      if (o && master_of(o) == 274) draw_cross(int(o->x), int(o->y), blink_phase ? 69 : 255, 4);
}

void VORSK_Diamond_Map_View::draw_object(KVO_Static_Object* o, uint8_t c1, uint8_t c2) {
  if (!o || !o->tile || !o->master || !player) return;
  const int tx = int(o->x), ty = int(o->y);
  if (tx < 0 || ty < 0 || tx >= map_width || ty >= map_height) return;
  // Visibility 0 hides the object. At 128 it remains if its master has visible_list_flag set or it
  // is a doppelganger (type 25).
  const int v = tile_visibility(tx, ty);
  if (v == 0 || (v == 128 && !o->master->visible_list_flag && o->type_code != 25)) return;
  int kind = 0;
  uint8_t c = c1;
  if (o->type_code == 25) {
    auto* ghost = dynamic_cast<KVO_Doppleganger_Object*>(o);
    // A doppelganger is dropped on a tile of visibility 15, or once the player's bit is set in
    // seen_bits; player 2 tests bit value 4.
    if (!ghost || v == 15 || (ghost->seen_bits & (1u << player->player_number))) return;
    kind = ghost->minimap_mode;
    if (!forced_colour_) {
      c = ghost->minimap_colour;
      // Colour 0 on the ghost means it has none of its own, so the source owner's map colour is
      // used.
      if (!c) c = map_colour(ghost->source_owner);
    }
  } else {
    const int m = master_of(o), cls = class_of(o);
    // The map mode picks the blip kind and which colour counts. Mode 0 is normally hidden and gets
    // through just for the display modes tested below; modes not listed draw nothing.
    switch (o->master->minimap_mode) {
      case 3:
        kind = 2;
        c = forced_colour_ ? c1 : map_colour(o->owner);
        break;
      case 2: kind = 2, c = c1; break;
      case 1:
      case 10: kind = 1, c = c2; break;
      case 0:
        if (display_mode == DISPLAY_ECONOMIC && economic_master(m, cls)) kind = 2;
        else if (display_mode >= DISPLAY_MILITARY && cls >= 23 && cls <= 25) kind = 2;
        else return;
        break;
      default: return;
    }
    // A building site nobody has started shows only to its owner's allies.
    if (o->type_code == 80 && o->state == 0 && o->owner && o->owner != player && !o->owner->is_ally(player->player_number))
      return;
    // Replaces the kind chosen above, but cannot bring back an object already rejected by its map
    // mode.
    if (m == 276) kind = 4;
    // While a team's hold of every lumicore counts down, the buildings that hold them stand out.
    if (m == LUMICORE_HOLDER) {
      auto* b = dynamic_cast<VORSK_Building_Object*>(o);
      auto* w = dynamic_cast<VORSK_World*>(world);
      if (b && w && b->held_class28_count > 0 && w->lumicore_flags[3]) kind = 4;
    }
  }
  draw_blip(tx, ty, c, kind, o);
}

void VORSK_Diamond_Map_View::draw_cross(int tx, int ty, uint8_t c, int s) {
  int px = 0, py = 0;
  if (!tile_point(tx, ty, px, py)) return;
  // Index 0 is drawn first, one pixel to the right, as a shadow; the cross then goes over it. A
  // size of 2 gives two diagonals of five pixels.
  for (uint8_t colour : {uint8_t(0), c}) {
    const int shift = colour == 0 ? 1 : 0;
    for (int i = -s; i <= s; ++i) {
      screen_pixel(px + i + shift, py + i, colour);
      screen_pixel(px - i + shift, py + i, colour);
    }
  }
}

// ---- alerts -------------------------------------------------------------------------------

int VORSK_Diamond_Map_View::signal_object(KVO_Static_Object* o, int follow) {
  if (!o) return alert_write;
  if (follow && world && world->command) world->command->follow_replay_view(o->id, -1, -1.0f, -1.0f);
  const uint32_t now = now_ms();
  // A repeat from the object that raised the latest alert refreshes that slot instead of filling
  // the ring. Just the latest alert is compared, so two objects alternating take a new slot each
  // time.
  if (last_alert >= 0 && alerts[size_t(last_alert)].active && alerts[size_t(last_alert)].object_id == o->id) {
    Diam_Map_Alert& a = alerts[size_t(last_alert)];
    a.time = now;
    a.x = o->x, a.y = o->y, a.z = o->z;
    alert_cursor = uint8_t(last_alert);
  } else {
    Diam_Map_Alert& a = alerts[alert_write];
    a = {1, o->id, now, o->x, o->y, o->z};
    alert_cursor = alert_write;
    last_alert = alert_write;
    // After the last slot writing starts again at 0 and replaces the oldest alerts. alert_wrapped
    // records that the whole ring has been filled, which go_to_alert needs when stepping back.
    if (++alert_write >= ALERTS) {
      alert_write = 0;
      alert_wrapped = 1;
    }
  }
  last_alert_x = o->x, last_alert_y = o->y, last_alert_z = o->z;
  return alert_write;
}

void VORSK_Diamond_Map_View::go_to_alert() {
  if (!alerts[alert_cursor].active) {
    if (last_alert < 0) return;
    alert_cursor = uint8_t(last_alert);
  }
  const Diam_Map_Alert& a = alerts[alert_cursor];
  if (a.active && player) {
    player->set_view_position(a.x, a.y, 0);
    player->view_tile_x = int16_t(a.x), player->view_tile_y = int16_t(a.y);
  }
  // Each call steps to the next older alert. With alerts in slots 0 to 2 and the cursor at 2,
  // calls visit 2, 1, 0 and then 2 again; once the ring has wrapped, 0 is followed by the last
  // slot.
  if (alert_cursor == 0) alert_cursor = alert_wrapped ? uint8_t(ALERTS - 1) : uint8_t(std::max(last_alert, 0));
  else --alert_cursor;
}

void VORSK_Diamond_Map_View::draw_alerts(uint32_t now) {
  struct Stage {
    uint32_t below;
    int half;
    uint8_t colour;
  };
  // The first stage whose limit exceeds the age applies, so the square shrinks: at 650 ms it
  // reaches 16 pixels each way, at 1200 ms 8. Limits must stay in rising order. From 2400 ms
  // nothing is drawn, but the slot stays active for go_to_alert.
  static constexpr Stage STAGES[] = {{700, 16, 71}, {1000, 11, 70}, {1300, 8, 69}, {1600, 6, 68}, {1900, 4, 67}, {2400, 2, 66}};
  for (const Diam_Map_Alert& a : alerts) {
    if (!a.active) continue;
    const uint32_t elapsed = now - a.time;
    const Stage* st = nullptr;
    for (const Stage& s : STAGES)
      if (elapsed < s.below) {
        st = &s;
        break;
      }
    int px = 0, py = 0;
    if (!st || !tile_point(int(a.x), int(a.y), px, py)) continue;
    // The first pass draws the square in index 0, one pixel right and down, as a shadow; the
    // second draws it in the stage's colour.
    for (int pass = 0; pass < 2; ++pass) {
      const int o = pass == 0 ? 1 : 0;
      const uint8_t c = pass == 0 ? 0 : st->colour;
      for (int i = -st->half; i <= st->half; ++i) {
        screen_pixel(px + i + o, py - st->half + o, c);
        screen_pixel(px + i + o, py + st->half + o, c);
        screen_pixel(px - st->half + o, py + i + o, c);
        screen_pixel(px + st->half + o, py + i + o, c);
      }
    }
  }
}
