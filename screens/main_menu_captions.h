// Where a Main Menu button's caption lies, in the menu's 800 x 600 design pixels: on the
// button's plate, at its own place where that is on the plate, else moved onto it; a low
// plate carries its caption beside its picture. The menu and the tool that draws the plates
// both use it, so that every caption has the plain band drawn for it.
#pragma once

#include <algorithm>

namespace main_menu {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

constexpr int CAPTION_W = 120, CAPTION_H = 25;
constexpr int LOW_PLATE = 80;   // below this height a picture and a caption do not fit one above the other
constexpr int MARGIN = 4;       // the plate's bevel and a pixel of air

constexpr Box caption_box(Box plate, int x, int y) {
  if (plate.h < LOW_PLATE) {
    // The picture takes a square at the left; the caption the rest, centred in height.
    const int left = plate.x + plate.h;
    return {left, plate.y + (plate.h - CAPTION_H) / 2, std::min(CAPTION_W, plate.x + plate.w - MARGIN - left),
            CAPTION_H};
  }
  const int w = std::min(CAPTION_W, plate.w - 2 * MARGIN);
  return {std::clamp(x, plate.x + MARGIN, plate.x + plate.w - MARGIN - w),
          std::clamp(y, plate.y + MARGIN, plate.y + plate.h - MARGIN - CAPTION_H), w, CAPTION_H};
}

}  // namespace main_menu
