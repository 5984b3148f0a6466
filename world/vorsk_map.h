// The game's map: the engine map with this game's rules on top. Water stays off slopes and
// gets a shore; cliffs are drawn on a grid of 3 x 3 tile cells from a table of cliff pieces;
// random maps choose their built-in script by map type.
//
// The cliff cursor lives while one cliff stroke is drawn; the cliff table is fixed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/kvo_map.h"

// The script of a map type: types with a built-in script give its name and the id of its
// 'bina' resource; any other type reads "<name>.rms" from its file (resource -1).
struct VORSK_Map_Script {
  std::string file;
  int32_t resource = -1;
};
VORSK_Map_Script vorsk_map_script_for_type(int32_t map_type, const char* name);
// The map types with a built-in script, in the order of their codes.
std::vector<int32_t> vorsk_built_in_map_types();

class VORSK_Game;
struct Random_Map_Settings;
// What a map script reads of the game's settings.
Random_Map_Settings random_map_settings(VORSK_Game& game);

// One cell combination of the cliff table: its piece (prototype and frame, an optional second
// choice) and where the piece stands in the cell.
struct VORSK_Cliff_Piece {
  int32_t prototype = -1, frame = -1, second_prototype = -1, second_frame = -1;
  std::array<int32_t, 4> sides{};
  float x = 0, y = 0;
};

class VORSK_Map : public KVO_Map {
 public:
  static constexpr int32_t FIRST_CLIFF = 264, LAST_CLIFF = 273;
  static constexpr int32_t SHORE = 2, WET_SHORE = 37;

  VORSK_Map(KVO_Byte_Reader& in, const Sound_Table& sounds, KVO_Game_World* world, int flag);
  VORSK_Map(const char* border_file, const char* terrain_file, int16_t tile_width, int16_t tile_height,
            int16_t elevation_step, const Sound_Table& sounds, KVO_Game_World* world);
  explicit VORSK_Map(KVO_Game_World* world);

  // ---- slots of the engine map ----
  void paint_terrain_square(int32_t x, int32_t y, int32_t radius, int32_t terrain) override;
  void paint_terrain_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brush, int32_t terrain) override;
  void paint_elevation_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brush,
                            int32_t elevation) override;
  bool place_cliff(int32_t x, int32_t y, int32_t size, int32_t remove_flag) override;
  void place_cliff_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size, int32_t flag) override;
  void paste_clipboard_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  // Size (negative: the current one), the script name without ".rms", unused, and the
  // player count for the run (0: the world's own).
  int generate_random_map(int32_t width, int32_t height, const char* script, int32_t unused,
                          int32_t player_count) override;
  // Set while the Scenario Editor makes a map: its maps take the fixed seed, so one type and
  // size always gives the same map to start editing from.
  static inline bool editor_generation = false;
  static constexpr int32_t EDITOR_SEED = 14;
  int run_random_map_controller(KVO_Game_World* world, int32_t map_type, int32_t player_count) override;
  // ---- slots of its own (15-17) ----
  virtual void remove_cliff(int32_t cell_x, int32_t cell_y);
  virtual void delete_objects_of_type_in_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t type_code);
  virtual void delete_objects_of_type(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t type_code);

  // ---- water ----
  static bool is_water(int32_t terrain) { return terrain == 1 || terrain == 4 || terrain == 22 || terrain == 23; }
  // Whether the tile's eight neighbours are all flat (tiles outside the map count as flat).
  bool neighbours_flat(int32_t x, int32_t y);
  void remove_water_from_slopes(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void smooth_water(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t terrain);
  void shore_pass(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t terrain);

  // ---- cliffs ----
  static int32_t cliff_index(int32_t s0, int32_t s1, int32_t s2, int32_t s3) {
    return 64 * (s0 + 1) + 16 * (s1 + 1) + 4 * (s2 + 1) + (s3 + 1);
  }
  const VORSK_Cliff_Piece& cliff_entry(const std::array<int32_t, 4>& s) const {
    return cliff_table[size_t(cliff_index(s[0], s[1], s[2], s[3]))];
  }
  // The cell's piece and its side values (all 0 without a piece).
  KVO_Static_Object* find_cliff_object(int32_t cx, int32_t cy, std::array<int32_t, 4>& sides);
  KVO_Static_Object* place_cliff_piece(int32_t cx, int32_t cy, const std::array<int32_t, 4>& sides);
  // Joins side `side` of the cell with value v (0: chosen here), keeping side `kept` (-1
  // none); the value the side got.
  int32_t join_cliff(int32_t cx, int32_t cy, int32_t side, int32_t v, int32_t kept);
  void remove_cliff_side(int32_t cx, int32_t cy, int32_t side);
  bool cell_on_map(int32_t cx, int32_t cy) const {
    return cx >= 0 && cy >= 0 && 3 * cx + 2 < width && 3 * cy + 2 < height;
  }

  std::array<VORSK_Cliff_Piece, 256> cliff_table{};
  // The cliff cursor; -1 means none.
  int32_t last_cell_x = -1, last_cell_y = -1, cell_x = -1, cell_y = -1, last_side = -1;
  // The script the last generation ran (file name and resource id).
  VORSK_Map_Script last_script;
  // The generation log of the last script run.
  std::vector<std::string> last_log;

 private:
  void setup_cliffs();
  void delete_cliff_piece(KVO_Static_Object* piece, int32_t cx, int32_t cy);
};
