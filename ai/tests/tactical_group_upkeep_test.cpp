// A computer player's groups between their steps, in games of the default world: a gathered
// attack group near a unit of its player that is hit takes the attacker on as a group, one
// that no soldier joins sets out short of its size, and a member that only moves between its
// player's lists (falling asleep, waking) stays a member.
#include "ai/tests/computer_player_fixture.h"
#include "objects/kvo_object_list.h"

namespace {

constexpr int16_t SOLDIER = 74, WORKER = 83;

class Tactical_Group_Upkeep : public Computer_Player {
 protected:
  KVO_Static_Object* town() { return ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1); }
  VORSK_Tactical_AI& tactical() { return ai(2).tactical_ai; }
  // A game whose script holds its attacks back (no time trigger), so that its groups only
  // act when called; player 2 is the computer.
  void begin(int players = 2, std::vector<int> neutral = {}) {
    start(players, {2}, neutral);
    g->steps(1);
    VORSK_Tactical_AI& t = tactical();
    t.set_strategic_number(134, 1), t.set_strategic_number(104, 100000);
    t.attacks_enabled = 0;
  }
  // A group of the type of the two soldiers made beside (x, y), formed by the cycle: an
  // attack group of both, gathered, or an explore group of one, exploring.
  AI_Unit_Group* group_at(int32_t type, float x, float y, std::vector<int32_t>& members, int32_t attack_groups = 1) {
    VORSK_Tactical_AI& t = tactical();
    t.set_strategic_number(229, 1);
    const bool explore = type == AI_Unit_Group::LAND_EXPLORE;
    t.set_strategic_number(42, explore ? 1 : 0), t.set_strategic_number(43, explore ? 2 : 1);
    t.set_strategic_number(16, 2), t.set_strategic_number(26, 2), t.set_strategic_number(36, explore ? 0 : attack_groups);
    t.set_strategic_number(98, -1), t.set_strategic_number(20, 25);
    for (int i = 0; i < 2; ++i) {
      KVO_Static_Object* s = make(2, SOLDIER, x, y + float(i));
      if (!s) return nullptr;
      members.push_back(s->id);
    }
    for (int i = 0; i < 400; ++i) {
      g->steps(1);
      for (int32_t m : members) {
        AI_Unit_Group* gr = t.get_unit_group(m);
        if (gr && gr->type == type && (explore ? gr->tasked == 1 : gr->unit_count == 2 && gr->is_gathered(t))) return gr;
      }
    }
    return nullptr;
  }
};

// Player 1's soldier sent by a command record against a worker of player 2 a few tiles from
// player 2's gathered attack group: the group as a whole takes the raider as its target and
// is ordered at it.
TEST_F(Tactical_Group_Upkeep, AGatheredAttackGroupNearAnAttackedUnitTakesTheAttackerOn) {
  begin();
  ASSERT_EQ(tactical().attacks_enabled, 0) << "the group sets out only when called";
  KVO_Static_Object* home = town();
  ASSERT_TRUE(home);
  const float x = home->x > 32 ? home->x - 14 : home->x + 14, y = home->y;
  std::vector<int32_t> members;
  AI_Unit_Group* group = group_at(AI_Unit_Group::LAND_ATTACK, x, y, members);
  ASSERT_TRUE(group) << "no attack group was formed";
  const int32_t group_id = group->id;
  EXPECT_EQ(group->target_id, -1) << "no target before the raid";
  const float away = x > home->x ? 1.0f : -1.0f;   // on the side away from the town
  KVO_Static_Object* victim = make(2, WORKER, x + 8 * away, y);
  KVO_Static_Object* raider = make(1, SOLDIER, x + 10 * away, y);
  ASSERT_TRUE(victim && raider);
  g->steps(2);   // the worker settled in its player's lists
  handler->sent.clear();
  const int32_t raider_id = raider->id;
  g->world.command->send_order_units(1, &raider_id, 1, victim->id, victim->x, victim->y, 0);
  bool pulled = false, ordered = false;
  for (int i = 0; i < 300 && !(pulled && ordered); ++i) {
    g->steps(1);
    const AI_Unit_Group* now = tactical().find_group(group_id, -1, -1, -1);
    ASSERT_TRUE(now);
    pulled = pulled || (now->target_id == raider_id && now->action == AI_Unit_Group::ATTACK && now->tasked == 1);
    // The group's order: one units command naming the raider, for both members.
    for (const auto& r : handler->sent)
      if (r.size() >= 28 && r[0] == KVO_CMD_ORDER_UNITS && i32_at(r, 4) == raider_id) {
        int32_t listed = 0;
        for (size_t k = 0; k < r[8] && 20 + 4 * k + 4 <= r.size(); ++k)
          listed += std::count(members.begin(), members.end(), i32_at(r, 20 + 4 * k)) > 0;
        ordered = ordered || listed == 2;
      }
    handler->sent.clear();
  }
  EXPECT_TRUE(pulled) << "the group did not take the raider on";
  EXPECT_TRUE(ordered) << "no order of the group's members at the raider";
}

// Player 2 is most hostile to player 1 but knows nothing of it, while a soldier of player 3
// stands in sight of its launched attack group: the group attacks player 3's soldier rather
// than wandering at home: the target choice passes over the enemy it knows nothing of.
TEST_F(Tactical_Group_Upkeep, AnAttackGroupWithNothingOfItsEnemyInSightTakesAnotherEnemy) {
  begin(3);
  KVO_Static_Object* home = town();
  ASSERT_TRUE(home);
  const float x = home->x > 32 ? home->x - 10 : home->x + 10, y = home->y;
  std::vector<int32_t> members;
  AI_Unit_Group* group = group_at(AI_Unit_Group::LAND_ATTACK, x, y, members);
  ASSERT_TRUE(group) << "no attack group was formed";
  const int32_t group_id = group->id;
  VORSK_Tactical_AI& t = tactical();
  KVO_Diplomacy_AI& d = ai(2).diplomacy_ai;
  KVO_Static_Object* other = make(3, SOLDIER, x, y + 4);
  ASSERT_TRUE(other);
  const int32_t other_id = other->id;
  t.attacks_enabled = 1;
  int32_t target = -1;
  bool wandered = false;
  for (int i = 0; i < 300 && target == -1; ++i) {
    d.set_value(1, KVO_Diplomacy_AI::HOSTILITY, 100), d.set_value(3, KVO_Diplomacy_AI::HOSTILITY, 0);
    g->steps(1);
    const AI_Unit_Group* now = t.find_group(group_id, -1, -1, -1);
    ASSERT_TRUE(now);
    wandered = wandered || now->action == AI_Unit_Group::RANDOM_MOVE;
    if (now->action == AI_Unit_Group::ATTACK && now->tasked == 1) target = now->target_id;
  }
  ASSERT_FALSE(t.target_players.ids.empty()) << "no enemy was chosen";
  EXPECT_EQ(ai(2).information_ai.get_all_building_count(1) + ai(2).information_ai.get_other_count(1), 0)
      << "nothing of player 1 is known";
  EXPECT_FALSE(wandered);
  EXPECT_EQ(target, other_id) << "the group did not take player 3's soldier";
}

// An attack group of four with only two soldiers to be had (the town trains no more: it has
// nothing to pay with) does not hold them for ever: once gathered and waiting for five minutes
// without another joining, it sets out with the two.
TEST_F(Tactical_Group_Upkeep, AnAttackGroupThatNoSoldierJoinsSetsOutShort) {
  begin();
  KVO_Static_Object* home = town();
  ASSERT_TRUE(home);
  VORSK_Tactical_AI& t = tactical();
  t.set_strategic_number(229, 1), t.set_strategic_number(42, 0), t.set_strategic_number(43, 1);
  t.set_strategic_number(16, 4), t.set_strategic_number(26, 4), t.set_strategic_number(36, 1);
  t.set_strategic_number(98, -1), t.set_strategic_number(20, 25);
  for (int r = 0; r < 4; ++r) player(2).set_attribute(int16_t(r), 0.0f);
  const float x = home->x > 32 ? home->x - 10 : home->x + 10, y = home->y;
  std::vector<int32_t> members;
  for (int i = 0; i < 2; ++i) {
    KVO_Static_Object* s = make(2, SOLDIER, x, y + float(i));
    ASSERT_TRUE(s);
    members.push_back(s->id);
  }
  int32_t waited_from = -1, left_with = -1;
  for (int i = 0; i < 6000 && left_with == -1; ++i) {
    g->steps(1);
    const AI_Unit_Group* gr = t.get_unit_group(members[0]);
    if (!gr || gr->type != AI_Unit_Group::LAND_ATTACK) continue;
    if (waited_from == -1 && gr->unit_count == 2) waited_from = i;
    if (gr->action == AI_Unit_Group::ATTACK) left_with = gr->unit_count;
  }
  ASSERT_NE(waited_from, -1) << "no attack group took the two soldiers";
  EXPECT_EQ(left_with, 2) << "the group never set out short of its size";
}

// Two of player 2's attack groups wait at home; three Houses of player 1 stand undefended in
// their sight, one of them all but razed, which the first group takes. For the second group
// that House still scores best, short of the top mark. Late in a game of six with four players
// out the second group takes another House, the one no group is at; with every player in, or
// in a game of four with two out, it joins the first.
TEST_F(Tactical_Group_Upkeep, LateInALargeGameTwoGroupsTakeTwoUndefendedBuildings) {
  struct Case {
    const char* name;
    int players, out;
    bool apart;
  };
  for (const Case& c : {Case{"six players, four out", 6, 4, true}, Case{"six players, all in", 6, 0, false},
                        Case{"four players, two out", 4, 2, false}}) {
    SCOPED_TRACE(c.name);
    if (g->world.command) g->world.command->set_comm_handler(nullptr);
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    // The others keep out of the fight; their towns stand close by, so only their workers are
    // left, to keep them in the game.
    std::vector<int> others;
    for (int p = 3; p <= c.players; ++p) others.push_back(p);
    begin(c.players, others);
    for (int p = 3; p < 3 + c.out; ++p) player(p).declare_lost();
    for (int p : others) {
      const auto theirs = player(p).objects->listed();
      for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(theirs.begin(), theirs.end()))
        if (o && !o->is_worker_class()) o->kill();
    }
    KVO_Static_Object* home = town();
    ASSERT_TRUE(home);
    VORSK_Tactical_AI& t = tactical();
    KVO_Diplomacy_AI& d = ai(2).diplomacy_ai;
    const float sx = home->x > 32 ? -1.0f : 1.0f, sy = home->y > 32 ? -1.0f : 1.0f;
    const float x = home->x + 10 * sx, y = home->y;
    std::vector<int32_t> first, second;
    AI_Unit_Group* one = group_at(AI_Unit_Group::LAND_ATTACK, x, y, first);
    ASSERT_TRUE(one) << "no first group";
    const int32_t one_id = one->id;
    AI_Unit_Group* two = group_at(AI_Unit_Group::LAND_ATTACK, x, y + 8 * sy, second, 2);
    ASSERT_TRUE(two && two->id != one_id) << "no second group";
    const int32_t two_id = two->id;
    KVO_Static_Object* razed = make(1, 70, x + 3 * sx, y + 3 * sy);
    KVO_Static_Object* near_second = make(1, 70, x + 3 * sx, y + 10 * sy);
    KVO_Static_Object* far_off = make(1, 70, x - 5 * sx, y + 14 * sy);
    ASSERT_TRUE(razed && near_second && far_off);
    razed->hit_points = 30;
    const auto listed = player(1).objects->listed();
    for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
      if (o->master && o->master->type_code != 80) o->kill();
    // A worker of player 2 beside the farthest House lets it be seen.
    ASSERT_TRUE(make(2, WORKER, far_off->x, far_off->y - 2 * sy));
    VORSK_Information_AI& info = ai(2).information_ai;
    auto all_seen = [&] {
      return info.find_seen_record(razed->id) && info.find_seen_record(near_second->id) &&
             info.find_seen_record(far_off->id);
    };
    for (int i = 0; i < 300 && !all_seen(); ++i) g->steps(1);
    ASSERT_TRUE(all_seen()) << "a House unseen";
    t.attacks_enabled = 1;
    int32_t first_target = -1, second_target = -1;
    for (int i = 0; i < 300 && (first_target == -1 || second_target == -1); ++i) {
      for (int p : others) d.set_value(p, KVO_Diplomacy_AI::HOSTILITY, 0);
      d.set_value(1, KVO_Diplomacy_AI::HOSTILITY, 100);
      g->steps(1);
      const AI_Unit_Group* a = t.find_group(one_id, -1, -1, -1);
      const AI_Unit_Group* b = t.find_group(two_id, -1, -1, -1);
      ASSERT_TRUE(a && b);
      if (first_target == -1 && a->action == AI_Unit_Group::ATTACK && a->tasked == 1) first_target = a->target_id;
      if (second_target == -1 && b->action == AI_Unit_Group::ATTACK && b->tasked == 1) second_target = b->target_id;
    }
    ASSERT_EQ(first_target, razed->id) << "the first group did not take the razed House";
    ASSERT_NE(second_target, -1) << "the second group did not attack";
    EXPECT_EQ(second_target, c.apart ? near_second->id : razed->id);
  }
}

// A member of an exploring group (a group not refilled while on its task) put to rest and
// woken again moves between its player's lists each time; it stays in its group and in the
// soldiers' list. A member that changes hands leaves the group at its next refresh.
TEST_F(Tactical_Group_Upkeep, AMemberThatRestsAndWakesStaysInItsGroup) {
  begin();
  KVO_Static_Object* home = town();
  ASSERT_TRUE(home);
  std::vector<int32_t> members;
  AI_Unit_Group* group = group_at(AI_Unit_Group::LAND_EXPLORE, home->x + 6, home->y + 6, members);
  ASSERT_TRUE(group);
  const int32_t group_id = group->id;
  VORSK_Tactical_AI& t = tactical();
  ASSERT_EQ(group->unit_count, 1);
  KVO_Static_Object* sleeper = g->world.get_object(group->get_unit(0));
  ASSERT_TRUE(sleeper);
  sleeper->set_asleep(1);
  g->steps(1);   // the world step moves it to the resting list
  ASSERT_TRUE(sleeper->in_resting_list());
  EXPECT_EQ(t.get_unit_group(sleeper->id), t.find_group(group_id, -1, -1, -1)) << "asleep";
  EXPECT_TRUE(t.soldiers.has(sleeper->id));
  sleeper->set_asleep(0);
  g->steps(2);
  ASSERT_FALSE(sleeper->in_resting_list());
  const AI_Unit_Group* now = t.find_group(group_id, -1, -1, -1);
  ASSERT_TRUE(now) << "the group is still there";
  EXPECT_EQ(now->unit_count, 1);
  EXPECT_TRUE(now->has_unit(sleeper->id)) << "awake again";
  EXPECT_TRUE(t.soldiers.has(sleeper->id));

  sleeper->change_owner(g->world.get_player(1));
  g->steps(1);
  EXPECT_FALSE(t.soldiers.has(sleeper->id));
  EXPECT_EQ(t.get_unit_group(sleeper->id), nullptr) << "another player's unit";
}

}  // namespace
