// The action base and the action stack: state names, target holds, the base updates, the
// stack's starts, restarts and removals, the base record and the loader's refusals.
#include <cstring>

#include "app/core/record_io.h"
#include "objects/tests/object_world.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_task_list.h"

using namespace object_test;

namespace {

// An action that records how it is started and answers what the test scripts.
struct Probe_Action : KVO_Action {
  // The destructor writes to log, so the log must outlive the action; the fixture's does, being a
  // member. name is kept as a bare pointer, which string literals satisfy.
  Probe_Action(KVO_Static_Object* owner, std::vector<std::string>* log, const char* name, uint8_t answer = 0)
      : KVO_Action(owner), log_(log), name_(name), answer_(answer) {
    type = 77;
  }
  ~Probe_Action() override { log_->push_back(std::string("delete ") + name_); }
  // The tests below see 1 for a newly appended action and 0 for one that comes to the top again.
  void first_in_stack(int fresh) override { log_->push_back(std::string("start ") + name_ + " " + char('0' + fresh)); }
  uint8_t update() override { return answer_; }
  uint8_t update_in_background() override {
    log_->push_back(std::string("background ") + name_);
    return 0;
  }
  void on_task_changed(KVO_Master_Static_Object*, KVO_Task*, KVO_Task*) override { ++hooks; }
  std::vector<std::string>* log_;
  const char* name_;
  uint8_t answer_;
  int hooks = 0;
};

class Action_Stack : public Object_World {
 protected:
  void SetUp() override {
    Object_World::SetUp();
    unit = make(1, ANIMAL, 3.5f, 3.5f);
    other = make(2, ANIMAL, 6.5f, 6.5f);
    third = make(2, ANIMAL, 8.5f, 8.5f);
    ASSERT_TRUE(unit && other && third);
  }
  KVO_Static_Object* unit = nullptr;
  KVO_Static_Object* other = nullptr;
  KVO_Static_Object* third = nullptr;
  std::vector<std::string> log;
};

// 15 is the last named state; 16 is the first number past the names and 255 the top of the byte,
// so the lookup must check its range.
TEST(Action_States, NamesAndUnknownStates) {
  const struct {
    uint8_t state;
    const char* name;
  } cases[] = {{0, "None"}, {1, "Done"}, {4, "Goto"}, {13, "Failed"}, {14, "Invalidated"},
               {15, "MoveNoSearch"}, {16, "Unknown"}, {242, "Unknown"}, {255, "Unknown"}};
  for (const auto& c : cases) EXPECT_STREQ(KVO_Action::state_name(c.state), c.name) << int(c.state);
}

// Holds and releases balance: other goes to 1, to 0 when third replaces it, to 1 again as the
// second target, and to 0 when the action is deleted. Setting the same target twice must not count
// twice, or one release would leave a hold behind.
TEST_F(Action_Stack, TargetsAreHeldOnceAndReleasedOnReplaceAndDelete) {
  auto* a = new Probe_Action(unit, &log, "a");
  a->set_target(other);
  a->set_target(other);
  EXPECT_EQ(other->hold_count, 1) << "the same target again holds nothing more";
  EXPECT_EQ(a->target_id, other->id);
  a->set_target(third);
  EXPECT_EQ(other->hold_count, 0);
  EXPECT_EQ(third->hold_count, 1);
  a->set_target2(other);
  EXPECT_EQ(other->hold_count, 1);
  delete a;
  EXPECT_EQ(other->hold_count, 0) << "deleting the action releases both targets";
  EXPECT_EQ(third->hold_count, 0);
}

TEST_F(Action_Stack, BaseUpdatesDropDeadTargetsAndEndInside) {
  KVO_Action a(unit);
  a.set_target(other);
  EXPECT_EQ(a.update(), ACTION_RUNNING) << "state 0 runs on";
  other->state = KVO_Static_Object::STATE_DEAD;
  EXPECT_EQ(a.update_inside(), ACTION_DONE) << "an action without its own inside update ends inside";
  EXPECT_EQ(a.target, nullptr);
  EXPECT_EQ(a.target_id, -1);
  a.state = KVO_Action::STATE_DONE;
  EXPECT_EQ(a.update(), ACTION_DONE);
  // With sub-actions the base answers what they answer.
  a.state = KVO_Action::STATE_NONE;
  // The state is back to None, which alone answers Running, so Failed can only come from the
  // sub-action.
  a.push_sub_action(new Probe_Action(unit, &log, "sub", ACTION_FAILED), 0);
  EXPECT_EQ(a.update(), ACTION_FAILED);
  EXPECT_EQ(a.sub_stack->get_current_action()->is_sub_action, 1);
  EXPECT_EQ(a.has_sub_action_of_type(77), 1);
}

TEST_F(Action_Stack, EmptyStackUpdateAnswersDone) {
  KVO_Action_List list(unit);
  EXPECT_EQ(list.update(), ACTION_DONE);
  EXPECT_EQ(list.update_inside(), ACTION_DONE);
  EXPECT_FALSE(list.has_actions());
}

TEST_F(Action_Stack, DoneIsRemovedAndTheNextRestartedFailedStays) {
  KVO_Action_List list(unit);
  list.push_action(new Probe_Action(unit, &log, "below"));
  list.push_action(new Probe_Action(unit, &log, "top", ACTION_DONE));
  log.clear();
  EXPECT_EQ(list.update(), ACTION_DONE);
  // The lower action gets its background update first, then the top is deleted and the lower one
  // started again with 0. The stack still answers Done although an action is left, which tells the
  // owner that something ended.
  EXPECT_EQ(log, (std::vector<std::string>{"background below", "delete top", "start below 0"}));
  EXPECT_EQ(list.count(), 1);
  list.push_action(new Probe_Action(unit, &log, "failing", ACTION_FAILED));
  EXPECT_EQ(list.update(), ACTION_FAILED);
  EXPECT_EQ(list.count(), 2) << "the owner removes a failed action, not the stack";
}

// clear() works from the top down, and with a living owner each next action is started before it
// is deleted in its turn, so first_in_stack must cope with being called just before the end. The
// owner is alive for the pushes and gets the state under test only afterwards.
TEST_F(Action_Stack, ClearRestartsEachActionAsItSurfaces) {
  for (uint8_t owner_state : {KVO_Static_Object::STATE_ALIVE, KVO_Static_Object::STATE_DEAD}) {
    KVO_Action_List list(unit);
    unit->state = KVO_Static_Object::STATE_ALIVE;
    list.push_action(new Probe_Action(unit, &log, "third"));
    list.push_action(new Probe_Action(unit, &log, "second"));
    list.push_action(new Probe_Action(unit, &log, "first"));
    log.clear();
    unit->state = owner_state;
    list.clear();
    if (owner_state == KVO_Static_Object::STATE_ALIVE)
      EXPECT_EQ(log, (std::vector<std::string>{"delete first", "start second 0", "delete second", "start third 0",
                                               "delete third"}));
    else
      EXPECT_EQ(log, (std::vector<std::string>{"delete first", "delete second", "delete third"}))
          << "a dead owner restarts nothing";
  }
  unit->state = KVO_Static_Object::STATE_ALIVE;
}

// A refused action is deleted at once by the list: push and append take ownership in either case,
// so a caller must not touch the pointer afterwards. The action already there stays and is not
// restarted.
TEST_F(Action_Stack, ADyingOwnerTakesNoAction) {
  KVO_Action_List list(unit);
  list.push_action(new Probe_Action(unit, &log, "kept"));
  unit->state = KVO_Static_Object::STATE_DYING;
  log.clear();
  list.push_action(new Probe_Action(unit, &log, "pushed"));
  list.append_action(new Probe_Action(unit, &log, "appended"));
  EXPECT_EQ(log, (std::vector<std::string>{"delete pushed", "delete appended"}));
  EXPECT_EQ(list.count(), 1);
  unit->state = KVO_Static_Object::STATE_ALIVE;
}

// Appended at the bottom, the action is still started with 1, while the one on top is not started
// again. Both have type 77, and the search returns the top one.
TEST_F(Action_Stack, AppendStartsAtOnceAndSubActionTypesAreNotTheActionsOwn) {
  KVO_Action_List list(unit);
  list.push_action(new Probe_Action(unit, &log, "top"));
  log.clear();
  list.append_action(new Probe_Action(unit, &log, "bottom"));
  EXPECT_EQ(log, (std::vector<std::string>{"start bottom 1"}));
  EXPECT_EQ(list.has_action_of_type(77), 1);
  EXPECT_EQ(list.has_sub_action_of_type(77), 0);
  EXPECT_EQ(list.find_action_of_type(77), list.get_current_action());
}

TEST_F(Action_Stack, ABaseRecordWithoutTargetsWritesMinusOneAndLoadsNone) {
  Probe_Action a(unit, &log, "a");
  a.timer = 2.5f;
  a.target_x = 1.0f;
  KVO_Memory_Writer out;
  a.save(out);
  const std::vector<uint8_t>& b = out.bytes;
  // 43 bytes in all: the type, one byte, then 16 that hold four 4-byte fields at offsets 3, 7, 11
  // and 15, each -1 without a target.
  ASSERT_EQ(b.size(), 2u + 1 + 16 + 16 + 1 + 2 + 1 + 2 + 2);
  EXPECT_EQ(b[0] | b[1] << 8, 77);
  for (size_t at : {3u, 7u, 11u, 15u}) {
    int32_t v;
    std::memcpy(&v, &b[at], 4);
    EXPECT_EQ(v, -1) << "field at byte " << at;
  }
  KVO_Memory_Reader in(b.data() + 2, b.size() - 2);
  KVO_Action loaded(in, unit);
  ASSERT_TRUE(in.ok());
  loaded.resolve_pointers();
  EXPECT_EQ(loaded.target, nullptr);
  EXPECT_EQ(loaded.target_id, -1);
  EXPECT_FLOAT_EQ(loaded.timer, 2.5f);
  EXPECT_FLOAT_EQ(loaded.target_x, 1.0f);
}

TEST_F(Action_Stack, UnknownTypesAndDamagedIndexesFailTheWholeLoad) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"an unknown type", {0x4d, 0x00, 1, 2, 3}},
      {"a missing end", {}},
  };
  // 0x4d 0x00 is type 77, low byte first, which the loader does not know. A failed load drops the
  // old actions too, so the caller gets an empty stack and not a mix of old and new.
  for (const auto& c : cases) {
    KVO_Action_List list(unit);
    list.push_action(new Probe_Action(unit, &log, "old"));
    KVO_Memory_Reader in(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(list.load(in)) << c.what;
    EXPECT_FALSE(in.ok()) << c.what;
    EXPECT_FALSE(list.has_actions()) << c.what;
  }
  // A task index the prototype does not have.
  Probe_Action a(unit, &log, "a");
  KVO_Memory_Writer out;
  a.save(out);
  std::vector<uint8_t> b = out.bytes;
  for (const auto& [at, value] : {std::pair{size_t(36), uint8_t(5)}, std::pair{b.size() - 2, uint8_t(99)}}) {
    // A fresh copy each round, so that one field at a time is bad. A constructor has no result, so
    // the failure shows in the reader's ok().
    std::vector<uint8_t> damaged = b;
    damaged[at] = value;   // a task index the prototype lacks, a graphic the world lacks
    KVO_Memory_Reader in(damaged.data() + 2, damaged.size() - 2);
    KVO_Action loaded(in, unit);
    EXPECT_FALSE(in.ok()) << at;
  }
}

// Tasks are matched by action_type: the new list's only task has 101, not 5, so the old one stays.
// Once a second task with 5 is there, it is taken although it is not the first, and the hook is
// called once.
TEST_F(Action_Stack, RebindWithoutAMatchingTaskKeepsTheTaskAndCallsNoHook) {
  KVO_Task_List old_list, new_list;
  KVO_Task* gather = old_list.create_task(1, 0);
  gather->action_type = 5;
  KVO_Task* build = new_list.create_task(1, 0);
  build->action_type = 101;
  KVO_Master_Action_Object new_master;
  new_master.task_list = &new_list;
  Probe_Action a(unit, &log, "a");
  a.task = gather;
  a.rebind_task(&new_master);
  EXPECT_EQ(a.task, gather);
  EXPECT_EQ(a.hooks, 0);
  KVO_Task* gather2 = new_list.create_task(1, 1);
  gather2->action_type = 5;
  a.rebind_task(&new_master);
  EXPECT_EQ(a.task, gather2);
  EXPECT_EQ(a.hooks, 1);
}

}  // namespace
