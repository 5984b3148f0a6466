// The Game Screen's pictures (game_art.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "picture.h"

namespace ui_art {

// Writes every frame into dir and dir/encode.txt, whose lines encode the shapes as
// stage/slp_<id>.slp; 0 on success.
int write_game_art(const std::string& dir, const std::string& stage);
// The technology tree screen's shapes (tech_art.cpp), handed to `shape` one by one.
void write_tech_art(const std::function<void(int id, const std::vector<Picture>& frames)>& shape);

}  // namespace ui_art
