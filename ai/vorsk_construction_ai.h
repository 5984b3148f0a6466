// The construction module of a computer player: where it wants its buildings. It reads an
// optional city plan (".cty": building places relative to the player's command centre),
// places the plan round that building, answers whether the plan has a free place for a
// building, marks places used or failed, and hands every other search to the information
// module's placement search.
//
// City plan lines: "x y z sizex sizey third masterid name", "//" comment lines. A line over 255
// characters, without all eight fields or with a number that is not finite is skipped and
// logged; names are cut to 63 characters; at most 1,000 places are kept.
//
// Saved record: int32 plan count n; plan name (int32 length + bytes); float32 origin x, y, z;
// int32 map width, height; n places, each its name (int32 length + bytes) and int32 master,
// object, second object, float32 x, y, z, size x, size y, third, int32 spare, state, occupant,
// count; int32 found count m and m places alike.
//
// Per-game state: lives inside its player's main decision AI.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/vorsk_information_ai.h"
#include "ai/vorsk_tactical_ai.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Static_Object;
struct KVO_Build_List_Item;

struct KVO_Plan_Item {
  int32_t master = -1;
  int32_t object_id = -1, second_object_id = -1;
  std::string name;   // at most 63 characters
  float x = 0, y = 0, z = 0, size_x = 0, size_y = 0, third = 0;
  int32_t spare = 0, state = 0, occupant = 0, count = 0;
};

class VORSK_Construction_AI : public VORSK_AI_Member {
 public:
  static constexpr int32_t MAX_ITEMS = 1000, LONGEST_ITEM_NAME = 63, LONGEST_LINE = 255, WALL = 72;
  explicit VORSK_Construction_AI(int32_t player);

  // The plan from "<AI folder><name>.cty" (plain names only, or that path itself), from a
  // temporary file this program wrote (see remember_own_temp_file), which is deleted once
  // read, or from a file of the private folder this program wrote (a scenario's embedded plan). "NONE" and an
  // empty name ("NULL") load nothing and succeed; a file that cannot be read gives 0.
  int load_city_plan(const std::string& name, int32_t width, int32_t height, float x, float y, float z);
  // Reads plan lines (the text of a plan file); gives the lines skipped.
  int32_t read_plan_text(std::string_view text);
  void set_origin(int32_t width, int32_t height, float x, float y, float z);
  bool origin_valid() const;
  int has_free_place(const KVO_Build_List_Item& item) const;
  // A place for the item: a dock near the origin, else the information module's search, which
  // may need more calls (placement_in_progress) before it gives a place or fails.
  std::optional<VORSK_Information_AI::Placed_Site> find_placement(KVO_Build_List_Item& item, int32_t builder,
                                                                  uint32_t start_time);
  bool placement_in_progress() const { return search.phase == 1; }
  // Walks the tiles of a wall segment from one end to the other, a step in x and in y at a
  // time, asking at each tile centre whether the player may place a wall there: unexplored
  // tiles count as unseen, free ones as missing wall. Gives the answer at the end tile.
  int32_t count_line_tiles(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t& unseen, int32_t& missing) const;
  void building_placed(KVO_Static_Object* o, int32_t value);
  KVO_Plan_Item* find_item(float x, float y);
  int32_t release_item_at(float x, float y, int decrement);
  void add_to_item(float x, float y, int32_t n);
  void take_from_item(float x, float y, int32_t n);
  void save(KVO_Byte_Writer& w) const;
  bool load(KVO_Byte_Reader& r);

  // Temporary files this program wrote for a plan (exact paths); only these are ever deleted.
  static void remember_own_temp_file(const std::string& path);
  static bool is_own_temp_file(const std::string& path);

  std::vector<KVO_Plan_Item> plan, found;
  std::string plan_name;
  float origin_x = -1.0f, origin_y = -1.0f, origin_z = -1.0f;
  int32_t map_width = -1, map_height = -1;
  int32_t result = 0;
  std::vector<std::string> log;   // the lines skipped, as logged
  // The building search under way, for the item of that uID; not saved: a loaded game searches anew.
  VORSK_Information_AI::Placement_Request search;
  int32_t search_item = -1;
};
