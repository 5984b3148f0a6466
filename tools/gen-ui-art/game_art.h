// The Game Screen's pictures (game_art.cpp).
#pragma once

#include <string>

namespace ui_art {

// Writes every frame into dir and dir/encode.txt, whose lines encode the shapes as
// stage/slp_<id>.slp; 0 on success.
int write_game_art(const std::string& dir, const std::string& stage);

}  // namespace ui_art
