// The Game Screen's message helpers: the colour tag at the start of a chat or trigger line,
// and the timing rule of the rollover help (when the help of what the pointer rests on is
// shown). Chat and trigger texts come from other players and from scenarios, so a tag is
// read only at the start of the line and every line is cut to a bounded length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace game_messages {

constexpr size_t LINE_LIMIT = 255;   // characters of a chat or trigger line

struct Tagged_Line {
  uint8_t colour = 255;   // 255: no colour
  std::string text;       // the line without its tag, at most LINE_LIMIT characters
};

// The colour tags ("<RED>" and the others) and, with slot colours, the player tag "@#n"
// whose slot's player colour is looked up through slot_colour (-1: no player).
Tagged_Line parse_color_tag(const char* line, int (*slot_colour)(int slot));
// The trigger messages' form: the named tags only, starting from colour 243, "<WHITE>"
// keeping it.
Tagged_Line parse_trigger_tag(const char* line);
// The palette colour of a player colour number 0 to 7.
uint8_t player_colour(int colour_number);

// When the rollover help of the thing under the pointer is shown: after a rest of 125 ms
// at the same place; moving 20 pixels or more on either axis starts the rest again; moving
// straight on from one shown help to another shows it at once.
class Rollover_Timer {
 public:
  static constexpr uint32_t REST_MS = 125;
  static constexpr int MOVE_PIXELS = 20;
  // The thing under the pointer (0: nothing; 1: the map view or mini-map, whose help never
  // carries over) and the time; true when its help is to be shown now.
  bool update(const void* thing, bool carries_over, int x, int y, uint32_t now, bool forced) {
    return update(thing, 0, 0, carries_over, x, y, now, forced);
  }
  // The same for a thing whose two values tell apart the parts it has help for: other values
  // count as another thing.
  bool update(const void* thing, int value1, int value2, bool carries_over, int x, int y, uint32_t now,
              bool forced);
  // The help that update just asked for had no text: nothing counts as shown.
  void withdraw();
  void reset() { *this = Rollover_Timer{}; }
  bool shown() const { return shown_; }
  uint32_t rest_start() const { return time_; }

 private:
  const void* thing_ = nullptr;
  int value1_ = 0, value2_ = 0;
  bool carries_over_ = false;
  bool shown_ = false;
  int x_ = -1, y_ = -1;
  uint32_t time_ = 0;
  uint32_t last_shown_ = 0;
  bool ever_shown_ = false;
  uint32_t before_last_shown_ = 0;
  bool before_ever_shown_ = false;
};

// What the pointer rests on and its help: a panel and two values it reported, whether the
// help goes to the rich help box (else the map's message line), the help as one or two text
// ids (-1 unused) or as a text, and two values for the rich box: whether the help is of a
// research (1) or of a prototype (0), and the index of the research or prototype whose
// values its tags show (-1 none).
struct Rollover_Help {
  const void* panel = nullptr;   // nothing under the pointer
  int value1 = 0, value2 = 0;
  bool rich = false;
  int id1 = -1, id2 = -1;
  std::string text;
  int extra1 = 0, extra2 = -1;
};
constexpr size_t HELP_LIMIT = 1024;   // characters of a help text
constexpr size_t HELP_NAME_LIMIT = 100;   // characters of the name put into a help text
// The text shown: the first id's text, or, when the second id has a text, the first as a
// format with it (only when the format holds one "%s" alone); without a first id, the text.
std::string rollover_text(const Rollover_Help& h, const std::function<std::string(int id)>& text_of);

}  // namespace game_messages
