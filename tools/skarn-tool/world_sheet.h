// The review sheet of a world's sprites: every facet and frame of every sprite drawn by the
// game's own sprite and shape drawing, in two player colours, over grass, into one 8-bit
// picture.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"

class KVO_Color_Table;
class KVO_Shape;
class KVO_Sprite;

namespace skarn_tool {

struct Sheet_Inputs {
  std::vector<KVO_Sprite*> sprites;   // null and shapeless entries are left out
  KVO_Color_Table* colours[2] = {nullptr, nullptr};
  KVO_Shape* grass = nullptr;         // flat tile frames 0..3 paved under everything; may be null
  const unsigned char* shadow_table = nullptr;  // what shadow pixels turn the ground into
  platform::Palette_Entries palette{};
};

// Writes OUT.bmp on the null backend (selected before any window exists); false with a message when nothing can be drawn or written. The layout:
// a strip per facet of each sprite in table order, each frame in the first colour then the
// second.
bool write_sprite_sheet(const Sheet_Inputs& inputs, const std::string& out, std::string& error);

}  // namespace skarn_tool
