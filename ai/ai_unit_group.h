// A computer player's unit group: up to 40 member ids with a group type, the group's
// current action, a target with up to 19 further targets to attack, the point it gathers
// at and a waypoint path for its next attack. The tactical AI keeps its groups in a ring,
// refreshes each once per update and turns a group action into unit orders and commands.
//
// Per-game state: owned by its player's tactical AI.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "units/movement/kvo_path.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class VORSK_Tactical_AI;
class VORSK_Main_Decision_AI;

class AI_Unit_Group {
 public:
  static constexpr int32_t MAX_UNITS = 40, TARGET_SLOTS = 20, MAX_TARGETS = 19;
  enum Type : int32_t {
    LAND_ATTACK = 100, LAND_EXPLORE, BOAT_ATTACK, BOAT_EXPLORE, BOAT_TRANSPORT, BOAT_FISH, BOAT_TRADE,
    FORWARD_BUILDER, AIR_ATTACK, AIR_EXPLORE, AIR_TRANSPORT, MONK, LAND_TRADE, GATHERERS, BUILDERS
  };
  enum Action : int32_t {
    NO_ACTION = 0, IDLE, ATTACK, FOLLOW, PATROL, EXTERMINATE, EXPLORE, GATHER, FISH, TRADE, TRANSPORT,
    WAITING_FOR_TRANSPORT, TIGHT_GATHER, ENTERING_TRANSPORT, BEING_TRANSPORTED, STOP, GARRISON, UNNAMED,
    RANDOM_MOVE, GET_RELIC, RETURN_RELIC, TRY_TO_GET_RELIC
  };
  // KEEP_SIZE: formed at once by attack-now, the group is not refilled; a bit of its own, so
  // that such a group is not taken for one that retreated.
  enum Flag : uint32_t {
    ALL_IDLE = 1, REFRESHED = 2, SELECTED = 4, RETREATED = 8, KEEP_SIZE = 16, SEARCH_OK = 32, SEARCHING = 64
  };
  // A group that retreated or was formed at once keeps the size it has and stops the
  // deletion of surplus groups; it plans its attack even while attacks are not enabled.
  static constexpr uint32_t HOLDS_SIZE = RETREATED | KEEP_SIZE;

  AI_Unit_Group() = default;
  virtual ~AI_Unit_Group() = default;
  AI_Unit_Group(const AI_Unit_Group&) = delete;
  AI_Unit_Group& operator=(const AI_Unit_Group&) = delete;

  int add_unit(int32_t unit_id, uint32_t world_time);
  int remove_unit(int32_t unit_id);
  int has_unit(int32_t unit_id) const;
  int32_t get_unit(int32_t n) const;
  int add_target(int32_t target_id);
  int32_t get_target(int32_t n) const;
  static const char* group_type_name(int32_t type);
  static const char* group_action_name(int32_t action);
  const char* group_type_name() const { return group_type_name(type); }
  const char* group_action_name() const { return group_action_name(action); }
  bool is_attack_group() const { return type == LAND_ATTACK || type == BOAT_ATTACK || type == AIR_ATTACK; }
  bool is_transport_group() const { return type == BOAT_TRANSPORT || type == AIR_TRANSPORT; }

  // 1 keeps the group, 0 asks the tactical AI to dissolve it.
  int refresh(VORSK_Tactical_AI& tactical);
  int split_off_uncontained(VORSK_Tactical_AI* tactical);
  int is_gathered(VORSK_Tactical_AI& tactical);
  // 1 when the action's orders went out, 0 when the action needs no tasking.
  int task_group(VORSK_Tactical_AI& tactical, VORSK_Main_Decision_AI& main, int32_t action, int force);

  // The record as saved (the ring links are not): false, with the reader failed, when a
  // count or id list in it is out of bounds.
  void save(KVO_Byte_Writer& w) const;
  bool load(KVO_Byte_Reader& r);

  KVO_Path path{-1};
  AI_Unit_Group* next = nullptr;
  AI_Unit_Group* prev = nullptr;
  int32_t id = -1;
  int32_t tasked = 0;
  int32_t type = -1;
  int32_t spare_id = -1;
  std::array<int32_t, MAX_UNITS> unit_ids = filled<MAX_UNITS>(-1);
  int32_t unit_count = 0;
  int32_t launch_size = 0;
  int32_t action = NO_ACTION;
  int32_t target_id = -1;
  int32_t target_master_id = -1;
  std::array<float, 4> target_position{{-1.0f, -1.0f, -1.0f, 0.0f}};   // x, y, z
  std::array<float, 4> destination{{-1.0f, -1.0f, -1.0f, 0.0f}};       // x, y, z
  int32_t spare_value = 0;
  int32_t partner_group_id = -1, partner_group_type = -1;
  int32_t last_busy_time = 0;
  uint8_t gather_task_count = 0;
  int32_t target_count = 0;
  std::array<int32_t, TARGET_SLOTS> targets = filled<TARGET_SLOTS>(-1);
  int32_t spare_id2 = -1;
  int32_t last_add_time = 0;
  std::array<float, 3> centre{};   // x, z, y as objects give positions
  uint32_t flags = SEARCH_OK;
  std::array<int32_t, MAX_UNITS> member_busy_time{};
  std::array<float, 3> random_move_point{};   // x, z, y
  int32_t random_move_start_time = 0;   // sweeping the map: when last sent on; boarding: when begun
  int32_t retreat_count = -1;

 private:
  template <std::size_t N>
  static std::array<int32_t, N> filled(int32_t v) {
    std::array<int32_t, N> a;
    a.fill(v);
    return a;
  }
  void remove_slot(int32_t i);
};
