// The Scenario Editor Screen: the world being edited in its map view and mini-map, ten tabs
// whose controls sit in the tool panel along the bottom, the menu and help buttons, and the
// menu's commands (new, open, save, save as, the test copy, quit). The world and its
// scenario record are the document; saving writes them through the world's scenario writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/screen_panel.h"

class KVO_Game_World;
class KVO_Master_Static_Object;
class VORSK_Scenario;
class KVO_Static_Object;
class VORSK_Diamond_Map_View;
class VORSK_Main_View;
class pnl_btn;
class pnl_drop;
class pnl_edit;
class pnl_lst;
class pnl_msg;
class pnl_txt;
struct Sed_Trigger_Tab;
class Sed_Unit_Preview;
class pnl_scbr;

class scr_sed : public screen_panel {
 public:
  static constexpr const char* NAME = "Scenario Editor Screen";
  // A typing field gives the keyboard back to the map view, as a click elsewhere does.
  void return_keys_to_map();
  static constexpr int TABS = 10;
  // Follow-ups of a save: what happens once the scenario is written.
  enum Follow_Up { NONE = 0, TO_MENUS = 1, TO_OPEN = 2, TO_NEW = 3 };
  // The name the test copy is written under, and the same with its extension.
  static constexpr const char* TEST_NAME = "default0";
  static constexpr const char* TEST_FILE = "default0.scx";
  // The notice of a random map that could not be made.
  static constexpr const char* MAP_FAILED_DIALOG = "MapFailedDialog";

  // A null file edits a new, blank scenario; a file is a name of the scenario folder.
  scr_sed(const char* file, int flag_a, int flag_b);
  ~scr_sed() override;

  // 1 to 10 switch to that tab; 11 commits the current tab and loads it again.
  void set_tab(int n);
  int handle_size(int width, int height) override;
  void layout_controls();
  void draw() override;
  int handle_idle() override;
  int handle_mouse_move(int x, int y, int control, int shift) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  // ---- the menu's commands ----
  void menu_new();
  void menu_open();
  void menu_quit();
  void save(int destroy_menu, int follow_up);
  void save_as(int follow_up);
  void save_default();
  // The scenario name the test game plays ("default0"); empty when it was not written.
  std::string save_for_test();
  int is_modified() const { return modified; }
  void clear_modified() { modified = 0; }
  // What a save's follow-up does once the file is written.
  void run_follow_up(int follow_up);
  // The Save Game Screen's save of the edited scenario under a typed file name ("x.scx"):
  // false when it was not written (the player was told).
  bool save_under(const std::string& file, int follow_up, panel_ez* asking);

  // The editor's player n (1 to 8, 0 Gaia) becomes the world's current player.
  void set_current_player(int n);

  // ---- the Triggers tab (its controls and pick state: screens/scr_sed_trigger_tab.h) ----
  void fill_trigger_list(int id);
  // mode: 0 none, 1 an effect, 2 a condition; id -1 shows no record.
  void fill_condition_effect_list(int trigger, int mode, int id);
  void load_trigger(int trigger);
  void commit_trigger(int trigger);
  void hide_record_fields();
  void load_condition(int condition);
  void load_effect(int effect);
  void show_condition(int type, int condition, int trigger);
  void show_effect(int type, int effect, int trigger);
  void commit_condition(int condition);
  void commit_effect(int effect);
  void commit_record(int trigger, int line);
  void delete_record(int trigger, int line);
  int new_trigger();
  void move_trigger(bool up);
  void move_record(bool up);
  void fill_trigger_field(int select);
  void fill_object_types();
  // The object-type list's class (1 to 4) of Gaia's master of that id.
  int class_of_master(int id);
  void clear_unit_list();
  // The developer's dumps of the triggers, written into the game folder.
  void write_trigger_text_dump();
  void write_trigger_info_dump();
  // The name the text dump is written under, from the scenario's file name.
  static std::string trigger_text_dump_name(const std::string& scenario_file);
  Sed_Trigger_Tab* triggers = nullptr;

  // ---- state ----
  int32_t current_tab = 0;
  int16_t current_player = 1;
  int16_t saved_difficulty = 0;
  uint8_t modified = 0;
  uint8_t switching_done = 1;
  // Set once every tab is built: hiding a tab stores its fields only from then on.
  bool tabs_built = false;
  int32_t grid_spacing = 0;
  int32_t brush_size = 1;
  int32_t paint_terrain = 65535, paint_elevation = 65535;
  KVO_Game_World* world = nullptr;
  KVO_Static_Object* watched_object = nullptr;
  uint32_t map_redraw_interval = 100, last_map_redraw = 0;
  uint32_t mini_map_redraw_interval = 1000, last_mini_map_redraw = 0;

  // ---- fixed controls ----
  VORSK_Main_View* map_view = nullptr;
  VORSK_Diamond_Map_View* mini_map = nullptr;
  pnl_msg* help_line = nullptr;
  pnl_txt* tool_panel = nullptr;
  std::array<pnl_btn*, TABS> tab_buttons{};
  pnl_btn* menu_button = nullptr;
  pnl_btn* help_button = nullptr;
  // Each tab's page in the tool panel, headed by its title.
  std::array<pnl_txt*, TABS> tab_pages{};

  // ---- the Map tab ----
  // Kinds: 1 a blank map of one terrain, 2 a random map, 3 a random map from a typed seed.
  void set_map_kind(int kind, bool show);
  // The generate button: a map of the tab's kind, size, terrain and type; false (the
  // player told) when the random map could not be made.
  bool generate_map();
  int32_t map_kind = 1;
  std::array<pnl_btn*, 3> map_kind_buttons{};
  std::array<pnl_txt*, 3> map_kind_labels{};
  pnl_txt* map_size_caption = nullptr;
  pnl_drop* map_size_list = nullptr;
  pnl_txt* map_terrain_caption = nullptr;
  pnl_drop* map_terrain_list = nullptr;
  pnl_txt* map_type_caption = nullptr;
  pnl_drop* map_type_list = nullptr;
  pnl_txt* seed_caption = nullptr;
  pnl_edit* seed_field = nullptr;
  pnl_txt* last_seed_caption = nullptr;
  pnl_txt* last_seed_text = nullptr;
  pnl_btn* generate_button = nullptr;
  // The notice shown while a map is made.
  pnl_txt* working_panel = nullptr;

  // ---- the Terrain tab ----
  // Modes: 1 paint terrain, 2 set the elevation, 3 draw cliffs, 5 erase trees or buildings.
  void set_terrain_mode(int mode, bool show);
  void fill_terrain_list(int mode);
  // Brush button 1 to 5: 1, 3, 5, 7 or 9 tiles.
  void choose_brush(int button);
  int32_t terrain_mode = 1, brush_choice = 1;
  std::array<pnl_btn*, 5> terrain_mode_buttons{};
  std::array<pnl_txt*, 5> terrain_mode_labels{};
  pnl_txt* terrain_list_caption = nullptr;
  pnl_lst* terrain_list = nullptr;
  pnl_scbr* terrain_scroll = nullptr;
  pnl_txt* brush_caption = nullptr;
  std::array<pnl_btn*, 5> brush_buttons{};
  std::array<pnl_txt*, 5> brush_labels{};
  // Copy and paste: the copy/paste button copies the marked rectangle, or goes back to
  // copying; pasting with the owner box checked gives units and buildings to player p.
  void set_paste_player(int p);
  void switch_to_copying();
  void switch_to_pasting();
  pnl_txt* clipboard_text = nullptr;
  pnl_btn* copy_paste_button = nullptr;
  // Turn one way, the other, mirror left to right, top to bottom.
  std::array<pnl_btn*, 4> clipboard_buttons{};
  pnl_btn* paste_owner_box = nullptr;
  pnl_txt* paste_owner_label = nullptr;
  pnl_txt* paste_owner_caption = nullptr;
  pnl_drop* paste_owner_list = nullptr;

  // ---- the Players tab ----
  // The active slots follow the number-of-players list; every tab's player list is refilled.
  void refresh_player_lists();
  // Player p (0 Gaia) becomes current; commit stores the shown player's fields first, load
  // shows p's.
  void select_player(int p, bool commit, bool load);
  void show_player_controls(bool shown);
  void set_player_civilization(int p, int civ);
  // Era codes 2 to 6.
  void set_player_era(int p, int code);
  // The scenario slot of the current player: current - 1, or 8 for Gaia.
  int current_slot() const { return current_player == 0 ? 8 : current_player - 1; }
  static constexpr int RESOURCES = 5;
  pnl_drop* player_list = nullptr;
  pnl_txt* player_count_caption = nullptr;
  pnl_drop* player_count_list = nullptr;
  pnl_txt* era_caption = nullptr;
  pnl_drop* era_list = nullptr;
  std::array<pnl_txt*, RESOURCES> resource_captions{};
  std::array<pnl_edit*, RESOURCES> resource_fields{};
  pnl_txt* name_caption = nullptr;
  pnl_edit* name_field = nullptr;
  pnl_txt* name_id_caption = nullptr;
  pnl_edit* name_id_field = nullptr;
  pnl_txt* human_caption = nullptr;
  pnl_drop* human_list = nullptr;
  pnl_txt* civ_caption = nullptr;
  pnl_drop* civ_list = nullptr;
  pnl_txt* script_caption = nullptr;
  pnl_drop* script_list = nullptr;
  pnl_txt* colour_caption = nullptr;
  pnl_drop* colour_list = nullptr;

  // ---- the Units tab ----
  // Kinds 1 units, 2 buildings, 3 other objects, 4 special units.
  static int master_kind(const KVO_Master_Static_Object& m);
  int count_masters(int p, int kind);
  void fill_unit_list();
  void choose_master(int line);
  void update_place_mode();
  void set_units_player(int p);
  void fill_contents_list();
  void show_contents_group(bool shown);
  // An entry of the unit list: its text (at most 99 characters) and master, -1 none.
  struct Master_Entry {
    std::string text;
    int16_t master = -1;
  };
  std::vector<Master_Entry> make_master_entries(int p, int kind);
  std::vector<Master_Entry> master_entries;
  int32_t unit_kind = 1;
  int16_t master_to_place = -1, variant_to_place = 0;
  pnl_lst* unit_list = nullptr;
  pnl_scbr* unit_scroll = nullptr;
  pnl_drop* units_player_list = nullptr;
  pnl_drop* class_group_list = nullptr;
  std::array<pnl_btn*, 5> unit_tool_buttons{};
  std::array<pnl_txt*, 5> unit_tool_labels{};
  pnl_txt* contents_caption = nullptr;
  pnl_lst* contents_list = nullptr;
  pnl_btn* contents_button = nullptr;
  pnl_txt* contents_text = nullptr;
  std::array<pnl_btn*, 4> unit_kind_buttons{};
  // The master to place as it will stand, in the current player's colours.
  Sed_Unit_Preview* unit_preview = nullptr;
  void show_unit_preview(bool shown);

  // ---- the Diplomacy tab ----
  void load_diplomacy(int slot);
  void commit_diplomacy(int slot);
  pnl_drop* diplomacy_player_list = nullptr;
  std::array<pnl_txt*, 4> diplomacy_row_captions{};
  std::array<pnl_txt*, 8> diplomacy_column_captions{};
  std::array<std::array<pnl_btn*, 3>, 8> stance_buttons{};
  std::array<pnl_btn*, 8> allied_boxes{};

  // ---- the Victory tab ----
  void load_victory();
  void commit_victory();
  void set_victory_kind(int kind, bool show);
  int32_t victory_kind = 1;
  pnl_txt* victory_caption = nullptr;
  std::array<pnl_btn*, 5> victory_kind_buttons{};
  std::array<pnl_txt*, 5> victory_kind_labels{};
  pnl_txt* score_caption = nullptr;
  pnl_drop* score_list = nullptr;
  pnl_txt* time_caption = nullptr;
  pnl_drop* time_list = nullptr;
  std::array<pnl_btn*, 3> custom_boxes{};
  std::array<pnl_txt*, 3> custom_box_labels{};
  pnl_txt* custom_caption = nullptr;
  pnl_edit* count_field = nullptr;
  pnl_edit* value_field = nullptr;
  std::array<pnl_btn*, 2> custom_radios{};
  std::array<pnl_txt*, 2> custom_radio_labels{};

  // ---- the Options tab ----
  // Kinds 1 units, 2 buildings, 3 technologies.
  void fill_option_lists(int kind, int slot);
  void commit_option_list(int kind, int slot);
  int32_t option_kind = 0;
  pnl_drop* options_player_list = nullptr;
  pnl_btn* bonus_box = nullptr;
  pnl_txt* bonus_label = nullptr;
  pnl_txt* difficulty_caption = nullptr;
  pnl_drop* difficulty_list = nullptr;
  pnl_btn* store_camera_button = nullptr;
  pnl_btn* goto_camera_button = nullptr;
  std::array<pnl_btn*, 3> option_kind_buttons{};
  std::array<pnl_txt*, 3> option_kind_labels{};
  pnl_txt* option_title = nullptr;
  pnl_txt* disabled_caption = nullptr;
  pnl_txt* available_caption = nullptr;
  pnl_lst* disabled_list = nullptr;
  pnl_lst* available_list = nullptr;
  // Disable one, enable one, disable all, enable all.
  std::array<pnl_btn*, 4> option_move_buttons{};

  // ---- the Messages tab ----
  void load_message();
  void commit_message();
  int32_t message_kind = 0;
  std::array<pnl_btn*, 6> message_kind_buttons{};
  std::array<pnl_txt*, 6> message_kind_labels{};
  pnl_edit* message_field = nullptr;
  pnl_edit* message_id_field = nullptr;
  pnl_txt* message_id_caption = nullptr;

  // ---- the Cinematics tab ----
  std::array<pnl_txt*, 4> media_captions{};
  // The three media lists, then the bitmap list.
  std::array<pnl_drop*, 4> media_lists{};

 private:
  bool build(const char* file);
  bool load_world(const char* file);
  // Save validation: false (after the popup) when no slot is active or none is human.
  bool players_valid(int destroy_menu);
  void commit_current();
  void to_menus();
  void show_tab(int tab, bool shown);
  bool build_map_tab();
  void destroy_map_tab();
  void show_map_tab(bool shown);
  void show_map_kind(int kind, bool shown);
  // The Map tab's controls' actions; false when `from` is none of them.
  bool map_tab_action(panel* from, int code);
  bool build_terrain_tab();
  void destroy_terrain_tab();
  void show_terrain_tab(bool shown);
  void show_terrain_mode(int mode, bool shown);
  bool terrain_tab_action(panel* from, int code);
  bool build_trigger_tab();
  void destroy_trigger_tab();
  void show_trigger_tab(bool shown);
  void layout_trigger_column();
  // The tab controls that lie toward the tool panel's right end, kept inside it beside the
  // mini-map on a narrow screen.
  void fit_tool_panel_controls(int tool_width);
  panel* trigger_side_column() const;
  bool trigger_tab_action(panel* from, int code);
  // What a pick on the map view sets for the trigger fields (the view's action codes 0, 16,
  // 17, 25 and 26); false when the code is no pick.
  bool trigger_map_pick(int code, intptr_t v1, intptr_t v2);
  void reselect_trigger_objects();
  void select_player_key(int n);
  // The objects' frames follow the game's object overlay mode (Ctrl+A).
  void show_object_overlay();
  bool build_players_tab();
  void destroy_players_tab();
  void show_players_tab(bool shown);
  bool players_tab_action(panel* from, int code);
  bool build_units_tab();
  void destroy_units_tab();
  void show_units_tab(bool shown);
  bool units_tab_action(panel* from, int code);
  // Tabs 5 to 9: building, destruction, showing and their actions.
  bool build_scenario_tabs();
  void destroy_scenario_tabs();
  void show_scenario_tab(int tab, bool shown);
  bool scenario_tab_action(panel* from, int code);
  KVO_Master_Static_Object* master_of(int p, int id) const;
  // The scenario record as the game layer keeps it; none before a world.
  VORSK_Scenario* scenario() const;
  static std::string text_of(int id);
  // The prefix of a master's style 0 to 6 in the lists.
  static const char* style_prefix(int style);
};

// The Units tab's preview: the master to place standing in the middle of a dark box, in the
// current player's colours, as a click on the map will make it.
class Sed_Unit_Preview : public panel {
 public:
  explicit Sed_Unit_Preview(scr_sed& editor) : editor_(editor) {}
  void draw() override;

 private:
  scr_sed& editor_;
};

// The editor screen when it exists.
scr_sed* the_scenario_editor();
