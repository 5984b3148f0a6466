// The modal dialog base.
#include "ui/dialog_panel.h"

#include "ui/panel_system.h"
#include "ui/pnl_drop.h"
#include "ui/render_area.h"

dialog_panel::dialog_panel(const char* n) : panel_ez(n) {}

dialog_panel::~dialog_panel() {
  if (the_panel_system.get_modal_panel() == this) {
    if (!the_panel_system.restore_previous_modal_panel()) the_panel_system.set_modal_panel(nullptr);
  } else {
    // A dialog below the top one leaves the chain without a dangling link.
    for (panel* p = the_panel_system.get_modal_panel(); p; p = p->previous_modal_panel)
      if (p->previous_modal_panel == this) {
        p->previous_modal_panel = previous_modal_panel;
        break;
      }
  }
  if (parent) {
    // A dialog opened over this one on the same parent must not hand the focus back to us.
    for (panel* c = parent->first_child(); c; c = c->next_sibling())
      if (auto* d = dynamic_cast<dialog_panel*>(c); d && d != this && d->previously_focused == this)
        d->previously_focused = previously_focused;
    parent->set_redraw(2);
    if (parent->get_focused_child() == this) parent->set_focused_child(previously_focused);
  }
}

int dialog_panel::place(KVO_Draw_Area* area, panel* over, int w, int h, const char* info_name, int info_id) {
  // An open drop-down list is closed before a dialog goes over it.
  panel* modal = the_panel_system.get_modal_panel();
  if (modal && modal->get_kind() == ui::PANEL_DROP_DOWN) static_cast<pnl_drop*>(modal)->set_mode(1);
  owner = over;
  int px, py;
  if (over) {
    px = over->get_width() / 2 - w / 2;
    py = over->get_height() / 2 - h / 2;
  } else {
    px = (area ? ui::area_width(area) : 0) / 2 - w / 2;
    py = (area ? ui::area_height(area) : 0) / 2 - h / 2;
  }
  if (!panel_ez::setup(area, over, info_name, info_id, 0, px, py, w, h)) {
    error = 1;
    return 0;
  }
  return 1;
}

int dialog_panel::setup(KVO_Draw_Area* area, panel* over, int w, int h, const char* info_name, int info_id,
                        int) {
  if (!place(area, over, w, h, info_name, info_id)) return 0;
  own_bevel = 1;
  if (parent) {
    previously_focused = parent->get_focused_child();
    parent->set_focused_child(this);
  }
  set_z_order(1, 0);
  the_panel_system.set_modal_panel(this);
  return 1;
}

int dialog_panel::setup_plain(KVO_Draw_Area* area, panel* over, int w, int h, uint8_t c, int) {
  if (!place(area, over, w, h, nullptr, -1)) return 0;
  set_color(c);
  set_z_order(1, 0);
  the_panel_system.set_modal_panel(this);
  if (parent) {
    previously_focused = parent->get_focused_child();
    parent->set_focused_child(this);
  }
  return 1;
}
