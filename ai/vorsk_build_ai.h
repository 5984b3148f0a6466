// The build module of a computer player: its build list, an ordered list of things to build
// filled by the rule scripts' build actions, walked by the tactical module for the next thing
// it can build, and told when buildings are placed, finished or lost. Each item counts its
// attempts and skips, so that what cannot be built yet is passed over for a while.
//
// Saved record: int32 uID counter; the build list name, last-finished, current and next item
// names (each int32 length + bytes, at most 256 kept); int32 current uID; int32 item count;
// per item its name (int32 length + bytes, at most 63 kept), int32 Type, gID, uID, float32 x,
// y, z, size x, size y, third size, int32 skip, Cat, inProg, built, bldAtt, bldFrom, three
// spares, spare, #blds, cap, skipCy, uint8 permSkip, int32 value; then 1,500 int32 requested
// counts (one per master id 0 to 1,499), int32 requested total, int32 spare.
//
// Per-game state: lives inside its player's main decision AI.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/vorsk_tactical_ai.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Static_Object;

struct KVO_Build_List_Item {
  int32_t type = -1;
  int32_t object_id = -1;   // gID
  int32_t unique_id = 0;    // uID
  std::string name;         // at most 63 characters
  float x = -1.0f, y = -1.0f, z = -1.0f;
  float size_x = 3.0f, size_y = 3.0f, size_z = 1.0f;
  int32_t skip = 0;
  int32_t category = 0;
  int32_t in_progress = 0;
  int32_t built = 0;
  int32_t attempts = 0;     // bldAtt
  int32_t built_from = -1;  // bldFrom
  std::array<int32_t, 3> spares{{-1, -1, -1}};
  int32_t spare = 0;
  int32_t built_count = 0;  // #blds
  int32_t cap = -1;
  int32_t skip_cycles = 0;
  uint8_t permanent_skip = 0;
  int32_t value = 0;
};

class VORSK_Build_AI : public VORSK_AI_Member {
 public:
  static constexpr int32_t MASTERS = 1500, LONGEST_NAME = 256, LONGEST_ITEM_NAME = 63;
  // More items than this in a saved game is damage: the scripts add one per building master.
  static constexpr int32_t MAX_LOADED_ITEMS = 10000;
  explicit VORSK_Build_AI(int32_t player);

  int add_item(int32_t category, int32_t master, int32_t built_from, int32_t cap, int32_t value);
  // Buildings only, once per master until the request is finished.
  int add_build_request(int32_t master, int32_t value);
  int32_t requested_count(int32_t master) const;
  int32_t count_items(int32_t master, int32_t category) const;
  // The build list as log lines, the first "Build list '<name>':".
  std::vector<std::string> build_list_lines() const;
  void log_build_list() const;
  KVO_Build_List_Item* next_item_to_build(int32_t category);
  int object_created(KVO_Static_Object* o, bool quiet);
  int building_finished(KVO_Static_Object* o, int32_t unique_id);
  int object_removed(int32_t id);
  // A build command's outcome: codes 1 to 7 and 10 are failures, 8 an object in the way.
  void placement_result(int32_t code, int32_t object_id, float x, float y, int32_t unique_id, int32_t builder);
  // The uID of the item of that master whose build command is out, or -1.
  int32_t unique_id_in_progress(int32_t master) const;
  void save(KVO_Byte_Writer& w) const;
  bool load(KVO_Byte_Reader& r);

  std::vector<KVO_Build_List_Item> items;   // in list order
  int32_t unique_counter = 0;
  std::string list_name, last_finished = "None", current_name = "None", next_name = "None";
  int32_t current_unique_id = -1;
  std::vector<int32_t> requested = std::vector<int32_t>(MASTERS, 0);
  int32_t requested_total = 0;
  int32_t game_spare = 0;
  // Set by a marker item for the tactical module to read.
  int32_t marker_flag = 0;

 private:
  // Whether the city plan leaves a place for the item; the search for the spot itself is the
  // tactical module's, once the item is chosen.
  bool has_place(const KVO_Build_List_Item& item) const;
  bool affordable(int32_t master) const;
};
