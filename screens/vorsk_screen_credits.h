// The Credits Screen ("Credits Screen"): the credits text of "data\list.crx" rising through a
// window of the screen over fifteen backdrops that change every ten seconds (with palette
// fades where the display shows palette changes), with the credits music. Enter, Escape, a
// press or the end of the text close it, back to a running game or to a new Main Menu.
#pragma once

#include <array>
#include <cstdint>

#include "platform/display.h"
#include "platform/gdi.h"
#include "ui/pnl_txt.h"
#include "ui/screen_panel.h"

class KVO_Draw_Area;

// The rising text: `step` pixels every `interval` ms; finished 12 s after its last line has
// come wholly into view.
class credits_scroll_panel : public pnl_txt {
 public:
  credits_scroll_panel(panel* parent, KVO_Draw_Area* area, int x, int y, int width, int height, int interval,
                       int step, ui::Font_Ref font, int char_width, int line_height, const char* text);
  int handle_idle() override;
  void draw() override;

  int interval = 47, step = 2;
  int offset = 0;
  uint32_t step_timer = 0;
  int last_line_seen = 0;
  uint32_t last_line_time = 0;
  int finished = 0;
};

class scr_cred : public screen_panel {
 public:
  static constexpr const char* NAME = "Credits Screen";
  static constexpr int FRAMES = 15;
  enum { SHOWING = 1, FADING_OUT = 2, SWITCHING = 4, FADING_IN = 5 };

  scr_cred();
  ~scr_cred() override;
  int handle_idle() override;
  void draw() override;
  void draw_background(int shaded) override;
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  void close();

  // Pixels and milliseconds of a scroll step for the registry's "Processor Speed" (-1 absent).
  static void pace(int processor_speed, int* step, int* interval);
  // Whether the backdrop fades: a full-screen display, or one drawn through the GDI.
  bool uses_fades() const;

  credits_scroll_panel* text = nullptr;
  int backdrop_frame = 0;
  uint32_t show_timer = 0, switch_timer = 0;
  int backdrop_state = SHOWING;
  platform::Palette_Entries saved_palette{};
  int close_flag = 0;
  int music_stream = -1;
  bool was_paused = false;
  bool closed = false;
};

// The timed palette fade of the Credits Screen: one at a time. Mode 1 fades out toward the
// colour, mode 2 in from it; `palette` null takes the area's present palette.
void palette_fade_start(KVO_Draw_Area* area, int mode, platform::Color_Ref colour, float seconds,
                        const platform::Palette_Entry* palette, int keep1, int keep2);
// Applies the present level; true when the fade has ended.
bool palette_fade_step();
// The level (0 to 100) the last step applied.
int palette_fade_level();
