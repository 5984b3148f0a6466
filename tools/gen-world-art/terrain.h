// Terrain tile pictures: every tile shape (flat and the sixteen slopes) in four variants
// that tile seamlessly on a 2 x 2 pattern.
#pragma once

#include <string>
#include <vector>

#include "tools/gen-world-art/scene.h"

namespace world_art {

struct Tile_Metrics {
  int width = 96;    // tile width W
  int height = 48;   // tile height H
  int step = 24;     // elevation step E
};

// The box height of a tile shape (0..16) by the map's tile shape size table.
int tile_box_height(int shape, const Tile_Metrics& m);
// The height of the surface of a tile shape at fractions (fx, fy) of the tile, in
// elevation steps above the tile's own level, and the shape's base (1 when the tile
// picture starts one step higher).
double tile_surface_height(int shape, double fx, double fy);
int tile_base(int shape);
// The surface point (fractions of the tile) that pixel (px, py) of a tile shape's picture
// shows; false when the pixel shows no ground. The tile tables use the same tracing, so
// their regions and projections fit the pictures.
bool surface_point(int shape, const Tile_Metrics& m, int px, int py, double& fx, double& fy);
// The shading of a surface point, as the pictures light it (0 for flat ground).
double surface_light(int shape, const Tile_Metrics& m, double fx, double fy);

// The kinds of ground the generator paints.
bool is_terrain_kind(const std::string& kind);

// Frames in the order the terrain's frame records name them: shape s, variant v is frame
// 4 s + v; variant v lies at (v mod 2, v / 2) of the 2 x 2 pattern. Each frame is
// (W + 1) x (box height + 1): the flat tile is the 97 x 49 diamond whose rows are 1, 5, ...
// 97, ... 5, 1 pixels wide, its edges shared with the neighbours. The hot spot is the top
// left of the box.
std::vector<Scene::Picture> terrain_frames(const std::string& kind, const Tile_Metrics& m);

}  // namespace world_art
