// Skinned windows on SDL: the window's own surface, no renderer.
#include "platform/true_colour_window.h"

#include "platform/sdl/sdl_window_access.h"

#include <SDL.h>

#include <algorithm>
// Bytes blue, green, red, unused in memory are the packed little-endian 0x00RRGGBB.

namespace platform {

bool make_borderless_at(Window w, int x, int y) {
  SDL_Window* sw = sdl_window_of(w);
  if (!sw) return false;
  SDL_SetWindowBordered(sw, SDL_FALSE);
  SDL_SetWindowPosition(sw, x, y);
  return true;
}

bool copy_true_colour(Window w, const std::uint8_t* pixels, int width, int height, int stride, const Rect& area) {
  SDL_Window* sw = sdl_window_of(w);
  if (!sw || !pixels) return false;
  SDL_Surface* target = SDL_GetWindowSurface(sw);
  if (!target) return false;
  const int left = std::max(0, area.left), top = std::max(0, area.top);
  const int right = std::min({area.right, width, target->w}), bottom = std::min({area.bottom, height, target->h});
  if (right <= left || bottom <= top) return true;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels), width, height, 32,
                                                           stride, SDL_PIXELFORMAT_RGB888);
  if (!source) return false;
  SDL_Rect r{left, top, right - left, bottom - top};
  SDL_Rect d = r;
  const bool copied = SDL_BlitSurface(source, &r, target, &d) == 0;
  SDL_FreeSurface(source);
  return copied && SDL_UpdateWindowSurfaceRects(sw, &r, 1) == 0;
}

}  // namespace platform
