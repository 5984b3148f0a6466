// The game layer's building (type code 80): a foundation that becomes a site and then a
// finished building whose hit points grow with the work, completion effects, up to four
// parts of one main building, wall connections, gates that open for allies, a gather point,
// a garrison that heals and is expelled at 20 %, deletion with refund, salvage piles, the
// dormant state, three extra action stacks, the production queue and putting units outside.
//
// Saved record: the game unit's, then full sight (1), build progress (float), plan id (4),
// owner colour (1), placement variant (1; a spare byte that was always 0 before, so an older
// save reads variant 0, the frame its buildings showed), spare value (4), second clock (4),
// held class-28 count (4, read then set to 0), spare count (4, read then set to 0), gather
// point flag (4), x, y, z (floats), target id (4), target value (2), foundation (1), command
// pending (4), parent id (4), four part ids (4 each), stack result (1), second stack,
// research stack, queue capacity n (2) and n entries of (prototype id 2, count 2), entry
// count (2), total (2), production enabled (1), production stack, gate part positions
// (2 x 12), gate lock (4), positions pending (4), close timer (float), pending terrain (1),
// dormant (1), terrain overlay (1), then the queue's change counter (1), waiting flag (1) and
// block reason (2). The held releasing count is not saved: held units re-enter after loading
// and count again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "objects/kvo_object_list.h"
#include "objects/vorsk_combat_object.h"

class VORSK_Master_Building_Object;
class VORSK_Building_Object;
class KVO_Action;
class KVO_Action_List;

// The game actions a building makes of itself (production and research) and reads the
// progress of. The game action family fills these; each may be empty, and a building then
// makes no such action (tests fill them with their own).
struct VORSK_Building_Actions {
  // (building, prototype id, request tag, pay flag): a new production action, or none.
  KVO_Action* (*make_produce)(VORSK_Building_Object* building, int16_t prototype_id, int32_t request_tag,
                              int32_t pay) = nullptr;
  // (building, research id, request tag): a new research action, or none.
  KVO_Action* (*make_research)(VORSK_Building_Object* building, int16_t research_id, int32_t request_tag) = nullptr;
  // The production action's prototype id and progress (percent).
  void (*production_progress)(KVO_Action* action, int16_t& out_prototype_id, int16_t& out_progress) = nullptr;
  // The research action's research id and progress (percent).
  void (*research_progress)(KVO_Action* action, int16_t& out_research_id, int16_t& out_progress) = nullptr;
};
VORSK_Building_Actions& vorsk_building_actions();

class VORSK_Building_Object : public VORSK_Combat_Object {
 public:
  static constexpr uint8_t TYPE_CODE = 80;   // VORSK_OBJECT_TYPE_BUILDING
  static constexpr int16_t QUEUE_LIMIT = 15;
  static constexpr int16_t QUEUE_GROW = 10;
  // Block reasons reported for a waiting queue.
  static constexpr int16_t BLOCK_POPULATION_LIMIT = 32;
  static constexpr int16_t BLOCK_NO_ROOM = 4;

  struct Queue_Entry {
    int16_t prototype_id = -1;
    int16_t count = 0;
  };
  struct Gate_Position {
    float x = 0, y = 0, z = 0;
  };

  VORSK_Building_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z, int flag,
                        int32_t plan_id = -1);
  VORSK_Building_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag);

  // ---- the operation table, in slot order ----
  ~VORSK_Building_Object() override;
  bool is_covered(int with_allies) override;
  void remove_from_world() override;
  void draw(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t view_flags) override;
  void draw_lower_layers(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t excluded_layer) override;
  void draw_top_layer(KVO_Draw_Area* area, int32_t sx, int32_t sy) override;
  int update() override;
  void rebuild_after_load() override;
  void save(KVO_Byte_Writer& out) override;
  float set_position(float x, float y, float z) override;
  void set_sprite(KVO_Sprite* s) override;
  void change_owner(KVO_Player* new_owner) override;
  void set_attribute(float value, uint8_t code) override;
  void change_master(KVO_Master_Static_Object* m) override;
  void replace_master(KVO_Master_Static_Object* m) override;
  void set_state(uint8_t s) override;
  void kill() override;
  void take_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                   KVO_Static_Object* attacker) override;
  void rotate_facet(int32_t n) override;
  bool add_hit_points(float amount) override;
  void on_diplomacy_changed(int32_t player, int stance) override;
  void stop_actions() override;
  KVO_Static_Object* create_dead_object() override;
  void increment_hold_count() override;
  void add_contained(KVO_Static_Object* unit) override;
  void remove_contained(KVO_Static_Object* unit) override;
  void reveal_sight(KVO_Player* p, int footprint, int32_t radius, int32_t shape_variant) override;
  void hide_sight(KVO_Player* p, int footprint, int32_t radius, int32_t shape_variant) override;
  float get_damage_factor(KVO_Static_Object* target) override;
  bool has_actions() override;
  int32_t get_contained_count() override;
  float get_distance_to_footprint(float x, float y, float factor, float divisor) override;
  int32_t get_gate_lock() override { return gate_lock; }
  void set_gate_lock(int32_t value) override;
  int32_t is_passable_for(int32_t player) override;
  int32_t get_part_id(int32_t i) override;
  void update_facet() override;
  void delete_by_owner() override;
  int get_action_progress(int16_t& out_type, int16_t& out_value1, int16_t& out_value2, uint8_t& out_flag) override;
  int repair_paid(float amount, KVO_Player* payer, int pass_on) override;
  void load(KVO_Byte_Reader& in, KVO_Game_World* world) override;
  int setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;
  // Placeholders of the engine's table that the players and the commands already call.
  bool add_construction_progress(float seconds) override;
  int place_object_outside(KVO_Static_Object* unit, float x = -1.0f, float y = -1.0f) override;

  // ---- added operations, in slot order ----
  virtual void remove_building_storage();
  virtual void add_building_storage();

  // ---- construction ----
  // Construction percent: progress x 100 / construction time (100 when the time is 0 or the
  // building is not under construction).
  int32_t get_construction_percent();
  // A foundation becomes a building site.
  void start_construction();
  // Removes, with full refund, the foundations that overlap this building.
  void remove_overlapping_foundations();
  // Refund by the deletion rule, then hit points 0 (a foundation is killed).
  void refund_and_remove();
  // Whether other units stand in the footprint (the build action waits for them to leave).
  bool has_units_in_footprint(KVO_Static_Object* except);
  // The main building of a part, else itself.
  VORSK_Building_Object* main_building();
  // The construction time: the prototype's training time.
  float construction_time() const;

  // ---- putting units outside ----
  bool find_exit_spot(KVO_Master_Static_Object* unit_master, float& x, float& y);
  bool try_exit_spot(KVO_Master_Static_Object* unit_master, float x, float y, float dw, float dl,
                     int32_t& best_count, float& out_x, float& out_y);

  // ---- the production queue ----
  // 1 when at least one unit was queued; 0 when refused (full queue, bad count or prototype,
  // nothing affordable).
  int add_to_queue(int16_t prototype_id, int16_t count);
  int remove_from_queue(int16_t prototype_id, int16_t count);
  int remove_queued_unit(int32_t n);
  int16_t get_queued_unit(int32_t n) const;
  void pop_finished_unit();
  void clear_queue();
  int get_current_production(int16_t& out_prototype_id, int16_t& out_progress);
  int32_t get_extra_projectile_count();
  // Serving the queue, once per update.
  void serve_queue();
  // Whether this building trains the prototype (the owner has it and it names this
  // building's prototype as its maker).
  bool trains_prototype(int16_t prototype_id) const;

  // ---- research, gates, walls, terrain, dormancy, holding ----
  bool start_research(int16_t research_id, KVO_Player* player);
  void update_connections(bool recurse);
  void set_footprint_terrain(int16_t terrain);
  void set_dormant(uint8_t flag);
  bool can_hold_prototype(KVO_Player* player, int16_t prototype_id, bool allies);
  void update_gate();
  // What stands in the gateway between the two parts (at most 25): neither walls, gates nor
  // buildings, nor Gaia's standing objects.
  std::vector<KVO_Static_Object*> objects_in_passage();
  // The part-aware take_damage (the last argument: a part may pass the hit on).
  void take_damage_from(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                        KVO_Static_Object* attacker, bool pass_on);

  VORSK_Master_Building_Object* building_master() const;

  // ---- fields, in the order of the design ----
  int32_t spare_value = 0;
  uint8_t stack_result = 0;
  std::unique_ptr<KVO_Action_List> second_stack;
  std::unique_ptr<KVO_Action_List> research_stack;
  int32_t held_worker_count = 0;
  VORSK_Building_Object* parent_building = nullptr;
  std::array<VORSK_Building_Object*, 4> parts{};
  int32_t second_clock = 0;
  std::vector<Queue_Entry> queue_entries;   // queue_capacity entries, the first queue_entry_count in use
  int16_t queue_capacity = 0;
  int16_t queue_entry_count = 0;
  int16_t queue_total = 0;
  uint8_t production_enabled = 1;
  std::unique_ptr<KVO_Action_List> production_stack;
  uint8_t queue_changes = 0;
  uint8_t production_waiting = 0;
  int16_t block_reason = -1;
  int32_t held_class28_count = 0;
  int32_t spare_count = 0;
  int32_t held_releasing_count = 0;
  int32_t has_gather_point = 0;
  float gather_x = 0, gather_y = 0;
  float gather_z = 0;
  int32_t gather_target_id = -1;
  int16_t gather_target_value = -1;
  KVO_Object_Linked_List::Node* world_list_entry = nullptr;   // among the world's prototype-276 buildings
  float build_progress = 0;
  uint8_t placement_variant = 0;   // saved, so a site loaded mid-build still finishes on it
  uint8_t is_foundation = 0;
  int32_t command_pending = 0;
  uint8_t terrain_overlay = 0;
  std::array<Gate_Position, 2> gate_part_position{};
  int32_t gate_positions_pending = 1;
  float gate_close_timer = 0;
  uint8_t pending_terrain = 255;
  uint8_t dormant = 0;
  int32_t plan_id = -1;
  uint8_t owner_colour = 0;
  uint8_t full_sight = 0;
  bool ghost_entry = false;   // listed in the owner's ghost visibility list
  uint8_t not_saved = 0;      // left out of scenario files (not in saved games)

 protected:
  void clear_building_fields();
  void make_stacks();
  void clear_stacks();
  // Part ids between load and rebuild: id + 1, 0 none.
  int64_t loaded_parent_id = 0;
  std::array<int64_t, 4> loaded_part_ids{};
  // Grows the entry array by QUEUE_GROW; false (and unchanged) when memory runs out.
  bool grow_queue();
  void withdraw_block_reason();
  // The first entry went: a reported block is withdrawn and the unit in production abandoned.
  void abandon_production();
  void refund_entry(int16_t prototype_id, int16_t count);
  void game_notify(int event, int32_t a, int32_t b = 0, int32_t c = 0);
  void complete();
  void on_destroyed();
  void expel_garrison();
  void once_a_second(int32_t seconds);
  void animate_site();
  // Paints the terrain under the footprint, whoever sees it.
  void paint_footprint(int16_t terrain);
  // The owner's ghost visibility list: entered by the listing rule (not for classes 34 and
  // 36, foundations, concealed prototypes, parts of a main building that is no gate).
  void enter_ghost_list();
  void leave_ghost_list();
  // The owner's unit visibility list, which watches a dormant building for it.
  void enter_unit_visibility_list();
  void leave_unit_visibility_list();
  // The world's list of prototype-276 buildings.
  void enter_world_list();
  void leave_world_list();
  // The tiles of the footprint linked to the building's tile (a building on the map, no
  // part), or cleared.
  void set_footprint_links(bool linked);
  // The completion research goes when the last building of this prototype does.
  void withdraw_completion_research();
};
