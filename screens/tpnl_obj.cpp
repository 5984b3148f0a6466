// The object information panel: layout, single-object, group and score displays, polling,
// mouse and help.
#include "screens/tpnl_obj.h"

#include "screens/text_format.h"
#include "screens/tpnl_btn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "screens/text_format.h"
#include "screens/tpnl_btn.h"
#include "screens/vorsk_screen_game.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"
#include "world/vorsk_player.h"
#include "world/kvo_victory_conditions.h"
#include "world/kvo_visible_map.h"

using namespace ui;

namespace {

// Status icon positions (x for the three layout rows; y).
constexpr int ICON_X[4][3] = {{7, 70, 78}, {28, 92, 107}, {50, 116, 135}, {70, 138, 162}};
// The icons stand side by side at one height, so this table is indexed by layout row alone, while
// ICON_X takes the icon first and the row second.
constexpr int ICON_Y[3] = {6, 6, 11};
// The score lines' colours by the player's colour index.
constexpr Rgb SCORE_COLOURS[8] = {0xFF0000, 0x2139C6, 0x00FFFF, 0x4F73A3, 0x0F77F3, 0x00C700, 0x7B90A2, 0xADAD00};

// The buffer starts zeroed, so an id for which nothing is copied gives an empty string, which
// callers such as master_name test for.
std::string text_of(int id) {
  char buffer[256] = {};
  host::copy_string(id, buffer, sizeof buffer);
  return buffer;
}

// Prefers the string table's name, cut to 100 characters, and falls back to the master's own name
// when the id is below 1 or its text is empty. A null master gives an empty string.
std::string master_name(const KVO_Master_Static_Object* m) {
  if (!m) return {};
  const int id = m->get_name_string_id(-1);
  std::string t = id >= 1 ? text_of(id).substr(0, 100) : std::string();
  return t.empty() ? m->name : t;
}

}  // namespace

// Accepts a null object and then returns an empty string. The later use of o is guarded by m,
// which is null whenever o is.
std::string tpnl_obj::name_line(KVO_Static_Object* o) {
  const KVO_Master_Static_Object* m = o ? o->master : nullptr;
  const std::string name = master_name(m);
  // A locked gate says so after its name.
  if (m && m->unit_class == 8 && o->get_gate_lock() != 0) return format_text(text_of(20609), name.c_str());
  return name;
}

namespace {

// A missing player or missing victory data counts as 0, so the score display and its snapshot need
// no checks of their own.
int score_of(KVO_Player* p) { return p && p->victory ? p->victory->score_total : 0; }

// Returns null for a slot without a player, for player number 0 and for a number beyond the
// world's table. The world keeps ownership of the player returned.
KVO_Player* slot_player(int slot) {
  VORSK_Game* g = the_vorsk_game();
  KVO_Game_World* w = game_services::world();
  if (!g || !w) return nullptr;
  const int n = g->get_slot_player(slot);
  return n > 0 && n < int(w->players.size()) ? w->players[size_t(n)].get() : nullptr;
}

}  // namespace

// Places everything relative to one base point per layout row, in panel coordinates, so users of
// the result add x and y. Row 1 has its base at (60, 40): the portrait is at (60, 55), the hit bar
// at (60, 97), the action area at (160, 50) and the progress picture at (160 + 43, 50 + 82 - 10) =
// (203, 122).
tpnl_obj::Layout tpnl_obj::layout(int row) {
  row = std::clamp(row, 0, 2);
  static constexpr int BX[3] = {5, 60, 70}, BY[3] = {32, 40, 60};
  static constexpr int HIT_TEXT_DX[3] = {43, 45, 45}, ACTION_DX[3] = {95, 100, 100};
  const int bx = BX[row], by = BY[row];
  Layout l{};
  l.name_x = bx, l.name_y = by;
  l.portrait_x = bx, l.portrait_y = by + 15;
  l.hit_bar_x = bx, l.hit_bar_y = by + 57;
  l.hit_text_x = bx + HIT_TEXT_DX[row], l.hit_text_y = by + 52;
  l.shield_bar_x = bx, l.shield_bar_y = by + 67;
  l.shield_text_x = bx + HIT_TEXT_DX[row], l.shield_text_y = by + 62;
  l.owner_x = bx + 120, l.owner_y = by + 45;
  l.civ_x = bx + 120, l.civ_y = by + 30;
  l.relation_x = bx + 120, l.relation_y = by + 90;
  l.rows_x = bx + 5, l.rows_y = by + 75;
  l.action_x = bx + ACTION_DX[row], l.action_y = by + 10;
  l.group_x = bx + 3, l.group_y = by + 5;
  l.progress_x = int(float(l.action_x) + 38.0f + 5.0f), l.progress_y = l.action_y + 2 * 41 - 10;
  return l;
}

// Keeps the pointers to the face and the two picture tables as passed in, so they have to outlive
// the panel. The player and the displayed object are set before take_snapshot, which reads both.
// On a failed setup the shapes stay null and error is 1.
tpnl_obj::tpnl_obj(KVO_Draw_Area* area, panel* par, int font_number, int fw, int fh, KVO_Shape* face_shape,
                   KVO_Shape* const* units, KVO_Shape* const* buildings, KVO_Player* p)
    : layout_row(layout_row_for_width(area ? area_width(area) : 0)),
      font(host::get_font(font_number, nullptr, nullptr)), font_width(fw), font_height(fh), unit_icons(units),
      building_icons(buildings), face(face_shape) {
  if (!panel::setup(area, par, 0, 0, 0, 0, 0)) {
    error = 1;
    return;
  }
  player = p;
  displayed = game_services::primary_selection(p);
  // The id is kept beside the pointer so that draw can look the object up again. An object that
  // has left the world then becomes null there instead of being followed through an old pointer.
  displayed_id = displayed ? displayed->id : -1;
  take_snapshot();
  set_redraw(1);
  health = shape_load("health.shp", 50745);
  value_icons = shape_load("itemicon.shp", 50731);
  progress = shape_load("sundial.shp", 50764);
  halo = shape_load("unithalo.shp", 53003);
}

// Frees the four shapes loaded by the constructor; the face and the picture tables are not freed
// here.
tpnl_obj::~tpnl_obj() {
  for (KVO_Shape* s : {health, value_icons, progress, halo}) shape_free(s);
}

// Leaves the display mode alone, so a score display stays up when the player changes. The snapshot
// comes last because it depends on both the player and the displayed object.
void tpnl_obj::set_player(KVO_Player* p) {
  player = p;
  displayed = game_services::primary_selection(p);
  displayed_id = displayed ? displayed->id : -1;
  take_snapshot();
  set_redraw(1);
}

// Shows the object at once and leaves the score display. If the object is not the primary
// selection, the next poll in handle_idle replaces it with the one that is.
void tpnl_obj::set_object(KVO_Static_Object* o) {
  displayed = o;
  displayed_id = o ? o->id : -1;
  display_mode = 1;
  take_snapshot();
  set_redraw(1);
}

// Mode 2 is the score display. The snapshot is taken again because current fills the scores in
// that mode and the object's values in the others, and the next poll has to compare like with
// like.
void tpnl_obj::set_mode(int mode) {
  display_mode = uint8_t(mode);
  take_snapshot();
  set_redraw(1);
}

// ---- the rules -------------------------------------------------------------------------------

std::string tpnl_obj::value_text(int mode, int b, int c, int d, int e) {
  char t[64];
  // A raised value is split into base and bonus: 5 and 7 give 5+2. When the current value is equal
  // or lower the base stands alone, so 5 and 3 give 5.
  auto plus = [](int base, int now) {
    char s[32];
    if (base < now) std::snprintf(s, sizeof s, "%d+%d", base, now - base);
    else std::snprintf(s, sizeof s, "%d", base);
    return std::string(s);
  };
  // Examples: mode 2 with 3 and 10 gives 3/10, mode 4 with 1, 2, 0, 0 gives 1+1/0, mode 5 with 5,
  // 7, 3 gives 5+2 (3), and mode 6 takes hundredths, so 2550 gives 25.50. An unknown mode gives an
  // empty string; draw_item then draws no text but still uses up the row.
  switch (mode) {
    case 0: std::snprintf(t, sizeof t, "%d", b); break;
    case 1: return plus(b, c);
    case 2: std::snprintf(t, sizeof t, "%d/%d", b, c); break;
    case 3: std::snprintf(t, sizeof t, "%d%%", b); break;
    case 4: std::snprintf(t, sizeof t, "%s/%s", plus(b, c).c_str(), plus(d, e).c_str()); break;
    case 5:
      if (b < c) {
        if (d > 0) std::snprintf(t, sizeof t, "%d+%d (%d)", b, c - b, d);
        else std::snprintf(t, sizeof t, "%d+%d", b, c - b);
      } else if (d > 0) {
        std::snprintf(t, sizeof t, "%d (%d)", b, d);
      } else {
        std::snprintf(t, sizeof t, "%d", b);
      }
      break;
    case 6: std::snprintf(t, sizeof t, "%.2f", double(b) * 0.01); break;
    default: return {};
  }
  return t;
}

// Entry 0 of the queue stands in a row of its own, so entries 1 and up share the width and length
// - 2 steps lie between the first and last of them. With 200 pixels there are 5 columns; a queue
// of 8 gets 4 * 38 / 6 = 25.33, which puts its last entry at 152, the start of the fifth column.
// The test for more than 2 entries keeps the divisor above zero.
double tpnl_obj::queue_step(int panel_width, int action_x, int length) {
  const int cols = int(double(panel_width - action_x) / 38.0);
  if (length >= cols + 1 && length > 2) return (cols - 1) * 38.0 / double(length - 2);
  return 38.0;
}

// Fits s cells in three rows, and squeezes the step when full-size columns do not hold them. Take
// a width of 300 and a group_x of 63, which gives 5 columns or 15 cells. For 20 objects c is 7 and
// the step 41 * 4 / 6 = 27.33, in 7 columns. For 22, c is again 7 but 21 cells are too few, so
// there are 8 columns at 41 * 4 / 7 = 23.43. Either way the last column starts at 164, where the
// fifth full-size one would.
void tpnl_obj::group_grid(int panel_width, int group_x, int s, int* columns, double* step) {
  int cols = int(double(panel_width - group_x) / 41.0);
  double st = 41.0;
  if (3 * cols < s) {
    const int c = int(float(s) * 0.33333334f + 0.5f);
    st = 41.0 * (cols - 1) / double(3 * c >= s ? c - 1 : c);
    cols = 3 * c < s ? c + 1 : c;
  }
  *columns = cols;
  *step = st;
}

// Works like group_grid with 38 pixel cells and a given number of rows. With 140 pixels there are
// 3 full columns; 20 units in 3 rows get 7 columns at 38 * 2 / 6 = 12.67. At least one column is
// returned because draw_garrison divides by the count.
void tpnl_obj::garrison_grid(int panel_width, int action_x, int e, int rows, int* columns, double* step) {
  int cols = int(double(panel_width - action_x) / 38.0);
  double st = 38.0;
  if (cols * rows < e) {
    const int c = int(double(e) / rows + 0.5);
    st = 38.0 * (cols - 1) / double(rows * c >= e ? c - 1 : c);
    cols = rows * c < e ? c + 1 : c;
  }
  *columns = std::max(cols, 1);
  *step = st;
}

// ---- drawing ---------------------------------------------------------------------------------

KVO_Shape* tpnl_obj::portrait_shape(KVO_Static_Object* o) const {
  // The picture set follows the panel's player's style, not the owner's; the owner decides the
  // colours, through the scope opened in draw. The clamp means that both tables need seven
  // entries. Type code 80 selects the building set.
  const int style = std::clamp(player ? int(player->style) : 0, 0, 6);
  const KVO_Shape* const* set = o->master && o->master->type_code == 80 ? building_icons : unit_icons;
  return set ? const_cast<KVO_Shape*>(set[style]) : nullptr;
}

// Rebuilds the cells, value rows and status icons from nothing on each call. The mouse and help
// methods work from these records, so they answer for what was last drawn.
void tpnl_obj::draw() {
  layout_row = layout_row_for_width(render_area ? area_width(render_area) : 0);
  if (displayed_id != -1 && player && player->world) {
    displayed = player->world->get_object(displayed_id);
    if (!displayed) displayed_id = -1;
  }
  if (displayed_id == -1) displayed = nullptr;
  // Cleared before the early exits as well, so a panel that draws nothing leaves no cell that can
  // be clicked and no row that gives help.
  row_count = 0;
  portrait_drawn = 0;
  status_icons.fill(-1);
  for (Item_Button& b : items) b.present = 0;
  if (!render_area || !clip_non_empty || !active) {
    redraw_level = 0;
  } else if (display_mode == 2) {
    draw_score();
  } else {
    if (parent) parent->draw_rect(clip_rect);
    if (displayed && game_services::selection_count(player) >= 1) {
      // Portraits and item pictures show in the colour of the displayed object's owner.
      const Player_Colour_Scope colours(player_colour_table(displayed->owner));
      begin_draw(0);
      if (game_services::selection_count(player) == 1) draw_single(displayed);
      else draw_group();
      end_draw();
    } else {
      redraw_level = 0;
    }
  }
  // When the pressed cell was not drawn again, for example because its unit left, the press is
  // dropped and the mouse released. Otherwise the button release would act on an empty cell.
  if (pressed_item >= 0 && !items[size_t(pressed_item)].present) {
    pressed_item = -1;
    release_mouse();
  }
}

// Draws the displayed building's units, or its prepaid rebuilds, and tells draw_single whether
// there was something to show, which decides whether the owner lines appear. It returns true even
// when the area cannot be locked, because the answer depends on the content and not on the
// drawing.
bool tpnl_obj::draw_garrison(bool production_shown) {
  KVO_Static_Object* b = displayed;
  const bool own = b->owner == player;
  // Inside another player's building only this player's units show, and those of master
  // 285 when the two are allied both ways.
  const bool allied = b->owner && player && b->owner->is_ally(player->player_number) &&
                      player->is_ally(b->owner->player_number);
  std::vector<KVO_Static_Object*> shown;
  if (b->contents)
    for (int i = 0; i < b->contents->count && i < int(b->contents->items.size()); ++i) {
      KVO_Static_Object* u = b->contents->items[size_t(i)];
      if (u && (own || u->owner == player || (allied && u->master && u->master->id == 285))) shown.push_back(u);
    }
  auto* vp = dynamic_cast<VORSK_Player*>(player);
  // For the player's own master 68 the cells stand for prepaid rebuilds. Then n comes from a
  // counter and not from the list, so the loop below must not index shown in that case.
  const bool rebuild = b->master && b->master->id == 68 && own;
  const int n = rebuild ? (vp ? vp->get_prepaid_rebuilds() : 0) : int(shown.size());
  const int room = production_shown ? 19 : 40;
  // When there are too many, the first ones are left out: 45 units with room for 40 skip 5 and
  // show the last 40.
  const int skipped = n > room ? n - room : 0;
  if (n <= 0) return false;
  if (!area_lock(render_area, "tpnl_obj::draw_garrison")) return true;
  const Layout L = layout(layout_row);
  const int rows = production_shown ? 1 : 3;
  const int e = std::min(room, n);
  int cols = 1;
  double step = 38.0;
  garrison_grid(width, L.action_x, e, rows, &cols, &step);
  const bool mixed = std::any_of(shown.begin(), shown.end(), [&](KVO_Static_Object* u) {
    return u->master && shown[0]->master && u->master->id != shown[0]->master->id;
  });
  const bool flag = b->master && (b->master->flags & 2);
  const int help = rebuild ? 42123 : e == 1 ? (flag ? 42130 : 42131) : mixed ? (flag ? 42134 : 42135) : (flag ? 42132 : 42133);
  // From the last cell of the last row backwards.
  int column = (e - 1) % cols, row = (e - 1) / cols;
  // While something is produced, draw_training has the cells from 0 to 18, so the garrison takes
  // 20 to 38. Sharing indices would overwrite the records that clicks and help depend on.
  int index = production_shown ? 20 : 0;
  const int last = production_shown ? 38 : 39;
  const int style = std::clamp(player ? int(player->style) : 0, 0, 6);
  // With 20 cells in 7 columns the first one drawn is at column 5 of row 2, and the walk ends at
  // column 0 of row 0. When the step is squeezed, each cell thus covers part of its right
  // neighbour, and since the index rises with the drawing order, item_at finds the covering cell
  // first.
  for (int k = 0; k < e && index <= last; ++k, ++index) {
    const int bx = L.action_x + int(step * column), by = L.action_y + 41 * row;
    if (rebuild) {
      // The rebuild cells borrow the icon of the player's master 50 from the building set. Without
      // that master the frame is -1 and the face stays bare.
      const KVO_Master_Static_Object* home =
          player && size_t(50) < player->masters.size() ? player->masters[50].get() : nullptr;
      draw_item_button(index, bx, by, 40, 40, building_icons ? const_cast<KVO_Shape*>(building_icons[style]) : nullptr,
                       home ? home->icon : -1, -4, 1, help, -1);
    } else {
      KVO_Static_Object* u = shown[size_t(skipped + k)];
      // Another player's unit inside another player's building gets code 0 and help -1 in place of
      // -3, so click_item sends no ungarrison command for it.
      const bool act = own || u->owner == player;
      draw_item_button(index, bx, by, 40, 40, portrait_shape(u), u->master ? u->master->icon : -1, act ? -3 : 0, u->id,
                       act ? help : -1, u->master ? u->master->get_name_string_id(-1) : -1);
      // draw_item_button leaves the clip at its own cell, so it is widened again before the bars
      // are drawn.
      area_set_clip(render_area, clip_rect);
      draw_bars(u, x + bx, y + by);
    }
    if (--column < 0) {
      column = cols - 1;
      --row;
    }
  }
  area_set_clip(render_area, clip_rect);
  area_unlock(render_area);
  return true;
}

// Draws production first, then the garrison, the portrait with its bars, the text and finally the
// value rows. The order matters: production decides how much room the garrison gets, and both
// decide whether the owner lines are shown. Text is drawn after the area is unlocked.
void tpnl_obj::draw_single(KVO_Static_Object* o) {
  const Layout L = layout(layout_row);
  const KVO_Master_Static_Object* m = o->master;
  const int X = x, Y = y;
  // What the player's own building trains, researches or otherwise makes.
  auto* vp = dynamic_cast<VORSK_Player*>(player);
  game_services::Production work;
  if (game_services::production_of) work = game_services::production_of(o);
  const bool production = m && m->type_code == 80 && o->owner == player && work.kind != 0;
  // Kind 'f' is a queue of units with its own layout; the other kinds are a single action in one
  // cell.
  if (production && work.kind == 'f') draw_training(work.queue, work.percent, work.waiting_reason);
  else if (production) draw_research(work.kind, work.id, work.percent);
  // The call to draw_garrison comes last in the condition because it draws. It runs when something
  // is inside, or when the player's own master 68 in state 2 has prepaid rebuilds.
  const bool garrison_shown = (o->get_contained_count() >= 1 ||
                               (m && m->id == 68 && o->state == 2 && o->owner == player && vp &&
                                vp->get_prepaid_rebuilds() >= 1)) &&
                              draw_garrison(production);
  if (area_lock(render_area, "tpnl_obj::draw")) {
    const Rect box{X + L.portrait_x, Y + L.portrait_y, X + L.portrait_x + 35, Y + L.portrait_y + 35};
    if (!m || m->icon == -1) {
      area_set_clip(render_area, box);
      area_fill(render_area, box, 0);
    } else {
      // Building pictures sit two pixels inside the frame and the others one pixel.
      const int off = m->type_code == 80 ? 2 : 1;
      const Rect inner{box.left + off, box.top + off, box.right + off, box.bottom + off};
      area_set_clip(render_area, inner);
      area_fill(render_area, inner, 0);
      if (KVO_Shape* s = portrait_shape(o)) shape_draw(render_area, s, m->icon, inner.left, inner.top);
    }
    area_set_clip(render_area, clip_rect);
    if (halo) shape_draw(render_area, halo, 0, box.left, box.top);
    portrait_drawn = 1;
    draw_status_icons({o}, m && (m->unit_class == 18 || m->unit_class == 9 || m->unit_class == 10));
    if (m && !(m->flags & 2)) {
      const int hp = int(o->hit_points), max = m->hit_points;
      if (hp >= 1 && max >= 1) {
        // The second fill covers the first in proportion: 50 of 200 points end at bx + 9, while a
        // full bar ends at bx + 39. The test on max keeps zero out of the division.
        const int bx = X + L.hit_bar_x, by = Y + L.hit_bar_y;
        area_fill(render_area, {bx, by, bx + 39, by + 3}, 36);
        area_fill(render_area, {bx, by, bx + hp * 40 / max - 1, by + 3}, 241);
      }
      // The shield has no maximum of its own here; it is measured against the master's hit points,
      // in the bar as in the text.
      if (o->shield > 0 && max >= 1) {
        const int bx = X + L.shield_bar_x, by = Y + L.shield_bar_y;
        area_fill(render_area, {bx, by, bx + 39, by + 3}, 36);
        area_fill(render_area, {bx, by, bx + int(o->shield) * 40 / max - 1, by + 3}, 243);
      }
    }
    area_unlock(render_area);
  }
  {
    Text_Context dc(render_area, "tpnl_obj::draw");
    if (dc.ok()) {
      dc.set_clip(has_clip_region ? &clip_region : nullptr);
      dc.select_font(font);
      dc.text_out(X + L.name_x, Y + L.name_y, name_line(o), 0x22FE0B);
      KVO_Player* owner = o->owner;
      const bool construction = m && m->type_code == 80 && !production && o->state == 0;
      // Objects of player 0 get no owner lines. The garrison's cells take the same part of the
      // panel, so the lines give way to them, and on the player's own objects they give way to
      // production and construction too.
      if (owner && owner->player_number != 0 && !garrison_shown && (owner != player || (!production && !construction))) {
        if (VORSK_Game* g = the_vorsk_game()) {
          char civ[101] = {};
          g->get_error_text(105, owner->civilization, 0, civ, int(sizeof civ));
          dc.text_out(X + L.civ_x, Y + L.civ_y, civ, 0xFFFFFF);
        }
        dc.text_out(X + L.owner_x, Y + L.owner_y, owner->name, 0xFFFFFF);
        const int n = owner->player_number;
        if (owner == player) {
        } else if (player && player->is_ally(n)) {
          dc.text_out(X + L.relation_x, Y + L.relation_y, text_of(9853), 0xFFFFFF);
        } else {
          // Relations of others are drawn twice, in black one pixel down and right and then in
          // colour, as a shadow. Without a local player the text is 9855.
          const std::string r = text_of(player && player->is_neutral(n) ? 9854 : 9855);
          dc.text_out(X + L.relation_x + 1, Y + L.relation_y + 1, r, 0);
          dc.text_out(X + L.relation_x, Y + L.relation_y, r, 0x0000FF);
        }
      }
      dc.select_font(host::get_font(6, nullptr, nullptr));
      char t[32];
      if (o->hit_points > 0 && m) {
        std::snprintf(t, sizeof t, "%d/%d", int(o->hit_points), int(m->hit_points));
        dc.text_out(X + L.hit_text_x, Y + L.hit_text_y, t, 0xFFFFFF);
      }
      if (o->shield > 0 && m) {
        std::snprintf(t, sizeof t, "%d/%d", int(o->shield), int(m->hit_points));
        dc.text_out(X + L.shield_text_x, Y + L.shield_text_y, t, 0xFFFFFF);
      }
    }
  }
  draw_values(o, production, work);
}

namespace {

// A resource's value icon and help by the held type: carried by a unit (class 58 workers
// have their own help) or held in stock. False: no row for that type.
bool carried_row(int type, bool worker, int& icon, int& help) {
  switch (type) {
    case 0: case 15: case 16: case 17: icon = 2, help = worker ? 42032 : 42036; return true;
    case 1: icon = 0, help = worker ? 42033 : 42037; return true;
    case 2: icon = 1, help = worker ? 42035 : 42039; return true;
    case 3: icon = 3, help = worker ? 42034 : 42038; return true;
    case 9: icon = 5, help = -1; return true;
    case 57: icon = 4, help = -1; return true;
    default: return false;
  }
}

// Asks carried_row as a non-worker, so the help ids for stock apply: type 1 gives icon 0 and help
// 42037. Negative types fall to its default and give no row.
bool stock_row(int type, int& icon, int& help) {
  if (type >= 18 || type == 57) return false;
  return carried_row(type, false, icon, help);
}

// Used for kind 5 when its amount is not above zero, so that the row still shows with the icon of
// the held type. The icons match carried_row; the help ids do not.
bool empty_hands_row(int type, int& icon, int& help) {
  switch (type) {
    case 0: case 15: case 16: case 17: icon = 2, help = -1; return true;
    case 1: icon = 0, help = -1; return true;
    case 2: icon = 1, help = -1; return true;
    case 3: icon = 3, help = 42030; return true;
    case 9: icon = 5, help = 42031; return true;
    default: return false;
  }
}

// Rounds amounts of zero and up to the nearest whole number: 9.4 gives 9 and 9.5 gives 10.
int rounded(float v) { return int(v + 0.5f); }

}  // namespace

// Chooses the rows by the master's kind byte. Combat rows depend on combat_values being installed
// and answering for this object; without it they are left out. What a row says about stock or
// garrison is mostly kept to the player's own objects.
void tpnl_obj::draw_values(KVO_Static_Object* o, bool production, const game_services::Production& work) {
  const KVO_Master_Static_Object* m = o->master;
  if (!m) return;
  const int kind = m->kind_byte, type = o->resource_type;
  const bool own = o->owner == player;
  const int held = rounded(o->resource_amount);
  game_services::Combat_Values cv;
  const bool combat = game_services::combat_values && game_services::combat_values(o, cv);
  int row = 0, icon = 0, help = 0;
  // The row number moves on when draw_item accepted the row. Once the layout is full, further
  // calls draw nothing, so the order of the calls below is also their priority.
  auto add = [&](int i, int mode, int b, int c, int d, int e, int h) {
    if (draw_item(row, i, mode, b, c, d, e, h)) ++row;
  };
  if (kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 9) {
    if ((m->unit_class == 36 || m->unit_class == 34) && (work.kind == '|' || work.kind == '}'))
      add(9, 3, work.percent, 0, 0, 0, work.kind == '|' ? 42022 : 42023);
    if (combat && (kind == 3 || kind == 4 || kind == 7)) add(7, 1, cv.base_attack, cv.attack, 0, 0, 42024);
    // Kinds 4, 6 and 7 show the armour row even at 0/0; kinds 3, 5 and 9 need a current value of
    // at least 1.
    if (combat && (cv.armour >= 1 || cv.pierce >= 1 || kind == 4 || kind == 6 || kind == 7))
      add(8, 4, cv.base_armour, cv.armour, cv.base_pierce, cv.pierce, 42025);
    if (combat && (kind == 4 || kind == 6 || kind == 7) && cv.range > 0.99f)
      add(6, 1, int(cv.base_range), int(cv.range), 0, 0, 42026);
    if (m->unit_class == 50 && game_services::status_test && !game_services::status_test(o, 4, 0))
      add(10, 3, held, 0, 0, 0, 42027);
    if (own) {
      // A master with flag 1 shows how full it is, and this takes the place of the resource row.
      if (m->flags & 1) {
        add(4, 2, o->get_contained_count(), m->garrison_capacity, 0, 0, 42028);
      } else if (kind == 9) {
        // Types other than 0 and 17 show as 0 here, so the row is present even when the amount
        // does not count.
        add(2, 0, type == 17 || type == 0 ? held : 0, 0, 0, 0, 42029);
      } else if (kind != 5) {
        if (held >= 1 && type < 58 && carried_row(type, m->unit_class == 58, icon, help)) add(icon, 0, held, 0, 0, 0, help);
      } else if (o->resource_amount > 0) {
        add(3, 0, held, 0, 0, 0, 42030);
      } else if (empty_hands_row(type, icon, help)) {
        add(icon, 0, held, 0, 0, 0, help);
      }
    }
  }
  if (kind == 1) {
    if (stock_row(type, icon, help)) add(icon, 0, held, 0, 0, 0, help);
  } else if ((kind == 2 || kind == 10 || kind == 11 || kind == 8) && m->type_code == 80) {
    // A site in state 0 is not reported as production, so draw_single has drawn no action for it.
    // Its cell, dial and percentage are drawn from here.
    if (own && !production && o->state == 0) draw_research('e', m->id, work.construction_percent);
    if (own && o->state != 0) {
      const int n = o->get_contained_count();
      if (m->garrison_capacity != 0) add(4, 2, n, m->garrison_capacity, 0, 0, 42028);
      if (m->id == 319 && n >= 1) {
        // Gathering per minute of the workers inside; a quarter of it while the test says no.
        const auto* worker = dynamic_cast<const KVO_Master_Action_Object*>(m);
        // Mode 6 expects hundredths. A work rate of 0.5 gives 30 a minute; with 3 workers 9000 is
        // passed and 90.00 is shown, or 22.50 when the rate is quartered.
        float rate = (worker ? worker->work_rate : 0.0f) * 60.0f;
        if (!(game_services::status_test && game_services::status_test(o, 2, 1))) rate *= 0.25f;
        add(2, 6, int(rate * float(n) * 100.0f), 0, 0, 0, 42001);
      }
    }
    if (o->state != 0 && combat) {
      if (cv.attack >= 1) add(7, 5, cv.base_attack, cv.attack, cv.extra_shots, 0, 42041);
      if (int(cv.range) >= 1) add(6, 1, int(cv.base_range), int(cv.range), 0, 0, 42026);
    }
    if (o->state == 2 && own && !production && m->id != 45 && m->id != 50 && m->id != 199 && type != -1 &&
        int(o->resource_amount) >= 1 && stock_row(type, icon, help))
      add(icon, 0, held, 0, 0, 0, help);
    if (o->state == 2 && !own && m->id == 84) add(3, 0, game_services::trade_value(player, o), 0, 0, 0, 42040);
  } else if (m->type_code < 70 && o->resource_amount > 0 && stock_row(type < 0 ? 0 : type, icon, help)) {
    // A resource object of another kind still shows what it holds.
    add(icon, 0, held, 0, 0, 0, help);
  }
}

// Draws the first queue entry at the middle height beside its name and percentage, and the rest in
// the row below. The top row is left free for draw_garrison, which uses a single row while
// something is produced. The cells come first, then the place numbers, the dial and the text, each
// after the previous step has released the area.
void tpnl_obj::draw_training(const std::vector<int16_t>& queue, int percent, int waiting_reason) {
  KVO_Static_Object* b = displayed;
  const Layout L = layout(layout_row);
  const int length = int(queue.size());
  const double step = queue_step(width, L.action_x, length);
  // Has to agree with draw_garrison: 19 entries end at cell 18, below the garrison's first cell
  // 20.
  const int room = b->owner == player && b->get_contained_count() > 0 ? 19 : 40;
  const int style = std::clamp(player ? int(player->style) : 0, 0, 6);
  KVO_Shape* portraits = unit_icons ? const_cast<KVO_Shape*>(unit_icons[style]) : nullptr;
  KVO_Player* owner = b->owner;
  std::string label = text_of(20604), first_name;
  if (area_lock(render_area, "tpnl_obj::draw_research")) {
    // Runs from the back so that, with a squeezed step, an earlier entry is drawn over the later
    // one to its right. The first entry comes last and sets the label and name used below.
    for (int k = std::min(room, length) - 1; k >= 0; --k) {
      const int16_t id = queue[size_t(k)];
      const KVO_Master_Static_Object* m =
          owner && id >= 0 && size_t(id) < owner->masters.size() ? owner->masters[size_t(id)].get() : nullptr;
      // An id that the owner's table does not know leaves a gap. The cell index stays equal to the
      // place in the queue, which is also the value handed to the parent on a click.
      if (!m) continue;
      const int c = m->unit_class;
      int help = 42107, label_id = 20604;
      if (c == 12 || c == 14 || c == 15 || c == 17) help = 42106, label_id = 20606;
      else if (c == 32 || c == 33 || c == 34 || c == 36 || c == 58) help = 42105, label_id = 20605;
      if (k == 0) {
        label = text_of(label_id);
        first_name = master_name(m);
      } else {
        help = 42104;
      }
      // Entries 0 and 1 both start at the left because they are in different rows. With a step of
      // 25.33, entry 2 is at 25 and entry 7 at 152... rounded down from 151.98 to 152 or below.
      const int offset = k >= 2 ? int(step * (k - 1)) : 0;
      const int by = L.action_y + (k == 0 ? 41 : 82);
      draw_item_button(k, L.action_x + offset, by, 40, 40, portraits, m->icon, 151, k, help, -1);
    }
    area_set_clip(render_area, clip_rect);
    area_unlock(render_area);
  }
  {
    // Each entry's place in the queue, in its bottom right corner.
    Text_Context dc(render_area, "tpnl_obj::draw_research");
    if (dc.ok()) {
      dc.set_clip(has_clip_region ? &clip_region : nullptr);
      dc.select_font(host::get_font(6, nullptr, nullptr));
      for (int k = 0; k < std::min(room, length); ++k) {
        const Item_Button& e = items[size_t(k)];
        // Cells whose master was unknown are not present and get no number. The number moves by
        // one pixel with its cell while that is pressed.
        if (!e.present || e.action_code != 151) continue;
        const int p = k == pressed_item && pointer_on_item ? 1 : 0;
        char n[16];
        std::snprintf(n, sizeof n, "%d", k + 1);
        int cx = 0, cy = 0;
        dc.extent(n, &cx, &cy);
        dc.text_out(x + e.x + p + 37 - cx, y + e.y + p + 40 - cy, n, 0xFFFFFF);
      }
    }
  }
  // For reasons 4 and 32 a message replaces both the dial and the percentage. A reason of -1 shows
  // the real percentage, and others show 0% beside the label.
  const bool blocked = waiting_reason == 4 || waiting_reason == 32;
  if (!blocked) draw_progress(percent);
  Text_Context dc(render_area, "tpnl_obj::draw_research");
  if (!dc.ok()) return;
  dc.set_clip(has_clip_region ? &clip_region : nullptr);
  dc.select_font(layout_row == 0 ? host::get_font(10, nullptr, nullptr) : font);
  const int tx = int(float(x + L.action_x) + 38.0f + 2.0f), ty = y + L.action_y + 41;
  if (blocked) {
    const std::string why = text_of(waiting_reason == 4 ? 20607 : 20608);
    dc.text_out(tx + 4 + 1, ty + 1, why, 0);
    dc.text_out(tx + 4, ty, why, 0x0000FF);
    return;
  }
  char line[160];
  if (waiting_reason == -1) std::snprintf(line, sizeof line, "%s - %d%%", label.c_str(), percent);
  else std::snprintf(line, sizeof line, "%s - 0%%", label.c_str());
  dc.text_out(tx, ty, line, 0xFFFFFF);
  if (!first_name.empty()) dc.text_out(tx, ty + dc.font_height(), first_name, 0xFFFFFF);
}

// Locks the area itself, so callers must have unlocked it before.
void tpnl_obj::draw_progress(int percent) {
  if (!progress || !area_lock(render_area, "tpnl_obj::draw_research")) return;
  const Layout L = layout(layout_row);
  const int n = shape_frame_count(progress);
  if (n > 0) {
    // Spreads the percentage over the frames: with 10 frames 45 gives frame 4, and 100 gives 10,
    // which the clamp brings back to the last frame, 9. The box takes its size from the last frame
    // and is cleared first, so nothing of the previous frame remains.
    const int frame = std::clamp(percent * n / 100, 0, n - 1);
    int l = 0, t = 0, r = 0, bo = 0;
    shape_frame_bounds(progress, n - 1, &l, &t, &r, &bo);
    const Rect box{x + L.progress_x, y + L.progress_y, x + L.progress_x + (r - l), y + L.progress_y + (bo - t)};
    area_set_clip(render_area, box);
    area_fill(render_area, box, 0);
    shape_draw(render_area, progress, frame, box.left, box.top);
    area_set_clip(render_area, clip_rect);
  }
  area_unlock(render_area);
}

// Draws one action as cell 0 with its dial, label and name. Kind selects the picture, help and
// label; an unknown kind draws nothing at all. When the parent is not the game screen there is no
// picture, but the dial and text still appear.
void tpnl_obj::draw_research(int kind, int id, int percent) {
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(parent);
  KVO_Shape* picture = nullptr;
  int frame = -1, help = 0, label_id = 0, code = 5;
  std::string name;
  const KVO_Static_Object* o = displayed;
  // The building's own prototype in the player's table names a site and the other actions.
  auto own_master_name = [&] {
    // Falls back to the object's own master when there is no player or the player's table is too
    // short for the id.
    const int m = o && o->master ? o->master->id : -1;
    return player && m >= 0 && size_t(m) < player->masters.size() ? master_name(player->masters[size_t(m)].get())
                                                                 : master_name(o ? o->master : nullptr);
  };
  switch (kind) {
    case 'e':
      picture = screen ? screen->get_command_icons() : nullptr;
      frame = o && o->master && o->master->kind_byte == 2 ? 30 : 31;
      name = own_master_name(), help = 42103, label_id = 20603, code = 167;
      break;
    case 'g': {
      picture = screen ? screen->get_research_icons() : nullptr;
      auto* w = player ? dynamic_cast<VORSK_World*>(player->world) : nullptr;
      const VORSK_Research_List* list = w ? w->research.get() : nullptr;
      // An id outside the research list gives frame -1 and no name: the cell is skipped while the
      // label and percentage are still drawn.
      const bool valid = list && id >= 0 && id < list->count();
      frame = valid ? list->get_icon(id) : -1;
      if (valid) {
        const int sid = list->get_name_string_id(id);
        name = sid >= 1 ? text_of(sid).substr(0, 100) : std::string();
        if (name.empty()) name = list->get_name(id);
      }
      help = 42100, label_id = 20600;
      break;
    }
    case '|':
    case '}':
      picture = screen ? screen->get_command_icons() : nullptr;
      frame = kind == '|' ? 12 : 13;
      name = own_master_name();
      help = kind == '|' ? 42101 : 42102, label_id = kind == '|' ? 20601 : 20602;
      break;
    default:
      return;
  }
  const Layout L = layout(layout_row);
  if (picture && frame != -1 && area_lock(render_area, "tpnl_obj::draw_research")) {
    draw_item_button(0, L.action_x, L.action_y + 41, 40, 40, picture, frame, code, 0, help, -1);
    area_set_clip(render_area, clip_rect);
    area_unlock(render_area);
  }
  draw_progress(percent);
  Text_Context dc(render_area, "tpnl_obj::draw_research");
  if (!dc.ok()) return;
  dc.set_clip(has_clip_region ? &clip_region : nullptr);
  dc.select_font(layout_row == 0 ? host::get_font(10, nullptr, nullptr) : font);
  const int tx = int(float(x + L.action_x) + 38.0f + 2.0f), ty = y + L.action_y + 41;
  char line[160];
  std::snprintf(line, sizeof line, "%s - %d%%", text_of(label_id).c_str(), percent);
  dc.text_out(tx, ty, line, 0xFFFFFF);
  if (!name.empty()) dc.text_out(tx, ty + dc.font_height(), name, 0xFFFFFF);
}

// Shows an icon when every object in the list passes its test. Callers hold the area lock, and the
// clip is back at clip_rect afterwards. The empty list is turned away first because all_of would
// accept it and light the icons.
void tpnl_obj::draw_status_icons(const std::vector<KVO_Static_Object*>& objects, bool gate_icon) {
  if (!value_icons || objects.empty()) return;
  const auto& test = game_services::status_test;
  auto all = [&](auto pass) { return std::all_of(objects.begin(), objects.end(), pass); };
  auto icon = [&](int which, int frame) {
    status_icons[size_t(which)] = frame;
    const int ix = x + ICON_X[which][layout_row], iy = y + ICON_Y[layout_row];
    area_set_clip(render_area, {ix, iy, ix + 17, iy + 17});
    shape_draw(render_area, value_icons, frame, ix, iy);
    area_set_clip(render_area, clip_rect);
  };
  if (test && all([&](KVO_Static_Object* o) { return test(o, 1, 0); })) icon(0, 11);
  // For gates one of two frames is drawn in any case: 12 when all pass the test, 15 when one fails
  // or no test is installed.
  if (gate_icon) icon(1, test && all([&](KVO_Static_Object* o) { return test(o, 2, 1); }) ? 12 : 15);
  // One object is tested for the local player, a group for each object's owner.
  const bool one = objects.size() == 1;
  if (all([&](KVO_Static_Object* o) {
        KVO_Player* p = one ? player : o->owner;
        return p && o->is_shown_to(p->player_number);
      }))
    icon(2, 13);
  if (test && all([&](KVO_Static_Object* o) { return test(o, 3, 0); })) icon(3, 14);
}

// Returns false, with nothing drawn, when the layout has no room for the row. It locks the area
// for the icon and opens a text context after unlocking, so it must be called without the lock, as
// draw_values does.
bool tpnl_obj::draw_item(int row, int icon, int mode, int b, int c, int d, int e, int help_id) {
  if (row >= value_row_room(layout_row)) return false;
  const Layout L = layout(layout_row);
  const int px = x + L.rows_x, py = y + L.rows_y + 18 * row;
  if (value_icons && icon != -1 && area_lock(render_area, "tpnl_obj::draw_item")) {
    shape_draw(render_area, value_icons, icon, px, py);
    area_unlock(render_area);
  }
  const std::string t = value_text(mode, b, c, d, e);
  if (!t.empty()) {
    Text_Context dc(render_area, "tpnl_obj::draw_item");
    if (dc.ok()) {
      dc.set_clip(has_clip_region ? &clip_region : nullptr);
      dc.select_font(host::get_font(6, nullptr, nullptr));
      dc.text_out(px + 20, py, t, 0xFFFFFF);
    }
  }
  // The help id is stored by the order of accepted rows, which is how find_help_string turns a
  // height back into a row. The counter may pass the array's size, so readers check both limits.
  if (row_count < int(row_help.size())) row_help[size_t(row_count)] = help_id;
  ++row_count;
  return true;
}

// Records the cell for clicks and help and then draws it. The caller holds the area lock, passes
// panel coordinates and resets the clip afterwards. The code and value are what click_item acts on
// later.
void tpnl_obj::draw_item_button(int k, int bx, int by, int w, int h, KVO_Shape* picture, int frame, int code,
                                int value, int help_id, int name_id) {
  Item_Button& b = items[size_t(k)];
  b = {bx, by, w, h, picture, frame, help_id, name_id, code, value, 1};
  // While the pointer is on the pressed cell, the next face frame is used and the picture moves
  // one pixel down and right.
  const int p = k == pressed_item && pointer_on_item ? 1 : 0;
  const int X = x + bx, Y = y + by;
  // The face is drawn twice to fit a cell smaller than itself. The first pass is shifted by w -
  // 54, which is -14 for a 40 pixel cell, to bring its far edges to the cell's right and bottom.
  // The second is clipped two pixels short there, so those edges stay visible.
  if (face) {
    area_set_clip(render_area, {X, Y, X + w - 1, Y + h - 1});
    shape_draw(render_area, face, 36 + p, X + w - 54, Y + h - 54);
    area_set_clip(render_area, {X, Y, X + w - 3, Y + h - 3});
    shape_draw(render_area, face, 36 + p, X, Y);
  }
  if (picture && frame >= 0) {
    area_set_clip(render_area, {X + 2 + p, Y + 2 + p, X + w - 3, Y + h - 3});
    shape_draw(render_area, picture, frame, X + 1 + p, Y + 1 + p);
  }
}

// Takes area coordinates, not panel ones, so callers add x and y, and they hold the lock and set
// the clip. With 50 of 100 points the bar ends at bx + 18, and a full one at bx + 36. The shield
// bar lies just above and is measured against the same maximum.
void tpnl_obj::draw_bars(KVO_Static_Object* o, int bx, int by) {
  const KVO_Master_Static_Object* m = o->master;
  if (!m || (m->flags & 2)) return;
  const int hp = int(o->hit_points), max = m->hit_points;
  if (hp > 0 && max > 0) {
    area_fill(render_area, {bx + 2, by + 36, bx + 36, by + 37}, 36);
    area_fill(render_area, {bx + 2, by + 36, bx + hp * 36 / max, by + 37}, 241);
  }
  if (o->shield > 0 && max > 0) {
    area_fill(render_area, {bx + 2, by + 34, bx + 36, by + 35}, 36);
    area_fill(render_area, {bx + 2, by + 34, bx + int(o->shield) * 36 / max, by + 35}, 243);
  }
}

// Draws the player's selection as cells whose value is the object's id, under code -2. These ids
// are what click_item uses to change the selection.
void tpnl_obj::draw_group() {
  if (!player || !area_lock(render_area, "tpnl_obj::draw_group")) return;
  const Layout L = layout(layout_row);
  const int s = std::min<int>(player->selection_count, int(player->selection.size()));
  int cols = 1;
  double step = 41.0;
  group_grid(width, L.group_x, s, &cols, &step);
  // A null entry makes the group count as mixed.
  bool same = true;
  for (int i = 1; i < s; ++i)
    same = same && player->selection[size_t(i)] && player->selection[0] &&
           player->selection[size_t(i)]->master == player->selection[0]->master;
  const int help = s == 1 ? 42120 : same ? 42121 : 42122;
  std::vector<KVO_Static_Object*> chosen;
  for (int i = 0; i < s; ++i)
    if (KVO_Static_Object* o = player->selection[size_t(i)]) chosen.push_back(o);
  const bool gates = s > 1 && std::all_of(chosen.begin(), chosen.end(), [](KVO_Static_Object* o) {
    const int c = o->master ? o->master->unit_class : -1;
    return c == 9 || c == 10 || c == 18;
  });
  draw_status_icons(chosen, gates);
  int k = 0;
  // Goes from the last selected to the first, so where cells overlap the earlier object lies on
  // top and has the higher index, which item_at finds first. The index also advances past a null
  // entry and leaves that cell absent.
  for (int i = s - 1; i >= 0 && k < ITEM_BUTTONS - 1; --i, ++k) {
    KVO_Static_Object* o = player->selection[size_t(i)];
    if (!o || !o->master) continue;
    // The place comes from i and not from k, so the first selected object is at the top left: with
    // 7 columns, i = 9 is at column 2 of row 1.
    const int bx = L.group_x + int(step * (i % std::max(cols, 1))), by = L.group_y + 41 * (i / std::max(cols, 1));
    draw_item_button(k, bx, by, 40, 40, portrait_shape(o), o->master->icon, -2, o->id, help,
                     o->master->get_name_string_id(-1));
    area_set_clip(render_area, clip_rect);
    draw_bars(o, x + bx, y + by);
  }
  area_set_clip(render_area, clip_rect);
  area_unlock(render_area);
}

// Clears its own background instead of asking the parent, then writes one line for each occupied
// slot from 1 to 8. Empty slots leave no gap, because the line number moves on after a line is
// drawn. A colour index outside 0 to 7 gives white.
void tpnl_obj::draw_score() {
  begin_draw(0);
  area_fill(render_area, clip_rect, 0);
  Text_Context dc(render_area, "tpnl_obj::draw_score");
  if (dc.ok()) {
    dc.set_clip(has_clip_region ? &clip_region : nullptr);
    dc.select_font(font);
    int line = 0;
    for (int slot = 1; slot <= 8; ++slot) {
      KVO_Player* p = slot_player(slot);
      if (!p) continue;
      const int index = p->get_color_id();
      const Rgb colour = index >= 0 && index < 8 ? SCORE_COLOURS[index] : 0xFFFFFF;
      const int ly = y + score_line_y(line);
      VORSK_Game* g = the_vorsk_game();
      dc.text_out(x + 3, ly, g ? g->slot_names[slot] : p->name.c_str(), colour);
      char t[16];
      std::snprintf(t, sizeof t, "%d", score_of(p));
      dc.draw_text(t, {x + 90, ly, x + width - 3, ly + 14}, Text_Context::DT_RIGHT | Text_Context::DT_SINGLELINE,
                   colour);
      ++line;
    }
  }
  end_draw();
}

// ---- polling ---------------------------------------------------------------------------------

tpnl_obj::Snapshot tpnl_obj::current() const {
  Snapshot s;
  // In score mode the object's fields keep their defaults, and in the other modes the scores do.
  if (display_mode == 2) {
    for (int slot = 1; slot <= 8; ++slot) s.scores[size_t(slot)] = score_of(slot_player(slot));
    return s;
  }
  if (displayed) {
    s.owner = displayed->owner;
    s.master = displayed->master;
    s.contained = int(displayed->contained.size());
    s.groups = displayed->group_word;
    s.amount = displayed->resource_amount;
    s.hit_points = displayed->hit_points;
    s.shield = displayed->shield;
    s.state = displayed->state;
    s.gate_lock = displayed->get_gate_lock();
    if (game_services::production_of) {
      const game_services::Production w = game_services::production_of(displayed);
      s.work_kind = w.kind, s.work_id = w.id, s.work_percent = w.percent, s.waiting_reason = w.waiting_reason;
      s.construction = w.construction_percent, s.queue_length = w.queue.size();
    }
    game_services::Combat_Values v;
    if (game_services::combat_values && game_services::combat_values(displayed, v))
      s.combat = {float(v.attack), float(v.base_attack), float(v.armour), float(v.base_armour), float(v.pierce),
                  float(v.base_pierce), v.range};
  }
  if (player)
    for (int i = 0; i < player->selection_count && i < int(player->selection.size()); ++i)
      if (KVO_Static_Object* o = player->selection[size_t(i)]) {
        // The sum is cut to a whole number after each object, so two units with 10.6 points count
        // as 20.
        s.selection_hp = int(float(s.selection_hp) + o->hit_points);
        s.selection_shield = int(float(s.selection_shield) + o->shield);
      }
  return s;
}

// Called whenever the player, object or mode changes, so the next poll reports what happened since
// and not the change itself.
void tpnl_obj::take_snapshot() { snapshot = current(); }

// Compares a fresh snapshot with the stored one and repaints on a difference. Score mode returns
// before the selection is looked at, so selecting something does not end it here.
int tpnl_obj::handle_idle() {
  panel::handle_idle();
  const uint32_t now = host::now_ms();
  if (!active || now - last_poll < poll_interval) return 0;
  // Set again at each poll, so a slower rate ends once the group is gone. In single player with
  // more than one object selected, an average of 90 ms gives 2000, 60 gives 1500 and 30 gives 500.
  poll_interval = 500;
  if (game_services::single_player() && game_services::selection_count(player) > 1) {
    const uint32_t average = game_services::average_update_ms();
    poll_interval = average > 80 ? 2000 : average <= 40 ? 500 : 1500;
  }
  last_poll = now;
  const Snapshot s = current();
  if (display_mode == 2) {
    if (s.scores != snapshot.scores) {
      repaint();
      snapshot = s;
    }
    return 0;
  }
  KVO_Static_Object* primary = game_services::primary_selection(player);
  // The selection changed elsewhere. The snapshot is taken for the new object at once, since
  // comparing it with the old one's values would mean nothing.
  if (primary != displayed) {
    displayed = primary;
    displayed_id = primary ? primary->id : -1;
    display_mode = 1;
    take_snapshot();
    set_redraw(1);
    return 0;
  }
  if (!displayed) return 0;
  // Another player's object that walks into the fog is let go; masters 45 and 84 stay
  // followed.
  const int master_id = displayed->master ? displayed->master->id : -1;
  KVO_Game_World* w = player ? player->world : nullptr;
  if (displayed->owner != player && master_id != 45 && master_id != 84 && w && w->get_map_fog() && player->visible_map &&
      player->visible_map->get_visibility(int32_t(displayed->x), int32_t(displayed->y)) != 15) {
    // Only the selection is changed here; the displayed object is left for a later poll, which
    // compares it with the primary selection.
    player->unselect_object(displayed);
    return 0;
  }
  // A site that finishes, a new production or a queue that starts or stops waiting changes
  // the commands; progress and values only repaint.
  const bool construction_done = s.construction != snapshot.construction && s.construction > 99;
  // An amount matters for the commands when it is at or below zero on either side of the change:
  // 10 to 9 only repaints, while 1 to 0 also informs the parent.
  const bool rebuild = s.owner != snapshot.owner || s.master != snapshot.master || s.contained != snapshot.contained ||
                       s.groups != snapshot.groups || s.state != snapshot.state ||
                       (s.amount != snapshot.amount && (s.amount <= 0 || snapshot.amount <= 0)) || construction_done ||
                       s.work_kind != snapshot.work_kind || s.work_id != snapshot.work_id ||
                       s.waiting_reason != snapshot.waiting_reason || s.gate_lock != snapshot.gate_lock;
  const bool again = rebuild || s.amount != snapshot.amount || s.hit_points != snapshot.hit_points ||
                     s.shield != snapshot.shield || s.selection_hp != snapshot.selection_hp ||
                     s.selection_shield != snapshot.selection_shield || s.work_percent != snapshot.work_percent ||
                     s.construction != snapshot.construction || s.queue_length != snapshot.queue_length ||
                     s.combat != snapshot.combat;
  if (again) {
    repaint();
    // Stored before the parent is called, so a poll that starts during that call does not report
    // the same change again. Code 1 asks for the commands to be renewed; click_item uses code 2.
    snapshot = s;
    if (rebuild && parent) parent->action(this, 1, 0, 0);
  }
  return 0;
}

// ---- mouse -----------------------------------------------------------------------------------

int tpnl_obj::item_at(int px, int py) const {
  // Searches from the highest index down because draw_garrison and draw_group draw higher cells
  // over lower ones. The far edges count as inside, and -1 means no cell.
  for (int i = ITEM_BUTTONS - 1; i >= 0; --i) {
    const Item_Button& b = items[size_t(i)];
    if (b.present && px >= x + b.x && px <= x + b.x + b.width && py >= y + b.y && py <= y + b.y + b.height) return i;
  }
  return -1;
}

// Starts a press without acting on it; the action waits for the release. The mouse is captured so
// that moves and the release still arrive when the pointer has left the panel. Off the cells the
// result is 0 and nothing is captured.
int tpnl_obj::mouse_left_down_action(int px, int py, int, int) {
  const int mode = game_services::game_mode();
  if (mode != 4 && mode != 6 && mode != 7) return 0;
  pressed_item = item_at(px, py);
  if (pressed_item < 0) return 0;
  pointer_on_item = 1;
  set_redraw(1);
  host::play_sound_index(1);
  capture_mouse();
  return 1;
}

// Leaving the pressed cell makes it look released and returning makes it look pressed again. A
// redraw is asked for when that changes.
int tpnl_obj::mouse_left_move_action(int px, int py, int, int) {
  const int on = pressed_item >= 0 && item_at(px, py) == pressed_item ? 1 : 0;
  if (on != pointer_on_item) {
    pointer_on_item = on;
    set_redraw(1);
  }
  return 1;
}

// Acts when the pointer was still on the pressed cell at the last move, so dragging off cancels
// the click. The capture is released first, whatever the game mode.
int tpnl_obj::mouse_left_up_action(int, int, int control, int shift) {
  release_mouse();
  const int mode = game_services::game_mode();
  if ((mode == 4 || mode == 6 || mode == 7) && pressed_item >= 0) {
    const int index = pressed_item;
    const bool on = pointer_on_item != 0;
    // The press is cleared before click_item runs, since that can call the parent and change the
    // selection, and neither should meet a press that is already over.
    pressed_item = -1;
    pointer_on_item = 0;
    if (on) {
      click_item(index, control, shift);
      set_redraw(1);
    }
  }
  return 1;
}

// Negative codes are handled here: -4 refunds a rebuild, -3 lets a unit out and -2 changes the
// selection. Other codes go to the parent with their value, such as 151 with the place in the
// queue.
void tpnl_obj::click_item(int index, int control, int shift) {
  // Copied, because the calls below may cause a redraw that refills the cells.
  const Item_Button b = items[size_t(index)];
  auto* command = player && player->world ? dynamic_cast<VORSK_Command*>(player->world->command) : nullptr;
  if (b.action_code == -4) {
    if (command) command->send_refund_rebuilds(player->player_number, 1);
    return;
  }
  if (b.action_code == -3) {
    // The unit by id out of the shown building: mode 3, 5 with ctrl, 4 with shift, 6 with both.
    if (command && displayed) {
      KVO_Static_Object* holder = displayed;
      const uint8_t mode = control && shift ? 6 : control ? 5 : shift ? 4 : 3;
      command->send_ungarrison(&holder, 1, -1.0f, -1.0f, mode, b.action_value);
    }
    return;
  }
  if (b.action_code != -2) {
    if (parent) parent->action(this, 2, b.action_code, b.action_value);
    return;
  }
  if (!player || !player->world) return;
  KVO_Static_Object* clicked = player->world->get_object(b.action_value);
  if (!clicked) return;
  // Shift keeps the clicked object's kind by unselecting the others, ctrl unselects the clicked
  // object alone, and both together unselect its whole kind. Kinds are compared by master id. The
  // range matches the cells that draw_group can fill.
  if (shift || control) {
    for (int i = 0; i < ITEM_BUTTONS - 1; ++i) {
      const Item_Button& other = items[size_t(i)];
      if (!other.present || other.action_code != -2) continue;
      KVO_Static_Object* o = player->world->get_object(other.action_value);
      // The cells hold ids, so an object that has gone since the last draw is found missing here
      // and skipped.
      if (!o) continue;
      const bool same = o->master && clicked->master && o->master->id == clicked->master->id;
      if ((shift && control && same) || (shift && !control && !same) || (!shift && control && o == clicked))
        player->unselect_object(o);
    }
  } else {
    // A plain click leaves the clicked object as the whole selection.
    player->clear_selection();
    player->select_object(clicked, 0);
  }
}

// ---- help ------------------------------------------------------------------------------------

int tpnl_obj::find_help_string(int px, int py, int rollover, int* name_id) const {
  // Rollover texts lie 1000 above the ordinary ones, so the portrait gives 42020 or 43020. The
  // first match wins, in the order portrait and bars, status icons, cells, value rows.
  const int R = rollover ? 1000 : 0;
  const Layout L = layout(layout_row);
  auto in = [&](int bx, int by, int w, int h) {
    return px >= x + bx && px <= x + bx + w && py >= y + by && py <= y + by + h;
  };
  if (portrait_drawn) {
    if (in(L.portrait_x, L.portrait_y, 40, 40)) return 42020 + R;
    if (in(L.hit_bar_x, L.hit_bar_y, 40, 4) || in(L.hit_text_x, L.hit_text_y, 50, 10)) return 42021 + R;
    if (in(L.shield_bar_x, L.shield_bar_y, 40, 4) || in(L.shield_text_x, L.shield_text_y, 50, 10)) return 42206 + R;
  }
  for (int i = 0; i < 4; ++i)
    if (in(ICON_X[i][layout_row], ICON_Y[layout_row], 18, 18)) return 42207 + i + R;
  if (const int k = item_at(px, py); k >= 0) {
    // The name id is written for cells alone; elsewhere the caller's starting value stays.
    if (name_id) *name_id = items[size_t(k)].name_id;
    return items[size_t(k)].help_id + R;
  }
  // Rows are 18 pixels apart but 20 high for this test, so where two meet the upper one wins.
  for (int i = 0; i < row_count && i < int(row_help.size()); ++i)
    if (in(L.rows_x, L.rows_y + 18 * i, 100, 20)) return row_help[size_t(i)] + R;
  return 0;
}

// Each output pointer may be null. Inside the panel the result is true even when no text was
// found, with an id of 0 and a name of -1, and the text buffer is emptied so that the caller works
// from the ids.
bool tpnl_obj::get_object_help_info(int px, int py, int* number1, int* number2, int* flag, int* string_id, int* name_id,
                                    char* text, int text_size) {
  if (!is_inside(px, py)) return false;
  const int rollover = game_services::rollover_text_setting();
  if (flag) *flag = rollover;
  int name = -1;
  const int h = find_help_string(px, py, rollover, &name);
  if (string_id) *string_id = h;
  if (number1) *number1 = h == -1 ? 0 : h;
  if (number2) *number2 = name;
  if (name_id) *name_id = name;
  if (text && text_size > 0) text[0] = 0;
  return true;
}
