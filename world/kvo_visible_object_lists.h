// What each player sees now, by unit class, with small tile positions for the unit AI's
// target searches; and each player's discovered objects by category with a nearest search.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Map_Host;

// An entry of a visible-object vector: 8 bytes, as the unit AI reads them.
struct KVO_Visible_Entry {
  int32_t id;
  uint8_t size;  // footprint allowance in tiles; a query result holds its distance here
  uint8_t owner;
  uint8_t x, y;
};
static_assert(sizeof(KVO_Visible_Entry) == 8);

// An object's place in each player's vector of its class (-1: not in it). The object
// classes keep one of these.
struct KVO_Visible_Entry_Slots {
  std::array<int32_t, 16> index;
  KVO_Visible_Entry_Slots() { index.fill(-1); }
};

class KVO_Visible_Object_Lists {
 public:
  static constexpr int32_t result_list_count = 5;
  static constexpr int32_t result_list_room = 256;
  static constexpr int32_t max_query_radius = 15;

  // Classes 0..highest_class; at most 16 players (the visibility words' low bits).
  KVO_Visible_Object_Lists(int32_t player_count, int32_t highest_class);
  ~KVO_Visible_Object_Lists();
  KVO_Visible_Object_Lists(const KVO_Visible_Object_Lists&) = delete;
  KVO_Visible_Object_Lists& operator=(const KVO_Visible_Object_Lists&) = delete;

  // The object's visibility changed from old_mask to new_mask (unified visibility words):
  // it joins the vectors of the players who now see it and leaves those who no longer do.
  void update_visibility(int32_t id, int32_t owner, int32_t x, int32_t y, int32_t size, int32_t unit_class,
                         uint32_t old_mask, uint32_t new_mask, KVO_Visible_Entry_Slots& slots);
  // The object goes: it leaves every vector that holds its slots, whatever its visibility
  // word says. A loaded record may list it for players its word does not name, or under
  // another class; a vector left holding its slots would write through them later.
  void remove_entries(int32_t unit_class, KVO_Visible_Entry_Slots& slots);
  // The object moved to tile (x, y): its entries in every player's vector of its class take
  // the new tile, so searches find it where it stands.
  void move_entries(int32_t unit_class, int32_t x, int32_t y, const KVO_Visible_Entry_Slots& slots);
  // What the player sees within the radius (cut to 15) of (x, y) among the classes, into the
  // result list the owner's entry of owner_lists names (0..4). Gives the number found.
  int32_t find_visible(int32_t x, int32_t y, int32_t radius, int32_t player, const int32_t* classes,
                       int32_t class_count, std::span<const int8_t> owner_lists);

  std::span<const KVO_Visible_Entry> get_result(int32_t list) const {
    return {results[list].data(), static_cast<size_t>(result_counts[list])};
  }
  std::span<const KVO_Visible_Entry> get_entries(int32_t player, int32_t unit_class) const;
  int32_t get_capacity(int32_t player, int32_t unit_class) const;
  // The distance table: sight-circle radius of (dx, dy) for 0..31 each.
  static uint8_t distance(int32_t dx, int32_t dy);

  // The saved record: player and class counts (int32 each), then for every player and class
  // the vector's capacity and count (int16 each) and its entries (id int32, size, owner, x,
  // y bytes), in order. The order decides which target a search finds first, so it cannot
  // be rebuilt from the objects after a load.
  void write(KVO_Byte_Writer& out) const;
  // Reads the record into these empty lists, the entries' objects' slots given by slot_of
  // (null: no such object). False, the lists left empty, for a record of other counts, an
  // unknown object, an object listed twice, or one cut short.
  bool read(KVO_Byte_Reader& in, const std::function<KVO_Visible_Entry_Slots*(int32_t)>& slot_of);

 private:
  struct Vector {
    std::vector<KVO_Visible_Entry> entries;
    std::vector<KVO_Visible_Entry_Slots*> slots;  // each entry's object, to re-point on a move
    uint16_t capacity = 32;
  };
  Vector& vec(int32_t p, int32_t c) { return vectors[static_cast<size_t>(p) * classes + c]; }
  // Takes the slots' entry out of player p's vector that holds it (its class's first), the
  // last entry moved into its place.
  void remove_slot(int32_t p, int32_t unit_class, KVO_Visible_Entry_Slots& slots);
  int32_t players, classes;
  std::vector<Vector> vectors;
  std::array<std::array<KVO_Visible_Entry, result_list_room>, result_list_count> results{};
  std::array<int32_t, result_list_count> result_counts{};
};

extern KVO_Visible_Object_Lists* visible_object_lists;

// An entry of a location list: 8 bytes.
struct KVO_Location_Entry {
  int32_t id;
  uint8_t distance;  // written by find_nearest
  uint8_t zero;
  uint8_t x, y;
};
static_assert(sizeof(KVO_Location_Entry) == 8);

class KVO_Object_Location_Lists {
 public:
  KVO_Object_Location_Lists(KVO_Map_Host* host, int32_t player, int32_t categories);
  // Reads the saved record; null when it is damaged.
  static std::unique_ptr<KVO_Object_Location_Lists> read(KVO_Byte_Reader& in, KVO_Map_Host* host, int32_t player);
  void write(KVO_Byte_Writer& out) const;

  void add(int32_t id, int32_t category);
  // Index of the removed entry; -1 when absent or no such category; 0 for an empty category.
  int32_t remove(int32_t id, int32_t category);
  // Objects of listed prototypes on each tile of the list, under their list kind.
  void add_from_tiles(const class KVO_Tile_List& tiles);
  // The nearest entry by the octile distance; null when none.
  KVO_Location_Entry* find_nearest(int32_t x, int32_t y, int32_t ignored, int32_t category,
                                   const int32_t* excluded, int32_t excluded_count);

  int32_t get_category_count() const { return static_cast<int32_t>(lists.size()); }
  std::span<const KVO_Location_Entry> get_entries(int32_t category) const;

 private:
  struct List {
    std::vector<KVO_Location_Entry> entries;
    int32_t capacity = 32;
  };
  KVO_Map_Host* host;
  int32_t player;
  std::vector<List> lists;
};
