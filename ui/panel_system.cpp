// The panel system: names, screen switching, modality, the palette cache and the input gate.
#include "ui/panel_system.h"

#include <cctype>
#include <cstring>

#include "ui/panel.h"

// Keeps the named panels on a ring, holds the pointers that decide which panel receives input, and
// shares loaded palettes by reference count. Panels and message handlers all work on this one
// object. Switching screens or modal panels rewrites the pointers that panel::handle_message reads
// to pick its target. As a static object it is destroyed at program exit, after any static built
// later than it, which can include the hook table.
panel_system the_panel_system;
bool panel_system_exiting = false;
char panel_string_buffer[512];

panel_system::panel_system() {
  // The head node carries no panel and links to itself, so an empty ring is one where next is the
  // head. Adding and removing nodes then needs no null cases.
  ring = new panel_ring_node;
  ring->prev = ring->next = ring;
  palette_ids.fill(0);
  colours_saved = 1;
}

panel_system::~panel_system() {
  // Raised before shutdown so that the window calls in ui::host do nothing while panels are
  // deleted. The ring is set to null last, which turns later calls to unregister_panel or
  // find_panel into no-ops.
  panel_system_exiting = true;
  shutdown();
  delete ring;
  ring = nullptr;
}

void panel_system::shutdown() {
  if (ring) {
    // Deleting a panel unlinks its node, so always take the first one.
    while (ring->next != ring) {
      panel_ring_node* n = ring->next;
      panel* p = n->item;
      if (p) {
        delete p;   // the destructor unlinks the node
        if (ring->next == n) {   // not unlinked (should not happen): drop it by hand
          n->prev->next = n->next;
          n->next->prev = n->prev;
          delete n;
          --count;
        }
      } else {
        n->prev->next = n->next;
        n->next->prev = n->prev;
        delete n;
      }
    }
  }
  for (size_t i = 0; i < palette_handles.size(); ++i) {
    // At exit the palette reader's hooks may already be gone; the process frees everything.
    if (palette_handles[i] && !panel_system_exiting) ui::host::free_palette(palette_handles[i]);
    palette_handles[i] = nullptr;
    palette_names[i].clear();
    palette_refs[i] = 0;
    palette_ids[i] = 0;
  }
  // These may point at panels deleted above, so none may survive the loop.
  capture_panel = focus_panel = modal_panel = current_panel = saved_focus = nullptr;
}

// Null, unnamed and duplicate panels are refused, which keeps a name unique for find_panel. A
// registered panel is deleted by shutdown if it still exists, so it must have been created with
// new.
bool panel_system::register_panel(panel* p) {
  if (!ring || !p || !p->is_named() || find_panel(p->get_name())) return false;
  auto* n = new panel_ring_node;
  n->item = p;
  n->next = ring;
  n->prev = ring->prev;
  ring->prev->next = n;
  ring->prev = n;
  ++count;
  p->previous_panel = nullptr;
  return true;
}

void panel_system::unregister_panel(panel* p) {
  if (!ring) return;
  for (panel_ring_node* n = ring->next; n != ring; n = n->next) {
    if (n->item == p) {
      n->prev->next = n->next;
      n->next->prev = n->prev;
      delete n;
      --count;
      // Leaves at once, because the loop step would read the node just freed.
      return;
    }
  }
}

void panel_system::forget_panel(panel* p) {
  if (current_panel == p) current_panel = nullptr;
  if (capture_panel == p) capture_panel = nullptr;
  if (focus_panel == p) focus_panel = nullptr;
  if (modal_panel == p) modal_panel = nullptr;
  if (saved_focus == p) saved_focus = nullptr;
}

panel* panel_system::find_panel(const char* name) {
  if (!name || !ring) return nullptr;
  for (panel_ring_node* n = ring->next; n != ring; n = n->next)
    if (n->item && n->item->is_named() && std::strcmp(n->item->get_name(), name) == 0) return n->item;
  return nullptr;
}

int panel_system::set_current_panel(const char* name, int also_modal) {
  panel* p = find_panel(name);
  if (!p) return 0;
  // Ends a press in progress by hand, so that its later moves and release do not go to the screen
  // being left.
  if (capture_panel && capture_panel->pressed) {
    panel* c = capture_panel;
    capture_panel = nullptr;
    ui::host::release_capture();
    c->pressed = 0;
  }
  modal_panel = nullptr;
  focus_panel = nullptr;
  // Remembers the way back for restore_previous_panel. Choosing the current panel again makes it
  // its own predecessor, which that method refuses.
  p->previous_panel = current_panel;
  if (current_panel) current_panel->set_focus(0);
  current_panel = p;
  p->set_focus(1);
  p->set_redraw(2);
  ui::host::update_window(ui::host::game_window());
  if (also_modal) modal_panel = p;
  return 1;
}

// Without destroy the two panels swap links: going back from B to A leaves B as the predecessor of
// A, so a second call returns to B. With destroy, a link from A to B is cleared before B is
// deleted.
int panel_system::restore_previous_panel(int destroy) {
  panel* left = current_panel;
  if (!left) return 0;
  panel* back = left->previous_panel;
  if (!back || back == left) return 0;
  if (!destroy) {
    back->previous_panel = left;
  } else {
    if (back->previous_panel == left) back->previous_panel = nullptr;
    if (left->is_named()) {
      current_panel = back;   // so the dying panel does not clear it under us
      delete left;            // unlinks its ring node
    }
  }
  current_panel = back;
  back->set_focus(1);
  back->set_redraw(2);
  ui::host::update_window(ui::host::game_window());
  return 1;
}

// Replaces the modal panel, or ends modality when p is null. The child that had its parent's focus
// before the old modal panel took it gets it back first, and the old panel is linked from the new
// one for restore_previous_modal_panel.
void panel_system::set_modal_panel(panel* p) {
  panel* old = modal_panel;
  if (old && p) p->previous_modal_panel = old;
  if (!old) {
    if (saved_focus && saved_focus->parent && saved_focus->parent->focused_child != saved_focus)
      saved_focus->parent->set_focused_child(saved_focus);
  } else if (!old->tab_stop && old->parent) {
    old->parent->set_focused_child(saved_focus);
  }
  saved_focus = nullptr;
  modal_panel = p;
  if (!p || p == current_panel) return;
  if (panel* parent = p->parent) {
    // Kept so that the next call can return the focus to this child. A modal panel without a
    // parent displaces no sibling and saves nothing.
    saved_focus = parent->focused_child;
    if (parent->focused_child != p) {
      if (parent->focused_child && parent->focus) parent->focused_child->set_focus(0);
      parent->focused_child = p;
      if (parent->focus) p->set_focus(1);
    }
  } else {
    p->set_focus(1);
  }
}

// The link inside each panel stays in place, so repeated calls walk back through the chain: from C
// to B, then from B to A, then 0.
int panel_system::restore_previous_modal_panel() {
  if (!modal_panel || !modal_panel->previous_modal_panel) return 0;
  panel* p = modal_panel->previous_modal_panel;
  p->set_focus(1);
  capture_panel = focus_panel = modal_panel = p;
  return 1;
}

int panel_system::destroy_panel(const char* name) {
  panel* p = find_panel(name);
  if (!p) return 0;
  delete p;   // the destructor unlinks and frees the ring node
  return 1;
}

void panel_system::mark_all_for_rerender() {
  if (!ring) return;
  for (panel_ring_node* n = ring->next; n != ring; n = n->next)
    if (n->item) n->item->full_redraw = 1;
}

int panel_system::release_sounds() {
  if (!ring) return 1;
  for (panel_ring_node* n = ring->next; n != ring; n = n->next)
    if (n->item) n->item->release_sounds();
  return 1;
}

int panel_system::reload_sounds() {
  int all = 1;
  if (!ring) return 1;
  for (panel_ring_node* n = ring->next; n != ring; n = n->next)
    if (n->item && !n->item->reload_sounds()) all = 0;
  return all;
}

// Names are compared in upper case with a default extension, so "main" and "Main.pal" both become
// "MAIN.PAL" and share a slot. Each successful call adds a reference that needs its own
// release_palette.
ui::Palette_Ref panel_system::get_palette(const char* name, int resource_id, int system_colours) {
  std::string file;
  if (name) {
    file = name;
    if (file.find('.') == std::string::npos) file += ".pal";
  }
  for (auto& ch : file) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  int free_slot = -1;
  for (size_t i = 0; i < palette_handles.size(); ++i) {
    if (palette_handles[i]) {
      // Either the resource id or the name is enough, with -1 meaning no id. system_colours plays
      // no part, so a cached palette comes back as it was first loaded.
      bool hit = (resource_id != -1 && resource_id == palette_ids[i]) || palette_names[i] == file;
      if (hit) {
        ++palette_refs[i];
        return palette_handles[i];
      }
    } else if (free_slot < 0) {
      // Only the first free slot is noted, and the search goes on because a match may lie further
      // along.
      free_slot = int(i);
    }
  }
  if (free_slot < 0) return nullptr;
  void* pal = ui::host::load_palette(file.c_str(), resource_id, system_colours);
  if (!pal) return nullptr;
  // In full screen the reserved entries are taken from a second copy loaded with system_colours 0.
  // If that load fails the palette is used as it is.
  if (ui::host::display_full_screen()) {
    if (void* plain = ui::host::load_palette(file.c_str(), resource_id, 0)) {
      ui::host::copy_reserved_palette_entries(pal, plain);
      ui::host::free_palette(plain);
    }
  }
  palette_handles[free_slot] = pal;
  palette_refs[free_slot] = 1;
  palette_names[free_slot] = file;
  palette_ids[free_slot] = resource_id;
  return pal;
}

void panel_system::release_palette(ui::Palette_Ref palette) {
  if (!palette) return;
  for (size_t i = 0; i < palette_handles.size(); ++i) {
    if (palette_handles[i] == palette) {
      // Two calls to get_palette need two releases: the first leaves a count of 1, the second
      // frees the palette and empties the slot. A palette not in the table is ignored.
      if (--palette_refs[i] <= 0) {
        ui::host::free_palette(palette_handles[i]);
        palette_handles[i] = nullptr;
        palette_names[i].clear();
        palette_refs[i] = 0;
        palette_ids[i] = 0;
      }
      return;
    }
  }
}

// Text input stands in for the input method: while it is off no composition reaches the game.
void panel_system::disable_ime() {
  // The flag limits the hook to real changes, so repeated calls do nothing.
  if (ime_attached) {
    ui::host::set_text_input(false);
    ime_attached = 0;
  }
}

void panel_system::enable_ime() {
  if (!ime_attached) {
    ui::host::set_text_input(true);
    ime_attached = 1;
  }
}

void panel_system::save_ime_ui_setting() {
  if (ime_setting_saved) return;
  char text[8] = {};
  ui::host::copy_string(100, text, sizeof text);
  // copy_string leaves an empty string when there is no text, so nothing is saved then.
  if (text[0] != '1') return;
  saved_ime_setting = 1;   // the composition window is always shown here
  ime_setting_saved = 1;
}

void panel_system::restore_ime_ui_setting() {
  if (!ime_setting_saved) return;
  // Clearing the flag is enough, since saving changed no outside setting; it lets the next save
  // run again.
  ime_setting_saved = 0;
}
