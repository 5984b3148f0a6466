// A player's victory conditions: objectives in groups (any one group whose objectives are
// all met, or void, wins) and score records that turn player attributes into points.
//
// Saved form (little-endian, compressed stream): version float 2.0 (only where the caller
// says the record has one); objective count (int32); victory state (8); per objective kind
// (8), prototype (32), player number (32, -1 none), x0, y0, x1, y1 (floats), count, amount
// (32), object id, second object id (32, -1 none), group, allies flag, state (8 each);
// from version 1 the score total and the record count (32 each), from version 2 two further
// values (32 each); per score record kind, state (8), attribute, step, points, current
// points (32), id, category (8), measured value (float), from version 2 the second attribute
// (32) and the second measured value (float). Records read back come in reversed order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KVO_Player;
class KVO_Static_Object;

enum : uint8_t {
  OBJECTIVE_CAPTURE = 0, OBJECTIVE_CREATE = 1, OBJECTIVE_DESTROY = 2, OBJECTIVE_DESTROY_COUNT = 3,
  OBJECTIVE_BRING_TO_AREA = 4, OBJECTIVE_BRING_TO_OBJECT = 5, OBJECTIVE_ATTRIBUTE = 6, OBJECTIVE_EXPLORE = 7,
  OBJECTIVE_CREATE_IN_AREA = 8, OBJECTIVE_DESTROY_ALL = 9, OBJECTIVE_DEFEAT_PLAYER = 10, OBJECTIVE_TEAM_SCORE = 12,
  OBJECTIVE_RESEARCH = 100,
};
// Objective and victory states.
enum : uint8_t { OBJECTIVE_OPEN = 0, OBJECTIVE_FAILED = 1, OBJECTIVE_MET = 2, OBJECTIVE_VOID = 3 };

struct KVO_Victory_Objective {
  uint8_t kind = 0;
  int32_t prototype = -1;
  KVO_Player* player = nullptr;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int32_t count = 0;
  int32_t amount = 0;
  KVO_Static_Object* object = nullptr;
  KVO_Static_Object* second_object = nullptr;
  uint8_t group = 0;
  uint8_t allies = 0;
  uint8_t state = OBJECTIVE_OPEN;
  uint8_t visited = 0;
};

struct KVO_Score_Record {
  uint8_t kind = 255;
  uint8_t state = 0;
  uint8_t id = 0;
  uint8_t category = 0;
  int32_t attribute = -1, second_attribute = -1;
  int32_t step = 0;
  int32_t points = 0;
  int32_t current_points = 0;
  float measured = 0, second_measured = 0;
};

class KVO_Victory_Conditions {
 public:
  explicit KVO_Victory_Conditions(KVO_Player* player);
  // From a saved game; map translates stored player numbers (null: none), with_version tells
  // whether the record starts with its version.
  KVO_Victory_Conditions(KVO_Player* player, int handle, const int32_t* map, bool with_version);
  virtual ~KVO_Victory_Conditions();
  KVO_Victory_Conditions(const KVO_Victory_Conditions&) = delete;
  KVO_Victory_Conditions& operator=(const KVO_Victory_Conditions&) = delete;

  virtual void update_score_record(KVO_Score_Record& r);
  virtual void evaluate_objective(KVO_Victory_Objective& o);
  virtual std::string get_objective_text(const KVO_Victory_Objective& o) const;
  virtual void write(int handle) const;

  uint8_t evaluate();
  bool is_met() const { return victory_state == OBJECTIVE_MET; }
  // The n-th objective in list order, or none.
  KVO_Victory_Objective* get_objective(int32_t n);
  void remove_objectives_for(const KVO_Static_Object* object);
  void clear_objectives() { objectives.clear(); }
  void clear();

  bool new_objective(uint8_t group, uint8_t team);
  bool add_capture(uint8_t group, KVO_Static_Object* object, uint8_t team);
  bool add_create(uint8_t group, int32_t prototype, int32_t count, uint8_t team);
  bool add_create_in_area(uint8_t group, int32_t prototype, int32_t count, float x0, float y0, float x1, float y1,
                          uint8_t team);
  bool add_destroy(uint8_t group, KVO_Static_Object* object);
  bool add_destroy_count(uint8_t group, int32_t prototype, int32_t count, KVO_Player* player);
  bool add_destroy_all(uint8_t group, int32_t prototype, KVO_Player* player);
  bool add_defeat_player(uint8_t group, KVO_Player* player);
  bool add_bring_to_area(uint8_t group, KVO_Static_Object* object, float x0, float y0, float x1, float y1);
  bool add_bring_to_object(uint8_t group, KVO_Static_Object* object, KVO_Static_Object* destination);
  bool add_attribute(uint8_t group, int32_t attribute, int32_t amount, uint8_t team);
  bool add_explore(uint8_t group, int32_t percent, uint8_t team);
  bool add_team_score(uint8_t group, int32_t value, uint8_t team);

  bool add_score_attribute(uint8_t category, uint8_t id, int32_t attribute, int32_t step, int32_t points);
  bool add_score_highest(uint8_t category, uint8_t id, int32_t attribute, int32_t others_best, int32_t points);
  bool add_score_best(uint8_t category, uint8_t id, int32_t attribute, int32_t step, int32_t points);
  bool add_score_difference(uint8_t category, uint8_t id, int32_t attribute, int32_t second, int32_t step,
                            int32_t points);

  int32_t get_score_by_category(int32_t category) const;
  int32_t get_score_by_id(int32_t id) const;
  int32_t get_score_value_by_id(int32_t id) const;

  // Objectives and records in list order (the front of the list first).
  std::vector<KVO_Victory_Objective> objectives;
  std::vector<KVO_Score_Record> score_records;
  KVO_Player* player;
  uint8_t victory_state = OBJECTIVE_OPEN;
  int32_t score_total = 0;
  int32_t score_value_a = 0, score_value_b = -1;

 protected:
  void combine_groups();
  KVO_Victory_Objective& push_objective(uint8_t kind, uint8_t group, uint8_t allies);
  // The allied-victory partners of the player (mutual allies, both with allied victory).
  std::vector<KVO_Player*> partners() const;
  bool valid_attribute(int32_t a) const;
};

// The game layer's victory conditions: research objectives join the engine's kinds.
class VORSK_Victory_Conditions : public KVO_Victory_Conditions {
 public:
  using KVO_Victory_Conditions::KVO_Victory_Conditions;
  void evaluate_objective(KVO_Victory_Objective& o) override;
  bool add_research(uint8_t group, int32_t research);
};
