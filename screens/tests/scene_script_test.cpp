// Scene scripts: the reader's edge cases as a table, scripts it refuses whole, and the
// elements' timeline on a clock the test drives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/scene_script.h"

namespace {

// Checks the scene script reader and the scene element timeline without a screen, a sound device
// or real time. Reader tests pass text through read(), which fixes the string lookup and the text
// colour, and compare the records that come back. The two fading tests call update_scene_elements
// and then paint() on each tick, because the next update goes on from the level and status that
// paint() left. Recorder gives the timeline the answers a test set beforehand and keeps what it
// was told, so expected calls can be compared in order.
const uint8_t WHITE[3] = {255, 255, 255};

// The string lookup handed to the reader. Only id 123 has a text, so a row quoting 124 covers the
// lookup that finds nothing.
std::string strings(int id) { return id == 123 ? "Hundred and twenty-three" : ""; }

Scene_Script read(const std::string& text, int fade = 400) {
  Scene_Script s;
  std::string error;
  // EXPECT is used because ASSERT cannot return from a function with a result. After a refusal the
  // test is marked failed but still goes on with whatever s holds.
  EXPECT_TRUE(read_scene_script(text, fade, strings, WHITE, s, error)) << error;
  return s;
}

TEST(SceneScript, ReaderCases) {
  struct Case {
    const char* name;
    const char* text;
    // A count of 0 ends the row early, so its other expected values are never compared.
    size_t count;
    // These describe one record, normally the last. A row with count 2 and id 1 is compared with
    // the first record instead. The duration is the time fully counted before the fade-out: with
    // fade 400, a field of 2000 gives 2000 - 400 - 100 = 1500, and a field of 0 stays 0.
    int32_t id, kind, width, duration;
    const char* shown;   // null: no text
    // Compared with bytes[0] only. It is 255 when all three colour fields are 0 and WHITE replaces
    // them; "0 5 0" is not all zero, so its red stays 0.
    uint8_t red;
  };
  const Case cases[] = {
      {"one line with a blank after field 13 ends at the line's end",
       "1 TEXT 10 20 100 50 0 2000 1 \"Hi\" 9 8 7 \n2 PICT 0 0 10 10 0 1000 3 \"\" 1 1 1\n", 2, 1, 0, 100, 1500, "Hi", 9},
      {"trailing words after field 13 are ignored", "1 TEXT 10 20 100 50 0 2000 1 \"Hi\" 9 8 7 more words here\n", 1, 1,
       0, 100, 1500, "Hi", 9},
      {"a line beginning with a word is skipped", "Scene one\n4 TEXT 0 0 10 10 0 1000 1 \"A\" 1 2 3\n", 1, 4, 0, 10, 500,
       "A", 1},
      {"a single word without a blank skips the next line too",
       "Heading\n4 TEXT 0 0 10 10 0 1000 1 \"A\" 1 2 3\n5 TEXT 0 0 10 10 0 1000 1 \"B\" 1 2 3\n", 1, 5, 0, 10, 500, "B", 1},
      {"a quoted text outside field 10 is ignored", "7 TEXT \"x\" 0 0 10 10 0 1000 1 \"T\" 1 2 3\n", 1, 7, 0, 10, 500, "T",
       1},
      {"an open quote carries the record on", "8 TEXT 0 0 10 10 0 1000 1 \"open\n\n4 5 6\n", 1, 8, 0, 10, 500, "open", 4},
      {"digits give the text of that string", "9 TEXT 0 0 10 10 0 1000 1 \"123\" 1 2 3\n", 1, 9, 0, 10, 500,
       "Hundred and twenty-three", 1},
      {"an empty string gives no text", "9 TEXT 0 0 10 10 0 1000 1 \"124\" 1 2 3\n", 1, 9, 0, 10, 500, nullptr, 1},
      {"x 750 with width 100 gets 50", "1 PICT 750 0 100 10 0 1000 1 \"\" 1 1 1\n", 1, 1, 1, 50, 500, nullptr, 1},
      {"x 700 keeps 100", "1 PICT 700 0 100 10 0 1000 1 \"\" 1 1 1\n", 1, 1, 1, 100, 500, nullptr, 1},
      {"an unknown keyword keeps the kind before it",
       "1 SND 0 0 0 0 0 0 0 \"a.wav\" 1 1 1\n2 SOUND 0 0 0 0 0 0 0 \"b.wav\" 1 1 1\n", 2, 2, 2, 0, 0, "b.wav", 1},
      {"keywords in any case, over several lines, a carriage return ignored",
       "3 anim 1 2\r\n 30 40 0 1000 0 \"fire.slp\" 0 5 0\r\n", 1, 3, 5, 30, 500, "fire.slp", 0},
      {"all-zero colour bytes take the text colour", "1 TEXT 0 0 10 10 0 1000 1 \"Z\" 0 0 0\n", 1, 1, 0, 10, 500, "Z",
       255},
      {"a record the text ends before its line end is dropped", "1 TEXT 0 0 10 10 0 1000 1 \"Z\" 1 2 3", 0, 0, 0, 0, 0,
       nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene_Script s = read(c.text);
    // Must stop the test on a mismatch, since front() or back() on an empty vector is undefined.
    ASSERT_EQ(s.elements.size(), c.count);
    if (!c.count) continue;
    // The record the case is about: the last one read.
    const Scene_Element& e = c.count == 2 && c.id == 1 ? s.elements.front() : s.elements.back();
    EXPECT_EQ(e.id, c.id);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.width, c.width);
    EXPECT_EQ(e.duration, c.duration);
    EXPECT_EQ(e.has_text, c.shown != nullptr);
    // Comparing a string with a null pointer is undefined, so the text is looked at only when one
    // is expected.
    if (c.shown) {
      EXPECT_EQ(e.text, c.shown);
    }
    EXPECT_EQ(e.bytes[0], c.red);
    // No row has a WND record, so the end mode keeps the value 1; the window test below expects 0.
    EXPECT_EQ(s.end_mode, 1);
  }
}

TEST(SceneScript, WindowRecordSetsTheLengthAndLongTextsAreCut) {
  const Scene_Script s = read("1 WND 0 0 0 0 0 9000 0 \"\" 1 1 1\n2 TEXT 0 0 10 10 0 1000 1 \"" + std::string(700, 'w') +
                              "\" 1 1 1\n3 TEXT 0 0 10 10 0 1000 1 \"" + std::string(600, '7') + "\" 1 1 1\n");
  // Three records show that cutting an overlong text does not lose the reader's place in the
  // fields after it.
  ASSERT_EQ(s.elements.size(), 3u);
  EXPECT_EQ(s.end_mode, 0);
  EXPECT_EQ(s.length, 9000);
  // A window's duration is kept whole: 9000, not the 8500 that taking off fade and 100 ms would
  // give.
  EXPECT_EQ(s.elements[0].duration, 9000);
  EXPECT_EQ(s.elements[1].text, std::string(SCENE_TOKEN_LIMIT, 'w'));
  // A string id of more digits than any id has reads as the largest number, and has no text.
  EXPECT_FALSE(s.elements[2].has_text);
}

// A script that names a path where a file of its folder belongs is refused whole, with the
// record's line, and what the caller held stays.
TEST(SceneScript, BadNamesRefuseTheWholeScript) {
  const char* bad[] = {"..\\..\\data\\kelvor.dat", "../x.wav", "sub/scene", "c:boot.ini", ".."};
  const char* kinds[] = {"SND", "ANIM", "MULT"};
  for (const char* kind : kinds)
    for (const char* name : bad) {
      SCOPED_TRACE(std::string(kind) + " " + name);
      Scene_Script s;
      // Recognisable old contents: two elements and length 77 must survive the refusal, even
      // though the script's first record is good.
      s.elements.resize(2);
      s.length = 77;
      std::string error;
      const std::string text = "1 TEXT 0 0 10 10 0 1000 1 \"fine\" 1 1 1\n\n2 " + std::string(kind) +
                               " 0 0 10 10 0 1000 1 \"" + name + "\" 1 1 1\n";
      EXPECT_FALSE(read_scene_script(text, 400, strings, WHITE, s, error));
      EXPECT_NE(error.find("line 3"), std::string::npos) << error;
      EXPECT_NE(error.find(name), std::string::npos) << error;
      EXPECT_EQ(s.elements.size(), 2u);
      EXPECT_EQ(s.length, 77);
    }
  // The same names in a text element are only words to show.
  EXPECT_EQ(read("1 TEXT 0 0 10 10 0 1000 1 \"../x\" 1 1 1\n").elements.size(), 1u);
}

struct Recorder : Scene_Timeline_Hooks {
  std::vector<int> redraws;
  std::vector<std::string> lines, sounds, anims;
  // The answer to the next start_sound; -1 means the sound was refused.
  int32_t next_stream = -1;
  bool playing = true;
  std::vector<int32_t> closed;
  void redraw(int level) override { redraws.push_back(level); }
  int32_t start_sound(const std::string& n) override {
    sounds.push_back(n);
    return next_stream;
  }
  bool sound_playing(int32_t) override { return playing; }
  void close_sound(int32_t s) override { closed.push_back(s); }
  void start_animation(const Scene_Element& e) override { anims.push_back("start " + std::to_string(e.id) + " " + e.text); }
  void end_animation(const Scene_Element& e) override { anims.push_back("end " + std::to_string(e.id)); }
  void trace(const std::string& l) override { lines.push_back(l); }
};

// What painting does: a composed element's level 0 becomes 1, a full fade-in shows it, a
// first fade-out level is 99.
void paint(std::vector<Scene_Element>& es) {
  for (Scene_Element& e : es) {
    if (e.status == Scene_Element::FADING_IN && e.level == 0) e.level = 1;
    // Levels climb from 1 in tens, so they pass from 91 to 101 and never equal 100 here; the test
    // has to be >=.
    if (e.status == Scene_Element::FADING_IN && e.level >= 100) e.status = Scene_Element::SHOWN;
    if (e.status == Scene_Element::FADING_OUT && e.level == 100) e.level = 99;
  }
}

TEST(SceneScript, TextFadesInByTensAndOutFromNinetyNine) {
  Scene_Script s = read("1 TEXT 0 0 10 10 100 2500 1 \"T\" 1 1 1\n");
  Recorder r;
  std::vector<int> levels;
  // Runs to 2600 so that the 400 ms fade-out starting at 2100 has time to reach 0.
  for (uint32_t t = 0; t <= 2600; t += 10) {
    update_scene_elements(s.elements, t, t, 400, r);
    levels.push_back(s.elements[0].level);
    paint(s.elements);
  }
  // Shown from 100 to 100 + 2000 (the duration less fade and 100 ms).
  std::vector<int> seen;
  // A level lasts several ticks of 10 ms, so repeats are folded to leave only the changes.
  for (int l : levels)
    if (seen.empty() || seen.back() != l) seen.push_back(l);
  const std::vector<int> want = {0, 1, 11, 21, 31, 41, 51, 61, 71, 81, 91, 101, 100, 99, 89, 79, 69, 59, 49, 39, 29, 19, 9, 0};
  EXPECT_EQ(seen, want);
  ASSERT_GE(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0], "1 s-txt 100 (100) @0,0");
  EXPECT_EQ(r.lines[1], "1 e-txt 2100 (2100) @0,0");
}

TEST(SceneScript, ShortTextEndsBeforeItsFadeInCompletes) {
  // 800 ms at fade 400: shown 300 ms, then out from 99.
  Scene_Script s = read("1 TEXT 0 0 10 10 1000 800 1 \"T\" 1 1 1\n");
  ASSERT_EQ(s.elements[0].duration, 300);
  Recorder r;
  int before_end = -1;
  for (uint32_t t = 1000; t <= 1300; t += 10) {
    update_scene_elements(s.elements, t, t, 400, r);
    // Leaves out the tick at 1300, where the update has already switched the element to fading
    // out.
    if (t < 1300) before_end = s.elements[0].level;
    paint(s.elements);
  }
  // At fade 400 a step of ten takes 40 ms. The seventh step falls at 1280, giving 1 + 7 * 10 = 71.
  EXPECT_EQ(before_end, 71);
  EXPECT_EQ(s.elements[0].status, Scene_Element::FADING_OUT);
  update_scene_elements(s.elements, 1310, 1310, 400, r);
  EXPECT_EQ(s.elements[0].level, 99);
}

TEST(SceneScript, SoundsAnimationsAndOtherKinds) {
  Scene_Script s = read(
      "1 SND 0 0 0 0 0 0 0 \"talk.wav\" 1 1 1\n"
      "2 SND 0 0 0 0 50 0 0 \"none.wav\" 1 1 1\n"
      "3 ANIM 10 10 20 20 0 1500 0 \"a.slp\" 0 3 0\n"
      "3 ANIM 10 10 20 20 100 1500 0 \"b.slp\" 0 3 10\n"
      "50 ANIM 10 10 20 20 0 1500 0 \"c.slp\" 0 3 10\n");
  Recorder r;
  r.next_stream = 4;
  update_scene_elements(s.elements, 0, 0, 400, r);
  // The first sound plays; a second, refused, is over at once.
  r.next_stream = -1;
  EXPECT_EQ(s.elements[0].status, Scene_Element::SHOWN);
  EXPECT_EQ(s.elements[0].stream, 4);
  update_scene_elements(s.elements, 100, 100, 400, r);
  EXPECT_EQ(r.sounds, (std::vector<std::string>{"talk.wav", "none.wav"}));
  EXPECT_EQ(s.elements[1].status, Scene_Element::OVER);
  // Id 50 takes its status but shows nothing; the second id 3 replaces the first.
  EXPECT_EQ(s.elements[4].status, Scene_Element::SHOWN);
  // Replacing an animation reports no "end 3" between the two starts.
  EXPECT_EQ(r.anims, (std::vector<std::string>{"start 3 a.slp", "start 3 b.slp"}));
  // The sound is checked once a second: still playing at 999 ms, over once it stops.
  r.playing = false;
  update_scene_elements(s.elements, 999, 999, 400, r);
  EXPECT_EQ(s.elements[0].status, Scene_Element::SHOWN);
  update_scene_elements(s.elements, 1000, 1000, 400, r);
  EXPECT_EQ(s.elements[0].status, Scene_Element::OVER);
  // Only stream 4 is closed; the refused sound had no stream to close.
  EXPECT_EQ(r.closed, (std::vector<int32_t>{4}));
  // The second id 3 starts at 100 and lasts 1500 - 500 = 1000 ms, so this tick is its end.
  update_scene_elements(s.elements, 1100, 1100, 400, r);
  EXPECT_EQ(r.anims.back(), "end 3");
}

TEST(SceneScript, ResourceIds) {
  EXPECT_EQ(scene_resource_id(1, 1, true), 52000);
  // Each step of the second argument takes two ids, the odd one for false: 52000 + (3 - 1) * 2 + 1
  // = 52005.
  EXPECT_EQ(scene_resource_id(1, 3, false), 52005);
  EXPECT_EQ(scene_resource_id(2, 1, true), 52016);
  // The first argument is not a plain multiplier: 2 adds 16, but 5 adds 48 rather than 64, and 6
  // has no id at all.
  EXPECT_EQ(scene_resource_id(5, 1, true), 52048);
  EXPECT_EQ(scene_resource_id(8, 1, true), 52070);
  EXPECT_EQ(scene_resource_id(6, 1, true), -1);
  EXPECT_EQ(scene_resource_id(1, 0, true), -1);
  EXPECT_EQ(scene_resource_id(1, 9, true), -1);
}

}  // namespace
