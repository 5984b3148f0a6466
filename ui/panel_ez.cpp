// The easy panel: screen information, background drawing, focus, help and rollovers.
// The create operations and the message popups live in panel_ez_create.cpp.
#include "ui/panel_ez.h"

#include <cstring>
#include <optional>
#include <vector>

#include "app/core/resource_file.h"
#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_shape.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "ui/dialog_panel.h"
#include "ui/panel_system.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "ui/sin_file.h"

using ui::Rect;

// Turns a panel into a whole screen with pictures, palette, colours, cursor and help. setup reads
// an information text, and apply_screen_info loads what it names through the set_ methods; drawing
// then chooses between the plain and the shaded background by in_redraw. Gaining the focus brings
// in the screen's cursor and palette. Panels destroyed by name while a Dispatch_Guard is alive are
// only hidden and queued, and the outermost guard deletes them on its way out; action closes the
// standard popups this way. Whatever the surrounding program must supply, such as cursors or the
// help popup, comes from the hooks, and a hook that is not installed is skipped.
panel_ez_hooks& ez_hooks() {
  static panel_ez_hooks hooks;
  return hooks;
}

panel_ez::panel_ez(const char* panel_name) : panel(panel_name) {
  // -1 stands for no text and no sound in handle_mouse_move; a zero fill would read as a real id.
  rollover_string_ids.fill(-1);
  rollover_sounds.fill(-1);
}

namespace {

// Counts the live Dispatch_Guards. Above 0, some caller may still be running inside a panel, so
// deletion has to wait.
int dispatch_depth = 0;
std::vector<panel*>& pending_destroys() {
  static std::vector<panel*> list;
  return list;
}
// Nulls the entry instead of erasing it, so it can run from a destructor during the flush;
// deleting the null later does nothing.
void forget_pending(panel* p) {
  auto& l = pending_destroys();
  for (auto& q : l)
    if (q == p) q = nullptr;
}

}  // namespace

namespace ui {

// Returns 0 when no panel has that name. Outside a dispatch the panel is gone on return; inside
// one it is unregistered and hidden at once but stays valid memory until the outermost guard ends.
int destroy_panel(const char* panel_name) {
  panel* p = the_panel_system.find_panel(panel_name);
  if (!p) return 0;
  if (dispatch_depth == 0) {
    delete p;
    return 1;
  }
  // Done now and not at deletion, so that a search by name no longer finds a panel that is on its
  // way out.
  the_panel_system.unregister_panel(p);
  p->name.clear();   // the destructor then leaves the ring alone
  p->set_active(0);
  pending_destroys().push_back(p);
  return 1;
}

// Takes each entry off the list before deleting it, because the destructor goes through the same
// list in forget_pending and may null further entries, such as children queued too. Looking at the
// back afresh each time also copes with entries added meanwhile.
void flush_deferred_destroys() {
  auto& l = pending_destroys();
  while (!l.empty()) {
    panel* p = l.back();
    l.pop_back();
    delete p;   // a pending panel deleted by its parent meanwhile was set to null
  }
}

Dispatch_Guard::Dispatch_Guard() { ++dispatch_depth; }
// Only the outermost guard flushes: going from 2 to 1 deletes nothing, since the outer call may
// still use the panel.
Dispatch_Guard::~Dispatch_Guard() {
  if (--dispatch_depth == 0) flush_deferred_destroys();
}

}  // namespace ui

// Unlike the base, this class deletes its children. It first leaves the queue of pending
// deletions, so that the flush cannot delete it twice.
panel_ez::~panel_ez() {
  forget_pending(this);
  release_resources();
  // The controls made on this panel are its children; each unlinks itself on deletion. Open
  // dialogs go first: each hands the focus back to the child it took it from.
  for (panel* child = first_child(); child;) {
    // Read before the delete, which frees the child's node and with it the link to the next one.
    panel* next = child->next_sibling();
    if (dynamic_cast<dialog_panel*>(child)) delete child;
    child = next;
  }
  while (panel* child = first_child()) delete child;
}

// Nulls each pointer after letting it go, so a second call is harmless. The palette goes back to
// the panel system it was obtained from instead of being deleted.
void panel_ez::release_resources() {
  delete shadow_area;
  shadow_area = nullptr;
  ui::shape_free(background);
  background = nullptr;
  ui::shape_free(background2);
  background2 = nullptr;
  if (palette) the_panel_system.release_palette(palette);
  palette = nullptr;
  delete shade_table;
  shade_table = nullptr;
  ui::shape_free(control_shape);
  control_shape = nullptr;
}

// At least 1 each way, because scale_x and scale_y divide by these.
void panel_ez::set_design_size(int w, int h) {
  design_width = w > 0 ? w : 1;
  design_height = h > 0 ? h : 1;
}

// Multiplies in 64 bits before dividing, so the product cannot overflow. With design_width 640 and
// width 800, 100 becomes 125 and 5 becomes 6, the fraction being dropped.
int panel_ez::scale_x(int v) const { return int(int64_t(v) * width / design_width); }
int panel_ez::scale_y(int v) const { return int(int64_t(v) * height / design_height); }

// Stores the scaled result and not the design values, so after a change of size it has to be
// called again.
void panel_ez::position_scaled(panel* p, int px, int py, int w, int h) {
  if (p) p->set_fixed_position(scale_x(px), scale_y(py), scale_x(w), scale_y(h));
}

// ---- screen information -------------------------------------------------------------------

namespace {

// The information text: the named file, else the 'bina' resource of the id.
std::optional<std::vector<uint8_t>> read_info_text(const std::string& name, int id) {
  // The file is tried only when no id is given; with an id the name is not looked at.
  if (id == -1 && !name.empty()) {
    if (auto bytes = platform::read_whole_file(sin_file_name(name, ".sin"))) return bytes;
  }
  if (id == -1) return std::nullopt;
  int owned = 0;
  int32_t size = 0;
  uint8_t* data = get_resource_data(resource_type_bina, uint32_t(id), owned, size);
  if (!data) return std::nullopt;
  // Copied out so that the resource can be given back right away, by the route that owned calls
  // for.
  std::vector<uint8_t> bytes(data, data + (size > 0 ? size : 0));
  if (owned) free_resource_data(data);
  else release_mapped_resource(data, size);
  return bytes;
}

ui::Rgb to_rgb(const sin_rgb& c) { return ui::make_rgb(c.red, c.green, c.blue); }

// A usable name wins and id goes along with it; a name meaning none falls back to the id alone.
// With neither, the result is null, which callers store as no picture.
KVO_Shape* load_named_shape(const char* name, int id) {
  std::string n = name ? name : "";
  if (!n.empty() && !sin_is_none(n)) return ui::shape_load(sin_file_name(n, ".shp").c_str(), id);
  if (id != -1) return ui::shape_load("", id);
  return nullptr;
}

}  // namespace

int panel_ez::setup(KVO_Draw_Area* area, panel* parent_panel, const char* name_of_info, int id_of_info,
                    int full_area, int px, int py, int w, int h) {
  // Keeps at most 259 characters of the name.
  info_name = name_of_info ? std::string(name_of_info).substr(0, 259) : std::string();
  info_id = id_of_info;
  if (full_area) {
    px = py = 0;
    w = area ? ui::area_width(area) : 0;
    h = area ? ui::area_height(area) : 0;
  } else if (w > 0 && h > 0 && area) {
    // -1 centres on the area, each axis by itself: an area 800 wide and w 300 give 400 - 150 =
    // 250. Other negative values are taken as positions.
    if (px == -1) px = ui::area_width(area) / 2 - w / 2;
    if (py == -1) py = ui::area_height(area) / 2 - h / 2;
  }
  if (!panel::setup(area, parent_panel, px, py, w, h, 0)) return 0;
  // The size at setup becomes the design size, so scaling alters values only once the panel has a
  // different size.
  set_design_size(w, h);
  // Mode 1 with zero offsets and no limits ties all four edges to the parent or area, so the
  // screen follows later size changes.
  if (full_area) set_positioning(1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);

  auto text = read_info_text(info_name, info_id);
  // Missing or unreadable information is not a failure: the panel stays usable with its present
  // look, and setup still reports 1.
  if (!text) return 1;
  screen_info info;
  if (parse_screen_info(reinterpret_cast<const char*>(text->data()), text->size(), info) == 0) return 1;
  apply_screen_info(info);
  return 1;
}

void panel_ez::apply_screen_info(const screen_info& info) {
  bevel_look = 1;
  own_bevel = 0;
  const int area_w = render_area ? ui::area_width(render_area) : width;
  size_t group = 0;
  // Chooses the picture group by area width: below 1024 the first, from 1024 the second, from 1280
  // the third. If the second group has no picture name, the first serves all widths.
  if (area_w >= 1024 && !sin_is_none(info.backgrounds[1].name)) group = area_w >= 1280 ? 2 : 1;
  const sin_background_group& g = info.backgrounds[group];
  set_background(g.name.c_str(), g.id);
  set_background2(g.second_name.c_str(), g.second_id);
  // Set ahead of the palette, because set_palette uses shade_level when it builds the shade table.
  set_shade_level(info.shade_level);
  set_palette(info.palette_name.c_str(), info.palette_id);
  cursor_name = sin_is_none(info.cursor_name) ? std::string() : info.cursor_name;
  cursor_id = info.cursor_id;
  placement = info.placement;
  set_color(uint8_t(info.colour));
  fill_colour = fill_colour2 = uint8_t(info.colour);
  for (size_t i = 0; i < 6; ++i) bevel_colours[i] = uint8_t(info.bevel[i]);
  text_colour = to_rgb(info.text);
  text_shadow_colour = to_rgb(info.text_shadow);
  highlight_colour = to_rgb(info.highlight);
  highlight_shadow_colour = to_rgb(info.highlight_shadow);
  selected_colour = to_rgb(info.selected);
  selected_shadow_colour = to_rgb(info.selected_shadow);
  // Text panels start with the screen's text colours; set_text_colors can change them later
  // without touching text_colour.
  text_panel_colour = text_colour;
  text_panel_shadow_colour = text_shadow_colour;
  text_style = 2;
  set_control_shape(info.control_shape_name.c_str(), info.control_shape_id);
  popup_info_name = info.popup_name;
  popup_info_id = info.popup_id;
}

// Frees the old picture before loading, so a failed load leaves none. Returns 0 then, and also
// when none was asked for.
int panel_ez::set_background(const char* n, int id) {
  ui::shape_free(background);
  background = load_named_shape(n, id);
  return background != nullptr;
}

int panel_ez::set_background2(const char* n, int id) {
  ui::shape_free(background2);
  background2 = load_named_shape(n, id);
  return background2 != nullptr;
}

int panel_ez::set_control_shape(const char* n, int id) {
  ui::shape_free(control_shape);
  control_shape = load_named_shape(n, id);
  return control_shape != nullptr;
}

namespace {

// Null when there is no palette or the level is not positive; drawing takes that as no shading.
KVO_Color_Table* make_shade_table(KVO_Draw_Area* area, void* palette, int level) {
  auto* pal = static_cast<platform::Gdi_Palette*>(palette);
  if (!pal || level <= 0) return nullptr;
  std::vector<platform::Palette_Entry> entries(256);
  pal->get_entries(0, 256, entries.data());
  const platform::Palette_Entry black{};
  return new KVO_Color_Table(area, level, &black, entries.data());
}

}  // namespace

// The shade table is derived from the palette, so both are dropped before the new one is fetched.
// Returns 1 when no palette is asked for; 0 also comes back when the palette is in place but
// shade_level is 0 and no table was made.
int panel_ez::set_palette(const char* n, int id) {
  if (palette) the_panel_system.release_palette(palette);
  palette = nullptr;
  delete shade_table;
  shade_table = nullptr;
  std::string file = n ? n : "";
  if (id == -1 && (file.empty() || sin_is_none(file))) return 1;
  // A name meaning none together with an id leaves the id to find the palette.
  if (sin_is_none(file)) file.clear();
  if (!file.empty()) file = sin_file_name(file, ".pal");
  palette = the_panel_system.get_palette(file.c_str(), id, 1);
  if (!palette || shade_level <= 0) return 0;
  shade_table = make_shade_table(render_area, palette, shade_level);
  return shade_table != nullptr;
}

// Negative levels count as 0, which removes the shading. The table depends on the level and is
// rebuilt here from the palette in place.
void panel_ez::set_shade_level(int level) {
  shade_level = level < 0 ? 0 : level;
  delete shade_table;
  shade_table = nullptr;
  if (palette && shade_level > 0) shade_table = make_shade_table(render_area, palette, shade_level);
  if (has_focus()) set_redraw(2);
}

// The array must hold six entries; the size in the parameter is not enforced by the language.
void panel_ez::set_bevel_colors(const uint8_t c[6]) {
  for (size_t i = 0; i < 6; ++i) bevel_colours[i] = c[i];
}

void panel_ez::set_text_colors(ui::Rgb c, ui::Rgb s) {
  text_panel_colour = c;
  text_panel_shadow_colour = s;
}

void panel_ez::get_text_colors(ui::Rgb* c, ui::Rgb* s) const {
  if (c) *c = text_panel_colour;
  if (s) *s = text_panel_shadow_colour;
}

// Uses the screen's text_colour, not the pair that set_text_colors stores.
void panel_ez::apply_text_colors(pnl_txt* t) {
  if (!t) return;
  t->set_text_color(text_colour, text_shadow_colour);
  t->set_text_style(2);
  t->set_highlight_text_style(2);
}

// ---- drawing --------------------------------------------------------------------------------

void panel_ez::setup_shadow_area(int force) {
  if (!background || !shade_table || !render_area || !render_area->system) return;
  // An existing copy is kept unless force is set, as draw does when full_redraw is up.
  if (shadow_area && !force) return;
  if (!shadow_area) {
    std::string n = (name.empty() ? std::string("panel") : name) + " Shadow Panel";
    shadow_area = new KVO_Draw_Area(n.c_str(), 0);
  }
  // The copy is one frame of the picture, cut to the panel's size: a 1024 wide frame on an 800
  // wide panel gives 800.
  int32_t fw = 0, fh = 0;
  background->get_frame_size(0, fw, fh);
  if (fw > width) fw = width;
  if (fh > height) fh = height;
  if (fw <= 0 || fh <= 0 || !shadow_area->init(render_area->system, fw, fh, 0, 0)) return;
  // Gives the pixels that the picture leaves untouched a defined colour before they are remapped.
  shadow_area->clear(nullptr, fill_colour);
  if (ui::area_lock(shadow_area, "panel_ez::setup_shadow_area")) {
    ui::shape_draw(shadow_area, background, 0, 0, 0);
    // Shading is done once here, so that a shaded draw later only has to copy pixels.
    ui::area_remap(shadow_area, {0, 0, fw - 1, fh - 1}, shade_table->remap());
    ui::area_unlock(shadow_area);
  }
}

void panel_ez::begin_draw(int fill) { panel::begin_draw(fill); }

void panel_ez::draw() {
  if (full_redraw) {
    if (shadow_area) setup_shadow_area(1);
    full_redraw = 0;
  }
  draw_background(in_redraw);
}

// Paints the picture by placement, fills behind it where needed and adds the bevel last. A shaded
// draw takes the ready shadow copy if there is one, else background2 or the normal picture.
// redraw_level is read along the way, so end_draw, which clears it, has to come last.
void panel_ez::draw_background(int shaded) {
  if (!render_area) return;
  begin_draw(0);
  auto place = [&](int pw, int ph, int left, int top, auto&& put) {
    if (placement == 1) {
      // Centres the visible part by taking off the frame's own offset: x 0, width 800, pw 200 and
      // left 10 give 400 - 100 - 10 = 290.
      put(int16_t(x + width / 2 - pw / 2 - left), int16_t(y + height / 2 - ph / 2 - top));
    } else if (placement == 2 && pw > 0 && ph > 0) {
      for (int oy = 0; oy <= height; oy += ph)
        for (int ox = 0; ox <= width; ox += pw) put(x + ox, y + oy);
    } else {
      put(x, y);
    }
  };
  if (shaded && shadow_area) {
    if (redraw_level == 2 && bevel_look) ui::area_fill(render_area, clip_rect, fill_colour2);
    const int aw = ui::area_width(shadow_area), ah = ui::area_height(shadow_area);
    place(aw, ah, 0, 0, [&](int px, int py) {
      ui::area_copy_from(render_area, shadow_area, {0, 0, aw - 1, ah - 1}, px, py, -1);
    });
  } else {
    KVO_Shape* pic = shaded && background2 ? background2 : background;
    // Level 1 leaves the surroundings of the picture as they are. Without a picture the fill is
    // all there is, so it runs at either level.
    if ((redraw_level == 2 || !pic) && bevel_look)
      ui::area_fill(render_area, clip_rect, shaded ? fill_colour2 : fill_colour);
    if (pic && ui::area_lock(render_area, "panel_ez::draw_background")) {
      int l = 0, t = 0, r = -1, b = -1;
      ui::shape_frame_bounds(pic, 0, &l, &t, &r, &b);
      const int pw = r - l + 1, ph = b - t + 1;
      place(pw, ph, l, t, [&](int px, int py) { ui::shape_draw(render_area, pic, 0, px, py); });
      if (shaded && shade_table) {
        Rect rr = placement == 2 ? rect : Rect{x, y, x + pw - 1, y + ph - 1};
        ui::area_remap(render_area, rr, shade_table->remap());
      }
      ui::area_unlock(render_area);
    }
  }
  if (bevel_look && own_bevel && ui::area_lock(render_area, "panel_ez::draw_background2")) {
    const auto& c = bevel_colours;
    ui::area_draw_bevel3(render_area, rect, c[0], c[1], c[2], c[3], c[4], c[5]);
    ui::area_unlock(render_area);
  }
  end_draw();
}

// ---- focus, help and rollovers ----------------------------------------------------------------

void panel_ez::set_focus(int flag) {
  // The base runs first so that focus is settled; cursor and palette are touched only on gaining
  // it.
  panel::set_focus(flag);
  if (!flag) return;
  if ((!cursor_name.empty() || cursor_id >= 0) && ez_hooks().load_cursors)
    ez_hooks().load_cursors(cursor_name.c_str(), cursor_id);
  void* show = palette;
  // A screen without its own palette shows the application's, if the hook supplies one.
  if (!show && ez_hooks().application_palette) show = ez_hooks().application_palette();
  if (!show || !render_area || !render_area->system) return;
  KVO_Draw_System* ds = render_area->system;
  if (ds->gdi_palette == static_cast<platform::Gdi_Palette*>(show)) return;
  // Blanks the display before the palette changes; otherwise the old pixels would show for a
  // moment in the new colours. The blank area is why a full redraw follows.
  render_area->clear(nullptr, 0);
  ds->present();
  ds->set_palette(static_cast<platform::Gdi_Palette*>(show));
  set_redraw(2);
}

void panel_ez::enter_help_mode() {
  help_mode = 1;
  if (ez_hooks().help_cursor) ez_hooks().help_cursor(1);
}

void panel_ez::leave_help_mode() {
  help_mode = 0;
  if (ez_hooks().help_cursor) ez_hooks().help_cursor(0);
}

void panel_ez::popup_help(const char* text, int page, int px, int py) {
  if (text && *text && ez_hooks().popup_help) ez_hooks().popup_help(this, text, page, px, py);
}

// In help mode the click is used up whatever the button, and the mode ends before the lookup. Only
// button 1 asks for help, and a point without help text shows nothing.
int panel_ez::handle_mouse_down(int button, int mx, int my, int control, int shift) {
  if (!help_mode) return panel::handle_mouse_down(button, mx, my, control, shift);
  leave_help_mode();
  if (button == 1) {
    char text[512] = {};
    int page = -1;
    if (get_help_message(text, &page, mx, my)) popup_help(text, page, mx, my);
  }
  return 1;
}

// Entries beyond MAX_ROLLOVERS are dropped silently. Where panels overlap, the one added first
// wins, because handle_mouse_move stops at its first hit.
void panel_ez::add_rollover(panel* p, int help_string_id, int sound) {
  if (rollover_count >= MAX_ROLLOVERS) return;
  rollover_panels[size_t(rollover_count)] = p;
  rollover_string_ids[size_t(rollover_count)] = help_string_id;
  rollover_sounds[size_t(rollover_count)] = sound;
  ++rollover_count;
}

int panel_ez::handle_mouse_move(int mx, int my, int control, int shift) {
  if (rollover_count > 0) {
    int hit = -1;
    for (int i = 0; i < rollover_count; ++i) {
      panel* p = rollover_panels[size_t(i)];
      if (p && p->get_active() && p->is_inside(mx, my)) {
        hit = i;
        break;
      }
    }
    if (hit >= 0) {
      panel* p = rollover_panels[size_t(hit)];
      // Acts only on entering another panel, so moving about inside one does not repeat the sound
      // or set the text again.
      if (p != current_rollover) {
        current_rollover = p;
        if (rollover_sounds[size_t(hit)] != -1) ui::host::play_sound_index(rollover_sounds[size_t(hit)]);
        if (rollover_text && rollover_string_ids[size_t(hit)] != -1) {
          rollover_text->set_tagged_text_by_id(rollover_string_ids[size_t(hit)], 0, 0);
          if (!rollover_text->get_active()) rollover_text->set_active(1);
        }
      }
    } else if (current_rollover) {
      current_rollover = nullptr;
      // On leaving, the text is emptied in any case; the text panel is hidden only when it is not
      // meant to stay visible.
      if (rollover_text) {
        rollover_text->set_text("");
        if (!rollover_keep_visible) rollover_text->set_active(0);
      }
    }
  }
  // Rollovers only watch the mouse; the move still goes through the normal handling.
  return panel::handle_mouse_move(mx, my, control, shift);
}

// ---- closing the standard popups -------------------------------------------------------------

intptr_t panel_ez::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  // Popups are recognised by name. A null or unnamed sender goes on to the parent.
  const char* n = from ? from->get_name() : nullptr;
  if (n) {
    if (std::strcmp(n, "OKDialog") == 0) {
      // Goes through destroy_panel because the dialog may still be in the call that led here. n
      // points into the dialog's name and must not be used after this.
      if (code == 0 || code == 1) ui::destroy_panel("OKDialog");
      return 1;
    }
    if (std::strcmp(n, "YesNoDialog") == 0) {
      if (code == 0 || code == 1) ui::destroy_panel("YesNoDialog");
      return 1;
    }
    if (std::strcmp(n, "YesNoCancelDialog") == 0) {
      // This popup has three answers, 0 to 2. Other codes from it are swallowed as well, so a
      // derived screen that wants the answer must look before calling this.
      if (code >= 0 && code <= 2) ui::destroy_panel("YesNoCancelDialog");
      return 1;
    }
  }
  return panel::action(from, code, v1, v2);
}
