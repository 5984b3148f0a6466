// The engine player as the world's definitions see it before the players arrive: its world,
// number, attributes, prototype table and explored tiles. The player issue grows this class;
// the fields here keep their names.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class KVO_Game_World;
class KVO_Master_Static_Object;
class KVO_Static_Object;
class KVO_Object_List;
class KVO_Doppleganger_Visibility_List;

class KVO_Player {
 public:
  KVO_Player(KVO_Game_World* w, int16_t number);
  virtual ~KVO_Player();
  KVO_Player(const KVO_Player&) = delete;
  KVO_Player& operator=(const KVO_Player&) = delete;

  // Whether the player has explored tile (x, y) (its visible map); the visibility maps
  // replace this body.
  virtual bool is_tile_explored(int32_t, int32_t) { return explore_all; }
  // Prototype id of the player's table, or none outside it or for an empty entry.
  KVO_Master_Static_Object* get_master(int32_t id) const;

  // The player's objects: the active list (stepped every world step), the resting list (not
  // stepped) and the ghost list (stepped by the world). add_object gives the list position.
  virtual int32_t add_object(KVO_Static_Object* object, int sleeping, int doppleganger);
  virtual void remove_object(KVO_Static_Object* object, int sleeping, int doppleganger, int32_t position);
  void make_lists();
  virtual void set_attribute(int16_t n, float value);
  virtual void add_attribute(int16_t n, float delta, int gathered = 0);
  void unselect_object(KVO_Static_Object* object);
  virtual void notify(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
  virtual bool is_computer_player() const { return player_type == 3; }
  int32_t get_color_id() const { return color; }

  // What technology effects do to the player. The prototype operations work on prototype id
  // alone when it is in the table, else on every prototype of unit class c (none for c < 0);
  // the player's objects of those prototypes follow once the players own objects.
  virtual void set_master_attribute(int16_t id, int16_t unit_class, float value, uint8_t code);
  virtual void add_master_attribute(int16_t id, int16_t unit_class, float value, uint8_t code);
  virtual void multiply_master_attribute(int16_t id, int16_t unit_class, float value, uint8_t code);
  virtual void modify_resource(int16_t attribute, float amount, int add);
  virtual void multiply_resource(int16_t attribute, float factor);
  virtual void set_master_enabled(int16_t id, uint8_t flag);
  // Prototype old becomes a copy of prototype new (the upgrade keeps old's identity).
  virtual void upgrade_master(int16_t old_id, int16_t new_id);
  // The game player's research state, for the research commands of effects; none here.
  virtual class VORSK_Research_Changes* research_changes() { return nullptr; }

  KVO_Game_World* world;
  int16_t player_number;
  uint8_t player_type = 1;   // 1 human, 2 Gaia, 3 computer
  int16_t civilization = 0;
  // Attributes: 0..3 are Food, Carbon, Ore and Nova.
  std::vector<float> attributes;
  // The player's copies of its civilisation's prototypes, indexed by prototype id.
  std::vector<std::unique_ptr<KVO_Master_Static_Object>> masters;
  uint8_t explore_all = 0;
  // The watch list outlives the object lists, whose objects leave it as they go.
  std::unique_ptr<KVO_Doppleganger_Visibility_List> ghost_watch_list;
  std::unique_ptr<KVO_Object_List> objects, sleeping_objects, doppleganger_objects;
  int32_t color = 1;   // 1..6
  // Stance toward each player number: 0 ally, 1 neutral, 3 enemy.
  std::array<uint8_t, 9> stances{{1, 1, 1, 1, 1, 1, 1, 1, 1}};
  bool is_ally(int32_t n) const { return n >= 0 && n < 9 && stances[size_t(n)] == 0; }
  // The player values set by the player-values commands; the seventh (a byte) asks
  // formations to match speeds before they merge.
  std::array<int32_t, 5> player_values{{2, 2, 10, 3, 1}};
  float player_value_6 = 7.0f;
  int32_t player_value_7 = 0;
};
