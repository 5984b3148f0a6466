// Internal seam between the window and message layer (window.cpp) and the backends
// (null/, sdl/). Not for use outside platform/.
#pragma once

#include "platform/codepage.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/window.h"

#include <string>
#include <vector>

namespace platform::detail {

// Input as a backend (or the script) delivers it, before it becomes messages.
struct Raw_Event {
  enum class Kind {
    mouse_move, button_down, button_up, wheel, key_down, key_up, text,
    close_request, activate, deactivate, minimized, restored, expose,
  };
  Kind kind = Kind::mouse_move;
  Window window;       // top-level window it happened in (null: the main window)
  int x = 0, y = 0;    // logical coordinates in that window
  int button = 0;      // 1 left, 2 right, 3 middle
  int delta = 0;       // wheel, in WHEEL_DELTA units per notch
  int vk = 0;          // generic key code (VK_SHIFT, not VK_LSHIFT)
  bool right_side = false;  // right-hand Shift, Control or Alt
  bool extended = false;
  int scancode = 0;
  bool repeat = false;
  std::string text;    // characters in the 8-bit code page
};

class Window_Backend {
 public:
  virtual ~Window_Backend() = default;
  // Top-level windows only; children live in the core alone.
  virtual bool create(Window w, const Window_Desc& desc) = 0;
  virtual void destroy(Window w) = 0;
  virtual void set_title(Window, const std::string&) {}
  virtual void set_logical_size(Window, int, int) {}
  virtual void show(Window, Show) {}
  virtual void raise(Window) {}
  // Appends what happened since the last call.
  virtual void pump(std::vector<Raw_Event>& out) = 0;
  // Waits up to timeout_ms of real time for outside events; false when this backend has no
  // outside events at all (then it returns at once).
  virtual bool wait(Millis timeout_ms) = 0;
  // Without a real screen, the desktop the display reports (1024 x 768 unless a test sets
  // another), so a window may be as large as a simulated desktop allows.
  virtual int screen_width() { return desktop_mode().width; }
  virtual int screen_height() { return desktop_mode().height; }
  virtual void set_capture(bool) {}
  virtual bool warp_cursor(Window, int, int) { return true; }
  // The live pointer position in the window's logical coordinates, when the backend knows it.
  virtual bool live_cursor(Window, Point&) { return false; }
  virtual void clip_cursor(Window, const Rect*) {}
  virtual void show_cursor(bool) {}
  virtual void set_cursor_shape(Cursor) {}
  virtual bool get_clipboard(std::string& text) = 0;
  virtual bool set_clipboard(const std::string& text) = 0;
  // Shows a box; returns the index of the chosen button in buttons, -1 when none could be shown.
  virtual int message_box(Window owner, const std::string& text, const std::string& caption,
                          unsigned flags, const std::vector<int>& buttons, int default_index) = 0;
};

Window_Backend& window_backend();
Window_Backend* make_null_window_backend();
Window_Backend* make_sdl_window_backend();

using platform::codepage_to_utf8;
using platform::utf8_to_codepage;

// The main (first live top-level) window, for events that name no window.
Window main_window();

}  // namespace platform::detail

namespace platform::detail {
// Scripted events wait here until the clock reaches their time.
void schedule_event(const Raw_Event& event, Millis due);
int scheduled_event_count();
void clear_scheduled_events();
}  // namespace platform::detail
