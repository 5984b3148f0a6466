// The Scenario Editor's Triggers tab: its side column (the trigger list and the list of the
// chosen trigger's conditions and effects), the trigger's fields and each record's field
// controls in the tool panel, and what the map view picks for those fields.
//
// Per-screen state: made with the editor screen, deleted with it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class KVO_Static_Object;
class panel;
class pnl_btn;
class pnl_drop;
class pnl_edit;
class pnl_lst;
class pnl_scbr;
class pnl_txt;

struct Sed_Trigger_Tab {
  // The record field controls, each a caption and a control shown only for the fields its
  // record's type uses.
  enum Field_Control : int {
    CONDITION_TYPE, EFFECT_TYPE, PLAYER, SECOND_PLAYER, TIME, AMOUNT, DIFFICULTY, RESOURCE, SECOND_RESOURCE,
    TECHNOLOGY, TRIGGER, SOUND, SOUND_ID, GOAL, SIGNAL, GROUP, KIND, OBJECT_CLASS, OBJECT_TYPE, STANCE, MESSAGE,
    MESSAGE_ID, PANEL, FIELD_CONTROLS
  };
  // The pick buttons: set and go to, by what they pick.
  enum Pick_Button : int { OBJECT, UNITS, SECOND_OBJECT, AREA, LOCATION, PICK_BUTTONS };
  // What the next pick on the map view sets.
  enum Pick_Mode : int32_t { PICK_NONE = 0, PICK_AREA = 3, PICK_LOCATION = 4, PICK_OBJECT = 5, PICK_SECOND = 6, PICK_UNITS = 7 };
  static constexpr int MAX_UNITS = 25;

  // ---- the side column ----
  std::vector<panel*> side_column() const;
  pnl_txt* trigger_caption = nullptr;
  pnl_lst* trigger_list = nullptr;
  pnl_scbr* trigger_bar = nullptr;
  pnl_btn* trigger_up = nullptr;
  pnl_btn* trigger_down = nullptr;
  pnl_btn* delete_trigger = nullptr;
  pnl_btn* new_trigger = nullptr;
  pnl_btn* apply = nullptr;
  pnl_txt* record_caption = nullptr;
  pnl_lst* record_list = nullptr;
  pnl_scbr* record_bar = nullptr;
  pnl_btn* record_up = nullptr;
  pnl_btn* record_down = nullptr;
  pnl_btn* new_condition = nullptr;
  pnl_btn* new_effect = nullptr;
  pnl_btn* delete_record = nullptr;

  // ---- the trigger's fields ----
  pnl_txt* name_caption = nullptr;
  pnl_edit* name_field = nullptr;
  pnl_txt* description_id_caption = nullptr;
  pnl_edit* description_id_field = nullptr;
  pnl_txt* order_caption = nullptr;
  pnl_edit* order_field = nullptr;
  pnl_txt* description_caption = nullptr;
  pnl_edit* description_field = nullptr;
  pnl_txt* objective_caption = nullptr;
  std::array<pnl_btn*, 2> objective{};   // yes, no
  pnl_txt* state_caption = nullptr;
  std::array<pnl_btn*, 2> state{};       // on, off
  pnl_txt* looping_caption = nullptr;
  std::array<pnl_btn*, 2> looping{};     // yes, no

  // ---- the record's fields ----
  std::array<pnl_txt*, FIELD_CONTROLS> captions{};
  std::array<panel*, FIELD_CONTROLS> controls{};
  std::array<pnl_btn*, PICK_BUTTONS> set_buttons{};
  std::array<pnl_btn*, PICK_BUTTONS> go_buttons{};
  pnl_drop* drop(Field_Control f) const;
  pnl_edit* edit(Field_Control f) const;

  // ---- the tab's state ----
  int32_t trigger_line = -1;   // the current line of each list, -1 none
  int32_t record_line = -1;
  int32_t last_condition_type = -1, last_effect_type = -1;
  uint8_t trigger_mark = 1, record_mark = 0;   // a list shows its current line only while its mark is on
  KVO_Static_Object* object = nullptr;          // the picked object and the second one
  int32_t object_id = -1;
  KVO_Static_Object* second = nullptr;
  int32_t second_id = -1;
  std::array<int32_t, 4> area{{-1, -1, -1, -1}};   // x1, y1, x2, y2
  std::array<int32_t, 2> location{{-1, -1}};
  std::array<int32_t, MAX_UNITS> units{};
  int32_t unit_count = 0;
  int32_t pick_mode = PICK_NONE;
  int32_t object_class = 1;   // the object-type list's class, 0 to 4
};
