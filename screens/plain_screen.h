// The plain form of the front end's list screens: the "scr2" picture over the whole render
// area, white text without a shadow, the shaded screen area, laid out for a design size;
// and the quit box in the top right corner that ends the program.
#pragma once

#include <string>

#include "app/core/program_info.h"

class pnl_btn;
class screen_panel;

namespace plain_screen {

// False when the screen picture could not be set up (the caller marks its screen failed).
bool setup(screen_panel& screen, int design_width, int design_height);
bool create_quit_box(screen_panel& screen, pnl_btn** out);
// A folder of the program-information record, or the fallback without one.
std::string folder(program_info::Folder which, const char* fallback);

}  // namespace plain_screen
