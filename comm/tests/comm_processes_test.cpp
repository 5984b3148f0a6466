// Real processes on 127.0.0.1: 2, 3 and 4 headless peers play one game over UDP, clean and
// under the fault simulator, lose a client or the host to a kill signal, or put up with a
// hostile peer; every survivor must write the same synchronisation records.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "testing/temp_dir.h"

namespace {

struct Peer_Result {
  std::string records;  // the synchronisation lines
  std::map<std::string, long> stats;
  int status = -1;
};

class Comm_Processes : public ::testing::Test {
 protected:
  // Starts a host for n players and n - 1 clients; `env` is given to all of them.
  void launch(int n, std::uint32_t turns, const std::vector<std::string>& env, bool hostile_last = false) {
    n_ = n;
    std::string port_file = dir.str() + "/port";
    std::vector<std::string> e = env;
    e.push_back("SKARN_NET_PORT=0");
    e.push_back("SKARN_NET_TIMEOUT=3000");
    procs.push_back(platform::start_process({SKARN_PEER_PROGRAM, "--host", std::to_string(n), "--port-file", port_file,
                                             "--turns", std::to_string(turns), "--out", out(0), "--seed", "1"},
                                            e, progress(0)));
    ASSERT_GT(procs[0].pid, 0);
    std::string port;
    for (int i = 0; i < 500 && port.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream f(port_file);
      std::getline(f, port);
    }
    ASSERT_FALSE(port.empty());
    for (int i = 1; i < n; ++i) {
      std::vector<std::string> args{SKARN_PEER_PROGRAM, "--join", "127.0.0.1:" + port, "--turns", std::to_string(turns),
                                    "--out", out(i), "--seed", std::to_string(i + 1)};
      if (hostile_last && i == n - 1) args.push_back("--hostile");
      procs.push_back(platform::start_process(args, e, progress(i)));
      ASSERT_GT(procs.back().pid, 0);
      // One at a time, so that the slots follow the order of starting.
      ASSERT_TRUE(wait_for_line(i, "joined")) << "peer " << i << " never joined";
    }
  }
  std::string out(int i) const { return dir.str() + "/sync" + std::to_string(i) + ".txt"; }
  std::string progress(int i) const { return dir.str() + "/progress" + std::to_string(i) + ".txt"; }

  // Waits until peer i has printed the line (or has ended without it).
  bool wait_for_line(int i, const std::string& wanted) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
      std::ifstream f(progress(i));
      std::string line;
      while (std::getline(f, line))
        if (line == wanted) return true;
      if (platform::wait_process(procs[std::size_t(i)], 0) != -1) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  Peer_Result result(int i) {
    Peer_Result r;
    r.status = platform::wait_process(procs[std::size_t(i)], 240000);
    std::ifstream f(out(i));
    std::string line;
    while (std::getline(f, line)) {
      if (line.rfind("stats", 0) == 0) {
        std::istringstream s(line.substr(6));
        std::string key;
        long v;
        while (s >> key >> v) r.stats[key] = v;
      } else {
        r.records += line + "\n";
      }
    }
    return r;
  }

  // Waits for everyone (the killed ones included) and checks the survivors agree.
  std::vector<Peer_Result> finish(const std::vector<int>& killed = {}) {
    std::vector<Peer_Result> all;
    for (int i = 0; i < n_; ++i) all.push_back(result(i));
    const Peer_Result* first = nullptr;
    for (int i = 0; i < n_; ++i) {
      if (std::find(killed.begin(), killed.end(), i) != killed.end()) continue;
      auto& r = all[std::size_t(i)];
      EXPECT_EQ(r.status, 0) << "peer " << i;
      EXPECT_EQ(r.stats["out_of_sync"], 0) << "peer " << i;
      EXPECT_EQ(r.stats["late"], 0) << "peer " << i;
      if (!first) {
        first = &r;
        EXPECT_GE(std::count(r.records.begin(), r.records.end(), '\n'), 3);
      } else {
        EXPECT_EQ(r.records, first->records) << "peer " << i;
      }
    }
    return all;
  }

  void TearDown() override {
    for (auto& p : procs) {
      if (platform::wait_process(p, 0) == -1) platform::kill_process(p);
      platform::wait_process(p, 5000);
    }
  }

  testing_support::Temp_Dir dir;
  std::vector<platform::Child_Process> procs;
  int n_ = 0;
};

const std::vector<std::string> FAULTS{"SKARN_NET_FAULTS=drop=0.05,dup=0.01,reorder=0.02,delay=20-80,seed=5"};

TEST_F(Comm_Processes, TwoPeersClean) {
  launch(2, 200, {});
  finish();
}
TEST_F(Comm_Processes, ThreePeersClean) {
  launch(3, 200, {});
  finish();
}
TEST_F(Comm_Processes, FourPeersClean) {
  launch(4, 200, {});
  auto r = finish();
  // Printed for the notes: the timing the peers settled on.
  std::printf("settled on Buf %ld Gran %ld\n", r[0].stats["buf"], r[0].stats["gran"]);
}
TEST_F(Comm_Processes, TwoPeersWithFaults) {
  launch(2, 200, FAULTS);
  auto r = finish();
  EXPECT_GT(r[0].stats["resends"] + r[1].stats["resends"], 0);
}
TEST_F(Comm_Processes, FourPeersWithFaults) {
  launch(4, 200, FAULTS);
  auto r = finish();
  long resends = 0, held = 0;
  for (auto& p : r) resends += p.stats["resends"], held += p.stats["held"];
  EXPECT_GT(resends, 0);
  EXPECT_GT(held, 0);
}
TEST_F(Comm_Processes, KilledClientLeavesTheOthersPlaying) {
  launch(4, 150, {});
  // Killed in the middle of the game.
  ASSERT_TRUE(wait_for_line(2, "turn 40"));
  platform::kill_process(procs[2]);
  auto r = finish({2});
  EXPECT_EQ(r[0].stats["dropped"], 1);
  EXPECT_EQ(r[1].stats["dropped"], 1);
}
TEST_F(Comm_Processes, KilledHostMakesExactlyOneSurvivorHost) {
  // No simulated loss here: a machine that dies takes its unanswered resends with it, so
  // under loss its last turn of orders may reach some survivors and not others, and a drop
  // has no round in which the survivors settle what they got.
  launch(4, 150, {});
  ASSERT_TRUE(wait_for_line(0, "turn 40"));
  platform::kill_process(procs[0]);
  auto r = finish({0});
  EXPECT_EQ(r[1].stats["migrated"] + r[2].stats["migrated"] + r[3].stats["migrated"], 1);
  EXPECT_EQ(r[1].stats["migrated"], 1);
}
TEST_F(Comm_Processes, HostilePeerChangesNothing) {
  launch(3, 120, {}, true);
  auto r = finish();
  // The hostile peer's orders for others' units were never executed: every machine executed
  // the same commands, which the equal records show; the host was not unlinked or paused.
  EXPECT_EQ(r[0].stats["player"], 1);
}

}  // namespace
