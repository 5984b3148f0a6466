// The scene script reader and the elements' timeline (see the header).
#include "screens/scene_script.h"

#include <cctype>
#include <cstdio>

#include "app/core/win32_file.h"
#include "platform/text_compare.h"

namespace {

// Reads a scene script into timed elements, then moves those elements through their states as the
// scene's time runs. read_scene_script is a one-pass state machine over the characters: its loop
// gathers a token, store puts the token into the record by field number, and finish adjusts and
// checks a complete record before adding it. update_scene_elements takes the elements on from
// WAITING at each tick and reaches the display and the sounds only through the hooks.
// scene_resource_id stands apart and works out a script's resource number.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits as far as they go; a token of letters reads as 0.
int32_t number(const std::string& t) {
  int64_t v = 0;
  for (char c : t) {
    if (!is_digit(c)) break;
    v = v * 10 + (c - '0');
    // Held at the limit after each digit, so even a very long token cannot overflow the 64-bit
    // value.
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return int32_t(v);
}

// The position in the name table is the Kind value, so the two orders must agree. An unknown word
// keeps the kind of the record before.
int32_t kind_of(const std::string& t, int32_t previous) {
  static const char* const names[6] = {"TEXT", "PICT", "SND", "WND", "MULT", "ANIM"};
  for (int32_t k = 0; k < 6; ++k)
    if (platform::compare_no_case(t, names[k]) == 0) return k;
  return previous;
}

bool takes_text(int32_t kind) {
  return kind == Scene_Element::TEXT || kind == Scene_Element::SND || kind == Scene_Element::MULT ||
         kind == Scene_Element::ANIM;
}

bool names_file(int32_t kind) {
  return kind == Scene_Element::SND || kind == Scene_Element::MULT || kind == Scene_Element::ANIM;
}

}  // namespace

bool read_scene_script(std::string_view s, int32_t fade_ms, const std::function<std::string(int)>& string_text,
                       const uint8_t colour[3], Scene_Script& out, std::string& error) {
  Scene_Script script;
  // The field being read, 1 to 13. 0 marks a comment line, and 14 a record whose fields are all
  // stored and which waits for its line end.
  int f = 1;
  std::string token, text_buffer;
  // pending says that a field is ready to store, fresh that no blank has been met since the last
  // line end.
  bool pending = false, fresh = true;
  Scene_Element record;
  int32_t line = 1, record_line = 1;
  auto add = [&](std::string& to, char c) {
    if (to.size() < SCENE_TOKEN_LIMIT) to += c;
  };
  auto finish = [&]() -> bool {
    // Works on a copy, because record must keep its kind for a following record with an unknown
    // kind word.
    Scene_Element e = record;
    e.status = Scene_Element::WAITING;
    // Cuts the element at an 800 by 600 scene: x 700 with width 200 becomes width 100. The sum is
    // 64-bit because a field can be as large as INT32_MAX.
    if (int64_t(e.x) + e.width - 1 > 800) e.width = 800 - e.x;
    if (int64_t(e.y) + e.height - 1 > 600) e.height = 600 - e.y;
    // The timeline starts the fade-out at start plus duration, so the shown time is cut to leave
    // room for it. With a fade of 500, a duration of 5000 becomes 4400, and the fade is over 100
    // ms before the scripted end.
    if (e.kind == Scene_Element::TEXT || e.kind == Scene_Element::PICT || e.kind == Scene_Element::ANIM)
      e.duration -= fade_ms + 100;
    if (!e.bytes[0] && !e.bytes[1] && !e.bytes[2])
      for (int i = 0; i < 3; ++i) e.bytes[i] = colour[i];
    if (names_file(e.kind) && e.has_text && !is_plain_file_name(e.text)) {
      error = "line " + std::to_string(record_line) + ": the record " + std::to_string(e.id) + " names '" + e.text +
              "', which is not a plain file name of its folder";
      return false;
    }
    // With several WND records the last one sets the length. The record is also added as an
    // element.
    if (e.kind == Scene_Element::WND) {
      script.end_mode = 0;
      script.length = e.duration;
    }
    script.elements.push_back(std::move(e));
    return true;
  };
  // Storing the token as field f; false when a finished record is refused.
  auto store = [&](bool from_line_end) -> bool {
    if (pending) {
      bool finished = false;
      switch (f) {
        case 0: break;
        case 1:
          record.id = number(token);
          // The line counter has already moved on when a line end stores the field, so one is
          // taken off.
          record_line = line - (from_line_end ? 1 : 0);
          break;
        case 2: record.kind = kind_of(token, record.kind); break;
        case 3: record.x = number(token); break;
        case 4: record.y = number(token); break;
        case 5: record.width = number(token); break;
        case 6: record.height = number(token); break;
        case 7: record.start = number(token); break;
        case 8: record.duration = number(token); break;
        case 9: record.frame = number(token); break;
        case 10:
          record.has_text = false;
          record.text.clear();
          if (takes_text(record.kind)) {
            // A leading digit makes the whole text a string id. An id that gives no text leaves
            // has_text false, so finish does not check it as a file name.
            if (!text_buffer.empty() && is_digit(text_buffer[0])) {
              record.text = string_text ? string_text(number(text_buffer)) : std::string();
              record.has_text = !record.text.empty();
            } else {
              record.text = text_buffer;
              record.has_text = true;
            }
          }
          text_buffer.clear();
          break;
        case 11: record.bytes[0] = uint8_t(number(token)); break;
        case 12: record.bytes[1] = uint8_t(number(token)); break;
        case 13:
          record.bytes[2] = uint8_t(number(token));
          // A line end right after the last field closes the record here. After a blank the field
          // number goes to 14 instead, and the default case closes it at the line end.
          finished = from_line_end;
          break;
        default: finished = true; break;
      }
      if (finished && !finish()) return false;
      // A line end in the middle of a record only moves on to the next field, which is how a
      // record runs over several lines.
      f = from_line_end && (finished || f == 0) ? 1 : f + 1;
      token.clear();
      pending = false;
    }
    return true;
  };
  // Characters that fit no branch, such as a carriage return, are dropped without ending the
  // token. A record is added only when its line end is met.
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ' || c == '\t') {
      fresh = false;
      if (!store(false)) return false;
    } else if (c == '\n') {
      ++line;
      if (fresh) {
        pending = false;
      } else {
        // Forced even without a token, so that the line end reaches store and can close a comment
        // line or a record waiting at 14.
        pending = true;
        fresh = true;
        if (!store(true)) return false;
      }
    } else if (c == '"') {
      text_buffer.clear();
      size_t j = i + 1;
      while (j < s.size() && s[j] != '"' && s[j] != '\n') add(text_buffer, s[j++]);
      // A quoted text counts only as field 10; elsewhere it is read past and stores nothing.
      if (j < s.size() && s[j] == '"' && f == 10) pending = true;
      // A line end that ends an open quote carries the record on to the next line.
      if (j < s.size() && s[j] == '\n') ++line;
      i = j;
    } else if (is_letter(c) || is_digit(c)) {
      if (f == 1) {
        if (is_letter(c)) f = 0;
        else add(token, c), pending = true;
      } else if ((f >= 2 && f <= 9) || (f >= 11 && f <= 13)) {
        add(token, c);
        pending = true;
      }
    }
  }
  // Reached only when every record was accepted, so a refusal leaves the caller's script as it
  // was.
  out = std::move(script);
  error.clear();
  return true;
}

int32_t scene_resource_id(int campaign, int scenario, bool beginning) {
  int32_t base;
  switch (campaign) {
    case 1: base = 52000; break;
    case 2: base = 52016; break;
    case 3: base = 52032; break;
    case 4:
    case 5: base = 52048; break;
    case 8: base = 52070; break;
    default: return -1;
  }
  if (scenario < 1 || scenario > 8) return -1;
  // Each scenario has two neighbouring numbers, the beginning first. Campaign 2, scenario 3, not
  // the beginning: 52016 + 4 + 1 = 52021.
  return base + 2 * (scenario - 1) + (beginning ? 0 : 1);
}

void update_scene_elements(std::vector<Scene_Element>& elements, uint32_t elapsed, uint32_t now, int32_t fade_ms,
                           Scene_Timeline_Hooks& hooks) {
  char line[160];
  auto trace = [&](const char* format, const Scene_Element& e, int32_t at) {
    // All six values are passed each time; printf formatting ignores those a shorter format does
    // not use, but their order must match every format.
    std::snprintf(line, sizeof line, format, e.id, at, int(elapsed), e.x, e.y, e.frame);
    hooks.trace(line);
  };
  const int64_t el = elapsed;
  // At least 1, as the fade steps below divide by it.
  const int32_t fade = fade_ms > 0 ? fade_ms : 1;
  for (Scene_Element& e : elements) {
    // 64-bit, since start plus duration can pass the 32-bit limit.
    const int64_t end = int64_t(e.start) + e.duration;
    // The start and end tests follow each other in one tick, so after a long gap an element can
    // start and begin to end in the same call.
    if (el >= e.start && e.status == Scene_Element::WAITING) {
      switch (e.kind) {
        case Scene_Element::TEXT:
        case Scene_Element::PICT:
          e.level = 0;
          e.status = Scene_Element::FADING_IN;
          hooks.redraw(1);
          trace(e.kind == Scene_Element::TEXT ? "%d s-txt %d (%d) @%d,%d" : "%d s-pic %d (%d) @%d,%d f%d", e, e.start);
          break;
        case Scene_Element::SND:
          // An element without a name, or whose stream does not open, is OVER at once and is never
          // polled.
          e.stream = e.has_text ? hooks.start_sound(e.text) : -1;
          e.status = e.stream >= 0 ? Scene_Element::SHOWN : Scene_Element::OVER;
          e.last_check = now;
          trace("%d s-snd %d (%d)", e, e.start);
          break;
        case Scene_Element::ANIM:
          // Only ids 0 to 49 reach the animation hooks, here and at the end; others just change
          // status.
          if (e.id >= 0 && e.id < 50) {
            hooks.start_animation(e);
            hooks.redraw(2);
          }
          e.status = Scene_Element::SHOWN;
          trace("%d s-anim %d (%d) @%d,%d f%d", e, e.start);
          break;
        default: e.status = Scene_Element::SHOWN; break;
      }
    }
    // The unsigned difference stays right when the clock wraps round to 0.
    if (e.kind == Scene_Element::SND && e.status == Scene_Element::SHOWN && now - e.last_check > 999) {
      if (!hooks.sound_playing(e.stream)) {
        e.status = Scene_Element::OVER;
        hooks.close_sound(e.stream);
        e.stream = -1;
      }
      e.last_check = now;
    }
    if (el >= end && (e.status == Scene_Element::FADING_IN || e.status == Scene_Element::SHOWN)) {
      switch (e.kind) {
        case Scene_Element::TEXT:
        case Scene_Element::PICT:
          e.status = Scene_Element::FADING_OUT;
          e.level = 100;
          hooks.redraw(1);
          trace(e.kind == Scene_Element::TEXT ? "%d e-txt %d (%d) @%d,%d" : "%d e-pic %d (%d) @%d,%d f%d", e,
                int32_t(end));
          break;
        // A sound ignores its duration and ends when the check above finds its stream no longer
        // playing.
        case Scene_Element::SND: break;
        case Scene_Element::ANIM:
          e.status = Scene_Element::OVER;
          if (e.id >= 0 && e.id < 50) hooks.end_animation(e);
          hooks.redraw(2);
          trace("%d e-anim %d (%d) @%d,%d f%d", e, int32_t(end));
          break;
        default: e.status = Scene_Element::OVER; break;
      }
    }
    // Waits until the level has left the 0 set at the start. It then goes up in tens: 260 ms into
    // a fade of 500 gives 51, and the full fade time gives 101.
    if (e.status == Scene_Element::FADING_IN && e.level > 0) {
      const int32_t level = int32_t((el - e.start) * 10 / fade) * 10 + 1;
      if (level != e.level) e.level = level, hooks.redraw(1);
    }
    if (e.status == Scene_Element::FADING_OUT && e.level < 100) {
      const int64_t past = el - end;
      // Goes down in tens from 99: 260 ms past the end with a fade of 500 gives 49, and 0 from 500
      // ms on. The level 100 set at the end is left alone until it has been lowered.
      const int32_t level = past < fade ? int32_t(99 - (past * 10 / fade) * 10) : 0;
      if (level != e.level) e.level = level, hooks.redraw(1);
    }
  }
}
