// The map view on its own, for looking at it before the Game Screen exists: the default
// world's data read from a game folder, a map of every loaded terrain with hills of several
// heights (so every slope shape and blend shows), one player whose sight covers part of it,
// and a view drawing into an off-screen area. skarn-tool's map picture, the view's tests and
// its benchmark use it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

class KVO_Draw_Area;
class KVO_Draw_System;
class KVO_Map;
class KVO_Player;
class KVO_Static_Object;
class VORSK_World;
class view;

// Fills a new grid of width x height with the loaded terrains and hills; the same seed
// gives the same map.
void view_make_review_map(KVO_Map& map, int32_t width, int32_t height, uint32_t seed);

class View_Review {
 public:
  // data_dir holds the archives, kelvor.dat and the nine terrain tables. The view is
  // width x height; sight: 0 everything seen, 1 a circle seen and a ring explored around it.
  View_Review(KVO_Draw_System* system, const std::string& data_dir, int32_t width, int32_t height,
              int32_t map_size, int32_t sight);
  ~View_Review();
  View_Review(const View_Review&) = delete;
  View_Review& operator=(const View_Review&) = delete;

  bool ok() const { return error.empty(); }
  std::string error;

  // Places count objects of the player's prototypes that have pictures (units and
  // buildings by turns) on dry tiles near (x, y), from the seed; gives them.
  std::vector<KVO_Static_Object*> place_objects(int32_t count, float x, float y, float spread, uint32_t seed);

  // Sight of the player: tiles within `seen` of (x, y) visible, within `explored` explored.
  void set_sight(float x, float y, float seen, float explored);
  void draw();
  // FNV-1a of the view's pixels, row by row.
  uint64_t checksum() const;
  // Writes the view's pixels as an 8-bit BMP with the game palette.
  bool write_bmp(const std::string& path) const;

  std::unique_ptr<VORSK_World> world;
  KVO_Player* player = nullptr;
  std::unique_ptr<KVO_Draw_Area> area;
  std::unique_ptr<view> map_view;
  platform::Palette_Entries palette{};
  std::array<uint8_t, 256> shadow{};   // what shadow pixels turn the ground into
  int32_t width = 0, height = 0;
  std::vector<std::string> opened_archives;  // closed again by this review alone
};
