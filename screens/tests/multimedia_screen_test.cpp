// The Multimedia Screen on the headless backend and the manual clock, over a media folder of
// the test's own: pictures of a campaign scene and of a slide show at three moments (golden
// checksums), a sub-scene that hands back to its scene, an animation at 0 frames a second,
// and scripts that cannot be read or name paths (the scene is passed over, nothing shown).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_multimedia.h"
#include "testing/golden_picture.h"
#include "ui/pnl_pic.h"

namespace {

namespace fs = std::filesystem;

class Multimedia_Screen : public Front_Door {
 protected:
  // The program at the Main Menu on the manual clock, playing the "xcam" campaigns, with a
  // media folder of the test's own holding the built backdrop and pictures.
  bool open(const std::vector<std::pair<std::string, std::string>>& scripts) {
    if (!start()) return false;
    platform::use_manual_clock(100000);
    const fs::path built = fs::path(SKARN_GAME_DIR) / "campaign" / "media";
    // The build's folder is linked in: the link goes, and a folder of the test's own comes.
    if (fs::is_symlink(folder / "campaign")) fs::remove(folder / "campaign");
    else fs::remove_all(folder / "campaign");
    media = folder / "campaign" / "media";
    fs::create_directories(media);
    for (const char* f : {"xbackgrd1.sin", "xbackgrd1.slp", "xbackgrd1.pal"}) fs::copy_file(built / f, media / f);
    for (const auto& [name, text] : scripts) {
      std::ofstream(media / (name + ".mm"), std::ios::binary) << text;
      fs::copy_file(built / "xc1s1_beg.slp", media / (name + ".slp"));
    }
    fs::copy_file(built / "xc1s2_end.slp", media / "flame.slp");
    game->set_campaign_kind(2);
    return true;
  }
  scr_multim* show(int c, int s, int beginning) {
    auto* m = new scr_multim(c, s, beginning);
    if (m->is_finished()) {
      problem = m->problem();
      failed = m->error;
      delete m;
      return nullptr;
    }
    the_panel_system.set_current_panel(scr_multim::NAME, 0);
    return m;
  }
  // Idle passes and paints every 10 ms up to `until` ms of the scene's clock.
  void run_until(scr_multim* scene, int until) {
    while (clock < until) {
      platform::advance_manual_time(10);
      clock += 10;
      {
        ui::Dispatch_Guard guard;
        if (panel* p = the_panel_system.get_current_panel()) p->handle_idle();
      }
      ui::flush_deferred_destroys();
      platform::update_window(game->main_window);
      if (scene->is_finished()) return;
    }
  }
  std::string hash() {
    int w = 0, h = 0;
    char hex[32];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(screen_hash(&w, &h)));
    return hex;
  }
  fs::path media;
  int clock = 0;
  std::string problem;
  int failed = 0;
};

const char* const SCENE =
    "Scene: a picture and two texts over the backdrop\n"
    "2 PICT 270 100 260 180 100 1600 0 \"\" 0 0 0\n"
    "3 TEXT 100 310 600 50 300 1400 3 \"A title\" 255 224 140\n"
    "4 TEXT 100 370 600 100 500 1200 1 \"Words of the story that fill a line or two.\" 0 0 0\n";
const char* const SLIDES =
    "Slides: two pictures, the second over the first\n"
    "1 PICT 100 100 260 180 0 1200 0 \"\" 1 1 1\n"
    "2 PICT 300 200 260 180 600 1200 0 \"\" 1 1 1\n"
    "3 WND 0 0 0 0 0 1500 0 \"\" 1 1 1\n";

// Golden checksums of the palette indices on screen (SKARN_UPDATE_GOLDEN=1 writes them).
void compare(const std::string& name, const std::vector<std::string>& hashes) {
  const fs::path golden = fs::path(SKARN_SOURCE_DIR) / "screens/tests/golden" / (name + ".txt");
  std::string all;
  for (const std::string& h : hashes) all += h + "\n";
  if (testing_support::updating_goldens()) {
    std::ofstream(golden) << all;
    GTEST_SKIP() << "golden checksums written";
  }
  std::ifstream in(golden);
  const std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, all) << "the pictures of " << name << " changed";
}

TEST_F(Multimedia_Screen, OverlayScenePictures) {
  ASSERT_TRUE(open({{"xc1s1_beg", SCENE}}));
  scr_multim* scene = show(1, 1, 1);
  ASSERT_NE(scene, nullptr) << problem;
  std::vector<std::string> at;
  for (int t : {250, 600, 1900}) {
    run_until(scene, t);
    at.push_back(hash());
  }
  EXPECT_NE(at[0], at[1]);
  EXPECT_NE(at[1], at[2]);
  EXPECT_FALSE(scene->is_finished()) << "without a WND record only a key or a press ends it";
  compare("multimedia_overlay", at);
  {
    ui::Dispatch_Guard guard;
    EXPECT_EQ(scene->key_down_action(32, 0, 0, 0, 0), 0);
  }
  EXPECT_TRUE(scene->is_finished()) << "Space ends the scene";
  delete scene;
}

// A MULT record plays its sub-scene (a slide show) first; once the sub-scene's WND length
// has passed, it is gone and the scene's own timeline starts from its beginning.
TEST_F(Multimedia_Screen, SubSceneSlidesThenTheSceneGoesOn) {
  ASSERT_TRUE(open({{"xc1s1_beg", std::string("1 MULT 0 0 0 0 0 0 0 \"slides\" 1 1 1\n") + SCENE},
                    {"slides", SLIDES}}));
  scr_multim* scene = show(1, 1, 1);
  ASSERT_NE(scene, nullptr) << problem;
  run_until(scene, 10);
  ASSERT_NE(scene->sub_scene, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), scene->sub_scene);
  EXPECT_EQ(scene->sub_scene->style, 2);
  std::vector<std::string> at;
  for (int t : {300, 900, 1400}) {
    run_until(scene, t);
    at.push_back(hash());
  }
  EXPECT_NE(at[0], at[1]);
  compare("multimedia_slides", at);
  EXPECT_EQ(scene->elapsed, 0u) << "the scene waits while its sub-scene plays";
  run_until(scene, 1700);
  EXPECT_EQ(scene->sub_scene, nullptr) << "the finished sub-scene is gone";
  EXPECT_EQ(the_panel_system.get_current_panel(), scene);
  run_until(scene, 2000);
  EXPECT_GT(scene->elapsed, 0u) << "the scene's own timeline runs";
  EXPECT_LT(scene->elapsed, 500u) << "from its own start";
  EXPECT_FALSE(scene->is_finished());
  delete scene;
}

// An animation at 0 frames a second runs at one a second; a second one of the same id
// replaces the first.
TEST_F(Multimedia_Screen, AnimationAtNoRate) {
  ASSERT_TRUE(open({{"xc1s1_beg",
                     "1 ANIM 10 10 100 100 0 5000 0 \"flame.slp\" 0 3 0\n"
                     "1 ANIM 20 20 100 100 200 5000 0 \"flame.slp\" 0 3 4\n"}}));
  scr_multim* scene = show(1, 1, 1);
  ASSERT_NE(scene, nullptr) << problem;
  run_until(scene, 100);
  ASSERT_NE(scene->animations[1], nullptr);
  EXPECT_EQ(scene->animations[1]->interval, 1000);
  run_until(scene, 300);
  ASSERT_NE(scene->animations[1], nullptr);
  EXPECT_EQ(scene->animations[1]->get_x(), 20);
  EXPECT_EQ(scene->animations[1]->interval, 250);
  delete scene;
}

// Scenes that cannot be shown are passed over: nothing becomes current.
TEST_F(Multimedia_Screen, ScenesThatCannotBeShown) {
  struct Case {
    const char* why;
    int campaign, scenario, beginning;
    const char* script;   // null: no script file
    const char* said;     // in the problem; null: nothing to say
    int marked_failed;
  } cases[] = {
      {"no script", 1, 1, 1, nullptr, nullptr, 0},
      {"a sound outside its folder", 1, 1, 1, "1 SND 0 0 0 0 0 0 0 \"..\\\\..\\\\data\\\\kelvor.dat\" 1 1 1\n",
       "not a plain file name", 1},
      {"a sub-scene by a path", 1, 1, 1, "1 MULT 0 0 0 0 0 0 0 \"../slides\" 1 1 1\n", "not a plain file name", 1},
      {"a campaign without scenes", 6, 1, 1, SCENE, nullptr, 1},
      {"a scenario number past 8", 1, 9, 1, SCENE, nullptr, 0},
      {"a flag past 1", 1, 1, 2, SCENE, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    char name[40];
    std::snprintf(name, sizeof name, "xc%ds%d_%s", c.campaign, c.scenario, c.beginning == 1 ? "beg" : "end");
    ASSERT_TRUE(open(c.script ? std::vector<std::pair<std::string, std::string>>{{name, c.script}}
                              : std::vector<std::pair<std::string, std::string>>{}));
    problem.clear();
    failed = 0;
    EXPECT_EQ(show(c.campaign, c.scenario, c.beginning), nullptr);
    if (c.said) {
      EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    }
    EXPECT_EQ(failed, c.marked_failed);
    EXPECT_EQ(the_panel_system.find_panel(scr_multim::NAME), nullptr);
    game.reset();
  }
}

}  // namespace
