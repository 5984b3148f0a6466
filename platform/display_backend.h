// Inside the platform layer: what a display backend does with presented frames, and how the
// display learns about the window it draws into.
#pragma once

#include <memory>

#include "platform/display.h"

namespace platform::display_backend {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the frame (indices through its palette) in the window.
  virtual void show(const Presented_Frame& frame) = 0;
  // The program switched to (or left) a full-screen mode of this logical size.
  virtual void set_full_screen(bool on, std::int32_t width, std::int32_t height) = 0;
};

// Presenter for the chosen backend and window; none when the window cannot be drawn into.
std::unique_ptr<Presenter> make_presenter(Display_Window window);
std::unique_ptr<Presenter> make_null_presenter();
std::unique_ptr<Presenter> make_sdl_presenter(Display_Window window);

// What the backend knows about the desktop.
Display_Mode backend_desktop_mode();

// The window's client size and the screen position of its top-left corner.
bool window_client_size(Display_Window window, std::int32_t& width, std::int32_t& height);
void window_client_origin(Display_Window window, std::int32_t& x, std::int32_t& y);

}  // namespace platform::display_backend
