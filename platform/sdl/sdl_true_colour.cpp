// Skinned windows on SDL: the window's own surface, no renderer.
#include "platform/true_colour_window.h"

#include "platform/sdl/sdl_window_access.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
// Bytes blue, green, red, unused in memory are the packed little-endian 0x00RRGGBB.

namespace platform::detail {

// Changes native windows directly: places them without a border, copies pictures onto them, cuts
// their outline, reads the pointer and sets the icon. Each function looks its window up through
// sdl_window_of and returns false when there is none. The picture functions wrap the caller's
// pixels in a short-lived SDL surface, while the outline and the pointer go to the X server and
// fail on any other video driver.
bool sdl_make_borderless_at(Window w, int x, int y) {
  SDL_Window* sw = sdl_window_of(w);
  if (!sw) return false;
  SDL_SetWindowBordered(sw, SDL_FALSE);
  SDL_SetWindowPosition(sw, x, y);
  return true;
}

// Puts the picture's top left corner at the given place, cut to the window. A picture wholly
// outside counts as success.
bool sdl_copy_true_colour(Window w, const std::uint8_t* pixels, int width, int height, int stride, Point at) {
  SDL_Window* sw = sdl_window_of(w);
  if (!sw || !pixels) return false;
  SDL_Surface* target = SDL_GetWindowSurface(sw);
  if (!target) return false;
  // With at.x -10, width 100 and a window 80 wide, left is 0 and right is 80; the source then
  // starts at column 10.
  const int left = std::max(0, at.x), top = std::max(0, at.y);
  const int right = std::min(at.x + width, target->w), bottom = std::min(at.y + height, target->h);
  if (right <= left || bottom <= top) return true;
  // The surface points into the caller's memory and the blit only reads it, hence the const_cast.
  // This format has no alpha, so the fourth byte is ignored.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels), width, height, 32,
                                                           stride, SDL_PIXELFORMAT_RGB888);
  if (!source) return false;
  SDL_Rect r{left - at.x, top - at.y, right - left, bottom - top};
  SDL_Rect d{left, top, right - left, bottom - top};
  const bool copied = SDL_BlitSurface(source, &r, target, &d) == 0;
  SDL_FreeSurface(source);
  // The blit writes its clipped result back into d, so the rectangle is set again for the update.
  d = {left, top, right - left, bottom - top};
  return copied && SDL_UpdateWindowSurfaceRects(sw, &d, 1) == 0;
}

bool sdl_shape_window(Window w, const std::vector<Rect>& rects) {
  SDL_Window* sw = sdl_window_of(w);
  // The window's surface may make SDL create the window afresh; the shape goes on the one
  // that stays.
  if (!sw || !SDL_GetWindowSurface(sw)) return false;
  // SDL reads the version field to check the structure's layout, so it must be filled in before
  // the call.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  int event_base = 0, error_base = 0;
  if (!XShapeQueryExtension(info.info.x11.display, &event_base, &error_base)) return false;
  std::vector<XRectangle> shape;
  for (const Rect& r : rects)
    if (!r.empty())
      shape.push_back({static_cast<short>(r.left), static_cast<short>(r.top), static_cast<unsigned short>(r.width()),
                       static_cast<unsigned short>(r.height())});
  // ShapeSet replaces the earlier outline with the union of the rectangles. An empty list leaves
  // nothing of the window visible.
  XShapeCombineRectangles(info.info.x11.display, info.info.x11.window, ShapeBounding, 0, 0, shape.data(),
                          static_cast<int>(shape.size()), ShapeSet, Unsorted);
  // Xlib buffers requests; the flush sends this one now.
  XFlush(info.info.x11.display);
  return true;
}

// Gives window pixels, not logical coordinates; they can be negative or past the edge when the
// pointer is outside.
bool sdl_pointer_in_window(Window w, Point& p) {
  SDL_Window* sw = sdl_window_of(w);
  if (!sw) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0;
  unsigned mask = 0;
  return XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &root_x, &root_y, &p.x, &p.y,
                       &mask);
}

// Here the fourth byte is alpha. SDL keeps its own copy of the icon, so the surface can be freed
// at once.
bool sdl_set_window_icon(Window w, const std::uint8_t* pixels, int width, int height, int stride) {
  SDL_Window* sw = sdl_window_of(w);
  if (!sw) return false;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels), width, height, 32, stride,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return false;
  SDL_SetWindowIcon(sw, icon);
  SDL_FreeSurface(icon);
  return true;
}

}  // namespace platform::detail
