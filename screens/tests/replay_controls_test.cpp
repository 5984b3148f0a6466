// The recorded-game controls: their places at every width, what the buttons do to the
// recorder and the game, the show-map rule, and the clocks kept across a snapshot load.
#include <gtest/gtest.h>

#include <vector>

#include "comm/kvo_comm_recorder.h"
#include "screens/replay_controls.h"

namespace {

using namespace replay_controls;

// The origin is picked by exact width and not by range: 1280 and 1024 have their own, while 1600
// and 640 get the place of 800. The controls checked then sit at fixed offsets from the player
// list, so at width 1024 FAST lands at (15 + 95, 587 + 130) = (110, 717).
TEST(Replay_Controls, PlacesFollowTheScreenWidth) {
  struct Case {
    int width;
    Point o;
  } cases[] = {{1280, {24, 800}}, {1024, {15, 587}}, {800, {4, 434}}, {1600, {4, 434}}, {640, {4, 434}}};
  for (const Case& c : cases) {
    const auto r = layout(c.width);
    EXPECT_EQ(r[PLAYER_LIST].x, c.o.x) << c.width;
    EXPECT_EQ(r[PLAYER_LIST].y, c.o.y) << c.width;
    EXPECT_EQ(r[FAST].x, c.o.x + 95);
    EXPECT_EQ(r[FAST].y, c.o.y + 130);
    EXPECT_EQ(r[RESTART].x, c.o.x + 130);
    EXPECT_EQ(r[LOOP_LABEL].w, 85);
    EXPECT_EQ(r[SNAPSHOT_FORWARD].x, c.o.x + 35);
    EXPECT_EQ(r[SNAPSHOT_FORWARD].y, c.o.y + 95);
  }
}

// Stands in for the game behind the callbacks of Game. The lambdas capture this, so a Fake_Game
// must outlive the Controls built from it and must not be moved. They read the fields at call
// time, so a test can change mode or paused between clicks.
struct Fake_Game {
  bool paused = false, multiplayer = false, cheats = false, playing_back = true;
  int mode = 0;
  std::vector<int> posted, asked;
  Map_Flags flags{true, false};
  int switches = 0;
  Game game() {
    Game g;
    g.paused = [this] { return paused; };
    g.toggle_pause = [this] { paused = !paused; };
    g.game_mode = [this] { return mode; };
    g.multiplayer = [this] { return multiplayer; };
    g.cheats = [this] { return cheats; };
    g.playing_back = [this] { return playing_back; };
    g.post = [this](int m) { posted.push_back(m); };
    g.ask_restart = [this](int t) { asked.push_back(t); };
    g.map_flags = [this] { return flags; };
    g.set_map_flags = [this](const Map_Flags& f) { flags = f, ++switches; };
    return g;
  }
};

TEST(Replay_Controls, ASpeedButtonWhilePausedAlsoResumes) {
  KVO_Comm_Recorder rec;
  Fake_Game g;
  Controls c(rec, g.game());
  struct Case {
    Control button;
    int mode;
  } cases[] = {{SLOW, 0}, {NORMAL, 1}, {FAST, 2}};
  // The game is paused anew for each button, so each has to resume it by itself. The second click
  // meets a running game: toggle_pause only flips, so a click that called it without looking at
  // paused first would stop the game again.
  for (const Case& k : cases) {
    g.paused = true;
    c.click(k.button);
    EXPECT_EQ(rec.speed_mode, k.mode);
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(c.speed_button, k.button);
    c.click(k.button);
    EXPECT_FALSE(g.paused) << "a speed button never pauses";
  }
  c.click(PAUSE);
  EXPECT_TRUE(g.paused);
  EXPECT_EQ(c.speed_button, PAUSE);
}

TEST(Replay_Controls, RestartAfterTheEndAsksNothing) {
  KVO_Comm_Recorder rec;
  Fake_Game g;
  Controls c(rec, g.game());
  // Mode is still 0 here, so the click asks and pauses. With mode 5 below the same click posts
  // RESTART_REPLAY and asks nothing.
  c.click(RESTART);
  EXPECT_TRUE(g.posted.empty());
  EXPECT_EQ(g.asked, std::vector<int>{RESTART_TEXT});
  EXPECT_TRUE(g.paused) << "a game alone waits paused for the answer";
  g.asked.clear();
  g.mode = 5;
  c.click(RESTART);
  EXPECT_EQ(g.posted, std::vector<int>{RESTART_REPLAY});
  EXPECT_TRUE(g.asked.empty());
  // The loop option at the end restarts at once too.
  c.click(LOOP);
  // The count of 2 includes the message of the RESTART click above; LOOP adds the second.
  EXPECT_EQ(rec.loop, 1);
  EXPECT_EQ(g.posted.size(), 2u);
}

TEST(Replay_Controls, ShowMapSwitchesWhenAllowedAndFlipsBackInASession) {
  struct Case {
    bool playing_back, multiplayer, cheats;
    int32_t visibility;
    bool stays_on;
    Map_Flags after;
    int map_view;
  } cases[] = {
      {true, true, false, 0, true, {true, false}, 1},    // a playback may switch; 0 wants what is there
      {true, false, false, 2, true, {true, true}, 1},
      {true, false, false, 3, true, {false, true}, 0},   // setting 3 leaves the option off
      {false, true, true, 2, false, {true, false}, 0},   // a live session cannot switch: flips back
      {false, false, true, 3, true, {false, true}, 0},   // alone with cheats it may
  };
  // Each row gets a new recorder and game, because a click leaves the switch and the flags changed
  // for the next one. In the fourth row even cheats do not help a multiplayer session: the flags
  // stay as Fake_Game starts them.
  for (const Case& k : cases) {
    KVO_Comm_Recorder rec;
    rec.map_visibility = k.visibility;
    Fake_Game g;
    g.playing_back = k.playing_back, g.multiplayer = k.multiplayer, g.cheats = k.cheats;
    Controls c(rec, g.game());
    c.click(SHOW_MAP);
    EXPECT_EQ(c.show_map, k.stays_on) << k.visibility;
    EXPECT_TRUE(g.flags == k.after) << k.visibility;
    EXPECT_EQ(rec.map_view, k.map_view) << k.visibility;
  }
  EXPECT_TRUE(wanted_map_flags(false, 0) == (Map_Flags{false, true}));
}

TEST(Replay_Controls, ASnapshotLoadKeepsEveryClocksModeAndPlayer) {
  std::vector<Clock_Panel> clocks(10);
  // Modes run 0, 1, 2, 0 and so on; the first eight clocks have players 1 to 8 and the last two
  // have none, so the restore must also bring back a -1.
  for (int i = 0; i < 10; ++i) clocks[size_t(i)] = {i % 3, i < 8 ? i + 1 : -1};
  const std::vector<Clock_Panel> before = clocks;
  int mode = 2;
  Replay_View v;
  v.start(clocks, mode);
  EXPECT_EQ(mode, 0);
  for (size_t i = 0; i < clocks.size(); ++i) {
    EXPECT_EQ(clocks[i].player, -1);
    EXPECT_EQ(clocks[i].mode, before[i].mode) << "a clock keeps its mode with no player";
  }
  // end gives back what start put aside: the mode goes from 2 to 0 and back to 2, and the players
  // from -1 to their own.
  v.end(clocks, mode);
  EXPECT_EQ(mode, 2);
  for (size_t i = 0; i < clocks.size(); ++i) {
    EXPECT_EQ(clocks[i].mode, before[i].mode);
    EXPECT_EQ(clocks[i].player, before[i].player);
  }
}

}  // namespace
