// Fog-of-war ghosts: the object a player keeps of another object it saw and no longer sees,
// standing where the source stood and looking as it looked, gone when the player sees the
// place again; and each player's watch list of its own objects whose leaving sight leaves
// ghosts with the players who lost it.
//
// Saved record: the animated object's, then source id (4; without a source -1 - owner
// number), mini-map mode (1), four bytes from the mini-map colour (colour, footprint kind,
// remove flag, low byte of the source id; a reader keeps the first), source prototype id (4,
// -1 none), source owner number (4), hidden-from mask (4), footprint kind (1).
#pragma once

#include <vector>

#include "objects/kvo_animated_object.h"

class KVO_Doppleganger_Object : public KVO_Animated_Object {
 public:
  KVO_Doppleganger_Object(KVO_Master_Static_Object* ghost_master, KVO_Player* p, float x, float y, float z, int flag,
                          KVO_Static_Object* source);
  KVO_Doppleganger_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag);

  int update() override;
  void save(KVO_Byte_Writer& out) override;
  void load(KVO_Byte_Reader& in, KVO_Game_World* world) override;
  void rebuild_after_load() override;
  void draw(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t view_flags) override;
  // Operations this class adds.
  virtual void setup_from_object(KVO_Master_Static_Object* ghost_master, KVO_Player* p, float x, float y, float z,
                                 KVO_Static_Object* source);
  virtual void merge_ghosts();
  int setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;

  KVO_Player* source_owner = nullptr;
  KVO_Master_Static_Object* source_master = nullptr;
  int32_t source_owner_number = 0;
  uint32_t* visibility_cell = nullptr;
  uint32_t seen_bits = 0;
  uint32_t hidden_from = 0;   // bit n: not drawn for player n
  uint8_t minimap_mode = 0;
  uint8_t minimap_colour = 0;
  uint8_t footprint_kind = 0;
  uint8_t remove_pending = 0;
  int32_t source_id = -1;

 private:
  void clear_ghost_fields();
  void copy_from_source(KVO_Static_Object* s);
  uint32_t read_cells() const;
  int32_t loaded_source = -1;
  int32_t loaded_master = -1;
};

// A ghost of the source object for player p through its ghost prototype (243); null when the
// player has none.
KVO_Static_Object* make_ghost_for(KVO_Player* p, KVO_Static_Object* source);

// One player's watched objects: what each watches (its tile's visibility cell), the value
// seen last and its id.
class KVO_Doppleganger_Visibility_List {
 public:
  static constexpr int32_t GROW = 30;
  KVO_Doppleganger_Visibility_List(KVO_Player* p, int32_t capacity);
  int add(KVO_Static_Object* object, uint32_t* cell);
  int remove(KVO_Static_Object* object);
  // Points the object's entry at its cell and takes the cell's word as seen: a loaded object
  // is listed before it is on the map, when it has no cell yet.
  int watch(KVO_Static_Object* object, uint32_t* cell);
  void update();
  void grow(int32_t n);

  struct Entry {
    KVO_Static_Object* object = nullptr;
    uint32_t* watched = nullptr;
    uint32_t seen = 0;
    int32_t id = -1;
  };
  KVO_Player* player;
  int32_t capacity = 0;
  int32_t count = 0;
  std::vector<Entry> entries;
};

// A loaded object that stopped living with ghost mode 2 takes its watch entry again: the
// lists are not saved, and without the entry its ghosts would never be made.
void watch_again_after_load(KVO_Static_Object* object);

// The watch lists as a load of the world's saved game makes them, for the loaded game and
// for the game that saved, so that both go on alike: no save holds the lists. Entries of
// objects gone are dropped, the rest listed by id, each watching its object's cell with the
// word its last update read: the cell's word less the sight of the living ghosts that update
// made after reading the entry (where a world's ghosts have sight, a ghost shows its own place
// and goes at its first update; the default world's see nothing).
void settle_watch_lists(KVO_Game_World& world);

// The watch list of a player (made on first use) and the players' visibility bits, until the
// players keep them: player n's own bit is bit n of each half of a cell.
KVO_Doppleganger_Visibility_List* watch_list_of(KVO_Player* p);
