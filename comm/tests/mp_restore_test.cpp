// Multiplayer saves and their restore on three real handlers over loopback: a save command
// is carried out by every machine at one turn under one name, each file gets its machine's
// header, the players quit, the host restores the save, the joiners take their saved slots
// (one of them receives the save it lacks), and the three go on in step from the saved world.
#include "comm_fixture.h"

#include <filesystem>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_lists.h"
#include "comm/kvo_comm_lobby.h"
#include "comm/kvo_command_records.h"
#include "comm/kvo_mp_saved_games.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using testing_support::read_file_bytes;

// The small world's state after the save header, field by field.
Bytes world_bytes(const Lockstep_World& w) {
  Bytes b;
  auto put = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  put(std::uint32_t(w.units.size()));
  for (const auto& u : w.units)
    for (std::int32_t v : {u.owner, u.x, u.y, u.tx, u.ty}) put(std::uint32_t(v));
  for (std::uint32_t v : {std::uint32_t(w.world_time), w.steps, w.commands, w.mix, w.random}) put(v);
  return b;
}

bool load_world(const Bytes& file, Lockstep_World* w) {
  if (file.size() < MP_Save_Header::SIZE + 4) return false;
  const std::uint8_t* p = file.data() + MP_Save_Header::SIZE;
  const std::uint8_t* end = file.data() + file.size();
  auto get = [&](std::uint32_t* v) {
    if (end - p < 4) return false;
    *v = load_le32(p);
    p += 4;
    return true;
  };
  std::uint32_t n = 0;
  if (!get(&n) || n > 100) return false;
  w->units.assign(n, {});
  for (auto& u : w->units)
    for (std::int32_t* f : {&u.owner, &u.x, &u.y, &u.tx, &u.ty}) {
      std::uint32_t v = 0;
      if (!get(&v)) return false;
      *f = std::int32_t(v);
    }
  std::uint32_t t = 0;
  if (!get(&t) || !get(&w->steps) || !get(&w->commands) || !get(&w->mix) || !get(&w->random)) return false;
  w->world_time = std::int32_t(t);
  return p == end;
}

class MP_Session_Restore : public Comm_Fixture {
 protected:
  struct Machine {
    fs::path root;
    std::string receiving = "*";
    std::uint32_t save_turn = 0;
    int saves = 0;
  };

  fs::path multi(int i) const { return machines[std::size_t(i)].root / "multi"; }

  // Peer i with the folders of machine f, its transfer and saves, and an executor of save
  // commands that saves the small world the way the game's executor saves its world.
  void equip(int i, int f) {
    Machine& m = machines[std::size_t(f)];
    m.root = temp.path() / ("m" + std::to_string(f));
    for (const char* f : {"scenario", "multi", "random"}) fs::create_directories(m.root / f);
    KVO_File_Transfer::Link link;
    link.get_receiving = [&m] { return m.receiving; };
    link.set_receiving = [&m](const std::string& v) { m.receiving = v; };
    KVO_Comm_Handler& c = h(i);
    c.attach_file_transfer(link, {(m.root / "scenario").string() + "/", multi(f).string() + "/",
                                  (m.root / "random").string() + "/"});
    c.attach_saved_games(multi(f).string() + "/");
    c.set_accept_files(i != 0);
    c.record_check = [](const std::uint8_t* r, int length, int sender, bool from_host) {
      if (length == KVO_CMD_SAVE_LENGTH && r[0] == KVO_CMD_SAVE_GAME) return r[2] == sender;
      return Lockstep_World::record_check(r, length, sender, from_host);
    };
    Lockstep_Peer* p = peers[std::size_t(i)].get();
    p->other_command = [this, i, f, p, &m](const std::uint8_t* r, int length, int) {
      if (length != KVO_CMD_SAVE_LENGTH || r[0] != KVO_CMD_SAVE_GAME) return false;
      const Command_Record_Reader rr(std::span<const std::uint8_t>(r, std::size_t(length)));
      h(i).execute_save_command(rr.text(3, KVO_CMD_SAVE_NAME), rr.i32(264), [&](const std::string& base) {
        Bytes b = KVO_MP_Saved_Games::clear_header();
        const Bytes w = world_bytes(p->world);
        b.insert(b.end(), w.begin(), w.end());
        return testing_support::write_file_bytes(multi(f) / base, b);
      });
      m.save_turn = h(i).turn;
      ++m.saves;
      return true;
    };
  }

  MP_Save_Header header_of(int i, const std::string& file) {
    MP_Save_Header hd;
    h(i).saved_game_list()->rebuild_list();
    EXPECT_EQ(h(i).saved_game_list()->read_header(hd, file), 1) << "machine " << i;
    return hd;
  }

  // A new machine; its name and, for a joiner, its claim are set before it joins.
  void add_machine(const std::string& name, int f) {
    peers.push_back(std::make_unique<Lockstep_Peer>(8, 300 + std::uint32_t(peers.size())));
    const int i = int(peers.size()) - 1;
    h(i).set_service_guid(platform::DPSPGUID_HUB);
    h(i).set_my_player_name(name);
    equip(i, f);
  }

  void join(int i) {
    std::string address = "127.0.0.1:" + std::to_string(h(0).get_dp_interface()->local_port());
    ASSERT_EQ(h(i).open_connection(false, &address), 0);
    ASSERT_EQ(h(i).join_session(h(0).instance_guid), 0);
    poll(3);
  }

  testing_support::Temp_Dir temp;
  std::array<Machine, 3> machines;
};

TEST_F(MP_Session_Restore, ThreePlayersSaveQuitRestoreAndGoOnInStep) {
  // ---- the game and its save ----
  open_session(3);
  for (int i = 0; i < 3; ++i) equip(i, i);
  h(0).start_game();
  ASSERT_TRUE(run_to_turn(30));
  ASSERT_EQ(h(1).send_save_command("Evening", 0), 1) << "any player may ask for the save";
  ASSERT_TRUE(run_to_turn(60));
  expect_equal_records();

  const Bytes host_file = read_file_bytes(multi(0) / "Evening.msx");
  ASSERT_GT(host_file.size(), MP_Save_Header::SIZE);
  const Bytes saved_world(host_file.begin() + MP_Save_Header::SIZE, host_file.end());
  MP_Save_Header saved[3];
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(machines[std::size_t(i)].saves, 1);
    EXPECT_EQ(machines[std::size_t(i)].save_turn, machines[0].save_turn) << "one turn on every machine";
    const Bytes file = read_file_bytes(multi(i) / "Evening.msx");
    EXPECT_EQ(Bytes(file.begin() + MP_Save_Header::SIZE, file.end()), saved_world) << "one world on every machine";
    saved[i] = header_of(i, "Evening.msx");
    EXPECT_EQ(saved[i].valid, 1);
    EXPECT_EQ(saved[i].named, 1);
    EXPECT_EQ(saved[i].file_name, "Evening.msx");
    EXPECT_EQ(saved[i].local_player, i + 1);
    EXPECT_EQ(saved[i].local_name, "p" + std::to_string(i));
    EXPECT_EQ(saved[i].save_checksum, 1);
    EXPECT_EQ(saved[i].guid, saved[0].guid);
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(saved[i].players[std::size_t(p)].used, 1) << p;
      EXPECT_EQ(saved[i].players[std::size_t(p)].kind, 1) << p;
      EXPECT_EQ(saved[i].players[std::size_t(p)].name, "p" + std::to_string(p - 1)) << p;
    }
    EXPECT_EQ(saved[i].players[4].used, 0);
  }
  EXPECT_NE(saved[0].guid, (std::array<std::uint8_t, 16>{})) << "the session's game GUID";
  EXPECT_EQ(saved[0].guid_text().empty(), false);

  // ---- everyone quits; the third player's save is lost ----
  peers.clear();
  fs::remove(multi(2) / "Evening.msx");

  // ---- the host restores the save ----
  add_machine("p0", 0);
  ASSERT_EQ(h(0).load_restore_header("Evening.msx"), 1);
  h(0).set_restore_session_name("Evening", 1);
  ASSERT_EQ(h(0).open_connection(false, nullptr), 0);
  ASSERT_EQ(h(0).host_session(h(0).session_guid_of_header(), 1, false), 0);
  h(0).set_restore_game(true);
  ASSERT_TRUE(h(0).get_restore_game());
  std::string guid_text, display;
  int number = 0;
  ASSERT_TRUE(decode_restore_session_name(h(0).session_name, &guid_text, &number, &display));
  EXPECT_EQ(guid_text, saved[0].guid_text());
  EXPECT_EQ(number, 1);
  EXPECT_EQ(display, "Evening");

  // The third player joins first: its claim still seats it as player 3, and it asks for the
  // file. The second finds its own save by the session's GUID text.
  add_machine("p2", 2);
  h(1).set_restore_player_number(3);
  h(1).set_restore_slot_claim(true);
  EXPECT_EQ(h(1).local_long_name, "3Y");
  join(1);
  add_machine("p1", 1);
  std::string found;
  ASSERT_EQ(h(2).saved_game_list()->find_by_guid_text(guid_text, 0, found), 1);
  ASSERT_EQ(found, "Evening.msx");
  ASSERT_EQ(h(2).load_restore_header(found), 1);
  h(2).set_restore_slot_claim(false);
  EXPECT_EQ(h(2).local_long_name, "2N");
  join(2);
  for (int r = 0; r < 4000 && (h(1).local_player != 3 || h(2).local_player != 2 ||
                               h(0).file_transfer()->is_sending_file() || !fs::exists(multi(2) / "Evening.msx"));
       ++r)
    poll();
  ASSERT_EQ(h(1).local_player, 3);
  ASSERT_EQ(h(2).local_player, 2);
  EXPECT_FALSE(h(1).get_restore_slot_flag()) << "a received save ends the claim";

  // The received save is the host's, with the third player's header written into it.
  const Bytes received = read_file_bytes(multi(2) / "Evening.msx");
  ASSERT_EQ(received.size(), host_file.size());
  EXPECT_EQ(Bytes(received.begin() + MP_Save_Header::SIZE, received.end()), saved_world);
  const MP_Save_Header installed = header_of(1, "Evening.msx");
  EXPECT_EQ(installed.guid, saved[0].guid);
  EXPECT_EQ(installed.valid, 1);
  EXPECT_EQ(installed.named, 1);
  EXPECT_EQ(installed.local_player, 3);
  EXPECT_EQ(installed.local_name, "p2");

  // ---- the restored game: every world from its own file, the slots kept ----
  const int folder_of[3] = {0, 2, 1};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(load_world(read_file_bytes(multi(folder_of[i]) / "Evening.msx"), &peers[std::size_t(i)]->world)) << i;
    EXPECT_EQ(world_bytes(peers[std::size_t(i)]->world), saved_world) << i;
  }
  h(0).start_game();
  ASSERT_TRUE(run_to_turn(40));
  EXPECT_EQ(h(1).local_player, 3) << "a restored game keeps the slots where they are";
  EXPECT_EQ(h(2).local_player, 2);
  Lockstep_World at_save(8);
  ASSERT_TRUE(load_world(host_file, &at_save));
  for (int i = 0; i < 3; ++i) EXPECT_GT(peers[std::size_t(i)]->world.steps, at_save.steps) << "the world went on";
  expect_equal_records();
  // The restored game is the same game: its next save replaces the save on every machine.
  ASSERT_EQ(h(0).send_save_command("Evening", 0), 1);
  ASSERT_TRUE(run_to_turn(60));
  for (int i = 0; i < 3; ++i) {
    const MP_Save_Header again = header_of(i, "Evening.msx");
    EXPECT_EQ(again.guid, saved[0].guid) << i;
    EXPECT_EQ(again.save_checksum, 2) << i;
    EXPECT_EQ(again.local_player, h(i).local_player) << i;
  }
  expect_equal_records();
}

// A joiner that kept only an older save of the game (saved before the host's last save)
// claims its slot asking for the file, and the host's newer save replaces the older one.
TEST_F(MP_Session_Restore, AJoinerWithAnOlderSaveOfTheGameGetsTheNewerOne) {
  open_session(2);
  for (int i = 0; i < 2; ++i) equip(i, i);
  h(0).start_game();
  ASSERT_TRUE(run_to_turn(30));
  ASSERT_EQ(h(0).send_save_command("Evening", 0), 1);
  ASSERT_TRUE(run_to_turn(60));
  const Bytes older = read_file_bytes(multi(1) / "Evening.msx");
  ASSERT_EQ(header_of(1, "Evening.msx").save_checksum, 1);
  ASSERT_EQ(h(1).send_save_command("Evening", 0), 1);
  ASSERT_TRUE(run_to_turn(90));
  const Bytes newer = read_file_bytes(multi(0) / "Evening.msx");
  ASSERT_EQ(header_of(0, "Evening.msx").save_checksum, 2);
  const Bytes newer_world(newer.begin() + MP_Save_Header::SIZE, newer.end());
  ASSERT_NE(Bytes(older.begin() + MP_Save_Header::SIZE, older.end()), newer_world) << "two saves of two moments";
  peers.clear();
  testing_support::write_file_bytes(multi(1) / "Evening.msx", older);

  add_machine("p0", 0);
  ASSERT_EQ(h(0).load_restore_header("Evening.msx"), 1);
  h(0).set_restore_session_name("Evening", h(0).session_header.save_checksum);
  ASSERT_EQ(h(0).open_connection(false, nullptr), 0);
  ASSERT_EQ(h(0).host_session(h(0).session_guid_of_header(), 1, false), 0);
  h(0).set_restore_game(true);
  std::string guid_text, display;
  int number = 0;
  ASSERT_TRUE(decode_restore_session_name(h(0).session_name, &guid_text, &number, &display));
  EXPECT_EQ(number, 2);
  add_machine("p1", 1);
  std::string found;
  ASSERT_EQ(h(1).saved_game_list()->find_by_guid_text(guid_text, 2, found), 1);
  ASSERT_EQ(h(1).load_restore_header(found), 1);
  EXPECT_EQ(h(1).session_header.save_checksum, 1) << "its own save is the older one";
  h(1).set_restore_slot_claim(true);
  EXPECT_EQ(h(1).local_long_name, "2Y");
  join(1);
  for (int r = 0; r < 4000 && (h(1).local_player != 2 || h(1).get_restore_slot_flag() ||
                               h(0).file_transfer()->is_sending_file());
       ++r)
    poll();
  ASSERT_EQ(h(1).local_player, 2);
  EXPECT_FALSE(h(1).get_restore_slot_flag()) << "the received save ends the claim";
  const Bytes received = read_file_bytes(multi(1) / "Evening.msx");
  ASSERT_EQ(received.size(), newer.size());
  EXPECT_EQ(Bytes(received.begin() + MP_Save_Header::SIZE, received.end()), newer_world);
  const MP_Save_Header installed = header_of(1, "Evening.msx");
  EXPECT_EQ(installed.save_checksum, 2);
  EXPECT_EQ(installed.local_player, 2);
  EXPECT_EQ(installed.local_name, "p1");
}

// A lobby's restored game: the lobby made the session and names each player's claim, and the
// joiner, who has no copy of the save, comes before the host has read the saved game's header.
// It waits unseated until the host has, then takes its slot, receives the save, and the two
// play on in step as the saved game (its next save is the same game's on both machines).
TEST_F(MP_Session_Restore, ALobbyJoinerWithoutTheSaveWaitsForItsSlotAndReceivesTheFile) {
  open_session(2);
  for (int i = 0; i < 2; ++i) equip(i, i);
  h(0).start_game();
  ASSERT_TRUE(run_to_turn(30));
  ASSERT_EQ(h(1).send_save_command("Evening", 0), 1);
  ASSERT_TRUE(run_to_turn(60));
  expect_equal_records();
  const Bytes host_file = read_file_bytes(multi(0) / "Evening.msx");
  ASSERT_GT(host_file.size(), MP_Save_Header::SIZE);
  const Bytes saved_world(host_file.begin() + MP_Save_Header::SIZE, host_file.end());
  const MP_Save_Header saved = header_of(0, "Evening.msx");
  peers.clear();
  fs::remove(multi(1) / "Evening.msx");
  ASSERT_TRUE(fs::is_empty(multi(1)));

  // The lobby's session has an identity of its own; the host is told it restores a game.
  add_machine("p0", 0);
  ASSERT_EQ(h(0).open_connection(false, nullptr), 0);
  ASSERT_EQ(h(0).host_session(platform::Dp_Guid{{0x10B, 0x10B, 0x10B, 0x10B}}, 0, false), 0);
  h(0).get_lobby()->launched = true;
  h(0).restore = true;
  // The joiner's long name is the lobby's claim: saved player 2, the file wanted.
  add_machine("p1", 1);
  h(1).get_lobby()->launched = true;
  h(1).set_restore_player_number(2);
  h(1).set_restore_slot_claim(true);
  ASSERT_EQ(h(1).local_long_name, "2Y");
  join(1);
  poll(20);
  EXPECT_EQ(h(1).local_player, 0) << "no slot before the host knows the saved game";
  EXPECT_EQ(h(0).get_player_state(2), 0);
  EXPECT_EQ(h(0).held_joins.size(), 1u);
  EXPECT_FALSE(h(0).file_transfer()->is_sending_file());

  // The presets came: the host reads the header, seats the joiner and sends it the save.
  ASSERT_EQ(h(0).load_restore_header("Evening.msx"), 1);
  EXPECT_TRUE(h(0).held_joins.empty());
  EXPECT_EQ(h(0).get_player_state(2), 2);
  EXPECT_TRUE(h(0).file_transfer()->is_sending_file()) << "the claim asked for the file";
  for (int r = 0; r < 4000 && (h(1).local_player != 2 || h(1).get_restore_slot_flag() ||
                               h(0).file_transfer()->is_sending_file());
       ++r)
    poll();
  ASSERT_EQ(h(1).local_player, 2);
  EXPECT_FALSE(h(1).get_restore_slot_flag()) << "the received save ends the claim";
  EXPECT_FALSE(h(0).file_transfer()->needs_file(2)) << "it has the file now";
  const Bytes received = read_file_bytes(multi(1) / "Evening.msx");
  ASSERT_EQ(received.size(), host_file.size());
  EXPECT_EQ(Bytes(received.begin() + MP_Save_Header::SIZE, received.end()), saved_world);
  const MP_Save_Header installed = header_of(1, "Evening.msx");
  EXPECT_EQ(installed.guid, saved.guid);
  EXPECT_EQ(installed.named, 1);
  EXPECT_EQ(installed.local_player, 2);
  EXPECT_EQ(installed.local_name, "p1");
  EXPECT_EQ(h(1).game_guid, h(0).session_guid_of_header()) << "the joiner plays the saved game";

  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(load_world(read_file_bytes(multi(i) / "Evening.msx"), &peers[std::size_t(i)]->world)) << i;
    EXPECT_EQ(world_bytes(peers[std::size_t(i)]->world), saved_world) << i;
  }
  h(0).start_game();
  ASSERT_TRUE(run_to_turn(40));
  expect_equal_records();
  ASSERT_EQ(h(1).send_save_command("Evening", 0), 1);
  ASSERT_TRUE(run_to_turn(60));
  for (int i = 0; i < 2; ++i) {
    const MP_Save_Header again = header_of(i, "Evening.msx");
    EXPECT_EQ(again.guid, saved.guid) << i << ": the same game, not the lobby session's";
    EXPECT_EQ(again.save_checksum, 2) << i;
    EXPECT_EQ(again.local_player, i + 1) << i;
  }
  expect_equal_records();
}

// A held joiner who leaves before the host has read the header is forgotten; one that claims
// nothing is refused once it has.
TEST_F(MP_Session_Restore, HeldLobbyJoinersWhoLeaveOrClaimNothingTakeNoSlot) {
  add_machine("p0", 0);
  MP_Save_Header hd;
  hd.clear();
  hd.valid = hd.named = 1;
  hd.guid = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  hd.file_name = "Night.msx";
  hd.local_player = 1;
  for (int p = 1; p <= 3; ++p) hd.players[std::size_t(p)].used = 1, hd.players[std::size_t(p)].kind = 1;
  ASSERT_TRUE(testing_support::write_file_bytes(multi(0) / "Night.msx", hd.bytes()));
  ASSERT_EQ(h(0).open_connection(false, nullptr), 0);
  ASSERT_EQ(h(0).host_session(platform::Dp_Guid{{1, 1, 1, 1}}, 0, false), 0);
  h(0).get_lobby()->launched = true;
  h(0).restore = true;
  add_machine("leaver", 1);
  h(1).local_long_name = "2N";
  join(1);
  add_machine("nobody", 2);
  h(2).local_long_name = "Lobby player";
  join(2);
  poll(20);
  ASSERT_EQ(h(0).held_joins.size(), 2u);
  h(1).get_dp_interface()->close();
  for (int r = 0; r < 400 && h(0).held_joins.size() != 1; ++r) poll();
  ASSERT_EQ(h(0).held_joins.size(), 1u) << "the leaver is forgotten";
  ASSERT_EQ(h(0).load_restore_header("Night.msx"), 1);
  EXPECT_TRUE(h(0).held_joins.empty());
  poll(20);
  EXPECT_EQ(h(0).get_player_state(2), 0);
  EXPECT_EQ(h(0).get_player_state(3), 0);
  EXPECT_EQ(h(2).local_player, 0) << "no claim, no slot";
  EXPECT_FALSE(h(0).file_transfer()->is_sending_file());
}

TEST_F(MP_Session_Restore, ClaimsSeatOnlyHumansOfTheSavedGame) {
  open_session(1);
  KVO_Comm_Handler& c = h(0);
  c.session_header.valid = 1;
  c.session_header.local_player = 1;
  for (int p = 1; p <= 4; ++p) c.session_header.players[std::size_t(p)].used = 1, c.session_header.players[std::size_t(p)].kind = 1;
  c.session_header.players[3].kind = 3;   // a computer player
  c.session_header.players[4].kind = 2;   // a human who resigned
  struct Case {
    const char* claim;
    int slot;
    bool wants;
  } cases[] = {{"2Y", 2, true}, {"2N", 2, false}, {"3Y", 0, false}, {"4N", 0, false}, {"5N", 0, false},
               {"1N", 0, false}, {"2", 0, false}, {"2YY", 0, false}, {"Y", 0, false}, {"-2N", 0, false},
               {"02N", 2, false}, {"999N", 0, false}, {"", 0, false}};
  for (const Case& k : cases) {
    bool wants = false;
    EXPECT_EQ(c.restore_claim_slot(k.claim, &wants), k.slot) << k.claim;
    if (k.slot) {
      EXPECT_EQ(wants, k.wants) << k.claim;
    }
  }
  // The host saved as player 3: claims of 1 and 3 swap, others stay.
  c.session_header.local_player = 3;
  c.session_header.players[3].kind = 1;
  c.session_header.players[1].kind = 1;
  EXPECT_EQ(c.restore_claim_slot("1N", nullptr), 3);
  EXPECT_EQ(c.restore_claim_slot("2N", nullptr), 2);
  c.session_header.valid = 0;
  EXPECT_EQ(c.restore_claim_slot("2N", nullptr), 0) << "no restored game";
}

TEST_F(MP_Session_Restore, SaveNamesThatAreNotPlainAreNeitherSentNorSaved) {
  open_session(1);
  equip(0, 0);
  for (const char* bad : {"../up", "a/b", "a\\b", "C:x", "..", "", "x\x01y"}) {
    const int before = h(0).save_number;
    EXPECT_EQ(h(0).send_save_command(bad, 0), 0) << bad;
    EXPECT_EQ(h(0).save_number, before) << bad;
    int saved = 0;
    EXPECT_EQ(h(0).execute_save_command(bad, 5, [&](const std::string&) { return ++saved, true; }), 0) << bad;
    EXPECT_EQ(saved, 0) << bad;
  }
  EXPECT_TRUE(fs::is_empty(multi(0)));
  // A world that cannot be saved leaves this game's header in a temporary save.
  h(0).game_guid = platform::Dp_Guid{{5, 6, 7, 8}};
  EXPECT_EQ(h(0).execute_save_command("Night", 6, [](const std::string&) { return false; }), 0);
  EXPECT_FALSE(fs::exists(multi(0) / "Night.msx"));
  const MP_Save_Header temp_save = header_of(0, "tempsave0.msx");
  EXPECT_EQ(temp_save.named, 0);
  EXPECT_EQ(temp_save.valid, 1);
  EXPECT_EQ(temp_save.guid[0], 5);
}

}  // namespace
