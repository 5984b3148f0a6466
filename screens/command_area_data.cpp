// The command area's reads: the prototypes' button fields kept here, the objects' state (see the header).
#include "screens/command_area_data.h"

#include <cstdio>
#include <cstring>

#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "ui/panel_host.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_master_static_object.h"

using namespace ui;

namespace command_data {

namespace {

// The default world's prototypes: where each is offered and which hotkey entry fires it.
// Trained units take production hotkey ids, buildings build hotkey ids.
struct Master_Row {
  int16_t id;
  Master_Buttons buttons;
};
constexpr Master_Row MASTER_ROWS[] = {
    {83, {1, 16001, 0}},   {293, {1, 16001, 0}},  {13, {2, 16043, 0}},                            // command centre
    {74, {1, 16783, 0}},   {75, {1, 16784, 0}},   {100, {2, 16765, 0}}, {101, {2, 16766, 0}},
    {4, {3, 16801, 0}},                                                                          // barracks
    {70, {1, 16301, 0}},   {68, {2, 16305, 0}},   {562, {3, 16319, 0}}, {584, {4, 16339, 0}},
    {323, {5, 16344, 0}},  {50, {6, 16340, 0}},   {487, {7, 16377, 0}},                            // build page, kind 2
    {12, {1, 16309, 0}},   {84, {2, 16353, 0}},                                                 // kind 10
    {109, {1, 16313, 0}},  {621, {1, 16313, 0}},                                                // kind 11
};

}  // namespace

Master_Buttons master_buttons(const KVO_Master_Static_Object* m) {
  if (!m) return {};
  for (const Master_Row& r : MASTER_ROWS)
    if (r.id == m->id) return r.buttons;
  return {};
}

int button_slot(int position) {
  if (position >= 230 || position < 0) return -1;
  if (position >= 1 && position <= 15) return position - 1;
  if (position >= 17 && position <= 31) return position - 17;
  return 0;
}

bool holds_units(const KVO_Master_Static_Object* m) { return m && m->garrison_capacity > 0; }

// Buildings that train units send them to a gather point.
bool has_gather_point_byte(const KVO_Master_Static_Object* m) { return m && m->type_code == 80; }

// What the game's buildings keep: their production queue and gather point.
int production_queue_count(KVO_Static_Object* o) {
  auto* b = dynamic_cast<VORSK_Building_Object*>(o);
  return b ? b->queue_total : 0;
}

bool gather_point(KVO_Static_Object* o, float& x, float& y, float& z, int32_t& target_id) {
  x = y = z = -1.0f;
  target_id = -1;
  auto* b = dynamic_cast<VORSK_Building_Object*>(o);
  if (!b || !b->has_gather_point) return false;
  x = b->gather_x, y = b->gather_y, z = b->gather_z;
  target_id = b->gather_target_id;
  return true;
}

int stance(KVO_Static_Object* o) {
  UnitAIModule* ai = o ? o->get_unit_ai() : nullptr;
  return ai ? int(ai->stance) : -1;
}

int formation_type(KVO_Static_Object* o) {
  UnitAIModule* ai = o ? o->get_unit_ai() : nullptr;
  return ai ? int(ai->formation_type) : 2;
}
// Both are the building's garrison flag: a gate's open state, a centre's call to shelter.
bool two_state_flag(KVO_Static_Object* o) { return o && o->garrison_flag != 0; }
bool call_in_byte(KVO_Static_Object* o) { return o && o->garrison_flag != 0; }

std::string command_name(int code, int value) {
  struct Range {
    int first, last, text;
  };
  // Action code ranges and the first text of each (the game's command name table).
  static constexpr Range RANGES[] = {
      {1, 16, 4101},     {21, 21, 40109},   {22, 23, 4122},    {24, 24, 4132},    {28, 31, 4124},
      {33, 39, 4133},    {44, 44, 40049},   {40, 43, 40050},   {47, 47, 4145},    {168, 168, 4145},
      {48, 48, 4147},    {49, 49, 4141},    {50, 50, 4140},    {51, 51, 4144},    {52, 52, 4146},
      {173, 173, 4146},  {53, 60, 40000},   {71, 76, 40008},   {77, 78, 40014},   {79, 79, 4143},
      {80, 88, 40016},   {100, 100, 40063}, {110, 112, 40055}, {114, 116, 40060}, {119, 119, 40065},
      {121, 126, 40066}, {127, 134, 40072}, {149, 149, 40101}, {150, 150, 4148},  {152, 152, 4149},
      {153, 153, 4150},  {172, 172, 4150},  {155, 161, 40102}, {162, 164, 40110}, {166, 166, 4128},
      {167, 167, 4130},  {169, 169, 4129},  {171, 171, 40015},
  };
  for (const Range& r : RANGES) {
    if (code < r.first || code > r.last) continue;
    // 77 and 78 share one text, as do the single-text ranges.
    const int text = r.first == 77 ? r.text : r.text + (code - r.first);
    char buffer[256] = {};
    host::copy_string(text, buffer, sizeof buffer);
    if (code >= 127 && code <= 134) {
      // The market names are formats of the price; only %d is taken from the text.
      char out[256] = {};
      const char* percent = std::strstr(buffer, "%d");
      if (percent && !std::strchr(percent + 2, '%') && std::strchr(buffer, '%') == percent)
        std::snprintf(out, sizeof out, buffer, value);
      else
        std::snprintf(out, sizeof out, "%s", buffer);
      return out;
    }
    return buffer;
  }
  return {};
}

std::string cost_refusal(int blocking) {
  int text = 0;
  if (blocking >= 0 && blocking <= 4) text = 3001 + blocking;
  else if (blocking == 32) text = 3046;
  else if (blocking >= 101 && blocking <= 104) text = 3006 + (blocking - 101);
  else if (blocking == 105) text = 3011;
  else if (blocking == 106) text = 3018;
  else if (blocking == 110) text = 3094;
  else if (blocking == 1000) text = 3010;
  if (!text) return {};
  char buffer[256] = {};
  host::copy_string(text, buffer, sizeof buffer);
  return buffer;
}

std::string key_name(int key, bool alt, bool shift, bool ctrl) {
  key &= 0xFF;
  if (key == 0) return {};
  char base[16] = {};
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) base[0] = char(key);
  else if (key >= 0x70 && key <= 0x87) std::snprintf(base, sizeof base, "F%d", key - 0x70 + 1);
  else if (key == 0x2E) std::snprintf(base, sizeof base, "Del");
  else if (key == 0x1B) std::snprintf(base, sizeof base, "Esc");
  else if (key == 0x20) std::snprintf(base, sizeof base, "Space");
  else if (key == 0x0D) std::snprintf(base, sizeof base, "Enter");
  else if (key == 0xBE) base[0] = '.';
  else if (key == 0xBC) base[0] = ',';
  else return {};
  std::string name;
  if (ctrl) name += "Ctrl+";
  if (alt) name += "Alt+";
  if (shift) name += "Shift+";
  return name + base;
}

}  // namespace command_data
