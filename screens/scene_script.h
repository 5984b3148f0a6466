// Scene scripts (".mm"): the timed elements of a campaign scene, and their timeline. A
// record is 13 blank-separated fields (id, kind, x, y, width, height, start, duration,
// frame, "text", red, green, blue) that may run over several lines and ends at the first
// line end after its last field; a line whose first field begins with a letter is a comment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Scene_Element {
  enum Kind { TEXT = 0, PICT = 1, SND = 2, WND = 3, MULT = 4, ANIM = 5 };
  enum Status { WAITING = 0, FADING_IN = 1, SHOWN = 2, FADING_OUT = 3, OVER = 4 };
  int32_t id = 0, kind = TEXT, status = WAITING;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t start = 0, duration = 0, frame = 0;
  bool has_text = false;
  std::string text;
  uint8_t bytes[3] = {};
  int32_t stream = -1;
  int32_t level = 0;
  uint32_t last_check = 0;
};

struct Scene_Script {
  std::vector<Scene_Element> elements;
  // End mode 1: the scene waits for a key or a press; 0 (a WND record): it ends at `length`.
  int32_t end_mode = 1;
  int32_t length = 0;
};

// Tokens and texts are cut at this length.
constexpr size_t SCENE_TOKEN_LIMIT = 511;

// Reads a script. `fade_ms` shortens the shown time of texts, pictures and animations;
// `string_text` gives the text of a string id (a text field beginning with a digit);
// `colour` (red, green, blue) is taken by records whose three colour bytes are 0. A sound,
// animation or sub-scene that names anything but a plain file of its folder refuses the
// whole script: false, with `error` naming the record, and `out` untouched.
bool read_scene_script(std::string_view text, int32_t fade_ms, const std::function<std::string(int)>& string_text,
                       const uint8_t colour[3], Scene_Script& out, std::string& error);

// What the timeline asks of the screen that shows it.
struct Scene_Timeline_Hooks {
  virtual ~Scene_Timeline_Hooks() = default;
  virtual void redraw(int level) = 0;   // 1 partial, 2 full
  // A sound stream opened and playing, or -1 (no stream manager, no file).
  virtual int32_t start_sound(const std::string& name) = 0;
  virtual bool sound_playing(int32_t stream) = 0;
  virtual void close_sound(int32_t stream) = 0;
  virtual void start_animation(const Scene_Element& e) = 0;
  virtual void end_animation(const Scene_Element& e) = 0;
  virtual void trace(const std::string& line) = 0;
};

// One tick of the elements at `elapsed` ms of the scene (`now` the clock, for the sounds'
// once-a-second checks).
void update_scene_elements(std::vector<Scene_Element>& elements, uint32_t elapsed, uint32_t now, int32_t fade_ms,
                           Scene_Timeline_Hooks& hooks);

// The 'bina' resource of a campaign scene's script, or -1 for a campaign without one.
int32_t scene_resource_id(int campaign, int scenario, bool beginning);
