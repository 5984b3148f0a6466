// The picture panel: a shape frame (animated if asked), a bitmap, or a sprite, over a
// backdrop picture, the parent or a fill.
#pragma once

#include <memory>
#include <string>

#include "ui/panel.h"

class KVO_Shape;
class KVO_Picture;
class KVO_Sprite;

class pnl_pic : public panel {
 public:
  pnl_pic();
  ~pnl_pic() override;

  using panel::setup;
  int setup(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, const char* name,
            int resource_id, int size_to_picture, int keep_loaded);
  int handle_idle() override;
  void draw() override;

  int load_picture();
  void set_shape(KVO_Shape* shape, int resource_id);
  void set_frame(int frame);
  void animate(int first, int last, int interval);
  void set_backdrop(KVO_Shape* shape) {
    backdrop = shape;
    set_redraw(1);
  }
  void set_draw_flags(int mode, uint8_t fill) {
    background_mode = uint8_t(mode);
    fill_colour = fill;
    set_redraw(1);
  }
  void set_sprite(KVO_Sprite* s) {
    sprite = s;
    set_redraw(1);
  }
  void set_picture_offset(int dx, int dy) {
    picture_x = dx;
    picture_y = dy;
  }
  int get_frame() const { return current_frame; }

  std::string picture_name;
  int32_t resource_id = -1;
  int32_t size_to_picture = 0;
  int32_t keep_loaded = 1;
  int32_t owns_picture = 0;
  int32_t picture_kind = 0;   // 0 bitmap, 1 shape
  KVO_Picture* bitmap = nullptr;
  KVO_Shape* shape = nullptr;
  KVO_Sprite* sprite = nullptr;
  int32_t current_frame = 0;
  int32_t animating = 0;
  int32_t first_frame = 0, last_frame = 0;
  int32_t interval = 0;
  uint32_t last_step_time = 0;
  int32_t picture_x = 0, picture_y = 0;
  KVO_Shape* backdrop = nullptr;
  uint8_t background_mode = 0;
  uint8_t fill_colour = 0;
  int32_t loads = 0;   // how often the picture was loaded (files are read at each draw without keep-loaded)

 private:
  void free_owned();
};
