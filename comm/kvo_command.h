// The world's command object, in both layers: every change a player makes to the shared
// game goes through one of its senders as a zero-filled command record, through the repeat
// filter to the communications handler, and comes back in the command step, where it is
// checked (its length, and that the slot that sent it may act for its players and objects)
// and executed on the world, alike on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "comm/kvo_command_records.h"

class basegame;
class KVO_Game_World;
class KVO_Comm_Handler;
class KVO_Static_Object;
class KVO_Player;
class KVO_Formation;
class KVO_Byte_Reader;
class KVO_Byte_Writer;

// What an executor asked of a unit, a formation or a unit's AI, kept beside the call itself
// so a test or a trace can see the order a command gave.
struct Command_Request {
  std::string op;
  int32_t object = -1;   // unit or formation id
  int32_t target = -1;
  float x = 0, y = 0, z = 0;
  int32_t a = 0, b = 0;
};

// An order as the players' own operations describe it: the code (and the sub-code of code
// 103), the player, the units by id, the target by id (-1 none) and the code's further
// values in order. submit_order turns it into the code's sender.
struct KVO_Command_Order {
  uint8_t code = 0;
  uint8_t sub_code = 0;
  int32_t player = -1;
  std::vector<int32_t> units;
  int32_t target = -1;
  std::vector<float> values;
};

class KVO_Command {
 public:
  KVO_Command(KVO_Game_World* world, basegame* game, KVO_Comm_Handler* handler = nullptr);
  virtual ~KVO_Command();
  KVO_Command(const KVO_Command&) = delete;
  KVO_Command& operator=(const KVO_Command&) = delete;

  // ---- set-up and persistence ----
  void set_comm_handler(KVO_Comm_Handler* h) { handler = h; }
  KVO_Comm_Handler* comm_handler() const { return handler; }
  void reset_unit_lists() { lists.reset(); }
  void clear_batched_commands() { batch_count = 0; }
  // No saved game holds the previous command: a repeat is only one of this game's.
  void forget_previous_command() {
    previous.clear();
    previous_units.clear();
    previous_time = 0;
  }
  void write_unit_lists(KVO_Byte_Writer& out) const { lists.write(out); }
  bool read_unit_lists(KVO_Byte_Reader& in) { return lists.read(in); }

  // ---- submitting ----
  // Hands the record on unless it repeats the previous command; true when handed on.
  bool submit(std::vector<uint8_t> record, int32_t player);
  // While set, a record is carried out at once on this machine and not handed on. The
  // world's own step (a scenario's triggers) runs alike on every machine, so each carries out
  // its own copy of what it orders, in step, and none is sent twice.
  bool carry_out_at_once = false;

  // ---- the engine's senders (each false when nothing was submitted) ----
  bool send_order(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target, float x, float y);
  bool send_stop(KVO_Static_Object* const* units, int16_t count);
  bool send_order_unit_objects(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target, float x,
                               float y);
  bool send_order_units(int32_t player, const int32_t* ids, int16_t count, int32_t target_id, float x, float y,
                        int32_t queue_flag);
  bool send_move(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target, float x, float y);
  bool send_place_object(int16_t master_id, int32_t player, float x, float y, float z);
  bool send_add_resource(int32_t player, int32_t resource, float amount);
  virtual bool send_tribute(int32_t giver, int32_t receiver, int32_t resource, float amount);
  bool send_resign(int32_t player, int32_t slot, int32_t value);
  bool send_unit_waypoints(int32_t player, int32_t object_id, const uint8_t* points, int32_t count);
  bool send_waypoint(KVO_Static_Object* const* units, int16_t count, uint8_t tile_x, uint8_t tile_y);
  bool send_ai_waypoints(const int32_t* ids, int16_t count, int32_t point_count, const uint8_t* xs, const uint8_t* ys,
                         int32_t player);
  bool send_stance(KVO_Static_Object* const* units, int16_t count, int32_t stance);
  bool send_order_701(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target);
  bool send_order_712(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target);
  bool send_patrol(KVO_Static_Object* const* units, int16_t count, int32_t point_count, const float* xs,
                   const float* ys);
  bool send_order_730(KVO_Static_Object* const* units, int16_t count, float x, float y);
  bool send_formation(KVO_Static_Object* const* units, int16_t count, int32_t player, int32_t type);
  bool send_wheel(int32_t player, int32_t formation_id, int32_t degrees);
  bool send_about_face(int32_t player, int32_t formation_id);
  bool send_player_values(int32_t player, int32_t a, int32_t b, int32_t c, int32_t d, float e, uint8_t f);
  bool send_player_value(int32_t player, int32_t value);
  bool send_formation_type(int32_t player, int32_t formation_id, int32_t type);
  bool send_recording_marker();
  // The save command: every machine saves under the name (flag 0) or votes on it (1).
  bool send_save_game(uint8_t flag, const std::string& name, int32_t counter);

  // The players' orders, through the sender of their code; false when nothing was sent.
  virtual bool submit_order(const KVO_Command_Order& order);

  // ---- the batch of unit-AI orders ----
  void queue_unit_ai_order(int32_t routing, int32_t issuing, int32_t object_id, int32_t order, int32_t target_id,
                           int32_t target_player, float x, float y, float z, float range, int32_t immediate,
                           int32_t keep_current, int32_t value);
  void flush_unit_ai_orders();
  int32_t batched_count() const { return batch_count; }

  // ---- execution ----
  int do_commands();
  // Executes one record as it stands; the caller has checked it.
  virtual void execute(const uint8_t* record, int32_t length);
  // True when the slot may issue the record: its player fields name players the slot
  // controls, and the objects it acts with belong to one of them.
  bool may_issue(std::span<const uint8_t> record, int32_t slot) const;
  bool may_issue(std::span<const uint8_t> record, int32_t slot, bool host) const;
  bool slot_controls(int32_t slot, int32_t player, bool host) const;
  // An id no object of this world ever had (a record naming one is refused).
  bool never_given(int32_t id) const;
  // The same check for a record received from a slot, before it is queued: its length fits
  // its code and the slot (the host when from_host) may issue it.
  bool record_allowed(const uint8_t* bytes, int length, int sender, bool from_host) const;
  KVO_Static_Object* get_object(int32_t id) const;
  int32_t local_player_number() const;

  // ---- what the executors ask of the local player's screen ----
  // The Game Screen shows its selected object again once, after the command step in which
  // an executor asked for it, however many of the step's records asked.
  void refresh_selected_object() { selected_object_refresh = true; }
  bool selected_object_refresh_pending() const { return selected_object_refresh; }
  // The Game Screen's status message that the player marked a moment of the recorded game.
  virtual void show_marker_status(int32_t player) { (void)player; }

  // ---- replay view ----
  void follow_replay_view(int32_t object_id, int32_t target_id, float x, float y);
  void follow_first_unit(const int32_t* ids, int32_t count, int32_t target_id, float x, float y);

  // ---- the executors of the engine codes ----
  virtual void do_place_object(const Command_Record_Reader& r);
  virtual void do_tribute(const Command_Record_Reader& r);
  void do_order(const Command_Record_Reader& r);
  void do_stop(const Command_Record_Reader& r);
  void do_order_units(const Command_Record_Reader& r);
  void do_move(const Command_Record_Reader& r);
  void do_unit_ai_order(const Command_Record_Reader& r);
  void do_group_ai_order(const Command_Record_Reader& r);
  void do_resign(const Command_Record_Reader& r);
  void do_waypoint(const Command_Record_Reader& r);
  void do_ai_waypoints(const Command_Record_Reader& r);
  void do_stance(const Command_Record_Reader& r);
  void do_order_701_712(const Command_Record_Reader& r, int32_t order);
  void do_patrol(const Command_Record_Reader& r);
  void do_formation(const Command_Record_Reader& r);
  void do_save_game(const Command_Record_Reader& r);

  // The game's safe save name: a plain base name of the record's text, in the save folder
  // with the multiplayer save extension; empty when the text is anything else.
  static std::string safe_save_path(const std::string& name);

  // ---- the grouped commands ----
  // The command's step for each formation a group becomes.
  using Formation_Step = void (*)(KVO_Command&, KVO_Formation&, const void*);
  struct Grouping {
    int32_t owner = -1;
    std::vector<std::vector<int32_t>> groups;
    std::vector<int32_t> singles;
  };
  // Splits the ids into formations and single units and applies the step to each formation.
  Grouping form_groups(const std::vector<int32_t>& ids, KVO_Static_Object* target, float x, float y, int flag,
                       Formation_Step step, const void* context);
  void reset_ai_state(KVO_Static_Object* unit);
  void leave_formation(KVO_Static_Object* unit);
  void link_singles(const std::vector<KVO_Static_Object*>& units);
  static bool is_movable(const KVO_Static_Object* o);
  // Sends the single units of an order or move to the point, spread by their offsets when
  // they stand within 8 tiles of each other.
  void send_singles(const std::vector<int32_t>& singles, KVO_Static_Object* target, float x, float y, bool move);
  void request(const char* op, int32_t object, int32_t target = -1, float x = 0, float y = 0, float z = 0,
               int32_t a = 0, int32_t b = 0);

  KVO_Game_World* world;
  basegame* game;
  KVO_Comm_Handler* handler = nullptr;
  // A game alone without the application's handler keeps one of its own.
  std::unique_ptr<KVO_Comm_Handler> own_handler;

  // The previous command and when it was submitted.
  std::vector<uint8_t> previous;
  std::vector<int32_t> previous_units;   // the units it named, the marker's list resolved
  uint32_t previous_time = 0;
  // Replay following.
  int32_t followed_object = -1, followed_target = -1;
  uint32_t last_periodic_follow = 0, last_follow = 0, last_ai_follow = 0;
  bool selection_changed = false;
  Command_Unit_Lists lists;
  // The batch: heads of unit-AI order records.
  static constexpr int32_t BATCH_SLOTS = 200;
  std::array<std::array<uint8_t, 40>, BATCH_SLOTS> batch{};
  int32_t batch_count = 0;
  // Requests of the last command step, and how many records it refused.
  std::vector<Command_Request> requests;
  int32_t refused = 0;
  int32_t executed = 0;
  // The command serial each grouped command stores in its formations.
  static int32_t command_serial;
  // Slots marked resigned (the game object's table until it keeps one), the recording
  // marker the world's step reads and clears, and the path the last save command used.
  std::array<uint8_t, 10> resigned_slots{};
  int32_t marker_pending = 0;
  std::string last_save_path;

 protected:
  // Where the asked refresh goes at the end of the step: the game layer hands it to its Game
  // Screen; the engine alone has none.
  virtual void deliver_selected_object_refresh() {}
  bool selected_object_refresh = false;
  // The ids of a record's unit list, unpacked for codes 0, 3 and 16.
  std::vector<int32_t> list_ids(const Command_Record_Reader& r);
  template <class F>
  bool send_list(uint8_t code, KVO_Static_Object* const* units, int16_t count, size_t base, size_t count_at,
                 int32_t player, F fill);
  bool send_packed(uint8_t code, KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target, float x,
                   float y);
};

// The game layer's command object: the game's own codes join the engine's here.
class VORSK_Command : public KVO_Command {
 public:
  using KVO_Command::KVO_Command;

  void execute(const uint8_t* record, int32_t length) override { execute_command(record, length); }
  virtual void execute_command(const uint8_t* record, int32_t length);

  // ---- the game's senders ----
  bool send_train(int32_t player, int32_t building_id, int16_t master_id, int32_t target_id);
  bool send_research_at(KVO_Static_Object* building, int16_t research);
  bool send_research(int32_t player, int32_t building_id, int16_t research, int32_t target_id);
  void set_waiting_for_command(int32_t building_id, int32_t value);
  bool send_build(KVO_Static_Object* const* builders, int16_t count, int16_t master_id, float x, float y,
                  uint8_t value);
  bool send_build_ids(int32_t player, const int32_t* ids, int16_t count, int16_t master_id, float x, float y,
                      int32_t make_value);
  bool send_build_line(KVO_Static_Object* const* builders, int16_t count, int16_t master_id, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2);
  bool send_build_line_ids(int32_t player, const int32_t* ids, int16_t count, int16_t master_id, int32_t x1,
                           int32_t y1, int32_t x2, int32_t y2, int32_t make_value);
  bool send_diplomacy(int32_t player, int32_t other, int16_t stance);
  bool send_game_speed(float speed);
  bool send_game_value(int16_t value);
  bool send_allied_victory(int32_t player, int32_t flag);
  bool send_cheat(int32_t player, int32_t cheat);
  bool send_out_of_sync_end(int32_t turn);
  bool send_player_flag(int32_t player, int32_t flag);
  bool send_reveal_enemies(int32_t player);
  bool send_ai_option(int32_t player, int32_t option, int32_t value);
  bool send_buy_rebuilds(int32_t player, int32_t count);
  bool send_refund_rebuilds(int32_t player, int32_t count);
  bool send_delete(KVO_Static_Object* object);
  bool send_set_object_point(KVO_Static_Object* const* objects, int16_t count, float x, float y);
  virtual bool send_tribute(int32_t giver, int32_t receiver, int32_t resource, float amount, float fee);
  using KVO_Command::send_tribute;
  bool send_set_object_value(KVO_Static_Object* const* objects, int16_t count, int32_t value);
  bool send_set_object_value_one(int32_t object_id, int32_t player, int32_t value);
  bool send_unit_order_a(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target);
  bool send_unit_order_b(KVO_Static_Object* const* units, int16_t count, KVO_Static_Object* target);
  bool send_ungarrison(KVO_Static_Object* const* holders, int16_t count, float x, float y, uint8_t mode,
                       int32_t value);
  bool send_group_order(KVO_Static_Object* const* units, int16_t count, uint8_t kind, uint8_t kind4_value,
                        KVO_Static_Object* target, float x, float y, int32_t value);
  bool send_change_queue(KVO_Static_Object* building, int16_t master_id, int16_t count);
  bool send_set_producer_value(KVO_Static_Object* const* producers, int16_t count, int32_t target_id, float x,
                               float y);
  bool send_toggle_object(int32_t object_id);
  bool send_move_player_marker(int32_t object_id);
  bool send_signal(int32_t player, int32_t slot, int32_t object_id, float x, float y);
  bool send_sell(int32_t player, int32_t resource, int32_t lots, int32_t object_id);
  bool send_buy(int32_t player, int32_t resource, int32_t lots, int32_t object_id);
  bool send_transform_object(KVO_Static_Object* object);
  bool send_eject_all(KVO_Static_Object* object);
  bool send_garrison_all(KVO_Static_Object* object, int32_t flag);

  bool submit_order(const KVO_Command_Order& order) override;
  void show_marker_status(int32_t player) override;

  // ---- the game's executors ----
  void do_place_object(const Command_Record_Reader& r) override;
  void do_tribute(const Command_Record_Reader& r) override;
  void do_player_setting(const Command_Record_Reader& r);
  void do_train(const Command_Record_Reader& r);
  void do_research(const Command_Record_Reader& r);
  void do_build(const Command_Record_Reader& r);
  void do_build_line(const Command_Record_Reader& r);
  void do_change_queue(const Command_Record_Reader& r);
  void do_transform_object(const Command_Record_Reader& r);
  void do_delete(const Command_Record_Reader& r);
  void do_signal(const Command_Record_Reader& r);
  void do_toggle_object(const Command_Record_Reader& r);
  void do_player_offer(const Command_Record_Reader& r);
  void do_move_player_marker(const Command_Record_Reader& r);
  void do_set_object_point(const Command_Record_Reader& r);
  void do_unit_order(const Command_Record_Reader& r, int32_t task);
  void do_ungarrison(const Command_Record_Reader& r);
  void do_group_order(const Command_Record_Reader& r);
  void do_set_producer_value(const Command_Record_Reader& r);
  void do_action_134(const Command_Record_Reader& r);
  void do_garrison_all(const Command_Record_Reader& r);
  // One carried unit set down beside its holder; the game hears of it when no spot is free.
  void unload_one(KVO_Static_Object* holder, KVO_Static_Object* unit);
  // The holder's units go outside, last first, before it changes form; those that find no
  // room leave and die.
  void release_for_transform(KVO_Static_Object* holder);
  KVO_Static_Object* drop_site_for(KVO_Static_Object* unit);
  // A directly made game action as the object's only action; nothing when none is made.
  void start_only_action(KVO_Static_Object* o, int16_t type, KVO_Static_Object* target, float x, float y, int32_t value);

  // The line of buildings: the buildings made, in their order along the line.
  struct Line {
    class VORSK_Player* player = nullptr;
    int16_t master = -1;
    int32_t value = 0;
    std::vector<KVO_Static_Object*> built;
    bool out_of_resources = false;
    int32_t tested = 0;   // placement tests made
  };
  bool line_place_test(Line& line, int32_t x, int32_t y);
  KVO_Static_Object* line_make(Line& line, int32_t x, int32_t y);
  void place_line_segment(Line& line, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool extend_start,
                          bool extend_end, bool single);
  bool can_extend_line(Line& line, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t& n);
  bool place_line_extension(Line& line, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t n, bool front);
  bool tile_has_class(int32_t x, int32_t y, int32_t unit_class);

  void deliver_selected_object_refresh() override;

 private:
  template <class F>
  bool send_objects(uint8_t code, KVO_Static_Object* const* objects, int16_t count, size_t base, F fill);
  bool send_production(uint8_t code, int32_t player, int32_t building_id, int16_t what, int32_t target_id,
                       bool research);
};
