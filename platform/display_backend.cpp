// Picks the presenter of the chosen backend and answers for the desktop.
#include "platform/display_backend.h"

#include "platform/backend.h"

namespace platform::display_backend {

bool sdl_desktop_mode(Display_Mode& out);  // platform/sdl/display_sdl.cpp

std::unique_ptr<Presenter> make_presenter(Display_Window window) {
  if (current_backend() == Backend::sdl && window) {
    if (auto p = make_sdl_presenter(window)) return p;
  }
  return make_null_presenter();
}

Display_Mode backend_desktop_mode() {
  // The program sees an 8-bit desktop whatever the real one is: the presenter converts.
  Display_Mode m{1024, 768, 8};
  if (current_backend() == Backend::sdl) sdl_desktop_mode(m);
  return m;
}

}  // namespace platform::display_backend
