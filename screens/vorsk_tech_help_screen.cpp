// The technology tree screen and its pop-up help (see the header).
#include "screens/vorsk_tech_help_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/core/vorsk_hotkey_table.h"
#include "app/vorsk_game.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_stream_manager.h"
#include "platform/input.h"
#include "screens/command_area_data.h"
#include "screens/tpnl_btn.h"
#include "screens/tpnl_tml.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "world/kvo_civilization.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_tech_tree.h"
#include "world/vorsk_world.h"

using namespace tech_help;

namespace {

// Shows one civilisation's technology tree as a picture that can be wider than the screen,
// scrolled sideways, with pop-up help for the item under the pointer. make_tree copies the world's
// tree and sets its states; show_civilization has the layout built from it through World_Source.
// Scrolling changes scroll_x, moves the controls along and lets after_scroll choose between a
// whole redraw and a shifted picture with one new strip. handle_idle drives edge scrolling, key
// scrolling and the hover timer, then lets the owner screen idle too. leave makes the owner
// current again.
constexpr int CLOSE_QUESTION_TEXT = 3101;
constexpr const char* CLOSE_QUESTION = "CloseProgramDialog";
// Buildings whose lines and highlight steps are left out: they sit stacked in one column.
constexpr int STACKED[] = {72, 235, 487, 598};

bool stacked(int id) { return std::find(std::begin(STACKED), std::end(STACKED), id) != std::end(STACKED); }

std::string string_of(int id) {
  char text[2048] = {};
  ui::host::copy_string(id, text, sizeof text);
  return text;
}

// The world's prototypes and research list as the layout reads them: the shown player's
// civilisation's table, or civilisation 1's without a player.
class World_Source : public Source {
 public:
  // Two civilisations are in play: prototypes come from table_civ's table, while the style test
  // and the name ids go by shown_civ, the one on display.
  World_Source(VORSK_World& w, int table_civ, int shown_civ) : world_(w), table_civ_(table_civ), shown_civ_(shown_civ) {}
  Item building(int id) override { return master_item(id, true); }
  Item unit(int id) override { return master_item(id, false); }
  Item research(int id) override {
    Item item;
    const VORSK_Research_List* list = world_.research_list();
    const VORSK_Research_Def* d = list ? list->get(id) : nullptr;
    // The item goes back as it was default-made, with found not set here; a bad building or unit
    // id is answered the same way.
    if (!d) return item;
    item.found = true;
    item.picture = d->icon;
    item.name_string_id = list->get_name_string_id(id);
    item.name = list->get_name(id);
    return item;
  }
  bool unit_fits(int id) override {
    // A unit of negative style or style 0 fits everyone, as does any unit when the shown
    // civilisation is missing or has style 0. Otherwise the two must agree: style 2 does not fit a
    // civilisation of style 3.
    const int style = world_.prototype_style(id);
    if (style < 0) return true;
    const KVO_Civilization* c = civ(shown_civ_);
    return style == 0 || !c || c->style == 0 || style == c->style;
  }
  std::string text(int id) override { return string_of(id); }

 private:
  const KVO_Civilization* civ(int n) const {
    return n >= 0 && n < int(world_.civilizations.size()) ? world_.civilizations[size_t(n)].get() : nullptr;
  }
  Item master_item(int id, bool building) {
    Item item;
    const KVO_Civilization* c = civ(table_civ_);
    if (!c || id < 0 || id >= int(c->prototypes.size()) || !c->prototypes[size_t(id)]) return item;
    const KVO_Master_Static_Object* m = c->prototypes[size_t(id)].get();
    item.found = true;
    // A negative icon stays -1, which draw_picture_at takes as no picture. Only buildings add an
    // offset: icon 10 with offset 2 gives frame 12.
    item.picture = m->icon < 0 ? -1 : m->icon + (building ? command_data::master_buttons(m).icon_offset : 0);
    // The name lookup counts civilisations from 0, the rest of this class from 1.
    item.name_string_id = m->get_name_string_id(shown_civ_ - 1);
    item.name = m->name;
    return item;
  }
  VORSK_World& world_;
  int table_civ_, shown_civ_;
};

VORSK_World* game_world() {
  VORSK_Game* g = the_vorsk_game();
  return g ? dynamic_cast<VORSK_World*>(g->world) : nullptr;
}

bool death_match() {
  VORSK_Game* g = the_vorsk_game();
  return g && g->game_settings.is_death_match();
}

int frame_width(KVO_Shape* s, int frame, int fallback) {
  // The right edge starts left of the left one, so bounds that were not filled in count as empty
  // and give the fallback. Edges are inclusive: 0 to 149 is 150 wide.
  int l = 0, t = 0, r = -1, b = -1;
  if (!s || !ui::shape_frame_bounds(s, frame, &l, &t, &r, &b) || r < l) return fallback;
  return r - l + 1;
}

}  // namespace

// ---- the pop-up help ------------------------------------------------------------------------

VorskPopUpHelp::VorskPopUpHelp() : panel() {}

VorskPopUpHelp::~VorskPopUpHelp() { delete text; }

int VorskPopUpHelp::popup_text(panel* parent_panel, int px, int py, int w, int h, int font_number) {
  int avg = 0;
  font = ui::host::get_font(font_number, &avg, &line_height);
  // Without the wanted font the pop-up uses font 10, and font_index records which one it got.
  if (!font) {
    font_index = 10;
    font = ui::host::get_font(10, &avg, &line_height);
  } else {
    font_index = font_number;
  }
  // show_popup multiplies this by the number of lines, so it is kept at 1 or more.
  if (line_height <= 0) line_height = 1;
  if (!panel::setup(parent_panel ? parent_panel->get_render_area() : nullptr, parent_panel, px, py, w, h, 0)) return 0;
  int fw = 0, fh = 0;
  ui::Font_Ref fonts[4] = {ui::host::get_font(10, &fw, &fh), ui::host::get_font(17, &fw, &fh),
                           ui::host::get_font(18, &fw, &fh), ui::host::get_font(19, &fw, &fh)};
  text = new pnl_txt();
  // The text is set in by 28 and 13 only if the panel is at least twice that, 56 wide and 26 high;
  // a smaller panel has its text start at the corner.
  const int tx = w < 56 ? 0 : 28, ty = h < 26 ? 0 : 13;
  const int tw = w - 8 < tx ? w : w - 8, th = h - 13 < ty ? h : h - 13;
  if (text->error || !text->setup(render_area, this, tx, ty, tw, th, fonts, avg, line_height, nullptr, 0, 0, 0, 0, 0, "")) {
    delete text;
    text = nullptr;
    return 0;
  }
  text->set_alignment(3, 1);   // top, left
  text->set_word_wrap(1);
  text->set_text_style(0);
  // Fixed here once: place_text uses this width whatever width it is given. A pop-up 300 wide
  // would get 300 - 8 - 28 = 264.
  text_width = w - 8 - tx;
  return 1;
}

int VorskPopUpHelp::border_margin() const {
  if (border_type < 1 || border_type > 7) return 0;
  if (border_type == 3 || border_type == 6) return 2;
  if (border_type == 4 || border_type == 7) return 3;
  // Types 1, 2 and 5. The screen sets type 7, which has a margin of 3.
  return 1;
}

void VorskPopUpHelp::place_text(int w, int h, int text_height) {
  if (!text) return;
  const int m = border_margin();
  // The inset falls to 0 when the panel is too narrow to have it on both sides. With margin 3 it
  // is 28 across and 13 down, the same as in popup_text.
  const int tx = w - m - 25 < m + 25 ? 0 : m + 25;
  const int ty = h - m - 10 < m + 10 ? 0 : m + 10;
  text->set_fixed_position(tx, ty, text_width, text_height);
}

void VorskPopUpHelp::set_fixed_position(int px, int py, int w, int h) {
  panel::set_fixed_position(px, py, w, h);
  // Placing the pop-up this way also drops its related items, so text alone remains.
  slots_used = 0;
  for (Slot& s : slots) s = Slot{};
  place_text(w, h, h - 2 * border_margin() - 20);
}

void VorskPopUpHelp::set_popup(int px, int py, int w, int h, const std::vector<Node>* related) {
  if (!related || related->empty()) return set_fixed_position(px, py, w, h);
  panel::set_fixed_position(px, py, w, h);
  const int m = border_margin();
  // At least one picture per row, however narrow the panel: the value is a divisor below.
  const int per_row = std::max(1, (w - 2 * (m + 30)) / TILE);
  // Rows for the slots filled: items past the last slot get no row of their own.
  const int filled = std::min(int(related->size()), MAX_SLOTS);
  // Rounds up: four pictures at three per row need (4 + 2) / 3 = 2 rows.
  const int rows = std::max(1, (filled + per_row - 1) / per_row);
  slots_used = 0;
  for (Slot& s : slots) s = Slot{};
  // The rows are placed from the bottom edge upwards, which keeps the last row just above the
  // border.
  const int top = h - 68 * rows - m;   // relative to the panel
  for (size_t i = 0; i < related->size() && slots_used < MAX_SLOTS; ++i) {
    Slot& s = slots[size_t(slots_used)];
    s.node = (*related)[i];
    s.id = s.node.id;
    s.kind = s.node.kind;
    // Slots fill from left to right, then down. With three per row and margin 3, slot 4 lands in
    // column 1 of the second row, at x 33 + 94 = 127 and y top + 68.
    s.x = m + 30 + 94 * (slots_used % per_row);
    s.y = top + 68 * (slots_used / per_row);
    ++slots_used;
  }
  const int th = h - 40 * rows - m;
  place_text(w, h, th < m + 10 ? h : th);
}

void VorskPopUpHelp::set_bevel(int type, const std::array<uint8_t, 6>& colours) {
  bevel = colours;
  set_border_type(type);
}

void VorskPopUpHelp::set_border_type(int type) { border_type = type; }

void VorskPopUpHelp::draw() {
  if (!render_area || !active) return;
  // An item without a picture on this screen (another people's) keeps an empty slot.
  auto has_picture = [](const Slot& s) { return s.node.x >= 0 && s.node.y >= 0; };
  if (ui::area_lock(render_area, "VorskPopUpHelp::draw")) {
    ui::area_fill(render_area, {x, y, x + width - 1, y + height - 1}, colour);
    for (int i = 0; i < slots_used && pictures; ++i) {
      const Slot& s = slots[size_t(i)];
      if (has_picture(s)) pictures->draw_picture_at(s.node, x + s.x, y + s.y);
    }
    ui::area_unlock(render_area);
  }
  // The labels wait until the area is unlocked, as they go through a Text_Context; the border
  // locks it again and is painted last, over pictures and text.
  if (slots_used > 0) {
    ui::Text_Context tc(render_area, "VorskPopUpHelp::draw_node");
    if (tc.ok()) {
      int avg = 0, lh = 12;
      tc.select_font(ui::host::get_font(12, &avg, &lh));
      for (int i = 0; i < slots_used; ++i) {
        const Slot& s = slots[size_t(i)];
        if (!has_picture(s)) continue;
        tc.text_out(x + s.x + 2, y + s.y + 36, s.node.line1, ui::make_rgb(255, 255, 255));
        tc.text_out(x + s.x + 2, y + s.y + 32 + lh, s.node.line2, ui::make_rgb(255, 255, 255));
      }
    }
  }
  if (!ui::area_lock(render_area, "VorskPopUpHelp::draw_border")) return;
  draw_border_style(render_area, {x, y, x + width - 1, y + height - 1}, border_type, bevel, outline);
  ui::area_unlock(render_area);
}

// ---- the screen: construction ---------------------------------------------------------------

VorskTechHelpScreen::VorskTechHelpScreen(panel* o, KVO_Player* p, int civ) : screen_panel(NAME), owner(o), player(p) {
  VORSK_Game* g = the_vorsk_game();
  // Remembered so that leaving does not set going a game that was already paused this way.
  was_paused = g && g->auto_paused_state != 0;
  // The destructor puts the player's view back to this place.
  if (player) {
    saved_view_x = player->view_x;
    saved_view_y = player->view_y;
  }
  // A player's own civilisation wins over the argument. Without a player, -1 or 0 becomes 1.
  civilization = player ? player->civilization : (civ < 1 ? 1 : civ);
  if (!build()) error = 1;
}

// Members change only once the copy exists, so a failure leaves the tree and the civilisation as
// they were. The player's states are used only if for_player is set and the player is a
// VORSK_Player; otherwise the tree gets the open states.
bool VorskTechHelpScreen::make_tree(int civ, bool for_player) {
  VORSK_World* w = game_world();
  if (!w) return false;
  std::unique_ptr<VORSK_Tech_Tree> copy = w->make_player_tech_tree(civ);
  if (!copy) return false;
  auto* vp = dynamic_cast<VORSK_Player*>(player);
  if (for_player && vp) set_player_states(*copy, *vp, death_match());
  else set_open_states(*copy, death_match());
  tree = std::move(copy);
  civilization = civ;
  return true;
}

// Makes everything the screen needs, in an order the later steps rely on: owner and tree,
// controls, pop-up, pictures, metrics, and the layout last. A false return makes the constructor
// set error, and open_tech_tree_screen then deletes the screen.
bool VorskTechHelpScreen::build() {
  if (!owner || !setup(owner->get_render_area(), "scr6", 50007)) return false;
  if (!make_tree(civilization, player != nullptr)) return false;
  const int W = get_width(), H = get_height();
  view_width = owner->get_width();
  view_height = owner->get_height();
  // Art frame and control places by the screen's height.
  if (H <= 600) {
    art_frame = 2;
    res = {167, 470, 22, -30, 3, 35, 430, 80, 40, 80, 30, 115, 270, 300, 55, 60, 55, 80, 340, 150, 33};
  } else if (H <= 768 || H > 1200) {
    // Shared by heights from 601 to 768 and those above 1200; 769 to 1200 take the next set.
    art_frame = 0;
    res = {188, 593, 22, -40, 15, 45, 550, 80, 40, 90, 40, 120, 280, 430, 65, 65, 65, 85, 345, 152, 33};
  } else {
    art_frame = 1;
    res = {200, 855, 23, -45, 15, 50, 814, 80, 40, 100, 40, 125, 290, 660, 70, 70, 70, 90, 450, 150, 25};
  }
  if (!create_button_by_id(this, &close_button, 20101, -1, W - 105, H - 22, 100, 20, 9, 0, 0)) return false;
  close_button->set_help_string_ids(20101, -1);
  close_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  // Without the arrow pictures the two scroll buttons show "<-" and "->" instead.
  arrows = ui::shape_load("arrows.slp", 53004);
  if (!create_button(this, &scroll_left, arrows ? "" : "<-", nullptr, W - 280, H - 22, 50, 20, 9, 0, 0)) return false;
  if (!create_button(this, &scroll_right, arrows ? "" : "->", nullptr, W - 220, H - 22, 50, 20, 9, 0, 0)) return false;
  if (arrows) {
    scroll_left->set_draw_type(9);
    scroll_left->set_state_picture(0, arrows, 1);
    scroll_left->set_state_picture(1, arrows, 1);
    scroll_right->set_draw_type(9);
    scroll_right->set_state_picture(0, arrows, 0);
    scroll_right->set_state_picture(1, arrows, 0);
  }
  const ui::Rgb white = ui::make_rgb(255, 255, 255);
  for (int a = 0; a < BANDS; ++a) {
    const std::string first = a < 4 ? text_of(20110 + a) : "", second = a < 4 ? text_of(20114) : "";
    for (int side = 0; side < 2; ++side)
      for (int line = 0; line < 2; ++line) {
        // Four labels per band: two lines on the left, then two on the right. The second line on
        // the right of band 2 is 8 + 2 + 1 = 11. place_controls finds them by the same sum.
        pnl_txt*& l = age_labels[size_t(4 * a + 2 * side + line)];
        if (!create_label(this, &l, line == 0 ? first.c_str() : second.c_str(), 0, 0, 150, 25, 11, 1, 0, 1)) return false;
        l->set_text_color(white, ui::make_rgb(0, 0, 0));
        // Labels stay inactive so that the panels do not paint them on their own; draw switches
        // them on for a moment.
        l->set_active(0);
      }
  }
  const int legend_ids[4] = {20121, 20122, 20120, 20119};
  for (int i = 0; i < 4; ++i) {
    if (!create_label_by_id(this, &legend[size_t(i)], legend_ids[i], 0, 0, 160, 25, 13, 0, 0, 0)) return false;
    legend[size_t(i)]->set_active(0);
  }
  const int tagged_ids[2] = {20124, 20128};
  for (int i = 0; i < 2; ++i) {
    if (!create_label(this, &tagged[size_t(i)], "", res.tagged_x + i * res.tagged_dx, res.tagged_y, res.tagged_w,
                      res.tagged_h, 13, 0, 0, 1))
      return false;
    tagged[size_t(i)]->set_tagged_text(text_of(tagged_ids[i]).c_str(), -1, 0);
    tagged[size_t(i)]->set_text_color(white, ui::make_rgb(0, 0, 0));
    tagged[size_t(i)]->set_active(0);
  }
  if (!create_label(this, &description, "", res.desc_x, res.desc_y, res.desc_w, res.desc_h, 10, 0, 0, 1)) return false;
  description->set_text_color(white, ui::make_rgb(0, 0, 0));
  description->set_active(0);
  if (!create_label_by_id(this, &civ_label, 20125, res.label_x, res.label_y, 230, 25, 10, 0, 0, 0)) return false;
  civ_label->set_text_color(white, ui::make_rgb(0, 0, 0));
  civ_label->set_active(0);
  if (!create_drop_down(this, &civ_list, res.list_x, res.list_y, 230, 25, 150, 10)) return false;
  civ_list->set_text_color(ui::make_rgb(0, 0, 0), ui::make_rgb(0, 0, 0));
  // The list's tile behind its text and its lines; without it the panel's own look.
  list_tile = ui::shape_load("tech_tile.slp", 50343);
  if (list_tile) {
    if (civ_list->text_panel) civ_list->text_panel->set_picture("tech_tile.slp", 50343);
    if (civ_list->list) civ_list->list->set_picture("tech_tile.slp", 50343);
  }
  if (VORSK_World* w = game_world()) {
    // Sorting moves the lines about, so each carries its civilisation number as line id, and
    // action reads that id rather than the position.
    civ_list->set_sorted(1);
    for (int n = 1; n < int(w->civilizations.size()); ++n) {
      std::string line = text_of(10230 + n);
      // The player's own civilisation is marked with one text, and one played by somebody to whom
      // the relation is 4 with another. The break keeps the second mark from being added twice
      // when two such players share a civilisation.
      if (player && n == player->civilization) {
        line += text_of(20126);
      } else if (player) {
        for (size_t q = 1; q < w->players.size(); ++q) {
          KVO_Player* other = w->get_player(int(q));
          if (other && other != player && other->civilization == n && q < player->relations.size() &&
              player->relations[q] == 4) {
            line += text_of(20127);
            break;
          }
        }
      }
      civ_list->append_line(line.c_str(), n);
    }
    civ_list->set_sorted(0);
  }
  popup = new VorskPopUpHelp();
  if (popup->error || !popup->popup_text(this, 0, 0, POPUP_WIDTH, POPUP_MIN_HEIGHT, 12)) return false;
  popup->set_color(255);
  popup->set_bevel(7, {ui::area_nearest_colour(render_area, ui::make_rgb(207, 207, 207)),
                       ui::area_nearest_colour(render_area, ui::make_rgb(185, 185, 185)),
                       ui::area_nearest_colour(render_area, ui::make_rgb(163, 163, 163)),
                       ui::area_nearest_colour(render_area, ui::make_rgb(140, 140, 140)),
                       ui::area_nearest_colour(render_area, ui::make_rgb(118, 118, 118)),
                       ui::area_nearest_colour(render_area, ui::make_rgb(96, 96, 96))});
  if (popup->text) {
    popup->text->set_text_color(ui::make_rgb(0, 0, 0), ui::make_rgb(231, 231, 0));
    popup->text->set_alternate_colour(1);
  }
  // The pop-up has no pictures of its own: it draws its slots through this screen's
  // draw_picture_at.
  popup->pictures = this;
  popup->set_active(0);

  // Pictures: the icon sets of civilisations 1 to 6 and the screen's art are needed.
  for (int n = 1; n <= 6; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "ico_bld%d.shp", n);
    // Files and ids count from 1, the arrays from 0: for n = 3 the ids are 50707, 50736 and 50692,
    // kept at index 2. One missing set fails the build, so draw_picture_at can use the icons
    // without a test.
    building_icons[size_t(n - 1)] = ui::shape_load(name, 50704 + n);
    std::snprintf(name, sizeof name, "ico_unit%d.shp", n);
    unit_icons[size_t(n - 1)] = ui::shape_load(name, 50733 + n);
    std::snprintf(name, sizeof name, "btntech%d.shp", n);
    research_icons[size_t(n - 1)] = ui::shape_load(name, 50689 + n);
    if (!building_icons[size_t(n - 1)] || !unit_icons[size_t(n - 1)] || !research_icons[size_t(n - 1)]) return false;
  }
  back = ui::shape_load("techback.slp", 50341);
  ages_art = ui::shape_load("techages.slp", 50342);
  ttx = ui::shape_load("ttx.slp", 53211);
  if (!back || !ages_art || !ttx) return false;
  // A scroll step draws a narrow strip of these full-height pictures: from their decoded rows
  // it touches only the strip's columns, where the row commands are read from the left edge.
  ui::shape_draw_from_runs(back, true);
  ui::shape_draw_from_runs(ages_art, true);
  // Not required: without it draw_picture_at fills a plain square in the type's colour.
  tiles = ui::shape_load("technodex.slp", 53206);
  int avg = 0;
  label_font = ui::host::get_font(12, &avg, &label_line_height);
  if (!label_font) label_font = ui::host::get_font(10, &avg, &label_line_height);
  // Tests only whether text 98 begins with the character 1; if so the two label lines stand 2
  // closer together.
  if (text_of(98).rfind('1', 0) == 0) label_line_height -= 2;

  const int fills[5][3] = {{132, 156, 222}, {181, 206, 239}, {255, 173, 107}, {255, 140, 140}, {235, 107, 255}};
  const int bands[5][3] = {{172, 148, 123}, {153, 130, 107}, {149, 123, 96}, {142, 112, 85}, {115, 92, 72}};
  for (int i = 0; i < 5; ++i) {
    // The colours are turned once into the nearest entries of the area's palette, so drawing needs
    // only an index.
    type_fill[size_t(i)] = ui::area_nearest_colour(render_area, ui::make_rgb(fills[i][0], fills[i][1], fills[i][2]));
    band_fill[size_t(i)] = ui::area_nearest_colour(render_area, ui::make_rgb(bands[i][0], bands[i][1], bands[i][2]));
  }
  back_width = frame_width(back, art_frame, 150);
  const int panel_w = frame_width(ages_art, art_frame, art_frame == 2 ? 300 : art_frame == 0 ? 450 : 300);
  // The frame of age 0 gives the strip's width; draw_background_art uses it for the other ages
  // too. These metrics must be set before show_civilization, since layout.build reads them.
  metrics.strip = frame_width(ages_art, 5 * art_frame + 3, art_frame == 2 ? 133 : art_frame == 0 ? 147 : 136);
  metrics.left_art = panel_w + metrics.strip;
  metrics.scale = layout_scale(view_height);
  if (!show_civilization()) return false;
  // Starting the clock now keeps the first key step from counting time from before the screen
  // opened.
  last_key_step = ui::host::now_ms();
  return true;
}

VorskTechHelpScreen::~VorskTechHelpScreen() {
  if (player && saved_view_x >= 0 && saved_view_y >= 0) player->set_view_position(saved_view_x, saved_view_y, 0);
  delete close_button;
  delete scroll_left;
  delete scroll_right;
  for (pnl_txt* l : age_labels) delete l;
  for (pnl_txt* l : legend) delete l;
  for (pnl_txt* l : tagged) delete l;
  delete description;
  delete civ_label;
  delete civ_list;
  delete popup;
  // The shapes go after the controls, since the scroll buttons were given the arrows shape by
  // pointer.
  for (auto* set : {&building_icons, &unit_icons, &research_icons})
    for (KVO_Shape* s : *set) ui::shape_free(s);
  for (KVO_Shape* s : {tiles, back, ages_art, ttx, list_tile, arrows}) ui::shape_free(s);
}

std::string VorskTechHelpScreen::text_of(int id) const { return string_of(id); }

int VorskTechHelpScreen::show_civilization() {
  layout.clear();
  if (!tree || civilization < 0) return 0;
  if (description) description->set_tagged_text(text_of(civilization + 20149).c_str(), -1, 0);
  if (civ_list) civ_list->select_by_id(civilization);
  // The age is known only when the player's own civilisation is shown; -1 makes the background
  // take the art of age 4.
  current_age = player && player->civilization == civilization ? int(player->attribute(6)) : -1;
  VORSK_World* w = game_world();
  if (!w) return 0;
  // Prototypes come from the player's table even while another civilisation is shown; names and
  // the style test follow the shown one.
  World_Source source(*w, player ? player->civilization : 1, civilization);
  if (!layout.build(*tree, source, metrics)) return 0;
  // A newly built tree starts at its left end, and the controls are placed only after the scroll
  // is reset because they carry it.
  scroll_x = scroll_y = 0;
  place_controls();
  set_redraw(2);
  return 1;
}

void VorskTechHelpScreen::place_controls() {
  for (int a = 0; a < BANDS; ++a) {
    const bool shown = a < int(layout.age_ids.size());
    const int top = layout.band_top[size_t(a)], bottom = layout.band_top[size_t(std::min(a + 1, BANDS))];
    const int ly = top + (bottom - top) / 2 + res.age_dy;
    for (int line = 0; line < 2; ++line) {
      pnl_txt* left = age_labels[size_t(4 * a + line)];
      pnl_txt* right = age_labels[size_t(4 * a + 2 + line)];
      if (!left || !right) continue;
      left->set_fixed_position(res.age_left_x + scroll_x, ly + 17 * line, 150, 25);
      right->set_fixed_position(layout.width - res.age_right_x + scroll_x, ly + 17 * line, 150, 25);
      // Bands the tree does not have get empty labels.
      if (!shown) {
        left->set_text("");
        right->set_text("");
      }
    }
  }
  for (int n = 0; n < 3; ++n)
    if (legend[size_t(n)]) legend[size_t(n)]->set_fixed_position(res.legend_x + scroll_x, res.legend_y + n * res.legend_step, 160, 25);
  if (legend[3])
    legend[3]->set_fixed_position(res.legend_x + res.legend4_dx + scroll_x, res.legend_y + 3 * res.legend_step + res.legend4_dy, 160, 25);
  for (int i = 0; i < 2; ++i)
    if (tagged[size_t(i)])
      tagged[size_t(i)]->set_fixed_position(res.tagged_x + i * res.tagged_dx + scroll_x, res.tagged_y, res.tagged_w, res.tagged_h);
  if (description) {
    description->set_fixed_position(res.desc_x + scroll_x, res.desc_y, res.desc_w, res.desc_h);
    description->set_tagged_text(text_of(civilization + 20149).c_str(), -1, 0);
  }
  if (civ_label) civ_label->set_fixed_position(res.label_x + scroll_x, res.label_y, 230, 25);
  if (civ_list) civ_list->set_fixed_position(res.list_x + scroll_x, res.list_y, 230, 25);
}

bool VorskTechHelpScreen::select_civilization(int c) {
  if (c == civilization && tree) return true;
  // The old tree is moved aside, not deleted, so a failed make_tree can be undone and the screen
  // keeps showing what it had.
  std::unique_ptr<VORSK_Tech_Tree> old = std::move(tree);
  const int old_civ = civilization;
  if (!make_tree(c, player && player->civilization == c)) {
    tree = std::move(old);
    civilization = old_civ;
    return false;
  }
  // The pop-up and the highlight refer to nodes by column and cell of the old layout, so they go
  // before a new one is built.
  hide_popup();
  hover_state = 0;
  return show_civilization() != 0;
}

// ---- drawing ----------------------------------------------------------------------------------

void VorskTechHelpScreen::draw_background_art(const ui::Rect& view) {
  if (!ui::area_lock(render_area, "VorskTechHelpScreen::draw_background_art")) return;
  // Only the pictures that reach into the part drawn: a step draws a narrow strip.
  auto draw_in_view = [&](KVO_Shape* shape, int frame, int sx, int sy) {
    int l = 0, t = 0, r = -1, b = -1;
    // Skips a picture that lies wholly left or right of the part to draw. One whose bounds cannot
    // be read is drawn anyway.
    if (ui::shape_frame_bounds(shape, frame, &l, &t, &r, &b) && r >= l && (sx + l > view.right || sx + r < view.left))
      return;
    ui::shape_draw(render_area, shape, frame, sx, sy);
  };
  if (back) {
    // The step is at least 1, so a zero width cannot keep the loop from ending.
    for (int cx = 0; cx < layout.width; cx += std::max(1, back_width)) draw_in_view(back, art_frame, to_screen_x(cx), to_screen_y(0));
  } else {
    for (size_t a = 0; a < layout.age_ids.size(); ++a) {
      const int top = to_screen_y(layout.band_top[a]);
      // The last band has no successor to end it and runs to the panel's bottom edge.
      const int bottom = a + 1 == layout.age_ids.size() ? y + height - 1 : to_screen_y(layout.band_top[a + 1]) - 1;
      ui::area_fill(render_area, {x, top, x + width - 1, bottom}, band_fill[std::min<size_t>(a, 4)]);
    }
  }
  if (ages_art) {
    draw_in_view(ages_art, art_frame, to_screen_x(0), to_screen_y(0));
    const int age = current_age >= 0 && current_age <= 4 ? current_age : 4;
    // Five ages per art frame follow the three panel pictures: art frame 1 at age 2 is 5 + 3 + 2 =
    // 10.
    const int strip_frame = 5 * art_frame + 3 + age;
    const int panel_w = metrics.left_art - metrics.strip;
    draw_in_view(ages_art, strip_frame, to_screen_x(panel_w), to_screen_y(0));
    draw_in_view(ages_art, strip_frame, to_screen_x(layout.width - metrics.strip), to_screen_y(0));
  }
  if (ttx) {
    const int w = get_width();
    // Only widths of 800, 1024 and 1280 have a place for this picture; at other widths it is left
    // out.
    const int tx = w == 800 ? 102 : w == 1024 ? 113 : w == 1280 ? 121 : -1;
    const int ty = w == 800 ? 528 : w == 1024 ? 665 : w == 1280 ? 926 : -1;
    if (tx >= 0) draw_in_view(ttx, 0, to_screen_x(tx), to_screen_y(ty));
  }
  ui::area_unlock(render_area);
}

void VorskTechHelpScreen::draw_node_picture(const Node& n) {
  // Negative coordinates mark a node without a place in the layout.
  if (n.x < 0 || n.y < 0 || to_screen_x(n.x) > x + width) return;
  draw_picture_at(n, to_screen_x(n.x), to_screen_y(n.y));
}

void VorskTechHelpScreen::draw_picture_at(const Node& n, int sx, int sy) {
  // Picks the pair of tile frames by type; the state then picks one of the pair. Type 2 gives u =
  // 1, and with state 3 the frame is 1 + 2 = 3.
  const int u = n.type == 5 || n.type == 6 ? 0 : n.type == 2 || n.type == 3 ? 1 : 2;
  const int set = icon_set(civilization) - 1;
  KVO_Shape* icons = n.kind == KIND_BUILDING ? building_icons[size_t(set)]
                     : n.kind == KIND_RESEARCH ? research_icons[size_t(set)]
                                               : unit_icons[size_t(set)];
  if (tiles) {
    ui::shape_draw(render_area, tiles, (n.state == 2 || n.state == 3 || n.state == 4 ? 1 : 0) + 2 * u, sx, sy);
  } else {
    const int t = n.type >= 2 && n.type <= 6 ? n.type - 2 : 0;
    ui::area_fill(render_area, {sx, sy, sx + TILE, sy + TILE}, type_fill[size_t(t)]);
  }
  if (n.picture >= 0) {
    // In the shown player's colour; a tree shown for no one takes the first player colour.
    const KVO_Color_Table* colours = player_colour_table(player);
    // Held in a named variable so that it lasts through the draw call below.
    const Player_Colour_Scope scope = colours ? Player_Colour_Scope(colours) : Player_Colour_Scope(32);
    ui::shape_draw(render_area, icons, n.picture, sx + 14, sy + 3);
  }
  // Painted last so that the mark covers the item's own icon.
  if (tiles && n.state == TECH_NOT_AVAILABLE) {
    ui::shape_draw(render_area, tiles, 6, sx, sy);
    ui::shape_draw(render_area, research_icons[size_t(set)], 146, sx + 14, sy + 3);
  }
}

void VorskTechHelpScreen::draw_lines() {
  if (!ui::area_lock(render_area, "VorskTechHelpScreen::draw_lines")) return;
  const uint8_t c = line_colour;
  auto vline = [&](int cx, int y0, int y1) { ui::area_draw_vline(render_area, to_screen_x(cx), to_screen_y(y0), to_screen_y(y1), c); };
  auto hline = [&](int x0, int x1, int cy) {
    ui::area_draw_hline(render_area, to_screen_x(std::min(x0, x1)), to_screen_x(std::max(x0, x1)), to_screen_y(cy), c);
  };
  for (const Column& col : layout.columns)
    for (const Cell& cell : col.cells) {
      const Node& n = cell.node;
      // Joins an item to its predecessor of the same kind, from just below the upper tile to just
      // above the lower one. Items without a place, or whose predecessor has none, get no line.
      if (!n.chain.connected || n.chain.predecessor < 0 || n.x < 0) continue;
      const Node* pred = layout.node(layout.find_node(n.chain.predecessor, n.kind));
      if (pred && pred->y >= 0) vline(pred->x + TILE / 2, pred->y + TILE + 1, n.y - 1);
    }
  for (const Column& col : layout.columns) {
    if (col.main != 1 || col.node.x < 0) continue;
    const Node& b = col.node;
    // Lines leave a building by a short stub and share one horizontal bar 3 below its start, so
    // branches to several columns overlap instead of crossing.
    const int cx = b.x + TILE / 2, stub_top = b.y + TILE + 1, bar = b.y + TILE + 4;
    if (col.subtree == 5) {
      // Every column of the building with an item: down from the bar to its first item.
      int first_x = -1, last_x = -1;
      for (const Column& other : layout.columns) {
        if (other.building != col.building || other.first_band < 0) continue;
        const Node& top = other.cells[size_t(Column::cell_index(other.first_band, other.first_row))].node;
        if (top.x < 0) continue;
        // first_x keeps the first column found and last_x the latest. The bar drawn afterwards
        // spans both and is stretched to the building's own middle if that lies outside.
        first_x = first_x < 0 ? top.x + TILE / 2 : first_x;
        last_x = top.x + TILE / 2;
        vline(top.x + TILE / 2, bar, top.y - 1);
      }
      if (first_x >= 0) {
        vline(cx, stub_top, bar);
        hline(std::min(first_x, cx), std::max(last_x, cx), bar);
      }
    }
    if (stacked(col.building)) continue;
    for (int child : col.children) {
      // A negative entry ends the list of children.
      if (child < 0) break;
      const Node* cn = layout.node(layout.find_node(child, KIND_BUILDING));
      if (!cn || cn->x < 0) continue;
      vline(cx, stub_top, bar);
      hline(cx, cn->x + TILE / 2, bar);
      vline(cn->x + TILE / 2, bar, cn->y - 1);
    }
  }
  ui::area_unlock(render_area);
}

void VorskTechHelpScreen::frame_node(const Node& n) {
  const int sx = to_screen_x(n.x), sy = to_screen_y(n.y);
  // Two nested one-pixel frames just outside the tile, so the picture itself is not covered.
  ui::area_draw_rect(render_area, {sx - 2, sy - 2, sx + TILE + 1, sy + TILE + 1}, highlight_colour);
  ui::area_draw_rect(render_area, {sx - 1, sy - 1, sx + TILE, sy + TILE}, highlight_colour);
}

void VorskTechHelpScreen::connect(const Node& upper, const Node& lower) {
  const int ux = to_screen_x(upper.x + TILE / 2), uy = to_screen_y(upper.y + TILE);
  const int lx = to_screen_x(lower.x + TILE / 2), ly = to_screen_y(lower.y);
  // Starts 2 below the upper tile and ends 2 above the lower one, clear of the frames frame_node
  // puts there. The sideways part is needed only when the two are not in line.
  ui::area_draw_vline(render_area, ux, uy + 2, uy + 4, highlight_colour);
  if (ux != lx) ui::area_draw_hline(render_area, std::min(ux, lx), std::max(ux, lx), uy + 4, highlight_colour);
  ui::area_draw_vline(render_area, lx, uy + 4, ly - 2, highlight_colour);
}

void VorskTechHelpScreen::draw_highlight() {
  const Node* n = layout.node(highlighted);
  if (!highlight || !n || n->x < 0) return;
  if (!ui::area_lock(render_area, "VorskTechHelpScreen::draw_highlight")) return;
  frame_node(*n);
  // Up the chain to the building, then up the buildings' parents.
  const Node* at = n;
  // The limit of 64 steps ends the walk even if the links in the data run in a circle.
  for (int guard = 0; guard < 64 && at; ++guard) {
    const Node* up = nullptr;
    bool framed_only = false;
    if (at->kind == KIND_BUILDING) {
      int parent = -1;
      for (const Column& c : layout.columns)
        if (c.main == 1 && c.building == at->id) parent = c.parent;
      // Stacked buildings are passed over here: the walk goes on to the first parent that is not
      // one of them, and the highlight joins that directly.
      while (parent >= 0 && stacked(parent)) {
        int next = -1;
        for (const Column& c : layout.columns)
          if (c.main == 1 && c.building == parent) next = c.parent;
        parent = next;
      }
      up = parent >= 0 ? layout.node(layout.find_node(parent, KIND_BUILDING)) : nullptr;
    } else if (at->chain.building_link) {
      // An item tied to its building joins it directly. If that building is a stacked one it is
      // framed, but no line is drawn to it.
      up = layout.node(layout.find_node(at->owner, KIND_BUILDING));
      framed_only = stacked(at->owner);
    } else if (at->chain.predecessor >= 0) {
      up = layout.node(layout.find_node(at->chain.predecessor, at->kind));
    } else {
      up = layout.node(layout.find_node(at->owner, KIND_BUILDING));
    }
    if (!up || up->x < 0) break;
    frame_node(*up);
    if (!framed_only) connect(*up, *at);
    at = up;
  }
  ui::area_unlock(render_area);
}

void VorskTechHelpScreen::draw() {
  // A transparent label asks its parent for what lies behind it: that is drawn already.
  if (!layout.valid || !render_area || !active || drawing_labels) return;
  // Only the part asked for: a child that shows through redraws what lies behind it. The
  // screen's own paint covers the whole panel, or after a step only the strip it uncovered.
  const bool own_paint = clip_rect == ui::Rect{x, y, x + width - 1, y + height - 1};
  ui::Rect view = clip_rect;
  if (own_paint && redraw_mode == 1 && step_distance > 0 && step_distance < width) {
    // The buttons stand still while the tree moves. What lay under them is put back first, or the
    // shift would drag their images along.
    restore_under_buttons();
    shift_picture(step_distance, step_direction);
    // Direction 2 means the picture moved left, which uncovers the right edge: a step of 20 on a
    // panel at x 0 and 1024 wide leaves columns 1004 to 1023 to paint.
    const ui::Rect strip = step_direction == 2 ? ui::Rect{x + width - step_distance, y, x + width - 1, y + height - 1}
                                               : ui::Rect{x, y, x + step_distance - 1, y + height - 1};
    view = {std::max(view.left, strip.left), std::max(view.top, strip.top), std::min(view.right, strip.right),
            std::min(view.bottom, strip.bottom)};
  }
  if (own_paint) last_drawn = view;
  ui::area_set_clip(render_area, view);
  draw_background_art(view);
  auto visible = [&](const Node& n) {
    const int sx = to_screen_x(n.x), sy = to_screen_y(n.y);
    return n.x >= 0 && n.y >= 0 && sx + TILE >= view.left && sx <= view.right && sy + TILE >= view.top && sy <= view.bottom;
  };
  auto each = [&](auto&& fn) {
    for (const Column& c : layout.columns)
      if (c.main == 1 && visible(c.node)) fn(c.node);
    for (const Column& c : layout.columns)
      for (const Cell& cell : c.cells)
        if (cell.kind != KIND_EMPTY && cell.kind != KIND_BLOCKED && visible(cell.node)) fn(cell.node);
  };
  // Pictures are drawn under the lock and the names after it, through a Text_Context, so the nodes
  // are walked twice.
  if (ui::area_lock(render_area, "VorskTechHelpScreen::draw_node_pic")) {
    each([&](const Node& n) { draw_node_picture(n); });
    ui::area_unlock(render_area);
  }
  {
    ui::Text_Context tc(render_area, "VorskTechHelpScreen::draw_node_text");
    if (tc.ok()) {
      tc.select_font(label_font);
      const ui::Rgb white = ui::make_rgb(255, 255, 255);
      each([&](const Node& n) {
        tc.text_out(to_screen_x(n.x) + 2, to_screen_y(n.y) + 40, n.line1, white);
        if (!n.line2.empty()) tc.text_out(to_screen_x(n.x) + 2, to_screen_y(n.y) + 40 + label_line_height, n.line2, white);
      });
    }
  }
  draw_lines();
  draw_highlight();
  // The labels are inactive and drawn only here, over the art. Switching one on to draw it
  // and off again asks for no new redraw of the screen.
  const int level = redraw_level;
  // Guards against re-entry: drawing a transparent label calls this method again, which then
  // returns at once.
  drawing_labels = true;
  auto show = [&view](pnl_txt* t) {
    if (!t || !ui::rects_touch(t->get_clip_rect(), view)) return;
    t->set_active(1);
    // After a step only the label's part in the strip: the rest moved with the picture.
    const ui::Rect& own = t->get_clip_rect();
    const ui::Rect part{std::max(own.left, view.left), std::max(own.top, view.top), std::min(own.right, view.right),
                        std::min(own.bottom, view.bottom)};
    if (part == own) t->draw();
    else t->draw_rect(part);
    t->set_active(0);
  };
  for (pnl_txt* l : age_labels) show(l);
  for (pnl_txt* l : legend) show(l);
  for (pnl_txt* l : tagged) show(l);
  show(description);
  show(civ_label);
  drawing_labels = false;
  redraw_level = level;
  // The list, the buttons and the pop-up are children the panels paint after this: what
  // lies under the buttons is kept for the next step first.
  ui::area_reset_clip(render_area);
  if (own_paint) {
    save_under_buttons();
    // A redraw for a child's sake leaves these alone, so a step still waiting is not lost; only
    // the screen's own paint uses it up.
    redraw_mode = step_distance = step_direction = 0;
    redraw_level = 0;
  }
}

// ---- scrolling ------------------------------------------------------------------------------

int VorskTechHelpScreen::scroll_by(int d) {
  const int old = scroll_x;
  scroll_x += d;
  // With a view of 1024 and a layout of 3000, scroll_x runs from -1976 to 0. A layout narrower
  // than the view gives 0 for both ends and cannot scroll.
  const int low = std::min(0, view_width - layout.width);
  if (scroll_x < low) scroll_x = low;
  if (scroll_x > 0) scroll_x = 0;
  // The distance really moved, not the one asked for: at either end it can be 0, and the callers
  // then skip after_scroll.
  return std::abs(old - scroll_x);
}

int VorskTechHelpScreen::scroll_step(uint32_t elapsed) {
  // Divides first, so only whole intervals count and the rest is dropped. The cap keeps a long
  // pause from becoming one great jump.
  return int(std::min<uint32_t>(elapsed / SCROLL_STEP_MS * SCROLL_PIXELS, SCROLL_CAP));
}

// The six sets repeat: civilisation 7 uses set 1 and 8 uses set 2.
int VorskTechHelpScreen::icon_set(int civ) { return civ < 1 ? 1 : (civ - 1) % 6 + 1; }

void VorskTechHelpScreen::after_scroll(bool full, int moved, int direction) {
  hover_state = 0;
  // The pop-up covers part of the picture that a shift would carry along, so the whole screen is
  // drawn again.
  if (popup_shown) {
    hide_popup();
    full = true;
  }
  // Steps not drawn yet add up while they go the same way; a whole redraw still to come
  // stays one. The labels moving with the content ask for no more than the step.
  const bool pending_step = redraw_mode == 1 && step_direction == direction;
  // Read before place_controls, because moving the labels may itself raise redraw_level and would
  // then look like a whole redraw already waiting.
  const bool whole_pending = redraw_mode == 0 && redraw_level != 0;
  place_controls();
  if (!full && (redraw_mode == 0 ? !whole_pending : pending_step)) {
    redraw_mode = 1;
    step_direction = direction;
    // Two undrawn steps of 20 the same way become one of 40. A turn in the other direction, or a
    // sum as wide as the panel, ends in a whole redraw.
    step_distance += moved;
    if (step_distance >= width) full = true;
  } else {
    full = true;
  }
  if (full) {
    redraw_mode = 0;
    step_distance = step_direction = 0;
  }
  set_redraw(2);
}

void VorskTechHelpScreen::save_under_buttons() {
  pnl_btn* buttons[3] = {close_button, scroll_left, scroll_right};
  // Stays false until the areas under all three buttons are copied, so that restore_under_buttons
  // never works from a partial set.
  under_saved = false;
  if (!render_area || !render_area->system) return;
  for (size_t i = 0; i < 3; ++i) {
    if (!buttons[i]) return;
    const int bw = buttons[i]->get_width(), bh = buttons[i]->get_height();
    if (bw <= 0 || bh <= 0) return;
    // The buffers are kept from one draw to the next and made anew only when a button's size has
    // changed.
    if (!under[i] || under[i]->width != bw || under[i]->height != bh) {
      under[i] = std::make_unique<KVO_Draw_Area>(UNDER_NAMES[i], 1);
      if (!under[i]->init(render_area->system, bw, bh, 0, 0)) {
        under[i].reset();
        return;
      }
    }
    under_rect[i] = {buttons[i]->get_x(), buttons[i]->get_y(), buttons[i]->get_x() + bw - 1,
                     buttons[i]->get_y() + bh - 1};
    ui::area_copy_from(under[i].get(), render_area, under_rect[i], 0, 0, -1);
  }
  under_saved = true;
}

void VorskTechHelpScreen::restore_under_buttons() {
  if (!under_saved || !render_area) return;
  for (size_t i = 0; i < 3; ++i) {
    const ui::Rect& r = under_rect[i];
    ui::area_copy_from(render_area, under[i].get(), {0, 0, r.right - r.left, r.bottom - r.top}, r.left, r.top, -1);
  }
}

void VorskTechHelpScreen::shift_picture(int d, int direction) {
  if (!render_area || d <= 0 || d >= width) return;
  uint8_t* pixels = render_area->lock("VorskTechHelpScreen::shift_picture");
  if (!pixels) return;
  // Cut to the render area, so that no row or column outside it is written.
  const int top = std::max(0, y), bottom = std::min(render_area->height, y + height);
  const int left = std::max(0, x), right = std::min(render_area->width, x + width);
  uint8_t* const* rows = render_area->row_pointers();
  // One overlapping move per row.
  for (int row = top; row < bottom && rows && right - left > d; ++row) {
    uint8_t* line = rows[row];
    // Source and target overlap, which memmove allows. From 0 to 1024 with a step of 20, bytes 20
    // to 1023 go to 0 to 1003; the other direction copies the opposite way.
    if (direction == 2) std::memmove(line + left, line + left + d, size_t(right - left - d));
    else std::memmove(line + left + d, line + left, size_t(right - left - d));
  }
  render_area->unlock("VorskTechHelpScreen::shift_picture");
}

bool VorskTechHelpScreen::game_window_in_front() const { return ui::host::application_active(); }

void VorskTechHelpScreen::key_scroll() {
  // Keys are polled rather than received as messages, so they count only while the game is in
  // front and this screen has the focus.
  if (!game_window_in_front() || !has_focus()) {
    key_scrolling = false;
    return;
  }
  const bool left = ui::host::key_is_down(ui::VK_LEFT), right = ui::host::key_is_down(ui::VK_RIGHT);
  if (!left && !right) {
    key_scrolling = false;
    return;
  }
  const uint32_t now = ui::host::now_ms();
  const uint32_t elapsed = now - last_key_step;
  // Holds the pace while a key stays down; the first press after a release is not held back.
  if (key_scrolling && elapsed < uint32_t(SCROLL_STEP_MS)) return;
  // The first step after a pause covers the time since the last one, up to the cap.
  const int step = scroll_step(elapsed);
  key_scrolling = true;
  last_key_step = now;
  // Left wins when both keys are down. It raises scroll_x, moving the picture right, which is
  // direction 1.
  if (const int moved = scroll_by(left ? step : -step)) after_scroll(false, moved, left ? 1 : 2);
}

void VorskTechHelpScreen::edge_scroll() {
  VORSK_Game* g = the_vorsk_game();
  const bool enabled = !g || !g->prog_info || g->prog_info->edge_scrolling;
  // Edge scrolling also rests while a modal panel is up, during key scrolling and while a mouse
  // button is held.
  if (!game_window_in_front() || !enabled || !has_focus() || the_panel_system.get_modal_panel() || key_scrolling ||
      ui::host::key_is_down(platform::VK_LBUTTON) || ui::host::key_is_down(platform::VK_RBUTTON)) {
    edge_scrolling = false;
    return;
  }
  // A missing or non-positive setting gives a margin of 3 pixels.
  const int margin = g && g->prog_info && g->prog_info->edge_margin > 0 ? g->prog_info->edge_margin : 3;
  const platform::Point p = platform::get_cursor_pos();
  const int dir = p.x < x + margin ? 1 : p.x > x + width - margin ? -1 : 0;
  if (!dir) {
    edge_scrolling = false;
    return;
  }
  const uint32_t now = ui::host::now_ms();
  const uint32_t elapsed = now - last_edge_step;
  if (edge_scrolling && elapsed <= uint32_t(SCROLL_STEP_MS - 1)) return;
  const int step = scroll_step(elapsed);
  edge_scrolling = true;
  last_edge_step = now;
  if (const int moved = scroll_by(dir * step)) after_scroll(false, moved, dir > 0 ? 1 : 2);
}

// ---- hover and the pop-up ----------------------------------------------------------------------

bool VorskTechHelpScreen::show_popup(int px, int py) {
  // The pointer is turned into layout coordinates by taking off the scroll and the panel's own
  // place.
  const Node_Ref ref = layout.find_node_at(px - scroll_x - x, py - scroll_y - y);
  const Node* n = layout.node(ref);
  if (!n || !popup) return false;
  // Already showing this item: nothing is rebuilt, but it still counts as success.
  if (popup_shown && ref.column == popup_node.column && ref.cell == popup_node.cell) return true;
  // An item's help lies 21000 above its name: name 5000 has its help at 26000.
  std::string help = text_of(n->name_string_id + 21000);
  const size_t tag = help.find("(<cost>");
  // Puts the cost part on a line of its own.
  if (tag != std::string::npos) help = help.substr(0, tag) + "\n" + help.substr(tag);
  std::vector<Node> related;
  for (const Outside_Link& l : n->outside) {
    if (const Node* other = layout.node(l.node)) related.push_back(*other);
    else {
      // A linked item absent from the layout still goes into the list, with just its id and kind.
      Node stub;
      stub.id = l.id;
      stub.kind = l.kind;
      related.push_back(stub);
    }
  }
  if (!related.empty()) help += text_of(27003);
  const int item = n->kind == KIND_RESEARCH ? n->id : (n->id == 621 ? 109 : n->id);
  // The text wraps at the pop-up's width; its lines are counted with room for all of them,
  // so the pop-up grows to hold them and the pictures below stay clear of the text.
  popup->set_fixed_position(popup->get_x() - x, popup->get_y() - y, POPUP_WIDTH, std::max(POPUP_MIN_HEIGHT, view_height));
  popup->text->set_tagged_text(help.c_str(), item, n->kind == KIND_RESEARCH ? 1 : 0);
  const int lines = std::max(1, popup->text->get_line_count());
  // With a line height of 12, five lines and no related items this is 15 * 5 + 25 = 100. Related
  // items add one line, and at margin 3 another 6 + 42 for the pictures.
  int h = (popup->line_height + 3) * (lines + (related.empty() ? 0 : 1)) + 25;
  if (!related.empty()) h += 2 * popup->border_margin() + 72 - 30;
  h = std::clamp(h, POPUP_MIN_HEIGHT, std::max(POPUP_MIN_HEIGHT, view_height));
  const int w = POPUP_WIDTH;
  const int nx = to_screen_x(n->x), ny = to_screen_y(n->y);
  // Prefers the left side of the item, 2 pixels away, and is then pushed back inside the view on
  // either side.
  int px2 = nx - w - 2;
  if (px2 + w > x + view_width) px2 = x + view_width - w;
  px2 = std::max(px2, x);
  int py2 = ny + TILE + 2;
  // Goes above the item when there is no room below: in a view 768 high at y 0, a pop-up of 200
  // for an item at 600 moves to 398.
  if (py2 + h > y + view_height) py2 = ny - h - 2;
  py2 = std::max(py2, y + 2);
  // The place was worked out in screen coordinates, but set_popup takes it relative to this
  // screen.
  popup->set_popup(px2 - x, py2 - y, w, h, related.empty() ? nullptr : &related);
  popup->set_active(1);
  popup_shown = true;
  popup_node = ref;
  highlight = true;
  highlighted = ref;
  set_redraw(2);
  return true;
}

void VorskTechHelpScreen::hide_popup() {
  if (popup) popup->set_active(0);
  popup_shown = false;
  highlight = false;
  popup_node = {};
  // The references are cleared as well, so nothing points at a node once the layout changes.
  highlighted = {};
  set_redraw(2);
}

void VorskTechHelpScreen::hover() {
  const platform::Point p = platform::get_cursor_pos();
  const int margin = 3;
  const int px = p.x - margin, py = p.y;
  // In state 0 the pointer must be found in the same place on two calls, over an item and with no
  // pop-up up, before the rest timer starts. In state 1 the pop-up comes once REST_MS have passed;
  // a mouse move or a scroll sets the state back to 0.
  if (hover_state == 0) {
    if (px != last_pointer_x || py != last_pointer_y) {
      last_pointer_x = px, last_pointer_y = py;
    } else if (!popup_shown && layout.node(layout.find_node_at(p.x - scroll_x - x, p.y - scroll_y - y))) {
      rest_start = ui::host::now_ms();
      hover_state = 1;
    }
  } else if (ui::host::now_ms() - rest_start >= uint32_t(REST_MS)) {
    show_popup(p.x, p.y);
    hover_state = 0;
  }
}

// ---- input and leaving -------------------------------------------------------------------------

int VorskTechHelpScreen::handle_idle() {
  edge_scroll();
  key_scroll();
  hover();
  screen_panel::handle_idle();
  // The game goes on underneath.
  return owner ? owner->handle_idle() : 0;
}

int VorskTechHelpScreen::handle_mouse_move(int mx, int my, int control, int shift) {
  hover_state = 0;
  // The pop-up stays while the pointer moves within its own item and goes as soon as it is
  // elsewhere.
  if (popup_shown) {
    const Node_Ref ref = layout.find_node_at(mx - scroll_x - x, my - scroll_y - y);
    if (ref.column != popup_node.column || ref.cell != popup_node.cell) hide_popup();
  }
  return screen_panel::handle_mouse_move(mx, my, control, shift);
}

int VorskTechHelpScreen::handle_mouse_down(int button, int mx, int my, int control, int shift) {
  // A click shows the help at once, without the resting time.
  show_popup(mx, my);
  return screen_panel::handle_mouse_down(button, mx, my, control, shift);
}

void VorskTechHelpScreen::leave(bool resume) {
  VORSK_Game* g = the_vorsk_game();
  // Only a single-player game that was not paused beforehand is set going again.
  if (resume && g && g->is_single_player() == 1 && !was_paused) g->set_pause(0, 0);
  if (owner && owner->get_name()) the_panel_system.set_current_panel(owner->get_name(), 0);
  ui::destroy_panel(NAME);
}

int VorskTechHelpScreen::key_down_action(int key, intptr_t lparam, int alt, int control, int shift) {
  VORSK_Game* g = the_vorsk_game();
  const VORSK_Hotkey_Table* keys = g ? g->get_hotkey_table() : nullptr;
  // Escape leaves even without a hotkey table; otherwise the key that group 1 assigns to
  // LEAVE_HOTKEY does the same.
  if (key == ui::VK_ESCAPE ||
      (keys && keys->KVO_Hotkey_Table::find_key(1, key, control != 0, alt != 0, shift != 0) == LEAVE_HOTKEY)) {
    leave(true);
    return 1;
  }
  return screen_panel::key_down_action(key, lparam, alt, control, shift);
}

int VorskTechHelpScreen::handle_user_command(uintptr_t wparam, intptr_t lparam) {
  panel* o = owner;
  if (wparam == uintptr_t(LEAVE_COMMAND)) leave(false);
  const int r = o ? o->handle_user_command(wparam, lparam) : 0;
  return r ? r : screen_panel::handle_user_command(wparam, lparam);
}

intptr_t VorskTechHelpScreen::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = the_vorsk_game();
  if (from && from->get_name() && std::strcmp(from->get_name(), CLOSE_QUESTION) == 0) {
    if (g && g->stream_manager) g->stream_manager->close_all();
    // The tree screen is made current again before the question is destroyed and the answer acted
    // on. Code 0 closes the window; other codes let the game go on and clear close_asked, so the
    // next close request can ask again.
    the_panel_system.set_current_panel(NAME, 0);
    ui::destroy_panel(CLOSE_QUESTION);
    if (code == 0) {
      if (g) g->close_window();
    } else {
      if (g && g->is_single_player() == 1 && !was_paused) g->set_pause(0, 0);
      close_asked = false;
    }
    return 1;
  }
  if (code == 1 && from == close_button) {
    leave(true);
    return 1;
  }
  if (code == 1 && (from == scroll_left || from == scroll_right)) {
    // The buttons ask for a whole redraw, unlike key and edge steps. At either end nothing moves
    // and only a redraw is requested.
    if (const int moved = scroll_by(from == scroll_left ? BUTTON_SCROLL : -BUTTON_SCROLL))
      after_scroll(true, moved, from == scroll_left ? 1 : 2);
    else set_redraw(2);
    return 1;
  }
  if (code == 0 && from == civ_list && civ_list) {
    const int c = civ_list->get_current_line_id();
    // Choosing the civilisation already shown does nothing.
    if (c != civilization) select_civilization(c);
    return 1;
  }
  return screen_panel::action(from, code, v1, v2);
}

intptr_t VorskTechHelpScreen::handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  // The first close request raises the question and goes no further. While that is open, or
  // without a player, requests go to the base class.
  if (message == platform::WM_CLOSE && player && !close_asked) {
    close_asked = true;
    popup_yes_no_dialog_by_id(CLOSE_QUESTION_TEXT, CLOSE_QUESTION, 450, 100);
    return 1;
  }
  return screen_panel::handle_message(window, message, wparam, lparam);
}

bool open_tech_tree_screen(panel* game_screen) {
  VORSK_Game* g = the_vorsk_game();
  if (!g || !game_screen || !g->world) return false;
  KVO_Player* p = g->world->get_player(g->world->local_player);
  // Paused before the screen is built, and released again below if the build fails.
  if (g->is_single_player() == 1) g->set_pause(1, 0);
  auto* screen = new VorskTechHelpScreen(game_screen, p, -1);
  if (screen->error) {
    delete screen;
    if (g->is_single_player() == 1) g->set_pause(0, 0);
    return false;
  }
  the_panel_system.set_current_panel(VorskTechHelpScreen::NAME, 0);
  return true;
}
