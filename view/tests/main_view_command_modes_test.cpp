// Every pending command mode of the main map view, carried out by one click the way the
// panel system delivers it, checked as the exact record the command object is handed: its
// code, the objects it names and the target or point it carries, with the marker it leaves
// and the mode it ends in.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "view/tests/main_view_fixture.h"

namespace {

using namespace main_view_fixture;

// A task list that has one task of every kind asked for against any other object, so that
// each mode's target search finds the object under the point: the modes are under test
// here, not the game's rules of which unit may do what.
class Every_Kind_Tasks : public KVO_Task_List {
 public:
  KVO_Task* find_task_for_target(KVO_Static_Object* actor, KVO_Master_Static_Object*, KVO_Static_Object* target,
                                 float, float, float, int32_t wanted, int32_t) override {
    if (!target || target == actor) return nullptr;
    for (const auto& t : tasks)
      if (wanted == -1 || t->action_type == wanted) return t.get();
    return nullptr;
  }
};

enum class At { enemy, house, ground };

class Command_Modes : public Main_View {
 protected:
  void SetUp() override {
    Main_View::SetUp();
    if (HasFatalFailure()) return;
    // Attack (7) last: a lookup for any kind finds a task that is no attack.
    for (int16_t kind : {104, 105, 106, 13, 3, 2, 7}) kinds.create_task(1, kind)->action_type = kind;
    auto* m = dynamic_cast<Action_Master_Fields*>(player().get_master(unit_master));
    ASSERT_NE(m, nullptr);
    m->task_list = &kinds;
    for (auto& pm : player().masters)
      if (pm && pm->type_code == 80 && pm->standing_sprite && pm->id != 109 && house_master < 0) house_master = pm->id;
    ASSERT_GE(house_master, 0);
    u = make(1, unit_master, 24.5f, 24.5f);
    e = make(2, enemy_master, 26.5f, 24.5f);
    house = make(1, house_master, 22.5f, 26.5f);
    centre = make(1, 109, 12.5f, 12.5f);
    ASSERT_TRUE(u && e && house && centre);
    house->add_construction_progress(1e6f);
    centre->add_construction_progress(1e6f);
    // Ground, clear of the objects, where the house may stand (the review map has every
    // terrain, water too).
    KVO_Master_Static_Object* hm = player().get_master(house_master);
    for (int y = 380; y <= 560 && ground_x < 0; y += 20)
      for (int x = 600; x <= 760 && ground_x < 0; x += 20) {
        View_Pick_Result p;
        if (v->pick(40, 0, x, y, p, nullptr, 0) != MAIN_PICK_GROUND) continue;
        View_Pick_Result fitted = p;
        hm->fit_to_map(fitted.x, fitted.y, *r.review->world->map, 0);
        Placement_Query q;
        q.player = &player(), q.x = fitted.x, q.y = fitted.y, q.must_be_explored = 1, q.check_elevation = 1;
        q.check_objects = q.check_flat_objects = q.use_clearance = 1;
        if (hm->check_placement(q) != PLACE_FREE) continue;
        ground = p, ground_x = x, ground_y = y;
      }
    ASSERT_GE(ground_x, 0) << "ground where the house may stand";
  }
  void TearDown() override {
    if (auto* m = dynamic_cast<Action_Master_Fields*>(player().get_master(unit_master))) m->task_list = &tasks;
    Main_View::TearDown();
  }
  std::pair<int, int> point(At at) const {
    switch (at) {
      case At::enemy: return {548, 224};
      case At::house: return {148, 424};
      default: return {ground_x, ground_y};
    }
  }
  Every_Kind_Tasks kinds;
  int16_t house_master = -1;
  KVO_Static_Object *u = nullptr, *e = nullptr, *house = nullptr, *centre = nullptr;
  View_Pick_Result ground;
  int ground_x = -1, ground_y = -1;
};

using Record = std::vector<uint8_t>;

TEST_F(Command_Modes, each_mode_sends_its_record_with_its_target_or_point) {
  View_Game_State& g = view_game_state();
  // The objects a record lists, from the byte it starts at.
  auto ids_from = [](const Record& r, size_t at) {
    std::vector<int32_t> out;
    for (size_t i = at; i + 4 <= r.size(); i += 4) out.push_back(i32(r, i));
    return out;
  };
  const std::vector<int32_t> unit_only = {u->id};
  auto point_at = [&](const Record& r, size_t x_at, size_t y_at) {
    EXPECT_EQ(f32(r, x_at), ground.x);
    EXPECT_EQ(f32(r, y_at), ground.y);
  };
  auto ungarrison = [&](uint8_t mode, int32_t value) {
    return [=](const Record& r) {
      point_at(r, 4, 8);
      EXPECT_EQ(r[12], mode);
      EXPECT_EQ(i32(r, 16), value);
      EXPECT_EQ(ids_from(r, 20), unit_only);
    };
  };
  struct Case {
    const char* what;
    int mode, sub, button;
    At at;
    int code;             // -1: nothing is sent
    int markers;          // live destination markers after the click
    std::function<void(const Record&)> check;
    int selection = 0;    // 0 the unit, 1 the unit and then the town centre, 2 the town centre alone
  };
  const std::vector<Case> cases = {
      {"100 sets the object point", 100, 0, 1, At::ground, 107, 1,
       [&](const Record& r) {
         point_at(r, 4, 8);
         EXPECT_EQ(ids_from(r, 12), unit_only);
       }},
      {"101 orders the units onto the target", 101, 0, 1, At::enemy, 112, 0,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), e->id);
         EXPECT_EQ(ids_from(r, 8), unit_only);
       }},
      {"102 gives the order of action 105 on the target", 102, 0, 1, At::enemy, 0, 0,
       [&](const Record& r) { EXPECT_EQ(i32(r, 4), e->id); }},
      {"103 gives the order of action 7 on the target", 103, 0, 1, At::enemy, 0, 0,
       [&](const Record& r) { EXPECT_EQ(i32(r, 4), e->id); }},
      {"102 on the ground gives no move", 102, 0, 1, At::ground, -1, 0, nullptr},
      {"104 orders the units onto the target", 104, 0, 1, At::enemy, 110, 0,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), e->id);
         EXPECT_EQ(ids_from(r, 8), unit_only);
       }},
      {"105 sets down at the point", 105, 0, 1, At::ground, 111, 1, ungarrison(0, -1)},
      {"105 with the right button too", 105, 0, 2, At::ground, 111, 1, ungarrison(0, -1)},
      {"106 orders on the best hit", 106, 0, 1, At::enemy, 20, 0,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), e->id);
         EXPECT_EQ(ids_from(r, 8), unit_only);
       }},
      {"107 orders on the target", 107, 0, 1, At::enemy, 19, 0,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), e->id);
         EXPECT_EQ(ids_from(r, 8), unit_only);
       }},
      {"108 orders to the point", 108, 0, 1, At::ground, 22, 1,
       [&](const Record& r) {
         point_at(r, 4, 8);
         EXPECT_EQ(ids_from(r, 12), unit_only);
       }},
      {"109 without shift ends the patrol at the point", 109, 0, 1, At::ground, 21, 1,
       [&](const Record& r) {
         EXPECT_EQ(r[2], 1);
         point_at(r, 4, 44);
         EXPECT_EQ(ids_from(r, 84), unit_only);
       }},
      {"110 accepts no target", 110, 0, 1, At::enemy, -1, 0, nullptr},
      {"111 sets the gather point on the ground", 111, 0, 1, At::ground, 120, 1,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), -1);
         point_at(r, 12, 16);
         EXPECT_EQ(ids_from(r, 20), std::vector<int32_t>{centre->id});
       },
       2},
      {"7 with sub-value 101 as 112", 7, 101, 1, At::ground, 117, 1,
       [&](const Record& r) {
         EXPECT_EQ(r[8], 2);
         EXPECT_EQ(ids_from(r, 24), std::vector<int32_t>{centre->id});
       },
       1},
      {"112 sends the builders to the site", 112, 0, 1, At::ground, 117, 1,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), -1);
         EXPECT_EQ(r[8], 2);
         EXPECT_EQ(ids_from(r, 24), std::vector<int32_t>{centre->id});
       },
       1},
      {"113 gives the group order on the building", 113, 0, 1, At::house, 117, 0,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), house->id);
         EXPECT_EQ(r[8], 5);
         EXPECT_EQ(ids_from(r, 24), unit_only);
       }},
      {"130 sets the selection's units down", 130, 0, 1, At::ground, 111, 1, ungarrison(0, -1)},
      {"131 with the sub-value", 131, 7, 1, At::ground, 111, 1, ungarrison(1, 7)},
      {"132 for the last selected", 132, 4, 1, At::ground, 111, 1, ungarrison(3, 4)},
      {"133 for the last selected", 133, 4, 1, At::ground, 111, 1, ungarrison(4, 4)},
      {"134 for the last selected", 134, 4, 1, At::ground, 111, 1, ungarrison(5, 4)},
      {"135 for the last selected", 135, 4, 1, At::ground, 111, 1, ungarrison(6, 4)},
      {"136 signals the point", 136, 0, 1, At::ground, 115, 1,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), -1);
         point_at(r, 20, 24);
         EXPECT_EQ(r[28], 1);
       }},
      {"4, the pending move", 4, 0, 1, At::ground, 3, 1,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), -1);
         point_at(r, 12, 16);
       }},
      {"5, the pending order on a target", 5, 0, 1, At::enemy, 2, 0,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), e->id);
         EXPECT_EQ(ids_from(r, 20), unit_only);
       }},
      {"5, the pending order to a point", 5, 0, 1, At::ground, 2, 1,
       [&](const Record& r) {
         EXPECT_EQ(i32(r, 4), -1);
         point_at(r, 12, 16);
         EXPECT_EQ(ids_from(r, 20), unit_only);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sent().clear();
    platform::advance_manual_time(1000);   // never a double click
    v->place_destination_marker(marker, 5, 5, 0, 0, 1);   // a marker left from before
    player().clear_selection();
    if (c.selection != 2) player().select_object(u, 0);
    if (c.selection != 0) player().select_object(centre, 0);
    g.held_master = c.mode == 112 || c.mode == 7 ? house_master : -1;
    g.interface_mode = c.mode, g.interface_sub_value = c.sub;
    frame({{u, 300, 200}, {e, 500, 200}, {house, 100, 400}});
    const int errors = g.error_sounds;
    const auto [x, y] = point(c.at);
    click(c.button, x, y);
    EXPECT_EQ(g.interface_mode, 0);
    EXPECT_EQ(v->live_markers(), c.markers);
    if (c.code < 0) {
      std::erase_if(sent(), [](const Record& r) { return r[0] == 10; });
      EXPECT_TRUE(sent().empty());
      EXPECT_EQ(g.error_sounds, errors + 1) << "a refusal is heard";
      continue;
    }
    // The unit-AI orders (code 10) that an order on a target brings along for each unit go
    // out with the next records; they are the player's, not the mode's.
    std::erase_if(sent(), [](const Record& r) { return r[0] == 10; });
    ASSERT_EQ(sent().size(), 1u);
    const Record& r = sent().back();
    EXPECT_EQ(int(r[0]), c.code);
    EXPECT_EQ(g.error_sounds, errors);
    if (c.check) c.check(r);
  }
  g.held_master = -1;
}

// A gather point is judged by the units the building sends there: a town centre's by the
// worker's tasks, a market's by the trade cart's; the building's own tasks play no part. A
// click on the building itself makes it the gather point.
TEST_F(Command_Modes, a_gather_point_names_what_the_buildings_units_would_work_on) {
  View_Game_State& g = view_game_state();
  KVO_Static_Object* market = make(1, 84, 14.5f, 30.5f);
  ASSERT_NE(market, nullptr);
  market->add_construction_progress(1e6f);
  struct Case {
    const char* what;
    KVO_Static_Object* building;
    int16_t judge;          // the prototype given tasks; -1 none
    At at;
    int32_t target;         // -1: a point on the ground
    bool attack = false;    // the judge's one task attacks
  } cases[] = {
      {"the town centre, judged by the worker", centre, 83, At::enemy, e->id},
      {"the town centre, its worker with no task", centre, -1, At::enemy, -1},
      {"the town centre, not by the cart", centre, 931, At::enemy, -1},
      {"the market, judged by the cart", market, 931, At::enemy, e->id},
      {"the market, not by the worker", market, 83, At::enemy, -1},
      {"the town centre on itself", centre, -1, At::house, centre->id},
      {"a unit to attack that moves: the point where it stands", centre, 83, At::enemy, -1, true},
  };
  Every_Kind_Tasks attack_only;
  attack_only.create_task(1, 7)->action_type = 7;
  std::map<int16_t, KVO_Task_List*> own_tasks;
  for (int16_t id : {int16_t(83), int16_t(931)})
    if (auto* m = dynamic_cast<Action_Master_Fields*>(player().get_master(id))) own_tasks[id] = m->task_list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVO_Task_List* list = c.attack ? &attack_only : &kinds;
    for (int16_t id : {int16_t(83), int16_t(931)})
      if (auto* m = dynamic_cast<Action_Master_Fields*>(player().get_master(id))) m->task_list = id == c.judge ? list : nullptr;
    sent().clear();
    platform::advance_manual_time(1000);
    player().clear_selection();
    player().select_object(c.building, 0);
    g.interface_mode = 111, g.interface_sub_value = 0;
    // The building's picture where the house's stands, for the click on itself.
    frame({{u, 300, 200}, {e, 500, 200}, {c.building, 100, 400}});
    const auto [x, y] = point(c.at);
    click(1, x, y);
    ASSERT_EQ(sent().size(), 1u);
    const Record& r = sent().back();
    EXPECT_EQ(r[0], 120);
    EXPECT_EQ(i32(r, 4), c.target);
    EXPECT_EQ(i32(r, 20), c.building->id);
    if (c.attack) {
      EXPECT_EQ(f32(r, 12), e->x);
      EXPECT_EQ(f32(r, 16), e->y);
    }
  }
  for (auto [id, list] : own_tasks) dynamic_cast<Action_Master_Fields*>(player().get_master(id))->task_list = list;
}

// Mode 100 tells of a unit that cannot reach the point from where it stands (3067 nearer
// than its minimum range, 3068 beyond its maximum range when it cannot move); the first
// message ends the check, and the point is set all the same.
TEST_F(Command_Modes, an_object_point_out_of_range_is_told_and_still_set) {
  View_Game_State& g = view_game_state();
  auto* cm = dynamic_cast<KVO_Master_Combat_Object*>(u->master);
  ASSERT_NE(cm, nullptr);
  ASSERT_NE(u->get_unit_ai(), nullptr);
  const float far = u->distance_to_point(ground.x, ground.y);
  ASSERT_GT(far, 2.0f);
  const float min_range = cm->min_range, max_range = cm->max_range, speed = cm->speed;
  struct Case {
    float min, max, speed;
    int message;
  } cases[] = {
      {0, far + 1, 1, 0},        // in range
      {far + 1, far + 2, 1, 3067},
      {0, far - 1, 1, 0},        // beyond, but it walks there
      {0, far - 1, 0, 3068},
      {far + 1, 0, 0, 3067},     // both: the first one found
  };
  for (const Case& c : cases) {
    cm->min_range = c.min, cm->max_range = c.max, cm->speed = c.speed;
    g.last_message = 0;
    sent().clear();
    player().clear_selection();
    player().select_object(u, 0);
    platform::advance_manual_time(1000);
    g.interface_mode = 100;
    frame({});
    click(1, ground_x, ground_y);
    EXPECT_EQ(g.last_message, c.message) << c.min << " " << c.max << " " << c.speed;
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent().back()[0], 107);
  }
  cm->min_range = min_range, cm->max_range = max_range, cm->speed = speed;
}

// With the force-order option a right click on what the selection could enter goes out as
// the group order onto it (117, kind 5); without it, as the order on it (0). On something it
// could not enter the forced click gives the order as well.
TEST_F(Command_Modes, a_forced_right_click_on_what_the_units_could_enter_sends_the_group_order) {
  View_Game_State& g = view_game_state();
  Every_Kind_Tasks attack_only;   // a target, but nothing to enter
  attack_only.create_task(1, 7)->action_type = 7;
  auto* m = dynamic_cast<Action_Master_Fields*>(player().get_master(unit_master));
  struct Case {
    const char* what;
    bool force;
    KVO_Task_List* tasks;
    int code;
  } cases[] = {{"forced", true, &kinds, 117}, {"not forced", false, &kinds, 0}, {"forced, nothing to enter", true, &attack_only, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->task_list = c.tasks;
    g.force_order = c.force;
    sent().clear();
    platform::advance_manual_time(1000);
    player().clear_selection();
    player().select_object(u, 0);
    frame({{u, 300, 200}, {e, 500, 200}, {house, 100, 400}});
    click(2, 148, 424);
    std::erase_if(sent(), [](const Record& r) { return r[0] == 10; });
    ASSERT_EQ(sent().size(), 1u);
    const Record& r = sent().back();
    EXPECT_EQ(int(r[0]), c.code);
    EXPECT_EQ(i32(r, 4), house->id);
    if (c.code == 117) {
      EXPECT_EQ(r[8], 5);
    }
  }
  g.force_order = false;
  m->task_list = &kinds;
}

// A right click on an enemy beyond the reach of buildings that cannot move: those that shoot
// no farther than 0 and send units out set their gather point there instead (120); one that
// shoots, but not that far, hears 3068 and the order is still sent; in reach, the order alone.
TEST_F(Command_Modes, buildings_that_cannot_reach_a_target_set_their_gather_point_there) {
  View_Game_State& g = view_game_state();
  Every_Kind_Tasks attack_only;
  attack_only.create_task(1, 7)->action_type = 7;
  auto* cm = dynamic_cast<KVO_Master_Combat_Object*>(centre->master);
  ASSERT_NE(cm, nullptr);
  // A command centre of class 18, the towers' class, whose buildings have a unit AI.
  const int16_t centre_class = cm->unit_class;
  cm->unit_class = 18;
  KVO_Static_Object* tower = make(1, 109, 12.5f, 30.5f);
  cm->unit_class = centre_class;
  ASSERT_NE(tower, nullptr);
  tower->add_construction_progress(1e6f);
  ASSERT_NE(tower->get_unit_ai(), nullptr);
  auto* am = dynamic_cast<Action_Master_Fields*>(centre->master);
  ASSERT_NE(am, nullptr);
  KVO_Task_List* own = am->task_list;
  am->task_list = &attack_only;
  const float range = cm->max_range;
  const float d = tower->distance_to_object(e);
  struct Case {
    const char* what;
    float max_range;
    int code, message;
  } cases[] = {{"no reach at all", 0, 120, 0}, {"short of it", d / 2, 0, 3068}, {"in reach", d + 5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cm->max_range = c.max_range;
    g.last_message = 0;
    sent().clear();
    platform::advance_manual_time(1000);
    player().clear_selection();
    player().select_object(tower, 0);
    frame({{u, 300, 200}, {e, 500, 200}, {house, 100, 400}});
    click(2, 548, 224);
    std::erase_if(sent(), [](const Record& r) { return r[0] == 10; });
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(int(sent().back()[0]), c.code);
    EXPECT_EQ(g.last_message, c.message);
    EXPECT_EQ(g.interface_mode, 0);
  }
  cm->max_range = range;
  am->task_list = own;
}

}  // namespace
