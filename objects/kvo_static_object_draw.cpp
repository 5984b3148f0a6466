// How an object draws itself into a draw area (its sprites, the selection frame with the
// hit-point and shield bars, what it asks of the map view's draw list: buildings mask what
// stands behind them, players' units show through as outlines) and where its sounds come
// from (pan and volume).
#include <algorithm>

#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_object_sprite_list.h"
#include "media/kvo_shape.h"
#include "media/kvo_sound.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_static_object.h"
#include "view/kvo_draw_list.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

KVO_Object_Draw_State& object_draw_state() {
  static KVO_Object_Draw_State state;
  return state;
}

// Pixels of a bar of the given width filled for value of maximum.
int32_t object_bar_fill(float value, float maximum, int32_t width) {
  if (!(maximum > 0)) return 0;
  return std::max(0, std::min(width, sprite_float_to_int(value * float(width) / maximum)));
}

namespace {
constexpr uint8_t FRAME_COLOUR = 255;
constexpr uint8_t BAR_BACK = 0;
constexpr uint8_t BAR_HEALTH = 2;
constexpr uint8_t BAR_SHIELD = 4;

// Colour numbers are the world's table indices from 0 (Gaia's is 6).
KVO_Color_Table* owner_table(KVO_Static_Object& o) {
  KVO_Game_World* w = o.world();
  return w ? table_entry(w->color_tables, o.get_player_color()) : nullptr;
}

// What a frame is drawn with. While the map view collects its frame, the lines and bars join
// its draw list in the view's own pixels, so that they show where the object stands and go
// when it does; anywhere else they are drawn into the area at once.
struct Frame_Pen {
  KVO_Draw_Area* area;
  int32_t layer, object_id;   // no object: a frame is never what a click picks
  bool listed() const { return shape_draw_deferred && shape_draw_list; }
  bool begin(const char* tag) const { return listed() || area->lock(tag); }
  void end(const char* tag) const {
    if (!listed()) area->unlock(tag);
  }
  void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) const {
    if (listed()) shape_draw_list->add_primitive(5, shape_draw_row, x0, y0, x1, y1, 0, 0, 0, 0, layer, c, object_id);
    else area->draw_line(x0, y0, x1, y1, c);
  }
  void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) const {
    if (listed()) shape_draw_list->add_primitive(2, shape_draw_row, x0, y0, x1, y1, x1, 1, 0, 0, layer, c, object_id);
    else area->fill_rect(x0, y0, x1, y1, c);
  }
  void rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) const {
    if (listed()) shape_draw_list->add_primitive(4, shape_draw_row, x0, y0, x1, y1, 0, 0, 0, 0, layer, c, object_id);
    else area->draw_rect(x0, y0, x1, y1, c);
  }
};
// The back half lies under every picture above the ground, the front half and the bars over them.
constexpr int32_t FRAME_BACK_LAYER = 6, FRAME_FRONT_LAYER = 39;

// A bar of width pixels with its outline, its top-left corner at (x, y).
void draw_bar(const Frame_Pen& pen, int32_t x, int32_t y, int32_t width, int32_t filled, uint8_t colour) {
  pen.fill(x, y, x + width + 1, y + 4, BAR_BACK);
  if (filled > 0) pen.fill(x + 1, y + 1, x + filled, y + 3, colour);
}

bool is_selected_frame_due(KVO_Static_Object& o) {
  const KVO_Object_Host& h = kvo_object_host();
  if (!h.view_draws_objects || h.frame_switch == 1) return false;
  // The player's selection sets the selection byte; the frame follows it.
  if (o.selected & 1) return true;
  if (h.frame_style == 3) return true;
  return h.game_mode == 7 && o.master && (o.master->outline_flags & 1);
}

// A player's unit that walks behind a building stays findable: the building's pictures mask
// it, and its outline pixels show through them in its owner's mini-map colour (bright in
// every player's ramp). Missiles and Gaia's units need no such help.
bool is_occluder(const KVO_Static_Object& o) { return o.master->type_code == 80; }
bool wants_silhouette(const KVO_Static_Object& o) {
  const int32_t t = o.master->type_code;
  return t >= 30 && t < 80 && t != 60 && o.owner && o.owner->player_number > 0;
}
}  // namespace

void KVO_Static_Object::draw(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t) { draw_as(area, sx, sy, id); }

void KVO_Static_Object::draw_as(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t picking_id) {
  if (!area || !tile || state >= STATE_DEAD || !master) return;
  KVO_Object_Draw_State& ds = object_draw_state();
  ds.object_id = picking_id;
  ds.ground_line = sy + ground_y;
  const uint8_t f = master->draw_flags;
  ds.colour_remap = (f & 1) || ((f & 4) && state < 2);
  ds.colour_table = ds.colour_remap ? owner_table(*this) : nullptr;
  ds.second_effect = (f & 2) ? 1 : 0;
  const bool framed = is_selected_frame_due(*this);
  if (framed) draw_frame_back(area, sx, sy);
  KVO_Draw_List_Globals& g = draw_list_globals();
  const uint8_t had_occluder = g.occluder_request, had_outline = g.outline_request;
  const int32_t had_colour = g.outline_color;
  if (is_occluder(*this)) g.occluder_request = 1;
  if (wants_silhouette(*this)) {
    const KVO_Color_Table* t = owner_table(*this);
    g.outline_request = 1;
    g.outline_color = t ? t->colors[4] : FRAME_COLOUR;
  }
  if (attached_sprites)
    attached_sprites->draw(facet, sx + draw_x, sy + draw_y, sx + ground_x, sy + ground_y, ds.colour_table, area);
  else if (sprite)
    sprite->draw(facet, drawn_frame(), sx + draw_x, sy + draw_y, sx + ground_x, sy + ground_y, ds.colour_table, area,
                 0, 0);
  g.occluder_request = had_occluder, g.outline_request = had_outline, g.outline_color = had_colour;
  if (framed) draw_frame_front(area, sx, sy);
  ds = KVO_Object_Draw_State{};
}

void KVO_Static_Object::draw_lower_layers(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t excluded) {
  if (!area || !tile || state >= STATE_DEAD) return;
  KVO_Color_Table* t = owner_table(*this);
  if (attached_sprites) attached_sprites->draw_lower_layers(facet, sx + ground_x, sy + ground_y, t, area, excluded);
  else if (sprite) sprite->draw_lower_layers(facet, drawn_frame(), sx + ground_x, sy + ground_y, t, area, excluded);
}

void KVO_Static_Object::draw_top_layer(KVO_Draw_Area* area, int32_t sx, int32_t sy) {
  if (!area || !tile || state >= STATE_DEAD) return;
  const bool framed = (selected & 1) || kvo_object_host().frame_style == 3;
  if (framed) draw_frame_back(area, sx, sy);
  KVO_Color_Table* t = owner_table(*this);
  if (attached_sprites) attached_sprites->draw_top_layer(facet, sx + draw_x, sy + draw_y, t, area);
  else if (sprite) sprite->draw_top_layer(facet, drawn_frame(), sx + draw_x, sy + draw_y, t, area);
  if (framed) draw_frame_front(area, sx, sy);
}

namespace {
// The screen corners of the footprint box of radii (rx, ry) and height h around the object.
struct Box {
  int32_t left, right, top, bottom, lift;
};
Box footprint_box(KVO_Static_Object& o, int32_t sx, int32_t sy, float rx, float ry, float h) {
  KVO_Game_World* w = o.world();
  const float hw = (w && w->map) ? w->map->tile_half_width : 32, hh = (w && w->map) ? w->map->tile_half_height : 16;
  const int32_t cx = sx + o.ground_x, cy = sy + o.ground_y;
  const int32_t half_w = sprite_float_to_int((rx + ry) * hw), half_h = sprite_float_to_int((rx + ry) * hh);
  return {cx - half_w, cx + half_w, cy - half_h, cy + half_h, sprite_float_to_int(h * hh * 2)};
}
}  // namespace

void KVO_Static_Object::draw_frame_back(KVO_Draw_Area* area, int32_t sx, int32_t sy) {
  if (!area || !master) return;
  const KVO_Object_Host& h = kvo_object_host();
  const int32_t style = h.frame_switch == 1 ? 1 : h.frame_style;
  if (style != 1 && style != 2 && style != 3) return;
  const char* tag = "stat_obj::draw_frame_3d_square_back";
  const float rx = style == 3 ? master->x_radius : master->outline_x;
  const float ry = style == 3 ? master->y_radius : master->outline_y;
  const Box b = footprint_box(*this, sx, sy, rx, ry, master->outline_height);
  const Frame_Pen pen{area, FRAME_BACK_LAYER, -1};
  if (!pen.begin(tag)) return;
  const int32_t mid = (b.left + b.right) / 2;
  pen.line(b.left, (b.top + b.bottom) / 2, mid, b.top, FRAME_COLOUR);
  pen.line(mid, b.top, b.right, (b.top + b.bottom) / 2, FRAME_COLOUR);
  pen.end(tag);
}

void KVO_Static_Object::draw_frame_front(KVO_Draw_Area* area, int32_t sx, int32_t sy) {
  if (!area || !master) return;
  const KVO_Object_Host& h = kvo_object_host();
  const int32_t style = h.frame_switch == 1 ? 1 : h.frame_style;
  if (style == 0) {
    draw_frame_simple(area, sx, sy);
    return;
  }
  if (style != 1 && style != 2 && style != 3) return;
  const char* tag = "stat_obj::draw_frame_3d_square_front";
  const float rx = style == 3 ? master->x_radius : master->outline_x;
  const float ry = style == 3 ? master->y_radius : master->outline_y;
  const Box b = footprint_box(*this, sx, sy, rx, ry, master->outline_height);
  const Frame_Pen pen{area, FRAME_FRONT_LAYER, -1};
  if (!pen.begin(tag)) return;
  const int32_t mid = (b.left + b.right) / 2, middle = (b.top + b.bottom) / 2;
  pen.line(b.left, middle, mid, b.bottom, FRAME_COLOUR);
  pen.line(mid, b.bottom, b.right, middle, FRAME_COLOUR);
  if (style != 1) {
    pen.line(b.left, middle, b.left, middle - b.lift, FRAME_COLOUR);
    pen.line(b.right, middle, b.right, middle - b.lift, FRAME_COLOUR);
    if (state <= STATE_ALIVE && master->hit_points > 0) {
      const int32_t top = b.top - b.lift - 8;
      draw_bar(pen, mid - 12, top, 24, object_bar_fill(hit_points, float(master->hit_points), 24), BAR_HEALTH);
      if (shield > 0)
        draw_bar(pen, mid - 12, top + 5, 24, object_bar_fill(shield, float(master->hit_points), 24), BAR_SHIELD);
    }
  }
  pen.end(tag);
}

void KVO_Static_Object::draw_frame_simple(KVO_Draw_Area* area, int32_t sx, int32_t sy) {
  if (!area || !master) return;
  int16_t l = 0, t = 0, r = 0, b = 0;
  if (!get_sprite_box(l, t, r, b)) return;
  const int32_t x0 = sx + draw_x + l, y0 = sy + draw_y + t, x1 = sx + draw_x + r, y1 = sy + draw_y + b;
  const Frame_Pen pen{area, FRAME_FRONT_LAYER, -1};
  if (!pen.begin("stat_obj::draw_frame_simple")) return;
  pen.rect(x0, y0, x1, y1, FRAME_COLOUR);
  if (state <= STATE_ALIVE && master->hit_points > 0) {
    const int32_t mid = (x0 + x1) / 2;
    draw_bar(pen, mid - 13, y0 - 7, 25, object_bar_fill(hit_points, float(master->hit_points), 25), BAR_HEALTH);
  }
  pen.end("stat_obj::draw_frame_simple");
}

// ---- the sound position ------------------------------------------------------------------------------

bool KVO_Static_Object::get_sound_pan_volume(int32_t& pan, int32_t& volume) {
  KVO_Game_World* w = world();
  KVO_Player* local = w ? w->get_player(w->local_player) : nullptr;
  if (!local) return false;
  if (!tile) {
    pan = 0;
    volume = -5000;
    return false;
  }
  const int32_t v = object_visibility(local, int32_t(x), int32_t(y));
  if (v != 15) {
    const bool reveal_all = w->map && w->map->all_visible;
    const bool fog = w->map && w->map->fog;
    const bool silent = v == 128 ? fog : v == 0 ? (!reveal_all || fog) : true;
    if (silent) {
      pan = 0;
      volume = -5000;
      return false;
    }
  }
  const int32_t height = kvo_object_host().view_height > 0 ? kvo_object_host().view_height : w->display_width();
  int p = 0, vol = 0;
  sound_position_pan_volume(x - w->view_x(), y - w->view_y(), draw_y, height, w->sound_scale(), &p, &vol);
  pan = p;
  volume = vol;
  return vol > -5000;
}
