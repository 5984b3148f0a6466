// The Game Screen's message helpers (see the header).
#include "screens/game_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screens/text_format.h"

namespace game_messages {

namespace {

// Splits a message line into a palette colour and bounded text, times the help of the thing under
// the pointer, and composes that help. Both tag parsers search one table and cut what follows the
// tag with the same helper. The timer keeps its state between calls: update receives the pointer's
// target and the time, and withdraw undoes the showing update has just granted, so it belongs
// directly after an update that returned true.
struct Tag {
  const char* text;
  int colour;   // -1: "<WHITE>", no colour of its own
};
constexpr Tag TAGS[] = {{"<BLUE>", 21},   {"<RED>", 37},    {"<GREEN>", 241}, {"<YELLOW>", 243}, {"<ORANGE>", 85},
                        {"<PURPLE>", 117}, {"<AQUA>", 251}, {"<GREY>", 133},  {"<WHITE>", -1}};

// The callers strip the tag first, so it does not count: 300 characters after a tag are cut to
// 255.
std::string bounded(const char* text) {
  std::string s(text, strnlen(text, LINE_LIMIT));
  return s;
}

// The named tag the line starts with, or null.
const Tag* leading_tag(const char* line) {
  for (const Tag& t : TAGS)
    if (std::strncmp(line, t.text, std::strlen(t.text)) == 0) return &t;
  return nullptr;
}

}  // namespace

uint8_t player_colour(int n) {
  static constexpr uint8_t COLOURS[8] = {21, 37, 241, 243, 251, 117, 133, 85};
  return n >= 0 && n < 8 ? COLOURS[n] : 255;
}

Tagged_Line parse_color_tag(const char* line, int (*slot_colour)(int)) {
  Tagged_Line out;
  if (!line) return out;
  if (line[0] == '<') {
    if (const Tag* t = leading_tag(line)) {
      if (t->colour >= 0) out.colour = uint8_t(t->colour);
      line += std::strlen(t->text);
    }
  } else if (line[0] == '@' && line[1] == '#' && line[2] >= '0' && line[2] <= '9') {
    // For "@#3" the lookup gets 3, and an answer of 0 gives colour 21. With no lookup or a
    // negative answer the tag is still removed and the colour stays 255.
    const int colour = slot_colour ? slot_colour(line[2] - '0') : -1;
    if (colour >= 0) out.colour = player_colour(colour);
    line += 3;
  }
  out.text = bounded(line);
  return out;
}

Tagged_Line parse_trigger_tag(const char* line) {
  Tagged_Line out;
  out.colour = 243;
  if (!line) return out;
  if (const Tag* t = line[0] == '<' ? leading_tag(line) : nullptr) {
    if (t->colour >= 0) out.colour = uint8_t(t->colour);
    line += std::strlen(t->text);
  }
  out.text = bounded(line);
  return out;
}

bool Rollover_Timer::update(const void* thing, int value1, int value2, bool carries_over, int x, int y,
                            uint32_t now, bool forced) {
  if (!thing) {
    thing_ = nullptr;
    shown_ = false;
    return false;
  }
  auto show = [&] {
    before_last_shown_ = last_shown_;
    before_ever_shown_ = ever_shown_;
    shown_ = true;
    ever_shown_ = true;
    last_shown_ = now;
    x_ = x, y_ = y;
    time_ = now;
    return true;
  };
  if (thing != thing_ || value1 != value1_ || value2 != value2_) {
    // Both tests need the old target's state, so they run before it is overwritten. Help shown at
    // 1000 lets another target show at once up to 1125, even if neither carries over.
    const bool previous_shown = thing_ && carries_over_ && shown_;
    const bool recent = ever_shown_ && now - last_shown_ <= REST_MS;
    thing_ = thing;
    value1_ = value1, value2_ = value2;
    carries_over_ = carries_over;
    if (forced || previous_shown || recent) return show();
    x_ = x, y_ = y, time_ = now;
    shown_ = false;
    return false;
  }
  if (forced) return show();
  if (shown_) return false;
  // Smaller moves leave the anchor alone, so slow drift adds up: from x 100, 119 keeps the rest
  // running and 120 restarts it.
  if (std::abs(x - x_) >= MOVE_PIXELS || std::abs(y - y_) >= MOVE_PIXELS) {
    x_ = x, y_ = y, time_ = now;
    return false;
  }
  if (now - time_ >= REST_MS) return show();
  return false;
}

void Rollover_Timer::withdraw() {
  shown_ = false;
  // Bringing back the earlier showing keeps an empty help from counting as recent; time_ stays, so
  // the same target waits another full rest.
  last_shown_ = before_last_shown_;
  ever_shown_ = before_ever_shown_;
}

std::string rollover_text(const Rollover_Help& h, const std::function<std::string(int id)>& text_of) {
  std::string out;
  if (h.id1 < 0) {
    out = h.text;
  } else {
    out = text_of(h.id1);
    std::string name = h.id2 >= 0 ? text_of(h.id2) : std::string();
    if (name.size() > HELP_NAME_LIMIT) name.resize(HELP_NAME_LIMIT);
    if (!name.empty() && format_fits(out.c_str(), "s")) {
      // The name replaces the two characters of "%s", so both lengths plus the terminator are
      // enough.
      std::vector<char> buffer(out.size() + name.size() + 1);
      std::snprintf(buffer.data(), buffer.size(), out.c_str(), name.c_str());
      out = buffer.data();
    }
  }
  if (out.size() > HELP_LIMIT) out.resize(HELP_LIMIT);
  return out;
}

}  // namespace game_messages
