// The handler's turn queue: commands of a turn by key (player, then sequence), storage order
// alone, and no waiting command lost when more arrive than the ring holds.
#include <gtest/gtest.h>

#include <vector>

#include "comm/kvo_comm_queue_port.h"

namespace {

TEST(Comm_Turn_Queue, ATurnsCommandsComeOutByPlayerThenSequence) {
  Comm_Turn_Queue q(5);  // asked for 5, holds at least 20
  struct In {
    int player, sequence;
  } in[] = {{2, 1}, {1, 2}, {3, 1}, {1, 1}, {2, 2}};
  for (auto c : in) {
    std::uint8_t r[2]{std::uint8_t(c.player), std::uint8_t(c.sequence)};
    q.add(40, r, 2, c.player, c.sequence, -1);
  }
  std::uint8_t late[2]{9, 9};
  q.add(39, late, 2, 1, 1, -1);  // a turn already run: never handed out for 40
  std::vector<std::pair<int, int>> out;
  int length = 0;
  while (const std::uint8_t* r = q.get_next_for_turn(40, &length)) out.emplace_back(r[0], r[1]);
  EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}}));
  // Key 0 (player 0, sequence 0) is never handed out by turn.
  std::uint8_t zero[2]{0, 0};
  q.add(41, zero, 2, 0, 0, -1);
  EXPECT_EQ(q.get_next_for_turn(41, &length), nullptr);
}

TEST(Comm_Turn_Queue, NoWaitingCommandIsOverwritten) {
  Comm_Turn_Queue q(2000);
  for (int i = 0; i < 2500; ++i) {
    std::uint8_t r[4]{3, 1, std::uint8_t(i), std::uint8_t(i >> 8)};
    q.add(100 + i / 200, r, 4, 1, q.next_sequence(100 + i / 200), 1);
  }
  EXPECT_EQ(q.waiting(), 2500);
  int length = 0, seen = 0;
  while (const std::uint8_t* r = q.get_next(&length)) {
    EXPECT_EQ(length, 4);
    EXPECT_EQ(r[4], 0);  // the byte past the record is zero
    ++seen;
  }
  EXPECT_EQ(seen, 2500);
}

TEST(Comm_Turn_Queue, SequenceNumbersOfATurn) {
  Comm_Turn_Queue q(20);
  std::vector<int> got;
  for (int i = 0; i < 257; ++i) got.push_back(q.next_sequence(7));
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[253], 254);
  EXPECT_EQ(got[254], 0);
  EXPECT_EQ(got[255], 0);
  EXPECT_EQ(got[256], 1);
  EXPECT_EQ(q.next_sequence(8), 1);
}

TEST(Comm_Turn_Queue, APlayersWaitingCommandsCanBeMarkedTaken) {
  Comm_Turn_Queue q(20);
  for (int p = 1; p <= 3; ++p) {
    std::uint8_t r[2]{3, std::uint8_t(p)};
    q.add(10, r, 2, p, 1, -1);
  }
  q.mark_player_taken(2);
  int length = 0;
  EXPECT_EQ(q.get_next_for_turn(10, &length)[1], 1);
  EXPECT_EQ(q.get_next_for_turn(10, &length)[1], 3);
  EXPECT_EQ(q.get_next_for_turn(10, &length), nullptr);
}

}  // namespace
