// Panel geometry, layout, focus, z-order, the redraw protocol and the paint order.
#include "ui/panel.h"

#include <cstdlib>
#include <cstring>

#include "ui/dialog_panel.h"
#include "ui/panel_system.h"
#include "ui/render_area.h"

// Keeps a tree of rectangles laid out, stacked and painted. setup links a panel into its parent's
// child list, handle_size turns offsets, limits and neighbours into a rectangle, and set_rect
// clips it; a parent's layout runs on into its children. Changes end in set_redraw, which notes a
// level and invalidates the window area, and handle_paint later draws the marked panel and then
// its children in list order. That order is therefore the stacking order, and place_child_by_z
// moves a child within it. Focus and actions use the same links: focus goes down through
// focused_child, actions go up through parent.
panel::panel(const char* n) { register_name(n); }

panel::panel() = default;

// A null or empty name leaves the panel unnamed and unregistered, and the destructor then skips
// unregister_panel.
void panel::register_name(const char* n) {
  if (n && *n) {
    name = n;
    the_panel_system.register_panel(this);
  }
}

// Drops the mouse and the panel system's references first, then unlinks from the parent, then
// orphans the children. The parent must still be alive here, or parent must already be null, as a
// dying parent leaves it.
panel::~panel() {
  release_mouse();
  if (is_named()) the_panel_system.unregister_panel(this);
  the_panel_system.forget_panel(this);
  panel* former_parent = parent;
  if (own_child_node) {
    if (parent) {
      panel_node* n = own_child_node;
      if (n->prev) n->prev->next = n->next; else parent->first_child_node = n->next;
      if (n->next) n->next->prev = n->prev; else parent->last_child_node = n->prev;
      // Cleared directly and not through set_focused_child, which would call set_focus on a panel
      // already being destroyed.
      if (parent->focused_child == this) parent->focused_child = nullptr;
    }
    delete own_child_node;
    own_child_node = nullptr;
  }
  // The children are not deleted here; clear their links to us so none dangles.
  for (panel_node* n = first_child_node; n;) {
    panel_node* next = n->next;
    if (n->item) {
      n->item->parent = nullptr;
      // The node is deleted just below, so the child must forget it; its own destructor would
      // otherwise unlink and delete it a second time.
      n->item->own_child_node = nullptr;
    }
    delete n;
    n = next;
  }
  first_child_node = last_child_node = nullptr;
  has_clip_region = false;
  if (former_parent) {
    // A dialog still open on the same parent would hand the focus back to this panel when it
    // closes: a screen deleting its controls before its dialogs.
    for (panel* c = former_parent->first_child(); c; c = c->next_sibling())
      if (auto* d = dynamic_cast<dialog_panel*>(c); d && d->previously_focused == this) d->previously_focused = nullptr;
    former_parent->set_redraw(2);
  }
}

// Places the panel and links it to its parent, on top of the children already listed. parent is
// assigned first because the layout reads the parent's rectangle.
int panel::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h, uint8_t c) {
  parent = parent_panel;
  render_area = area;
  // In mode 0 the position is an offset from the parent's corner and the size is stored as equal
  // minimum and maximum. If another mode was set beforehand, px, py, w and h are ignored and the
  // stored positioning decides.
  if (positioning_mode == 0) {
    left_offset = px;
    top_offset = py;
    right_offset = bottom_offset = 0;
    min_width = max_width = w;
    min_height = max_height = h;
  }
  if (render_area) handle_size(ui::area_width(render_area), ui::area_height(render_area));
  else handle_size(0, 0);
  set_color(c);
  pressed = 0;
  // A repeated setup keeps the node it has, so a panel never stands twice in a list.
  if (!own_child_node) {
    own_child_node = new panel_node;
    own_child_node->item = this;
    if (parent) parent->insert_child_node(own_child_node, nullptr, 1);
  }
  return 1;
}

// Both corners belong to the panel: left 10 and right 19 give a width of 10.
void panel::set_rect_corners(int l, int t, int r, int b) { set_rect(l, t, r - l + 1, b - t + 1); }

// Stores the full rectangle and derives the visible part from it. Layout of the children goes by
// rect, while drawing and hit tests go by clip_rect.
void panel::set_rect(int px, int py, int w, int h) {
  x = px;
  y = py;
  width = w;
  height = h;
  rect = {px, py, px + w - 1, py + h - 1};
  clip_rect = rect;
  // Without clip_to_parent a child may show outside its parent; only the render area then limits
  // it.
  if (parent && clip_to_parent) {
    const ui::Rect& pc = parent->clip_rect;
    if (clip_rect.left < pc.left) clip_rect.left = pc.left;
    if (clip_rect.top < pc.top) clip_rect.top = pc.top;
    if (clip_rect.right > pc.right) clip_rect.right = pc.right;
    if (clip_rect.bottom > pc.bottom) clip_rect.bottom = pc.bottom;
  }
  if (clip_rect.left < 0) clip_rect.left = 0;
  if (clip_rect.top < 0) clip_rect.top = 0;
  if (render_area) {
    int aw = ui::area_width(render_area), ah = ui::area_height(render_area);
    if (clip_rect.right > aw - 1) clip_rect.right = aw - 1;
    if (clip_rect.bottom > ah - 1) clip_rect.bottom = ah - 1;
  }
  has_clip_region = false;
  // Bounds are inclusive, so right equal to left is still one pixel wide; only right below left is
  // empty.
  if (clip_rect.right < clip_rect.left || clip_rect.bottom < clip_rect.top) {
    clip_non_empty = 0;
  } else {
    clip_non_empty = 1;
    has_clip_region = true;
    clip_region = clip_rect;   // right and bottom taken as exclusive bounds
  }
  if (active) set_redraw(2);
}

void panel::set_color(uint8_t index) {
  colour = index;
  if (active) set_redraw(2);
}

// A call that changes nothing returns early and causes no redraw. Hiding releases the mouse and
// lets the parent paint over the place, with active already 0 so that this panel draws nothing
// itself.
void panel::set_active(int flag) {
  flag = flag ? 1 : 0;
  if (flag == active) return;
  active = flag;
  if (flag) {
    set_redraw(1);
  } else {
    release_mouse();
    uncover();
  }
}

void panel::uncover() {
  if (!parent) return;
  parent->set_redraw(1);
  // With nothing visible no rectangle was exposed; the parent is marked for redraw all the same.
  if (!clip_non_empty) return;
  parent->area_uncovered(clip_rect);
  for (panel_node* n = parent->first_child_node; n; n = n->next) {
    panel* p = n->item;
    // The test is overlap alone, whatever the z of the two panels.
    if (p != this && p->active && ui::rects_touch(p->clip_rect, clip_rect)) p->area_uncovered(clip_rect);
  }
}

// Reads the eight numbers from tokens[1] to tokens[8]; tokens[0] is skipped, so the array needs
// nine entries. A null entry, or text that is not a number, counts as 0.
void panel::set_positioning_from_strings(int mode, char** tokens, panel* l, panel* t, panel* r,
                                         panel* b) {
  int v[8] = {};
  for (int i = 0; i < 8; ++i) v[i] = tokens && tokens[i + 1] ? std::atoi(tokens[i + 1]) : 0;
  set_positioning(mode, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], l, t, r, b);
}

// Stores the rules and applies them at once. The area size passed on matters only to a panel
// without a parent, since a child reads its parent's rect.
void panel::set_positioning(int mode, int lo, int to, int ro, int bo, int minw, int maxw, int minh,
                            int maxh, panel* l, panel* t, panel* r, panel* b) {
  positioning_mode = mode;
  left_offset = lo;
  top_offset = to;
  right_offset = ro;
  bottom_offset = bo;
  min_width = minw;
  max_width = maxw;
  min_height = minh;
  max_height = maxh;
  left_neighbour = l;
  top_neighbour = t;
  right_neighbour = r;
  bottom_neighbour = b;
  if (render_area) handle_size(ui::area_width(render_area), ui::area_height(render_area));
  else handle_size(0, 0);
  if (active) set_redraw(2);
}

// Here r and b are exclusive: l 10 and r 20 give a width of 10, covering 10 to 19, unlike
// set_rect_corners.
void panel::set_fixed_position_rect(int l, int t, int r, int b) {
  set_positioning(0, l, t, 0, 0, r - l, r - l, b - t, b - t, nullptr, nullptr, nullptr, nullptr);
}

void panel::set_fixed_position(int px, int py, int w, int h) {
  set_positioning(0, px, py, 0, 0, w, w, h, h, nullptr, nullptr, nullptr, nullptr);
}

// Computes the rectangle from the parent's rect, or from w and h at the root, then lays out the
// children. A nonzero result from a child stops the walk and is returned.
int panel::handle_size(int w, int h) {
  int L, T, R, B, W, H;
  if (parent) {
    L = parent->rect.left;
    T = parent->rect.top;
    R = parent->rect.right;
    B = parent->rect.bottom;
    W = R - L + 1;
    H = B - T + 1;
  } else {
    L = T = 0;
    R = w - 1;
    B = h - 1;
    W = w;
    H = h;
  }
  int left, top, right, bottom;
  const int mode = positioning_mode;
  // The minimum alone gives the size here: parent left 100, offset 10 and min_width 50 cover 110
  // to 159.
  if (mode == 0) {
    left = L + left_offset;
    top = T + top_offset;
    right = left + min_width - 1;
    bottom = top + min_height - 1;
  } else {
    // Each edge hangs on its neighbour while that one is active, else on the parent's edge, so
    // hiding a neighbour frees its space at the next layout. With offset 0 and a neighbour ending
    // at 99, this panel starts at 100.
    left = (left_neighbour && left_neighbour->active) ? left_neighbour->rect.right + left_offset + 1
                                                      : L + left_offset;
    top = (top_neighbour && top_neighbour->active) ? top_neighbour->rect.bottom + top_offset + 1
                                                   : T + top_offset;
    right = (right_neighbour && right_neighbour->active)
                ? right_neighbour->rect.left - right_offset - 1
                : R - right_offset;
    bottom = (bottom_neighbour && bottom_neighbour->active)
                 ? bottom_neighbour->rect.top - bottom_offset - 1
                 : B - bottom_offset;
    int cw = right - left + 1;
    // A limit of 0 means no limit. The minimum is tested first and grows the panel to the right.
    if (min_width && cw < min_width) {
      right = left + min_width - 1;
    } else if (max_width && cw > max_width) {
      // The mode picks the edge that stays when the maximum cuts the width. For 0 to 199 with
      // max_width 100, modes 3, 7 and 8 give 0 to 99 and the others 100 to 199.
      if (mode == 3 || mode == 7 || mode == 8) right = left + max_width - 1;
      else left = right - max_width + 1;
    }
    int ch = bottom - top + 1;
    if (min_height && ch < min_height) {
      bottom = top + min_height - 1;
    } else if (max_height && ch > max_height) {
      // The same choice for the height: modes 4, 7 and 9 keep the top edge, the others the bottom.
      if (mode == 4 || mode == 7 || mode == 9) bottom = top + max_height - 1;
      else top = bottom - max_height + 1;
    }
    // Mode 2 keeps the size found so far and centres it in the parent: W 640 and rw 200 give an
    // offset of 320 - 100 = 220.
    if (mode == 2) {
      int rw = right - left + 1, rh = bottom - top + 1;
      int ox = (rw == W) ? 0 : W / 2 - rw / 2;
      int oy = (rh == H) ? 0 : H / 2 - rh / 2;
      left = L + ox;
      right = left + rw - 1;
      top = T + oy;
      bottom = top + rh - 1;
    }
  }
  set_rect_corners(left, top, right, bottom);
  // A child may hang on a sibling later in the list. The first pass reads that sibling's old
  // rectangle, the second its new one.
  for (int pass = 0; pass < 2; ++pass) {
    for (panel_node* n = first_child_node; n; n = n->next) {
      int r = n->item->handle_size(W, H);
      if (r) return r;
    }
  }
  return 0;
}

void panel::set_redraw(int level) {
  // A pending level 2 is not weakened by a request for 1, while level 0 clears either.
  if (level == 1 && redraw_level == 2) return;
  redraw_level = level;
  if (level && render_area && clip_non_empty && active && ui::area_has_window(render_area))
    ui::host::invalidate_rect(ui::area_window(render_area), clip_rect);
}

// Marks the siblings strictly above child that overlap it, since drawing child has painted over
// them.
void panel::redraw_overlapping_children(panel* child, panel* except, int level) {
  if (!child) return;
  for (panel_node* n = first_child_node; n; n = n->next) {
    panel* p = n->item;
    if (p == child || p == except) continue;
    if (p->z > child->z && ui::rects_touch(p->clip_rect, child->clip_rect)) p->set_redraw(level);
  }
}

// Limits drawing to the visible part; end_draw must follow to lift the clip again.
void panel::begin_draw(int fill) {
  if (!render_area) return;
  ui::area_set_clip(render_area, clip_rect);
  if (fill) ui::area_fill(render_area, clip_rect, colour);
}

void panel::end_draw() {
  redraw_level = 0;
  if (render_area) ui::area_reset_clip(render_area);
  full_redraw = 0;
}

// A hidden, empty or minimised panel returns before its children are reached, so they are not
// painted either, and the pending level stays for a later paint.
int panel::handle_paint() {
  if (!render_area || !clip_non_empty || !active || !ui::host::application_active()) return 0;
  if (ui::area_has_window(render_area) && ui::host::window_minimised(ui::area_window(render_area)))
    return 0;
  if (redraw_level) {
    const int level = redraw_level;
    // Drawing this panel covers its children, so they take on its level before the loop below
    // paints them.
    for (panel_node* n = first_child_node; n; n = n->next) n->item->set_redraw(level);
    if (parent && parent->redraw_siblings_above) parent->redraw_overlapping_children(this, this, level);
    draw();
    redraw_level = 0;
    drawing_children = 1;
  }
  // Runs even when this panel itself had nothing to draw, which is how a change in one child gets
  // painted alone.
  for (panel_node* n = first_child_node; n; n = n->next) n->item->handle_paint();
  drawing_children = 0;
  return 0;
}

// A panel that is not opaque shows what is behind it, so the parent draws that piece. If the
// parent is not opaque either, the request climbs on. An opaque panel, or one without a parent,
// fills its clip with its own colour.
void panel::draw() {
  redraw_level = 0;
  if (!render_area || !clip_non_empty || !active) return;
  if (!opaque && parent) {
    if (in_redraw) parent->redraw_rect(clip_rect);
    else parent->draw_rect(clip_rect);
  } else {
    begin_draw(1);
    end_draw();
  }
}

// Runs draw() with r in place of the clip. r is not cut to the panel's own clip, so the caller
// decides how far drawing reaches.
void panel::draw_rect(const ui::Rect& r) {
  ui::Rect saved = clip_rect;
  ui::Rect saved_region = clip_region;
  bool saved_has = has_clip_region;
  clip_rect = r;
  clip_region = r;
  has_clip_region = true;
  int saved_level = redraw_level;
  draw();
  // draw() clears the level; putting it back keeps a redraw of the whole panel pending after only
  // a piece was drawn.
  redraw_level = saved_level;
  clip_rect = saved;
  clip_region = saved_region;
  has_clip_region = saved_has;
}

// Only x and y move for the call; rect stays, so drawing that goes by rect is not shifted.
void panel::draw_offset(int dx, int dy, const ui::Rect& r) {
  x += dx;
  y += dy;
  draw_rect(r);
  x -= dx;
  y -= dy;
}

// Sets in_redraw during the draw, which makes a see-through panel ask its parent through
// redraw_rect too. The old value is put back, so nested calls do not end the outer one.
void panel::redraw_rect(const ui::Rect& r) {
  uint8_t saved = in_redraw;
  in_redraw = 1;
  draw_rect(r);
  in_redraw = saved;
}

void panel::redraw_offset(int dx, int dy, const ui::Rect& r) {
  uint8_t saved = in_redraw;
  in_redraw = 1;
  draw_offset(dx, dy, r);
  in_redraw = saved;
}

void panel::validate() {
  if (!render_area || !clip_non_empty || !active) return;
  ui::area_present_rect(render_area, clip_rect);
  if (ui::area_has_window(render_area)) ui::host::validate_rect(ui::area_window(render_area), clip_rect);
}

// Climbs to the first ancestor that overrides it, with from still naming the sender; at the root
// the answer is 0.
intptr_t panel::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  return parent ? parent->action(from, code, v1, v2) : 0;
}

void panel::get_rect(ui::Rect* out) {
  if (out) *out = rect;
}

bool panel::is_inside(int px, int py) { return active && ui::point_in_rect(px, py, clip_rect); }

// Passes the change down the chain of focused children. focused_child itself is kept on loss, so
// the same child gets the focus back later.
void panel::set_focus(int flag) {
  flag = flag ? 1 : 0;
  if (flag == focus) return;
  focus = flag;
  set_redraw(1);
  if (focused_child) focused_child->set_focus(flag);
}

void panel::set_tab_neighbours(panel* previous, panel* next) {
  tab_previous = previous;
  tab_next = next;
  tab_stop = 1;
}

// Builds a ring: of three panels, the first gets the third as previous and the second as next. A
// single panel becomes its own neighbour, and no entry may be null.
void panel::set_tab_order(panel** panels, int count) {
  int n = int16_t(count);
  for (int i = 0; i < n; ++i) {
    panel* prev = panels[i == 0 ? n - 1 : i - 1];
    panel* next = panels[i == n - 1 ? 0 : i + 1];
    panels[i]->set_tab_neighbours(prev, next);
  }
}

bool panel::get_help_message(char* text_out, int* help_page_out, int px, int py) {
  if (!active || !is_inside(px, py)) return false;
  // Asked from the last child back, because the last one painted lies on top.
  for (panel_node* n = last_child_node; n; n = n->prev)
    if (n->item->get_help_message(text_out, help_page_out, px, py)) return true;
  // False lets the panel that asked go on to its other children and then to its own help text.
  if (help_string_id < 0) return false;
  ui::host::copy_string(help_string_id, panel_string_buffer, sizeof panel_string_buffer);
  if (text_out) std::strcpy(text_out, panel_string_buffer);
  if (help_page_out) *help_page_out = help_page_id;
  return true;
}

void panel::release_sounds() {
  for (panel_node* n = first_child_node; n; n = n->next) n->item->release_sounds();
}

// Goes on after a failure, so each child gets its chance to reload; one failure makes the result
// 0.
int panel::reload_sounds() {
  int all = 1;
  for (panel_node* n = first_child_node; n; n = n->next)
    if (!n->item->reload_sounds()) all = 0;
  return all;
}

void panel::restore_window_focus() {
  for (panel_node* n = first_child_node; n; n = n->next) n->item->restore_window_focus();
}

bool panel::get_help_info(int px, int py, int* n1, int* n2, int*, int* string_id, char* text, int) {
  if (!is_inside(px, py)) return false;
  if (n1) *n1 = 0;
  if (n2) *n2 = 0;
  if (string_id) *string_id = -1;
  if (text) text[0] = 0;
  return true;
}

// A null anchor appends, whatever after says. The node must not be linked already, and z is not
// looked at here.
void panel::insert_child_node(panel_node* node, panel_node* anchor, int after) {
  if (!node) return;
  if (!anchor) {
    node->prev = last_child_node;
    node->next = nullptr;
    if (last_child_node) last_child_node->next = node; else first_child_node = node;
    last_child_node = node;
  } else if (after) {
    node->prev = anchor;
    node->next = anchor->next;
    if (anchor->next) anchor->next->prev = node; else last_child_node = node;
    anchor->next = node;
  } else {
    node->next = anchor;
    node->prev = anchor->prev;
    if (anchor->prev) anchor->prev->next = node; else first_child_node = node;
    anchor->prev = node;
  }
}

// Keeps the point one pixel inside the clip edges: with left 10, an x of 10 or less becomes 11.
// Returns 1 if the point moved.
int panel::clamp_point(int* px, int* py) {
  int ox = *px, oy = *py;
  if (*px < clip_rect.left + 1) *px = clip_rect.left + 1;
  if (*px > clip_rect.right - 1) *px = clip_rect.right - 1;
  if (*py < clip_rect.top + 1) *py = clip_rect.top + 1;
  if (*py > clip_rect.bottom - 1) *py = clip_rect.bottom - 1;
  return (ox != *px || oy != *py) ? 1 : 0;
}

// While this panel lacks the focus the child is only remembered, and set_focus hands it on later.
// Otherwise the old child loses the focus before the new one gains it.
void panel::set_focused_child(panel* child) {
  if (child == focused_child) return;
  if (focused_child && focus) focused_child->set_focus(0);
  focused_child = child;
  if (child && focus) child->set_focus(1);
}

void panel::set_z_order(int mode, int new_z) {
  if (parent) {
    parent->place_child_by_z(this, mode, new_z);
  } else {
    // Without a parent there are no siblings to rank against, so modes other than 0 simply give 0.
    z = (mode == 0) ? int16_t(new_z) : 0;
  }
}

void panel::place_child_by_z(panel* child, int mode, int new_z) {
  if (!child || !child->own_child_node) return;
  // Mode 0 asks for a fixed z and makes room for it: placing a child at 2 among siblings with 1, 2
  // and 3 turns those into 1, 3 and 4.
  if (mode == 0) {
    int zz = int16_t(new_z);
    bool taken = false;
    for (panel_node* n = first_child_node; n; n = n->next)
      if (n->item->z == zz) taken = true;
    if (taken)
      for (panel_node* n = first_child_node; n; n = n->next)
        if (n->item->z >= zz) n->item->z = int16_t(n->item->z + 1);
    child->z = zz;
  } else if (mode == 1) {
    // Starting from 0 means a child brought to the top gets at least 1; likewise mode 2 gives at
    // most -1.
    int top = 0;
    for (panel_node* n = first_child_node; n; n = n->next)
      if (n->item != child && n->item->z > top) top = n->item->z;
    child->z = int16_t(top + 1);
  } else if (mode == 2) {
    int bottom = 0;
    for (panel_node* n = first_child_node; n; n = n->next)
      if (n->item != child && n->item->z < bottom) bottom = n->item->z;
    child->z = int16_t(bottom - 1);
  }
  // Unlinked before the search, so the child is compared with its siblings only.
  panel_node* node = child->own_child_node;
  if (node->prev) node->prev->next = node->next; else first_child_node = node->next;
  if (node->next) node->next->prev = node->prev; else last_child_node = node->prev;
  node->prev = node->next = nullptr;
  panel_node* anchor = nullptr;
  // Stops at the first larger z and so relies on an ascending list. Among equals the moved child
  // comes last and is painted over them.
  for (panel_node* n = first_child_node; n; n = n->next)
    if (n->item->z > child->z) {
      anchor = n;
      break;
    }
  if (anchor) insert_child_node(node, anchor, 0);
  else insert_child_node(node, nullptr, 1);
}

void panel::delete_panel(panel** p) {
  if (p && *p) {
    delete *p;
    *p = nullptr;
  }
}

int panel::copy_string(int string_id, char* buffer, int size) {
  if (!buffer) return 0;
  ui::host::copy_string(string_id, buffer, size);
  return 1;
}

// The result lives in the shared panel_string_buffer, which the next get_string or help lookup
// overwrites; copy it to keep it.
char* panel::get_string(int string_id) {
  ui::host::copy_string(string_id, panel_string_buffer, sizeof panel_string_buffer);
  return panel_string_buffer;
}
