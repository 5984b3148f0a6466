// The handler's file transfer over a real session: the host announces a multiplayer saved
// game and every joiner, waiting in the pregame, receives it through its receive loop and
// installs it with a reset header; clean and under loss. A joiner that does not accept files
// takes nothing, and a joiner cannot make another joiner write a file.
#include "comm_fixture.h"

#include <filesystem>
#include <random>

#include "comm/kvo_mp_saved_games.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using testing_support::read_file_bytes;
using testing_support::write_file_bytes;

class Comm_Files : public Comm_Fixture {
 protected:
  struct Side {
    fs::path root;
    std::string receiving = "*";
    std::vector<std::pair<std::string, std::int32_t>> installed;
  };
  // Every machine gets folders of its own and the handler's transfer.
  void attach(int n) {
    sides.resize(std::size_t(n));
    ++round;
    for (int i = 0; i < n; ++i) {
      Side& s = sides[std::size_t(i)];
      s.root = temp.path() / std::to_string(round) / ("m" + std::to_string(i));
      for (const char* f : {"scenario", "multi", "random"}) fs::create_directories(s.root / f);
      KVO_File_Transfer::Link link;
      link.get_receiving = [&s] { return s.receiving; };
      link.set_receiving = [&s](const std::string& v) { s.receiving = v; };
      link.save_installed = [&s](const std::string& target, std::int32_t check, const MP_Save_Header&) {
        s.installed.emplace_back(target, check);
      };
      h(i).attach_file_transfer(link, {(s.root / "scenario").string() + "/", (s.root / "multi").string() + "/",
                                       (s.root / "random").string() + "/"});
      h(i).set_accept_files(i != 0);
    }
  }
  Bytes saved_game(std::size_t world_bytes) const {
    MP_Save_Header header;
    header.guid[0] = 9;
    header.valid = 1;
    header.local_name = "Host";
    Bytes b = header.bytes();
    std::mt19937 r{std::uint32_t(world_bytes)};
    for (std::size_t i = 0; i < world_bytes; ++i) b.push_back(std::uint8_t(r()));
    return b;
  }
  bool sending() const { return peers[0]->handler->file_transfer()->is_sending_file(); }
  testing_support::Temp_Dir temp;
  std::vector<Side> sides;
  int round = 0;
};

TEST_F(Comm_Files, ASavedGameReachesEveryJoinerAndIsInstalled) {
  struct Case {
    const char* faults;
    int players;
    std::size_t world;
  } cases[] = {{"", 2, 20000}, {"", 3, 512 * 30 - 3656}, {"drop=0.1,reorder=0.05,delay=5-40,seed=3", 3, 30001}};
  for (const Case& c : cases) {
    platform::Net_Fault_Settings f;
    ASSERT_TRUE(platform::parse_net_faults(c.faults, &f));
    platform::set_net_faults_for_tests(*c.faults ? &f : nullptr);
    peers.clear();
    sides.clear();
    open_session(c.players);
    attach(c.players);
    const Bytes save = saved_game(c.world);
    write_file_bytes(sides[0].root / "multi" / "evening.mgs", save);
    for (int slot = 2; slot <= c.players; ++slot) h(0).host_record.announce_file(slot, "evening.mgs", 2);
    ASSERT_TRUE(sending());
    for (int r = 0; r < 4000 && sending(); ++r) poll();
    EXPECT_FALSE(sending()) << c.faults;
    for (int i = 1; i < c.players; ++i) {
      const Side& s = sides[std::size_t(i)];
      const Bytes got = read_file_bytes(s.root / "multi" / "evening.mgs");
      ASSERT_EQ(got.size(), save.size()) << c.faults << " joiner " << i;
      EXPECT_TRUE(std::equal(got.begin() + 3656, got.end(), save.begin() + 3656)) << c.faults;
      MP_Save_Header reset;
      ASSERT_TRUE(reset.parse(got));
      EXPECT_EQ(reset.guid[0], 9) << "the game's GUID stays";
      reset.clear();
      reset.guid[0] = 9;
      EXPECT_EQ(Bytes(got.begin(), got.begin() + 3656), reset.bytes());
      ASSERT_EQ(s.installed.size(), 1u);
      EXPECT_EQ(fs::path(s.installed[0].first), s.root / "multi" / "evening.mgs");
      EXPECT_FALSE(fs::exists(s.root / "multi" / "multsave.tmp"));
      EXPECT_FALSE(h(i).file_transfer()->is_receiving_file());
    }
    platform::set_net_faults_for_tests(nullptr);
  }
}

TEST_F(Comm_Files, OnlyTheHostsAnnouncesToAnAcceptingJoinerWriteFiles) {
  open_session(3);
  attach(3);
  write_file_bytes(sides[0].root / "random" / "Lands.rms", Bytes(3000, 'x'));
  write_file_bytes(sides[1].root / "random" / "Isles.rms", Bytes(3000, 'y'));
  // Joiner 2 does not accept files yet; joiner 1 announces to joiner 2 as if it were a host.
  h(2).set_accept_files(false);
  h(0).host_record.announce_file(3, "Lands.rms", 4);
  h(1).file_transfer()->announce_file(3, "Isles.rms", 4);
  for (int r = 0; r < 400; ++r) poll();
  EXPECT_FALSE(fs::exists(sides[2].root / "random" / "Lands.rms"));
  EXPECT_FALSE(fs::exists(sides[2].root / "random" / "Isles.rms"));
  // Once it accepts, the host's file arrives.
  h(2).set_accept_files(true);
  h(0).file_transfer()->stop_sending();
  h(0).host_record.announce_file(3, "Lands.rms", 4);
  for (int r = 0; r < 400 && sending(); ++r) poll();
  EXPECT_EQ(read_file_bytes(sides[2].root / "random" / "Lands.rms"), Bytes(3000, 'x'));
  EXPECT_FALSE(fs::exists(sides[2].root / "random" / "Isles.rms"));
  EXPECT_EQ(sides[2].receiving, "*");
}

// A scenario game: the host offers its scenario, the joiner that lacks it waits for it and
// asks until it has it, and the one that has it is sent nothing. Clean and under loss.
TEST_F(Comm_Files, AnOfferedScenarioReachesOnlyTheJoinerThatLacksIt) {
  for (const char* faults : {"", "drop=0.15,dup=0.02,reorder=0.05,delay=5-40,seed=7"}) {
    platform::Net_Fault_Settings f;
    ASSERT_TRUE(platform::parse_net_faults(faults, &f));
    platform::set_net_faults_for_tests(*faults ? &f : nullptr);
    peers.clear();
    sides.clear();
    open_session(3);
    attach(3);
    Bytes scenario(512 * 9 + 17);
    std::mt19937 r{11};
    for (auto& b : scenario) b = std::uint8_t(r());
    write_file_bytes(sides[0].root / "scenario" / "Arena.scx", scenario);
    const Bytes own(700, 'o');
    write_file_bytes(sides[1].root / "scenario" / "Arena.scx", own);
    // Nothing is offered yet: the waiting joiner's requests announce nothing.
    h(2).finish_file_receive(1, "Arena.scx");
    EXPECT_TRUE(h(2).has_pending_file());
    poll(100);
    EXPECT_FALSE(sending());
    EXPECT_FALSE(fs::exists(sides[2].root / "scenario" / "Arena.scx"));
    // A joiner cannot offer files.
    h(1).offer_scenario_file("Arena.scx");
    EXPECT_FALSE(h(1).file_transfer()->needs_file(3));
    h(0).offer_scenario_file("Arena.scx");
    EXPECT_TRUE(h(0).file_transfer()->needs_file(2) && h(0).file_transfer()->needs_file(3));
    peers[2]->notices.clear();
    for (int round = 0; round < 4000 && (h(2).has_pending_file() || sending()); ++round) poll();
    EXPECT_FALSE(h(2).has_pending_file()) << faults;
    EXPECT_FALSE(sending()) << faults;
    EXPECT_EQ(read_file_bytes(sides[2].root / "scenario" / "Arena.scx"), scenario) << faults;
    EXPECT_EQ(peers[2]->count(file_transfer::MSG_FILE_EXISTS), 1) << faults;
    EXPECT_EQ(sides[2].receiving, "*");
    // The joiner that has its own file never asked and was sent nothing.
    EXPECT_EQ(read_file_bytes(sides[1].root / "scenario" / "Arena.scx"), own);
    EXPECT_TRUE(h(0).file_transfer()->needs_file(2));
    EXPECT_FALSE(h(0).file_transfer()->needs_file(3));
    // Once it has the file, nothing is sent again.
    poll(100);
    EXPECT_FALSE(sending());
    platform::set_net_faults_for_tests(nullptr);
  }
}

// What a joiner waits for and what the host offers are cleared again.
TEST_F(Comm_Files, AWaitedScenarioIsForgottenWhenTheGameNeedsNone) {
  open_session(2);
  attach(2);
  write_file_bytes(sides[0].root / "scenario" / "Arena.scx", Bytes(4000, 's'));
  h(0).offer_scenario_file("Arena.scx");
  h(1).finish_file_receive(1, "Arena.scx");
  h(1).clear_scenario_transfer();
  EXPECT_FALSE(h(1).has_pending_file());
  poll(100);
  EXPECT_FALSE(sending());
  EXPECT_FALSE(fs::exists(sides[1].root / "scenario" / "Arena.scx"));
  // Waiting again, then closing the wait: nothing arrives either.
  h(1).finish_file_receive(1, "Arena.scx");
  h(1).finish_file_receive(0, "");
  poll(100);
  EXPECT_FALSE(fs::exists(sides[1].root / "scenario" / "Arena.scx"));
  // The host's cancel: the joiner still waits, but nothing is offered to it.
  h(1).finish_file_receive(1, "Arena.scx");
  h(0).cancel_file_sending();
  EXPECT_FALSE(h(0).file_transfer()->needs_file(2));
  poll(100);
  EXPECT_FALSE(sending());
  EXPECT_FALSE(fs::exists(sides[1].root / "scenario" / "Arena.scx"));
}

}  // namespace
