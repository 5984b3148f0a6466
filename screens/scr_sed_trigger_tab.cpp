// The Scenario Editor's Triggers tab: the trigger list and the chosen trigger's conditions
// and effects in the side column, their fields in the tool panel, loading and committing
// them field by field, and the map view's picks of objects, units, areas and tiles.
#include "screens/scr_sed_trigger_tab.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "platform/files.h"
#include "platform/text_compare.h"
#include "scenario/vorsk_trigger_system.h"
#include "screens/plain_screen.h"
#include "screens/scr_sed.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "objects/kvo_static_object.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"

namespace {

using T = Sed_Trigger_Tab;

// Texts of the tab (data-src/strings/editor_triggers.txt).
constexpr int NONE_TEXT = 10101, GAIA_TEXT = 10102, PLAYER_TEXT = 10340;   // + player number
// The ids are gathered by the part of the tab that uses them. YES_TEXT and NO_TEXT serve both the
// objective and the looping pair, and UP_TEXT and DOWN_TEXT serve both lists.
constexpr int TRIGGERS_CAPTION = 10720, RECORDS_CAPTION = 10721, UP_TEXT = 10722, DOWN_TEXT = 10723;
constexpr int DELETE_TEXT = 10724, NEW_TEXT = 10725, APPLY_TEXT = 10728, NEW_CONDITION_TEXT = 10729;
constexpr int NEW_EFFECT_TEXT = 10730, DELETE_RECORD_TEXT = 10731;
constexpr int NAME_CAPTION = 10732, DESCRIPTION_ID_CAPTION = 10733, ORDER_CAPTION = 10734, NEW_TRIGGER_NAME = 10735;
constexpr int DESCRIPTION_CAPTION = 10736, OBJECTIVE_CAPTION = 10737, STATE_CAPTION = 10738, LOOPING_CAPTION = 10739;
constexpr int CONDITION_LINE = 10740, EFFECT_LINE = 10741, YES_TEXT = 10742, NO_TEXT = 10743, ON_TEXT = 10744;
constexpr int OFF_TEXT = 10747;
constexpr int SET_OBJECT = 10726, GO_OBJECT = 10727, SET_EFFECT_OBJECT = 10745, GO_EFFECT_OBJECT = 10746;
constexpr int SET_UNITS = 10758, GO_UNITS = 10759;
constexpr int SET_SECOND = 10748, GO_SECOND = 10749, SET_AREA = 10750, GO_AREA = 10751, SET_LOCATION = 10752;
constexpr int GO_LOCATION = 10753;
// Classes count from 1, so class 3 takes text 10782.
constexpr int CLASS_TEXT = 10780;   // + object class - 1
constexpr int RESOURCE_TEXT = 4301, DIFFICULTY_TEXT = 11216;
// Text and stored value. The values skip 2, so the third line holds 3: the list has to be read and
// set by line id, not by line number.
constexpr std::pair<int, int> STANCES[] = {{9853, 0}, {9854, 1}, {9855, 3}};

// Each record field control: its caption's text and place, its kind and place.
enum Kind { DROP, NUMBER, TEXT_FIELD, LONG_TEXT };
// The kind decides which class of control is built, and with it whether drop() or edit() may be
// used on that field.
struct Field_Place {
  int caption, cx, cy, cw, ch;
  Kind kind;
  int x, y, w, h;
};
// Rows stand in the order of Field_Control, which indexes this table, the captions and the
// controls alike. Many rows share a place, such as resource, technology and trigger at 4, 60; this
// works because hide_record_fields clears the panel before a record shows the few fields it has.
constexpr Field_Place FIELD_PLACES[T::FIELD_CONTROLS] = {
    {10754, 4, 2, 200, 20, DROP, 4, 22, 200, 20},        // condition type
    {10755, 4, 2, 200, 20, DROP, 4, 22, 200, 20},        // effect type
    {10756, 230, 2, 150, 20, DROP, 230, 22, 150, 20},    // player
    {10757, 230, 45, 150, 20, DROP, 230, 65, 150, 20},   // second player
    {10760, 230, 2, 150, 20, NUMBER, 230, 22, 90, 20},   // time
    {10761, 385, 96, 150, 20, NUMBER, 385, 116, 90, 20}, // amount
    {10762, 230, 2, 150, 20, DROP, 230, 22, 150, 20},    // difficulty
    {10763, 4, 60, 200, 20, DROP, 4, 80, 200, 20},       // resource
    {10763, 4, 60, 200, 20, DROP, 4, 80, 200, 20},       // second resource
    {10764, 4, 60, 200, 20, DROP, 4, 80, 200, 20},       // technology
    {10765, 4, 60, 200, 20, DROP, 4, 80, 200, 20},       // trigger
    {10766, 4, 60, 200, 20, DROP, 4, 80, 200, 20},       // sound
    {10767, 4, 103, 150, 20, NUMBER, 4, 123, 90, 20},    // sound id
    {10768, 4, 60, 200, 20, DROP, 4, 80, 200, 20},       // goal
    {10769, 4, 60, 200, 20, DROP, 4, 80, 200, 20},       // signal
    {10770, 4, 60, 200, 20, DROP, 4, 80, 200, 20},       // group
    {10771, 230, 103, 150, 20, DROP, 230, 123, 150, 20}, // kind
    {10772, 230, 60, 150, 20, DROP, 230, 80, 150, 20},   // object class
    {10773, 4, 103, 200, 20, DROP, 4, 123, 200, 20},     // object type
    {10774, 385, 2, 150, 20, DROP, 385, 22, 150, 20},    // stance
    {10775, 230, 65, 150, 20, LONG_TEXT, 230, 85, 330, 60},   // message
    {10776, 385, 42, 120, 20, NUMBER, 385, 62, 120, 20},      // message id
    {10777, 510, 2, 90, 20, NUMBER, 510, 22, 40, 20},         // panel
};
// The pick buttons' places: set, then go to.
constexpr int PICK_PLACES[T::PICK_BUTTONS][2] = {{2, 22}, {2, 22}, {49, 69}, {49, 69}, {96, 116}};
// Rows follow Pick_Button, as the places above do. Object and units buttons share one place, as do
// second object and area buttons, so a record type that showed both of a pair would draw them on
// top of each other.
constexpr int PICK_TEXTS[T::PICK_BUTTONS][2] = {
    {SET_OBJECT, GO_OBJECT}, {SET_UNITS, GO_UNITS}, {SET_SECOND, GO_SECOND}, {SET_AREA, GO_AREA}, {SET_LOCATION, GO_LOCATION}};

// The numbered lists' sizes: rule-script goals and signals, object classes and kind bytes.
constexpr int GOALS = 256, SIGNALS = 256, GROUPS = 64, KINDS = 10;

// Valid records' lines, then invalid ones': colour, shadow, highlight, highlight shadow.
constexpr ui::Rgb LINE_COLOURS[2][4] = {
    {ui::make_rgb(255, 255, 255), ui::make_rgb(0, 0, 0), ui::make_rgb(252, 240, 140), ui::make_rgb(0, 0, 0)},
    {ui::make_rgb(255, 110, 90), ui::make_rgb(0, 0, 0), ui::make_rgb(255, 170, 150), ui::make_rgb(0, 0, 0)}};

VORSK_Game* game() { return the_vorsk_game(); }
// Developers see three more fields: the description's text id, the message id and the sound id.
bool developer() {
  VORSK_Game* g = game();
  return g && g->get_cheat_override() == 1;
}
// The line must already be in the list, so callers append first and colour the last line,
// get_line_count() - 1.
void colour_line(pnl_txt* list, int line, bool valid) {
  const auto& c = LINE_COLOURS[valid ? 0 : 1];
  list->set_line_colors(line, c[0], c[1], c[2], c[3]);
}
// A number typed into a field; `empty` when there is none.
int32_t number_in(pnl_edit* e, int32_t empty) {
  // An empty field and a typed 0 differ: the first gives `empty`, the second 0. Text that does not
  // begin with a number gives 0, and 12a gives 12, as strtol reads it.
  const char* s = e ? e->get_text() : nullptr;
  if (!s || !*s) return empty;
  return int32_t(std::strtol(s, nullptr, 10));
}
void show(panel* p, bool shown) {
  if (p) p->set_active(shown ? 1 : 0);
}
// A list keeps its visible range unless its current line falls outside; then it scrolls to
// show that line (as its last visible line when it lies below).
void keep_in_view(pnl_lst* list, int top, int last) {
  const int line = list->get_current_line();
  const int visible = std::max(1, list->get_visible_line_count());
  // When all lines fit, an old top line would leave empty rows below, so the list starts at 0.
  if (list->get_line_count() <= visible) {
    list->set_top_line(0);
  } else if (line < top) {
    list->set_top_line(line);
  } else if (line > last) {
    list->set_top_line(std::max(0, line - visible + 1));
  } else {
    list->set_top_line(top);
  }
  list->update_layout(1);
}
// A list shows its current line as selected only while its mark is on.
void set_mark(pnl_lst* list, bool on) {
  list->set_highlight_bar(on ? 1 : 0);
}

}  // namespace

// An unchecked cast: the field must be a DROP row of FIELD_PLACES. edit() below needs one of the
// other kinds in the same way.
pnl_drop* Sed_Trigger_Tab::drop(Field_Control f) const { return static_cast<pnl_drop*>(controls[size_t(f)]); }
pnl_edit* Sed_Trigger_Tab::edit(Field_Control f) const { return static_cast<pnl_edit*>(controls[size_t(f)]); }

namespace {

// Gives null both for no world and for a world of another class, since dynamic_cast passes a null
// pointer through. Callers test the result before they use it.
VORSK_Trigger_System* system_of(KVO_Game_World* w) {
  auto* v = dynamic_cast<VORSK_World*>(w);
  return v ? v->trigger_system : nullptr;
}

}  // namespace

// ---- building ----------------------------------------------------------------------------------

bool scr_sed::build_trigger_tab() {
  // The tab's state lives in its own object, made before any control. Other methods take a null
  // `triggers` to mean that the tab is not built.
  triggers = new Sed_Trigger_Tab;
  T& t = *triggers;
  // The side column, placed in layout_trigger_column; its caption is the view's neighbour.
  if (!create_label_by_id(this, &t.trigger_caption, TRIGGERS_CAPTION, 0, 0, 225, 22, 11, 0, 1, 0) ||
      !create_list(this, &t.trigger_list, 0, 22, 180, 100, 11) ||
      !attach_scroll_bar(this, &t.trigger_bar, t.trigger_list, 20) ||
      !create_button_by_id(this, &t.trigger_up, UP_TEXT, -1, 200, 22, 25, 50, 11, 0, 0) ||
      !create_button_by_id(this, &t.trigger_down, DOWN_TEXT, -1, 200, 72, 25, 50, 11, 0, 0) ||
      !create_button_by_id(this, &t.delete_trigger, DELETE_TEXT, -1, 0, 122, 75, 22, 11, 0, 0) ||
      !create_button_by_id(this, &t.new_trigger, NEW_TEXT, -1, 75, 122, 75, 22, 11, 0, 0) ||
      !create_button_by_id(this, &t.apply, APPLY_TEXT, -1, 150, 122, 75, 22, 11, 0, 0) ||
      !create_label_by_id(this, &t.record_caption, RECORDS_CAPTION, 0, 149, 225, 22, 11, 0, 1, 0) ||
      !create_list(this, &t.record_list, 0, 171, 180, 100, 11) ||
      !attach_scroll_bar(this, &t.record_bar, t.record_list, 20) ||
      !create_button_by_id(this, &t.record_up, UP_TEXT, -1, 200, 171, 25, 50, 11, 0, 0) ||
      !create_button_by_id(this, &t.record_down, DOWN_TEXT, -1, 200, 221, 25, 50, 11, 0, 0) ||
      !create_button_by_id(this, &t.new_condition, NEW_CONDITION_TEXT, -1, 0, 271, 112, 22, 11, 0, 0) ||
      !create_button_by_id(this, &t.new_effect, NEW_EFFECT_TEXT, -1, 112, 271, 112, 22, 11, 0, 0) ||
      !create_button_by_id(this, &t.delete_record, DELETE_RECORD_TEXT, -1, 0, 293, 225, 22, 11, 0, 0))
    return false;
  // The trigger's own fields.
  if (!create_label_by_id(tool_panel, &t.name_caption, NAME_CAPTION, 2, 4, 175, 22, 11, 0, 1, 0) ||
      !create_edit(tool_panel, &t.name_field, "", 255, 0, 2, 26, 175, 22, 11, 0, 0, 0) ||
      !create_label_by_id(tool_panel, &t.description_id_caption, DESCRIPTION_ID_CAPTION, 2, 48, 175, 22, 11, 0, 1, 0) ||
      !create_edit(tool_panel, &t.description_id_field, "", 10, 2, 2, 70, 175, 22, 11, 0, 0, 0) ||
      !create_label_by_id(tool_panel, &t.order_caption, ORDER_CAPTION, 2, 92, 175, 22, 11, 0, 1, 0) ||
      !create_edit(tool_panel, &t.order_field, "", 10, 2, 2, 114, 175, 22, 11, 0, 0, 0) ||
      !create_label_by_id(tool_panel, &t.description_caption, DESCRIPTION_CAPTION, 180, 2, 200, 22, 11, 0, 1, 0) ||
      !create_edit(tool_panel, &t.description_field, "", 4095, 7, 180, 24, 200, 100, 11, 0, 0, 0) ||
      !create_label_by_id(tool_panel, &t.objective_caption, OBJECTIVE_CAPTION, 390, 4, 180, 22, 11, 0, 1, 0) ||
      !create_label_by_id(tool_panel, &t.state_caption, STATE_CAPTION, 390, 48, 180, 22, 11, 0, 1, 0) ||
      !create_label_by_id(tool_panel, &t.looping_caption, LOOPING_CAPTION, 390, 92, 180, 22, 11, 0, 1, 0))
    return false;
  const struct {
    std::array<pnl_btn*, 2>* pair;
    int y, first, second;
  } radios[] = {{&t.objective, 26, YES_TEXT, NO_TEXT}, {&t.state, 70, ON_TEXT, OFF_TEXT}, {&t.looping, 114, YES_TEXT, NO_TEXT}};
  // In each pair button 0 is yes or on and button 1 is no or off. load_trigger selects by that
  // order, and commit_trigger reads button 0 alone.
  for (const auto& r : radios) {
    if (!create_button_by_id(tool_panel, &(*r.pair)[0], r.first, -1, 390, r.y, 60, 22, 11, 0, 0) ||
        !create_button_by_id(tool_panel, &(*r.pair)[1], r.second, -1, 450, r.y, 60, 22, 11, 0, 0))
      return false;
    for (pnl_btn* b : *r.pair) b->set_radio_group(r.pair->data(), 2);
  }
  // The record's fields.
  for (int f = 0; f < T::FIELD_CONTROLS; ++f) {
    const Field_Place& p = FIELD_PLACES[f];
    if (!create_label_by_id(tool_panel, &t.captions[size_t(f)], p.caption, p.cx, p.cy, p.cw, p.ch, 11, 0, 1, 0))
      return false;
    // Both kinds are stored in one array by their common base, which lets captions and controls be
    // shown and hidden in one loop; the row's kind is what tells the two apart later.
    if (p.kind == DROP) {
      pnl_drop* d = nullptr;
      if (!create_drop_down(tool_panel, &d, p.x, p.y, p.w, p.h, 120, 11)) return false;
      d->clear_lines();
      t.controls[size_t(f)] = d;
    } else {
      pnl_edit* e = nullptr;
      // Numbers get ten characters. The message starts with 256, which load_effect lowers to 64
      // for chat.
      const int length = p.kind == LONG_TEXT ? 256 : p.kind == TEXT_FIELD ? 255 : 10;
      const int input = p.kind == NUMBER ? 2 : p.kind == LONG_TEXT ? 7 : 0;
      if (!create_edit(tool_panel, &e, "", length, input, p.x, p.y, p.w, p.h, 11, 0, 0, 0)) return false;
      t.controls[size_t(f)] = e;
    }
  }
  for (int b = 0; b < T::PICK_BUTTONS; ++b)
    if (!create_button_by_id(tool_panel, &t.set_buttons[size_t(b)], PICK_TEXTS[b][0], -1, 385, PICK_PLACES[b][0], 175, 20, 11, 0, 0) ||
        !create_button_by_id(tool_panel, &t.go_buttons[size_t(b)], PICK_TEXTS[b][1], -1, 385, PICK_PLACES[b][1], 175, 20, 11, 0, 0))
      return false;

  // The lists whose lines do not depend on the scenario.
  pnl_drop* types = t.drop(T::CONDITION_TYPE);
  // Line ids are the type numbers, with 0 for none, so the loops below start at 1. show_condition
  // and show_effect choose the line by that id.
  types->append_line_by_id(NONE_TEXT, 0);
  for (int type = 1; type < VORSK_Trigger_Condition::TYPES; ++type)
    types->append_line_by_id(VORSK_Trigger_Condition::name_id(type), type);
  types = t.drop(T::EFFECT_TYPE);
  types->append_line_by_id(NONE_TEXT, 0);
  for (int type = 1; type < VORSK_Trigger_Effect::TYPES; ++type)
    types->append_line_by_id(VORSK_Trigger_Effect::name_id(type), type);
  // Two lists with the same four lines, ids 0 to 3. The second stands in for the first in effects
  // of type 5; load_effect and commit_effect must make the same choice between them.
  for (T::Field_Control f : {T::RESOURCE, T::SECOND_RESOURCE})
    for (int r = 0; r < 4; ++r) t.drop(f)->append_line_by_id(RESOURCE_TEXT + r, r);
  for (int d = 0; d <= 4; ++d) t.drop(T::DIFFICULTY)->append_line_by_id(DIFFICULTY_TEXT + d, d);
  for (auto [text, stance] : STANCES) t.drop(T::STANCE)->append_line_by_id(text, stance);
  for (int c = 1; c <= 4; ++c) t.drop(T::OBJECT_CLASS)->append_line_by_id(CLASS_TEXT + c - 1, c);
  const struct {
    T::Field_Control list;
    int count;
    bool none;
  } numbered[] = {{T::GOAL, GOALS, false}, {T::SIGNAL, SIGNALS, false}, {T::GROUP, GROUPS, true}, {T::KIND, KINDS, true}};
  for (const auto& n : numbered) {
    pnl_drop* d = t.drop(n.list);
    // Classes and kinds may be left open: -1 counts any.
    if (n.none) d->append_line_by_id(NONE_TEXT, -1);
    const std::string word = text_of(FIELD_PLACES[n.list].caption);
    for (int k = 0; k < n.count; ++k) d->append_line((word + " " + std::to_string(k)).c_str(), k);
  }
  // The technologies of the world's research list, by their texts.
  pnl_drop* techs = t.drop(T::TECHNOLOGY);
  techs->append_line_by_id(NONE_TEXT, -1);
  // The line id is the technology's position in the research list, which is what the record
  // stores. One with no text is listed under its internal name so that it can still be chosen.
  if (const VORSK_Research_List* list = dynamic_cast<VORSK_World*>(world) ? dynamic_cast<VORSK_World*>(world)->research_list() : nullptr)
    for (int n = 0; n < list->count(); ++n) {
      const int id = list->get_name_string_id(n);
      const std::string name = id > 0 ? text_of(id) : std::string();
      techs->append_line(name.empty() ? list->get_name(n).c_str() : name.c_str(), n);
    }
  // The scenario folder's sounds, by their names without the extension.
  pnl_drop* sounds = t.drop(T::SOUND);
  sounds->append_line_by_id(NONE_TEXT, -1);
  const std::string folder = plain_screen::folder(program_info::SCENARIO_FOLDER, "scenario\\");
  std::vector<std::string> names;
  for (const char* pattern : {"*.wav", "*.mp3"})
    for (const platform::File_Info& f : platform::list_directory(folder + pattern))
      if (!f.is_directory && f.name.size() > 4) names.push_back(f.name.substr(0, f.name.size() - 4));
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return platform::compare_no_case(a, b) < 0;
  });
  // unique removes neighbours that are equal, which is why the sort comes first. A folder with
  // horn.wav and horn.mp3 lists horn once. The ids are mere positions: commit_effect stores the
  // sound by name.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (size_t k = 0; k < names.size(); ++k) sounds->append_line(names[k].c_str(), int(k));

  // The Tab key runs round the trigger's text fields; the panel field has no neighbours.
  t.name_field->set_tab_neighbours(t.description_field, t.description_id_field);
  t.description_id_field->set_tab_neighbours(t.name_field, t.order_field);
  t.order_field->set_tab_neighbours(t.description_id_field, t.description_field);
  t.description_field->set_tab_neighbours(t.order_field, t.name_field);
  // The record's own text fields take the keys when clicked, but the Tab key leaves them
  // where they are.
  for (T::Field_Control f : {T::TIME, T::AMOUNT, T::SOUND_ID, T::MESSAGE, T::MESSAGE_ID, T::PANEL})
    t.controls[size_t(f)]->set_tab_neighbours(nullptr, nullptr);
  // The tab's fields fill the tool panel: its page has no room for a title.
  tab_pages[9]->set_text("");
  show_trigger_tab(false);
  return true;
}

// Deletes the controls first and the state object last. Setting `triggers` to null makes a second
// call, and the methods that test it, return at once.
void scr_sed::destroy_trigger_tab() {
  if (!triggers) return;
  T& t = *triggers;
  for (pnl_btn* b : t.set_buttons) delete b;
  for (pnl_btn* b : t.go_buttons) delete b;
  for (panel* c : t.controls) delete c;
  for (pnl_txt* c : t.captions) delete c;
  for (auto* pair : {&t.objective, &t.state, &t.looping})
    for (pnl_btn* b : *pair) delete b;
  for (pnl_txt* c : {t.name_caption, t.description_id_caption, t.order_caption, t.description_caption,
                     t.objective_caption, t.state_caption, t.looping_caption})
    delete c;
  for (pnl_edit* e : {t.name_field, t.description_id_field, t.order_field, t.description_field}) delete e;
  for (pnl_btn* b : {t.trigger_up, t.trigger_down, t.delete_trigger, t.new_trigger, t.apply, t.record_up,
                     t.record_down, t.new_condition, t.new_effect, t.delete_record})
    delete b;
  // The bars are attached to the lists, so they go before them.
  delete t.trigger_bar;
  delete t.record_bar;
  delete t.trigger_list;
  delete t.record_list;
  delete t.trigger_caption;
  delete t.record_caption;
  delete std::exchange(triggers, nullptr);
}

// Null until the tab is built and again after it is destroyed, so a caller has to allow for that.
panel* scr_sed::trigger_side_column() const { return triggers ? triggers->trigger_caption : nullptr; }

// Exactly what is shown and hidden with the tab. The two scroll bars are not among them, so
// show_trigger_tab hides those by itself; a new control in the column belongs in this list.
std::vector<panel*> Sed_Trigger_Tab::side_column() const {
  return {trigger_caption, trigger_list, trigger_up, trigger_down, delete_trigger, new_trigger, apply, record_caption,
          record_list, record_up, record_down, new_condition, new_effect, delete_record};
}

// Places the column from top to bottom: trigger list, its buttons, caption, record list, and two
// rows of buttons. The positions come from the rectangles of the menu button and the tool panel,
// so those must have been laid out before this runs.
void scr_sed::layout_trigger_column() {
  if (!triggers || !menu_button || !tool_panel) return;
  T& t = *triggers;
  t.trigger_caption->set_positioning(7, 0, 10, 2, 0, 225, 225, 22, 22, nullptr, menu_button, nullptr, nullptr);
  // The list heights follow the screen's height; the record list takes what is left down to
  // the tool panel. The places are the screen's, from the last pass over the fixed controls.
  const int H = get_height();
  // At a height of 768 this is (768 - 256) / 3 = 170; low screens keep 100.
  const int h1 = std::max(100, (H - 256) / 3);
  const int top = menu_button->rect.bottom + 11;
  const int column_height = tool_panel->rect.top - 2 - top;
  const int buttons_y = 22 + h1;
  // The row of buttons, a gap of 5 and the caption lie between the two lists. With h1 at 170,
  // buttons_y is 192 and records_y is 192 + 49 = 241.
  const int records_y = buttons_y + 22 + 5 + 22;
  // The 44 are the two button rows under the record list. With a column 585 high and records_y at
  // 241 the list gets 585 - 44 - 241 = 300 and the last row ends at 585. The inner max keeps the
  // upper bound from falling below 100, since clamp needs its bounds in order.
  const int h2 = std::clamp(column_height - 44 - records_y, 100, std::max(100, H - 190));
  const int half1 = h1 / 2, half2 = h2 / 2;
  t.trigger_list->set_fixed_position(0, top + 22, 180, h1);
  t.trigger_bar->set_fixed_position(180, top + 22, 20, h1);
  t.trigger_up->set_fixed_position(200, top + 22, 25, half1);
  // The lower button takes the rest of the height, not half again, so an odd height loses no
  // pixel: 171 is split into 85 and 86.
  t.trigger_down->set_fixed_position(200, top + 22 + half1, 25, h1 - half1);
  t.delete_trigger->set_fixed_position(0, top + buttons_y, 75, 22);
  t.new_trigger->set_fixed_position(75, top + buttons_y, 75, 22);
  t.apply->set_fixed_position(150, top + buttons_y, 75, 22);
  t.record_caption->set_fixed_position(0, top + buttons_y + 27, 225, 22);
  t.record_list->set_fixed_position(0, top + records_y, 180, h2);
  t.record_bar->set_fixed_position(180, top + records_y, 20, h2);
  t.record_up->set_fixed_position(200, top + records_y, 25, half2);
  t.record_down->set_fixed_position(200, top + records_y + half2, 25, h2 - half2);
  t.new_condition->set_fixed_position(0, top + records_y + h2, 112, 22);
  t.new_effect->set_fixed_position(112, top + records_y + h2, 113, 22);
  t.delete_record->set_fixed_position(0, top + records_y + h2 + 22, 225, 22);
}

// ---- showing -----------------------------------------------------------------------------------

void scr_sed::hide_record_fields() {
  if (!triggers) return;
  T& t = *triggers;
  for (int f = 0; f < T::FIELD_CONTROLS; ++f) {
    show(t.captions[size_t(f)], false);
    show(t.controls[size_t(f)], false);
  }
  for (int b = 0; b < T::PICK_BUTTONS; ++b) {
    show(t.set_buttons[size_t(b)], false);
    show(t.go_buttons[size_t(b)], false);
  }
  for (panel* p : std::initializer_list<panel*>{t.name_caption, t.name_field, t.description_id_caption,
                                                t.description_id_field, t.order_caption, t.order_field,
                                                t.description_caption, t.description_field, t.objective_caption,
                                                t.state_caption, t.looping_caption})
    show(p, false);
  for (auto* pair : {&t.objective, &t.state, &t.looping})
    for (pnl_btn* b : *pair) show(b, false);
  // A hidden field keeps no focus: it would take the keys of what is on show.
  if (tool_panel->focused_child && !tool_panel->focused_child->get_active()) tool_panel->set_focused_child(nullptr);
  tool_panel->set_redraw(1);
}

// Hiding saves what was being edited; showing starts afresh with the first trigger, no record
// chosen and no picks.
void scr_sed::show_trigger_tab(bool shown) {
  if (!triggers) return;
  T& t = *triggers;
  VORSK_Game* g = game();
  if (!shown) {
    // Leaving the tab commits the open trigger and record. This must come before the column is
    // hidden: the test on the list's visibility is what keeps a second hide from committing again.
    if (current_tab == 10 && switching_done == 0 && t.trigger_list->get_active()) {
      const int id = t.trigger_list->get_line_id(t.trigger_line);
      commit_trigger(id);
      commit_record(id, t.record_mark ? t.record_line : -1);
    }
    hide_record_fields();
    for (panel* p : t.side_column()) show(p, false);
    show(t.trigger_bar, false);
    show(t.record_bar, false);
    return;
  }
  for (panel* p : t.side_column()) show(p, true);
  if (mini_map) mini_map->set_active(1);
  hide_record_fields();
  if (g) g->set_interface_mode(0, 0);
  if (KVO_Player* p = world ? world->get_player(current_player) : nullptr) p->clear_selection();
  // Each picked object is held as a pointer and an id, and the two are cleared together: commits
  // read the ids, selection and the go buttons read the pointers. Picks left over would otherwise
  // be written into the next record committed.
  t.object = t.second = nullptr;
  t.object_id = t.second_id = -1;
  t.area = {-1, -1, -1, -1};
  t.location = {-1, -1};
  t.unit_count = 0;
  t.trigger_line = t.record_line = -1;
  t.last_condition_type = t.last_effect_type = -1;
  t.pick_mode = T::PICK_NONE;
  // No trigger has the id -1, so the list falls back to its first line. trigger_line is then read
  // back from the list, since it says whose fields the panel holds.
  fill_trigger_list(-1);
  t.trigger_line = t.trigger_list->get_current_line();
  const int id = t.trigger_list->get_current_line_id();
  fill_condition_effect_list(id, 0, -1);
  load_trigger(id);
  t.object_class = 1;
  // The class list, object_class and the filtered type list have to agree, so they are set
  // together, in this order.
  t.drop(T::OBJECT_CLASS)->select_by_id(1);
  fill_object_types();
  t.trigger_mark = 1;
  t.record_mark = 0;
  set_mark(t.trigger_list, true);
  set_mark(t.record_list, false);
}

// ---- the trigger list --------------------------------------------------------------------------

void scr_sed::fill_trigger_list(int id) {
  T& t = *triggers;
  pnl_lst* list = t.trigger_list;
  // Read before the list is cleared, as the visible range is gone afterwards.
  const int top = list->get_top_line(), last = list->get_last_visible_line();
  list->clear_lines();
  VORSK_Trigger_System* s = system_of(world);
  if (s) {
    for (int32_t index : s->trigger_order) {
      VORSK_Trigger* trigger = s->get_trigger(index);
      if (!trigger) continue;
      list->append_line(trigger->name.c_str(), index);
      colour_line(list, list->get_line_count() - 1, trigger->is_valid(world));
    }
  }
  // The placeholder carries the id -1, which delete_trigger's action tests for before it removes
  // anything.
  if (list->get_line_count() == 0) list->append_line_by_id(NONE_TEXT, -1);
  const int line = list->find_line_by_id(id);
  list->set_current_line(line >= 0 ? line : 0);
  keep_in_view(list, top, last);
  load_trigger(list->get_current_line_id());
}

// Fills the panel with the trigger's own fields. With no such trigger the panel stays empty,
// because hiding has already happened.
void scr_sed::load_trigger(int index) {
  T& t = *triggers;
  hide_record_fields();
  VORSK_Trigger_System* s = system_of(world);
  VORSK_Trigger* trigger = s ? s->get_trigger(index) : nullptr;
  if (!trigger) return;
  const bool dev = developer();
  for (panel* p : std::initializer_list<panel*>{t.name_caption, t.name_field, t.order_caption, t.order_field,
                                                t.description_caption, t.description_field, t.objective_caption,
                                                t.state_caption, t.looping_caption})
    show(p, true);
  show(t.description_id_caption, dev);
  show(t.description_id_field, dev);
  for (auto* pair : {&t.objective, &t.state, &t.looping})
    for (pnl_btn* b : *pair) show(b, true);
  tool_panel->set_focused_child(t.name_field);
  t.name_field->set_text(trigger->name.c_str());
  t.description_field->set_text(trigger->description.c_str());
  // An unset id shows as an empty field, and commit_trigger reads an empty field back as -1, so an
  // untouched field keeps its value.
  t.description_id_field->set_text(trigger->description_id < 0 ? "" : std::to_string(trigger->description_id).c_str());
  t.order_field->set_text(std::to_string(trigger->objective_order).c_str());
  t.objective[trigger->objective == 1 ? 0 : 1]->select_in_group();
  t.state[trigger->state == VORSK_Trigger::ON ? 0 : 1]->select_in_group();
  t.looping[trigger->looping == 1 ? 0 : 1]->select_in_group();
}

// Writes the controls into trigger `index` without checking whose values they hold. The index
// therefore has to be the one last loaded, which is why trigger_tab_action takes it from
// trigger_line and not from the list's newly clicked line.
void scr_sed::commit_trigger(int index) {
  T& t = *triggers;
  VORSK_Trigger_System* s = system_of(world);
  VORSK_Trigger* trigger = s ? s->get_trigger(index) : nullptr;
  if (!trigger) return;
  const char* d = t.description_field->get_text();
  trigger->description = d ? d : "";
  trigger->description_id = number_in(t.description_id_field, -1);
  const char* n = t.name_field->get_text();
  trigger->name = n ? n : "";
  trigger->objective_order = number_in(t.order_field, 0);
  // Button 0 of each pair stands for on or yes, as build_trigger_tab made them.
  trigger->set_state(t.state[0]->get_state() ? VORSK_Trigger::ON : VORSK_Trigger::OFF);
  trigger->looping = t.looping[0]->get_state() ? 1 : 0;
  trigger->objective = t.objective[0]->get_state() ? 1 : 0;
}

// The new trigger is the last, so its index is the count less one, and its name carries the same
// number: the first one made is number 0. Returns -1 when the world has no trigger system.
int scr_sed::new_trigger() {
  VORSK_Trigger_System* s = system_of(world);
  if (!s) return -1;
  VORSK_Trigger& trigger = s->add_trigger();
  trigger.name = text_of(NEW_TRIGGER_NAME) + " " + std::to_string(s->get_trigger_count() - 1);
  return s->get_trigger_count() - 1;
}

// Moves the trigger in the display order; its index, and so the references of effects to it, stay
// as they are. The first line cannot go up nor the last one down.
void scr_sed::move_trigger(bool up) {
  T& t = *triggers;
  VORSK_Trigger_System* s = system_of(world);
  const int line = t.trigger_list->get_current_line();
  if (!s || s->get_trigger_count() < 1 || line < 0) return;
  if (up && line == 0) return;
  if (!up && line >= t.trigger_list->get_line_count() - 1) return;
  const int id = t.trigger_list->get_line_id(line);
  s->move_trigger_order(line, up ? line - 1 : line + 1);
  // Typed changes are saved first, since fill_trigger_list reloads the fields from the trigger.
  commit_trigger(id);
  fill_trigger_list(id);
  load_trigger(id);
  t.trigger_line = t.trigger_list->get_current_line();
}

void scr_sed::fill_trigger_field(int select) {
  pnl_drop* d = triggers->drop(T::TRIGGER);
  d->clear_lines();
  VORSK_Trigger_System* s = system_of(world);
  for (int32_t i = 0; s && i < s->get_trigger_count(); ++i) d->append_line(s->get_trigger(i)->name.c_str(), i);
  if (d->get_line_count() == 0) d->append_line_by_id(NONE_TEXT, -1);
  d->set_current_line(select < 0 ? 0 : std::min(select, d->get_line_count() - 1));
}

// ---- the condition and effect list -------------------------------------------------------------

void scr_sed::fill_condition_effect_list(int index, int mode, int id) {
  T& t = *triggers;
  pnl_lst* list = t.record_list;
  const int top = list->get_top_line(), last = list->get_last_visible_line();
  list->clear_lines();
  VORSK_Trigger_System* s = system_of(world);
  VORSK_Trigger* trigger = s ? s->get_trigger(index) : nullptr;
  // The border between the two halves: a line below this number is a condition, the others are
  // effects. commit_record, delete_record and move_record draw the same border.
  const int conditions = trigger ? int(trigger->condition_order.size()) : 0;
  if (trigger) {
    const std::string c_word = text_of(CONDITION_LINE), e_word = text_of(EFFECT_LINE);
    // Validation hands back the objects and players it finds; here its result alone matters, for
    // the line's colour, so one set of variables serves every line.
    KVO_Static_Object *a = nullptr, *b = nullptr;
    KVO_Player *p = nullptr, *q = nullptr;
    std::vector<KVO_Static_Object*> objects;
    for (int32_t n : trigger->condition_order) {
      list->append_line((c_word + " " + std::to_string(n)).c_str(), n);
      VORSK_Trigger_Condition* c = trigger->get_condition(n);
      colour_line(list, list->get_line_count() - 1, c && c->validate(world, a, b, p));
    }
    for (int32_t n : trigger->effect_order) {
      list->append_line((e_word + " " + std::to_string(n)).c_str(), n);
      VORSK_Trigger_Effect* e = trigger->get_effect(n);
      colour_line(list, list->get_line_count() - 1, e && e->validate(world, objects, a, p, q));
    }
  }
  if (list->get_line_count() == 0) {
    // A trigger without records still has one line, with the id -1, which commit_record refuses.
    list->append_line_by_id(NONE_TEXT, -1);
    list->set_current_line(0);
    hide_record_fields();
    load_trigger(index);
    return;
  }
  if (id < 0) {
    list->set_current_line(-1);
    hide_record_fields();
    load_trigger(index);
    return;
  }
  int line = 0;
  if (mode == 2) {
    line = -1;
    // The search stays within the conditions, and the one below within the effects, or number 0
    // would be found in the wrong half. Without a match the first line of that half is taken, or
    // the last line if there are no effects.
    for (int k = 0; k < conditions; ++k)
      if (list->get_line_id(k) == id) line = k;
    if (line < 0) line = 0;
  } else if (mode == 1) {
    line = -1;
    for (int k = conditions; k < list->get_line_count(); ++k)
      if (list->get_line_id(k) == id) line = k;
    if (line < 0) line = std::min(conditions, list->get_line_count() - 1);
  }
  list->set_current_line(line);
  keep_in_view(list, top, last);
  const int n = list->get_line_id(line);
  // Lines exist only when the trigger does, and the placeholder has returned above, so `trigger`
  // is not null here.
  if (line >= conditions) {
    if (VORSK_Trigger_Effect* e = trigger->get_effect(n)) show_effect(e->type, n, index);
  } else if (VORSK_Trigger_Condition* c = trigger->get_condition(n)) {
    show_condition(c->type, n, index);
  }
}

// ---- one record's fields -----------------------------------------------------------------------

namespace {

// Caption and control share an index, so one value switches both on.
void show_field(T& t, T::Field_Control f) {
  show(t.captions[size_t(f)], true);
  show(t.controls[size_t(f)], true);
}
void show_pick(T& t, T::Pick_Button b) {
  show(t.set_buttons[size_t(b)], true);
  show(t.go_buttons[size_t(b)], true);
}
// Players 1 to N, with Gaia first unless `gaia` is false.
void fill_players(pnl_drop* d, KVO_Game_World* w, bool gaia) {
  d->clear_lines();
  if (gaia) d->append_line_by_id(GAIA_TEXT, 0);
  const int n = w ? int(w->players.size()) - 1 : 0;
  for (int p = 1; p <= n; ++p) d->append_line_by_id(PLAYER_TEXT + p, p);
  d->set_current_line(0);
}
// A value without a line leaves the list's current line as it was.
void select_value(pnl_drop* d, int32_t value) {
  const int line = d->find_line_by_id(value);
  if (line >= 0) d->set_current_line(line);
}
// The counterpart of number_in: -1 becomes the unset text, normally empty, and an empty field is
// read back as -1.
void set_number(pnl_edit* e, int32_t value, const char* unset = "") {
  e->set_text(value == -1 ? unset : std::to_string(value).c_str());
}
// The effect types whose player list has no Gaia.
bool effect_without_gaia(int32_t type) {
  return type == 1 || type == 2 || type == 16 || type == 30 || (type >= 32 && type <= 35);
}

}  // namespace

// Shows the controls for the fields this condition's type uses and fills them, noting object and
// area picks in the tab's state. The field numbers have to match those in commit_condition, which
// writes the same controls back.
void scr_sed::load_condition(int n) {
  T& t = *triggers;
  VORSK_Trigger_System* s = system_of(world);
  // The trigger comes from the list's current line, while commit_condition goes by trigger_line.
  // After a click on another trigger the two differ until the old one has been committed.
  VORSK_Trigger* trigger = s ? s->get_trigger(t.trigger_list->get_current_line_id()) : nullptr;
  VORSK_Trigger_Condition* c = trigger ? trigger->get_condition(n) : nullptr;
  if (!c) return;
  show_field(t, T::CONDITION_TYPE);
  // A gate effect shown earlier may have put its own texts on these shared buttons, so the
  // condition's texts are set again.
  t.set_buttons[T::OBJECT]->set_text_by_id(0, SET_OBJECT);
  t.go_buttons[T::OBJECT]->set_text_by_id(0, GO_OBJECT);
  KVO_Player* me = world ? world->get_player(current_player) : nullptr;
  for (int32_t f = 0; f < VORSK_Trigger_Condition::FIELDS; ++f) {
    int32_t v = -1;
    // get_field refuses a field the type does not use. Its control stays hidden here, and the
    // commit passes it over by the same test.
    if (!c->get_field(f, v)) continue;
    switch (f) {
      case 0:
        // Field 0 is a number in most types but a choice in type 19, with a control of its own;
        // commit_condition makes the same distinction.
        if (c->type == 19) {
          show_field(t, T::DIFFICULTY);
          select_value(t.drop(T::DIFFICULTY), v);
        } else {
          show_field(t, T::AMOUNT);
          set_number(t.edit(T::AMOUNT), v);
        }
        break;
      case 1: show_field(t, T::RESOURCE); select_value(t.drop(T::RESOURCE), v); break;
      case 2:
        show_pick(t, T::OBJECT);
        t.object_id = v;
        t.object = v >= 0 && world ? world->get_object(v) : nullptr;
        if (t.object && me) me->select_object(t.object, 0);
        break;
      case 3:
        show_pick(t, T::SECOND_OBJECT);
        t.second_id = v;
        t.second = v >= 0 && world ? world->get_object(v) : nullptr;
        if (t.second && me) me->select_object(t.second, 0);
        break;
      case 4:
        show_field(t, T::OBJECT_CLASS);
        show_field(t, T::OBJECT_TYPE);
        // The record stores the object type alone, so the class is worked out from it. Then the
        // type list is filled for that class, and only then can the value be found in it.
        t.object_class = class_of_master(v);
        t.drop(T::OBJECT_CLASS)->select_by_id(t.object_class);
        fill_object_types();
        select_value(t.drop(T::OBJECT_TYPE), v);
        break;
      case 5:
        show_field(t, T::PLAYER);
        fill_players(t.drop(T::PLAYER), world, true);
        select_value(t.drop(T::PLAYER), v);
        break;
      case 6: show_field(t, T::TECHNOLOGY); select_value(t.drop(T::TECHNOLOGY), v); break;
      case 7: show_field(t, T::TIME); set_number(t.edit(T::TIME), v); break;
      case 8: show_field(t, T::TRIGGER); fill_trigger_field(v); break;
      case 9: case 10: case 11: case 12:
        show_pick(t, T::AREA);
        // Fields 9 to 12 are the corners' four coordinates: field 11 goes to area[2]. The button
        // pair is shown again for each, which changes nothing.
        t.area[size_t(f - 9)] = v;
        break;
      case 13: show_field(t, T::GROUP); select_value(t.drop(T::GROUP), v); break;
      case 14: show_field(t, T::KIND); select_value(t.drop(T::KIND), v); break;
      case 15: show_field(t, T::SIGNAL); select_value(t.drop(T::SIGNAL), v); break;
      default: break;
    }
  }
  // A mark needs all four coordinates; -1 in one of them means the area is not set.
  if (map_view && t.area[0] >= 0 && t.area[1] >= 0 && t.area[2] >= 0 && t.area[3] >= 0)
    map_view->set_marked_area(t.area[0], t.area[1], t.area[2], t.area[3]);
}

// The effects' version of load_condition, with field numbers of its own: a player is field 7 here
// and field 5 there. Message, sound and object list are read from the effect's members, since a
// single number cannot hold them.
void scr_sed::load_effect(int n) {
  T& t = *triggers;
  VORSK_Trigger_System* s = system_of(world);
  VORSK_Trigger* trigger = s ? s->get_trigger(t.trigger_list->get_current_line_id()) : nullptr;
  VORSK_Trigger_Effect* e = trigger ? trigger->get_effect(n) : nullptr;
  if (!e) return;
  const bool dev = developer();
  show_field(t, T::EFFECT_TYPE);
  t.set_buttons[T::UNITS]->set_text_by_id(0, SET_UNITS);
  t.go_buttons[T::UNITS]->set_text_by_id(0, GO_UNITS);
  KVO_Player* me = world ? world->get_player(current_player) : nullptr;
  // The tab's area and location may still hold another record's picks. These flags make sure that
  // only what this effect has just loaded is marked on the map.
  bool located = false, marked = false;
  for (int32_t f = 0; f < VORSK_Trigger_Effect::FIELDS; ++f) {
    int32_t v = -1;
    if (!e->get_field(f, v)) continue;
    switch (f) {
      case 0: show_field(t, T::GOAL); select_value(t.drop(T::GOAL), v); break;
      case 1:
        show_field(t, T::AMOUNT);
        tool_panel->set_focused_child(t.controls[T::AMOUNT]);
        set_number(t.edit(T::AMOUNT), v);
        break;
      case 2: {
        // For effects of type 5 the value belongs in the second resource list.
        const T::Field_Control list = e->type == 5 ? T::SECOND_RESOURCE : T::RESOURCE;
        show_field(t, list);
        select_value(t.drop(list), v);
        break;
      }
      case 3: show_field(t, T::STANCE); select_value(t.drop(T::STANCE), v); break;
      case 4: {
        clear_unit_list();
        const bool single = e->type == 6 || e->type == 7;
        if (single) {
          // The gate effects act on one object: the object buttons, with the effect's texts.
          show_pick(t, T::OBJECT);
          t.set_buttons[T::OBJECT]->set_text_by_id(0, SET_EFFECT_OBJECT);
          t.go_buttons[T::OBJECT]->set_text_by_id(0, GO_EFFECT_OBJECT);
          if (!e->objects.empty()) t.object_id = e->objects[0];
        } else {
          show_pick(t, T::UNITS);
          // Objects beyond MAX_UNITS are left out, as the array has no room for them. The first
          // one becomes t.object_id, which gives the go button a place to look at.
          for (size_t k = 0; k < e->objects.size() && t.unit_count < T::MAX_UNITS; ++k)
            t.units[size_t(t.unit_count++)] = e->objects[k];
          if (t.unit_count) t.object_id = t.units[0];
        }
        if (me)
          for (int32_t id : e->objects)
            if (KVO_Static_Object* o = world->get_object(id)) me->select_object(o, 0);
        t.object = t.object_id >= 0 ? world->get_object(t.object_id) : nullptr;
        break;
      }
      case 5:
        show_pick(t, T::UNITS);
        t.second_id = v;
        t.second = v >= 0 && world ? world->get_object(v) : nullptr;
        break;
      case 6:
        show_field(t, T::OBJECT_TYPE);
        if (e->type == 18) {
          // Class 0 stands for every class: fill_object_types then filters nothing, and no class
          // list is shown.
          t.object_class = 0;
        } else {
          show_field(t, T::OBJECT_CLASS);
          t.object_class = class_of_master(v);
          t.drop(T::OBJECT_CLASS)->select_by_id(t.object_class);
        }
        fill_object_types();
        select_value(t.drop(T::OBJECT_TYPE), v);
        break;
      case 7:
        show_field(t, T::PLAYER);
        fill_players(t.drop(T::PLAYER), world, !effect_without_gaia(e->type));
        select_value(t.drop(T::PLAYER), v);
        break;
      case 8:
        show_field(t, T::SECOND_PLAYER);
        // In effects of type 1 neither player list offers Gaia; other types offer Gaia as the
        // second player.
        fill_players(t.drop(T::SECOND_PLAYER), world, e->type != 1);
        select_value(t.drop(T::SECOND_PLAYER), v);
        break;
      case 9: show_field(t, T::TECHNOLOGY); select_value(t.drop(T::TECHNOLOGY), v); break;
      case 10:
        show_field(t, T::MESSAGE);
        // Chat, type 3, takes 64 characters and other messages 256. The field is shared, so the
        // limit is set anew for each effect, and before the text goes in.
        t.edit(T::MESSAGE)->set_max_length(e->type == 3 ? 64 : 256);
        t.edit(T::MESSAGE)->set_text("");
        if (dev) {
          show_field(t, T::MESSAGE_ID);
          t.edit(T::MESSAGE_ID)->set_text("");
          if (e->fields[10] >= 0) set_number(t.edit(T::MESSAGE_ID), e->fields[10]);
        }
        t.edit(T::MESSAGE)->set_text(e->message.c_str());
        break;
      case 11: {
        show_field(t, T::SOUND);
        pnl_drop* d = t.drop(T::SOUND);
        d->set_current_line(0);
        if (dev) {
          show_field(t, T::SOUND_ID);
          t.edit(T::SOUND_ID)->set_text("");
          if (e->fields[11] >= 0) set_number(t.edit(T::SOUND_ID), e->fields[11]);
        }
        for (int k = 1; k < d->get_line_count(); ++k)
          if (!e->sound.empty() && platform::compare_no_case(d->list->get_line_text(k), e->sound) == 0)
            d->set_current_line(k);
        break;
      }
      case 12:
        show_field(t, T::TIME);
        tool_panel->set_focused_child(t.controls[T::TIME]);
        // An instruction shown for no set time shows 10 s, what the game takes then.
        set_number(t.edit(T::TIME), v == -1 && e->type == 20 ? 10 : v);
        break;
      case 13: show_field(t, T::TRIGGER); fill_trigger_field(v); break;
      case 14: case 15:
        show_pick(t, T::LOCATION);
        // Field 14 is the first coordinate and 15 the second.
        t.location[size_t(f - 14)] = v;
        located = true;
        break;
      case 16: case 17: case 18: case 19:
        show_pick(t, T::AREA);
        t.area[size_t(f - 16)] = v;
        marked = true;
        break;
      case 20: show_field(t, T::GROUP); select_value(t.drop(T::GROUP), v); break;
      case 21: show_field(t, T::KIND); select_value(t.drop(T::KIND), v); break;
      case 22:
        show_field(t, T::PANEL);
        tool_panel->set_focused_child(t.controls[T::PANEL]);
        // This field shows 0 and not an empty text when the value is unset.
        t.edit(T::PANEL)->set_text(v == -1 ? "0" : std::to_string(v).c_str());
        break;
      default: break;
    }
  }
  if (!map_view) return;
  // A single tile is marked as an area whose two corners are the same.
  if (located && t.location[0] >= 0 && t.location[1] >= 0)
    map_view->set_marked_area(t.location[0], t.location[1], t.location[0], t.location[1]);
  if (marked && t.area[0] >= 0 && t.area[1] >= 0 && t.area[2] >= 0 && t.area[3] >= 0)
    map_view->set_marked_area(t.area[0], t.area[1], t.area[2], t.area[3]);
}

// Hides first, because load_condition only switches controls on. The type list is set here since
// loading shows it without choosing a line.
void scr_sed::show_condition(int type, int condition, int) {
  hide_record_fields();
  load_condition(condition);
  triggers->drop(T::CONDITION_TYPE)->select_by_id(type);
}

void scr_sed::show_effect(int type, int effect, int) {
  hide_record_fields();
  load_effect(effect);
  triggers->drop(T::EFFECT_TYPE)->select_by_id(type);
}

// Reads the controls back into condition `n`. It visits the fields the type uses, by the same
// get_field test as load_condition, and so must run while the controls still hold that record:
// before a refill and before a change of type.
void scr_sed::commit_condition(int n) {
  T& t = *triggers;
  VORSK_Trigger_System* s = system_of(world);
  VORSK_Trigger* trigger = s ? s->get_trigger(t.trigger_list->get_line_id(t.trigger_line)) : nullptr;
  VORSK_Trigger_Condition* c = trigger ? trigger->get_condition(n) : nullptr;
  if (!c) return;
  for (int32_t f = 0; f < VORSK_Trigger_Condition::FIELDS; ++f) {
    int32_t v = -1;
    if (!c->get_field(f, v)) continue;
    switch (f) {
      case 0: v = c->type == 19 ? t.drop(T::DIFFICULTY)->get_current_line_id() : number_in(t.edit(T::AMOUNT), -1); break;
      case 1: v = t.drop(T::RESOURCE)->get_current_line_id(); break;
      // Objects and areas have no control of their own; their values are the picks kept in the
      // tab's state.
      case 2: v = t.object_id; break;
      case 3: v = t.second_id; break;
      case 4: v = t.drop(T::OBJECT_TYPE)->get_current_line_id(); break;
      case 5: v = t.drop(T::PLAYER)->get_current_line_id(); break;
      case 6: v = t.drop(T::TECHNOLOGY)->get_current_line_id(); break;
      case 7: v = number_in(t.edit(T::TIME), -1); break;
      case 8: v = t.drop(T::TRIGGER)->get_current_line_id(); break;
      case 9: case 10: case 11: case 12: v = t.area[size_t(f - 9)]; break;
      case 13: v = t.drop(T::GROUP)->get_current_line_id(); break;
      case 14: v = t.drop(T::KIND)->get_current_line_id(); break;
      case 15: v = t.drop(T::SIGNAL)->get_current_line_id(); break;
      default: break;
    }
    c->set_field(f, v);
  }
}

// The effects' version of commit_condition. Texts, object list, location and area go through
// setters of their own, the other fields through set_field.
void scr_sed::commit_effect(int n) {
  T& t = *triggers;
  VORSK_Trigger_System* s = system_of(world);
  VORSK_Trigger* trigger = s ? s->get_trigger(t.trigger_list->get_line_id(t.trigger_line)) : nullptr;
  VORSK_Trigger_Effect* e = trigger ? trigger->get_effect(n) : nullptr;
  if (!e) return;
  // An id field's number counts only above 0.
  auto id_in = [](pnl_edit* field) {
    const int32_t v = number_in(field, -1);
    return v > 0 ? v : -1;
  };
  for (int32_t f = 0; f < VORSK_Trigger_Effect::FIELDS; ++f) {
    int32_t v = -1;
    if (!e->get_field(f, v)) continue;
    switch (f) {
      case 0: e->set_field(f, t.drop(T::GOAL)->get_current_line_id()); break;
      case 1: e->set_field(f, number_in(t.edit(T::AMOUNT), -1)); break;
      case 2: e->set_field(f, t.drop(e->type == 5 ? T::SECOND_RESOURCE : T::RESOURCE)->get_current_line_id()); break;
      case 3: e->set_field(f, t.drop(T::STANCE)->get_current_line_id()); break;
      case 4:
        e->clear_objects();
        // A slot of -1 is empty and is passed over.
        for (int32_t k = 0; k < std::min(t.unit_count, int32_t(T::MAX_UNITS)); ++k)
          if (t.units[size_t(k)] >= 0) e->add_object(t.units[size_t(k)], world);
        break;
      case 5: e->set_field(f, t.second_id); break;
      case 6: e->set_field(f, t.drop(T::OBJECT_TYPE)->get_current_line_id()); break;
      case 7: e->set_field(f, t.drop(T::PLAYER)->get_current_line_id()); break;
      case 8: e->set_field(f, t.drop(T::SECOND_PLAYER)->get_current_line_id()); break;
      case 9: e->set_field(f, t.drop(T::TECHNOLOGY)->get_current_line_id()); break;
      case 10: {
        const char* m = t.edit(T::MESSAGE)->get_text();
        e->set_message(m ? m : "", id_in(t.edit(T::MESSAGE_ID)));
        break;
      }
      case 11: {
        pnl_drop* d = t.drop(T::SOUND);
        const char* name = d->get_current_line() > 0 ? d->get_current_text() : nullptr;
        e->set_sound(name ? name : "", id_in(t.edit(T::SOUND_ID)));
        break;
      }
      case 12: e->set_field(f, number_in(t.edit(T::TIME), -1)); break;
      case 13: e->set_field(f, t.drop(T::TRIGGER)->get_current_line_id()); break;
      // Location and area are written whole at their first field, 14 and 16, so fields 15 and 17
      // to 19 have no case here.
      case 14: e->set_location(t.location[0], t.location[1]); break;
      case 16: e->set_area(t.area[0], t.area[1], t.area[2], t.area[3]); break;
      case 20: e->set_field(f, t.drop(T::GROUP)->get_current_line_id()); break;
      case 21: e->set_field(f, t.drop(T::KIND)->get_current_line_id()); break;
      case 22: e->set_field(f, number_in(t.edit(T::PANEL), -1)); break;
      default: break;
    }
  }
}

// Saves the record on line `line` of trigger `index`. The line is looked up in the list as it
// stands, so this has to come before any refill. A line of -1 means that no record is open.
void scr_sed::commit_record(int index, int line) {
  T& t = *triggers;
  // An area still being marked has not been reported by the map yet; it is read from the view now,
  // or the record would be saved with the old corners.
  if (t.pick_mode == T::PICK_AREA && map_view) {
    map_view->get_marked_area(t.area[0], t.area[1], t.area[2], t.area[3], 1);
    t.pick_mode = T::PICK_NONE;
  }
  VORSK_Trigger_System* s = system_of(world);
  VORSK_Trigger* trigger = s ? s->get_trigger(index) : nullptr;
  if (!trigger || line < 0 || line >= t.record_list->get_line_count()) return;
  const int id = t.record_list->get_line_id(line);
  if (id < 0 || (trigger->conditions.empty() && trigger->effects.empty())) return;
  if (line < int(trigger->condition_order.size())) commit_condition(id);
  else commit_effect(id);
}

// Removes the record and then chooses a neighbour to show. The list is not refilled until the end,
// so its ids are still those from before the removal.
void scr_sed::delete_record(int index, int line) {
  T& t = *triggers;
  VORSK_Trigger_System* s = system_of(world);
  VORSK_Trigger* trigger = s ? s->get_trigger(index) : nullptr;
  if (!trigger || line < 0 || line >= t.record_list->get_line_count()) return;
  const int conditions = int(trigger->condition_order.size());
  const int id = t.record_list->get_line_id(line);
  if (line >= conditions) {
    if (!trigger->remove_effect(id)) return;
    // The line before keeps its place unless it was the first effect's.
    const int before = line > conditions ? t.record_list->get_line_id(line - 1) : id;
    // Records behind the removed one move down by one number. If effect 1 goes and the line above
    // it holds effect 3, that one is now effect 2.
    fill_condition_effect_list(index, 1, before > id ? before - 1 : before);
  } else {
    if (!trigger->remove_condition(id)) return;
    // -2 marks that there was no line above; the first line is then made current after the refill.
    const int before = line > 0 ? t.record_list->get_line_id(line - 1) : -2;
    fill_condition_effect_list(index, 2, before == -2 ? 0 : (before > id ? before - 1 : before));
    if (before == -2) t.record_list->set_current_line(0);
  }
  t.record_line = t.record_list->get_current_line();
}

// Moves a record by one place within its own half of the list: a condition cannot pass below the
// last condition, nor an effect rise among the conditions.
void scr_sed::move_record(bool up) {
  T& t = *triggers;
  VORSK_Trigger_System* s = system_of(world);
  const int index = t.trigger_list->get_line_id(t.trigger_line);
  VORSK_Trigger* trigger = s ? s->get_trigger(index) : nullptr;
  const int line = t.record_list->get_current_line();
  if (!trigger || line < 0 || line >= t.record_list->get_line_count()) return;
  const int conditions = int(trigger->condition_order.size());
  const int effects = int(trigger->effect_order.size());
  if (line >= conditions) {
    const int e = line - conditions;
    if (e >= effects || (up && e == 0) || (!up && e == effects - 1)) return;
    trigger->move_effect_order(e, up ? e - 1 : e + 1);
  } else {
    if ((up && line == 0) || (!up && line == conditions - 1)) return;
    trigger->move_condition_order(line, up ? line - 1 : line + 1);
  }
  // The refill selects nothing and shows the trigger's fields, so the moved line is made current
  // by hand and record_line follows it.
  fill_condition_effect_list(index, 0, -1);
  t.record_list->set_current_line(up ? line - 1 : line + 1);
  t.record_line = t.record_list->get_current_line();
  t.record_list->set_redraw(1);
}

// ---- the object-type list ----------------------------------------------------------------------

namespace {

// A master stays out of the editor's lists when hidden (the byte a civilisation keeps over
// its copies).
bool hidden(const KVO_Master_Static_Object& m) { return m.value_d != 0; }
// The special-unit flag of a game-layer combat master.
bool special_unit(const KVO_Master_Static_Object& m) {
  // The cast gives null for a master of any other class, which then counts as not special.
  auto* c = dynamic_cast<const VORSK_Master_Combat_Object*>(&m);
  return c && c->flag_l != 0;
}
// Sorts a master into the classes 1 to 4 offered by the class list. The special-unit flag is
// tested before the id, so it wins. Among type code 80, unit_class 34 gives 1 and 35 gives 2; a
// type code other than 70 and 80 gives 3.
int kind_of(const KVO_Master_Static_Object& m) {
  if (m.type_code == 70) {
    if (special_unit(m)) return 4;
    return m.id == 285 ? 3 : 1;
  }
  if (m.type_code == 80) return m.unit_class == 34 || m.unit_class == 36 ? 1 : 2;
  return 3;
}

}  // namespace

// Looks through Gaia's masters, the same ones fill_object_types lists, so that both agree on the
// class. An unset id, a hidden master or one not found gives class 1.
int scr_sed::class_of_master(int id) {
  KVO_Player* gaia = world ? world->get_player(0) : nullptr;
  if (!gaia) return 1;
  for (const auto& m : gaia->masters)
    if (m && !hidden(*m) && m->id == id) return kind_of(*m);
  return 1;
}

// Fills the type list with Gaia's masters of class t.object_class, or of every class when that is
// 0. Callers set the class first and select the wanted value afterwards, as the refill leaves the
// first line current.
void scr_sed::fill_object_types() {
  T& t = *triggers;
  pnl_drop* d = t.drop(T::OBJECT_TYPE);
  d->clear_lines();
  KVO_Player* gaia = world ? world->get_player(0) : nullptr;
  if (!gaia || gaia->masters.empty()) return;
  struct Entry {
    std::string text;
    int id;
  };
  std::vector<Entry> entries{{text_of(NONE_TEXT), -1}};
  for (const auto& m : gaia->masters) {
    if (!m || hidden(*m) || !m->fits_style(0)) continue;
    if (t.object_class != 0 && kind_of(*m) != t.object_class) continue;
    std::string name = m->name_string_id > 0 ? text_of(m->name_string_id) : std::string();
    // A master without a text is listed by its internal name with an exclamation mark in front.
    name = name.empty() ? "!" + m->name : name;
    if (name.size() > 99) name.resize(99);
    entries.push_back({name, m->id});
  }
  // The none entry is sorted in with the rest, so it has no fixed line and is to be found by its
  // id, -1. Entries with equal texts keep the order of the masters.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return platform::compare_no_case(a.text, b.text) < 0;
  });
  for (const Entry& e : entries) d->append_line(e.text.c_str(), e.id);
  d->set_current_line(0);
}

// The ids and the count go together: new picks are added at unit_count, so a count left standing
// would put them behind emptied slots.
void scr_sed::clear_unit_list() {
  triggers->units.fill(-1);
  triggers->unit_count = 0;
}

// ---- map picks ---------------------------------------------------------------------------------

void scr_sed::reselect_trigger_objects() {
  if (!triggers || current_tab != 10) return;
  KVO_Player* me = world ? world->get_player(current_player) : nullptr;
  if (!me) return;
  if (triggers->object) me->select_object(triggers->object, 0);
  if (triggers->second) me->select_object(triggers->second, 0);
}

// Takes the map's reports by code and turns them into picks. They are kept in the tab's state and
// reach the record when it is committed. Returns false for a code it does not handle, so that the
// caller can deal with it.
bool scr_sed::trigger_map_pick(int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = game();
  if (!triggers) return false;
  T& t = *triggers;
  KVO_Player* me = world ? world->get_player(current_player) : nullptr;
  switch (code) {
    case 0: {
      // Code 0 concerns the tab only when sub value 5 is set, which the units button does; any
      // other selection on the map is left alone.
      if (!g || g->interface_sub_value != 5) return false;
      clear_unit_list();
      if (me)
        for (KVO_Static_Object* o : me->selection)
          if (o && t.unit_count < T::MAX_UNITS) t.units[size_t(t.unit_count++)] = o->id;
      if (me && me->last_selected) {
        t.object = me->last_selected;
        t.object_id = t.object->id;
      }
      t.pick_mode = T::PICK_NONE;
      return true;
    }
    case 16: {
      // For codes 16 and 25 the caller passes an object pointer in v1, which may be null.
      auto* o = reinterpret_cast<KVO_Static_Object*>(v1);
      // The click has changed the selection. It is cleared and rebuilt from the tab's picks, so
      // that what is selected is what the record refers to.
      if (me) me->clear_selection();
      if (o && t.pick_mode == T::PICK_OBJECT) {
        t.object = o;
        t.object_id = o->id;
        // The object is also noted as a unit, because commit_effect takes an effect's objects from
        // that list.
        if (t.unit_count < T::MAX_UNITS) t.units[size_t(t.unit_count++)] = o->id;
      } else if (o && t.pick_mode == T::PICK_SECOND) {
        t.second = o;
        t.second_id = o->id;
      }
      reselect_trigger_objects();
      return true;
    }
    case 17:
      if (map_view) map_view->get_marked_area(t.area[0], t.area[1], t.area[2], t.area[3], 1);
      t.location = {-1, -1};
      t.pick_mode = T::PICK_NONE;
      return true;
    // Codes 25 and 26 fill the same target in two ways, an object or a tile. Each clears the
    // other, so that a record does not end up with both.
    case 25: {
      auto* o = reinterpret_cast<KVO_Static_Object*>(v1);
      t.second = o;
      t.second_id = o ? o->id : -1;
      t.location = {-1, -1};
      if (map_view) map_view->clear_marked_area();
      return true;
    }
    case 26:
      t.location = {int32_t(v1), int32_t(v2)};
      // Unselected while the pointer still says which object it was.
      if (me && t.second) me->unselect_object(t.second);
      t.second = nullptr;
      t.second_id = -1;
      return true;
    default: return false;
  }
}

// ---- the tab's actions -------------------------------------------------------------------------

namespace {

void look_at(KVO_Player* p, float x, float y) {
  if (!p) return;
  // The player has a position and a tile for the view, and both are set; the tile drops the
  // fraction.
  p->set_view_position(x, y, 1);
  p->set_view_tile(int16_t(x), int16_t(y));
}

}  // namespace

// Handles the events of both the side column and the tool panel. The common pattern is to commit
// the controls to the trigger and record they came from, change or choose something, refill the
// lists, and then bring trigger_line, record_line and the marks into line with them.
bool scr_sed::trigger_tab_action(panel* from, int code) {
  if (!triggers) return false;
  T& t = *triggers;
  VORSK_Game* g = game();
  VORSK_Trigger_System* s = system_of(world);
  KVO_Player* me = world ? world->get_player(current_player) : nullptr;
  // The trigger whose values the controls hold. After a click the list's current line is already
  // the new one, so it cannot be used for committing.
  const int current = t.trigger_list->get_line_id(t.trigger_line);
  // Without a marked record the line is -1, and commit_record then does no more than take in an
  // area still being marked.
  auto commit_current = [&] {
    commit_trigger(current);
    commit_record(current, t.record_mark ? t.record_line : -1);
  };
  auto redraw = [&] {
    t.record_list->set_redraw(1);
    if (map_view) map_view->set_redraw(1);
  };
  // Any edit through the tab is a change to keep: leaving without saving asks.
  auto changed = [&] { modified = 1; };
  // No record is current, and the record list shows none as selected.
  auto no_record = [&] {
    t.record_line = -1;
    t.record_mark = 0;
    set_mark(t.record_list, false);
  };

  // Committing alone would leave the list as it was; the refill shows the new name and colours the
  // lines by the new validity.
  if (code == 1 && from == t.apply) {
    commit_current();
    fill_trigger_list(current);
    fill_condition_effect_list(current, 0, -1);
    load_trigger(current);
    t.trigger_line = t.trigger_list->get_current_line();
    no_record();
    redraw();
    changed();
    return true;
  }
  if (code == 1 && from == t.new_trigger) {
    // Saved before the lists are filled, since loading the new trigger overwrites the controls.
    commit_current();
    const int made = new_trigger();
    fill_trigger_list(made);
    load_trigger(made);
    t.trigger_line = t.trigger_list->get_current_line();
    fill_condition_effect_list(made, 0, -1);
    no_record();
    redraw();
    changed();
    return true;
  }
  if (code == 1 && from == t.delete_trigger) {
    if (s && current >= 0) {
      const int line = t.trigger_list->get_current_line();
      // Read before the removal. If trigger 2 is deleted and the line above holds trigger 5, that
      // one is trigger 4 afterwards. With nothing above, -1 leads to the first line.
      const int above = line > 0 ? t.trigger_list->get_line_id(line - 1) : -1;
      s->remove_trigger(current);
      // The line above keeps its trigger, whose index moves down past the removed one.
      fill_trigger_list(above > current ? above - 1 : above);
      t.trigger_line = t.trigger_list->get_current_line();
      const int now = t.trigger_list->get_current_line_id();
      load_trigger(now);
      fill_condition_effect_list(now, 0, -1);
      no_record();
      changed();
    }
    redraw();
    return true;
  }
  if (code == 1 && (from == t.trigger_up || from == t.trigger_down)) {
    move_trigger(from == t.trigger_up);
    no_record();
    redraw();
    changed();
    return true;
  }
  if (code == 1 && (from == t.record_up || from == t.record_down)) {
    move_record(from == t.record_up);
    t.record_mark = 1;
    set_mark(t.record_list, true);
    redraw();
    changed();
    return true;
  }
  if (code == 1 && (from == t.new_condition || from == t.new_effect)) {
    const bool condition = from == t.new_condition;
    (condition ? t.last_condition_type : t.last_effect_type) = -1;
    commit_current();
    VORSK_Trigger* trigger = s ? s->get_trigger(current) : nullptr;
    if (trigger) {
      int n = 0;
      if (condition) {
        // The record is appended, so its number is the new size less one; that number opens it in
        // the refilled list.
        trigger->add_condition();
        n = int(trigger->conditions.size()) - 1;
      } else {
        trigger->add_effect();
        n = int(trigger->effects.size()) - 1;
      }
      fill_condition_effect_list(current, condition ? 2 : 1, n);
      t.record_line = t.record_list->get_current_line();
      t.record_mark = 1;
      set_mark(t.record_list, true);
      changed();
    }
    redraw();
    return true;
  }
  if (code == 1 && from == t.delete_record) {
    delete_record(current, t.record_line);
    VORSK_Trigger* trigger = s ? s->get_trigger(current) : nullptr;
    // If a record is left, delete_record has chosen one, and it stays marked. Otherwise the
    // placeholder is all there is, and nothing is marked.
    if (trigger && !(trigger->conditions.empty() && trigger->effects.empty())) {
      t.record_line = t.record_list->get_current_line();
      t.record_mark = 1;
    } else {
      t.record_line = -1;
      t.record_mark = 0;
    }
    set_mark(t.record_list, t.record_mark);
    redraw();
    changed();
    return true;
  }
  // Each set button starts a pick by setting pick_mode and the game's interface mode;
  // trigger_map_pick receives the outcome. Each go button moves the view to what was picked.
  for (int b = 0; b < T::PICK_BUTTONS; ++b) {
    if (from == t.set_buttons[size_t(b)]) {
      if (code != 1 || !g) return true;
      if (b == T::AREA) {
        t.pick_mode = T::PICK_AREA;
        g->set_interface_mode(17, 0);
      } else if (b == T::LOCATION) {
        t.pick_mode = T::PICK_LOCATION;
        g->set_interface_mode(24, 0);
      } else if (b == T::OBJECT || b == T::SECOND_OBJECT) {
        t.pick_mode = b == T::OBJECT ? T::PICK_OBJECT : T::PICK_SECOND;
        // A single object replaces the units picked before, so the list starts empty; a second
        // object leaves it as it is.
        if (b == T::OBJECT) clear_unit_list();
        g->set_interface_mode(16, 0);
        if (me) me->clear_selection();
        // The selection is cut down to the object already picked, so the user sees what a new
        // click would replace.
        KVO_Static_Object* again = b == T::OBJECT ? t.object : t.second;
        if (me && again) me->select_object(again, 0);
      } else {
        clear_unit_list();
        t.pick_mode = T::PICK_UNITS;
        // Plain selection in interface mode 0; the sub value 5 is how trigger_map_pick knows that
        // it is meant for the units.
        g->set_interface_mode(0, 5);
      }
      changed();
      return true;
    }
    if (from == t.go_buttons[size_t(b)]) {
      if (code != 1) return true;
      if (b == T::AREA) {
        // An area still being marked is taken from the map first, so the view goes to the new one.
        if (t.pick_mode == T::PICK_AREA && map_view) {
          map_view->get_marked_area(t.area[0], t.area[1], t.area[2], t.area[3], 1);
          t.pick_mode = T::PICK_NONE;
        }
        const auto& a = t.area;
        if (a[0] >= 0 && a[1] >= 0 && a[2] >= 0 && a[3] >= 0) {
          if (map_view) map_view->set_marked_area(a[0], a[1], a[2], a[3]);
          // The middle is counted back from the far corner in whole tiles: for 10 to 15 it is 15 -
          // 5 / 2 = 13.
          look_at(me, float(a[2] - (a[2] - a[0]) / 2), float(a[3] - (a[3] - a[1]) / 2));
        }
      } else if (b == T::LOCATION) {
        t.pick_mode = T::PICK_NONE;
        if (t.location[0] >= 0 && t.location[1] >= 0) {
          if (map_view) map_view->set_marked_area(t.location[0], t.location[1], t.location[0], t.location[1]);
          look_at(me, float(t.location[0]), float(t.location[1]));
        } else if (t.second) {
          look_at(me, float(int(t.second->x)), float(int(t.second->y)));
        }
      } else {
        t.pick_mode = T::PICK_NONE;
        // The units button looks at t.object as well, which is the object last selected in the
        // pick.
        KVO_Static_Object* o = b == T::SECOND_OBJECT ? t.second : t.object;
        if (o) look_at(me, float(int(o->x)), float(int(o->y)));
      }
      if (map_view) map_view->set_redraw(1);
      return true;
    }
  }
  if (from == t.trigger_list) {
    if (code != 2) return true;
    // Clicked trigger, open record and its kind are all noted before anything is refilled, because
    // refilling the lists changes what their lines say.
    const int clicked = t.trigger_list->get_current_line_id();
    VORSK_Trigger* old = s ? s->get_trigger(current) : nullptr;
    const bool has_records = old && !(old->conditions.empty() && old->effects.empty());
    const int old_line = has_records && t.record_mark ? t.record_line : -1;
    const int old_record = old_line >= 0 ? t.record_list->get_line_id(old_line) : -1;
    const bool old_condition = old && old_line >= 0 && old_line < int(old->condition_order.size());
    commit_trigger(current);
    // The old trigger is saved before fill_trigger_list loads the clicked one over its values.
    commit_record(current, old_line);
    fill_trigger_list(clicked);
    if (clicked == current && old_line >= 0) fill_condition_effect_list(clicked, old_condition ? 2 : 1, old_record);
    else fill_condition_effect_list(clicked, 0, -1);
    load_trigger(clicked);
    if (clicked == current && old_line >= 0) {
      // The same trigger keeps its record on show.
      t.record_list->set_current_line(old_line);
      // load_trigger has just replaced the record's fields with the trigger's, so the record is
      // shown again.
      if (old_condition) show_condition(old->get_condition(old_record)->type, old_record, clicked);
      else show_effect(old->get_effect(old_record)->type, old_record, clicked);
      tool_panel->set_focused_child(t.name_field);
    }
    t.trigger_line = t.trigger_list->get_current_line();
    t.trigger_mark = 1;
    set_mark(t.trigger_list, true);
    t.record_mark = clicked == current && old_line >= 0 ? 1 : 0;
    t.record_line = t.record_mark ? old_line : -1;
    set_mark(t.record_list, t.record_mark);
    changed();
    return true;
  }
  // Choosing a record saves the trigger and the record open until now, found through record_line,
  // and then opens the clicked one. In the other order the old record would receive the new one's
  // values.
  if (from == t.record_list) {
    if (code != 2) return true;
    const int line = t.record_list->get_current_line();
    commit_trigger(current);
    VORSK_Trigger* trigger = s ? s->get_trigger(current) : nullptr;
    // Without records the clicked line is the placeholder, and nothing is opened or marked.
    const bool has_records = trigger && !(trigger->conditions.empty() && trigger->effects.empty());
    if (has_records && t.record_mark) commit_record(current, t.record_line);
    if (has_records && line >= 0) {
      const bool condition = line < int(trigger->condition_order.size());
      fill_condition_effect_list(current, condition ? 2 : 1, t.record_list->get_line_id(line));
      t.record_line = t.record_list->get_current_line();
      t.record_mark = 1;
    } else {
      t.record_line = -1;
      t.record_mark = 0;
    }
    t.trigger_mark = 1;
    set_mark(t.trigger_list, true);
    set_mark(t.record_list, t.record_mark);
    changed();
    return true;
  }
  const bool condition_types = from == t.controls[T::CONDITION_TYPE];
  if (condition_types || from == t.controls[T::EFFECT_TYPE]) {
    if (code != 2) return true;
    pnl_drop* d = static_cast<pnl_drop*>(from);
    const int type = d->get_current_line_id();
    // The type chosen last, kept separately for conditions and effects. Choosing the same type
    // again leaves the fields alone instead of emptying them.
    int32_t& last = condition_types ? t.last_condition_type : t.last_effect_type;
    VORSK_Trigger* trigger = s ? s->get_trigger(current) : nullptr;
    const int id = t.record_line >= 0 ? t.record_list->get_line_id(t.record_line) : -1;
    // A change needs an open record; without one the type is just remembered.
    if (type != last && trigger && id >= 0) {
      // A new type starts from empty fields, and from no picks.
      if (g) g->set_interface_mode(0, 0);
      if (me) me->clear_selection();
      t.object = t.second = nullptr;
      t.object_id = t.second_id = -1;
      t.area = {-1, -1, -1, -1};
      t.location = {-1, -1};
      clear_unit_list();
      if (condition_types) {
        if (VORSK_Trigger_Condition* c = trigger->get_condition(id)) {
          // reset comes before set_type, so the new type starts without the old one's values. The
          // picks are cleared above for the same reason: a commit would write them into the new
          // fields.
          c->reset();
          c->set_type(type);
          show_condition(type, id, current);
        }
      } else if (VORSK_Trigger_Effect* e = trigger->get_effect(id)) {
        e->reset();
        e->set_type(type);
        show_effect(type, id, current);
      }
      changed();
    }
    last = type;
    return true;
  }
  // The new class gives the type list other lines, so the type chosen before is dropped and the
  // first line taken.
  if (from == t.controls[T::OBJECT_CLASS]) {
    if (code != 0) return true;
    t.object_class = t.drop(T::OBJECT_CLASS)->get_current_line_id();
    fill_object_types();
    t.drop(T::OBJECT_TYPE)->set_current_line(0);
    t.controls[T::OBJECT_TYPE]->set_redraw(1);
    changed();
    return true;
  }
  // The other fields and radios are read when the record or trigger is committed; a field
  // taking or losing the keys (3, 4) changes nothing.
  if (from->parent == tool_panel) {
    if (!(dynamic_cast<pnl_edit*>(from) && (code == 3 || code == 4))) changed();
    // The change is noted, but false lets the caller go on handling the event.
    return false;
  }
  return false;
}
