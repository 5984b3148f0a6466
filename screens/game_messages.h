// The Game Screen's message helpers: the colour tag at the start of a chat or trigger line,
// and the timing rule of the rollover help (when the help of what the pointer rests on is
// shown). Chat and trigger texts come from other players and from scenarios, so a tag is
// read only at the start of the line and every line is cut to a bounded length.
#pragma once

#include <cstdint>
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
  bool update(const void* thing, bool carries_over, int x, int y, uint32_t now, bool forced);
  void reset() { *this = Rollover_Timer{}; }
  bool shown() const { return shown_; }
  uint32_t rest_start() const { return time_; }

 private:
  const void* thing_ = nullptr;
  bool carries_over_ = false;
  bool shown_ = false;
  int x_ = -1, y_ = -1;
  uint32_t time_ = 0;
  uint32_t last_shown_ = 0;
  bool ever_shown_ = false;
};

}  // namespace game_messages
