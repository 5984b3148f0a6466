// File transfer: a host and one to three joiners in one process, joined by a seeded lossy
// wire on a manual clock. Files of every edge size arrive byte-identical (compared by
// SHA-256 through coreutils' sha256sum as an independent check), clean and under loss;
// acknowledgements come every 2,560 bytes of a clean stream; a ninth out-of-order packet is
// dropped and counted; hostile announces and packets write nothing outside the folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "comm/kvo_file_transfer.h"
#include "comm/kvo_mp_saved_games.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace ft = file_transfer;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as empty, the same as a file of no bytes, so callers that
// care check the size too.
Bytes read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Truncates what is there but makes no directories, so the parent folder must already exist.
void write_all(const fs::path& p, const Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Returns the first 64 characters of the tool's output, which are the hex digest. For a missing
// file the error text is discarded and the result is empty, so two failures would compare equal;
// callers check the length first.
std::string sha256(const fs::path& p) {
  const std::string cmd = "sha256sum -b '" + p.string() + "' 2>/dev/null";
  std::FILE* f = popen(cmd.c_str(), "r");
  if (!f) return {};
  char buf[200] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  pclose(f);
  return std::string(buf, n).substr(0, 64);
}

// Machines: slot 1 the host, 2..4 joiners, each with folders of its own.
struct Net {
  // One player's state outside the transfer object. A value of "*" in receiving means no file is
  // being received; posted and notices record what the object reports through its link.
  struct Machine {
    fs::path root;
    std::string receiving = "*";
    std::unique_ptr<KVO_File_Transfer> t;
    std::vector<std::pair<int, int32_t>> posted;
    std::vector<int> notices;
  };
  struct Packet {
    int from, to;
    Bytes m;
  };
  // Builds the machines with the player number as index, leaving slot 0 empty. The callbacks keep
  // this and references into machines, so a Net must stay where it was built.
  Net(const fs::path& dir, int players, double loss, uint32_t seed) : rng(seed), loss(loss), count(players) {
    for (int n = 1; n <= players; ++n) {
      auto& m = machines[size_t(n)];
      m.root = dir / ("m" + std::to_string(n));
      for (const char* f : {"scenario", "multi", "random"}) fs::create_directories(m.root / f);
      KVO_File_Transfer::Link link;
      // Sending only queues the packet, so a receiver never runs inside the sender's call. The log
      // also holds packets that are lost later.
      link.send = [this, n](int to, const Bytes& b) {
        wire.push_back({n, to, b});
        if (keep_log) log.push_back({n, to, b});
      };
      link.player_count = [this] { return count; };
      link.local_player = [n] { return n; };
      link.host_player = [] { return 1; };
      link.comm_state = [this](int s) { return s >= 1 && s <= count ? 2 : 0; };
      link.now = [this] { return clock; };
      link.post = [&m](int code, int32_t p) { m.posted.push_back({code, p}); };
      link.get_receiving = [&m] { return m.receiving; };
      link.set_receiving = [&m](const std::string& v) { m.receiving = v; };
      link.notice = [&m](int text) { m.notices.push_back(text); };
      KVO_File_Transfer::Folders f{(m.root / "scenario").string() + "/", (m.root / "multi").string() + "/",
                                   (m.root / "random").string() + "/"};
      m.t = std::make_unique<KVO_File_Transfer>(link, f);
      m.t->set_accept_files(n != 1);
    }
  }
  // Delivers everything on the wire (some of it lost), then runs every machine's step.
  void tick(uint32_t ms = 20) {
    // Replies made during one round go out in the next, at the same clock time. The cap of 50
    // keeps two machines that answer each other endlessly from hanging the test; what is left
    // waits for the next tick.
    for (int round = 0; round < 50 && !wire.empty(); ++round) {
      std::deque<Packet> now;
      // Dispatching pushes replies onto wire, which would invalidate iterators into it, so each
      // round walks a swapped-out copy.
      now.swap(wire);
      for (Packet& p : now) {
        // With no loss the test short-circuits and draws no random number.
        if (loss > 0 && std::uniform_real_distribution<>(0, 1)(rng) < loss) continue;
        if (p.to >= 1 && p.to <= count) machines[size_t(p.to)].t->dispatch_file_message(p.m, p.from);
      }
    }
    // Time moves before the steps run, so each machine's step sees the same new time, 20 ms later
    // by default.
    clock += ms;
    for (int n = 1; n <= count; ++n) machines[size_t(n)].t->file_transfer_step();
  }
  KVO_File_Transfer& host() { return *machines[1].t; }
  std::mt19937 rng;
  double loss;
  int count;
  uint32_t clock = 1000;
  std::deque<Packet> wire;
  bool keep_log = false;
  std::vector<Packet> log;
  // Declared last, so the transfer objects are destroyed first, while the wire, clock and log
  // their callbacks use still exist.
  std::array<Machine, 5> machines;
};

class File_Transfer : public ::testing::Test {
 protected:
  testing_support::Temp_Dir temp;
  // Refers into temp, so it must stay declared after it.
  const fs::path& dir = temp.path();
};

// Takes the low byte of each mt19937 output. The standard fixes that sequence, so a size and seed
// give the same bytes everywhere.
Bytes pattern(size_t n, uint32_t seed) {
  std::mt19937 r(seed);
  Bytes b(n);
  for (auto& c : b) c = uint8_t(r());
  return b;
}

TEST_F(File_Transfer, FilesOfEveryEdgeSizeReachEveryJoinerWhole) {
  // The sizes sit on and just past multiples of 512: 3584 bytes is exactly seven blocks, 3585
  // needs an eighth for one byte, and 100000 is 195 blocks and 160 bytes. The empty file has no
  // data at all.
  struct Case {
    size_t size;
    int players;
    double loss;
  } cases[] = {{0, 2, 0},       {512 * 7, 2, 0},      {512 * 7 + 1, 3, 0}, {3 << 20, 4, 0},
               {512 * 40, 4, 0.1}, {512 * 40 + 1, 3, 0.2}, {100000, 2, 0.3}};
  int seed = 1;
  for (const Case& c : cases) {
    const fs::path here = dir / std::to_string(seed);
    // The folder above is named before seed is raised, so each case has its own folder and its own
    // pattern of losses.
    Net net(here, c.players, c.loss, uint32_t(seed++));
    const Bytes file = pattern(c.size, uint32_t(c.size));
    write_all(net.machines[1].root / "random" / "Lands.rms", file);
    for (int n = 2; n <= c.players; ++n) ASSERT_EQ(net.host().announce_file(n, "Lands.rms", ft::TYPE_RANDOM_MAP), 1);
    // The limit is 200000 ticks of 20 ms, or 4000 simulated seconds. A stalled transfer ends the
    // loop and is reported by the next check instead of hanging.
    for (int i = 0; i < 200000 && net.host().is_sending_file(); ++i) net.tick();
    EXPECT_FALSE(net.host().is_sending_file()) << c.size << " loss " << c.loss;
    const std::string want = sha256(net.machines[1].root / "random" / "Lands.rms");
    ASSERT_EQ(want.size(), 64u);
    for (int n = 2; n <= c.players; ++n) {
      const fs::path got = net.machines[size_t(n)].root / "random" / "Lands.rms";
      EXPECT_EQ(sha256(got), want) << c.size << " to " << n << " loss " << c.loss;
      EXPECT_EQ(net.machines[size_t(n)].receiving, "*") << "a finished file is no longer being received";
    }
  }
}

TEST_F(File_Transfer, ACleanStreamIsAcknowledgedEvery2560Bytes) {
  Net net(dir, 2, 0, 1);
  write_all(net.machines[1].root / "scenario" / "Fords.scn", pattern(512 * 20, 3));
  ASSERT_EQ(net.host().announce_file(2, "Fords.scn", ft::TYPE_SCENARIO), 1);
  // Joiners send only when tick runs them, so turning the log on here still catches their first
  // acknowledgement.
  net.keep_log = true;
  for (int i = 0; i < 100 && net.host().is_sending_file(); ++i) net.tick();
  std::vector<int32_t> positions;
  // Only packets addressed to the host are parsed, and other acknowledgement codes are passed
  // over.
  for (const auto& p : net.log)
    if (auto a = p.to == 1 ? ft::parse_ack(p.m) : std::nullopt; a && a->code == ft::ACK_POS) positions.push_back(a->position);
  // The file is 10240 bytes, which holds four multiples of 2560. Three are required, so the test
  // does not insist on a position acknowledgement at the very end.
  ASSERT_GE(positions.size(), 3u);
  // The exact sequence 2560, 5120, 7680 is checked, so a repeated or skipped position fails as
  // well.
  for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(positions[i], int32_t(2560 * (i + 1))) << i;
}

// Feeds the joiner by hand and never ticks, so everything seen here comes from dispatch alone and
// no timer plays a part.
TEST_F(File_Transfer, OutOfOrderPacketsAreHeldInAWindowOfEight) {
  Net net(dir, 2, 0, 1);
  KVO_File_Transfer& rx = *net.machines[2].t;
  rx.dispatch_file_message(ft::encode(ft::Announce{"Lands.rms", ft::TYPE_RANDOM_MAP, 0, 512 * 20}), 1);
  ASSERT_TRUE(rx.is_receiving_file());
  // Drops whatever the announce caused to be sent, so the wire below holds only answers to data
  // packets.
  net.wire.clear();
  auto packet = [](int32_t k) {
    ft::Data d;
    d.length = 512;
    d.position = 512 * k;
    d.bytes.fill(uint8_t(k));
    return ft::encode(d);
  };
  // Packet 0 is missing: 1..8 are held, 9 is dropped and counted.
  for (int32_t k = 1; k <= 9; ++k) rx.dispatch_file_message(packet(k), 1);
  EXPECT_EQ(rx.window_errors(), 1);
  EXPECT_EQ(rx.acks_sent(ft::ACK_RESTART_AT), 1) << "asked once, at the gap";
  ASSERT_FALSE(net.wire.empty());
  auto a = ft::parse_ack(net.wire.back().m);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->code, ft::ACK_RESTART_AT);
  EXPECT_EQ(a->position, 0);
  // The gap filled: the eight held packets follow it at once.
  rx.dispatch_file_message(packet(0), 1);
  // Packets 0 to 8 make 4608 bytes. Packet 9 was dropped, not held, so the position stops exactly
  // where it would begin.
  EXPECT_EQ(rx.received_position(), 512 * 9);
}

TEST_F(File_Transfer, HostileAnnouncesAndPacketsWriteNothingOutside) {
  Net net(dir, 3, 0, 1);
  KVO_File_Transfer& rx = *net.machines[2].t;
  // Lies above every machine's folders. From m2/random the name "../../evil.rms" would land beside
  // it, which is why evil.rms is looked for there below.
  const fs::path outside = dir / "outside.txt";
  write_all(outside, {1, 2, 3});
  struct Case {
    const char* what;
    ft::Announce a;
    int sender;
  } cases[] = {
      {"a path", {(dir / "evil.rms").string(), ft::TYPE_RANDOM_MAP, 0, 10}, 1},
      {"dot dot", {"../../evil.rms", ft::TYPE_RANDOM_MAP, 0, 10}, 1},
      {"a backslash path", {"..\\evil.scn", ft::TYPE_SCENARIO, 0, 10}, 1},
      {"type 3", {"evil.rms", 3, 0, 10}, 1},
      {"any other type", {(dir / "evil").string(), 7, 0, 10}, 1},
      {"the wrong extension", {"evil.exe", ft::TYPE_RANDOM_MAP, 0, 10}, 1},
      {"a huge size", {"big.rms", ft::TYPE_RANDOM_MAP, 0, 0x7fffffff}, 1},
      {"a negative size", {"neg.rms", ft::TYPE_RANDOM_MAP, 0, -1}, 1},
      {"not from the host", {"other.rms", ft::TYPE_RANDOM_MAP, 0, 10}, 3},
  };
  for (const Case& c : cases) {
    rx.dispatch_file_message(ft::encode(c.a), c.sender);
    EXPECT_FALSE(rx.is_receiving_file()) << c.what;
  }
  // A receive in progress: data past the announced end, of a bad length, or from another
  // player writes nothing.
  rx.dispatch_file_message(ft::encode(ft::Announce{"ok.rms", ft::TYPE_RANDOM_MAP, 0, 600}), 1);
  ASSERT_TRUE(rx.is_receiving_file());
  // Against the announced 600 bytes, 512 at 512 would end at 1024, and 10 at -10 would end at 0
  // but start before the file. The last entry is well formed and fails only because player 3 sends
  // it.
  struct Bad {
    int32_t length, position;
    int sender;
  } bad[] = {{512, 512, 1}, {0, 0, 1}, {513, 0, 1}, {-5, 0, 1}, {10, -10, 1}, {100, 0x7fffff00, 1}, {100, 0, 3}};
  for (const Bad& b : bad) {
    ft::Data d;
    d.length = b.length, d.position = b.position;
    rx.dispatch_file_message(ft::encode(d), b.sender);
  }
  EXPECT_EQ(rx.received_position(), 0);
  // file_size throws for a missing file, so this also requires that the accepted announce has
  // created ok.rms, still empty.
  EXPECT_LE(fs::file_size(net.machines[2].root / "random" / "ok.rms"), 0u);
  // Wrong sizes of each message are not taken.
  Bytes shortened = ft::encode(ft::Announce{"x.rms", ft::TYPE_RANDOM_MAP, 0, 1});
  // One byte short is enough for the message to be refused.
  shortened.pop_back();
  EXPECT_EQ(rx.dispatch_file_message(shortened, 1), 1);
  // Nothing was made outside the folders, and the file there is untouched.
  EXPECT_EQ(read_all(outside), (Bytes{1, 2, 3}));
  EXPECT_FALSE(fs::exists(dir / "evil.rms"));
  EXPECT_FALSE(fs::exists(dir / "evil"));
  // Walks all machines' folders, so a file written under an unexpected name is caught too.
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string p = e.path().string();
    EXPECT_TRUE(p == outside.string() || p.find("/random/ok.rms") != std::string::npos) << p;
  }
}

// The deletion happens in the constructor, which reads the receiving value left from before;
// nothing else is called on the object.
TEST_F(File_Transfer, ReceivingFileDeletesOnlyAFileOfTheGamesFolders) {
  const fs::path victim = dir / "victim.txt";
  write_all(victim, {9});
  const fs::path folder = dir / "m2" / "random";
  fs::create_directories(folder);
  const fs::path partial = folder / "half.rms";
  write_all(partial, {1});
  // The second value begins with the folder's own path but resolves to the victim. The files are
  // not made again between cases, so the case that deletes must come last.
  struct Case {
    std::string value;
    bool deleted_victim, deleted_partial;
  } cases[] = {{victim.string(), false, false},
               {(folder / ".." / ".." / "victim.txt").string(), false, false},
               {partial.string(), false, true}};
  for (const Case& c : cases) {
    std::string receiving = c.value;
    KVO_File_Transfer::Link link;
    link.get_receiving = [&] { return receiving; };
    link.set_receiving = [&](const std::string& v) { receiving = v; };
    KVO_File_Transfer t(link, {(dir / "m2" / "scenario").string() + "/", (dir / "m2" / "multi").string() + "/",
                               folder.string() + "/"});
    EXPECT_EQ(fs::exists(victim), !c.deleted_victim) << c.value;
    EXPECT_EQ(fs::exists(partial), !c.deleted_partial) << c.value;
    // The value is reset even when the file it named was left alone.
    EXPECT_EQ(receiving, "*");
  }
}

TEST_F(File_Transfer, AReceivedSaveIsInstalledOnlyOverTheSameGame) {
  Net net(dir, 2, 0, 1);
  MP_Save_Header h;
  h.guid[0] = 7;
  h.valid = 1;
  h.local_name = "Host";
  Bytes save = h.bytes();
  const Bytes world = pattern(3000, 4);
  save.insert(save.end(), world.begin(), world.end());
  write_all(net.machines[1].root / "multi" / "evening.mgs", save);
  // Differs from the sent save's game by its GUID, 8 against 7 in the first element.
  MP_Save_Header other;
  other.guid[0] = 8;
  const fs::path theirs = net.machines[2].root / "multi" / "evening.mgs";
  // Another game's save, one of the same game, then the save this transfer installed: a
  // second transfer of the same game's save must find it as that game's.
  for (int round : {0, 1, 2}) {
    const bool same_game = round > 0;
    MP_Save_Header existing = same_game ? h : other;
    // Writes a bare header with no world data, so in round 1 the full size shows that the file was
    // replaced. Round 2 keeps what round 1 installed.
    if (round < 2) write_all(theirs, existing.bytes());
    net.machines[2].notices.clear();
    ASSERT_EQ(net.host().announce_file(2, "evening.mgs", ft::TYPE_MP_SAVE), 1);
    for (int i = 0; i < 1000 && net.host().is_sending_file(); ++i) net.tick();
    const Bytes got = read_all(theirs);
    if (!same_game) {
      EXPECT_EQ(got, existing.bytes()) << "another game's save is not overwritten";
      EXPECT_EQ(net.machines[2].notices, std::vector<int>{ft::TEXT_SAVE_NOT_INSTALLED});
      continue;
    }
    // Stops the test before the slices at 3656, the header's length, could run past the end of a
    // short file.
    ASSERT_EQ(got.size(), save.size());
    EXPECT_EQ(Bytes(got.begin() + 3656, got.end()), world);
    MP_Save_Header reset = h;
    reset.clear();
    // Set after clear(), so the expected header carries the game's GUID whatever clear() does to
    // that field.
    reset.guid = h.guid;
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 3656), reset.bytes()) << "reset, keeping the game's GUID, round " << round;
    EXPECT_TRUE(net.machines[2].notices.empty()) << round;
    EXPECT_FALSE(fs::exists(net.machines[2].root / "multi" / "multsave.tmp"));
  }
}

}  // namespace
