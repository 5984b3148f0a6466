// The command queue: keys and both hand-out orders, sequence numbers, growth instead of
// overwriting, storage order among equal keys across a ring wrap, statistics.
#include <gtest/gtest.h>

#include <vector>

#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command_queue.h"

namespace {

std::vector<uint8_t> rec(uint8_t a, uint8_t b = 0) { return {a, b, 0, 0}; }
void add(KVO_Command_Queue& q, int32_t turn, const std::vector<uint8_t>& r, int32_t player, int32_t seq, int32_t stat = -1) {
  q.add(turn, r.data(), int32_t(r.size()), player, seq, stat);
}

TEST(Command_Queue, TurnOrderIsPlayerThenSequence) {
  KVO_Command_Queue q(2000);
  add(q, 40, rec(2), 2, 1);
  add(q, 40, rec(1), 1, 1);
  add(q, 40, rec(3), 3, 1);
  add(q, 41, rec(9), 1, 1);
  int len = 0, player = 0;
  std::vector<int> order;
  while (const uint8_t* r = q.get_next_for_turn(40, &len, &player)) order.push_back(r[0]);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(len, 4);
  // A command for a turn already executed never comes out of the turn look-up.
  add(q, 39, rec(7), 1, 2);
  EXPECT_EQ(q.get_next_for_turn(40, &len), nullptr);
  EXPECT_EQ(q.get_next_for_turn(41, &len)[0], 9);
  // Key 0 (player 0, sequence 0) is never handed out by turn.
  add(q, 42, rec(5), 0, 0);
  EXPECT_EQ(q.get_next_for_turn(42, &len), nullptr);
  // The storage-order look-up takes everything left, whatever its turn.
  EXPECT_EQ(q.get_next(&len)[0], 7);
  EXPECT_EQ(q.get_next(&len)[0], 5);
  EXPECT_EQ(q.get_next(&len), nullptr);
}

TEST(Command_Queue, SmallCapacitiesAndSequenceNumbers) {
  KVO_Command_Queue q(5);
  EXPECT_EQ(q.capacity(), 20);
  std::vector<int> seq;
  for (int i = 0; i < 257; ++i) seq.push_back(q.next_sequence(8));
  EXPECT_EQ(seq[0], 1);
  EXPECT_EQ(seq[253], 254);
  EXPECT_EQ(seq[254], 0);
  EXPECT_EQ(seq[255], 0);
  EXPECT_EQ(seq[256], 1);
  EXPECT_EQ(q.next_sequence(9), 1) << "a new turn starts at 1";
  EXPECT_FALSE(q.grow(10));
}

TEST(Command_Queue, WaitingCommandsAreNeverOverwritten) {
  KVO_Command_Queue q(2000);
  for (int i = 0; i < 3000; ++i) add(q, 6, {uint8_t(i), uint8_t(i >> 8), 1}, 1, 1);
  EXPECT_GE(q.capacity(), 3000);
  int len = 0;
  int n = 0;
  while (const uint8_t* r = q.get_next(&len)) {
    EXPECT_EQ(r[0] | r[1] << 8, n);
    EXPECT_EQ(r[len], 0) << "the extra byte is zero";
    ++n;
  }
  EXPECT_EQ(n, 3000);
}

// 300 commands of one player in one turn reuse sequence numbers after 254; two queues whose
// rings stand at different positions hand them out alike.
TEST(Command_Queue, EqualKeysComeOutInStorageOrderAcrossAWrap) {
  KVO_Command_Queue a(2000), b(2000);
  for (int i = 0; i < 1990; ++i) add(b, 1, rec(0), 1, 1);   // b's ring is near its end
  int len = 0;
  while (b.get_next(&len)) {
  }
  auto fill = [](KVO_Command_Queue& q) {
    for (int i = 0; i < 300; ++i) {
      const std::vector<uint8_t> r = {uint8_t(i), uint8_t(i >> 8)};
      q.add(50, r.data(), 2, 3, q.next_sequence(50), 3);
    }
  };
  fill(a);
  fill(b);
  std::vector<int> out_a, out_b;
  while (const uint8_t* r = a.get_next_for_turn(50, &len)) out_a.push_back(r[0] | r[1] << 8);
  while (const uint8_t* r = b.get_next_for_turn(50, &len)) out_b.push_back(r[0] | r[1] << 8);
  ASSERT_EQ(out_a.size(), 300u);
  EXPECT_EQ(out_a[0], 254) << "sequence 0 (the 255th) has the smallest key";
  EXPECT_EQ(out_a[1], 255);
  EXPECT_EQ(out_a[2], 0) << "then sequence 1: the first command before the 257th";
  EXPECT_EQ(out_a[3], 256);
  EXPECT_EQ(out_a, out_b);
}

TEST(Command_Queue, StatisticsCountTheStatisticsPlayer) {
  KVO_Command_Queue q(20);
  for (int i = 0; i < 8; ++i) add(q, 10 + i, rec(1), 1, 1, 2);
  add(q, 30, rec(1), 1, 1, -1);
  EXPECT_FLOAT_EQ(q.get_average_commands(1), 2.0f);
  EXPECT_FLOAT_EQ(q.get_average_commands(0), 0.0f);
  const KVO_Command_Queue::Peak p = q.get_peak_commands();
  EXPECT_EQ(p.count, 8);
  EXPECT_EQ(p.player, 2);
  EXPECT_EQ(p.turn, 17);
  q.mark_player_taken(1);
  int len = 0;
  EXPECT_EQ(q.get_next(&len), nullptr);
}

TEST(Comm_Handler, AloneACommandIsStoredForTurnPlusTwoAndTakenInStorageOrder) {
  KVO_Comm_Handler h(8, nullptr);
  EXPECT_EQ(h.do_turn(0), -1);
  EXPECT_EQ(h.turn, 4u);
  const std::vector<uint8_t> r1 = rec(11), r2 = rec(12);
  h.NewCmnd(r1.data(), 4, 1);
  h.NewCmnd(r2.data(), 4, 1);
  EXPECT_EQ(h.queue->entry(0).turn, 6);
  EXPECT_EQ(h.queue->entry(1).sequence, 2);
  int len = 0;
  EXPECT_EQ(h.get_next_command(&len)[0], 11);
  EXPECT_EQ(h.last_command_slot(), 1);
  EXPECT_EQ(h.get_next_command(&len)[0], 12);
  EXPECT_EQ(h.get_next_command(&len), nullptr);
}

}  // namespace
