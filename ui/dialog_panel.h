// The modal dialog base: centred over the panel that opens it, on top of its siblings,
// holding its parent's keyboard focus and the panel system's modality until deleted.
#pragma once

#include "ui/panel_ez.h"

class dialog_panel : public panel_ez {
 public:
  explicit dialog_panel(const char* name);
  ~dialog_panel() override;

  void set_focus(int flag) override { panel_ez::set_focus(flag); }

  virtual int setup_plain(KVO_Draw_Area* render_area, panel* over, int width, int height, uint8_t colour,
                          int flag);
  using panel_ez::setup;
  virtual int setup(KVO_Draw_Area* render_area, panel* over, int width, int height, const char* info_name,
                    int info_id, int flag);

  panel* get_owner() const { return owner; }

  panel* previously_focused = nullptr;
  panel* owner = nullptr;
  int32_t fonts[3] = {11, 11, 11};

 private:
  int place(KVO_Draw_Area* render_area, panel* over, int width, int height, const char* info_name, int info_id);
};
