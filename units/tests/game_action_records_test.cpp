// Every further game action's record: saved midway, read back through the game stack's
// factory and saved again, it gives the same bytes, field for field.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_action_world.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_add_population_room.h"
#include "units/actions/vorsk_action_art.h"
#include "units/actions/vorsk_action_capture.h"
#include "units/actions/vorsk_action_consume_and_change.h"
#include "units/actions/vorsk_action_convert.h"
#include "units/actions/vorsk_action_deploy.h"
#include "units/actions/vorsk_action_detect_players.h"
#include "units/actions/vorsk_action_expedition.h"
#include "units/actions/vorsk_action_fire_once.h"
#include "units/actions/vorsk_action_heal.h"
#include "units/actions/vorsk_action_herd.h"
#include "units/actions/vorsk_action_hunt.h"
#include "units/actions/vorsk_action_leave_and_change.h"
#include "units/actions/vorsk_action_list.h"
#include "units/actions/vorsk_action_repair.h"
#include "units/actions/vorsk_action_retrain.h"
#include "units/actions/vorsk_action_reveal_to_all.h"
#include "units/actions/vorsk_action_trade.h"
#include "units/actions/vorsk_action_transform.h"
#include "units/actions/vorsk_action_upkeep.h"

using namespace game_action_test;

namespace {
enum : int16_t { UNIT = 100, OTHER = 101, SITE = 68 };

// The bytes include the two-byte action type at the front, which the test below takes off before
// loading.
std::vector<uint8_t> record_of(KVO_Action& a) {
  KVO_Memory_Writer out;
  a.save(out);
  return out.bytes;
}
}  // namespace

TEST(GameActionRecords, EachRoundTripsByteForByte) {
  Game_Action_World w;
  w.unit(UNIT, 58, [](VORSK_Master_Combat_Object& m) {
    m.drop_site_1 = SITE;
    m.carry_capacity = 10;
    m.work_time = 3;
  });
  w.unit(OTHER, 28);
  w.building(SITE, 3);
  // The task list is attached to the prototypes that exist at the time of the call, so unit() has
  // to come before task().
  KVO_Task* t = w.task(UNIT, VORSK_ACTION_HUNT);
  VORSK_Combat_Object* u = w.make(1, UNIT, 10.5f, 10.5f);
  VORSK_Combat_Object* other = w.make(2, OTHER, 12.5f, 10.5f);
  VORSK_Combat_Object* site = w.make(1, SITE, 6.5f, 10.5f);

  struct Case {
    const char* name;
    // The actions are made later, inside the loop. The lambdas capture by reference, so the units,
    // the site and the task must stay alive until it ends.
    std::function<KVO_Action*()> make;
  } cases[] = {
      {"convert", [&] {
         auto* a = new VORSK_Action_Convert(u, t, other);
         // The values differ from one another and are unlikely defaults. A field that is saved but
         // not read back, or two that are swapped, then shows up as different bytes in the second
         // record.
         a->range = 2.5f, a->elapsed = 3.25f, a->last_seen_x = 7.75f, a->lost_target_id = 41;
         return a;
       }},
      {"heal", [&] { return new VORSK_Action_Heal(u, t, 3.5f, 4.5f, 0.25f); }},
      {"repair", [&] {
         auto* a = new VORSK_Action_Repair(u, t, 3.5f, 4.5f, 0);
         a->order_mark = 7, a->counted = 0;
         return a;
       }},
      {"art", [&] { return new VORSK_Action_Art(u, t, 5.5f, 6.5f, 0); }},
      {"detect players", [&] {
         auto* a = new VORSK_Action_Detect_Players(u, t);
         a->told[2] = 1;
         return a;
       }},
      {"hunt", [&] {
         auto* a = new VORSK_Action_Hunt(u, t, other);
         a->herding = 1, a->herd_step = 3, a->prey_last_x = 9.5f, a->prey_last_y = 8.25f, a->herd_drop_site_id = site->id;
         return a;
       }},
      {"trade", [&] {
         auto* a = new VORSK_Action_Trade(u, t, other);
         a->last_income = 12.5f, a->partner_x = 12.5f, a->partner_y = 10.5f;
         return a;
       }},
      {"reveal to all", [&] {
         auto* a = new VORSK_Action_Reveal_To_All(u);
         a->countdown = 1234.5f, a->bonus_applied = 1;
         return a;
       }},
      {"upkeep", [&] { return new VORSK_Action_Upkeep(u, t); }},
      {"population room", [&] { return new VORSK_Action_Add_Population_Room(u, 17); }},
      {"transform", [&] {
         auto* a = new VORSK_Action_Transform(u, 5);
         a->transform_state = 1, a->timer = 1.5f;
         return a;
       }},
      {"deploy", [&] {
         auto* a = new VORSK_Action_Deploy(u, other, 12.5f, 10.5f, 9);
         a->transform_state = 1, a->attack_range = 4.5f, a->timer = 0.75f;
         return a;
       }},
      {"expedition", [&] {
         auto* a = new VORSK_Action_Expedition(u, t, 1.0f, 10.5f, 0);
         a->set_fixed_route(13);
         a->picked_route = 4;
         return a;
       }},
      {"consume and change", [&] { return new VORSK_Action_Consume_And_Change(u, t, other); }},
      {"fire once", [&] { return new VORSK_Action_Fire_Once(u, other); }},
      {"retrain", [&] { return new VORSK_Action_Retrain(u, 101); }},
      {"capture", [&] { return new VORSK_Action_Capture(u, t, other); }},
      {"leave and change", [&] { return new VORSK_Action_Leave_And_Change(u, t, other); }},
      {"herd", [&] { return new VORSK_Action_Herd(u, t, other); }},
  };
  for (const Case& c : cases) {
    KVO_Action* a = c.make();
    a->state = KVO_Action::STATE_WORK;
    // A zero timer could come back as zero without having been read, so it is replaced by -0.5. A
    // timer that is already set keeps its value.
    a->timer = a->timer == 0 ? -0.5f : a->timer;
    // Every action gets a second target, including those made with one target or none, so that
    // this part of the record is not empty in any case.
    a->set_target2(site);
    const std::vector<uint8_t> first = record_of(*a);
    // The first action is gone before the load, so the second one is built from the bytes and not
    // from anything the first still holds.
    delete a;
    // The next lines read the first two bytes and subtract 2 from an unsigned size, which would
    // wrap round to a huge length on a shorter record.
    ASSERT_GE(first.size(), 2u) << c.name;
    VORSK_Action_List list(u);
    // The reader starts behind the type, because the factory receives it as an argument and does
    // not read it again.
    KVO_Memory_Reader in(first.data() + 2, first.size() - 2);
    // The type is put together low byte first: bytes 2C 01 in hex would give 300.
    const int16_t type = int16_t(first[0] | first[1] << 8);
    KVO_Action* back = list.create_action_for_load(in, type);
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_TRUE(in.ok()) << c.name;
    // ok() fails when the reader runs past the end, but not when it stops early. Comparing the
    // position catches a loader that leaves bytes unread, which in a longer save would shift
    // everything after it.
    EXPECT_EQ(in.position(), first.size() - 2) << c.name << ": the reader took the whole record";
    // The record holds ids, and this step finds the objects for them. Saving again afterwards
    // shows that the resolved action still writes the same ids.
    back->resolve_pointers();
    EXPECT_EQ(back->get_type(), type) << c.name;
    EXPECT_EQ(record_of(*back), first) << c.name;
    // Loaded targets were never held again: let go without releasing.
    back->target = back->target2 = nullptr;
    // The ids are cleared with the pointers so that the destructor finds no target by either
    // route.
    back->target_id = back->target2_id = -1;
    // The factory hands the action over without putting it on the list, so the test deletes it.
    delete back;
  }
}
