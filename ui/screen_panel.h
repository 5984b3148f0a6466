// The full-screen panel base: covers its render area, follows its size, and fades the
// palette out and in when it becomes the focused screen.
#pragma once

#include "ui/panel_ez.h"

class screen_panel : public panel_ez {
 public:
  explicit screen_panel(const char* name);
  ~screen_panel() override;

  void draw() override { panel_ez::draw(); }
  int handle_paint() override;
  void set_focus(int flag) override;

  using panel_ez::setup;
  int setup(KVO_Draw_Area* render_area, const char* info_name, int info_id);
};

// The screen panel that last gained focus (null at start).
extern screen_panel* last_focused_screen;

// The fade's length and the test seam that replaces the timed fade (null: the real one).
constexpr float SCREEN_FADE_SECONDS = 0.13f;
using Screen_Fade_Hook = void (*)(KVO_Draw_Area* area, int direction, const void* entries);
void set_screen_fade_hook(Screen_Fade_Hook hook);
